// The Log object: construction, the file-log operations and their records.
#include "zyraApi/Log.h"

#include <cstring>
#include <memory>

#include "LogCommands.h"
#include "LogWire.h"
#include "Platform.h"
#include "Text.h"
#include "Wire.h"
#include "qxdll.h"

namespace zyraApi {

using namespace log;

namespace {

// A narrow (UTF-8) text as UTF-16, cut to at most `units` units (a pair of
// surrogates is not split). False when it does not convert.
bool ToWideCut(const char* text, size_t units, std::u16string* out) {
    size_t bytes = std::strlen(text);
    // The UTF-16 buffer has one unit per UTF-8 byte plus the zero, which is enough because no
    // UTF-8 sequence yields more units than it has bytes; the buffer starts zeroed.
    std::unique_ptr<char16_t[]> wide(new char16_t[bytes + 1]());
    if (!text::Utf8ToUtf16(text, wide.get(), bytes + 1)) return false;
    size_t n = text::Length16(wide.get());
    // Example: units 259 and a 260-unit text whose unit 258 is a high surrogate keep 258 units, so
    // the pair is dropped whole rather than split.
    if (n > units) {
        n = units;
        if (wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF) --n;  // a high surrogate alone
    }
    out->assign(wide.get(), n);
    return true;
}

// UTF-16 of at most `units` units as UTF-8 into out (size bytes), cut to at
// most size - 1 bytes at a character boundary. False when it does not convert.
bool ToNarrowCut(const char16_t* text, size_t units, char* out, size_t size) {
    // Three UTF-8 bytes per UTF-16 unit is the most any text needs (a surrogate pair is two units
    // and four bytes), plus one byte for the zero.
    std::unique_ptr<char[]> narrow(new char[units * 3 + 1]());
    if (!text::Utf16ToUtf8(text, units, narrow.get(), units * 3 + 1)) return false;
    size_t n = std::strlen(narrow.get());
    // The size must be at least 1. When the text is cut, n steps back over continuation bytes
    // (10xxxxxx) so the cut lands on the start of a character: "aé" (61 C3 A9) with size 3 keeps
    // only "a".
    if (n > size - 1) {
        n = size - 1;
        while (n > 0 && (static_cast<uint8_t>(narrow[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(out, narrow.get(), n);
    // The rest of out is zeroed, so the result is always terminated and padded to size.
    std::memset(out + n, 0, size - n);
    return true;
}

// Counts units up to the first zero but never past max, so a field filled to its end without a
// terminator is still bounded.
size_t Units16(const char16_t* text, size_t max) {
    size_t n = 0;
    while (n < max && text[n] != 0) ++n;
    return n;
}

}  // namespace

// Has one slot per memory-log channel, each with an info, a mutex and 64 data handle values, all
// starting at zero; Construct allocates the table and the destructor frees it.
struct Log::MemoryLogHandles {
    struct Channel {
        uint64_t info = 0, mutex = 0;
        uint64_t data[64] = {};
    };
    Channel channels[constants::maxMemLogChannel];
};

int32_t MapLogResult(int32_t code) {
    // Codes in the log block, from LogTimeIsZero (the block start kErrorBlock) through
    // NoMoreLogData, pass through unchanged; every other code goes to the common mapping.
    static_assert(LogErrorCode::LogTimeIsZero == kErrorBlock);
    if (code >= LogErrorCode::LogTimeIsZero && code <= LogErrorCode::NoMoreLogData) return code;
    return MapCommonResult(code);
}

uint64_t LogOptionBits(const LogOptions& o) {
    // Flag i of this list becomes bit i of the word, so the order is the wire layout: servoOn and
    // commandPos alone give 0x21, and bits 46 to 63 stay zero.
    const bool bits[46] = {
        o.servoOn, o.servoOffline, o.ampAlarm, o.ampAlarmCode, o.followingErrorAlarm,
        o.commandPos, o.feedbackPos, o.compCommandPos, o.compFeedbackPos, o.encoderCommandPos,
        o.encoderFeedbackPos, o.commandVelocity, o.feedbackVelocity, o.encoderCommandVelocity,
        o.encoderFeedbackVelocity, o.commandTrq, o.feedbackTrq, o.encoderCommandTrq,
        o.encoderFeedbackTrq, o.followingError, o.homeOffset, o.homeSwitch, o.homeDone,
        o.homeState, o.inPosFlag, o.inPosFlag2, o.inPosFlag3, o.inPosFlag4, o.inPosFlag5,
        o.commandDistributionEndFlag, o.posSetFlag, o.delayedPosSetFlag, o.positiveLS,
        o.negativeLS, o.nearPositiveLS, o.nearNegativeLS, o.externalPositiveLS,
        o.externalNegativeLS, o.positiveSoftLimit, o.negativeSoftLimit, o.opState,
        o.detailOpState, o.userOffsetCommandPos, o.userOffsetFeedbackPos, o.axisCommandMode,
        o.axisCommandModeFeedback};
    uint64_t word = 0;
    for (uint32_t i = 0; i < 46; ++i)
        if (bits[i]) word |= uint64_t{1} << i;
    return word;
}

Log::Log(ZYRAApi* device) : ModuleBase(device) { Construct(); }

Log::Log() : ModuleBase() { Construct(); }

// Both constructors run this, so the member set-up, the memory-log table and the version line do
// not depend on which constructor was used.
void Log::Construct() {
    CreateMembers();
    memoryLogs_ = new MemoryLogHandles();
    platform::AppendVersionLine("LogApi");
}

Log::~Log() {
    DeleteMembers();
    // No memory-log handle is opened by the file-log operations; the table
    // goes with the object.
    delete memoryLogs_;
}

int32_t Log::GetLibVersion(ApiVersion* version) {
    if (!version) return ErrorCode::ArgumentIsNull;
    version->major = kApiVersion.major;
    version->minor = kApiVersion.minor;
    version->revision = kApiVersion.revision;
    version->fix = kApiVersion.fix;
    return 0;
}

bool Log::IsDeviceValid() { return CheckDevice() == 0; }

int32_t Log::Send(uint32_t command, const uint8_t* in, uint32_t inSize, uint8_t* out,
                  uint32_t outSize) {
    // Empty buffers are passed as null rather than as their pointers, every command carries
    // kApiVersion, and the device result is mapped through MapLogResult.
    int32_t result = qxdll_SendCommand(Handle(), kModuleId, command, inSize ? in : nullptr, inSize,
                                       outSize ? out : nullptr, outSize, 0, &kApiVersion);
    return MapLogResult(result);
}

int32_t Log::SendChannel(uint32_t command, uint32_t channel) {
    if (int32_t result = CheckDevice()) return result;
    // Only the channel number at offset 0 is sent, and no answer is expected; StartLog, StopLog
    // and ResetLog all go through here.
    wire::Record in(kChannelSize);
    in.put<uint32_t>(0, channel);
    return Send(command, in.data(), in.size(), nullptr, 0);
}

int32_t Log::GetVersion(int32_t* major, int32_t* minor, int32_t* revision, int32_t* fix) {
    if (int32_t result = CheckDevice()) return result;
    wire::Record answer(kVersionAnswerSize);
    if (int32_t result = Send(kGetVersion, nullptr, 0, answer.data(), answer.size())) return result;
    // The answer holds four int32 values at offsets 0, 4, 8 and 12, and each is stored only where
    // the caller gave a pointer.
    if (major) *major = answer.get<int32_t>(0);
    if (minor) *minor = answer.get<int32_t>(4);
    if (revision) *revision = answer.get<int32_t>(8);
    if (fix) *fix = answer.get<int32_t>(12);
    return 0;
}

int32_t Log::SetLog(uint32_t channel, const char* path, uint32_t arg3, uint32_t arg4,
                    const AxisSelection* axes, const LogOptions* options, uint32_t arg7,
                    uint32_t arg8, uint32_t arg9) {
    if (int32_t result = CheckDevice()) return result;
    if (!path || !axes || !options) return ErrorCode::ArgumentIsNull;
    std::u16string wide;
    // The path is cut to kPathUnits - 1 units rather than refused; only a text that does not
    // convert fails.
    if (!ToWideCut(path, kPathUnits - 1, &wide)) return ErrorCode::StringConversionError;
    // A negative axis count turns into a large unsigned value here and is refused as well, before
    // anything is written.
    if (static_cast<uint32_t>(axes->axisCount) > constants::maxAxes)
        return ErrorCode::AxisCountOutOfRange;
    wire::Record in(kSetLogSize);
    in.put<uint32_t>(0, channel);
    in.put<int16_t>(kSlCount, static_cast<int16_t>(axes->axisCount));
    for (int32_t i = 0; i < axes->axisCount; ++i)
        in.put<int16_t>(kSlAxes + 2 * i, static_cast<int16_t>(axes->axis[i]));
    in.put<uint64_t>(kSlOptionBits, LogOptionBits(*options));
    in.putText16(kSlPath, wide.c_str(), kPathUnits - 1);
    // Each field has its own offset, so the order of these puts does not change the record.
    in.put<uint8_t>(kSlTriggerOnCommandChange, options->triggerOnCommandChange ? 1 : 0);
    in.put<uint8_t>(kSlTriggerOnEvent, options->triggerOnEvent ? 1 : 0);
    in.put<uint32_t>(kSlTriggerEventId, options->triggerEventID);
    in.put<uint32_t>(kSlArg9, arg9);
    in.put<uint32_t>(kSlArg3, arg3);
    in.put<uint32_t>(kSlArg4, arg4);
    in.put<uint32_t>(kSlArg8, arg8);
    in.put<uint32_t>(kSlArg7, arg7);
    return Send(kSetLog, in.data(), in.size(), nullptr, 0);
}

int32_t Log::SetIOLog(uint32_t channel, const IOAddress* inAddr, uint32_t inCount,
                      const IOAddress* outAddr, uint32_t outCount) {
    if (int32_t result = CheckDevice()) return result;
    // A null table is accepted when its count is zero. Here the null check runs before the count
    // check, while SetIOLogFormat runs them the other way round, so the error returned for bad
    // input differs.
    if ((!inAddr && inCount) || (!outAddr && outCount)) return ErrorCode::ArgumentIsNull;
    if (inCount > kIoLogAddresses || outCount > kIoLogAddresses)
        return LogErrorCode::LengthOutOfRange;
    wire::Record in(kIoLogSize);
    in.put<uint32_t>(0, channel);
    PutIoAddresses(in, kChannelSize, inAddr, inCount, outAddr, outCount);
    return Send(kSetIOLog, in.data(), in.size(), nullptr, 0);
}

int32_t Log::SetIOLogFormat(uint32_t channel, const IOLogFormat* inFmt, uint32_t inCount,
                            const IOLogFormat* outFmt, uint32_t outCount) {
    if (int32_t result = CheckDevice()) return result;
    if (inCount > kLogFormats || outCount > kLogFormats)
        return LogErrorCode::IOFormatCountOutOfRange;
    if ((!inFmt && inCount) || (!outFmt && outCount)) return ErrorCode::ArgumentIsNull;
    wire::Record in(kIoLogSize);
    in.put<uint32_t>(0, channel);
    PutIoFormats(in, kChannelSize, inFmt, inCount, outFmt, outCount);
    return Send(kSetIOLogFormat, in.data(), in.size(), nullptr, 0);
}

int32_t Log::SetMLog(uint32_t channel, const MAddress* addresses, uint32_t count) {
    if (int32_t result = CheckDevice()) return result;
    if (!addresses && count) return ErrorCode::ArgumentIsNull;
    if (count > kMLogAddresses) return LogErrorCode::LengthOutOfRange;
    wire::Record in(kMLogSize);
    in.put<uint32_t>(0, channel);
    in.put<uint32_t>(4, count);
    for (uint32_t i = 0; i < count; ++i) {
        // Entries follow the 8 bytes of channel and count at a 12-byte stride: entry 2 starts at 8
        // + 24 = 32. The offset is built in size_t.
        size_t at = 8 + 12 * size_t{i};
        in.put<int32_t>(at, addresses[i].byte);
        in.put<int32_t>(at + 4, addresses[i].bit);
        in.put<int32_t>(at + 8, addresses[i].size);
    }
    return Send(kSetMLog, in.data(), in.size(), nullptr, 0);
}

int32_t Log::SetMLogFormat(uint32_t channel, const MLogFormat* formats, uint32_t count) {
    if (int32_t result = CheckDevice()) return result;
    if (count > kLogFormats) return LogErrorCode::UserMemoryFormatCountOutOfRange;
    if (!formats && count) return ErrorCode::ArgumentIsNull;
    wire::Record in(kMLogFormatSize);
    in.put<uint32_t>(0, channel);
    in.put<uint32_t>(4, count);
    for (uint32_t i = 0; i < count; ++i)
        PutFormat(in, 8 + 12 * size_t{i}, formats[i].byte, formats[i].bit, formats[i].mFormatType);
    return Send(kSetMLogFormat, in.data(), in.size(), nullptr, 0);
}

int32_t Log::SetCustomLog(uint32_t channel, LogInput* input) {
    if (int32_t result = CheckDevice()) return result;
    if (!input) return ErrorCode::ArgumentIsNull;
    // The buffer is zeroed before the LogInput fills it, so any part it leaves untouched is sent
    // as zeros; IoLogInput refuses a buffer smaller than its own record size.
    std::unique_ptr<uint8_t[]> data(new uint8_t[kLogDataSize]());
    uint32_t dataSize = 0;
    if (int32_t result = input->GetInputData(data.get(), kLogDataSize, &dataSize)) return result;
    // A reported size beyond the buffer is refused, so no bytes past it are sent.
    if (dataSize > kLogDataSize) return ErrorCode::ArgumentOutOfRange;
    // The module id is taken from the input object, and the log type is 0.
    return SendLogInput(channel, static_cast<uint32_t>(input->GetModuleId()), data.get(), dataSize,
                        0);
}

int32_t Log::SendLogInput(uint32_t channel, uint32_t moduleId, const uint8_t* data,
                          uint32_t dataSize, uint32_t logType) {
    // There is no device check here; the caller makes it. The header holds the channel, module id,
    // data size and log type at 0, 4, 8 and 12, and the data goes as the second buffer of the
    // double command.
    wire::Record header(kLogInputHeaderSize);
    header.put<uint32_t>(0, channel);
    header.put<uint32_t>(4, moduleId);
    header.put<uint32_t>(8, dataSize);
    // Any log type other than 1 is sent as 0.
    header.put<uint32_t>(12, logType == 1 ? 1 : 0);
    int32_t result = qxdll_SendCommandDbl(Handle(), kModuleId, kSetLogInput, header.data(),
                                          header.size(), dataSize ? data : nullptr, dataSize,
                                          nullptr, 0, nullptr, 0, 0, &kApiVersion);
    return MapLogResult(result);
}

int32_t Log::SetLogHeader(uint32_t channel, const char* const* lines, uint32_t count) {
    if (int32_t result = CheckDevice()) return result;
    wire::Record in(kHeaderRecordSize);
    in.put<uint32_t>(0, channel);
    PutHeaderText(in.data() + kChannelSize, lines, count);
    return Send(kSetLogHeader, in.data(), in.size(), nullptr, 0);
}

int32_t Log::SetLogOption(uint32_t channel, const LogChannelOptions* options) {
    if (int32_t result = CheckDevice()) return result;
    if (!options) return ErrorCode::ArgumentIsNull;
    // The options record follows the channel field, and GetLogOption reads the same layout back
    // from offset 0 of its answer.
    wire::Record in(kChannelSize + kOptionsSize);
    in.put<uint32_t>(0, channel);
    PutOptions(in, kChannelSize, *options);
    return Send(kSetLogOption, in.data(), in.size(), nullptr, 0);
}

int32_t Log::GetLogOption(uint32_t channel, LogChannelOptions* options) {
    if (int32_t result = CheckDevice()) return result;
    if (!options) return ErrorCode::ArgumentIsNull;
    wire::Record in(kChannelSize);
    in.put<uint32_t>(0, channel);
    wire::Record answer(kOptionsSize);
    if (int32_t result = Send(kGetLogOption, in.data(), in.size(), answer.data(), answer.size()))
        return result;
    GetOptions(answer, 0, options);
    return 0;
}

int32_t Log::SetLogFilePath(uint32_t channel, const LogFilePathA* path) {
    if (int32_t result = CheckDevice()) return result;
    if (!path) return ErrorCode::ArgumentIsNull;
    char dir[constants::maxLogDirSize + 1] = {}, name[constants::maxLogFileNameSize + 1] = {};
    std::memcpy(dir, path->dirPath, sizeof path->dirPath);  // an unterminated field ends here
    std::memcpy(name, path->fileName, sizeof path->fileName);
    LogFilePathW wide;
    std::u16string d, n;
    // Each part is converted and cut on its own to kPathUnits - 1 units; the wide overload then
    // repeats the device check and sends the record.
    if (!ToWideCut(dir, kPathUnits - 1, &d) || !ToWideCut(name, kPathUnits - 1, &n))
        return ErrorCode::StringConversionError;
    // Only the converted units are copied, two bytes each, without a terminator.
    std::memcpy(wide.dirPath, d.data(), d.size() * 2);
    std::memcpy(wide.fileName, n.data(), n.size() * 2);
    return SetLogFilePath(channel, &wide);
}

int32_t Log::SetLogFilePath(uint32_t channel, const LogFilePathW* path) {
    if (int32_t result = CheckDevice()) return result;
    if (!path) return ErrorCode::ArgumentIsNull;
    wire::Record in(kFilePathRecordSize);
    in.put<uint32_t>(0, channel);
    in.putText16(kChannelSize, path->dirPath, kPathUnits - 1);
    // Each path field takes 2 * kPathUnits bytes, so the file name starts right after the
    // directory's field, and at most kPathUnits - 1 units of each are written.
    in.putText16(kChannelSize + 2 * kPathUnits, path->fileName, kPathUnits - 1);
    return Send(kSetLogFilePath, in.data(), in.size(), nullptr, 0);
}

int32_t Log::GetLogFilePath(uint32_t channel, LogFilePathW* path) {
    if (int32_t result = CheckDevice()) return result;
    if (!path) return ErrorCode::ArgumentIsNull;
    wire::Record in(kChannelSize);
    in.put<uint32_t>(0, channel);
    wire::Record answer(2 * 2 * kPathUnits);
    if (int32_t result = Send(kGetLogFilePath, in.data(), in.size(), answer.data(), answer.size()))
        return result;
    *path = LogFilePathW();
    // The output was reset just before, so the units past each text read back are zero.
    answer.getText16(0, kPathUnits - 1, path->dirPath, kPathUnits);
    answer.getText16(2 * kPathUnits, kPathUnits - 1, path->fileName, kPathUnits);
    return 0;
}

int32_t Log::GetLogFilePath(uint32_t channel, LogFilePathA* path) {
    if (int32_t result = CheckDevice()) return result;
    if (!path) return ErrorCode::ArgumentIsNull;
    LogFilePathW wide;
    if (int32_t result = GetLogFilePath(channel, &wide)) return result;
    LogFilePathA narrow;
    // Units16 bounds each field by kPathUnits even when the device left it without a zero; the
    // result is built in a local copy, so *path changes only if both parts convert.
    if (!ToNarrowCut(wide.dirPath, Units16(wide.dirPath, kPathUnits), narrow.dirPath,
                     sizeof narrow.dirPath) ||
        !ToNarrowCut(wide.fileName, Units16(wide.fileName, kPathUnits), narrow.fileName,
                     sizeof narrow.fileName))
        return ErrorCode::StringConversionError;
    *path = narrow;
    return 0;
}

int32_t Log::StartLog(uint32_t channel) { return SendChannel(kStartLog, channel); }

int32_t Log::StopLog(uint32_t channel) { return SendChannel(kStopLog, channel); }

int32_t Log::ResetLog(uint32_t channel) { return SendChannel(kResetLog, channel); }

int32_t Log::GetDetailLogStatus(uint32_t channel, DetailLogStatus* status) {
    if (int32_t result = CheckDevice()) return result;
    if (!status) return ErrorCode::ArgumentIsNull;
    wire::Record in(kChannelSize);
    in.put<uint32_t>(0, channel);
    wire::Record answer(kStatusAnswerSize);
    if (int32_t result = Send(kGetLogStatus, in.data(), in.size(), answer.data(), answer.size()))
        return result;
    DecodeDetailStatus(answer, status);
    return 0;
}

int32_t Log::GetLogStatus(uint32_t channel, LogStatus* status) {
    // With a null status the device is still checked first, so a device error is reported ahead of
    // ArgumentIsNull, as in the other methods.
    if (!status) {
        if (int32_t result = CheckDevice()) return result;
        return ErrorCode::ArgumentIsNull;
    }
    DetailLogStatus detail;
    // The summary is derived from the full detail status, so both calls send the same command.
    if (int32_t result = GetDetailLogStatus(channel, &detail)) return result;
    *status = SummaryOf(detail);
    return 0;
}

}  // namespace zyraApi

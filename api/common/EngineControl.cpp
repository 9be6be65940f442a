// ZYRAApi: modules, device settings, wait events and the engine console.
#include <cstring>

#include "EngineCommon.h"
#include "Text.h"
#include "Wire.h"
#include "zyraApi/ZYRAApi.h"

namespace zyraApi {

using namespace engine;

namespace {

// UTF-16 units of every device-name buffer here: SetDeviceName, GetDeviceName and each
// GetAllDevices entry.
constexpr uint32_t kDeviceNameChars = 64;
constexpr uint32_t kConsoleTextBytes = 1023;  // longest console text [bytes]
// Time-out of the engine command sent by the three wait-event methods when the device records;
// their direct library calls do not use it.
constexpr uint32_t kWaitEventTimeoutMs = 5000;

// Deter mode 1: the device records its commands into an API buffer.
constexpr int32_t kDeterRecording = 1;

// Copies at most `chars` UTF-16 units of a record field into a narrow field
// of `size` bytes. False when the text does not convert or fit.
bool NarrowField(const wire::Record& record, size_t offset, uint32_t chars, char* field,
                 size_t size) {
    // Sized for the longest field, the 512-unit description, plus one; file and module names use
    // fewer units.
    char16_t wide[kDescChars + 1];
    record.getText16(offset, chars, wide, chars);  // "%s" into a buffer of `chars`
    // Only the first chars units are converted, whatever the field holds past them.
    return text::Utf16ToUtf8(wide, chars, field, size);
}

// Reads one module entry starting at byte offset at. A type of 0 maps to Motion, 1 to Platform and
// any other value to Unknown. The numbers are stored before the three texts, so when a text fails
// to convert, info already holds them and any text converted before the failure.
int32_t CopyModuleEntry(const wire::Record& answer, size_t at, ModuleInfo* info) {
    int32_t type = answer.get<int32_t>(at + kEntryType);
    info->type = type == 0 ? ModuleType::Motion
                           : type == 1 ? ModuleType::Platform : ModuleType::Unknown;
    info->id = answer.get<int32_t>(at + kEntryId);
    info->slot = answer.get<int32_t>(at + kEntrySlot);
    info->suspend = answer.get<uint8_t>(at + kEntrySuspend) != 0;
    info->majorVersion = answer.get<int32_t>(at + kEntryMajor);
    info->minorVersion = answer.get<int32_t>(at + kEntryMinor);
    info->revisionVersion = answer.get<int32_t>(at + kEntryRevision);
    info->fixVersion = answer.get<int32_t>(at + kEntryFix);
    info->memory = answer.get<int32_t>(at + kEntryMemory);
    if (!NarrowField(answer, at + kEntryFileName, kFileNameChars, info->fileName,
                     sizeof info->fileName) ||
        !NarrowField(answer, at + kEntryModuleName, kModuleNameChars, info->moduleName,
                     sizeof info->moduleName) ||
        !NarrowField(answer, at + kEntryDesc, kDescChars, info->moduleDesc,
                     sizeof info->moduleDesc))
        return ErrorCode::StringConversionError;
    return 0;
}

// Entries start after the 116-byte head and are 1156 bytes each: index 2 starts at 116 + 2 × 1156
// = 2428. The 74100-byte answer holds exactly 116 + 64 × 1156 bytes, room for indices 0 to 63.
size_t EntryOffset(int32_t index) {
    return kModulesEntries + kModuleEntrySize * static_cast<size_t>(index);
}

}  // namespace

// Sends one command to module 0 with the engine version record and the caller's time-out, and maps
// the library result through MapCommonResult.
int32_t ZYRAApi::SendEngineOp(uint32_t command, const void* in, uint32_t inSize, void* out,
                              uint32_t outSize, uint32_t timeoutMs) {
    QxOpOptions options = {0, 1, timeoutMs};
    return MapCommonResult(qxdll_SendCommandOp(handle_, kModuleId, command, in, inSize, out,
                                               outSize, &options, &kApiVersion));
}

int32_t ZYRAApi::GetModulesInfo(ModulesInfo* info) {
    // The device check comes before the argument check, so a missing device takes precedence over
    // a null info.
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    if (!info) return ErrorCode::ArgumentIsNull;
    wire::Record answer(kModulesAnswerSize);
    int32_t result = qxdll_SendCommand(handle_, kModuleId, kGetModulesInfo, nullptr, 0,
                                       answer.data(), answer.size(), 0, &kApiVersion);
    // On failure nothing in info has been written yet.
    if (result != 0) return MapCommonResult(result);
    // The head holds six int32 engine values at offsets 0 to 20, then the option bytes from offset
    // 28.
    info->engine.majorVersion = answer.get<int32_t>(0);
    info->engine.minorVersion = answer.get<int32_t>(4);
    info->engine.revisionVersion = answer.get<int32_t>(8);
    info->engine.fixVersion = answer.get<int32_t>(12);
    info->engine.qxlibVersion = answer.get<int32_t>(16);
    info->engine.qxlibRevision = answer.get<int32_t>(20);
    for (uint32_t i = 0; i < sizeof info->engine.options; ++i)
        info->engine.options[i] = answer.get<uint8_t>(kModulesOptions + i);
    int32_t available = answer.get<int32_t>(kModulesCount);
    int32_t copied = 0;
    // Bounded by both moduleLen and the count the answer reports; a negative count copies nothing.
    while (copied < constants::moduleLen && copied < available) {
        result = CopyModuleEntry(answer, EntryOffset(copied), &info->modules[copied]);
        // A failing entry returns at once, leaving numOfModule as it was while the entries before
        // it are already written.
        if (result != 0) return result;
        ++copied;
    }
    info->numOfModule = copied;
    return 0;
}

int32_t ZYRAApi::GetModuleInfo(int32_t moduleId, ModuleInfo* info) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    // The unsigned cast refuses negative ids in the same test: -1 becomes 4294967295, which is
    // above 63.
    if (static_cast<uint32_t>(moduleId) > 63) return ErrorCode::ModuleIDOutOfRange;
    if (!info) return ErrorCode::ArgumentIsNull;
    wire::Record answer(kModulesAnswerSize);
    int32_t result = qxdll_SendCommand(handle_, kModuleId, kGetModulesInfo, nullptr, 0,
                                       answer.data(), answer.size(), 0, &kApiVersion);
    if (result != 0) return MapCommonResult(result);
    int32_t available = answer.get<int32_t>(kModulesCount);
    // Linear search by the id field; the first matching entry is copied and its conversion result
    // returned.
    for (int32_t i = 0; i < constants::moduleLen && i < available; ++i) {
        if (answer.get<int32_t>(EntryOffset(i) + kEntryId) == moduleId)
            return CopyModuleEntry(answer, EntryOffset(i), info);
    }
    return ErrorCode::ModuleIsNotLoaded;
}

int32_t ZYRAApi::SetModuleSuspend(ModuleSuspend* suspend) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    if (!suspend) return ErrorCode::ArgumentIsNull;
    // 64 flag bytes, one per module index, make up the whole request.
    wire::Record flags(kSuspendFlags);
    for (uint32_t i = 0; i < kSuspendFlags; ++i) flags.put<uint8_t>(i, suspend->module[i]);
    return MapCommonResult(qxdll_SendCommand(handle_, kModuleId, kSetModuleSuspend, flags.data(),
                                             flags.size(), nullptr, 0, 0, &kApiVersion));
}

int32_t ZYRAApi::GetModuleSuspend(ModuleSuspend* suspend) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    if (!suspend) return ErrorCode::ArgumentIsNull;
    wire::Record flags(kSuspendFlags);
    int32_t result = qxdll_SendCommand(handle_, kModuleId, kGetModuleSuspend, nullptr, 0,
                                       flags.data(), flags.size(), 0, &kApiVersion);
    // suspend is untouched unless the command succeeds.
    if (result != 0) return MapCommonResult(result);
    for (uint32_t i = 0; i < kSuspendFlags; ++i) suspend->module[i] = flags.get<uint8_t>(i);
    return 0;
}

int32_t ZYRAApi::AbortModuleSuspend() {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    return MapCommonResult(qxdll_SendCommand(handle_, kModuleId, kAbortModuleSuspend, nullptr, 0,
                                             nullptr, 0, 0, &kApiVersion));
}

int32_t ZYRAApi::SetDeviceName(const char* name) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    if (!name) return ErrorCode::ArgumentIsNull;
    char16_t wide[kDeviceNameChars];
    // The UTF-8 name goes into a 64-unit buffer; when Utf8ToUtf16 reports failure no library call
    // is made.
    if (!text::Utf8ToUtf16(name, wide, kDeviceNameChars)) return ErrorCode::StringConversionError;
    return MapCommonResult(qxdll_SetDeviceName(handle_, wide));
}

int32_t ZYRAApi::GetDeviceName(char* name, uint32_t size) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    if (!name || size == 0) return ErrorCode::ArgumentIsNull;
    // Zero-initialised so any units the library leaves unwritten read as zero.
    char16_t wide[kDeviceNameChars] = {};
    int32_t result = qxdll_GetDeviceName(handle_, wide, kDeviceNameChars);
    if (result != 0) return MapCommonResult(result);
    // At most 63 characters, whatever the library wrote.
    if (!text::Utf16ToUtf8(wide, kDeviceNameChars - 1, name, size))
        return ErrorCode::StringConversionError;
    return 0;
}

int32_t ZYRAApi::GetAllDevices(DevicesInfo* devices) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    if (!devices) return ErrorCode::ArgumentIsNull;
    // The library fills a record of QXDLL_DEVICE_LIST_SIZE bytes: a uint32 count, then entries of
    // QXDLL_DEVICE_ENTRY_SIZE bytes starting at offset 4.
    wire::Record list(QXDLL_DEVICE_LIST_SIZE);
    int32_t result = qxdll_GetAllDevices(handle_, list.data());
    if (result != 0) return MapCommonResult(result);
    // count keeps the reported number even when it exceeds QXDLL_MAX_DEVICES; only the first
    // QXDLL_MAX_DEVICES entries are copied.
    devices->count = list.get<uint32_t>(0);
    const uint32_t maxEntries = QXDLL_MAX_DEVICES;
    uint32_t entries = devices->count < maxEntries ? devices->count : maxEntries;
    for (uint32_t i = 0; i < entries; ++i) {
        size_t at = 4 + static_cast<size_t>(QXDLL_DEVICE_ENTRY_SIZE) * i;
        DeviceInfo& device = devices->devices[i];
        device.id = list.get<uint32_t>(at);
        // Inside an entry: id at 0, watchdog at 4, its count at 8, the 64-unit name at 12 and the
        // type byte at 212.
        device.type = static_cast<DeviceType::T>(list.get<uint8_t>(at + 212));
        device.watchdog = list.get<uint32_t>(at + 4);
        device.watchdogCount = list.get<uint32_t>(at + 8);
        char16_t wide[kDeviceNameChars];
        list.getText16(at + 12, kDeviceNameChars, wide, kDeviceNameChars);
        // A name that does not convert stops the loop; count and the earlier devices are already
        // stored.
        if (!text::Utf16ToUtf8(wide, kDeviceNameChars, device.name, sizeof device.name))
            return ErrorCode::StringConversionError;
    }
    return 0;
}

int32_t ZYRAApi::AutoQuitWithoutActiveDev(bool quit) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    return MapCommonResult(qxdll_AutoQuitWithoutActiveDev(handle_, quit ? 1 : 0));
}

int32_t ZYRAApi::SetWatchdog(uint32_t watchdog) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    return MapCommonResult(qxdll_SetDeviceWatchdog(handle_, watchdog));
}

int32_t ZYRAApi::SetWatchdog(int32_t deviceId, uint32_t watchdog) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    return MapCommonResult(qxdll_SetDeviceWatchdogById(handle_, deviceId, watchdog));
}

int32_t ZYRAApi::GetWatchdog(uint32_t* watchdog, uint32_t* watchdogCount) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    // Only watchdog is required; watchdogCount is passed on as given, null included.
    if (!watchdog) return ErrorCode::ArgumentIsNull;
    return MapCommonResult(qxdll_GetDeviceWatchdog(handle_, watchdog, watchdogCount));
}

int32_t ZYRAApi::ResetWatchdogTimer() {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    return MapCommonResult(qxdll_ResetDeviceWatchdog(handle_));
}

int32_t ZYRAApi::SetStatistic(bool enable) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    return MapCommonResult(qxdll_SetStatistic(handle_, enable ? 1 : 0));
}

int32_t ZYRAApi::GetStatistic(DeviceStatistics* statistics) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    if (!statistics) return ErrorCode::ArgumentIsNull;
    wire::Record record(QXDLL_STATISTIC_SIZE);
    int32_t result = qxdll_GetStatistic(handle_, record.data());
    if (result != 0) return MapCommonResult(result);
    // The library's record starts with success, failed, system-failed counts.
    statistics->apiSuccessCount = record.get<uint32_t>(0);
    statistics->apiFailedCount = record.get<uint32_t>(4);
    statistics->sysFailedCount = record.get<uint32_t>(8);
    // The time fields come in groups of current, average, minimum, maximum and a 64-bit sum: API
    // times from 12, a real-time count at 40 with its times from 44, and function-processing times
    // from 72.
    statistics->curApiTime = record.get<uint32_t>(12);
    statistics->avgApiTime = record.get<uint32_t>(16);
    statistics->minApiTime = record.get<uint32_t>(20);
    statistics->maxApiTime = record.get<uint32_t>(24);
    statistics->sumApiTime = record.get<uint64_t>(32);
    statistics->rtCount = record.get<uint32_t>(40);
    statistics->curRtTime = record.get<uint32_t>(44);
    statistics->avgRtTime = record.get<uint32_t>(48);
    statistics->minRtTime = record.get<uint32_t>(52);
    statistics->maxRtTime = record.get<uint32_t>(56);
    statistics->sumRtTime = record.get<uint64_t>(64);
    statistics->curFuncProcTime = record.get<uint32_t>(72);
    statistics->avgFuncProcTime = record.get<uint32_t>(76);
    statistics->minFuncProcTime = record.get<uint32_t>(80);
    statistics->maxFuncProcTime = record.get<uint32_t>(84);
    statistics->sumFuncProcTime = record.get<uint64_t>(88);
    return 0;
}

int32_t ZYRAApi::SetInterruptId(uint32_t interruptId) {
    // Checked before anything else: an id out of range makes no call at all.
    if (interruptId >= 2) return ErrorCode::ParamOutOfRange;
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    // The id is below 2 here, so the uint8_t cast keeps it; it is written as device property 0.
    return MapCommonResult(qxdll_SetDeviceProperty(handle_, 0, static_cast<uint8_t>(interruptId)));
}

int32_t ZYRAApi::GetInterruptId(uint32_t* interruptId) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    if (!interruptId) return ErrorCode::ArgumentIsNull;
    uint8_t value = 0;
    int32_t result = qxdll_GetDeviceProperty(handle_, 0, &value);
    *interruptId = value;  // stored whatever the result
    return MapCommonResult(result);
}

int32_t ZYRAApi::SetDeviceWaitEvent(int32_t errorCode) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    // The deter mode picks the path: any mode other than recording calls the library directly,
    // while recording sends the device id and error code to the engine as an 8-byte request.
    int32_t mode = 0;
    int32_t result = qxdll_GetDeviceDeterMode(handle_, &mode);
    if (result != 0) return MapCommonResult(result);
    if (mode != kDeterRecording) return MapCommonResult(qxdll_SetDeviceWaitEvent(handle_, errorCode));
    int32_t id = -1;
    result = qxdll_GetDeviceId(handle_, &id);
    if (result != 0) return MapCommonResult(result);
    wire::Record in(8);
    in.put<int32_t>(0, id);
    in.put<int32_t>(4, errorCode);
    return SendEngineOp(kSetDeviceWaitEvent, in.data(), in.size(), nullptr, 0, kWaitEventTimeoutMs);
}

// Same two paths as SetDeviceWaitEvent; the engine request carries only the device id.
int32_t ZYRAApi::ResetDeviceWaitEvent() {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    int32_t mode = 0;
    int32_t result = qxdll_GetDeviceDeterMode(handle_, &mode);
    if (result != 0) return MapCommonResult(result);
    if (mode != kDeterRecording) return MapCommonResult(qxdll_ResetDeviceWaitEvent(handle_));
    int32_t id = -1;
    result = qxdll_GetDeviceId(handle_, &id);
    if (result != 0) return MapCommonResult(result);
    wire::Record in(4);
    in.put<int32_t>(0, id);
    return SendEngineOp(kResetDeviceWaitEvent, in.data(), in.size(), nullptr, 0,
                        kWaitEventTimeoutMs);
}

int32_t ZYRAApi::WaitForDeviceWaitEvent(uint32_t waitTimeMs, int32_t* errorCode) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    int32_t mode = 0;
    int32_t result = qxdll_GetDeviceDeterMode(handle_, &mode);
    if (result != 0) return MapCommonResult(result);
    // On the direct path errorCode is passed on as given.
    if (mode != kDeterRecording)
        return MapCommonResult(qxdll_WaitForDeviceWaitEvent(handle_, waitTimeMs, errorCode));
    int32_t id = -1;
    result = qxdll_GetDeviceId(handle_, &id);
    if (result != 0) return MapCommonResult(result);
    wire::Record in(8), out(4);
    in.put<int32_t>(0, id);
    in.put<uint32_t>(4, waitTimeMs);
    // When errorCode is null no answer buffer is requested; on the engine path *errorCode is
    // written only after a successful command.
    result = SendEngineOp(kWaitForDeviceWaitEvent, in.data(), in.size(),
                          errorCode ? out.data() : nullptr, errorCode ? out.size() : 0,
                          kWaitEventTimeoutMs);
    if (result == 0 && errorCode) *errorCode = out.get<int32_t>(0);
    return result;
}

int32_t ZYRAApi::SleepAtEngine(uint32_t microseconds) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    // Twice the sleep as the time-out, at least 5 s. Computed in 64 bits and
    // clamped: a 32-bit doubling would wrap and give a long sleep a time-out
    // shorter than the sleep itself.
    uint64_t doubled = 2ull * microseconds / 1000ull;
    // Example: 1000000 µs is below 2500000 and gets 5000 ms; 10000000 µs gets 2 × 10000000 / 1000
    // = 20000 ms.
    uint32_t timeoutMs = microseconds < 2500000u ? 5000u
                         : doubled > UINT32_MAX ? UINT32_MAX
                                                : static_cast<uint32_t>(doubled);
    wire::Record in(4);
    in.put<uint32_t>(0, microseconds);
    return SendEngineOp(kSleepAtEngine, in.data(), in.size(), nullptr, 0, timeoutMs);
}

int32_t ZYRAApi::PrintToServerConsole(const char* message) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    if (!message) return ErrorCode::ArgumentIsNull;
    size_t bytes = std::strlen(message);
    // The limit applies to UTF-8 bytes and is checked before conversion; a longer message gets
    // BufferTooSmall.
    if (bytes > kConsoleTextBytes) return ErrorCode::BufferTooSmall;
    // One unit more than the byte limit, since a UTF-8 text never needs more UTF-16 units than it
    // has bytes.
    char16_t wide[kConsoleTextBytes + 1];
    if (!text::Utf8ToUtf16(message, wide, kConsoleTextBytes + 1))
        return ErrorCode::StringConversionError;
    // The request size counts the terminating zero: "abc" gives (3 + 1) × 2 = 8 bytes, and
    // putText16 writes size / 2 = 4 units.
    uint32_t size = static_cast<uint32_t>((text::Length16(wide) + 1) * sizeof(char16_t));
    wire::Record in(size);
    in.putText16(0, wide, size / 2);
    return MapCommonResult(qxdll_SendCommand(handle_, kModuleId, kPrintToServerConsole, in.data(),
                                             in.size(), nullptr, 0, 1, &kApiVersion));
}

}  // namespace zyraApi

// The client of engine module 11, the log module: 16 channels that the engine
// samples cycle by cycle and writes into files (what to record, the file
// path, the header lines, the channel options; start, stop, status), and the
// module's text. The engine checks channel numbers, paths and options.
#ifndef ZYRA_NATIVE_LOG_H
#define ZYRA_NATIVE_LOG_H

#include <cstdint>

#include "zyraApi/AxisSelection.h"
#include "zyraApi/CommonEnums.h"
#include "zyraApi/LogEnums.h"
#include "zyraApi/LogInputs.h"
#include "zyraApi/LogModule.h"
#include "zyraApi/ModuleBase.h"

namespace zyraApi {

struct LogChannelOptions {
    uint32_t maxLogFileSize = 0;
    uint32_t maxLogFileCount = 0;
    uint32_t samplingTimeMilliseconds = 1000;
    bool isRotateFile = false;
    bool stopLoggingOnBufferOverflow = false;
    uint32_t samplingPeriodInCycles = 1;
    uint32_t precision = 9;
    bool isDelimInLastCol = false;
    char delimiter[constants::maxLogDelimiterSize] = {};
    bool triggerOnCondition = false;
    bool triggerOnEvent = false;
    uint32_t triggerEventID = 0;
};

struct LogFilePathA {
    char dirPath[constants::maxLogDirSize] = {};
    char fileName[constants::maxLogFileNameSize] = {};
};
struct LogFilePathW {
    char16_t dirPath[constants::maxLogDirSize] = {};
    char16_t fileName[constants::maxLogFileNameSize] = {};
};

struct LogStatus {
    bool bufferOpened = false;
    LogState::T logState = LogState::Idle;
    uint32_t samplesToCollect = 0, samplesCollected = 0, samplesWritten = 0;
    double millisecondsToCollect = 0, millisecondsCollected = 0, millisecondsWritten = 0;
};

struct DetailLogBufferStatus {
    bool opened = false;
    uint32_t samplesToCollect = 0, samplesCollected = 0;
    double millisecondsToCollect = 0, millisecondsCollected = 0;
};

struct DetailLogStatus {
    DetailLogState::T state = DetailLogState::Idle;
    DetailLogBufferStatus buffer;
    double interruptPeriod = 0;
    uint32_t logFileCount = 0, samplesWrittenSize = 0, samplesWritten = 0;
    double millisecondsWritten = 0;
};

struct IOAddress {
    int32_t byte = 0, bit = 0, size = 0;
};
struct MAddress {
    int32_t byte = 0, bit = 0, size = 0;
};
struct IOLogFormat {
    int32_t byte = 0, bit = 0;
    FormatType::T ioFormatType = FormatType::Char;
};
struct MLogFormat {
    int32_t byte = 0, bit = 0;
    FormatType::T mFormatType = FormatType::Char;
};

// The axis items of SetLog (order of the record, not of the option bits).
struct LogOptions {
    bool commandPos = false, feedbackPos = false, compCommandPos = false, compFeedbackPos = false;
    bool encoderCommandPos = false, encoderFeedbackPos = false, commandVelocity = false;
    bool feedbackVelocity = false, encoderCommandVelocity = false, encoderFeedbackVelocity = false;
    bool commandTrq = false, feedbackTrq = false, encoderCommandTrq = false;
    bool encoderFeedbackTrq = false, followingError = false, homeOffset = false;
    bool inPosFlag = false, inPosFlag2 = false, inPosFlag3 = false, inPosFlag4 = false;
    bool inPosFlag5 = false, commandDistributionEndFlag = false, posSetFlag = false;
    bool delayedPosSetFlag = false, opState = false, detailOpState = false;
    bool userOffsetCommandPos = false, userOffsetFeedbackPos = false, axisCommandMode = false;
    bool axisCommandModeFeedback = false, followingErrorAlarm = false, ampAlarm = false;
    bool ampAlarmCode = false, servoOn = false, servoOffline = false, positiveLS = false;
    bool negativeLS = false, nearPositiveLS = false, nearNegativeLS = false;
    bool externalPositiveLS = false, externalNegativeLS = false, positiveSoftLimit = false;
    bool negativeSoftLimit = false, homeState = false, homeSwitch = false, homeDone = false;
    bool triggerOnCommandChange = false;
    bool triggerOnEvent = false;
    uint32_t triggerEventID = 0;
};

// The 64-bit axis option word of SetLog: bit n for each true item.
uint64_t LogOptionBits(const LogOptions& options);

class Log : public ModuleBase {
public:
    explicit Log(ZYRAApi* device);
    Log();
    ~Log() override;

    static int32_t GetLibVersion(ApiVersion* version);
    bool IsDeviceValid();
    int32_t GetVersion(int32_t* major, int32_t* minor, int32_t* revision, int32_t* fix);

    // File logs. Channel numbers are the engine's to check.
    int32_t SetLog(uint32_t channel, const char* path, uint32_t arg3, uint32_t arg4,
                   const AxisSelection* axes, const LogOptions* options, uint32_t arg7,
                   uint32_t arg8 = 4, uint32_t arg9 = 9);
    int32_t SetIOLog(uint32_t channel, const IOAddress* in, uint32_t inCount, const IOAddress* out,
                     uint32_t outCount);
    int32_t SetIOLogFormat(uint32_t channel, const IOLogFormat* in, uint32_t inCount,
                           const IOLogFormat* out, uint32_t outCount);
    int32_t SetMLog(uint32_t channel, const MAddress* addresses, uint32_t count);
    int32_t SetMLogFormat(uint32_t channel, const MLogFormat* formats, uint32_t count);
    int32_t SetCustomLog(uint32_t channel, LogInput* input);
    int32_t SetLogHeader(uint32_t channel, const char* const* lines, uint32_t count);
    int32_t SetLogOption(uint32_t channel, const LogChannelOptions* options);
    int32_t GetLogOption(uint32_t channel, LogChannelOptions* options);
    int32_t SetLogFilePath(uint32_t channel, const LogFilePathA* path);
    int32_t SetLogFilePath(uint32_t channel, const LogFilePathW* path);
    int32_t GetLogFilePath(uint32_t channel, LogFilePathA* path);
    int32_t GetLogFilePath(uint32_t channel, LogFilePathW* path);
    int32_t StartLog(uint32_t channel);
    int32_t StopLog(uint32_t channel);
    int32_t ResetLog(uint32_t channel);
    int32_t GetLogStatus(uint32_t channel, LogStatus* status);
    int32_t GetDetailLogStatus(uint32_t channel, DetailLogStatus* status);

    // Text of a result code ("LogApi Error: ..."), and of an API-log record of
    // module 11. Wide: size in characters; narrow: bytes.
    static int32_t ErrorToString(int32_t errorCode, char16_t* text, uint32_t size);
    static int32_t ErrorToString(int32_t errorCode, char* text, uint32_t size);
    static int32_t ApiLogToString(const uint8_t* record, uint32_t length, char16_t* text,
                                  uint32_t size);
    static int32_t ApiLogToString(const uint8_t* record, uint32_t length, char* text,
                                  uint32_t size);

    ZYRA_LOG_MEMBERS()

private:
    ZYRA_LOG_MEMBER_PLUMBING()
    void Construct();
    int32_t Send(uint32_t command, const uint8_t* in, uint32_t inSize, uint8_t* out,
                 uint32_t outSize);
    int32_t SendChannel(uint32_t command, uint32_t channel);
    // Command 18: the 16-byte header and the module's input data.
    int32_t SendLogInput(uint32_t channel, uint32_t moduleId, const uint8_t* data,
                         uint32_t dataSize, uint32_t logType);

    // One slot per channel for the memory-log handles (opened by the
    // memory-log operations; zero until then).
    struct MemoryLogHandles;
    MemoryLogHandles* memoryLogs_ = nullptr;
};

// Result map of module 11: 0x11000..0x11018 stay, the rest goes through
// MapCommonResult.
int32_t MapLogResult(int32_t code);

}  // namespace zyraApi

#endif

// The records of the log module: channel options, file path, status, the
// address and format entries of I/O and user-memory logs, the axis items of
// SetLog.
#ifndef ZYRA_NATIVE_LOGTYPES_H
#define ZYRA_NATIVE_LOGTYPES_H

#include <cstdint>

#include "zyraApi/CommonEnums.h"
#include "zyraApi/LogEnums.h"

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

// One record of an API-log file as the reader reports it (header fields).
struct ApiLogInfo {
    int32_t majorVer = 0, minorVer = 0, revision = 0;  // library version of the record
    int32_t devId = 0, moduleId = 0;
    int32_t mode = 0;  // command id within the module
    ApiLogType::T type = ApiLogType::Command;
    uint32_t dataLen = 0;  // payload bytes behind the 32-byte header
    uint16_t logId = 0;    // the same for a request and its response
    uint64_t timestamp = 0;  // 100 ns units since 1601-01-01 UTC
};

// What the device library records into the API log.
struct ApiLogOptions {
    uint32_t sizePerFile = 0;  // bytes per file; 0: one file
    bool deviceExcluded[constants::maxDevices] = {};
    bool moduleExcluded[constants::moduleLen] = {};
    bool moduleResp[constants::moduleLen] = {};  // record the responses of that module too
};

struct ApiLogStatus {
    ApiLogState::T state = ApiLogState::Stopped;
    uint32_t queueSize = 0;  // bytes waiting to be written
    uint32_t dataSize = 0;   // bytes written to files
    uint32_t errorCode = 0;
};

// The 64-bit axis option word of SetLog: bit n for each true item.
uint64_t LogOptionBits(const LogOptions& options);

}  // namespace zyraApi

#endif

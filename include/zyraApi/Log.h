// The client of engine module 11, the log module: 16 channels that the engine
// samples cycle by cycle and writes into files (what to record, the file
// path, the header lines, the channel options; start, stop, status), and the
// module's text. The engine checks channel numbers, paths and options.
#ifndef ZYRA_NATIVE_LOG_H
#define ZYRA_NATIVE_LOG_H

#include <cstdint>
#include <cstdio>

#include "zyraApi/AxisSelection.h"
#include "zyraApi/CommonEnums.h"
#include "zyraApi/LogEnums.h"
#include "zyraApi/LogInputs.h"
#include "zyraApi/LogModule.h"
#include "zyraApi/LogTypes.h"
#include "zyraApi/ModuleBase.h"

namespace zyraApi {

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

    // The API log, recorded by the device library for every command of the
    // process. path: file of the log (at most 511 UTF-16 units); options
    // null: all zero; bufferSize: bytes of the library's ring.
    int32_t SetApiLog(const char* path, const ApiLogOptions* options = nullptr,
                      uint32_t bufferSize = 16777216);
    int32_t StartApiLog();
    int32_t StopApiLog();
    int32_t GetApiLogStatus(ApiLogStatus* status);

    // Reading an API-log file back, record by record; no device needed.
    // OpenApiLogFile: 338 when the file cannot be opened for reading.
    static int32_t OpenApiLogFile(const char* path, FILE** file);
    static int32_t CloseApiLogFile(FILE* file);
    // The next record (header and payload) into buffer: 69656 at the end of
    // the file, 1578 (file position kept) when it does not fit bufferSize,
    // 340 for a record cut short.
    static int32_t GetApiLogData(FILE* file, uint8_t* buffer, uint32_t bufferSize,
                                 ApiLogInfo* info = nullptr);
    // A record's timestamp as local time "YYYY-MM-DD hh:mm:ss.mmm".
    static int32_t TimestampToString(uint64_t timestamp, char* text, uint32_t size);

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

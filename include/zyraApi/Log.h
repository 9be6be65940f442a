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

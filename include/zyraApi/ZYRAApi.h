// The device object: a program's connection to the engine.
#ifndef ZYRA_NATIVE_ZYRAAPI_H
#define ZYRA_NATIVE_ZYRAAPI_H

#include <cstdint>

#include "zyraApi/CommonEnums.h"

namespace zyraApi {

// Library version carried by every command and status request: 3.6.0.0.
struct ApiVersion {
    uint16_t major;
    uint16_t minor;
    uint16_t revision;
    uint16_t fix;
};

// One interrupt (cycle) of the engine.
struct InterruptData {
    int32_t numOfAxes = 0;              // axes driven by this interrupt
    int32_t cycleTimeMicroseconds = 0;  // cycle period [us]
    int64_t cycleCounter = 0;           // cycles since the engine started
};

struct EngineStatus {
    EngineState::T state = EngineState::Idle;
    uint32_t error = 0;             // engine error; non-zero while a communication start failed
    int32_t numOfInterrupts = 0;    // entries filled in interrupts
    InterruptData interrupts[constants::maxInterrupts];
};

// Versions and options of the engine and the device library.
struct EngineInfo {
    int32_t majorVersion = 0;
    int32_t minorVersion = 0;
    int32_t revisionVersion = 0;
    int32_t fixVersion = 0;
    int32_t qxlibVersion = 0;   // device-library version
    int32_t qxlibRevision = 0;  // device-library revision
    uint8_t options[64] = {};   // option flags, passed through
};

// One module loaded in the engine.
struct ModuleInfo {
    bool suspend = false;
    ModuleType::T type = ModuleType::Motion;
    int32_t id = 0;             // module id (ModuleId)
    int32_t slot = 0;
    char fileName[constants::moduleFileNameLen] = {};
    char moduleName[constants::moduleNameLen] = {};
    char moduleDesc[constants::moduleDescLen] = {};
    int32_t majorVersion = 0;
    int32_t minorVersion = 0;
    int32_t revisionVersion = 0;
    int32_t fixVersion = 0;
    int32_t memory = 0;
};

struct ModulesInfo {
    EngineInfo engine;
    int32_t numOfModule = 0;    // entries filled in modules
    ModuleInfo modules[constants::moduleLen];
};

// One device of the engine, as the device library lists it.
struct DeviceInfo {
    uint32_t id = 0;
    DeviceType::T type = DeviceType::DeviceTypeNormal;
    uint32_t watchdog = 0;       // [ms]; 0 = off
    uint32_t watchdogCount = 0;  // times the watchdog expired
    char name[constants::maxDeviceName] = {};
};

struct DevicesInfo {
    uint32_t count = 0;          // devices the library reported
    DeviceInfo devices[constants::maxDevices];
};

// Command statistics of a device; times in microseconds.
struct DeviceStatistics {
    uint32_t sysFailedCount = 0;
    uint32_t apiSuccessCount = 0;
    uint32_t apiFailedCount = 0;
    uint32_t curApiTime = 0;
    uint32_t avgApiTime = 0;
    uint32_t minApiTime = 0;
    uint32_t maxApiTime = 0;
    uint64_t sumApiTime = 0;
    uint32_t rtCount = 0;
    uint32_t curRtTime = 0;
    uint32_t avgRtTime = 0;
    uint32_t minRtTime = 0;
    uint32_t maxRtTime = 0;
    uint64_t sumRtTime = 0;
    uint32_t curFuncProcTime = 0;
    uint32_t avgFuncProcTime = 0;
    uint32_t minFuncProcTime = 0;
    uint32_t maxFuncProcTime = 0;
    uint64_t sumFuncProcTime = 0;
};

// Suspension flags indexed by module id; non-zero suspends.
struct ModuleSuspend {
    uint8_t module[constants::moduleLen] = {};
};

class ZYRAApi {
public:
    ZYRAApi();
    ~ZYRAApi();
    ZYRAApi(const ZYRAApi&) = delete;
    ZYRAApi& operator=(const ZYRAApi&) = delete;

    // Creates the device; with a non-empty enginePath the engine is started
    // first. waitTimeMs > 0 waits for the engine to run (100 ms steps).
    int32_t CreateDevice(const char* enginePath,
                         DeviceType::T deviceType = DeviceType::DeviceTypeNormal,
                         uint32_t waitTimeMs = 0, int32_t core = -1);
    int32_t CloseDevice(bool flag = true);
    bool IsDeviceValid();
    int32_t GetDeviceID(int32_t* id);
    static int32_t GetLibVersion(ApiVersion* version);

    // Engine process and communication (waits in 100 ms steps).
    int32_t StartEngine(const char* enginePath, uint32_t waitTimeMs = 0, int32_t core = -1,
                        int32_t mask = 0);
    int32_t RestartEngine(const char* enginePath, uint32_t waitTimeMs = 0, int32_t core = -1,
                          int32_t mask = 0);
    int32_t StopEngine(uint32_t waitTimeMs = 0);
    int32_t StartCommunication(uint32_t waitTimeMs = 0);
    int32_t StopCommunication(uint32_t waitTimeMs = 0);
    int32_t GetEngineStatus(EngineStatus* status);

    // Modules loaded in the engine, and their suspension.
    int32_t GetModulesInfo(ModulesInfo* info);
    int32_t GetModuleInfo(int32_t moduleId, ModuleInfo* info);
    int32_t SetModuleSuspend(ModuleSuspend* suspend);
    int32_t GetModuleSuspend(ModuleSuspend* suspend);
    int32_t AbortModuleSuspend();

    // Device names, the device list and per-device settings.
    int32_t SetDeviceName(const char* name);
    // The name in at most size bytes (63 characters at most).
    int32_t GetDeviceName(char* name, uint32_t size);
    int32_t GetAllDevices(DevicesInfo* devices);
    int32_t AutoQuitWithoutActiveDev(bool quit);
    int32_t SetWatchdog(uint32_t watchdog);
    int32_t SetWatchdog(int32_t deviceId, uint32_t watchdog);
    int32_t GetWatchdog(uint32_t* watchdog, uint32_t* watchdogCount);
    int32_t ResetWatchdogTimer();
    int32_t SetStatistic(bool enable);
    int32_t GetStatistic(DeviceStatistics* statistics);
    int32_t SetInterruptId(uint32_t interruptId);
    int32_t GetInterruptId(uint32_t* interruptId);

    // The device wait event (recorded into an API buffer in deter mode 1).
    int32_t SetDeviceWaitEvent(int32_t errorCode);
    int32_t ResetDeviceWaitEvent();
    int32_t WaitForDeviceWaitEvent(uint32_t waitTimeMs, int32_t* errorCode);
    int32_t SleepAtEngine(uint32_t microseconds);

    // Text to the engine console and to files (written as given).
    int32_t PrintToServerConsole(const char* text);
    static int32_t PrintToFile(const char* fileName, const char* text);
    static int32_t PrintToFile(const char* fileName, uint32_t length, const char* text);
    static int32_t PrintToFileIfExist(const char* fileName, const char* text);
    static int32_t PrintToFileIfExist(const char* fileName, uint32_t length, const char* text);

    // Captured standard output of the engine. GetStdOutStr fills text (at
    // most size bytes) and answers the library's result.
    static int32_t GetStdOutStr(char* text, uint32_t size);
    static int32_t GetStdOutDataSize();
    static int32_t ClearStdOut();
    static int32_t ReleaseStdOut();
    static int32_t GetQXDllVersion(int32_t* major, int32_t* minor);

    // The installed-updates record of this machine.
    int32_t RecordWindowsUpdates(uint32_t waitTimeMs = 0);
    int32_t CompareWindowsUpdates(uint32_t waitTimeMs = 0);

    // Text of a common result code. Wide: size in characters; narrow: bytes.
    static int32_t ErrorToString(int32_t errorCode, char16_t* text, uint32_t size);
    static int32_t ErrorToString(int32_t errorCode, char* text, uint32_t size);
    // One API-log record of the engine module as text.
    static int32_t ApiLogToString(const uint8_t* record, uint32_t length, char16_t* text,
                                  uint32_t size);
    static int32_t ApiLogToString(const uint8_t* record, uint32_t length, char* text,
                                  uint32_t size);

    // The device-library handle, for the module objects built on this device.
    uint64_t GetDeviceHandle() const { return handle_; }

private:
    int32_t ChangeCommunication(uint32_t command, uint32_t waitTimeMs, bool start);
    int32_t SendEngineOp(uint32_t command, const void* in, uint32_t inSize, void* out,
                         uint32_t outSize, uint32_t timeoutMs);
    int32_t StartEngineFile(const char16_t* path, uint32_t waitTimeMs, int32_t core, int32_t mask);

    uint64_t handle_ = 0;  // device-library handle; 0 while no device exists
};

// Maps a device-library or engine result to an API result code.
int32_t MapCommonResult(int32_t code);

}  // namespace zyraApi

#endif

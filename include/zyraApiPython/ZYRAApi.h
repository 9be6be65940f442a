// The device object as Python sees it: owns one native zyraApi::ZYRAApi and
// forwards to it.
#ifndef ZYRA_ADAPTER_ZYRAAPI_H
#define ZYRA_ADAPTER_ZYRAAPI_H

#include "zyraApiPython/CommonEnums.h"
#include "zyraApiPython/EngineRecords.h"
#include "zyraApiPython/PyLists.h"
#include "zyraApiPython/Python.h"

namespace zyraApi {
class ZYRAApi;
}

namespace zyraApiPython {

class ZYRAApi {
public:
    ZYRAApi();
    ~ZYRAApi();

    int CreateDevice(const char* enginePath,
                     DeviceType::T deviceType = DeviceType::DeviceTypeNormal,
                     unsigned int waitTime = 0, int core = -1);
    int CloseDevice();
    bool IsDeviceValid();
    int GetDeviceID(int* id);
    // The native device object, for module objects built on this device.
    zyraApi::ZYRAApi* GetZYRAApiHand();
    // (0, 3, 6, 0, 0): result, major, minor, revision, fix.
    static PyObject* GetLibVersion();

    int StartEngine(const char* enginePath, unsigned int waitTime = 0, int core = -1,
                    int mask = 0);
    int RestartEngine(const char* enginePath, unsigned int waitTime = 0, int core = -1,
                      int mask = 0);
    int StopEngine(unsigned int waitTime = 0);
    int StartCommunication(unsigned int waitTime = 0);
    int StopCommunication(unsigned int waitTime = 0);
    int GetEngineStatus(EngineStatus* status);
    int GetModulesInfo(ModulesInfo* info);
    int GetModuleInfo(int moduleId, ModuleInfo* info);
    int SetModuleSuspend(ModuleSuspend* suspend);
    int GetModuleSuspend(ModuleSuspend* suspend);
    int AbortModuleSuspend();

    int SetDeviceName(const char* name);
    // The device name; the result code goes into error ("" on failure).
    const char* GetDeviceName(int* error);
    int GetAllDevices(DevicesInfo* devices);
    int AutoQuitWithoutActiveDev(bool quit);
    int SetWatchdog(unsigned int watchdog);
    int SetWatchdog(int deviceId, unsigned int watchdog);
    int GetWatchdog(unsigned int* watchdog, unsigned int* watchdogCount);
    int ResetWatchdogTimer();
    int SetStatistic(bool enable);
    int GetStatistic(DeviceStatistics* statistics);
    int SetInterruptId(unsigned int interruptId);
    int GetInterruptId(unsigned int* interruptId);

    int SetDeviceWaitEvent(int errorCode);
    int ResetDeviceWaitEvent();
    int WaitForDeviceWaitEvent(unsigned int waitTime, int* errorCode);
    int SleepAtEngine(unsigned int microseconds);

    int PrintToServerConsole(const char* text);
    static int PrintToFile(const char* fileName, const char* text);
    static int PrintToFile(const char* fileName, unsigned int length, const char* text);
    static int PrintToFileIfExist(const char* fileName, const char* text);
    static int PrintToFileIfExist(const char* fileName, unsigned int length, const char* text);
    static const char* GetStdOutStr();
    static int GetStdOutDataSize();
    static int ClearStdOut();
    static int ReleaseStdOut();
    // (result, major, minor) of the device library.
    static PyObject* GetQXDllVersion();

    int RecordWindowsUpdates(unsigned int waitTime = 0);
    int CompareWindowsUpdates(unsigned int waitTime = 0);

    // "[0x%08x] : <message>", or "ErrorToString Failed :[%08x]".
    static const char* ErrorToString(int errorCode);
    // An API-log record given as a list of `length` ints (bytes).
    static const char* ApiLogToString(PyObject* record, int length);

#ifndef SWIG
    ZYRAApi(const ZYRAApi&) = delete;
    ZYRAApi& operator=(const ZYRAApi&) = delete;

private:
    zyraApi::ZYRAApi* api_;
#endif
};

}  // namespace zyraApiPython

#endif

/*
 * Wraps one native ZYRAApi object for Python: most methods forward to the owned api_ pointer or to
 * a static native function and return its code unchanged. Out records go through WithRecord, which
 * converts a native record back into the adapter record. Text results are written into file-level
 * static buffers that every call shares, so a later call overwrites the text an earlier one
 * returned. Tuples built with Py_BuildValue carry the result code first and the values after it.
 */
#include "zyraApiPython/ZYRAApi.h"

#include "zyraApi/ZYRAApi.h"

#include <cstring>

#include "ErrorText.h"

namespace zyraApiPython {

namespace {
// Converts by integer value, so the two DeviceType enumerations must keep the same numbering; a
// value with no native counterpart is passed on unchecked.
zyraApi::DeviceType::T Native(DeviceType::T type) {
    return static_cast<zyraApi::DeviceType::T>(static_cast<int>(type));
}
}  // namespace

ZYRAApi::ZYRAApi() : api_(new zyraApi::ZYRAApi()) {}

// CloseDevice(true) runs before the native object is deleted, even when the script never called
// CloseDevice itself.
ZYRAApi::~ZYRAApi() {
    api_->CloseDevice(true);
    delete api_;
}

int ZYRAApi::CreateDevice(const char* enginePath, DeviceType::T deviceType, unsigned int waitTime,
                          int core) {
    return api_->CreateDevice(enginePath, Native(deviceType), waitTime, core);
}

int ZYRAApi::CloseDevice() { return api_->CloseDevice(true); }

bool ZYRAApi::IsDeviceValid() { return api_->IsDeviceValid(); }

int ZYRAApi::GetDeviceID(int* id) { return api_->GetDeviceID(id); }

// Returns the owned pointer itself; it stays owned by this object and is deleted by the
// destructor.
zyraApi::ZYRAApi* ZYRAApi::GetZYRAApiHand() { return api_; }

PyObject* ZYRAApi::GetLibVersion() {
    // The version starts zeroed, and the tuple reports its fields even when result is nonzero.
    zyraApi::ApiVersion version{};
    int result = zyraApi::ZYRAApi::GetLibVersion(&version);
    return Py_BuildValue("(iiiii)", result, version.major, version.minor, version.revision,
                         version.fix);
}

int ZYRAApi::StartEngine(const char* enginePath, unsigned int waitTime, int core, int mask) {
    return api_->StartEngine(enginePath, waitTime, core, mask);
}

int ZYRAApi::RestartEngine(const char* enginePath, unsigned int waitTime, int core, int mask) {
    return api_->RestartEngine(enginePath, waitTime, core, mask);
}

int ZYRAApi::StopEngine(unsigned int waitTime) { return api_->StopEngine(waitTime); }

int ZYRAApi::StartCommunication(unsigned int waitTime) {
    return api_->StartCommunication(waitTime);
}

int ZYRAApi::StopCommunication(unsigned int waitTime) { return api_->StopCommunication(waitTime); }

}  // namespace zyraApiPython

namespace zyraApiPython {

namespace {

// The adapter shape of an out-record operation: null -> 1556 before the
// native call; the native record starts from its own defaults (never from the
// caller's old values) and is copied back whatever the result, so a failed
// call leaves the native defaults in the caller's record.
template <typename Adapter, typename Native, typename Call>
int WithRecord(Adapter* record, Call call) {
    // Null is refused before any native call, so in that case nothing is read or written.
    if (!record) return ErrorCode::ArgumentIsNull;
    Native native;
    int result = call(&native);
    record->SetData(&native);
    return result;
}

}  // namespace

int ZYRAApi::GetEngineStatus(EngineStatus* status) {
    return WithRecord<EngineStatus, zyraApi::EngineStatus>(
        status, [&](zyraApi::EngineStatus* n) { return api_->GetEngineStatus(n); });
}

}  // namespace zyraApiPython

#include <cstdio>
#include <vector>

namespace zyraApiPython {

namespace {

// Text the adapter hands to Python; shared by all callers.
char gErrorMessage[1024];
// gErrorMessage holds the native text and gErrorResult the formatted line, so FormatErrorText
// reads from one buffer while it writes into the other.
char gErrorResult[1024];
char gApiLogResult[1024];
char gDeviceName[64];
char gStdOut[4096];

}  // namespace

int ZYRAApi::GetModulesInfo(ModulesInfo* info) {
    return WithRecord<ModulesInfo, zyraApi::ModulesInfo>(
        info, [&](zyraApi::ModulesInfo* n) { return api_->GetModulesInfo(n); });
}

int ZYRAApi::GetModuleInfo(int moduleId, ModuleInfo* info) {
    return WithRecord<ModuleInfo, zyraApi::ModuleInfo>(
        info, [&](zyraApi::ModuleInfo* n) { return api_->GetModuleInfo(moduleId, n); });
}

int ZYRAApi::SetModuleSuspend(ModuleSuspend* suspend) {
    // This operation only sends: the native record is built from the caller's record, and nothing
    // is copied back.
    if (!suspend) return ErrorCode::ArgumentIsNull;
    zyraApi::ModuleSuspend native;
    suspend->GetData(&native);  // the low byte of each flag
    return api_->SetModuleSuspend(&native);
}

int ZYRAApi::GetModuleSuspend(ModuleSuspend* suspend) {
    return WithRecord<ModuleSuspend, zyraApi::ModuleSuspend>(
        suspend, [&](zyraApi::ModuleSuspend* n) { return api_->GetModuleSuspend(n); });
}

int ZYRAApi::AbortModuleSuspend() { return api_->AbortModuleSuspend(); }

int ZYRAApi::SetDeviceName(const char* name) { return api_->SetDeviceName(name); }

const char* ZYRAApi::GetDeviceName(int* error) {
    // Without an error slot the native call is skipped and an empty string comes back.
    if (!error) return "";
    // Zeroing first keeps the buffer terminated when the native call writes fewer bytes than its
    // size.
    std::memset(gDeviceName, 0, sizeof gDeviceName);
    *error = api_->GetDeviceName(gDeviceName, sizeof gDeviceName);
    // On failure the empty literal is returned instead of the buffer, whatever the native call
    // left in it.
    return *error == 0 ? gDeviceName : "";
}

int ZYRAApi::GetAllDevices(DevicesInfo* devices) {
    return WithRecord<DevicesInfo, zyraApi::DevicesInfo>(
        devices, [&](zyraApi::DevicesInfo* n) { return api_->GetAllDevices(n); });
}

int ZYRAApi::AutoQuitWithoutActiveDev(bool quit) { return api_->AutoQuitWithoutActiveDev(quit); }

int ZYRAApi::SetWatchdog(unsigned int watchdog) { return api_->SetWatchdog(watchdog); }

int ZYRAApi::SetWatchdog(int deviceId, unsigned int watchdog) {
    return api_->SetWatchdog(deviceId, watchdog);
}

int ZYRAApi::GetWatchdog(unsigned int* watchdog, unsigned int* watchdogCount) {
    return api_->GetWatchdog(watchdog, watchdogCount);
}

int ZYRAApi::ResetWatchdogTimer() { return api_->ResetWatchdogTimer(); }

int ZYRAApi::SetStatistic(bool enable) { return api_->SetStatistic(enable); }

int ZYRAApi::GetStatistic(DeviceStatistics* statistics) {
    return WithRecord<DeviceStatistics, zyraApi::DeviceStatistics>(
        statistics, [&](zyraApi::DeviceStatistics* n) { return api_->GetStatistic(n); });
}

int ZYRAApi::SetInterruptId(unsigned int interruptId) { return api_->SetInterruptId(interruptId); }

int ZYRAApi::GetInterruptId(unsigned int* interruptId) { return api_->GetInterruptId(interruptId); }

int ZYRAApi::SetDeviceWaitEvent(int errorCode) { return api_->SetDeviceWaitEvent(errorCode); }

int ZYRAApi::ResetDeviceWaitEvent() { return api_->ResetDeviceWaitEvent(); }

int ZYRAApi::WaitForDeviceWaitEvent(unsigned int waitTime, int* errorCode) {
    return api_->WaitForDeviceWaitEvent(waitTime, errorCode);
}

int ZYRAApi::SleepAtEngine(unsigned int microseconds) { return api_->SleepAtEngine(microseconds); }

int ZYRAApi::PrintToServerConsole(const char* text) { return api_->PrintToServerConsole(text); }

int ZYRAApi::PrintToFile(const char* fileName, const char* text) {
    // The print, stdout and library version helpers call the native class's static functions and
    // never touch api_.
    return zyraApi::ZYRAApi::PrintToFile(fileName, text);
}

int ZYRAApi::PrintToFile(const char* fileName, unsigned int length, const char* text) {
    return zyraApi::ZYRAApi::PrintToFile(fileName, length, text);
}

int ZYRAApi::PrintToFileIfExist(const char* fileName, const char* text) {
    return zyraApi::ZYRAApi::PrintToFileIfExist(fileName, text);
}

int ZYRAApi::PrintToFileIfExist(const char* fileName, unsigned int length, const char* text) {
    return zyraApi::ZYRAApi::PrintToFileIfExist(fileName, length, text);
}

const char* ZYRAApi::GetStdOutStr() {
    // A failed read empties the buffer, so stale text from an earlier call is not returned.
    if (zyraApi::ZYRAApi::GetStdOutStr(gStdOut, sizeof gStdOut) != 0) gStdOut[0] = 0;
    return gStdOut;
}

int ZYRAApi::GetStdOutDataSize() { return zyraApi::ZYRAApi::GetStdOutDataSize(); }

int ZYRAApi::ClearStdOut() { return zyraApi::ZYRAApi::ClearStdOut(); }

int ZYRAApi::ReleaseStdOut() { return zyraApi::ZYRAApi::ReleaseStdOut(); }

PyObject* ZYRAApi::GetQXDllVersion() {
    int32_t major = 0, minor = 0;
    // major and minor start at zero and are reported alongside result as they stand.
    int result = zyraApi::ZYRAApi::GetQXDllVersion(&major, &minor);
    return Py_BuildValue("(iii)", result, major, minor);
}

int ZYRAApi::RecordWindowsUpdates(unsigned int waitTime) {
    return api_->RecordWindowsUpdates(waitTime);
}

int ZYRAApi::CompareWindowsUpdates(unsigned int waitTime) {
    return api_->CompareWindowsUpdates(waitTime);
}

const char* ZYRAApi::ErrorToString(int errorCode) {
    // The native text goes into gErrorMessage. FormatErrorText then writes the final line into
    // gErrorResult, and when result is nonzero it writes a failure message instead.
    int result = zyraApi::ZYRAApi::ErrorToString(errorCode, gErrorMessage, sizeof gErrorMessage);
    return FormatErrorText(errorCode, result, gErrorMessage, gErrorResult, sizeof gErrorResult);
}

const char* ZYRAApi::ApiLogToString(PyObject* record, int length) {
    // The native static decoder is handed over, and either the decoded text or the failure message
    // lands in gApiLogResult.
    return ApiLogText(&zyraApi::ZYRAApi::ApiLogToString, record, length, gApiLogResult,
                      sizeof gApiLogResult);
}

}  // namespace zyraApiPython

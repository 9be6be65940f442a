// Device-level services, standard output, API log and queues. The engine
// does not serve these yet: outside recording mode they answer 304.
#include <string>

#include "qxdll.h"
#include "result_codes.h"
#include "seam_recorder.h"

namespace rc = zyra::rc;
namespace seam = zyra::seam;
using seam::Call;

namespace {

/* Record bytes of function into dst (capacity bytes) when r is 0. */
int32_t withRecord(int32_t r, const char* function, void* dst, size_t capacity) {
    if (r == rc::kOk) seam::copyRecord(function, dst, capacity);
    return r;
}

}  // namespace

extern "C" {

QXDLL_API int32_t qxdll_GetAllDevices(uint64_t handle, void* list) {
    if (!seam::enabled()) return rc::kNotSupported;
    const char* f = "qxdll_GetAllDevices";
    return withRecord(Call(f).handle(handle).commit(), f, list, QXDLL_DEVICE_LIST_SIZE);
}

QXDLL_API int32_t qxdll_SetDeviceName(uint64_t handle, const char16_t* name) {
    if (!seam::enabled()) return rc::kNotSupported;
    return Call("qxdll_SetDeviceName").handle(handle).text(name).commit();
}

QXDLL_API int32_t qxdll_GetDeviceName(uint64_t handle, char16_t* buffer, uint32_t chars) {
    if (!seam::enabled()) return rc::kNotSupported;
    int32_t r = Call("qxdll_GetDeviceName").handle(handle).arg(chars).commit();
    if (r == rc::kOk && buffer && chars) {
        // The record holds UTF-16 bytes; the name is cut to fit, 0-terminated.
        size_t copied = seam::copyRecord("qxdll_GetDeviceName", buffer,
                                         (size_t{chars} - 1) * sizeof(char16_t));
        buffer[copied / sizeof(char16_t)] = 0;
    }
    return r;
}

QXDLL_API int32_t qxdll_SetDeviceProperty(uint64_t handle, uint32_t property, uint8_t value) {
    if (!seam::enabled()) return rc::kNotSupported;
    return Call("qxdll_SetDeviceProperty").handle(handle).arg(property).arg(value).commit();
}

QXDLL_API int32_t qxdll_GetDeviceProperty(uint64_t handle, uint32_t property, uint8_t* value) {
    if (!seam::enabled()) return rc::kNotSupported;
    int32_t r = Call("qxdll_GetDeviceProperty").handle(handle).arg(property).commit();
    if (r == rc::kOk && value) {
        std::string key = "property" + std::to_string(property);
        *value = static_cast<uint8_t>(seam::value(key.c_str(), 0));
    }
    return r;
}

QXDLL_API int32_t qxdll_SetDeviceWatchdog(uint64_t handle, uint32_t watchdog) {
    if (!seam::enabled()) return rc::kNotSupported;
    return Call("qxdll_SetDeviceWatchdog").handle(handle).arg(watchdog).commit();
}

QXDLL_API int32_t qxdll_SetDeviceWatchdogById(uint64_t handle, int32_t deviceId,
                                              uint32_t watchdog) {
    if (!seam::enabled()) return rc::kNotSupported;
    return Call("qxdll_SetDeviceWatchdogById").handle(handle).arg(deviceId).arg(watchdog).commit();
}

QXDLL_API int32_t qxdll_GetDeviceWatchdog(uint64_t handle, uint32_t* watchdog, uint32_t* count) {
    if (!seam::enabled()) return rc::kNotSupported;
    int32_t r = Call("qxdll_GetDeviceWatchdog").handle(handle).commit();
    if (r == rc::kOk) {
        if (watchdog) *watchdog = static_cast<uint32_t>(seam::value("watchdog", 0));
        if (count) *count = static_cast<uint32_t>(seam::value("watchdogCount", 0));
    }
    return r;
}

QXDLL_API int32_t qxdll_ResetDeviceWatchdog(uint64_t handle) {
    if (!seam::enabled()) return rc::kNotSupported;
    return Call("qxdll_ResetDeviceWatchdog").handle(handle).commit();
}

QXDLL_API int32_t qxdll_AutoQuitWithoutActiveDev(uint64_t handle, uint8_t on) {
    if (!seam::enabled()) return rc::kNotSupported;
    return Call("qxdll_AutoQuitWithoutActiveDev").handle(handle).arg(on).commit();
}

QXDLL_API int32_t qxdll_SetStatistic(uint64_t handle, uint8_t on) {
    if (!seam::enabled()) return rc::kNotSupported;
    return Call("qxdll_SetStatistic").handle(handle).arg(on).commit();
}

QXDLL_API int32_t qxdll_GetStatistic(uint64_t handle, void* record) {
    if (!seam::enabled()) return rc::kNotSupported;
    const char* f = "qxdll_GetStatistic";
    return withRecord(Call(f).handle(handle).commit(), f, record, QXDLL_STATISTIC_SIZE);
}

QXDLL_API int32_t qxdll_SetDeviceWaitEvent(uint64_t handle, int32_t errorCode) {
    if (!seam::enabled()) return rc::kNotSupported;
    return Call("qxdll_SetDeviceWaitEvent").handle(handle).arg(errorCode).commit();
}

QXDLL_API int32_t qxdll_ResetDeviceWaitEvent(uint64_t handle) {
    if (!seam::enabled()) return rc::kNotSupported;
    return Call("qxdll_ResetDeviceWaitEvent").handle(handle).commit();
}

QXDLL_API int32_t qxdll_WaitForDeviceWaitEvent(uint64_t handle, uint32_t waitMs,
                                               int32_t* errorCode) {
    if (!seam::enabled()) return rc::kNotSupported;
    int32_t r = Call("qxdll_WaitForDeviceWaitEvent").handle(handle).arg(waitMs).commit();
    if (r == rc::kOk && errorCode) {
        *errorCode = static_cast<int32_t>(seam::value("waitEventCode", 0));
    }
    return r;
}

QXDLL_API int32_t qxdll_GetStdOutStr(void* buffer, uint32_t size, uint8_t* wide,
                                     uint32_t* length) {
    if (!seam::enabled()) return rc::kNotSupported;
    int32_t r = Call("qxdll_GetStdOutStr").arg(size).commit();
    if (r == rc::kOk) {
        bool isWide = seam::value("stdOutWide", 0) != 0;
        size_t copied = seam::copyRecord("qxdll_GetStdOutStr", buffer, size);
        if (wide) *wide = isWide ? 1 : 0;
        // Characters: UTF-16 units when wide, bytes otherwise.
        if (length) *length = static_cast<uint32_t>(isWide ? copied / 2 : copied);
    }
    return r;
}

QXDLL_API int32_t qxdll_GetStdOutDataSize(void) {
    if (!seam::enabled()) return 0;  // a size, not a result: nothing captured
    return Call("qxdll_GetStdOutDataSize").commit();
}

QXDLL_API int32_t qxdll_ClearStdOut(void) {
    if (!seam::enabled()) return rc::kNotSupported;
    return Call("qxdll_ClearStdOut").commit();
}

QXDLL_API int32_t qxdll_ReleaseStdOut(void) {
    if (!seam::enabled()) return rc::kNotSupported;
    return Call("qxdll_ReleaseStdOut").commit();
}

QXDLL_API int32_t qxdll_SetApiLog(uint64_t handle, const char16_t* path, uint32_t bufferSize,
                                  const void* options) {
    if (!seam::enabled()) return rc::kNotSupported;
    return Call("qxdll_SetApiLog")
        .handle(handle)
        .arg(bufferSize)
        .text(path)
        .data(0, options, options ? QXDLL_API_LOG_OPTIONS_SIZE : 0)
        .commit();
}

QXDLL_API int32_t qxdll_StartApiLog(uint64_t handle) {
    if (!seam::enabled()) return rc::kNotSupported;
    return Call("qxdll_StartApiLog").handle(handle).commit();
}

QXDLL_API int32_t qxdll_StopApiLog(uint64_t handle) {
    if (!seam::enabled()) return rc::kNotSupported;
    return Call("qxdll_StopApiLog").handle(handle).commit();
}

QXDLL_API int32_t qxdll_GetApiLogStatus(uint64_t handle, void* status) {
    if (!seam::enabled()) return rc::kNotSupported;
    const char* f = "qxdll_GetApiLogStatus";
    return withRecord(Call(f).handle(handle).commit(), f, status, QXDLL_API_LOG_STATUS_SIZE);
}

QXDLL_API int32_t qxdll_RequestQueue(uint64_t handle, uint32_t queueId, uint32_t bytes,
                                     uint32_t option0, uint32_t option1) {
    if (!seam::enabled()) return rc::kNotSupported;
    return Call("qxdll_RequestQueue")
        .handle(handle)
        .arg(queueId)
        .arg(bytes)
        .arg(option0)
        .arg(option1)
        .commit();
}

QXDLL_API int32_t qxdll_FreeQueue(uint64_t handle, uint32_t queueId) {
    if (!seam::enabled()) return rc::kNotSupported;
    return Call("qxdll_FreeQueue").handle(handle).arg(queueId).commit();
}

QXDLL_API int32_t qxdll_GetDevicQueue(uint64_t handle, uint32_t* queueId) {
    if (!seam::enabled()) return rc::kNotSupported;
    int32_t r = Call("qxdll_GetDevicQueue").handle(handle).commit();
    if (r == rc::kOk && queueId) *queueId = static_cast<uint32_t>(seam::value("queueId", 0));
    return r;
}

QXDLL_API int32_t qxdll_SetDevicQueue(uint64_t handle, uint32_t queueId) {
    if (!seam::enabled()) return rc::kNotSupported;
    return Call("qxdll_SetDevicQueue").handle(handle).arg(queueId).commit();
}

QXDLL_API int32_t qxdll_SetQueueOptions(uint64_t handle, uint32_t queueId, const void* options) {
    if (!seam::enabled()) return rc::kNotSupported;
    return Call("qxdll_SetQueueOptions")
        .handle(handle)
        .arg(queueId)
        .data(0, options, options ? QXDLL_QUEUE_OPTIONS_SIZE : 0)
        .commit();
}

}  // extern "C"

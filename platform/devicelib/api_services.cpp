// Device-level services and the captured standard output of the engine. The
// API log and the queues are not served yet: outside recording mode they
// answer 304 (GetDevicQueue: queue 0).
#include <algorithm>
#include <memory>
#include <string>

#include "api_log.h"
#include "device.h"
#include "engine_link.h"
#include "os.h"
#include "qxdll.h"
#include "result_codes.h"
#include "seam_recorder.h"
#include "transport.h"

namespace rc = zyra::rc;
namespace seam = zyra::seam;
namespace transport = zyra::transport;
using seam::Call;
using transport::ControlOp;
using zyra::devicelib::ApiLog;
using zyra::devicelib::Device;
using zyra::devicelib::deviceTable;

namespace {

/* Record bytes of function into dst (capacity bytes) when r is 0. */
int32_t withRecord(int32_t r, const char* function, void* dst, size_t capacity) {
    // The scripted record is copied, at most capacity bytes, only on success, so a failed call
    // leaves dst untouched.
    if (r == rc::kOk) seam::copyRecord(function, dst, capacity);
    return r;
}

/* The device of handle, or null and *result 301. */
std::shared_ptr<Device> device(uint64_t handle, int32_t* result) {
    std::shared_ptr<Device> d = deviceTable().find(handle);
    *result = d ? rc::kOk : rc::kInvalidHandle;
    return d;
}

/* A control request about the captured output of the current engine. */
int32_t stdOutRequest(ControlOp op, uint32_t arg, void* bulk, size_t bulkCapacity,
                      uint32_t* bulkBytes) {
    std::shared_ptr<zyra::devicelib::EngineLink> engine = zyra::devicelib::currentEngine();
    // Without an engine, kNoEngine is returned before any request is built.
    if (!engine) return rc::kNoEngine;
    zyra::os::ProcessIdentity self = zyra::os::selfIdentity();
    transport::ControlRequest rq{};
    rq.op = static_cast<uint32_t>(op);
    // The request names the client by pid and process start time. deviceId -1 marks a request that
    // concerns no device.
    rq.clientPid = self.pid;
    rq.clientStartTime = self.startTime;
    rq.deviceId = -1;
    rq.args[0] = arg;
    transport::ControlAnswer answer{};
    int32_t r = engine->control(rq, &answer, bulk, bulkCapacity);
    // A transport failure from control is returned as is. Otherwise the engine's own result is
    // returned, and bulkBytes is reported even when that result is an error.
    if (r != rc::kOk) return r;
    if (bulkBytes) *bulkBytes = answer.bulkBytes;
    return answer.result;
}

}  // namespace

extern "C" {

QXDLL_API int32_t qxdll_GetAllDevices(uint64_t handle, void* list) {
    if (seam::enabled()) {
        const char* f = "qxdll_GetAllDevices";
        // The device list is copied from the record, at most QXDLL_DEVICE_LIST_SIZE bytes.
        return withRecord(Call(f).handle(handle).commit(), f, list, QXDLL_DEVICE_LIST_SIZE);
    }
    int32_t r;
    std::shared_ptr<Device> d = device(handle, &r);
    if (!d) return r;
    if (!list) return rc::kNullPointer;
    return d->allDevices(static_cast<uint8_t*>(list));
}

QXDLL_API int32_t qxdll_SetDeviceName(uint64_t handle, const char16_t* name) {
    if (seam::enabled()) return Call("qxdll_SetDeviceName").handle(handle).text(name).commit();
    int32_t r;
    std::shared_ptr<Device> d = device(handle, &r);
    if (!d) return r;
    if (!name) return rc::kNullPointer;
    size_t units = 0;
    while (units < transport::kDeviceNameChars && name[units]) ++units;
    if (units >= transport::kDeviceNameChars) return rc::kInvalidArgument;  // 63 at most
    return d->configure(ControlOp::SetDeviceName, 0, 0, name);
}

QXDLL_API int32_t qxdll_GetDeviceName(uint64_t handle, char16_t* buffer, uint32_t chars) {
    if (seam::enabled()) {
        int32_t r = Call("qxdll_GetDeviceName").handle(handle).arg(chars).commit();
        if (r == rc::kOk && buffer && chars) {
            // The record holds UTF-16 bytes; the name is cut to fit, 0-terminated.
            size_t copied = seam::copyRecord("qxdll_GetDeviceName", buffer,
                                             (size_t{chars} - 1) * sizeof(char16_t));
            buffer[copied / sizeof(char16_t)] = 0;
        }
        return r;
    }
    int32_t r;
    std::shared_ptr<Device> d = device(handle, &r);
    if (!d) return r;
    if (!buffer) return rc::kNullPointer;
    if (chars == 0) return rc::kInvalidArgument;  // not even room for the 0
    return d->name(buffer, chars);
}

QXDLL_API int32_t qxdll_SetDeviceProperty(uint64_t handle, uint32_t property, uint8_t value) {
    if (seam::enabled()) {
        return Call("qxdll_SetDeviceProperty").handle(handle).arg(property).arg(value).commit();
    }
    int32_t r;
    std::shared_ptr<Device> d = device(handle, &r);
    if (!d) return r;
    if (property != 0) return rc::kInvalidArgument;  // 0, the interrupt id, is the only one
    return d->configure(ControlOp::SetDeviceProperty, property, value);
}

QXDLL_API int32_t qxdll_GetDeviceProperty(uint64_t handle, uint32_t property, uint8_t* value) {
    if (seam::enabled()) {
        int32_t r = Call("qxdll_GetDeviceProperty").handle(handle).arg(property).commit();
        if (r == rc::kOk && value) {
            // Each property number has its own scripted key; property 0 reads "property0", default
            // 0.
            std::string key = "property" + std::to_string(property);
            *value = static_cast<uint8_t>(seam::value(key.c_str(), 0));
        }
        return r;
    }
    int32_t r;
    std::shared_ptr<Device> d = device(handle, &r);
    if (!d) return r;
    if (property != 0) return rc::kInvalidArgument;
    if (!value) return rc::kNullPointer;
    return d->interruptId(value);
}

QXDLL_API int32_t qxdll_SetDeviceWatchdog(uint64_t handle, uint32_t watchdog) {
    if (seam::enabled()) {
        return Call("qxdll_SetDeviceWatchdog").handle(handle).arg(watchdog).commit();
    }
    int32_t r;
    std::shared_ptr<Device> d = device(handle, &r);
    if (!d) return r;
    // This form always targets the handle's own device through its id. The ById form passes the
    // caller's id unchanged.
    return d->configure(ControlOp::SetWatchdog, static_cast<uint32_t>(d->id()), watchdog);
}

QXDLL_API int32_t qxdll_SetDeviceWatchdogById(uint64_t handle, int32_t deviceId,
                                              uint32_t watchdog) {
    if (seam::enabled()) {
        return Call("qxdll_SetDeviceWatchdogById").handle(handle).arg(deviceId).arg(watchdog).commit();
    }
    int32_t r;
    std::shared_ptr<Device> d = device(handle, &r);
    if (!d) return r;
    // The engine answers 301 for an id that names none of its devices.
    return d->configure(ControlOp::SetWatchdog, static_cast<uint32_t>(deviceId), watchdog);
}

QXDLL_API int32_t qxdll_GetDeviceWatchdog(uint64_t handle, uint32_t* watchdog, uint32_t* count) {
    if (seam::enabled()) {
        int32_t r = Call("qxdll_GetDeviceWatchdog").handle(handle).commit();
        if (r == rc::kOk) {
            if (watchdog) *watchdog = static_cast<uint32_t>(seam::value("watchdog", 0));
            if (count) *count = static_cast<uint32_t>(seam::value("watchdogCount", 0));
        }
        return r;
    }
    int32_t r;
    std::shared_ptr<Device> d = device(handle, &r);
    if (!d) return r;
    if (!watchdog) return rc::kNullPointer;
    // count may be null; it is passed on as given.
    return d->watchdog(watchdog, count);
}

QXDLL_API int32_t qxdll_ResetDeviceWatchdog(uint64_t handle) {
    if (seam::enabled()) return Call("qxdll_ResetDeviceWatchdog").handle(handle).commit();
    int32_t r;
    std::shared_ptr<Device> d = device(handle, &r);
    if (!d) return r;
    return d->configure(ControlOp::ResetWatchdog, 0);
}

QXDLL_API int32_t qxdll_AutoQuitWithoutActiveDev(uint64_t handle, uint8_t on) {
    if (seam::enabled()) {
        return Call("qxdll_AutoQuitWithoutActiveDev").handle(handle).arg(on).commit();
    }
    int32_t r;
    std::shared_ptr<Device> d = device(handle, &r);
    if (!d) return r;
    // Any non-zero on is sent as 1.
    return d->configure(ControlOp::SetAutoQuit, on ? 1 : 0);
}

QXDLL_API int32_t qxdll_SetStatistic(uint64_t handle, uint8_t on) {
    if (seam::enabled()) return Call("qxdll_SetStatistic").handle(handle).arg(on).commit();
    int32_t r;
    std::shared_ptr<Device> d = device(handle, &r);
    if (!d) return r;
    // The switch is kept on the Device without an engine request, so the call succeeds for any
    // valid handle.
    d->setStatistic(on != 0);
    return rc::kOk;
}

QXDLL_API int32_t qxdll_GetStatistic(uint64_t handle, void* record) {
    if (seam::enabled()) {
        const char* f = "qxdll_GetStatistic";
        return withRecord(Call(f).handle(handle).commit(), f, record, QXDLL_STATISTIC_SIZE);
    }
    int32_t r;
    std::shared_ptr<Device> d = device(handle, &r);
    if (!d) return r;
    if (!record) return rc::kNullPointer;
    // record must hold QXDLL_STATISTIC_SIZE bytes, the same size the recording path copies.
    d->statistic(static_cast<uint8_t*>(record));
    return rc::kOk;
}

QXDLL_API int32_t qxdll_SetDeviceWaitEvent(uint64_t handle, int32_t errorCode) {
    if (seam::enabled()) {
        return Call("qxdll_SetDeviceWaitEvent").handle(handle).arg(errorCode).commit();
    }
    int32_t r;
    std::shared_ptr<Device> d = device(handle, &r);
    if (!d) return r;
    // The code is sent as its 32-bit pattern, so -1 arrives as 0xFFFFFFFF.
    return d->configure(ControlOp::SetWaitEvent, static_cast<uint32_t>(errorCode));
}

QXDLL_API int32_t qxdll_ResetDeviceWaitEvent(uint64_t handle) {
    if (seam::enabled()) return Call("qxdll_ResetDeviceWaitEvent").handle(handle).commit();
    int32_t r;
    std::shared_ptr<Device> d = device(handle, &r);
    if (!d) return r;
    return d->configure(ControlOp::ResetWaitEvent, 0);
}

QXDLL_API int32_t qxdll_WaitForDeviceWaitEvent(uint64_t handle, uint32_t waitMs,
                                               int32_t* errorCode) {
    if (seam::enabled()) {
        int32_t r = Call("qxdll_WaitForDeviceWaitEvent").handle(handle).arg(waitMs).commit();
        if (r == rc::kOk && errorCode) {
            *errorCode = static_cast<int32_t>(seam::value("waitEventCode", 0));
        }
        return r;
    }
    int32_t r;
    std::shared_ptr<Device> d = device(handle, &r);
    if (!d) return r;
    return d->waitEvent(waitMs, errorCode);
}

QXDLL_API int32_t qxdll_GetStdOutStr(void* buffer, uint32_t size, uint8_t* wide,
                                     uint32_t* length) {
    if (seam::enabled()) {
        int32_t r = Call("qxdll_GetStdOutStr").arg(size).commit();
        if (r == rc::kOk) {
            // "stdOutWide" decides how the length is counted. For example, 12 copied bytes give a
            // length of 6 when wide and 12 otherwise.
            bool isWide = seam::value("stdOutWide", 0) != 0;
            size_t copied = seam::copyRecord("qxdll_GetStdOutStr", buffer, size);
            if (wide) *wide = isWide ? 1 : 0;
            // Characters: UTF-16 units when wide, bytes otherwise.
            if (length) *length = static_cast<uint32_t>(isWide ? copied / 2 : copied);
        }
        return r;
    }
    if (!buffer) return rc::kNullPointer;
    if (size < sizeof(char16_t)) return rc::kInvalidArgument;  // not even room for the 0
    // Always UTF-16: as many whole characters as fit before the 0.
    uint32_t units = std::min<uint32_t>(size / 2 - 1, transport::kStdOutUnits);
    uint32_t bytes = 0;
    int32_t r = stdOutRequest(ControlOp::TakeStdOut, units, buffer, size_t{units} * 2, &bytes);
    if (r != rc::kOk) return r;
    auto* out = static_cast<uint8_t*>(buffer);
    // A two-byte UTF-16 0 is written right after the bytes that came back.
    out[bytes] = 0;
    out[bytes + 1] = 0;
    if (wide) *wide = 1;
    if (length) *length = bytes / 2;
    return rc::kOk;
}

QXDLL_API int32_t qxdll_GetStdOutDataSize(void) {
    if (seam::enabled()) return Call("qxdll_GetStdOutDataSize").commit();
    // A size, not a result: 0 without an engine.
    std::shared_ptr<zyra::devicelib::EngineLink> engine = zyra::devicelib::currentEngine();
    if (!engine || !engine->alive()) return 0;
    // The engine's shared block counts UTF-16 units, and the size is returned in bytes; 40 units
    // give 80. An engine that is missing or not alive gives 0.
    return static_cast<int32_t>(engine->block()->stdOutUnits.load() * 2);
}

QXDLL_API int32_t qxdll_ClearStdOut(void) {
    if (seam::enabled()) return Call("qxdll_ClearStdOut").commit();
    // Clearing and releasing send only the operation, with no argument or bulk buffer, and return
    // the engine's answer.
    return stdOutRequest(ControlOp::ClearStdOut, 0, nullptr, 0, nullptr);
}

QXDLL_API int32_t qxdll_ReleaseStdOut(void) {
    if (seam::enabled()) return Call("qxdll_ReleaseStdOut").commit();
    return stdOutRequest(ControlOp::ReleaseStdOut, 0, nullptr, 0, nullptr);
}

QXDLL_API int32_t qxdll_SetApiLog(uint64_t handle, const char16_t* path, uint32_t bufferSize,
                                  const void* options) {
    if (seam::enabled()) {
        return Call("qxdll_SetApiLog")
            .handle(handle)
            .arg(bufferSize)
            .text(path)
            .data(0, options, options ? QXDLL_API_LOG_OPTIONS_SIZE : 0)
            .commit();
    }
    int32_t r;
    // The handle is only checked for validity. The log is process-wide, so any device handle
    // configures the same log.
    if (!device(handle, &r)) return r;
    if (!path) return rc::kNullPointer;
    // options may be null, which means all-zero settings.
    return ApiLog::instance().set(path, bufferSize, static_cast<const uint8_t*>(options));
}

QXDLL_API int32_t qxdll_StartApiLog(uint64_t handle) {
    if (seam::enabled()) return Call("qxdll_StartApiLog").handle(handle).commit();
    int32_t r;
    if (!device(handle, &r)) return r;
    return ApiLog::instance().start();
}

QXDLL_API int32_t qxdll_StopApiLog(uint64_t handle) {
    if (seam::enabled()) return Call("qxdll_StopApiLog").handle(handle).commit();
    int32_t r;
    if (!device(handle, &r)) return r;
    // Returns only after the writer has drained the ring and exited.
    return ApiLog::instance().stop();
}

QXDLL_API int32_t qxdll_GetApiLogStatus(uint64_t handle, void* status) {
    const char* f = "qxdll_GetApiLogStatus";
    if (seam::enabled())
        return withRecord(Call(f).handle(handle).commit(), f, status, QXDLL_API_LOG_STATUS_SIZE);
    int32_t r;
    if (!device(handle, &r)) return r;
    if (!status) return rc::kNullPointer;
    // Fills the 16-byte status record of the process-wide log.
    ApiLog::instance().status(static_cast<uint8_t*>(status));
    return rc::kOk;
}

QXDLL_API int32_t qxdll_RequestQueue(uint64_t handle, uint32_t queueId, uint32_t bytes,
                                     uint32_t option0, uint32_t option1) {
    // Outside recording mode this and the other queue calls answer kNotSupported without checking
    // the handle.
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
    if (seam::enabled()) {
        int32_t r = Call("qxdll_GetDevicQueue").handle(handle).commit();
        // In recording mode the id comes from the scripted "queueId" value, 0 when the script has
        // none.
        if (r == rc::kOk && queueId) *queueId = static_cast<uint32_t>(seam::value("queueId", 0));
        return r;
    }
    int32_t r;
    std::shared_ptr<Device> d = device(handle, &r);
    if (!d) return r;
    if (!queueId) return rc::kNullPointer;
    *queueId = 0;  // every device uses queue 0 until queues are served
    return rc::kOk;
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

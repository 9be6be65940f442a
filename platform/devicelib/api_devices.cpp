// Devices, status channels, deter mode, library version.
#include "device.h"
#include "qxdll.h"
#include "result_codes.h"
#include "seam_recorder.h"
#include "versions.h"

using zyra::devicelib::Device;
using zyra::devicelib::deviceTable;
namespace rc = zyra::rc;
namespace seam = zyra::seam;

namespace {

// The library version reported by qxdll_GetLibVersion. In recording mode it is also the fallback
// when the script gives no libMajor or libMinor value.
constexpr int32_t kLibMajor = zyra::versions::kLibMajor;
constexpr int32_t kLibMinor = zyra::versions::kLibMinor;
// Recorded device handles are this base plus the scripted deviceId, so a script value of 3 yields
// handle 0x1003, and a deviceId of 0 still gives a non-zero handle.
constexpr uint64_t kSeamDeviceHandleBase = 0x1000;

}  // namespace

extern "C" {

QXDLL_API int32_t qxdll_CreateDevice(uint64_t* handle, const char16_t* name, int32_t deviceType,
                                     uint32_t reserved) {
    // In recording mode the call, its arguments and the name are recorded and the scripted result
    // is returned. No Device is created and deviceTable is not touched.
    if (seam::enabled()) {
        int32_t r = seam::Call("qxdll_CreateDevice").arg(deviceType).arg(reserved).text(name).commit();
        // The handle is written only on a scripted success, and only when the caller gave a place
        // to write it.
        if (r == rc::kOk && handle) {
            *handle = kSeamDeviceHandleBase + static_cast<uint64_t>(seam::value("deviceId", 0));
        }
        return r;
    }
    // The out pointer is checked before any Device is created, so a null handle never leaves a
    // device that nothing holds.
    if (!handle) return rc::kNullPointer;
    std::shared_ptr<Device> device;
    int32_t r = Device::create(name, deviceType, &device);
    if (r != rc::kOk) return r;
    uint64_t h = deviceTable().insert(device);
    // A zero handle from insert means the table had no room. The device already exists and nothing
    // else holds it, so it is closed here before kTableFull is returned.
    if (!h) {
        device->close();
        return rc::kTableFull;
    }
    *handle = h;
    return rc::kOk;
}

QXDLL_API int32_t qxdll_CloseDevice(uint64_t* handle, uint8_t flag) {
    if (seam::enabled()) {
        int32_t r = seam::Call("qxdll_CloseDevice").handle(handle ? *handle : 0).flag(flag).commit();
        if (r == rc::kOk && handle) *handle = 0;
        return r;
    }
    if (!handle) return rc::kNullPointer;
    // The entry is removed from the table before close runs, so a later find on the same handle
    // fails with kInvalidHandle instead of reaching a device that is closing.
    std::shared_ptr<Device> device = deviceTable().remove(*handle);
    if (!device) return rc::kInvalidHandle;
    // The caller's handle is zeroed even when close reports an error, because the table entry is
    // already gone. The close result is still returned.
    int32_t r = device->close();
    *handle = 0;
    return r;
}

QXDLL_API int32_t qxdll_GetDeviceId(uint64_t handle, int32_t* id) {
    if (seam::enabled()) {
        int32_t r = seam::Call("qxdll_GetDeviceId").handle(handle).commit();
        // The id comes from the scripted "deviceId" value, 0 when the script has none.
        if (r == rc::kOk && id) *id = static_cast<int32_t>(seam::value("deviceId", 0));
        return r;
    }
    // The handle is checked before the out pointer, so an unknown handle with a null id reports
    // kInvalidHandle.
    std::shared_ptr<Device> device = deviceTable().find(handle);
    if (!device) return rc::kInvalidHandle;
    if (!id) return rc::kNullPointer;
    *id = device->id();
    return rc::kOk;
}

QXDLL_API int32_t qxdll_RequestStatusChannel(uint64_t handle, uint32_t moduleId,
                                             uint32_t statusIndex, uint32_t size,
                                             uint32_t reserved, uint32_t updatePeriod,
                                             int32_t* channelId, const QxApiVersion* version) {
    if (seam::enabled()) {
        int32_t r = seam::Call("qxdll_RequestStatusChannel")
                        .handle(handle)
                        .module(moduleId)
                        .arg(statusIndex)
                        .arg(size)
                        .arg(reserved)
                        .arg(updatePeriod)
                        .version(version)
                        .commit();
        // The recorder hands out the channel id from handle, module, index and size.
        // qxdll_GetStatus later asks the recorder for the status image by that id. reserved and
        // updatePeriod are only recorded.
        if (r == rc::kOk && channelId) {
            *channelId = seam::newStatusChannel(handle, moduleId, statusIndex, size);
        }
        return r;
    }
    std::shared_ptr<Device> device = deviceTable().find(handle);
    if (!device) return rc::kInvalidHandle;
    if (!channelId) return rc::kNullPointer;
    // reserved and version are not passed to the device.
    return device->requestStatus(moduleId, statusIndex, size, updatePeriod, channelId);
}

QXDLL_API int32_t qxdll_GetStatus(uint64_t handle, int32_t channelId, const void** data,
                                  uint32_t reserved, const QxApiVersion* version) {
    if (seam::enabled()) {
        // statusImage fills moduleId with the module the channel was requested for, so the
        // recorded call carries it. The image is fetched before commit but handed out only on
        // success.
        int32_t moduleId = 0;
        const void* image = seam::statusImage(handle, channelId, &moduleId);
        int32_t r = seam::Call("qxdll_GetStatus")
                        .handle(handle)
                        .module(moduleId)
                        .arg(channelId)
                        .arg(reserved)
                        .version(version)
                        .commit();
        if (r == rc::kOk && data) *data = image;
        return r;
    }
    std::shared_ptr<Device> device = deviceTable().find(handle);
    if (!device) return rc::kInvalidHandle;
    if (!data) return rc::kNullPointer;
    return device->getStatus(channelId, data);
}

QXDLL_API int32_t qxdll_FreeStatusChannelEx(uint64_t handle, int32_t channelId, uint32_t flag) {
    if (seam::enabled()) {
        // flag is only recorded. The live path does not pass it to freeStatus.
        return seam::Call("qxdll_FreeStatusChannelEx").handle(handle).arg(channelId).flag(flag).commit();
    }
    std::shared_ptr<Device> device = deviceTable().find(handle);
    if (!device) return rc::kInvalidHandle;
    return device->freeStatus(channelId);
}

QXDLL_API int32_t qxdll_SetStatusChannel(uint64_t handle, int32_t channelId,
                                         uint32_t updatePeriod) {
    if (seam::enabled()) {
        return seam::Call("qxdll_SetStatusChannel")
            .handle(handle)
            .arg(channelId)
            .arg(updatePeriod)
            .commit();
    }
    std::shared_ptr<Device> device = deviceTable().find(handle);
    if (!device) return rc::kInvalidHandle;
    return device->setStatusPeriod(channelId, updatePeriod);
}

QXDLL_API int32_t qxdll_GetDeviceDeterMode(uint64_t handle, int32_t* mode) {
    if (seam::enabled()) {
        int32_t r = seam::Call("qxdll_GetDeviceDeterMode").handle(handle).commit();
        // Without a scripted "deterMode" value the mode reads as -1.
        if (r == rc::kOk && mode) *mode = static_cast<int32_t>(seam::value("deterMode", -1));
        return r;
    }
    std::shared_ptr<Device> device = deviceTable().find(handle);
    if (!device) return rc::kInvalidHandle;
    if (!mode) return rc::kNullPointer;
    *mode = device->deterMode.load();
    return rc::kOk;
}

QXDLL_API int32_t qxdll_SetDeviceDeterMode(uint64_t handle, int32_t mode) {
    if (seam::enabled()) {
        return seam::Call("qxdll_SetDeviceDeterMode").handle(handle).arg(mode).commit();
    }
    std::shared_ptr<Device> device = deviceTable().find(handle);
    if (!device) return rc::kInvalidHandle;
    // Only -1, 0 and 1 are accepted. This check comes after the handle check, so an unknown handle
    // reports kInvalidHandle whatever the mode.
    if (mode < -1 || mode > 1) return rc::kInvalidDeterMode;
    device->deterMode.store(mode);
    return rc::kOk;
}

QXDLL_API int32_t qxdll_GetLibVersion(int32_t* major, int32_t* minor) {
    if (seam::enabled()) {
        int32_t r = seam::Call("qxdll_GetLibVersion").commit();
        if (r == rc::kOk) {
            // In recording mode each pointer is optional and only the given ones are written.
            if (major) *major = static_cast<int32_t>(seam::value("libMajor", kLibMajor));
            if (minor) *minor = static_cast<int32_t>(seam::value("libMinor", kLibMinor));
        }
        return r;
    }
    // Both pointers are required here, and neither is written when one of them is null.
    if (!major || !minor) return rc::kNullPointer;
    *major = kLibMajor;
    *minor = kLibMinor;
    return rc::kOk;
}

}  // extern "C"

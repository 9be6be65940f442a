// Named shared memory and named mutexes.
#include <string>

#include "qxdll.h"
#include "result_codes.h"
#include "rt_objects.h"
#include "seam_recorder.h"
#include "transport.h"

namespace dl = zyra::devicelib;
namespace rc = zyra::rc;
namespace seam = zyra::seam;

namespace {

std::string seamName(const char16_t* name) {
    // The name is converted to UTF-8, capped at kMaxRegionNameLength, to name the recorder's
    // regions.
    return zyra::transport::utf16ToUtf8Lossy(name, zyra::transport::kMaxRegionNameLength);
}

}  // namespace

extern "C" {

/* In recording mode the handle functions succeed (non-zero handle) when the
 * scripted result is 0 and fail (handle 0) otherwise. */

QXDLL_API uint64_t qxdll_RtCreateSharedMemory(uint32_t access, uint32_t size,
                                              const char16_t* name, void** address) {
    if (seam::enabled()) {
        int32_t r = seam::Call("qxdll_RtCreateSharedMemory").arg(access).arg(size).text(name).commit();
        // A region is taken from the recorder only after a scripted success. A null name or
        // address gives handle 0 even when the script says success.
        if (r != rc::kOk || !address || !name) return 0;
        void* region = seam::createRegion(seamName(name).c_str(), size);
        // When the recorder cannot supply the region, the result is handle 0 and address is left
        // unchanged.
        if (!region) return 0;
        *address = region;
        return seam::newHandle();
    }
    return dl::rtCreateSharedMemory(access, size, name, address);
}

QXDLL_API uint64_t qxdll_RtOpenSharedMemory(uint32_t access, const char16_t* name,
                                            void** address) {
    if (seam::enabled()) {
        int32_t r = seam::Call("qxdll_RtOpenSharedMemory").arg(access).text(name).commit();
        if (r != rc::kOk || !address || !name) return 0;
        // Opening names an existing recorder region; if none is found, the call returns 0.
        void* region = seam::openRegion(seamName(name).c_str());
        if (!region) return 0;
        *address = region;
        return seam::newHandle();
    }
    return dl::rtOpenSharedMemory(access, name, address);
}

QXDLL_API uint64_t qxdll_RtOpenMutex(const char16_t* name) {
    if (seam::enabled()) {
        int32_t r = seam::Call("qxdll_RtOpenMutex").text(name).commit();
        // In recording mode a mutex is only a handle; waits and releases on it return scripted
        // results.
        return r == rc::kOk ? seam::newHandle() : 0;
    }
    return dl::rtOpenMutex(name);
}

QXDLL_API int32_t qxdll_RtWaitForSingleObject(uint64_t handle, uint32_t timeoutMs) {
    if (seam::enabled()) {
        return seam::Call("qxdll_RtWaitForSingleObject")
            .arg(static_cast<int64_t>(handle))
            .arg(timeoutMs)
            .commit();
    }
    return dl::rtWaitForSingleObject(handle, timeoutMs);
}

QXDLL_API int32_t qxdll_RtReleaseMutex(uint64_t handle) {
    if (seam::enabled()) {
        return seam::Call("qxdll_RtReleaseMutex").arg(static_cast<int64_t>(handle)).commit();
    }
    return dl::rtReleaseMutex(handle);
}

QXDLL_API int32_t qxdll_RtCloseHandle(uint64_t handle) {
    if (seam::enabled()) {
        return seam::Call("qxdll_RtCloseHandle").arg(static_cast<int64_t>(handle)).commit();
    }
    return dl::rtCloseHandle(handle);
}

}  // extern "C"

// The engine process: start, running checks, control channel, shutdown.
#include "process_control.h"
#include "qxdll.h"
#include "result_codes.h"
#include "seam_recorder.h"

namespace dl = zyra::devicelib;
namespace rc = zyra::rc;
namespace seam = zyra::seam;

extern "C" {

QXDLL_API int32_t qxdll_GetSystemType(void) {
    // Outside recording mode the system type is always 0.
    if (seam::enabled()) return seam::Call("qxdll_GetSystemType").commit();
    return 0;
}

QXDLL_API int32_t qxdll_StartProcess(const char16_t* path, uint64_t processorMask,
                                     const char16_t* name, int32_t flag) {
    if (seam::enabled()) {
        // The recorded call carries the mask, flag and path but not name. The live start gets
        // path, mask and name, and flag is not passed on.
        return seam::Call("qxdll_StartProcess")
            .arg(static_cast<int64_t>(processorMask))
            .arg(flag)
            .text(path)
            .commit();
    }
    return dl::startProcess(path, processorMask, name);
}

QXDLL_API int32_t qxdll_IsQxLibRunning(const char16_t* name) {
    if (seam::enabled()) return seam::Call("qxdll_IsQxLibRunning").text(name).commit();
    return dl::isQxLibRunning(name);
}

QXDLL_API int32_t qxdll_IsProcessRunning(const char16_t* name, int32_t reserved) {
    if (seam::enabled()) {
        return seam::Call("qxdll_IsProcessRunning").arg(reserved).text(name).commit();
    }
    // reserved is only recorded; the live check gets the name alone.
    return dl::isProcessRunning(name);
}

QXDLL_API int32_t qxdll_OpenCtrlChannel(uint64_t* control, const char16_t* name) {
    if (seam::enabled()) {
        int32_t r = seam::Call("qxdll_OpenCtrlChannel").text(name).commit();
        // In recording mode the control handle is a fresh recorder handle, written only on
        // success.
        if (r == rc::kOk && control) *control = seam::newHandle();
        return r;
    }
    return dl::openCtrlChannel(control, name);
}

QXDLL_API int32_t qxdll_Shutdown(uint64_t* control) {
    if (seam::enabled()) {
        // A null control is recorded as handle 0. On success the caller's handle is zeroed.
        int32_t r = seam::Call("qxdll_Shutdown").handle(control ? *control : 0).commit();
        if (r == rc::kOk && control) *control = 0;
        return r;
    }
    return dl::shutdown(control);
}

QXDLL_API int32_t qxdll_IsBeingDebugged(void) {
    if (seam::enabled()) return seam::Call("qxdll_IsBeingDebugged").commit();
    // Outside recording mode both this query and qxdll_Is32BitRTX answer 0.
    return 0;
}

QXDLL_API int32_t qxdll_Is32BitRTX(void) {
    if (seam::enabled()) return seam::Call("qxdll_Is32BitRTX").commit();
    return 0;
}

}  // extern "C"

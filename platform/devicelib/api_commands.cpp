// qxdll_SendCommand and its forms.
#include "api_log.h"
#include "device.h"
#include "qxdll.h"
#include "result_codes.h"
#include "seam_recorder.h"

using zyra::devicelib::ApiLog;
using zyra::devicelib::Command;
using zyra::devicelib::Device;
using zyra::devicelib::deviceTable;

namespace {

// Picks the exported function's name from the two form flags, so recorded calls carry the entry
// point the caller used.
const char* functionName(bool dbl, bool op) {
    if (dbl) return op ? "qxdll_SendCommandOpDbl" : "qxdll_SendCommandDbl";
    return op ? "qxdll_SendCommandOp" : "qxdll_SendCommand";
}

// Used instead of the device when seam recording is on. It records the handle, the ids, all four
// sizes, the version and the in blocks, plus the options or the flag depending on the form. It
// then fills the out blocks from takeAnswer and returns commit's result. No device is looked up
// here.
int32_t record(uint64_t handle, const Command& c, bool op) {
    zyra::seam::Call call(functionName(c.dbl, op));
    call.handle(handle)
        .module(c.moduleId)
        .command(c.commandId)
        .sizes(c.in1Size, c.in2Size, c.out1Size, c.out2Size)
        .version(c.version)
        .data(0, c.in1, c.in1Size);
    if (c.dbl) call.data(1, c.in2, c.in2Size);
    if (op) {
        call.options(c.options);
    } else {
        call.flag(c.flag);
    }
    int32_t result = call.commit();
    zyra::seam::takeAnswer(c.moduleId, c.commandId, 0, c.out1, c.out1Size);
    if (c.dbl) zyra::seam::takeAnswer(c.moduleId, c.commandId, 1, c.out2, c.out2Size);
    return result;
}

/* op: one of the Op forms (then c.options must not be null). */
int32_t dispatch(uint64_t handle, const Command& c, bool op) {
    // The seam check comes first, so a recorded Op call with null options is not rejected here.
    if (zyra::seam::enabled()) return record(handle, c, op);
    // The null-options check runs before the handle lookup, so an Op call with both faults answers
    // kNullPointer.
    if (op && !c.options) return zyra::rc::kNullPointer;
    // Holding the shared_ptr keeps the Device object alive until send returns.
    std::shared_ptr<Device> device = deviceTable().find(handle);
    if (!device) return zyra::rc::kInvalidHandle;
    ApiLog& log = ApiLog::instance();
    if (!log.running()) return device->send(c);
    // request and response bracket the send with one id; a negative id means the request was not
    // logged, so no response is written for it.
    const int32_t logId = log.request(c, device->id());
    const int32_t result = device->send(c);
    if (logId >= 0) log.response(c, device->id(), logId, result);
    return result;
}

}  // namespace

extern "C" {

QXDLL_API int32_t qxdll_SendCommand(uint64_t handle, uint32_t moduleId, uint32_t commandId,
                                    const void* in, uint32_t inSize, void* out, uint32_t outSize,
                                    uint32_t flag, const QxApiVersion* version) {
    // Only the first in and out blocks and the flag are filled; c.dbl and c.options are not set
    // here.
    Command c;
    c.moduleId = moduleId;
    c.commandId = commandId;
    c.in1 = in;
    c.in1Size = inSize;
    c.out1 = out;
    c.out1Size = outSize;
    c.flag = flag;
    c.version = version;
    return dispatch(handle, c, false);
}

QXDLL_API int32_t qxdll_SendCommandDbl(uint64_t handle, uint32_t moduleId, uint32_t commandId,
                                       const void* in1, uint32_t in1Size, const void* in2,
                                       uint32_t in2Size, void* out1, uint32_t out1Size, void* out2,
                                       uint32_t out2Size, uint32_t flag,
                                       const QxApiVersion* version) {
    // The two-block form fills both block pairs and sets dbl, which makes record and the device
    // use in2/out2.
    Command c;
    c.moduleId = moduleId;
    c.commandId = commandId;
    c.in1 = in1;
    c.in1Size = in1Size;
    c.in2 = in2;
    c.in2Size = in2Size;
    c.out1 = out1;
    c.out1Size = out1Size;
    c.out2 = out2;
    c.out2Size = out2Size;
    c.flag = flag;
    c.version = version;
    c.dbl = true;
    return dispatch(handle, c, false);
}

QXDLL_API int32_t qxdll_SendCommandOp(uint64_t handle, uint32_t moduleId, uint32_t commandId,
                                      const void* in, uint32_t inSize, void* out, uint32_t outSize,
                                      const QxOpOptions* options, const QxApiVersion* version) {
    // The Op forms carry options in place of flag; dispatch is told op so it checks that options
    // is not null.
    Command c;
    c.moduleId = moduleId;
    c.commandId = commandId;
    c.in1 = in;
    c.in1Size = inSize;
    c.out1 = out;
    c.out1Size = outSize;
    c.options = options;
    c.version = version;
    return dispatch(handle, c, true);
}

QXDLL_API int32_t qxdll_SendCommandOpDbl(uint64_t handle, uint32_t moduleId, uint32_t commandId,
                                         const void* in1, uint32_t in1Size, const void* in2,
                                         uint32_t in2Size, void* out1, uint32_t out1Size,
                                         void* out2, uint32_t out2Size,
                                         const QxOpOptions* options, const QxApiVersion* version) {
    // Both blocks plus options, with dbl and op both set.
    Command c;
    c.moduleId = moduleId;
    c.commandId = commandId;
    c.in1 = in1;
    c.in1Size = in1Size;
    c.in2 = in2;
    c.in2Size = in2Size;
    c.out1 = out1;
    c.out1Size = out1Size;
    c.out2 = out2;
    c.out2Size = out2Size;
    c.options = options;
    c.version = version;
    c.dbl = true;
    return dispatch(handle, c, true);
}

}  // extern "C"

// The multi-axis PVT forms of Motion: their records (about 390 KB each) are
// converted on the heap, not on the stack as the generated forwarders do.
#include <memory>
#include <vector>

#include "zyraApi/CoreMotion.h"
#include "zyraApiPython/Motion.h"
#include "zyraApiPython/PyLists.h"

namespace zyraApiPython {

namespace {

using Native = zyraApi::Motion::PVTIntplCommand;
using NativeAdd = zyraApi::Motion::PVTIntplAdditionalCommand;

zyraApi::Motion* NativeMotion(CoreMotion* owner) {
    return owner && owner->Native() ? owner->Native()->motion : nullptr;
}

}  // namespace

int Motion::StartPVT_Intpl(Motion_PVTIntplCommand* cmd) {
    if (!cmd) return ErrorCode::ArgumentIsNull;
    auto native = std::make_unique<Native>();
    cmd->GetData(native.get());
    zyraApi::Motion* motion = NativeMotion(owner_);
    if (!motion) return ErrorCode::DeviceIsNull;
    return motion->StartPVT(native.get());
}

int Motion::StartPVT_Intpl(Motion_PVTIntplCommand* cmd, int count, PyObject* cmds) {
    if (!cmd) return ErrorCode::ArgumentIsNull;
    auto native = std::make_unique<Native>();
    cmd->GetData(native.get());
    std::vector<NativeAdd> adds;
    if (int result = lists::ReadNative<Motion_PVTIntplAdditionalCommand>(
            cmds, count, "Motion_PVTIntplAdditionalCommand",
            "zyraApiPython::Motion_PVTIntplAdditionalCommand *", &adds))
        return result;
    zyraApi::Motion* motion = NativeMotion(owner_);
    if (!motion) return ErrorCode::DeviceIsNull;
    return motion->StartPVT(native.get(), count, adds.data());
}

}  // namespace zyraApiPython

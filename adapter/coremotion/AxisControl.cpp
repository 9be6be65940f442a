// The AxisControl adapter. The forwarders to the native member of its
// CoreMotion are generated from records/axiscontrol.records; the out
// enumeration of GetAxisCommandMode is converted here.
#include "zyraApiPython/AxisControl.h"

#include "zyraApi/CoreMotion.h"

namespace zyraApiPython {

AxisControl::AxisControl(CoreMotion* coreMotion) : owner_(coreMotion) {}

int AxisControl::GetAxisCommandMode(int axis, AxisCommandMode::T* mode) {
    zyraApi::AxisControl* native = owner_ && owner_->Native() ? owner_->Native()->axisControl : nullptr;
    if (!native) return ErrorCode::DeviceIsNull;
    zyraApi::AxisCommandMode::T nativeMode = zyraApi::AxisCommandMode::Position;
    int result = native->GetAxisCommandMode(axis, mode ? &nativeMode : nullptr);
    if (mode && result == 0) *mode = static_cast<AxisCommandMode::T>(static_cast<int>(nativeMode));
    return result;
}

}  // namespace zyraApiPython

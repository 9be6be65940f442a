// The AxisControl adapter: forwards to the native member of its CoreMotion.
#include "zyraApiPython/AxisControl.h"

#include "zyraApi/CoreMotion.h"

namespace zyraApiPython {

namespace {

zyraApi::AxisControl* NativeOf(CoreMotion* owner) {
    return owner && owner->Native() ? owner->Native()->axisControl : nullptr;
}

zyraApi::AxisCommandMode::T Native(AxisCommandMode::T mode) {
    return static_cast<zyraApi::AxisCommandMode::T>(static_cast<int>(mode));
}

// A selection form: the record converted, then the native call.
template <typename Call>
int WithSelection(CoreMotion* owner, AxisSelection* axes, Call call) {
    if (!axes) return ErrorCode::ArgumentIsNull;
    zyraApi::AxisControl* native = NativeOf(owner);
    if (!native) return ErrorCode::DeviceIsNull;
    zyraApi::AxisSelection selection;
    axes->GetData(&selection);
    return call(native, &selection);
}

template <typename Call>
int Forward(CoreMotion* owner, Call call) {
    zyraApi::AxisControl* native = NativeOf(owner);
    return native ? call(native) : ErrorCode::DeviceIsNull;
}

}  // namespace

AxisControl::AxisControl(CoreMotion* coreMotion) : owner_(coreMotion) {}

bool AxisControl::IsDeviceValid() {
    zyraApi::AxisControl* native = NativeOf(owner_);
    return native && native->IsDeviceValid();
}

int AxisControl::SetServoOn(int axis, int state) {
    return Forward(owner_, [&](zyraApi::AxisControl* n) { return n->SetServoOn(axis, state); });
}

int AxisControl::SetServoOn_AxisSel(AxisSelection* axes, int state) {
    return WithSelection(owner_, axes, [&](zyraApi::AxisControl* n, const zyraApi::AxisSelection* s) {
        return n->SetServoOn(s, state);
    });
}

int AxisControl::ClearAmpAlarm(int axis) {
    return Forward(owner_, [&](zyraApi::AxisControl* n) { return n->ClearAmpAlarm(axis); });
}

int AxisControl::ClearAmpAlarm_AxisSel(AxisSelection* axes) {
    return WithSelection(owner_, axes, [&](zyraApi::AxisControl* n, const zyraApi::AxisSelection* s) {
        return n->ClearAmpAlarm(s);
    });
}

int AxisControl::ClearAxisAlarm(int axis) {
    return Forward(owner_, [&](zyraApi::AxisControl* n) { return n->ClearAxisAlarm(axis); });
}

int AxisControl::ClearAxisAlarm_AxisSel(AxisSelection* axes) {
    return WithSelection(owner_, axes, [&](zyraApi::AxisControl* n, const zyraApi::AxisSelection* s) {
        return n->ClearAxisAlarm(s);
    });
}

int AxisControl::SetAxisCommandMode(int axis, AxisCommandMode::T mode) {
    return Forward(owner_, [&](zyraApi::AxisControl* n) {
        return n->SetAxisCommandMode(axis, Native(mode));
    });
}

int AxisControl::SetAxisCommandMode_AxisSel(AxisSelection* axes, AxisCommandMode::T mode) {
    return WithSelection(owner_, axes, [&](zyraApi::AxisControl* n, const zyraApi::AxisSelection* s) {
        return n->SetAxisCommandMode(s, Native(mode));
    });
}

int AxisControl::GetAxisCommandMode(int axis, AxisCommandMode::T* mode) {
    return Forward(owner_, [&](zyraApi::AxisControl* n) {
        zyraApi::AxisCommandMode::T native = zyraApi::AxisCommandMode::Position;
        int result = n->GetAxisCommandMode(axis, mode ? &native : nullptr);
        if (mode && result == 0) *mode = static_cast<AxisCommandMode::T>(static_cast<int>(native));
        return result;
    });
}

int AxisControl::GetPosCommand(int axis, double* value) {
    return Forward(owner_, [&](zyraApi::AxisControl* n) { return n->GetPosCommand(axis, value); });
}

int AxisControl::GetPosFeedback(int axis, double* value) {
    return Forward(owner_, [&](zyraApi::AxisControl* n) { return n->GetPosFeedback(axis, value); });
}

int AxisControl::GetVelCommand(int axis, double* value) {
    return Forward(owner_, [&](zyraApi::AxisControl* n) { return n->GetVelCommand(axis, value); });
}

int AxisControl::GetVelFeedback(int axis, double* value) {
    return Forward(owner_, [&](zyraApi::AxisControl* n) { return n->GetVelFeedback(axis, value); });
}

}  // namespace zyraApiPython

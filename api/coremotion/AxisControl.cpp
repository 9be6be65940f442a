// AxisControl: servo on/off, alarms, command modes and quick status reads.
#include "zyraApi/AxisControl.h"

#include "CoreMotionAccess.h"
#include "CoreMotionCommands.h"
#include "CoreMotionWire.h"
#include "StatusDecoder.h"
#include "Wire.h"

namespace zyraApi {

using namespace coremotion;

namespace {

// Mask commands: the 16-byte axis mask, then for some a value.
enum class Tail { None, State, Mode };

// Valid axes are 0 to maxAxes-1. The unsigned cast makes negative axes fail as large values.
bool IsMaskAxis(int32_t axis) { return static_cast<uint32_t>(axis) < constants::maxAxes; }

// After the device check: the axis (one-axis form) or the entries
// (selection), then the value.
int32_t SendMask(CoreMotion* core, uint32_t command, const int32_t* axes, int32_t count,
                 bool selection, Tail tail, int32_t value) {
    // The record is the axis mask alone, or the mask followed by one state byte or a four-byte
    // mode. For example, servo-on sends kAxisMaskSize + 1 bytes with the flag right after the
    // mask.
    wire::Record in(kAxisMaskSize + (tail == Tail::State ? 1 : tail == Tail::Mode ? 4 : 0));
    if (!selection) {
        // A bad single axis gives AxisOutOfRange, while a bad selection entry gives
        // ArgumentOutOfRange. Both stop before anything is sent.
        if (!IsMaskAxis(axes[0])) return ErrorCode::AxisOutOfRange;
        SetAxisMaskBit(in, 0, axes[0]);
    } else {
        // Entries past 128 are not looked at; a count of 0 or less sends an
        // empty mask (the engine answers for it).
        for (int32_t i = 0; i < count && i < constants::maxAxes; ++i) {
            if (!IsMaskAxis(axes[i])) return ErrorCode::ArgumentOutOfRange;
            SetAxisMaskBit(in, 0, axes[i]);
        }
    }
    // The mode is checked only after the mask is built, so a bad axis is reported before a bad
    // mode.
    if (tail == Tail::Mode) {
        if (value < AxisCommandMode::Position || value > AxisCommandMode::Torque)
            return CoreMotionErrorCode::AxisCommandModeOutOfRange;
        in.put<int32_t>(kAxisMaskSize, value);
    } else if (tail == Tail::State) {
        // Any non-zero state means on; the low byte alone would turn 256 off.
        in.put<uint8_t>(kAxisMaskSize, value != 0 ? 1 : 0);
    }
    return Access::Send(core, command, &in);
}

int32_t SendOne(CoreMotion* core, uint32_t command, int32_t axis, Tail tail = Tail::None,
                int32_t value = 0) {
    // Device errors come first. In SendSelection they also precede the null check of the
    // selection.
    if (int32_t result = Access::Check(core)) return result;
    return SendMask(core, command, &axis, 1, false, tail, value);
}

int32_t SendSelection(CoreMotion* core, uint32_t command, const AxisSelection* axes,
                      Tail tail = Tail::None, int32_t value = 0) {
    if (int32_t result = Access::Check(core)) return result;
    if (!axes) return ErrorCode::ArgumentIsNull;
    return SendMask(core, command, axes->axis, axes->axisCount, true, tail, value);
}

// A double of the axis's block in the status channel image.
template <size_t Offset>
int32_t ReadAxisValue(CoreMotion* core, int32_t axis, double* value) {
    if (int32_t result = Access::Check(core)) return result;
    if (!value) return ErrorCode::ArgumentIsNull;
    // The axis is checked before the image is read, so block() never falls back to its zero block
    // here.
    if (!IsMaskAxis(axis)) return ErrorCode::AxisOutOfRange;
    const uint8_t* image = nullptr;
    // ReadChannel supplies the status image. The result is the double at Offset inside the axis's
    // block of kImageAxisSize bytes, which starts at kImageAxes.
    if (int32_t result = Access::ReadChannel(core, &image)) return result;
    *value = wire::FixedView<kImageSize>(image)
                 .block<kImageAxisSize, kImageAxes, constants::maxAxes>(static_cast<size_t>(axis))
                 .get<double, Offset>();
    return 0;
}

}  // namespace

bool AxisControl::IsDeviceValid() { return Access::Check(core_) == 0; }

int32_t AxisControl::SetServoOn(int32_t axis, int32_t state) {
    return SendOne(core_, kSetServoOn, axis, Tail::State, state);
}

int32_t AxisControl::SetServoOn(const AxisSelection* axes, int32_t state) {
    return SendSelection(core_, kSetServoOn, axes, Tail::State, state);
}

int32_t AxisControl::ClearAmpAlarm(int32_t axis) { return SendOne(core_, kClearAmpAlarm, axis); }

int32_t AxisControl::ClearAmpAlarm(const AxisSelection* axes) {
    return SendSelection(core_, kClearAmpAlarm, axes);
}

int32_t AxisControl::ClearAxisAlarm(int32_t axis) { return SendOne(core_, kClearAxisAlarm, axis); }

int32_t AxisControl::ClearAxisAlarm(const AxisSelection* axes) {
    return SendSelection(core_, kClearAxisAlarm, axes);
}

int32_t AxisControl::SetAxisCommandMode(int32_t axis, AxisCommandMode::T mode) {
    return SendOne(core_, kSetAxisCommandMode, axis, Tail::Mode, static_cast<int32_t>(mode));
}

int32_t AxisControl::SetAxisCommandMode(const AxisSelection* axes, AxisCommandMode::T mode) {
    return SendSelection(core_, kSetAxisCommandMode, axes, Tail::Mode, static_cast<int32_t>(mode));
}

int32_t AxisControl::GetAxisCommandMode(int32_t axis, AxisCommandMode::T* mode) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!mode) return ErrorCode::ArgumentIsNull;
    if (!IsMaskAxis(axis)) return ErrorCode::AxisOutOfRange;
    // The request carries only the axis, and the answer is the 4-byte mode.
    wire::Record in(4), answer(4);
    in.put<int32_t>(0, axis);
    if (int32_t result = Access::Send(core_, kGetAxisCommandMode, &in, &answer)) return result;
    // Any raw value other than Velocity or Torque is reported as Position.
    int32_t raw = answer.get<int32_t>(0);
    *mode = raw == AxisCommandMode::Velocity ? AxisCommandMode::Velocity
          : raw == AxisCommandMode::Torque   ? AxisCommandMode::Torque
                                             : AxisCommandMode::Position;
    return 0;
}

int32_t AxisControl::GetPosCommand(int32_t axis, double* value) {
    // Reads the double at offset 16 of the axis block. The three reads below use offsets 24, 80
    // and 88 of the same block.
    return ReadAxisValue<16>(core_, axis, value);
}

int32_t AxisControl::GetPosFeedback(int32_t axis, double* value) {
    return ReadAxisValue<24>(core_, axis, value);
}

int32_t AxisControl::GetVelCommand(int32_t axis, double* value) {
    return ReadAxisValue<80>(core_, axis, value);
}

int32_t AxisControl::GetVelFeedback(int32_t axis, double* value) {
    return ReadAxisValue<88>(core_, axis, value);
}

}  // namespace zyraApi

// Servo on/off, alarms and command modes of the axes, and quick reads of
// their command and feedback values. Member object `axisControl` of CoreMotion.
#ifndef ZYRA_NATIVE_AXISCONTROL_H
#define ZYRA_NATIVE_AXISCONTROL_H

#include <cstdint>

#include "zyraApi/AxisSelection.h"
#include "zyraApi/CommonEnums.h"

namespace zyraApi {

class CoreMotion;

class AxisControl {
public:
    explicit AxisControl(CoreMotion* core) : core_(core) {}
    AxisControl(const AxisControl&) = delete;
    AxisControl& operator=(const AxisControl&) = delete;

    bool IsDeviceValid();

    // state: 0 switches the servos off, any other value on.
    int32_t SetServoOn(int32_t axis, int32_t state);
    int32_t SetServoOn(const AxisSelection* axes, int32_t state);
    int32_t ClearAmpAlarm(int32_t axis);
    int32_t ClearAmpAlarm(const AxisSelection* axes);
    int32_t ClearAxisAlarm(int32_t axis);
    int32_t ClearAxisAlarm(const AxisSelection* axes);
    int32_t SetAxisCommandMode(int32_t axis, AxisCommandMode::T mode);
    int32_t SetAxisCommandMode(const AxisSelection* axes, AxisCommandMode::T mode);
    int32_t GetAxisCommandMode(int32_t axis, AxisCommandMode::T* mode);

    // From the status channel image, without a command.
    int32_t GetPosCommand(int32_t axis, double* value);   // posCmd [unit]
    int32_t GetPosFeedback(int32_t axis, double* value);  // actualPos [unit]
    int32_t GetVelCommand(int32_t axis, double* value);   // velocityCmd [unit/s]
    int32_t GetVelFeedback(int32_t axis, double* value);  // actualVelocity [unit/s]

private:
    CoreMotion* core_;
};

}  // namespace zyraApi

#endif

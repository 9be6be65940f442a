// Velocity control of the axes: velocity moves (endless, timed, switched from
// a position or torque phase by a trigger), velocity overrides, stops and the
// maximum motor speed. Member object `velocity` of CoreMotion.
//
// The multi-record forms take n records (1..128) that start in the same engine
// cycle; the one-record forms are the same command with n = 1.
#ifndef ZYRA_NATIVE_VELOCITY_H
#define ZYRA_NATIVE_VELOCITY_H

#include <cstdint>

#include "zyraApi/AxisSelection.h"
#include "zyraApi/CommonEnums.h"
#include "zyraApi/Profile.h"

namespace zyraApi {

class CoreMotion;

class Velocity {
public:
    // The velocity is the profile's.
    struct VelCommand {
        int32_t axis = 0;
        Profile profile;
    };
    struct TimedVelCommand {
        int32_t axis = 0;
        double runTimeMilliseconds = 0;  // [ms]
        Profile profile;
    };
    struct TriggerVelCommand {
        int32_t axis = 0;
        Profile profile;
        Trigger trigger;
    };
    struct TimeCommand {
        int32_t axis = 0;
        double timeMilliseconds = 0;  // [ms]
    };

    explicit Velocity(CoreMotion* core) : core_(core) {}
    Velocity(const Velocity&) = delete;
    Velocity& operator=(const Velocity&) = delete;

    bool IsDeviceValid();

    int32_t StartVel(const VelCommand* cmd) { return StartVel(1, cmd); }
    int32_t StartVel(int32_t n, const VelCommand* cmds);
    // With a torque limit for the move.
    int32_t StartVel(const VelCommand* cmd, double maxTrqLimit);
    int32_t StartVel(const TimedVelCommand* cmd) { return StartVel(1, cmd); }
    int32_t StartVel(int32_t n, const TimedVelCommand* cmds);

    int32_t StartPosToVel(const TriggerVelCommand* cmd) { return StartPosToVel(1, cmd); }
    int32_t StartPosToVel(int32_t n, const TriggerVelCommand* cmds);
    int32_t StartPosToVel(const VelCommand* cmd, const TriggerEvents* events) {
        return StartPosToVel(1, cmd, events);
    }
    int32_t StartPosToVel(int32_t n, const VelCommand* cmds, const TriggerEvents* events);
    int32_t StartTrqToVel(const TriggerVelCommand* cmd) { return StartTrqToVel(1, cmd); }
    int32_t StartTrqToVel(int32_t n, const TriggerVelCommand* cmds);
    int32_t StartTrqToVel(const VelCommand* cmd, const TriggerEvents* events) {
        return StartTrqToVel(1, cmd, events);
    }
    int32_t StartTrqToVel(int32_t n, const VelCommand* cmds, const TriggerEvents* events);

    // The new velocity is the profile's; the record always has all 128 slots.
    int32_t OverrideVel(const VelCommand* cmd) { return OverrideVel(1, cmd); }
    int32_t OverrideVel(int32_t n, const VelCommand* cmds);

    int32_t Stop(int32_t axis);
    int32_t Stop(const AxisSelection* axes);
    int32_t ExecQuickStop(int32_t axis);
    int32_t ExecQuickStop(const AxisSelection* axes);
    int32_t ExecTimedStop(int32_t axis, double timeMilliseconds);
    int32_t ExecTimedStop(const AxisSelection* axes, double timeMilliseconds);
    int32_t ExecTimedStop(int32_t n, const TimeCommand* cmds);

    int32_t SetMaxMotorSpeed(int32_t axis, double speed);
    int32_t GetMaxMotorSpeed(int32_t axis, double* speed);

private:
    CoreMotion* core_;
};

}  // namespace zyraApi

#endif

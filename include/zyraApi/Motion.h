// Point-to-point moves, jogging, overrides, superimposed moves, stopping,
// pausing and waiting. Member object `motion` of CoreMotion.
//
// The multi-record forms take n records (1..128) that start in the same engine
// cycle; the one-record forms are the same command with n = 1.
#ifndef ZYRA_NATIVE_MOTION_H
#define ZYRA_NATIVE_MOTION_H

#include <cstdint>

#include "zyraApi/AxisSelection.h"
#include "zyraApi/CommonEnums.h"
#include "zyraApi/CoreMotionEnums.h"
#include "zyraApi/Profile.h"

namespace zyraApi {

class CoreMotion;

class Motion {
public:
    using WaitConditionType = Motion_WaitConditionType;

    struct PosCommand {
        int32_t axis = 0;
        double target = 0;  // absolute position (Pos) or distance (Mov) [unit]
        Profile profile;
    };
    struct TriggerPosCommand {
        int32_t axis = 0;
        double target = 0;
        Profile profile;
        Trigger trigger;
    };
    struct JogCommand {
        int32_t axis = 0;
        Profile profile;
    };
    struct TimedJogCommand {
        int32_t axis = 0;
        double runTimeMilliseconds = 0;  // [ms]
        Profile profile;
    };
    struct TriggerJogCommand {
        int32_t axis = 0;
        Profile profile;
        Trigger trigger;
    };
    struct PosToJogCommand {
        int32_t axis = 0;
        double target = 0;
        bool unsignedVelocity = false;
        Profile posProfile;
        Profile jogProfile;
        Trigger trigger;
    };
    struct StopCommand {
        int32_t axis = 0;
        double dec = 0;  // [unit/s^2]
    };
    struct TimeCommand {
        int32_t axis = 0;
        double timeMilliseconds = 0;  // [ms]
    };
    struct WaitCondition {
        WaitConditionType::T waitConditionType = WaitConditionType::AxisIdle;
        int32_t axisCount = 0;
        int32_t axis[constants::maxAxes] = {};
        uint32_t eventID = 0;
    };

    explicit Motion(CoreMotion* core) : core_(core) {}
    Motion(const Motion&) = delete;
    Motion& operator=(const Motion&) = delete;

    bool IsDeviceValid();

    int32_t StartPos(const PosCommand* cmd);
    int32_t StartPos(int32_t n, const PosCommand* cmds);
    int32_t StartMov(const PosCommand* cmd);
    int32_t StartMov(int32_t n, const PosCommand* cmds);
    int32_t StartPos(const TriggerPosCommand* cmd);
    int32_t StartPos(int32_t n, const TriggerPosCommand* cmds);
    int32_t StartMov(const TriggerPosCommand* cmd);
    int32_t StartMov(int32_t n, const TriggerPosCommand* cmds);
    int32_t StartPos(const PosCommand* cmd, const TriggerEvents* events);
    int32_t StartPos(int32_t n, const PosCommand* cmds, const TriggerEvents* events);
    int32_t StartMov(const PosCommand* cmd, const TriggerEvents* events);
    int32_t StartMov(int32_t n, const PosCommand* cmds, const TriggerEvents* events);

    // A position move on an axis in velocity (torque) operation, started by
    // its trigger or the events.
    int32_t StartVelToPos(const TriggerPosCommand* cmd);
    int32_t StartVelToPos(int32_t n, const TriggerPosCommand* cmds);
    int32_t StartVelToMov(const TriggerPosCommand* cmd);
    int32_t StartVelToMov(int32_t n, const TriggerPosCommand* cmds);
    int32_t StartVelToPos(const PosCommand* cmd, const TriggerEvents* events);
    int32_t StartVelToPos(int32_t n, const PosCommand* cmds, const TriggerEvents* events);
    int32_t StartVelToMov(const PosCommand* cmd, const TriggerEvents* events);
    int32_t StartVelToMov(int32_t n, const PosCommand* cmds, const TriggerEvents* events);
    int32_t StartTrqToPos(const TriggerPosCommand* cmd);
    int32_t StartTrqToPos(int32_t n, const TriggerPosCommand* cmds);
    int32_t StartTrqToMov(const TriggerPosCommand* cmd);
    int32_t StartTrqToMov(int32_t n, const TriggerPosCommand* cmds);
    int32_t StartTrqToPos(const PosCommand* cmd, const TriggerEvents* events);
    int32_t StartTrqToPos(int32_t n, const PosCommand* cmds, const TriggerEvents* events);
    int32_t StartTrqToMov(const PosCommand* cmd, const TriggerEvents* events);
    int32_t StartTrqToMov(int32_t n, const PosCommand* cmds, const TriggerEvents* events);

    int32_t StartJog(const JogCommand* cmd);
    int32_t StartJog(int32_t n, const JogCommand* cmds);
    int32_t StartJog(const TimedJogCommand* cmd);
    int32_t StartJog(int32_t n, const TimedJogCommand* cmds);
    int32_t StartPosToJog(const TriggerJogCommand* cmd);
    int32_t StartPosToJog(int32_t n, const TriggerJogCommand* cmds);
    int32_t StartPosToJog(const JogCommand* cmd, const TriggerEvents* events);
    int32_t StartPosToJog(int32_t n, const JogCommand* cmds, const TriggerEvents* events);
    int32_t StartPosToJog(const PosToJogCommand* cmd);
    int32_t StartPosToJog(int32_t n, const PosToJogCommand* cmds);
    int32_t StartMovToJog(const PosToJogCommand* cmd);
    int32_t StartMovToJog(int32_t n, const PosToJogCommand* cmds);

    int32_t Stop(int32_t axis);
    int32_t Stop(const AxisSelection* axes);
    int32_t Stop(int32_t axis, double dec);
    int32_t Stop(int32_t n, const StopCommand* cmds);
    int32_t ExecQuickStop(int32_t axis);
    int32_t ExecQuickStop(const AxisSelection* axes);
    int32_t ExecTimedStop(int32_t axis, double timeMilliseconds);
    int32_t ExecTimedStop(const AxisSelection* axes, double timeMilliseconds);
    int32_t ExecTimedStop(int32_t n, const TimeCommand* cmds);
    int32_t Pause(int32_t axis);
    int32_t Pause(const AxisSelection* axes);
    int32_t Resume(int32_t axis);
    int32_t Resume(const AxisSelection* axes);

    // Blocks until the engine reports the axes done (the condition met), or
    // the time-out [ms] passes (65616). Without a time-out it waits for good.
    int32_t Wait(int32_t axis);
    int32_t Wait(const AxisSelection* axes);
    int32_t Wait(int32_t axis, uint32_t timeoutMilliseconds);
    int32_t Wait(const AxisSelection* axes, uint32_t timeoutMilliseconds);
    int32_t Wait(const WaitCondition* condition);
    int32_t Wait(const WaitCondition* condition, uint32_t timeoutMilliseconds);

    // The new value travels in the record: target (Pos, Mov), the profile's
    // velocity, acc, dec, jerkAcc or jerkDec, or the whole profile.
    int32_t OverridePos(const PosCommand* cmd);
    int32_t OverridePos(int32_t n, const PosCommand* cmds);
    int32_t OverrideMov(const PosCommand* cmd);
    int32_t OverrideMov(int32_t n, const PosCommand* cmds);
    int32_t OverrideVel(const PosCommand* cmd);
    int32_t OverrideVel(int32_t n, const PosCommand* cmds);
    int32_t OverrideAcc(const PosCommand* cmd);
    int32_t OverrideAcc(int32_t n, const PosCommand* cmds);
    int32_t OverrideDec(const PosCommand* cmd);
    int32_t OverrideDec(int32_t n, const PosCommand* cmds);
    int32_t OverrideJerkAcc(const PosCommand* cmd);
    int32_t OverrideJerkAcc(int32_t n, const PosCommand* cmds);
    int32_t OverrideJerkDec(const PosCommand* cmd);
    int32_t OverrideJerkDec(int32_t n, const PosCommand* cmds);
    int32_t OverrideProfile(const PosCommand* cmd);
    int32_t OverrideProfile(int32_t n, const PosCommand* cmds);

    int32_t StopJogAtPos(const PosCommand* cmd);
    int32_t StopJogAtPos(int32_t n, const PosCommand* cmds);
    int32_t SuperimposeMov(const PosCommand* cmd);
    int32_t SuperimposeMov(int32_t n, const PosCommand* cmds);
    int32_t StopSuperimpose(int32_t axis);
    int32_t StopSuperimpose(const AxisSelection* axes);

private:
    CoreMotion* core_;
};

}  // namespace zyraApi

#endif

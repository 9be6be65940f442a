// Torque control of the axes: torque commands (at once, along a ramp time or
// a ramp rate, or switched from a position or velocity phase by a trigger)
// and the torque limits. Member object `torque` of CoreMotion.
#ifndef ZYRA_NATIVE_TORQUE_H
#define ZYRA_NATIVE_TORQUE_H

#include <cstdint>

#include "zyraApi/AxisSelection.h"
#include "zyraApi/CommonEnums.h"
#include "zyraApi/Profile.h"

namespace zyraApi {

class CoreMotion;

// Each operation is a member function that goes through core_. The class holds no other state, so
// every call depends only on its arguments and the CoreMotion it was given.
class Torque {
public:
    struct TrqCommand {
        int32_t axis = 0;
        double torque = 0;
    };
    // Used by the trigger forms that give each record its own Trigger. The TriggerEvents forms
    // take a plain TrqCommand instead, with one events set shared by all records.
    struct TriggerTrqCommand {
        int32_t axis = 0;
        double torque = 0;
        Trigger trigger;
    };

    explicit Torque(CoreMotion* core) : core_(core) {}
    // Copying is deleted, so no second Torque can hold the same core_ pointer.
    Torque(const Torque&) = delete;
    Torque& operator=(const Torque&) = delete;

    bool IsDeviceValid();

    int32_t StartTrq(const TrqCommand* cmd);
    // Reads n consecutive records starting at cmds.
    int32_t StartTrq(int32_t n, const TrqCommand* cmds);
    // Same command as the one-record form, plus a motor speed ceiling for the torque move.
    int32_t StartTrq(const TrqCommand* cmd, double maxMotorSpeed);
    // rampCycleTime [cycles]; rampRate [torque per second].
    int32_t StartRampTimeTrq(const TrqCommand* cmd, uint32_t rampCycleTime);
    int32_t StartRampTimeTrq(const TrqCommand* cmd, uint32_t rampCycleTime, double maxMotorSpeed);
    int32_t StartRampRateTrq(const TrqCommand* cmd, double rampRate);
    int32_t StartRampRateTrq(const TrqCommand* cmd, double rampRate, double maxMotorSpeed);
    int32_t StopTrq(int32_t axis);
    int32_t StopTrq(const AxisSelection* axes);

    // Torque operation out of a position (Pos) or velocity (Vel) phase.
    int32_t StartPosToTrq(const TriggerTrqCommand* cmd) { return StartPosToTrq(1, cmd); }
    // The inline one-record form above forwards here with n = 1, so both forms behave the same.
    int32_t StartPosToTrq(int32_t n, const TriggerTrqCommand* cmds);
    int32_t StartPosToTrq(const TrqCommand* cmd, const TriggerEvents* events) {
        return StartPosToTrq(1, cmd, events);
    }
    // The inline one-record form above forwards here with n = 1, so the records share one events
    // set.
    int32_t StartPosToTrq(int32_t n, const TrqCommand* cmds, const TriggerEvents* events);
    // Each ramped switch comes in two forms: one takes a single Trigger, the other takes a
    // TriggerEvents set.
    int32_t StartPosToRampTimeTrq(const TrqCommand* cmd, uint32_t rampCycleTime, const Trigger* trigger);
    int32_t StartPosToRampTimeTrq(const TrqCommand* cmd, uint32_t rampCycleTime,
                                  const TriggerEvents* events);
    int32_t StartPosToRampRateTrq(const TrqCommand* cmd, double rampRate, const Trigger* trigger);
    int32_t StartPosToRampRateTrq(const TrqCommand* cmd, double rampRate, const TriggerEvents* events);
    int32_t StartVelToTrq(const TriggerTrqCommand* cmd) { return StartVelToTrq(1, cmd); }
    int32_t StartVelToTrq(int32_t n, const TriggerTrqCommand* cmds);
    int32_t StartVelToTrq(const TrqCommand* cmd, const TriggerEvents* events) {
        return StartVelToTrq(1, cmd, events);
    }
    int32_t StartVelToTrq(int32_t n, const TrqCommand* cmds, const TriggerEvents* events);
    int32_t StartVelToRampTimeTrq(const TrqCommand* cmd, uint32_t rampCycleTime, const Trigger* trigger);
    int32_t StartVelToRampTimeTrq(const TrqCommand* cmd, uint32_t rampCycleTime,
                                  const TriggerEvents* events);
    int32_t StartVelToRampRateTrq(const TrqCommand* cmd, double rampRate, const Trigger* trigger);
    int32_t StartVelToRampRateTrq(const TrqCommand* cmd, double rampRate, const TriggerEvents* events);

    // There are three limits per axis: maximum, positive and negative. Each setter has a getter
    // that writes the value through the pointer it is given.
    int32_t SetMaxTrqLimit(int32_t axis, double torque);
    int32_t GetMaxTrqLimit(int32_t axis, double* torque);
    int32_t SetPositiveTrqLimit(int32_t axis, double torque);
    int32_t GetPositiveTrqLimit(int32_t axis, double* torque);
    int32_t SetNegativeTrqLimit(int32_t axis, double torque);
    int32_t GetNegativeTrqLimit(int32_t axis, double* torque);

private:
    // Stored as given by the constructor. The implicit destructor does not delete it.
    CoreMotion* core_;
};

}  // namespace zyraApi

#endif

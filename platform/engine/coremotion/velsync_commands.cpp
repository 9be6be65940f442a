// Module 10's handlers of velocity control (81, 84-88) and synchronisation
// (11-25): decode the record, then the operation under the machine's lock
// (velocity.h, sync.h).
#include <mutex>

#include "le.h"
#include "module.h"
#include "result_codes.h"
#include "homing.h"
#include "switches.h"
#include "sync.h"
#include "torque.h"
#include "velocity.h"

namespace zyra::engine {

namespace L = coremotion::layout;
namespace R = coremotion::syncrec;
namespace code = coremotion::code;
using namespace coremotion;

/* ---- velocity control ---- */

int32_t CoreMotionModule::startVel(const Command& c) {
    // The record is decoded before the machine's lock is taken, so a malformed record returns its
    // decode code without waiting on the cycle. Entries use the jog entry layout, and
    // cycleSeconds_ goes to the profile decoding. A non-zero trigger kind passes the decoding but
    // is refused by startVelocity with kTriggerType.
    StartEntries start;
    int32_t r = decodeStartEntries(c.in.data, c.in.size, L::kJogEntry, cycleSeconds_, &start);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    return startVelocity(*state_, start);
}

// Same decoding as 81, but the entries keep their trigger kind and go to armVelocitySwitch
// together with the command id.
int32_t CoreMotionModule::startSwitchToVel(const Command& c) {
    StartEntries start;
    int32_t r = decodeStartEntries(c.in.data, c.in.size, L::kJogEntry, cycleSeconds_, &start);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    return armVelocitySwitch(*state_, c.id(), start);
}

// One handler serves 84 and 85: only kVelQuickStop asks for the quick stop, so 84 gets the plain
// one. Once the axis list decodes, the command reports kOk.
int32_t CoreMotionModule::velStop(const Command& c) {
    std::vector<uint32_t> axes;
    int32_t r = decodeAxisList(c.in.data, false, &axes);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    state_->stop(axes, c.id() == kVelQuickStop);
    return rc::kOk;
}

int32_t CoreMotionModule::velTimedStop(const Command& c) {
    std::vector<AxisValue> items;
    // The same kTimedStop id selects both the record layout and the kind of stop, so decoding and
    // stopping cannot disagree.
    int32_t r = decodeAxisValues(kTimedStop, c.in.data, &items);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    state_->stopWith(kTimedStop, items);
    return rc::kOk;
}

int32_t CoreMotionModule::maxMotorSpeed(const Command& c) {
    const int32_t axis = le::getI32(c.in.data + kAvrAxis);
    // This range check is what protects the getter: coremotion::maxMotorSpeed indexes the axis
    // parameters at 8 * axis with no check of its own (axis 3 reads the double at maxMotorSpeed +
    // 24). The setter checks the axis again itself.
    if (axis < 0 || axis >= static_cast<int32_t>(kAxes)) return code::kAxisArgument;
    std::lock_guard<std::mutex> lock(mu());
    if (c.id() == kSetMaxMotorSpeed) {
        return setMaxMotorSpeed(*state_, static_cast<uint32_t>(axis), le::getF64(c.in.data + kAvrValue));
    }
    // The getter writes one little-endian double, so the output needs at least 8 bytes.
    if (c.out.size < 8) return rc::kOutTooSmall;
    le::putF64(c.out.data, coremotion::maxMotorSpeed(*state_, static_cast<uint32_t>(axis)));
    return rc::kOk;
}

/* ---- synchronisation ---- */

int32_t CoreMotionModule::syncCouple(const Command& c) {
    const uint8_t* in = c.in.data;
    std::lock_guard<std::mutex> lock(mu());
    // 11 couples one master: the second master is passed as -1 and its feedback flag as false.
    // Command 12 fills both master slots from the combine record.
    if (c.id() == kSetSyncMasterSlave) {
        return state_->sync->couple(*state_, le::getU16(in + R::msMaster), -1, le::getU16(in + R::msSlave),
                                    in[R::msFeedback] != 0, false);
    }
    return state_->sync->couple(*state_, le::getU16(in + R::cbMaster1), le::getU16(in + R::cbMaster2),
                                le::getU16(in + R::cbSlave), in[R::cbFeedback1] != 0, in[R::cbFeedback2] != 0);
}

int32_t CoreMotionModule::syncShift(const Command& c) {
    const uint8_t* in = c.in.data;
    // 13 reads a single entry in the jog entry layout. Only an untriggered entry (trigger kind 0)
    // is accepted.
    if (c.id() == kSetSyncPhase) {
        if (le::getU32(in + L::kEntryTriggerKind) != 0) return code::kTriggerType;
        Entry e;
        e.kind = le::getU32(in + L::kEntryKind);
        e.profile = decodeProfile(in + L::kEntryProfile, cycleSeconds_);
        e.axis = le::getU32(in + L::kEntryAxis);
        e.value = le::getF64(in + L::kEntryValue);
        std::lock_guard<std::mutex> lock(mu());
        return state_->sync->shiftPhase(*state_, e);
    }
    // 14 and 15 share a record with a jog entry embedded at gearJog, whose trigger kind must be 0.
    // Only 15 reads a master; 14 passes -1.
    const uint8_t* jog = in + R::gearJog;
    if (le::getU32(jog + L::kEntryTriggerKind) != 0) return code::kTriggerType;
    const double ratio = le::getF64(in + R::gearRatio);
    const motion::Profile profile = decodeProfile(jog + L::kEntryProfile, cycleSeconds_);
    const uint32_t slave = le::getU32(jog + L::kEntryAxis);
    const int32_t master = c.id() == kSetSyncGearRatioMaster ? le::getI32(in + R::gearMaster) : -1;
    // The master is read as a signed 32-bit value, so a field of 2^31 or more also lands here as
    // negative and gives kAxisArgument.
    if (c.id() == kSetSyncGearRatioMaster && master < 0) return code::kAxisArgument;
    std::lock_guard<std::mutex> lock(mu());
    return state_->sync->shiftGear(*state_, master, slave, ratio, profile);
}

int32_t CoreMotionModule::syncLeave(const Command& c) {
    const uint8_t* in = c.in.data;
    if (c.id() == kSyncToJogProfile) {
        if (le::getU32(in + L::kEntryTriggerKind) != 0) return code::kTriggerType;
        const motion::Profile profile = decodeProfile(in + L::kEntryProfile, cycleSeconds_);
        std::lock_guard<std::mutex> lock(mu());
        return state_->sync->toJog(*state_, le::getU32(in + L::kEntryAxis), &profile);
    }
    // 17 and 18 carry only the axis as a u32 at offset 0. For 17, toJog gets no profile (nullptr),
    // unlike 16.
    const uint32_t axis = le::getU32(in);
    std::lock_guard<std::mutex> lock(mu());
    return c.id() == kSyncToJog ? state_->sync->toJog(*state_, axis, nullptr)
                                : state_->sync->resolve(*state_, axis);
}

int32_t CoreMotionModule::syncGroup(const Command& c) {
    const uint8_t* in = c.in.data;
    // The group id sits at offset 0, and every argument starts at offset 4. The default branch
    // clears the group error for 25 and for any other id routed here.
    const int32_t id = le::getI32(in);
    std::lock_guard<std::mutex> lock(mu());
    Sync& s = *state_->sync;
    switch (c.id()) {
        case kSetSyncGroup: return s.setGroup(*state_, id, in + 4);
        case kGetSyncGroup:
            if (c.out.size < R::groupSize) return rc::kOutTooSmall;
            return s.getGroup(id, c.out.data);
        case kAddAxisToSyncGroup: return s.addToGroup(*state_, id, le::getU32(in + 4), in[8] != 0);
        case kRemoveAxisFromSyncGroup: return s.removeFromGroup(*state_, id, le::getU32(in + 4));
        case kEnableSyncGroup: return s.enableGroup(*state_, id, in[4] != 0);
        case kGetSyncGroupStatus:
            if (c.out.size < R::groupStatusSize) return rc::kOutTooSmall;
            return s.groupStatus(*state_, id, c.out.data);
        default: return s.clearGroupError(id);
    }
}

}  // namespace zyra::engine

namespace zyra::engine {

/* ---- homing (homing.h) ---- */

int32_t CoreMotionModule::home(const Command& c) {
    const uint8_t* in = c.in.data;
    const uint32_t id = c.id();
    // Start, continue and cancel take an axis list. Command kGetHomeData takes no input record.
    // All other homing ids use the axis-value record.
    if (id == kStartHome || id == kHomeContinue || id == kHomeCancel) {
        std::vector<uint32_t> axes;
        int32_t r = decodeAxisList(in, false, &axes);
        if (r) return r;
        std::lock_guard<std::mutex> lock(mu());
        Homing& h = *state_->homing;
        return id == kStartHome ? h.start(*state_, axes)
               : id == kHomeContinue ? h.resume(*state_, axes) : h.cancel(*state_, axes);
    }
    if (id == kGetHomeData) {
        if (c.out.size < kHomeDataSize) return rc::kOutTooSmall;
        std::lock_guard<std::mutex> lock(mu());
        state_->homing->homeData(c.out.data);
        return rc::kOk;
    }
    const int32_t axis = le::getI32(in + kAvrAxis);
    if (axis < 0 || axis >= static_cast<int32_t>(kAxes)) return code::kAxisArgument;
    const uint32_t a = static_cast<uint32_t>(axis);
    std::lock_guard<std::mutex> lock(mu());
    Homing& h = *state_->homing;
    // The done flag is the single byte at offset 4, the first byte of the record's value field,
    // not the double itself.
    if (id == kSetHomeDone) return h.setDone(a, in[4] != 0);
    const double v = le::getF64(in + kAvrValue);
    if (id == kSetCommandPosToFeedbackPos) return h.commandToFeedback(*state_, a, v);
    // Every remaining homing id ends here as a position set.
    return h.setPosition(*state_, a, v);
}

/* ---- torque control (torque.h) ---- */

int32_t CoreMotionModule::torque(const Command& c) {
    const uint8_t* in = c.in.data;
    const uint32_t id = c.id();
    if (id == kStartTrq || id == kStartPosToTrq || id == kStartVelToTrq) {
        TorqueEntries start;
        // Only 95 is decoded as untriggered (trigger kind 0). 97 and 98 are decoded as triggered,
        // so their entries must carry a non-zero trigger kind. Their entries go to armTorqueSwitch
        // instead of starting at once.
        const int32_t r = decodeTorqueEntries(in, c.in.size, id != kStartTrq, &start);
        if (r) return r;
        std::lock_guard<std::mutex> lock(mu());
        return id == kStartTrq ? state_->torque->start(*state_, start) : armTorqueSwitch(*state_, id, start);
    }
    if (id == kStopTrq) {
        std::vector<uint32_t> axes;
        int32_t r = decodeAxisList(in, false, &axes);
        if (r) return r;
        std::lock_guard<std::mutex> lock(mu());
        return state_->torque->stop(*state_, axes);
    }
    // Limits 89-94 use the axis-value record, and the axis is range-checked here before the lock.
    const int32_t axis = le::getI32(in + kAvrAxis);
    if (axis < 0 || axis >= static_cast<int32_t>(kAxes)) return code::kAxisArgument;
    // The getters are the even ids (90, 92, 94) and the setters the odd ones. Only a setter's
    // value is read from the record; a getter passes 0.
    const bool get = id % 2 == 0;
    if (get && c.out.size < 8) return rc::kOutTooSmall;
    double out = 0;
    std::lock_guard<std::mutex> lock(mu());
    const int32_t r = state_->torque->limit(*state_, id, static_cast<uint32_t>(axis),
                                            get ? 0.0 : le::getF64(in + kAvrValue), &out);
    // The limit is written out only when the call succeeded and the command is a getter, so a
    // failed get leaves the output untouched.
    if (r == rc::kOk && get) le::putF64(c.out.data, out);
    return r;
}

}  // namespace zyra::engine

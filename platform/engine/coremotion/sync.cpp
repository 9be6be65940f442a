// Synchronisation of module 10 (see sync.h).
#include "sync.h"

#include <cmath>
#include <cstring>

#include "le.h"
#include "result_codes.h"
#include "state.h"

namespace zyra::engine::coremotion {

namespace R = syncrec;
using motion::AxisState;
using motion::Plan;
using motion::Profile;

namespace {

// Rejects NaN as well as both infinities, so a value that fails here never reaches a plan or the
// status image.
bool finite(double v) { return std::isfinite(v); }

// The slave's checks of a new coupling: online, servo on, position mode, no
// emergency stop, and Idle or already a slave.
int32_t checkCouplable(const State& state, uint32_t slave) {
    // The checks run in this order and the first failure is returned, so an axis that is offline
    // while the emergency stop is on reports kInvalidAxis.
    const Axis& a = state.axes[slave];
    if (a.drive->offline) return code::kInvalidAxis;
    if (!a.drive->servoOn) return code::kNotServoOn;
    if (state.estop) return code::kEStopOn;
    if (a.drive->commandMode != 0) return code::kNotPosMode;
    // Idle also needs no active, waiting, paused or superimposed motion. An axis already in
    // kOpSync passes, so couple may point a coupled slave at new masters.
    const bool idle = a.op == kOpIdle && !a.active && !a.waiting && !a.paused && !a.supActive;
    if (!(idle || a.op == kOpSync)) return code::kNotIdleOrSync;
    return rc::kOk;
}

}  // namespace

// links_ is indexed by the slave axis, one SyncLink per axis. groups_ holds one slot per group id.
// Both start default-built: nothing coupled, no group defined.
Sync::Sync() : links_(new SyncLink[kAxes]), groups_(new SyncGroupSlot[R::kGroups]) {}

Sync::~Sync() = default;

// Counts coupled links naming axis as first or second master. couple rejects master2 == master, so
// each slave counts at most once.
uint32_t Sync::slavesOf(uint32_t axis) const {
    uint32_t n = 0;
    for (uint32_t i = 0; i < kAxes; ++i) {
        const SyncLink& l = links_[i];
        if (l.coupled && (l.master == static_cast<int32_t>(axis) || l.master2 == static_cast<int32_t>(axis))) ++n;
    }
    return n;
}

double Sync::masterPos(const State& state, const SyncLink& l) const {
    auto pos = [&](int32_t m, bool fb) {
        // machine() is reached through a const_cast, and the lambda only reads the axis.
        const MachineAxis& x = const_cast<State&>(state).machine().axis(static_cast<uint32_t>(m));
        return fb ? x.feedback.pos : x.command.pos;
    };
    double p = pos(l.master, l.feedback1);
    // A negative master2 means plain sync. Combined sync adds the second master, each read from
    // feedback or command by its own flag: masters at 10 and 5 give M = 15.
    if (l.master2 >= 0) p += pos(l.master2, l.feedback2);
    return p;
}

// The axis range is checked before links_ is indexed, and the coupling before the drive, so an
// uncoupled offline axis reports kNotSyncSlave.
int32_t Sync::checkSlave(const State& state, uint32_t slave) const {
    if (slave >= kAxes) return code::kAxisArgument;
    if (!links_[slave].coupled) return code::kNotSyncSlave;
    if (state.axes[slave].drive->offline) return code::kInvalidAxis;
    return rc::kOk;
}

/* ---- the cycle ---- */

void Sync::step(State& state, bool* movingBefore) {
    for (uint32_t i = 0; i < kAxes; ++i) {
        SyncLink& l = links_[i];
        if (!l.coupled) continue;
        Axis& a = state.axes[i];
        // This is set before the offline check, so a coupled slave is published every cycle even
        // while its drive is offline and its link is left as it is.
        movingBefore[i] = true;
        if (a.drive->offline) continue;
        if (!a.drive->servoOn || state.estop) {
            // The servo dropped (or the emergency stop came): the coupling ends.
            release(state, i);
            // release puts the axis to Idle first, and halt then marks it with kNotServoOn.
            halt(a, code::kNotServoOn);
            state.writeCommand(i);
            continue;
        }
        // M is read once and used both for the offset correction and for the new position, so both
        // see the same master value.
        const double m = masterPos(state, l);
        if (l.gearShift) {
            const double g = l.gearPlan.step().pos;
            // This keeps offset + gear * M unchanged for this cycle's M. With M = 100 and the
            // ratio going from 1 to 1.1, offset drops by 10, so 1.1 * 100 lands where 1 * 100 was.
            l.offset -= (g - l.gear) * m;  // the slave stays where the old ratio had it
            l.gear = g;
            if (l.gearPlan.done()) l.gearShift = false;
        }
        if (l.phaseShift) {
            l.phase = l.phasePlan.step().pos;
            if (l.phasePlan.done()) l.phaseShift = false;
        }
        // Velocity and acceleration come from differences over one cycle: a step from 10 to 10.5
        // in 0.001 s gives 500 u/s.
        const double prev = a.st.pos;
        const double prevVel = a.st.vel;
        a.st.pos = l.offset + l.gear * m + l.phase;
        a.st.vel = (a.st.pos - prev) / state.cycleSeconds;
        a.st.acc = (a.st.vel - prevVel) / state.cycleSeconds;
        a.target = a.st.pos;
        a.op = kOpSync;
        // When both flags are set, the phase shift wins the detail.
        a.detail = l.phaseShift ? kDetSyncPhaseShift : l.gearShift ? kDetSyncGearShift : kDetSync;
        state.writeCommand(i);
    }
}

void Sync::release(State& state, uint32_t slave) {
    SyncLink& l = links_[slave];
    if (!l.coupled) return;
    // Resetting to a default SyncLink also drops any running phase or gear shift. slaves_ is only
    // lowered for a link that was coupled, because the early return covers the rest.
    l = SyncLink{};
    --slaves_;
    Axis& a = state.axes[slave];
    // Only an axis still in kOpSync is sent to Idle, so an axis that holds another operation keeps
    // it.
    if (a.op == kOpSync) toIdle(a);
}

/* ---- commands ---- */

int32_t Sync::couple(State& state, uint32_t master, int32_t master2, uint32_t slave, bool fb1, bool fb2) {
    // A negative master2 passes these checks and means plain sync. Only master2 >= 0 is looked up
    // below.
    if (master >= kAxes || slave >= kAxes || master2 >= static_cast<int32_t>(kAxes)) return code::kAxisArgument;
    if (master == slave || master2 == static_cast<int32_t>(slave) ||
        master2 == static_cast<int32_t>(master)) {
        return code::kAxisArgument;
    }
    if (state.axes[master].drive->offline) return code::kInvalidAxis;
    if (master2 >= 0 && state.axes[master2].drive->offline) return code::kInvalidAxis;
    // One level only: a master is no slave, a slave no master.
    if (links_[master].coupled || (master2 >= 0 && links_[master2].coupled)) return code::kIsSyncSlave;
    if (slavesOf(slave) > 0) return code::kIsSyncMaster;
    if (int32_t r = checkCouplable(state, slave)) return r;
    SyncLink& l = links_[slave];
    // A shift running on the slave's current link blocks recoupling, because the reset below would
    // throw it away.
    if (l.phaseShift) return code::kAxisExecutingPhaseShift;
    if (l.gearShift) return code::kAxisSettingSyncGearRatio;
    // Recoupling an axis that is already a slave keeps the slaves_ count unchanged.
    const bool was = l.coupled;
    l = SyncLink{};
    l.coupled = true;
    l.master = static_cast<int32_t>(master);
    l.master2 = master2;
    l.feedback1 = fb1;
    l.feedback2 = master2 >= 0 && fb2;
    Axis& a = state.axes[slave];
    // The slave's superimposed offset is folded in. A slave at 50 with 2 superimposed, under a
    // master at 30, gets offset 22, and its first step gives 22 + 1 * 30 + 0 = 52, so it does not
    // jump.
    l.offset = a.st.pos + a.sup.pos - masterPos(state, l);  // gear 1, phase 0: no jump
    a.st.pos += a.sup.pos;
    a.sup = AxisState{};
    a.lastError = 0;
    a.op = kOpSync;
    a.detail = kDetSync;
    // startSeq is bumped like any other new start of the axis.
    ++a.startSeq;
    if (!was) ++slaves_;
    return rc::kOk;
}

int32_t Sync::shiftPhase(State& state, const Entry& e) {
    if (int32_t r = checkSlave(state, e.axis)) return r;
    // Any kind other than 0 (absolute) or 1 (relative) is refused as a wrong entry.
    if (e.kind > 1) return rc::kWrongInSize;
    SyncLink& l = links_[e.axis];
    if (l.gearShift) return code::kAxisSettingSyncGearRatio;
    // A relative shift adds to where the phase is going.
    const double from = l.phaseShift ? l.phasePlan.target() : l.phase;
    const double target = e.kind == 1 ? from + e.value : e.value;
    if (!finite(target)) return code::kAxisArgument;
    // A shift that is already running is replanned from its current position and velocity, so the
    // phase does not jerk.
    const AxisState now = l.phaseShift ? l.phasePlan.state() : AxisState{l.phase, 0, 0};
    // If the target is already reached at rest, the shift simply ends without a plan.
    if (target == now.pos && now.vel == 0) {
        l.phaseShift = false;
        return rc::kOk;
    }
    Plan plan;
    // The plan is built in a local first, so if planning fails the running shift and its flag stay
    // as they were.
    if (int32_t r = plan.plan(e.profile, now, target)) return r;
    l.phasePlan = plan;
    l.phaseShift = true;
    return rc::kOk;
}

int32_t Sync::shiftGear(State& state, int32_t master, uint32_t slave, double ratio, const Profile& profile) {
    // A negative master (command 14) skips the master check below. Command 15 must name the
    // slave's first master.
    if (master >= static_cast<int32_t>(kAxes)) return code::kAxisArgument;
    if (int32_t r = checkSlave(state, slave)) return r;
    SyncLink& l = links_[slave];
    if (master >= 0 && l.master != master) return code::kNotSynchronizedToMaster;
    if (!finite(ratio)) return code::kSyncGearRatioOutOfRange;
    if (l.phaseShift) return code::kAxisExecutingPhaseShift;
    // The ratio is treated like a phase. The matching offset correction happens each cycle in step
    // while the plan runs.
    const AxisState now = l.gearShift ? l.gearPlan.state() : AxisState{l.gear, 0, 0};
    if (ratio == now.pos && now.vel == 0) {
        l.gearShift = false;
        return rc::kOk;
    }
    Plan plan;
    if (int32_t r = plan.plan(profile, now, ratio)) return r;
    l.gearPlan = plan;
    l.gearShift = true;
    return rc::kOk;
}

int32_t Sync::toJog(State& state, uint32_t axis, const Profile* profile) {
    if (int32_t r = checkSlave(state, axis)) return r;
    Axis& a = state.axes[axis];
    const AxisState from = a.st;
    // Without a profile the jog keeps the slave's velocity with the plain
    // stop's deceleration as its acceleration.
    Profile p;
    if (profile) {
        p = *profile;
    } else {
        // With no profile given, a trapezoid starts from the slave's own velocity, so the handover
        // to the jog causes no step in speed.
        p.type = motion::kCycleIndependentOffset + motion::kTrapezoidal;
        p.velocity = from.vel;
        p.acc = p.dec = kDefaultDec;
        p.cycleTime = state.cycleSeconds;
    }
    // The sign of the profile velocity gives the jog direction, and only its magnitude is planned.
    const double dir = p.velocity < 0 ? -1.0 : 1.0;
    p.velocity = std::fabs(p.velocity);
    // A zero or NaN speed ends the coupling and leaves the axis at rest in Idle, through release.
    if (!(p.velocity > 0)) {
        release(state, axis);
        a.st.vel = a.st.acc = 0;
        return rc::kOk;
    }
    Plan next;
    // The jog target lies velocity * kJogSeconds ahead in the jog direction, and at least 1 u
    // ahead.
    const double span = std::max(p.velocity * kJogSeconds, 1.0);
    // The plan starts from the slave's position and velocity with zero acceleration. If planning
    // fails, the function returns before release, so the slave stays coupled.
    if (int32_t r = next.plan(p, AxisState{from.pos, from.vel, 0}, from.pos + dir * span)) return r;
    // release runs only after the plan succeeded. It sets the axis to Idle, and the jog state
    // written below then takes the axis over.
    release(state, axis);
    takePlan(a, next, p);
    a.kind = Kind::Jog;
    a.active = true;
    a.jogTimed = false;
    a.paused = a.stopping = a.chainJog = a.waiting = false;
    a.op = kOpJog;
    a.detail = kDetJog;
    refreshProfileStatus(a);
    return rc::kOk;
}

int32_t Sync::resolve(State& state, uint32_t axis) {
    if (int32_t r = checkSlave(state, axis)) return r;
    // Releasing first leaves the axis Idle. It is turned into a stop only if planStop finds motion
    // to brake.
    release(state, axis);
    Axis& a = state.axes[axis];
    // A moving slave stops with the plain stop's deceleration.
    if (planStop(a.plan, a.st, kDefaultDec, state.cycleSeconds)) {
        a.profile = Profile{};
        a.kind = Kind::Pos;
        a.active = a.stopping = true;
        a.op = kOpStop;
        a.detail = kDetStop;
        refreshProfileStatus(a);
    } else {
        // A slave already at rest keeps only its position and stays Idle.
        a.st.vel = a.st.acc = 0;
    }
    return rc::kOk;
}

/* ---- groups ---- */

namespace {

// The 16-bit record fields are read as signed, so 0xFFFF reads as -1, which means no master.
int32_t groupMaster(const uint8_t* r) { return static_cast<int16_t>(le::getU16(r + R::grMaster)); }
int32_t groupCount(const uint8_t* r) { return static_cast<int16_t>(le::getU16(r + R::grSlaveCount)); }
int32_t groupSlave(const uint8_t* r, uint32_t k) {
    return static_cast<int16_t>(le::getU16(r + R::grSlaves + 2 * k));
}

}  // namespace

// Every field is validated before anything changes, so a rejected record leaves the slot as it
// was.
int32_t Sync::setGroup(State& state, int32_t id, const uint8_t* r) {
    if (id < 0 || id >= static_cast<int32_t>(R::kGroups)) return code::kSyncGroupIdOutOfRange;
    SyncGroupSlot& g = groups_[id];
    const int32_t master = groupMaster(r);
    const int32_t count = groupCount(r);
    if (master < -1 || master >= static_cast<int32_t>(kAxes)) return code::kMasterAxisOutOfRange;
    if (count < 0 || count > static_cast<int32_t>(R::kGroupSlaves)) return code::kSlaveAxisCountOutOfRange;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t s = groupSlave(r, static_cast<uint32_t>(k));
        // Each listed slave must be an axis number and must not be the group's master.
        if (s < 0 || s >= static_cast<int32_t>(kAxes) || s == master) return code::kSlaveAxisOutOfRange;
    }
    const uint32_t startup = le::getU32(r + R::grStartup);
    const double dist = le::getF64(r + R::grMaxCatchUp), vel = le::getF64(r + R::grCatchUpVel);
    const double acc = le::getF64(r + R::grCatchUpAcc), tol = le::getF64(r + R::grTolerance);
    // The !(x >= 0) forms also reject NaN. Startup may only be 0 or 1.
    if (startup > 1 || !(dist >= 0) || !(vel >= 0) || !(acc >= 0) || !(tol >= 0) || !finite(dist) ||
        !finite(vel) || !finite(acc) || !finite(tol)) {
        return code::kSyncGroupParameterOutOfRange;
    }
    // An enabled group takes its new members when it is enabled again.
    if (g.enabled) enableGroup(state, id, false);
    // The whole record is stored exactly as given, including fields this code never reads, and
    // getGroup returns it unchanged.
    std::memcpy(g.record, r, R::groupSize);
    g.defined = true;
    return rc::kOk;
}

int32_t Sync::getGroup(int32_t id, uint8_t* out) const {
    if (id < 0 || id >= static_cast<int32_t>(R::kGroups)) return code::kSyncGroupIdOutOfRange;
    // An undefined group's record is copied as it stands, zeroed from construction.
    std::memcpy(out, groups_[id].record, R::groupSize);
    return rc::kOk;
}

int32_t Sync::addToGroup(State& state, int32_t id, uint32_t axis, bool master) {
    if (id < 0 || id >= static_cast<int32_t>(R::kGroups)) return code::kSyncGroupIdOutOfRange;
    if (axis >= kAxes) return master ? code::kMasterAxisOutOfRange : code::kSlaveAxisOutOfRange;
    SyncGroupSlot& g = groups_[id];
    uint8_t* r = g.record;
    const int32_t count = groupCount(r);
    if (master) {
        for (int32_t k = 0; k < count; ++k) {
            if (groupSlave(r, static_cast<uint32_t>(k)) == static_cast<int32_t>(axis)) {
                // An axis that is already a slave of the group cannot become its master.
                return code::kMasterAxisOutOfRange;  // already one of its slaves
            }
        }
        if (g.enabled) enableGroup(state, id, false);
        le::putU16(r + R::grMaster, static_cast<uint16_t>(axis));
        g.defined = true;
        return rc::kOk;
    }
    if (groupMaster(r) == static_cast<int32_t>(axis)) return code::kSlaveAxisOutOfRange;
    for (int32_t k = 0; k < count; ++k) {
        // Adding a slave that is already listed succeeds and changes nothing.
        if (groupSlave(r, static_cast<uint32_t>(k)) == static_cast<int32_t>(axis)) return rc::kOk;
    }
    if (count >= static_cast<int32_t>(R::kGroupSlaves)) return code::kSlaveAxisCountOutOfRange;
    if (g.enabled) enableGroup(state, id, false);
    // The new slave goes after the last one: with 3 slaves it is written at grSlaves + 6, and the
    // count becomes 4.
    le::putU16(r + R::grSlaves + 2 * static_cast<uint32_t>(count), static_cast<uint16_t>(axis));
    le::putU16(r + R::grSlaveCount, static_cast<uint16_t>(count + 1));
    // The first slave added to an undefined group marks it as having no master, which groupMaster
    // reads as -1.
    if (!g.defined) le::putU16(r + R::grMaster, 0xFFFF);  // no master yet
    g.defined = true;
    return rc::kOk;
}

int32_t Sync::removeFromGroup(State& state, int32_t id, uint32_t axis) {
    if (id < 0 || id >= static_cast<int32_t>(R::kGroups)) return code::kSyncGroupIdOutOfRange;
    SyncGroupSlot& g = groups_[id];
    uint8_t* r = g.record;
    // Removing the master leaves the slave list in place, and the group cannot be enabled until a
    // master is set again.
    if (g.defined && groupMaster(r) == static_cast<int32_t>(axis)) {
        if (g.enabled) enableGroup(state, id, false);
        le::putU16(r + R::grMaster, 0xFFFF);
        return rc::kOk;
    }
    // An undefined group counts as empty, so removing from it returns
    // kSyncGroupDoesNotContainAxis.
    const int32_t count = g.defined ? groupCount(r) : 0;
    for (int32_t k = 0; k < count; ++k) {
        if (groupSlave(r, static_cast<uint32_t>(k)) != static_cast<int32_t>(axis)) continue;
        if (g.enabled) enableGroup(state, id, false);
        // Later entries shift down one place: removing k = 1 of 4 moves entries 2 and 3 to 1 and
        // 2, then zeroes entry 3 and sets the count to 3.
        for (int32_t j = k; j + 1 < count; ++j) {
            le::putU16(r + R::grSlaves + 2 * static_cast<uint32_t>(j),
                       le::getU16(r + R::grSlaves + 2 * static_cast<uint32_t>(j + 1)));
        }
        le::putU16(r + R::grSlaves + 2 * static_cast<uint32_t>(count - 1), 0);
        le::putU16(r + R::grSlaveCount, static_cast<uint16_t>(count - 1));
        return rc::kOk;
    }
    return code::kSyncGroupDoesNotContainAxis;
}

int32_t Sync::enableGroup(State& state, int32_t id, bool enable) {
    if (id < 0 || id >= static_cast<int32_t>(R::kGroups)) return code::kSyncGroupIdOutOfRange;
    SyncGroupSlot& g = groups_[id];
    const uint8_t* r = g.record;
    const int32_t master = g.defined ? groupMaster(r) : -1;
    const int32_t count = groupCount(r);
    if (!enable) {
        if (g.enabled) {
            for (int32_t k = 0; k < count; ++k) {
                const uint32_t s = static_cast<uint32_t>(groupSlave(r, static_cast<uint32_t>(k)));
                // Only slaves still coupled to this group's master are resolved. A slave coupled
                // elsewhere since then keeps its coupling.
                if (links_[s].coupled && links_[s].master == master) resolve(state, s);
            }
        }
        g.enabled = false;
        return rc::kOk;
    }
    if (master < 0) return code::kSyncGroupMasterUndefined;
    // Enabling an already enabled group succeeds and changes nothing.
    if (g.enabled) return rc::kOk;
    // Every slave is checked before any is coupled.
    if (links_[master].coupled) return code::kIsSyncSlave;
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t s = static_cast<uint32_t>(groupSlave(r, static_cast<uint32_t>(k)));
        if (slavesOf(s) > 0) return code::kIsSyncMaster;
        if (int32_t e = checkCouplable(state, s)) return e;
    }
    const bool fb = r[R::grUseFeedback] != 0;
    for (int32_t k = 0; k < count; ++k) {
        // Each slave is coupled as plain sync, with no second master and the group's feedback
        // flag.
        couple(state, static_cast<uint32_t>(master), -1,
               static_cast<uint32_t>(groupSlave(r, static_cast<uint32_t>(k))), fb, false);
    }
    g.enabled = true;
    // A fresh enable clears the errors latched by groupStatus.
    g.syncError = g.axisError = 0;
    return rc::kOk;
}

int32_t Sync::groupStatus(const State& state, int32_t id, uint8_t* out) {
    if (id < 0 || id >= static_cast<int32_t>(R::kGroups)) return code::kSyncGroupIdOutOfRange;
    SyncGroupSlot& g = groups_[id];
    const uint8_t* r = g.record;
    const int32_t master = g.defined ? groupMaster(r) : -1;
    const int32_t count = groupCount(r);
    uint8_t syncError = g.syncError, axisError = g.axisError;
    if (g.enabled) {
        auto alarmed = [&](int32_t x) {
            const AxisDrive& d = *state.axes[x].drive;
            // An axis counts as in error when it is offline, in either alarm, or has its servo
            // off.
            return d.offline || d.ampAlarm || d.axisAlarm || !d.servoOn;
        };
        if (master >= 0 && alarmed(master)) axisError = 1;
        for (int32_t k = 0; k < count; ++k) {
            const int32_t s = groupSlave(r, static_cast<uint32_t>(k));
            if (alarmed(s)) axisError = 1;
            // A sync error means a listed slave is no longer coupled to this group's master.
            if (!links_[s].coupled || links_[s].master != master) syncError = 1;
        }
    }
    // The reply has six bytes: enabled, homeDone, catchUpError, syncError, axisError and
    // interruptError.
    out[0] = g.enabled;
    out[1] = 0;  // homeDone: no axis is homed by a group
    out[2] = 0;  // catchUpError: the group starts without catching up
    out[3] = syncError;
    out[4] = axisError;
    out[5] = 0;  // interruptError
    // Errors are only ever set here, never cleared. Only clearGroupError or a new enable resets
    // them.
    g.syncError = syncError;  // latched until cleared
    g.axisError = axisError;
    return rc::kOk;
}

int32_t Sync::clearGroupError(int32_t id) {
    if (id < 0 || id >= static_cast<int32_t>(R::kGroups)) return code::kSyncGroupIdOutOfRange;
    // The errors are cleared even when the group is undefined or disabled.
    groups_[id].syncError = groups_[id].axisError = 0;
    return rc::kOk;
}

/* ---- status ---- */

void publishSync(const State& state, uint32_t axis, uint8_t* b) {
    namespace X = layout::ax;
    const SyncLink& l = state.sync->link(axis);
    // An uncoupled axis's block is left as it is, with nothing written to its sync fields.
    if (!l.coupled) return;
    le::putI32(b + X::masterAxis, l.master);
    le::putI32(b + X::secondMasterAxis, l.master2);
    le::putI32(b + X::syncMode, kSyncModeNoOffset);
    le::putF64(b + X::syncOffset, l.offset);
    le::putF64(b + X::syncPhaseOffset, l.phase);
    le::putF64(b + X::syncGearRatio, l.gear);
}

}  // namespace zyra::engine::coremotion

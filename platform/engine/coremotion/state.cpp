// Module 10's state and its operations (see state.h).
#include "state.h"

#include <algorithm>
#include <cmath>

#include "interpolation.h"
#include "pointtables.h"
#include "result_codes.h"
#include "homing.h"
#include "switches.h"
#include "sync.h"
#include "torque.h"
#include "triggers.h"

namespace zyra::engine::coremotion {

using motion::AxisState;
using motion::Plan;
using motion::Profile;

namespace {

// Every stop ramp uses this one fixed profile type, whatever type the axis's own profile has.
constexpr int32_t kStopProfileType = motion::kCycleIndependentOffset + motion::kTrapezoidal;

// Used to keep NaN and infinite values out of every planned deceleration.
bool finite(double v) { return std::isfinite(v); }

}  // namespace

/* ---- helpers ------------------------------------------------------------- */

void toIdle(Axis& a) {
    // Only kind, op and detail are reset; motion flags and velocities are left to the caller.
    a.kind = Kind::None;
    a.op = kOpIdle;
    a.detail = kDetIdle;
}

void takePlan(Axis& a, const Plan& plan, const Profile& profile) {
    a.plan = plan;
    a.profile = profile;
    // The plan's own target is kept rather than the requested one, and startPos records where this
    // move began, the base for a relative override (kind 1).
    a.target = a.plan.target();
    a.startPos = a.st.pos;
}

void halt(Axis& a, int32_t error) {
    // lastError is written only when something was moving, waiting, paused or switching, so
    // halting an idle axis keeps its previous error.
    const bool moving = a.active || a.waiting || a.paused || a.supActive;
    const bool switching = a.switchTo != 0;
    a.active = a.waiting = a.paused = a.stopping = a.chainJog = a.supActive = false;
    a.switchTo = 0;
    // Position is kept and only velocity and acceleration are zeroed, so the axis stops dead where
    // it is.
    a.st.vel = a.st.acc = 0;
    a.sup.vel = a.sup.acc = 0;
    toIdle(a);
    a.accFlag = a.decFlag = false;
    if (moving || switching) a.lastError = error;
}

double stopDec(const Profile& p) {
    // Fallback chain: dec, then velocity over the decel time, then acc, then kDefaultDec; dec 0,
    // velocity 200 and decTimeMilliseconds 500 give 200 / 0.5 = 400.
    if (finite(p.dec) && p.dec > 0) return p.dec;
    const double v = std::fabs(p.velocity);
    if (finite(p.decTimeMilliseconds) && p.decTimeMilliseconds > 0 && finite(v) && v > 0) {
        return v / (p.decTimeMilliseconds / 1000.0);
    }
    if (finite(p.acc) && p.acc > 0) return p.acc;
    return kDefaultDec;
}

double profileMs(double seconds) {
    const double ns = seconds * 1e9;
    const double whole = std::round(ns);
    // Snaps a time lying within 1e-3 ns of a whole nanosecond to that nanosecond, so 0.15 s plus a
    // rounding error reads as exactly 150 ms.
    return std::fabs(ns - whole) < 1e-3 ? whole / 1e6 : seconds * 1000.0;
}

void refreshProfileStatus(Axis& a) {
    const Plan& p = a.plan;
    a.pTotal = profileMs(p.totalTime());
    a.pAcc = profileMs(p.accTime());
    a.pCruise = profileMs(p.cruiseTime());
    a.pDec = profileMs(p.decTime());
    const double elapsed = p.elapsed();
    a.pCompleted = profileMs(elapsed);
    a.pRemaining = profileMs(p.totalTime() - elapsed);
    a.pDistTotal = p.totalDistance();
    a.pDistCompleted = p.completedDistance();
    // Remaining distance is derived from the other two, so total always equals completed plus
    // remaining.
    a.pDistRemaining = a.pDistTotal - a.pDistCompleted;
}

bool planStop(Plan& plan, const AxisState& st, double dec, double cycleSeconds) {
    const double v = st.vel;
    // Returns false for an axis at rest (|v| at most 1e-9) or a zero, negative, NaN or infinite
    // dec; each caller then zeroes the motion at once instead.
    if (!(std::fabs(v) > 1e-9) || !(dec > 0) || !finite(dec)) return false;
    const double dir = v > 0 ? 1.0 : -1.0;
    // Stopping distance v² / (2·dec): v 100 and dec 500 give 10, so a stop from position 0 aims
    // just past 10.
    const double d = v * v / (2.0 * dec);
    Profile p;
    p.type = kStopProfileType;
    p.velocity = std::fabs(v);
    p.acc = p.dec = dec;
    p.cycleTime = cycleSeconds;
    // A hair beyond the stopping distance, so rounding never turns it round.
    const double target = st.pos + dir * (d * (1.0 + 1e-9) + 1e-12);
    // True only when the plan accepts the stop; the plan is overwritten either way.
    return plan.plan(p, st, target) == 0;
}

/* ---- the cycle ------------------------------------------------------------ */

State::State(Machine& machine, double cycleSeconds)
    : axes(new Axis[kAxes]),
      waits(new Wait[transport::kMaxDevices]),
      cycleSeconds(cycleSeconds),
      machine_(machine),
      scratch_(new Plan[kAxes]) {
    // Each axis points at its drive inside machine, so machine must outlive this State.
    for (uint32_t i = 0; i < kAxes; ++i) axes[i].drive = &machine.axis(i).drive;
    limits.reset(new LimitStatus[kAxes]);
    intpl = std::make_unique<Interpolator>();
    tables = std::make_unique<PointTables>();
    sync = std::make_unique<Sync>();
    homing = std::make_unique<Homing>();
    torque = std::make_unique<Torque>();
}

State::~State() = default;

void State::step(uint64_t cycle, bool* movingBefore) {
    cycles = cycle;
    // Paths first: they move their axes (interpolation.cpp).
    if (intpl->busy()) intpl->step(*this, movingBefore);
    if (tables->busy()) tables->step(*this, movingBefore);
    // One pass over the axes (they are large): step, then the command, for
    // the modules after this one and the drives.
    for (uint32_t i = 0; i < kAxes; ++i) {
        // Recorded before the axis steps, and counting axes a path or table already stepped, so
        // the publisher also stages an axis in the cycle it comes to rest.
        movingBefore[i] = axes[i].pathStepped || inMotion(axes[i]);
        stepAxis(i);
        checkLimits(i);
        // The command is written after stepping and the limit check, so it carries whatever state
        // they left.
        writeCommand(i);
    }
    // Homing runs after their axes stepped (homing.cpp), sync slaves after
    // every master did (sync.cpp).
    if (homing->busy()) homing->step(*this, movingBefore);
    if (torque->busy()) torque->step(*this, movingBefore);  // torque.cpp
    if (sync->busy()) sync->step(*this, movingBefore);
    evaluateTriggers(*this);
    if (intpl->busy()) intpl->afterTriggers(*this);
}

void State::writeCommand(uint32_t i) {
    const Axis& a = axes[i];
    machine_.axis(i).command =
        AxisCommand{a.st.pos + a.sup.pos, a.st.vel + a.sup.vel, a.st.acc + a.sup.acc};
}

void State::stepAxis(uint32_t i) {
    Axis& a = axes[i];
    // When a path or table stepped the axis this cycle, prevPos is left alone; pathStepped is
    // cleared so the next cycle decides afresh.
    if (!a.pathStepped) a.prevPos = a.st.pos + a.sup.pos;
    a.pathStepped = false;
    // An offline axis keeps its state unchanged; its superimposed motion does not advance either.
    if (a.drive->offline) return;
    // Paths and tables move their axes themselves, so only the axis's own plan is stepped here.
    if (a.active && a.kind != Kind::Path && a.kind != Kind::Table) {
        a.st = a.plan.step();
        a.accFlag = a.plan.accelerating();
        a.decFlag = a.plan.decelerating();
        refreshProfileStatus(a);
        if (a.kind == Kind::Jog && a.jogTimed && !a.stopping && cycles >= a.jogStopAt) {
            // A timed jog ends with the profile's deceleration.
            if (planStop(a.plan, a.st, stopDec(a.profile), cycleSeconds)) {
                a.stopping = true;
            } else {
                a.st.vel = a.st.acc = 0;
                a.active = false;
            }
        }
        if (a.active && a.plan.done()) a.active = false;
        if (!a.active) {
            // The plan ended.
            a.accFlag = a.decFlag = false;
            a.st.vel = a.st.acc = 0;
            // A pause's ramp ended: op, kind and plan inputs stay so resume can plan again from
            // here.
            if (a.stopping && a.paused) {
                a.stopping = false;  // paused: keeps its state until resumed
            } else if (!a.stopping && a.chainJog) {
                a.chainJog = false;
                Profile jp = a.jogProfile;
                const double dir = jp.velocity < 0 ? -1.0 : 1.0;
                jp.velocity = std::fabs(jp.velocity);
                AxisState from = a.st;
                from.vel = a.plan.endVelocity();
                // Jog velocity -50 gives a target of pos − max(50·kJogSeconds, 1); if that plan
                // fails the axis just goes idle.
                if (a.plan.plan(jp, from, from.pos + dir * std::max(jp.velocity * kJogSeconds, 1.0)) == 0) {
                    a.st = from;
                    a.profile = a.jogProfile;
                    a.target = a.plan.target();
                    a.active = true;
                    a.kind = Kind::Jog;
                    a.jogTimed = false;
                    a.op = kOpJog;
                    a.detail = kDetJog;
                } else {
                    toIdle(a);
                }
            } else {
                a.stopping = false;
                toIdle(a);
            }
        }
        if (a.paused) refreshPausedStatus(a);
    }
    if (a.supActive) {
        a.sup = a.supPlan.step();
        if (a.supPlan.done()) {
            a.supActive = false;
            a.sup.vel = a.sup.acc = 0;
        }
    }
    // Only a fully idle axis folds its superimposed offset in; position, target and the command
    // (st.pos + sup.pos) stay where they were.
    if (!a.active && !a.supActive && !a.waiting && !a.paused && a.sup.pos != 0.0) {
        // The superimposed distance becomes part of the axis position.
        a.st.pos += a.sup.pos;
        a.target += a.sup.pos;
        a.sup = AxisState{};
    }
}

/* ---- checks ----------------------------------------------------------------- */

int32_t State::checkMotionAxis(uint32_t axis) const {
    // The checks run in this order, so the first failing one decides the code; position control
    // needs command mode 0.
    if (axis >= kAxes) return code::kAxisArgument;
    const Axis& a = axes[axis];
    if (a.drive->offline) return code::kInvalidAxis;
    if (!a.drive->servoOn) return code::kNotServoOn;
    if (estop) return code::kEStopOn;
    if (a.drive->commandMode != 0) return code::kNotPosMode;
    return rc::kOk;
}

template <class Check, class Apply>
int32_t State::forEntries(const std::vector<Entry>& entries, uint32_t maxKind, Check&& check,
                          Apply&& apply) {
    // Two passes: every entry is checked and planned into scratch_[k] first, so any failure
    // returns before a single axis changes.
    int32_t r = rc::kOk;
    for (size_t k = 0; k < entries.size(); ++k) {
        const Entry& e = entries[k];
        // An entry kind above what the command allows is rejected as a wrong input size.
        if (e.kind > maxKind) return rc::kWrongInSize;
        if ((r = checkMotionAxis(e.axis))) return r;
        if ((r = check(k, e, static_cast<const Axis&>(axes[e.axis]), scratch_[k]))) return r;
    }
    for (size_t k = 0; k < entries.size(); ++k) {
        apply(k, entries[k], axes[entries[k].axis], scratch_[k]);
    }
    return rc::kOk;
}

/* ---- axis control ------------------------------------------------------------ */

int32_t State::servoOn(const AxisMask& mask, bool on) {
    // All masked axes are checked before any changes, so one offline or alarmed axis leaves every
    // axis as it was.
    for (uint32_t i = 0; i < kAxes; ++i) {
        if (!mask.has(i)) continue;
        if (axes[i].drive->offline) return code::kInvalidAxis;
        if (on && axes[i].drive->ampAlarm) return code::kServoOnError;
    }
    for (uint32_t i = 0; i < kAxes; ++i) {
        if (!mask.has(i)) continue;
        Axis& a = axes[i];
        if (on) {
            // An axis switched on from off while not active has its target set to where it stands,
            // so the status target does not show a stale value.
            if (!a.drive->servoOn && !a.active) a.target = a.st.pos;
            a.drive->servoOn = true;
        } else {
            // Servo off halts any motion with kNotServoOn before the drive flag drops.
            halt(a, code::kNotServoOn);
            a.drive->servoOn = false;
        }
    }
    return rc::kOk;
}

int32_t State::clearAmpAlarm(const AxisMask& mask) {
    // Clearing an alarm does not switch the servo back on.
    for (uint32_t i = 0; i < kAxes; ++i) {
        if (mask.has(i) && axes[i].drive->offline) return code::kInvalidAxis;
    }
    for (uint32_t i = 0; i < kAxes; ++i) {
        if (!mask.has(i)) continue;
        axes[i].drive->ampAlarm = false;
        axes[i].drive->ampAlarmCode = 0;
    }
    return rc::kOk;
}

int32_t State::clearAxisAlarm(const AxisMask& mask) {
    for (uint32_t i = 0; i < kAxes; ++i) {
        if (mask.has(i) && axes[i].drive->offline) return code::kInvalidAxis;
    }
    for (uint32_t i = 0; i < kAxes; ++i) {
        if (mask.has(i)) axes[i].drive->axisAlarm = false;
    }
    return rc::kOk;
}

int32_t State::setCommandMode(const AxisMask& mask, int32_t mode) {
    // Only modes 0 to 2 are accepted, and only for axes fully at rest; motion commands then
    // require mode 0.
    if (mode < 0 || mode > 2) return code::kCommandMode;
    for (uint32_t i = 0; i < kAxes; ++i) {
        if (!mask.has(i)) continue;
        const Axis& a = axes[i];
        if (a.drive->offline) return code::kInvalidAxis;
        if (a.op != kOpIdle || a.active || a.waiting || a.supActive) return code::kNotIdleOrPos;
    }
    for (uint32_t i = 0; i < kAxes; ++i) {
        if (mask.has(i)) axes[i].drive->commandMode = mode;
    }
    return rc::kOk;
}

int32_t State::execEStop(int32_t level) {
    // Final (0) is the higher level: Level1 cannot replace it.
    if (estop && estopLevel == 0 && level == 1) return code::kEStopLevelHigher;
    estop = true;
    estopLevel = level;
    for (uint32_t i = 0; i < kAxes; ++i) {
        Axis& a = axes[i];
        if (a.drive->offline) continue;
        a.waiting = false;
        a.chainJog = false;
        a.switchTo = 0;
        const double eStopDec = params.settings(i).eStopDec;
        // A superimposed motion ramps down with the e-stop deceleration, or stops at once when no
        // ramp can be planned.
        if (a.supActive && !planStop(a.supPlan, a.sup, eStopDec, cycleSeconds)) {
            a.supActive = false;
            a.sup.vel = a.sup.acc = 0;
        }
        if (a.active) {
            if (planStop(a.plan, a.st, eStopDec, cycleSeconds)) {
                a.stopping = true;
                a.paused = false;
                a.op = kOpStop;
                a.detail = kDetEStop;
                // A ramping axis keeps its kOpStop state; the idle reset below is for axes that
                // stopped at once.
                continue;
            }
            a.active = false;
            a.st.vel = a.st.acc = 0;
        }
        // Paused or otherwise busy axes, including those already at rest, go idle.
        if (a.op != kOpIdle || a.paused) {
            a.paused = a.stopping = false;
            toIdle(a);
        }
    }
    return rc::kOk;
}

void State::releaseEStop() {
    // Releasing the e-stop starts nothing again; axes stay idle until a new command.
    estop = false;
    estopLevel = 0;
}

/* ---- starts ---------------------------------------------------------------------- */

int32_t State::startPos(uint32_t commandId, const StartEntries& start) {
    // 103/104 take an axis out of velocity or torque control (switches.h).
    if (commandId == kStartVelToPos || commandId == kStartTrqToPos) {
        return armPositionSwitch(*this, commandId, start);
    }
    const uint32_t tk = start.triggerKind;
    // Only plain StartPos may run without a trigger.
    if (commandId != kStartPos && tk == 0) return code::kTriggerType;  // these need a trigger
    // An axis listed twice is rejected before any planning.
    int32_t r = checkDuplicates(axesOf(start.entries));
    if (r) return r;
    auto check = [&](size_t, const Entry& e, const Axis& a, Plan& plan) -> int32_t {
        const bool idle = a.op == kOpIdle && !a.active;
        const bool pos = a.kind == Kind::Pos && a.op == kOpPos && !a.stopping;
        const bool waitingIdle = a.waiting && !a.active;
        // Untriggered starts accept idle axes, a running position move (retargeted on the fly) and
        // an axis waiting for a trigger; triggered starts refuse a running move.
        if (tk == 0 ? !(idle || pos || waitingIdle) : !(idle || waitingIdle)) {
            return code::kNotIdleOrPos;
        }
        int32_t t = rc::kOk;
        if (tk == 1 && (t = checkTrigger(e))) return t;
        const bool moving = a.active && !a.paused;
        // A paused axis starts again from rest at its current position.
        const AxisState from = moving ? a.st : AxisState{a.st.pos, 0, 0};
        // Kind 0 is absolute, minus the superimposed offset; kind 1 is relative to a running
        // move's target, else to the position: heading for 100 with value 20 gives 120.
        const double target =
            e.kind == 0 ? e.value - a.sup.pos
                        : (moving && a.kind == Kind::Pos ? a.target : a.st.pos) + e.value;
        return plan.plan(e.profile, from, target);
    };
    auto apply = [&](size_t, const Entry& e, Axis& a, const Plan& plan) {
        takePlan(a, plan, e.profile);
        a.kind = Kind::Pos;
        a.paused = a.stopping = a.chainJog = false;
        a.lastError = 0;
        a.op = kOpPos;
        refreshProfileStatus(a);
        if (tk == 0) {
            a.active = true;
            a.waiting = false;
            a.detail = kDetPos;
            // startSeq changes with each real start; installWait records it per axis.
            ++a.startSeq;
        } else {
            // A triggered start stays at rest with its plan kept until the trigger fires.
            a.active = false;
            a.st.vel = a.st.acc = 0;
            a.waiting = true;
            a.pendingJog = false;
            armTrigger(a, tk, e, start.events);
            a.detail = kDetPosWaitingForTrigger;
        }
    };
    return forEntries(start.entries, 1, check, apply);
}

int32_t State::startJog(uint32_t commandId, const StartEntries& start) {
    const uint32_t tk = start.triggerKind;
    if (commandId == kStartJog && tk != 0) return code::kTriggerType;
    // StartPosToJogTrigger needs a trigger, and plain StartJog must have none.
    if (commandId == kStartPosToJogTrigger && tk == 0) return code::kTriggerType;
    int32_t r = checkDuplicates(axesOf(start.entries));
    if (r) return r;
    auto check = [&](size_t, const Entry& e, const Axis& a, Plan& plan) -> int32_t {
        // A run time (kind 1) must be finite and positive.
        if (e.kind == 1 && !(finite(e.value) && e.value > 0)) return code::kRunTimeArgument;
        int32_t t = rc::kOk;
        if (tk == 0) {
            const bool ok = (a.op == kOpIdle && !a.active) || (a.kind == Kind::Jog && a.op == kOpJog);
            if (!ok) return code::kNotIdleOrJog;
        } else {
            const bool ok = (a.op == kOpIdle && !a.active) || (a.kind == Kind::Pos && !a.stopping) ||
                            a.waiting;
            if (!ok) return code::kNotIdleOrPos;
            if (tk == 1 && (t = checkTrigger(e))) return t;
        }
        Profile p = e.profile;
        const double dir = p.velocity < 0 ? -1.0 : 1.0;
        p.velocity = std::fabs(p.velocity);
        const bool moving = a.active && !a.paused;
        const AxisState from = moving ? a.st : AxisState{a.st.pos, 0, 0};
        const double span = std::max(p.velocity * kJogSeconds, 1.0);
        // The jog aims at least 1 away in its direction; an infinite span falls back to exactly 1
        // away.
        return plan.plan(p, from, from.pos + (finite(span) ? dir * span : dir));
    };
    auto apply = [&](size_t, const Entry& e, Axis& a, const Plan& plan) {
        a.lastError = 0;
        // A triggered jog changes no current motion: it only stores the profile and waits, showing
        // waiting for trigger if the axis was at rest.
        if (tk != 0) {
            a.waiting = true;
            a.pendingJog = true;
            a.pendingProfile = e.profile;
            a.pendingTimed = false;
            a.pendingRunMs = 0;
            armTrigger(a, tk, e, start.events);
            if (!a.active) {
                a.op = kOpPos;
                a.detail = kDetPosWaitingForTrigger;
            }
            return;
        }
        takePlan(a, plan, e.profile);
        a.kind = Kind::Jog;
        a.active = true;
        a.paused = a.stopping = a.chainJog = a.waiting = false;
        a.jogTimed = e.kind == 1;
        // The run time in ms becomes a cycle count, rounded up: 250 ms at a 1 ms cycle stops 250
        // cycles from now; for kind 0 jogTimed is false and this is unused.
        a.jogStopAt = cycles + static_cast<uint64_t>(std::ceil(e.value / (cycleSeconds * 1000.0)));
        a.op = kOpJog;
        a.detail = kDetJog;
        ++a.startSeq;
        refreshProfileStatus(a);
    };
    // A run time (kind 1) only for the untriggered jog.
    return forEntries(start.entries, tk != 0 ? 0 : 1, check, apply);
}

int32_t State::startPosToJog(const PosToJogEntries& start) {
    auto check = [&](size_t k, const Entry& e, const Axis& a, Plan& plan) -> int32_t {
        const bool idle = a.op == kOpIdle && !a.active;
        const bool waitingIdle = a.waiting && !a.active;
        if (!(idle || waitingIdle)) return code::kNotIdleOrPos;
        int32_t t = rc::kOk;
        if (start.triggered[k] && (t = checkTrigger(e))) return t;
        // The jog profile is checked now, not when the move ends.
        Profile jp = e.jogProfile;
        jp.velocity = std::fabs(jp.velocity);
        // The jog is planned once from rest at 0 toward max(velocity, 1), only to reject a bad jog
        // profile before the move starts.
        if ((t = plan.plan(jp, AxisState{0, 0, 0}, std::max(jp.velocity, 1.0)))) return t;
        const double target = e.kind == 0 ? e.value - a.sup.pos : a.st.pos + e.value;
        return plan.plan(e.profile, AxisState{a.st.pos, 0, 0}, target);
    };
    auto apply = [&](size_t k, const Entry& e, Axis& a, const Plan& plan) {
        takePlan(a, plan, e.profile);
        a.kind = Kind::Pos;
        a.chainJog = true;
        a.jogProfile = e.jogProfile;
        a.paused = a.stopping = false;
        a.lastError = 0;
        a.op = kOpPos;
        a.st.vel = a.st.acc = 0;
        if (start.triggered[k]) {
            // Waits like a triggered StartPos; the jog still follows the move.
            a.active = false;
            a.waiting = true;
            a.pendingJog = false;
            // Armed as trigger kind 1 with no events, whatever the command's own trigger data.
            armTrigger(a, 1, e, {});
            a.detail = kDetPosWaitingForTrigger;
        } else {
            a.active = true;
            a.waiting = false;
            a.detail = kDetPos;
            ++a.startSeq;
        }
        refreshProfileStatus(a);
    };
    // The entry kinds were checked by the decoder.
    return forEntries(start.entries, 1, check, apply);
}

/* ---- stops --------------------------------------------------------------------- */

namespace {

// Stops what the axis does with deceleration dec; detail/op while stopping.
void stopAxis(Axis& a, double dec, int32_t detail, double cycleSeconds) {
    // A running path or table is only flagged here; its own step carries out the stop with these
    // values.
    if ((a.kind == Kind::Path || a.kind == Kind::Table) && a.active) {
        // The path (the table) stops as one, along itself (interpolation.cpp,
        // pointtables.cpp).
        a.pathStop = true;
        a.pathStopDec = dec;
        a.pathStopDetail = detail;
        return;
    }
    a.chainJog = false;
    a.switchTo = 0;  // a stop drops a pending control switch
    // A start still waiting for its trigger is simply dropped.
    if (a.waiting && !a.active) {
        a.waiting = false;
        toIdle(a);
    }
    a.waiting = false;
    if (a.supActive && !planStop(a.supPlan, a.sup, dec, cycleSeconds)) {
        a.supActive = false;
        a.sup.vel = a.sup.acc = 0;
    }
    // A paused axis already at rest just goes idle with no ramp.
    if (a.paused && !a.active) {
        a.paused = false;
        toIdle(a);
        return;
    }
    if (!a.active) return;
    a.paused = false;
    // If no ramp can be planned the axis stops dead below.
    if (planStop(a.plan, a.st, dec, cycleSeconds)) {
        a.stopping = true;
        a.op = kOpStop;
        a.detail = detail;
        refreshProfileStatus(a);
        return;
    }
    a.active = a.stopping = false;
    a.st.vel = a.st.acc = 0;
    toIdle(a);
}

// An axis in torque control stops as a move does: the torque comes off and
// the axis is brought to rest from its speed with the stop's deceleration.
void leaveTorque(State& s, uint32_t i) {
    if (!s.torque->axis(i).active) return;
    s.torque->release(i);
    Axis& a = s.axes[i];
    // Left as a position move with an empty profile, still active, so stopAxis ramps it down from
    // its current velocity.
    a.profile = Profile{};
    a.kind = Kind::Pos;
    a.active = true;
    a.st.acc = 0;
}

}  // namespace

void State::stop(const std::vector<uint32_t>& list, bool quick) {
    for (uint32_t i : list) {
        Axis& a = axes[i];
        if (a.drive->offline) continue;
        leaveTorque(*this, i);
        if (quick) {
            stopAxis(a, params.settings(i).quickStopDec, kDetQuickStop, cycleSeconds);
        } else {
            // A normal stop uses the deceleration of the axis's own profile (see stopDec); a quick
            // stop uses the axis setting.
            stopAxis(a, stopDec(a.profile), kDetStop, cycleSeconds);
        }
    }
}

void State::stopWith(uint32_t commandId, const std::vector<AxisValue>& items) {
    for (const auto& item : items) {
        Axis& a = axes[item.first];
        if (a.drive->offline) continue;
        leaveTorque(*this, item.first);
        double dec = item.second;
        if (commandId == kTimedStop) {
            // Reaches rest after the given time [ms].
            const double v = std::fabs(a.st.vel);
            // Deceleration is speed over time: 300 at 600 ms gives 300 / 0.6 = 500; an axis
            // already at rest uses kDefaultDec.
            dec = v > 0 ? v / (item.second / 1000.0) : kDefaultDec;
        }
        stopAxis(a, dec, kDetStop, cycleSeconds);
    }
}

int32_t State::pause(const std::vector<uint32_t>& list) {
    // Every axis is checked before any pauses, so one axis that cannot pause leaves all running;
    // an already paused axis is skipped.
    for (uint32_t i : list) {
        const Axis& a = axes[i];
        if (a.drive->offline) return code::kInvalidAxis;
        if (a.paused) continue;
        // A path cannot pause (its axes would leave it).
        const bool running = a.active && !a.stopping && a.kind != Kind::Path && a.kind != Kind::Table &&
                             (a.op == kOpPos || a.op == kOpJog);
        if (!running) return code::kNotPosOrJogOrVelocity;
    }
    for (uint32_t i : list) {
        Axis& a = axes[i];
        if (a.paused) continue;
        a.paused = true;
        // A timed jog keeps the run time it has left; the pause (its
        // deceleration and the rest) does not count.
        a.jogLeftCycles = a.jogStopAt > cycles ? a.jogStopAt - cycles : 0;
        if (planStop(a.plan, a.st, stopDec(a.profile), cycleSeconds)) {
            a.stopping = true;
        } else {
            a.active = false;
            a.st.vel = a.st.acc = 0;
        }
        refreshPausedStatus(a);
    }
    return rc::kOk;
}

int32_t State::planResume(const Axis& a, Plan& plan) const {
    // Resume plans from the current motion if still ramping down, else from rest; a jog's target
    // is placed afresh ahead of where it now is.
    const AxisState from = a.active ? a.st : AxisState{a.st.pos, 0, 0};
    Profile p = a.profile;
    double target = a.target;
    if (a.kind == Kind::Jog) {
        const double dir = p.velocity < 0 ? -1.0 : 1.0;
        p.velocity = std::fabs(p.velocity);
        target = from.pos + dir * std::max(p.velocity * kJogSeconds, 1.0);
    }
    return plan.plan(p, from, target);
}

void State::refreshPausedStatus(Axis& a) {
    // The other profile fields keep showing the pause's own ramp.
    if (planResume(a, resumePlan_) != rc::kOk) return;
    a.pRemaining = profileMs(resumePlan_.totalTime());
    a.pDistRemaining = resumePlan_.totalDistance();
}

int32_t State::resume(const std::vector<uint32_t>& list) {
    int32_t r = rc::kOk;
    for (size_t k = 0; k < list.size(); ++k) {
        const Axis& a = axes[list[k]];
        // Every axis must be paused and able to move, and every resume is planned, before any axis
        // changes.
        if (!a.paused) return code::kAxisNotPaused;
        if ((r = checkMotionAxis(list[k]))) return r;
        if ((r = planResume(a, scratch_[k]))) return r;
    }
    for (size_t k = 0; k < list.size(); ++k) {
        Axis& a = axes[list[k]];
        a.plan = scratch_[k];
        a.active = true;
        a.paused = a.stopping = false;
        if (a.kind == Kind::Jog) {
            a.target = a.plan.target();
            // A timed jog gets its remaining run time back from this cycle on.
            if (a.jogTimed) a.jogStopAt = cycles + a.jogLeftCycles;
        }
        refreshProfileStatus(a);
    }
    return rc::kOk;
}

/* ---- waits ------------------------------------------------------------------ */

void State::installWait(int32_t deviceId, int32_t type, const std::vector<uint32_t>& list) {
    // The count and axes come straight from list; each seq records the axis's startSeq at install
    // time.
    Wait& w = waits[deviceId];  // replaces the device's earlier wait
    w.active = true;
    w.type = type;
    w.count = static_cast<uint32_t>(list.size());
    for (size_t k = 0; k < list.size(); ++k) {
        w.axes[k] = static_cast<uint16_t>(list[k]);
        w.seq[k] = axes[list[k]].startSeq;
    }
}

void State::dropWait(int32_t deviceId) { waits[deviceId].active = false; }

/* ---- overrides and superimposed moves ------------------------------------------ */

int32_t State::override(const StartEntries& change) {
    std::vector<Profile> profiles(change.entries.size());
    std::vector<double> targets(change.entries.size());
    auto check = [&](size_t k, const Entry& e, const Axis& a, Plan& plan) -> int32_t {
        const bool running = (a.active && !a.stopping) || a.paused;
        // Kinds 0 and 1 change the target and need a position move; kinds 2 to 7 change the
        // profile and also accept a jog; a paused axis counts as running.
        if (e.kind <= 1) {
            if (!(running && a.kind == Kind::Pos)) return code::kNotPos;
        } else if (!(running && (a.kind == Kind::Pos || a.kind == Kind::Jog))) {
            return code::kNotPosOrJogOrVelocity;
        }
        Profile p = a.profile;
        switch (e.kind) {
            // A jog keeps its direction: the new speed takes the sign of the current velocity.
            case 2: p.velocity = a.kind == Kind::Jog && p.velocity < 0 ? -std::fabs(e.profile.velocity)
                                                                          : e.profile.velocity;
                break;
            case 3: p.acc = e.profile.acc; break;
            case 4: p.dec = e.profile.dec; break;
            case 5: p.jerkAcc = e.profile.jerkAcc; break;
            case 6: p.jerkDec = e.profile.jerkDec; break;
            case 7: p = e.profile; break;
            default: break;
        }
        double target = a.target;
        if (e.kind == 0) target = e.value - a.sup.pos;
        // A relative target is measured from where the current move started, not from the present
        // position.
        if (e.kind == 1) target = a.startPos + e.value;
        const AxisState from = a.active ? a.st : AxisState{a.st.pos, 0, 0};
        Profile planned = p;
        // A jog ignores targets: it is replanned toward a fresh far target at the new speed.
        if (a.kind == Kind::Jog) {
            const double dir = p.velocity < 0 ? -1.0 : 1.0;
            planned.velocity = std::fabs(p.velocity);
            target = from.pos + dir * std::max(planned.velocity * kJogSeconds, 1.0);
        }
        // A paused axis keeps the new values for its resume; checked now.
        int32_t t = plan.plan(planned, from, target);
        if (t) return t;
        profiles[k] = p;
        targets[k] = target;
        return rc::kOk;
    };
    auto apply = [&](size_t k, const Entry&, Axis& a, const Plan& plan) {
        a.profile = profiles[k];
        a.target = targets[k];
        // A paused axis keeps its stopped plan; only profile and target change, used when it
        // resumes.
        if (a.paused) {
            refreshPausedStatus(a);
            return;
        }
        a.plan = plan;
        refreshProfileStatus(a);
    };
    return forEntries(change.entries, 7, check, apply);
}

int32_t State::stopJogAtPos(const StartEntries& change) {
    auto check = [&](size_t, const Entry& e, const Axis& a, Plan& plan) -> int32_t {
        // Only a jog that is running, not stopping and not paused can be turned into a move to a
        // position.
        if (!(a.kind == Kind::Jog && a.active && !a.stopping && !a.paused)) return code::kNotJog;
        // Kind 0 is absolute minus the superimposed offset, kind 1 relative to the current
        // position; the plan starts from the jog's current motion.
        const double target = e.kind == 0 ? e.value - a.sup.pos : a.st.pos + e.value;
        return plan.plan(e.profile, a.st, target);
    };
    auto apply = [&](size_t, const Entry& e, Axis& a, const Plan& plan) {
        takePlan(a, plan, e.profile);
        a.kind = Kind::Pos;
        a.jogTimed = false;
        a.op = kOpPos;
        a.detail = kDetPos;
        refreshProfileStatus(a);
    };
    return forEntries(change.entries, 1, check, apply);
}

int32_t State::superimpose(const StartEntries& change) {
    std::vector<double> targets(change.entries.size());
    auto check = [&](size_t k, const Entry& e, const Axis& a, Plan& plan) -> int32_t {
        // Refused only while stopping; an idle, waiting or paused axis may take a superimposed
        // move.
        if (a.op == kOpStop || a.stopping) return code::kNotPosOrJogOrVelocity;
        const AxisState from = a.supActive ? a.sup : AxisState{a.sup.pos, 0, 0};
        // Relative to where the superimposed motion is heading.
        targets[k] = (a.supActive ? a.supTarget : a.sup.pos) + e.value;
        return plan.plan(e.profile, from, targets[k]);
    };
    auto apply = [&](size_t k, const Entry& e, Axis& a, const Plan& plan) {
        a.supPlan = plan;
        a.supProfile = e.profile;
        a.supTarget = targets[k];
        a.supActive = true;
        if (!a.active && !a.waiting && !a.paused) {
            // Keep an idle axis's target where the motion will end.
            a.target = a.st.pos;
        }
    };
    return forEntries(change.entries, 1, check, apply);
}

void State::stopSuperimpose(const std::vector<uint32_t>& list) {
    for (uint32_t i : list) {
        Axis& a = axes[i];
        if (!a.supActive) continue;
        if (!planStop(a.supPlan, a.sup, stopDec(a.supProfile), cycleSeconds)) {
            a.supActive = false;
            a.sup.vel = a.sup.acc = 0;
        } else {
            // The stop changes where the superimposed motion ends, so supTarget follows it.
            a.supTarget = a.supPlan.target();
        }
    }
}

/* ---- test hooks -------------------------------------------------------------- */

void State::setOffline(uint32_t axis, bool offline) {
    Axis& a = axes[axis];
    a.drive->offline = offline;
    // Taking an axis offline halts it and switches its servo off; coming back online switches
    // nothing on.
    if (offline) {
        halt(a, code::kNotServoOn);
        a.drive->servoOn = false;
    }
}

void State::raiseAmpAlarm(uint32_t axis, int32_t alarmCode) {
    Axis& a = axes[axis];
    a.drive->ampAlarm = true;
    a.drive->ampAlarmCode = alarmCode;
    // The alarm halts any motion and drops the servo.
    halt(a, code::kNotServoOn);
    a.drive->servoOn = false;
}

}  // namespace zyra::engine::coremotion

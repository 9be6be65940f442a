// Control switches of module 10 (see switches.h).
#include "switches.h"

#include <algorithm>
#include <cmath>

#include "result_codes.h"
#include "state.h"
#include "triggers.h"
#include "velocity.h"

namespace zyra::engine::coremotion {

using motion::AxisState;
using motion::Plan;
using motion::Profile;

namespace {

// The operation an axis leaves: Idle or that operation, running (not
// stopping, paused or waiting for a triggered start).
int32_t checkSource(const State& s, uint32_t i, int32_t from) {
    const Axis& a = s.axes[i];
    if (a.drive->offline) return code::kInvalidAxis;
    if (!a.drive->servoOn) return code::kNotServoOn;
    if (s.estop) return code::kEStopOn;
    // A torque source needs command mode 2 and any other source mode 0; the checks run in this
    // order, so an offline axis reports kInvalidAxis even when the servo or the emergency stop
    // would also fail.
    if (from == kOpTrq ? a.drive->commandMode != 2 : a.drive->commandMode != 0) {
        return from == kOpTrq ? code::kNotTrqMode : code::kNotPosMode;
    }
    const bool idle = a.op == kOpIdle && !a.active && !a.waiting && !a.paused;
    const bool running = a.active && !a.stopping && !a.paused && !a.waiting;
    // Idle is accepted for every source, so an idle axis can be armed and switch straight from
    // rest.
    bool ok = idle;
    if (from == kOpPos) ok = ok || (a.op == kOpPos && a.kind == Kind::Pos && running);
    if (from == kOpVelocity) ok = ok || (a.op == kOpVelocity && a.kind == Kind::Jog && running);
    // A torque source counts as running while the torque module holds the axis active, whatever
    // a.active says.
    if (from == kOpTrq) ok = ok || (a.op == kOpTrq && s.torque->axis(i).active && !a.waiting);
    if (ok) return rc::kOk;
    return from == kOpPos ? code::kNotIdleOrPos : from == kOpTrq ? code::kNotIdleOrTorque : code::kNotIdleOrVelocity;
}

// The velocity profile as StartVel runs it: its speed held to the axis's
// maximum motor speed.
Profile heldProfile(const State& s, const Entry& e) {
    Profile p = e.profile;
    const double limit = maxMotorSpeed(s, e.axis);
    // The sign is kept and only the magnitude is clamped: velocity -500 with a limit of 300 gives
    // -300. A limit of 0 or less leaves the profile as it is.
    if (limit > 0 && std::fabs(p.velocity) > limit) p.velocity = std::copysign(limit, p.velocity);
    return p;
}

// The jog that velocity control of profile p is, from state from.
int32_t planVelocity(Plan& plan, const Profile& profile, const AxisState& from) {
    Profile p = profile;
    // Velocity control is a jog toward the sign of the velocity, planned kJogSeconds long. For
    // example, -20 u/s gives dir -1, span 2e7, and a target of from.pos - 2e7. A zero velocity
    // gives a span of 1 toward +.
    const double dir = p.velocity < 0 ? -1.0 : 1.0;
    p.velocity = std::fabs(p.velocity);
    const double span = std::max(p.velocity * kJogSeconds, 1.0);
    // When velocity * kJogSeconds overflows to infinity, the target is only one unit away in that
    // direction.
    return plan.plan(p, from, from.pos + (std::isfinite(span) ? dir * span : dir));
}

void arm(Axis& a, int32_t to, int32_t from, uint32_t triggerKind, const Entry& trigger,
         const std::vector<EventSpec>& events) {
    a.switchTo = to;
    a.switchFrom = from;
    // Recording startSeq lets switchArmed drop the switch as soon as another start moves startSeq
    // on.
    a.switchSeq = a.startSeq;
    a.lastError = 0;
    armTrigger(a, triggerKind, trigger, events);
}

}  // namespace

int32_t armVelocitySwitch(State& state, uint32_t commandId, const StartEntries& start) {
    const uint32_t tk = start.triggerKind;
    // A switch needs a trigger, so trigger kind 0 is refused before any entry is looked at.
    if (tk == 0) return code::kTriggerType;
    if (int32_t r = checkDuplicates(axesOf(start.entries))) return r;
    const int32_t from = commandId == kStartPosToVel ? int32_t{kOpPos} : int32_t{kOpTrq};
    Plan plan;
    for (const Entry& e : start.entries) {
        // Only velocity entries (kind 0) are taken; every entry is checked before any axis is
        // armed, so a failure leaves every axis unchanged.
        if (e.kind != 0) return rc::kWrongInSize;
        if (int32_t r = checkSource(state, e.axis, from)) return r;
        if (tk == 1) {
            if (int32_t r = checkTrigger(e)) return r;
        }
        // The profile is checked now, not when the trigger fires.
        if (int32_t r = planVelocity(plan, heldProfile(state, e), AxisState{0, 0, 0})) return r;
    }
    for (const Entry& e : start.entries) {
        Axis& a = state.axes[e.axis];
        a.pendingProfile = heldProfile(state, e);
        arm(a, kSwitchToVelocity, from, tk, e, start.events);
    }
    return rc::kOk;
}

int32_t armTorqueSwitch(State& state, uint32_t commandId, const TorqueEntries& start) {
    const uint32_t tk = start.triggerKind;
    if (tk == 0) return code::kTriggerType;
    std::vector<uint32_t> list;
    for (const TorqueEntry& x : start.entries) list.push_back(x.axis);
    if (int32_t r = checkDuplicates(list)) return r;
    // The torque entries and their triggers are parallel lists: trigger k belongs to entry k.
    const int32_t from = commandId == kStartPosToTrq ? int32_t{kOpPos} : int32_t{kOpVelocity};
    for (size_t k = 0; k < start.entries.size(); ++k) {
        const TorqueEntry& x = start.entries[k];
        if (int32_t r = checkSource(state, x.axis, from)) return r;
        if (tk == 1) {
            if (int32_t r = checkTrigger(start.triggers[k])) return r;
        }
        if (int32_t r = state.torque->checkValues(state, x)) return r;
    }
    for (size_t k = 0; k < start.entries.size(); ++k) {
        Axis& a = state.axes[start.entries[k].axis];
        a.switchTrq = start.entries[k];
        arm(a, kSwitchToTorque, from, tk, start.triggers[k], start.events);
    }
    return rc::kOk;
}

int32_t armPositionSwitch(State& state, uint32_t commandId, const StartEntries& start) {
    const uint32_t tk = start.triggerKind;
    if (tk == 0) return code::kTriggerType;
    if (int32_t r = checkDuplicates(axesOf(start.entries))) return r;
    const int32_t from = commandId == kStartVelToPos ? int32_t{kOpVelocity} : int32_t{kOpTrq};
    Plan plan;
    for (const Entry& e : start.entries) {
        if (int32_t r = checkSource(state, e.axis, from)) return r;
        if (tk == 1) {
            if (int32_t r = checkTrigger(e)) return r;
        }
        // The profile and the target are checked now, as a move from rest.
        const Axis& a = state.axes[e.axis];
        // An absolute target has the superimposed offset subtracted so that base plus superimposed
        // motion ends at e.value. The relative check measures from the current position, while
        // fireSwitch measures from the position at firing.
        const double target = e.kind == 0 ? e.value - a.sup.pos : a.st.pos + e.value;
        if (int32_t r = plan.plan(e.profile, AxisState{a.st.pos, 0, 0}, target)) return r;
    }
    for (const Entry& e : start.entries) {
        Axis& a = state.axes[e.axis];
        a.pendingProfile = e.profile;
        a.switchValue = e.value;
        a.switchRelative = e.kind != 0;
        arm(a, kSwitchToPosition, from, tk, e, start.events);
    }
    return rc::kOk;
}

bool switchArmed(const Axis& a) {
    // The switch is live only while no triggered start waits, no new start came after arming, and
    // the axis is still in its source operation or Idle.
    return a.switchTo != 0 && !a.waiting && a.startSeq == a.switchSeq &&
           (a.op == a.switchFrom || a.op == kOpIdle);
}

void fireSwitch(State& state, uint32_t i) {
    Axis& a = state.axes[i];
    const int32_t to = a.switchTo;
    // Clearing switchTo first makes the switch fire once, even when the plan below fails.
    a.switchTo = 0;
    a.paused = a.stopping = a.chainJog = false;
    // The new control starts from where the axis is and how fast it goes.
    const AxisState from{a.st.pos, a.st.vel, a.active ? a.st.acc : 0.0};
    if (to == kSwitchToTorque) {
        a.active = false;
        a.kind = Kind::None;
        a.accFlag = a.decFlag = false;
        // For torque the base plan ends here: the target is held at the current position and the
        // torque module takes over in command mode 2.
        a.target = a.st.pos;
        a.st.acc = 0;
        a.drive->commandMode = 2;
        state.torque->engage(state, a.switchTrq);
        return;
    }
    // Leaving torque control hands the axis back from the torque module before position mode is
    // planned.
    if (a.switchFrom == kOpTrq) state.torque->release(i);
    const bool toPos = to == kSwitchToPosition;
    const double target = a.switchRelative ? from.pos + a.switchValue : a.switchValue - a.sup.pos;
    const int32_t planned = toPos ? a.plan.plan(a.pendingProfile, from, target)
                                  : planVelocity(a.plan, a.pendingProfile, from);
    if (planned != rc::kOk) {
        // If the plan fails, the axis halts with that error and its command is written at once
        // instead of waiting for the next step.
        halt(a, planned);
        state.writeCommand(i);
        return;
    }
    // a.st is replaced only after planning succeeded, so a failed plan never reaches the state.
    a.st = from;
    a.drive->commandMode = 0;
    a.profile = a.pendingProfile;
    a.target = a.plan.target();
    a.startPos = a.st.pos;
    a.kind = toPos ? Kind::Pos : Kind::Jog;
    a.jogTimed = false;
    a.active = true;
    a.op = toPos ? int32_t{kOpPos} : int32_t{kOpVelocity};
    a.detail = toPos ? int32_t{kDetPos} : int32_t{kDetVelocity};
    a.lastError = 0;
    // Moving startSeq on lets a device's wait for a motion start (types 1 and 2) see that this
    // axis started.
    ++a.startSeq;
    refreshProfileStatus(a);
}

}  // namespace zyra::engine::coremotion

// Torque control of module 10 (see torque.h).
#include "torque.h"

#include <algorithm>
#include <cmath>

#include "le.h"
#include "params.h"
#include "result_codes.h"
#include "state.h"
#include "velocity.h"

namespace zyra::engine::coremotion {

namespace {

// Each per-axis parameter is an array of 8-byte doubles at the given field offset, indexed by
// axis.
double param(const State& s, size_t field, uint32_t axis) {
    return le::getF64(s.params.axis.data() + field + 8 * size_t{axis});
}

// The torque within the axis's limits.
double limited(const State& s, uint32_t i, double t) {
    const double mx = param(s, prm::axp::maxTrq, i);
    const double pos = std::min(mx, param(s, prm::axp::positiveTrq, i));
    // The negative limit is stored as a positive magnitude. With maxTrq 10, positiveTrq 12 and
    // negativeTrq 4, the torque is held within [-4, 10].
    const double neg = std::min(mx, param(s, prm::axp::negativeTrq, i));
    return std::clamp(t, -neg, pos);
}

}  // namespace

Torque::Torque() : axes_(new TorqueAxis[kAxes]) {}

Torque::~Torque() = default;

int32_t decodeTorqueEntries(const uint8_t* in, uint32_t inSize, bool triggered, TorqueEntries* out) {
    if (inSize < layout::kCountSize) return rc::kWrongInSize;
    const uint32_t n = le::getU32(in);
    if (n == 0 || n > kAxes) return code::kAxisCount;
    // The size is computed in 64 bits, so a large count cannot wrap around.
    const uint64_t body = 4 + uint64_t{trq::entry} * n;
    if (inSize < body) return rc::kWrongInSize;  // the count promises more than the record holds
    // The trigger kind comes from the first entry, and every entry must carry the same one.
    const uint32_t kind = le::getU32(in + 4 + trq::triggerKind);
    for (uint32_t k = 0; k < n; ++k) {
        if (le::getU32(in + 4 + size_t{trq::entry} * k + trq::triggerKind) != kind) return code::kTriggerType;
    }
    // Kind 0 is only accepted from the untriggered call, and kinds 1 and 2 only from the triggered
    // one.
    if (kind > 2 || (kind == 0) == triggered) return code::kTriggerType;
    // Kind 1 adds one trigger record per entry. Kind 2 adds a single events block for the whole
    // command.
    const uint64_t expected = body + (kind == 1 ? uint64_t{layout::kTriggerSize} * n : 0) +
                              (kind == 2 ? layout::kEventsSize : 0);
    if (inSize != expected) return rc::kWrongInSize;
    out->triggerKind = kind;
    out->entries.assign(n, TorqueEntry{});
    out->triggers.assign(n, Entry{});
    for (uint32_t k = 0; k < n; ++k) {
        const uint8_t* e = in + 4 + size_t{trq::entry} * k;
        TorqueEntry& x = out->entries[k];
        x.kind = le::getU32(e + trq::kind);
        x.axis = le::getU32(e + trq::axis);
        x.torque = le::getF64(e + trq::torque);
        x.hasMaxSpeed = le::getU32(e + trq::hasMaxSpeed) != 0;
        x.maxSpeed = le::getF64(e + trq::maxSpeed);
        x.rampCycles = le::getU32(e + trq::rampCycles);
        x.rampRate = le::getF64(e + trq::rampRate);
        // Each entry's own kind is checked after its fields are read: 0 applies at once, 1 ramps
        // over cycles, 2 ramps at a rate.
        if (x.kind > 2) return rc::kWrongInSize;
        Entry& t = out->triggers[k];
        t.axis = x.axis;
        if (kind == 1) {
            const uint8_t* g = in + body + size_t{layout::kTriggerSize} * k;
            t.trigAxis = le::getI32(g + layout::trg::axis);
            t.trigType = le::getI32(g + layout::trg::type);
            t.trigValue = le::getF64(g + layout::trg::value);
        }
    }
    out->events.clear();
    if (kind == 2) return decodeTriggerEvents(in + body, &out->events);
    return rc::kOk;
}

int32_t Torque::checkValues(State& state, const TorqueEntry& x) const {
    // The load model in step divides by the inertia, so an axis without a positive inertia cannot
    // run torque control.
    if (!(state.machine().description().axes[x.axis].inertia > 0)) return code::kAxisCommandModeNotSupported;
    if (!std::isfinite(x.torque)) return code::kTorqueArgument;
    // A max speed of 0 passes here, and step then leaves the velocity uncapped.
    if (x.hasMaxSpeed && !(std::isfinite(x.maxSpeed) && x.maxSpeed >= 0)) return code::kMaxMotorSpeedOutOfRange;
    if (x.kind == 2 && !(std::isfinite(x.rampRate) && x.rampRate > 0)) return code::kRampRateOutOfRange;
    return rc::kOk;
}

int32_t Torque::start(State& state, const TorqueEntries& start) {
    if (start.triggerKind != 0) return code::kTriggerType;
    std::vector<uint32_t> list;
    for (const TorqueEntry& x : start.entries) list.push_back(x.axis);
    // Duplicates are checked, then every axis, before any axis is engaged, so a refused command
    // changes nothing.
    if (int32_t r = checkDuplicates(list)) return r;
    for (const TorqueEntry& x : start.entries) {
        const Axis& a = state.axes[x.axis];
        if (a.drive->offline) return code::kInvalidAxis;
        if (!a.drive->servoOn) return code::kNotServoOn;
        if (state.estop) return code::kEStopOn;
        if (a.drive->commandMode != 2) return code::kNotTrqMode;
        const bool idle = a.op == kOpIdle && !a.active && !a.waiting && !a.paused;
        // A torque already running on the axis may be retargeted without stopping it first.
        if (!idle && !(a.op == kOpTrq && axes_[x.axis].active)) return code::kNotIdleOrTorque;
        if (int32_t r = checkValues(state, x)) return r;
    }
    for (const TorqueEntry& x : start.entries) {
        state.axes[x.axis].switchTo = 0;  // a new torque replaces a pending switch
        engage(state, x);
    }
    return rc::kOk;
}

void Torque::engage(State& state, const TorqueEntry& x) {
    TorqueAxis& t = axes_[x.axis];
    Axis& a = state.axes[x.axis];
    // Only a first engagement resets the axis's torque state and counts it in running_. A retarget
    // keeps the current torque, so the new ramp starts from it.
    if (!t.active) {
        t = TorqueAxis{};
        t.active = true;
        ++running_;
        a.st.acc = 0;
    }
    t.target = limited(state, x.axis, x.torque);
    const double gap = std::fabs(t.target - t.torque);
    // Kind 1 spreads the gap evenly: a gap of 6 over 3 cycles gives 2 per cycle. Kind 2 uses its
    // rate times the cycle time, and anything else gives 0, which applies the torque at once.
    t.perCycle = x.kind == 1 && x.rampCycles > 0 ? gap / x.rampCycles
                 : x.kind == 2                    ? x.rampRate * state.cycleSeconds
                                                  : 0;
    t.maxSpeed = x.hasMaxSpeed ? x.maxSpeed : maxMotorSpeed(state, x.axis);
    a.lastError = 0;
    ++a.startSeq;
    a.op = kOpTrq;
    a.detail = kDetTrq;
}

void Torque::release(uint32_t axis) {
    TorqueAxis& t = axes_[axis];
    if (!t.active) return;
    t.active = false;
    t.torque = 0;
    --running_;
}

void Torque::step(State& state, bool* movingBefore) {
    const MachineDescription& desc = state.machine().description();
    const double dt = state.cycleSeconds;
    for (uint32_t i = 0; i < kAxes; ++i) {
        TorqueAxis& t = axes_[i];
        if (!t.active) continue;
        Axis& a = state.axes[i];
        movingBefore[i] = true;
        // If op is no longer kOpTrq, another command took the axis, so the torque lets go without
        // touching that command's state.
        if (a.drive->offline || !a.drive->servoOn || state.estop || a.op != kOpTrq) {
            // Servo lost, emergency stop, or a stop took the axis.
            t.active = false;
            t.torque = 0;
            --running_;
            if (a.op == kOpTrq) halt(a, code::kNotServoOn);
            continue;
        }
        // The ramp steps by perCycle until within one step of the target, then snaps onto it.
        if (t.perCycle > 0 && std::fabs(t.target - t.torque) > t.perCycle) {
            t.torque += t.target > t.torque ? t.perCycle : -t.perCycle;
        } else {
            t.torque = t.target;
        }
        const AxisWorld& w = desc.axes[i];
        // The acceleration is (T - b*v) / J. With T = 2, b = 0.5, v = 2 and J = 0.1 it is 10.
        double acc = (t.torque - w.viscousFriction * a.st.vel) / w.inertia;
        double vel = a.st.vel + acc * dt;
        if (t.maxSpeed > 0 && std::fabs(vel) > t.maxSpeed) {
            vel = std::copysign(t.maxSpeed, vel);
            // When the velocity is capped, the acceleration is recomputed from the velocity
            // actually used.
            acc = (vel - a.st.vel) / dt;
        }
        a.st.vel = vel;
        a.st.acc = acc;
        // The position advances by the new velocity, an explicit Euler step.
        a.st.pos += vel * dt;
        a.target = a.st.pos;
        state.writeCommand(i);
    }
}

int32_t Torque::stop(State& state, const std::vector<uint32_t>& list) {
    for (uint32_t i : list) {
        // Every listed axis must be running torque before any of them is stopped.
        if (i >= kAxes || !axes_[i].active) return code::kNotTorqueState;
    }
    for (uint32_t i : list) {
        TorqueAxis& t = axes_[i];
        Axis& a = state.axes[i];
        t.active = false;
        t.torque = 0;
        --running_;
        a.switchTo = 0;  // a stop drops a pending switch
        if (planStop(a.plan, a.st, kDefaultDec, state.cycleSeconds)) {
            a.profile = motion::Profile{};
            a.kind = Kind::Pos;
            a.active = a.stopping = true;
            a.op = kOpStop;
            a.detail = kDetStop;
            refreshProfileStatus(a);
        } else {
            a.st.vel = a.st.acc = 0;
            toIdle(a);
        }
    }
    return rc::kOk;
}

int32_t Torque::limit(State& state, uint32_t id, uint32_t axis, double value, double* out) {
    if (axis >= kAxes) return code::kAxisArgument;
    // Each limit has a get and a set id up to its bound: maximum first, then positive, and
    // negative last.
    const size_t field = id <= kGetMaxTrqLimit ? prm::axp::maxTrq
                         : id <= kGetPositiveTrqLimit ? prm::axp::positiveTrq : prm::axp::negativeTrq;
    uint8_t* p = state.params.axis.data() + field + 8 * size_t{axis};
    // Even ids read the limit and odd ids write it. A negative or non-finite value is refused.
    if (id % 2 == 0) {
        *out = le::getF64(p);
        return rc::kOk;
    }
    if (!std::isfinite(value) || value < 0) {
        return id == kSetMaxTrqLimit ? code::kMaxTorqueLimitOutOfRange : code::kTorqueArgument;
    }
    le::putF64(p, value);
    return rc::kOk;
}

void publishTorque(const State& state, uint32_t i, uint8_t* b) {
    const TorqueAxis& t = state.torque->axis(i);
    if (!t.active) return;
    le::putF64(b + layout::ax::torqueCmd, t.torque);
    // The commanded torque is also published as the actual torque.
    le::putF64(b + layout::ax::actualTorque, t.torque);
}

}  // namespace zyra::engine::coremotion

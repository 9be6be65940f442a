// Module 10's start triggers (see triggers.h).
#include "triggers.h"

#include <algorithm>
#include <cmath>

#include "result_codes.h"
#include "switches.h"

namespace zyra::engine::coremotion {

using motion::AxisState;
using motion::Plan;
using motion::Profile;

namespace {

bool finite(double v) { return std::isfinite(v); }

bool passed(double from, double to, double at) {
    return (from < at && to >= at) || (from > at && to <= at);
}

}  // namespace

// Such a move never turns round, so the distance it has covered grows with
// time and bisection finds the time to well below a nanosecond.
double msAtDistanceLeft(const Plan& p, double left) {
    const double total = p.totalTime();
    const double dist = p.totalDistance();
    if (!(left > 0)) return total * 1000.0;
    if (!(left < dist)) return 0.0;
    const double x0 = p.at(0.0).pos;
    double lo = 0.0, hi = total;
    for (int k = 0; k < 64 && hi - lo > 1e-12; ++k) {
        const double mid = 0.5 * (lo + hi);
        if (dist - std::fabs(p.at(mid).pos - x0) <= left) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return hi * 1000.0;
}

int32_t checkTrigger(const Entry& e) {
    if (e.trigAxis < 0 || e.trigAxis >= static_cast<int32_t>(kAxes)) {
        return code::kTriggerAxis;
    }
    if (e.trigType < 0 || e.trigType > 7) return code::kTriggerType;
    if (!finite(e.trigValue) || (e.trigType != 2 && e.trigValue < 0)) return code::kTriggerValue;
    return rc::kOk;
}

void armTrigger(Axis& a, uint32_t kind, const Entry& e,
                const std::vector<EventSpec>& events) {
    a.triggerKind = static_cast<int>(kind);
    a.trigAxis = e.trigAxis;
    a.trigType = e.trigType;
    a.trigValue = e.trigValue;
    a.numEvents = static_cast<uint32_t>(events.size());
    std::copy(events.begin(), events.end(), a.events);
    a.staggerValue = std::nan("");  // the staggered-distance time belongs to the old move
}


namespace {

// A bit input of a trigger event (functions 0-23): an I/O bit of the input
// or output image, an M bit of user memory, or a register (non-zero: on).
// The two-input functions invert each input by its own flag, then combine
// them; the one-input ones are inverted afterwards like every input.
bool bitInput(Machine& m, const EventSpec& ev) {
    auto read = [&](uint32_t k) -> bool {
        if (ev.fn < 8) {
            const uint8_t* image = ev.fromOutputs[k] ? m.outputs() : m.inputs();
            return (image[ev.byteAddr[k]] >> ev.bitAddr[k]) & 1u;
        }
        if (ev.fn < 16) return (m.userMemory()[ev.byteAddr[k]] >> ev.bitAddr[k]) & 1u;
        return m.reg(ev.byteAddr[k]) != 0;
    };
    const uint32_t op = static_cast<uint32_t>(ev.fn) % 8;
    if (op == 0) return read(0);
    if (op == 1) return !read(0);
    const bool a = read(0) != ev.invert, b = read(1) != ev.invert2;
    switch (op) {
        case 2: return a || b;
        case 3: return a && b;
        case 4: return a != b;
        case 5: return !(a && b);
        case 6: return !(a || b);
        default: return a == b;  // 7: xnor
    }
}

}  // namespace

void evaluateTriggers(State& state) {
    auto& axes = state.axes;
    const uint64_t cycles = state.cycles;
    const double cycleSeconds = state.cycleSeconds;
    auto remainingMs = [&](uint32_t b) { return axes[b].pRemaining; };
    for (uint32_t i = 0; i < kAxes; ++i) {
        Axis& a = axes[i];
        if (a.switchTo != 0 && !switchArmed(a)) a.switchTo = 0;  // its motion was replaced
        const bool switching = a.switchTo != 0;
        if (!a.waiting && !switching) continue;
        // The duration of the waiting move itself [ms], for the completion
        // triggers; a switch to velocity or torque has no end, like a jog.
        const bool endless = a.pendingJog || switching;
        const double ownMs = endless ? 0.0 : profileMs(a.plan.totalTime());
        bool fire = false;
        // The waiting move's time [ms] at which value of its distance is left
        // (a jog has no end: 0, like its duration).
        auto staggerAt = [&](double value) -> double {
            if (endless) return 0.0;
            if (!(a.staggerValue == value)) {
                a.staggerValue = value;
                a.staggerMs = msAtDistanceLeft(a.plan, value);
            }
            return a.staggerMs;
        };
        auto timeCond = [&](int32_t type, uint32_t b, double value) -> bool {
            const Axis& t = axes[b];
            const double pos = t.st.pos + t.sup.pos;
            switch (type) {
                case 0: return remainingMs(b) <= value;                 // remaining time
                case 1: return t.pDistRemaining <= value;               // remaining distance
                case 2: return remainingMs(b) <= ownMs;                 // same-time completion
                case 3: return t.pCompleted >= value;                   // completed time
                case 4: return t.pDistCompleted >= value;               // completed distance
                // Staggered completions: the waiting move ends after the
                // trigger axis's, so that when that one ends the waiting move
                // still has value ms (5) or value u (6) to go; a stagger of the
                // whole move or more starts it when the trigger axis ends.
                case 5: return remainingMs(b) <= std::max(0.0, ownMs - value);
                case 6: return remainingMs(b) <= staggerAt(value);
                case 7: return std::fabs(t.target + t.sup.pos - pos) <= value;  // to target
                default: return false;
            }
        };
        if (a.triggerKind == 1) {
            fire = timeCond(a.trigType, static_cast<uint32_t>(a.trigAxis), a.trigValue);
        } else {
            for (uint32_t e = 0; e < a.numEvents && !fire; ++e) {
                const EventSpec& ev = a.events[e];
                if (ev.fn < 24) {
                    const bool c = bitInput(state.machine(), ev);
                    fire = ev.fn % 8 < 2 && ev.invert ? !c : c;
                    continue;
                }
                const Axis& t = axes[ev.axis];
                const double pos = t.st.pos + t.sup.pos;
                const double vel = t.st.vel + t.sup.vel;
                bool c = false;
                switch (ev.fn) {
                    case 24: {  // equal position: reached or passed, by direction
                        const bool up = pos > t.prevPos, down = pos < t.prevPos;
                        bool dirOk = !((up && ev.disablePositive) || (down && ev.disableNegative));
                        bool at = ev.enableTolerance ? std::fabs(pos - ev.value) <= ev.tolerance
                                                     : pos == ev.value;
                        c = dirOk && (at || passed(t.prevPos, pos, ev.value));
                        break;
                    }
                    case 25: c = pos > ev.value; break;
                    case 26: c = pos < ev.value; break;
                    case 27: {
                        const double v = ev.enableUnsigned ? std::fabs(vel) : vel;
                        c = ev.enableTolerance ? std::fabs(v - ev.value) <= ev.tolerance : v == ev.value;
                        break;
                    }
                    case 28: c = (ev.enableUnsigned ? std::fabs(vel) : vel) > ev.value; break;
                    case 29: c = (ev.enableUnsigned ? std::fabs(vel) : vel) < ev.value; break;
                    case 30:  // torque: the simulated drives give none
                        c = ev.enableTolerance ? std::fabs(ev.value) <= ev.tolerance : ev.value == 0.0;
                        break;
                    case 31: c = 0.0 > ev.value; break;
                    case 32: c = 0.0 < ev.value; break;
                    case 33: c = timeCond(0, ev.axis, ev.value); break;
                    case 34: c = timeCond(1, ev.axis, ev.value); break;
                    case 35: c = timeCond(2, ev.axis, 0); break;
                    case 36: c = timeCond(3, ev.axis, ev.value); break;
                    case 37: c = timeCond(4, ev.axis, ev.value); break;
                    case 38: c = timeCond(5, ev.axis, ev.value); break;
                    case 39: c = timeCond(6, ev.axis, ev.value); break;
                    case 40: c = timeCond(7, ev.axis, ev.value); break;
                    case 41: c = t.op == kOpIdle && !t.waiting; break;
                    case 42: c = 0.0 > ev.value; break;  // no following error here
                    default: break;
                }
                const bool invertible = ev.fn != 35 && ev.fn != 38 && ev.fn != 39;
                if (invertible && ev.invert) c = !c;
                fire = c;
            }
        }
        if (!fire) continue;
        if (switching) {
            fireSwitch(state, i);
            state.writeCommand(i);
            continue;
        }
        a.waiting = false;
        ++a.startSeq;
        if (a.pendingJog) {
            Profile jp = a.pendingProfile;
            const double dir = jp.velocity < 0 ? -1.0 : 1.0;
            jp.velocity = std::fabs(jp.velocity);
            AxisState from = a.active ? a.st : AxisState{a.st.pos, 0, 0};
            const int32_t planned =
                a.plan.plan(jp, from, from.pos + dir * std::max(jp.velocity * kJogSeconds, 1.0));
            if (planned != 0) {
                halt(a, planned);
                state.writeCommand(i);  // halted: the command changed
                continue;
            }
            a.profile = a.pendingProfile;
            a.target = a.plan.target();
            a.kind = Kind::Jog;
            a.chainJog = false;
            a.jogTimed = a.pendingTimed;
            a.jogStopAt = cycles + static_cast<uint64_t>(std::ceil(a.pendingRunMs / (cycleSeconds * 1000.0)));
            a.op = kOpJog;
            a.detail = kDetJog;
        } else {
            a.op = kOpPos;
            a.detail = kDetPos;
        }
        a.active = true;
        a.stopping = false;
    }
}

}  // namespace zyra::engine::coremotion

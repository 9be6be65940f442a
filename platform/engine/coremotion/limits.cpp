// Soft limits and limit switches of the simulated axes (State::checkLimits),
// after each axis's step, with the reactions of the limit parameters.
//
// Soft limits (softLimitType, or the positive/negative types when it is 6):
// the command never passes an active soft limit. In the cycle a move would
// pass it, the command is held at the limit and the motion ends there
// (Idle; the servo drops for the ServoOff types); the status shows
// positiveSoftLimit/negativeSoftLimit while the command is at or beyond it.
//
// Limit switches (lsType ...; positions from the machine description): a
// switch is on at and beyond its position (inverted by its polarity flag).
// While it is on and the axis moves towards it, the reaction of its type
// acts once: ServoOff drops the servo at once; Dec and SlowDec stop with
// lsDec or lsSlowDec (the axis runs on past the switch while it
// decelerates); the DecServoOff types drop the servo when the stop ends.
// None only shows the switch in the status. Moves away from a switch are
// free.
#include <cmath>

#include "homing.h"
#include "le.h"
#include "state.h"

namespace zyra::engine::coremotion {

namespace {

bool dropsServo(int32_t type) {
    return type == kLimitServoOff || type == kLimitDecServoOff || type == kLimitSlowDecServoOff;
}

// Stops the motion with dec (the superimposed part too).
void limitStop(Axis& a, double dec, double cycleSeconds) {
    a.chainJog = false;
    a.waiting = false;
    if (a.supActive && !planStop(a.supPlan, a.sup, dec, cycleSeconds)) {
        a.supActive = false;
        a.sup.vel = a.sup.acc = 0;
    }
    if (!a.active) return;
    a.paused = false;
    if (planStop(a.plan, a.st, dec, cycleSeconds)) {
        a.stopping = true;
        a.op = kOpStop;
        a.detail = kDetStop;
    } else {
        a.active = false;
        a.st.vel = a.st.acc = 0;
        toIdle(a);
    }
}

}  // namespace

void State::checkLimits(uint32_t i) {
    Axis& a = axes[i];
    LimitStatus& l = limits[i];
    const AxisSettings& s = params.settings(i);
    if (a.drive->offline) return;
    const double vel = a.st.vel + a.sup.vel;
    const bool moving = a.active || a.supActive;

    // Soft limits: the command stays inside them.
    const double pos = a.st.pos + a.sup.pos;
    auto hold = [&](double limit, int32_t type) {
        a.st.pos = limit - a.sup.pos;
        halt(a, 0);
        a.target = a.st.pos;
        if (dropsServo(type)) a.drive->servoOn = false;
    };
    if (s.positiveSoft != kLimitNone && pos > s.softPositive && moving && vel > 0) {
        hold(s.softPositive, s.positiveSoft);
    } else if (s.negativeSoft != kLimitNone && pos < s.softNegative && moving && vel < 0) {
        hold(s.softNegative, s.negativeSoft);
    }
    const double now = a.st.pos + a.sup.pos;
    l.positiveSoft = s.positiveSoft != kLimitNone && now >= s.softPositive;
    l.negativeSoft = s.negativeSoft != kLimitNone && now <= s.softNegative;

    // Limit switches of the machine.
    const AxisWorld& w = machine_.description().axes[i];
    // The switches sit in the world: the home offset moves the axis's
    // coordinates against them (homing.h); a homing run reacts to them itself.
    const double world = now + homing->offset(i);
    const bool homingRun = homing->axis(i).active;
    l.positiveLS = w.hasPosLimit && ((world >= w.posLimit) != s.invertPositiveLS);
    l.negativeLS = w.hasNegLimit && ((world <= w.negLimit) != s.invertNegativeLS);
    auto react = [&](int32_t type) {
        if (type == kLimitNone || a.stopping) return;
        if (type == kLimitServoOff) {
            halt(a, 0);
            a.target = a.st.pos;
            a.drive->servoOn = false;
            return;
        }
        const bool slow = type == kLimitSlowDec || type == kLimitSlowDecServoOff;
        limitStop(a, slow ? s.lsSlowDec : s.lsDec, cycleSeconds);
        l.servoOffAtRest = dropsServo(type);
    };
    if (!homingRun && moving && vel > 0 && l.positiveLS) react(s.positiveLS);
    if (!homingRun && moving && vel < 0 && l.negativeLS) react(s.negativeLS);
    if (l.servoOffAtRest && !a.active && !a.supActive) {
        l.servoOffAtRest = false;
        halt(a, 0);
        a.drive->servoOn = false;
    }
}

namespace {

// Encoder counts of a position: pos / axisUnit * numerator / denominator,
// negated for polarity 1, wrapped into one turn in single-turn mode.
int32_t encoderCounts(const AxisSettings& s, double pos) {
    double counts = pos / s.axisUnit * s.gearNumerator / s.gearDenominator;
    if (s.polarity == 1) counts = -counts;
    counts = std::round(counts);
    if (s.singleTurn && s.singleTurnCount > 0) {
        const double turn = static_cast<double>(s.singleTurnCount);
        counts = std::fmod(counts, turn);
        if (counts < 0) counts += turn;
    }
    if (!std::isfinite(counts)) return 0;
    counts = std::fmax(-2147483648.0, std::fmin(2147483647.0, counts));
    return static_cast<int32_t>(counts);
}

}  // namespace

void publishParams(const State& state, uint32_t i, double cmdPos, double fbPos, uint8_t* b) {
    namespace X = layout::ax;
    const LimitStatus& l = state.limits[i];
    b[X::limitSwitches + 0] = l.positiveLS;
    b[X::limitSwitches + 1] = l.negativeLS;
    b[X::limitSwitches + 6] = l.positiveSoft;
    b[X::limitSwitches + 7] = l.negativeSoft;
    const AxisSettings& s = state.params.settings(i);
    le::putI32(b + X::encoderCommand, encoderCounts(s, cmdPos));
    le::putI32(b + X::encoderFeedback, encoderCounts(s, fbPos));
}

}  // namespace zyra::engine::coremotion

// Homing of module 10 (see homing.h).
#include "homing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "le.h"
#include "params.h"
#include "result_codes.h"
#include "state.h"

namespace zyra::engine::coremotion {

using motion::AxisState;
using motion::Plan;
using motion::Profile;

namespace {

// The HomeParam fields homing reads.
struct HomeCfg {
    // type picks the search sequence that start builds; dir is +1 or -1 and multiplies the
    // direction of every search phase.
    int32_t type = 0;
    double dir = 1;
    double slowV = 0, slowA = 0, slowD = 0, fastV = 0, fastA = 0, fastD = 0;
    double shiftV = 0, shiftA = 0, shiftD = 0, shiftDist = 0;
    bool invertHS = false, pause = false;
    double homePos = 0;
};

// Reads axis i's record from the home-parameter group of the system image (group base plus size
// times i) at fixed byte offsets; dir becomes -1 only when the int at offset 4 equals 1, and any
// other value gives +1.
HomeCfg readCfg(const State& s, uint32_t i) {
    const uint8_t* h = s.params.system.data() + prm::kGroup[prm::kHome].imageBase +
                       prm::kGroup[prm::kHome].size * i;
    HomeCfg c;
    c.type = le::getI32(h + 0);
    c.dir = le::getI32(h + 4) == 1 ? -1.0 : 1.0;
    c.slowV = le::getF64(h + 8);
    c.slowA = le::getF64(h + 16);
    c.slowD = le::getF64(h + 24);
    c.fastV = le::getF64(h + 32);
    c.fastA = le::getF64(h + 40);
    c.fastD = le::getF64(h + 48);
    c.shiftV = le::getF64(h + 64);
    c.shiftA = le::getF64(h + 72);
    c.shiftD = le::getF64(h + 80);
    c.shiftDist = le::getF64(h + 88);
    c.invertHS = h[96] != 0;
    c.pause = h[105] != 0;
    c.homePos = le::getF64(h + 136);
    return c;
}

// A trapezoidal profile from the given velocity, acceleration and deceleration; the other Profile
// fields keep their defaults.
Profile profileOf(double v, double acc, double dec, double cycleSeconds) {
    Profile p;
    p.type = motion::kTrapezoidal;
    p.velocity = v;
    p.acc = acc;
    p.dec = dec;
    p.cycleTime = cycleSeconds;
    return p;
}

// Rejects NaN, infinities, zero and negatives.
bool positive(double v) { return std::isfinite(v) && v > 0; }

// The switch reads on at or beyond w.homeSwitch, flipped by invertHS; an axis without a switch
// always reads off. With homeSwitch 10 and no invert, x 10 is on and x 9.99 off; with invert the
// two swap.
bool hsOn(const AxisWorld& w, const HomeCfg& c, double x) {
    return w.hasHomeSwitch && ((x >= w.homeSwitch) != c.invertHS);
}

// Encoder counts of a status position, unrounded.
double counts(const State& s, uint32_t i, double pos) {
    // Example: pos 2.5 with axisUnit 0.001 and gear 2/1 gives 2.5 / 0.001 * 2 / 1 = 5000 counts.
    const AxisSettings& st = s.params.settings(i);
    return pos / st.axisUnit * st.gearNumerator / st.gearDenominator;
}

// Indexes into HomeAxis::data; homeData publishes 11 of these doubles per axis, and start zeroes
// them all.
enum Data : size_t { kDistHSToZ = 0, kDistLSToZ = 1, kLatchedZ = 3, kLatchedLS = 4, kLatchedHS = 5, kLatchedFirstHS = 6 };

}  // namespace

// One HomeAxis per axis, indexed directly by axis number.
Homing::Homing() : axes_(new HomeAxis[kAxes]) {}

Homing::~Homing() = default;

/* ---- commands ---- */

int32_t Homing::start(State& state, const std::vector<uint32_t>& list) {
    // Two passes: the first checks every listed axis and returns at the first failure, so no axis
    // starts unless all pass; the second builds the phases and starts each axis.
    int32_t r = checkDuplicates(list);
    if (r) return r;
    const MachineDescription& desc = state.machine().description();
    for (uint32_t i : list) {
        const Axis& a = state.axes[i];
        if (a.drive->offline) return code::kInvalidAxis;
        if (!a.drive->servoOn) return code::kNotServoOn;
        if (state.estop) return code::kEStopOn;
        if (a.drive->commandMode != 0) return code::kNotPosMode;
        // The axis must be fully idle: no operation, no motion, wait, pause or superimposed move,
        // and no homing run already going.
        if (a.op != kOpIdle || a.active || a.waiting || a.paused || a.supActive || axes_[i].active) {
            return code::kNotIdleOrPos;
        }
        const HomeCfg c = readCfg(state, i);
        const AxisWorld& w = desc.axes[i];
        const int32_t t = c.type;
        // The order of these tests decides the answer: touch-probe types, then limit-switch types,
        // then anything outside 0..16.
        if (t == 12 || t == 13) return code::kTouchProbeDetectionUnsupported;
        if (t == 10 || t == 11 || t == 15 || t == 16) return code::kLimitSwitchDetectionUnsupported;
        if (t >= 17 || t < 0) return rc::kNotSupported;
        // Type 0 uses no sensor, so its run is only the final shift.
        const bool usesHS = t >= 2 && t <= 8;
        const bool usesZ = t == 1 || t == 4 || t == 5 || t == 7 || t == 8 || t == 9;
        const bool usesLS = t == 9 || t == 14;
        if (usesHS && !w.hasHomeSwitch) return code::kHomeSwitchDetectionUnsupported;
        // Only the limit switch in the search direction must exist: dir > 0 needs the positive
        // one.
        if (usesLS && !(c.dir > 0 ? w.hasPosLimit : w.hasNegLimit)) return code::kLimitSwitchDetectionUnsupported;
        if (usesZ && !(w.zPulseSpacing > 0)) return code::kZPulseDetectionUnsupported;
        // All three speed sets are checked, even those a type does not use.
        if (!positive(c.slowV) || !positive(c.fastV) || !positive(c.shiftV)) return code::kVelocityArgument;
        if (!positive(c.slowA) || !positive(c.fastA) || !positive(c.shiftA)) return code::kAccArgument;
        if (!positive(c.slowD) || !positive(c.fastD) || !positive(c.shiftD)) return code::kDecArgument;
        if (!std::isfinite(c.shiftDist) || !std::isfinite(c.homePos)) return code::kPositionArgument;
    }
    for (uint32_t i : list) {
        HomeAxis& h = axes_[i];
        Axis& a = state.axes[i];
        const HomeCfg c = readCfg(state, i);
        const AxisWorld& w = desc.axes[i];
        const double d = c.dir;
        // x is in homing's world coordinates: the status position plus the offset left by earlier
        // homing and setPosition.
        const double x = a.st.pos + h.offset;
        using P = HomePhase;
        std::vector<HomePhase> ph;
        const bool on = hsOn(w, c, x);
        const int32_t t = c.type;
        // Example: type 5 starting on the switch with d = +1 gives HSOff at -1 (fast), HSOn at +1
        // (fast), ZPulse at -1 (slow), then Shift.
        if (t >= 2 && t <= 5) {
            if (on) ph.push_back({P::HSOff, kHsHSClearReverse, -d, true});
            ph.push_back({P::HSOn, kHsHSSearch, d, true});
            if (t == 3) {
                ph.push_back({P::HSOff, kHsHSFallingEdgeSearchReverse, -d, false});
                ph.push_back({P::HSOn, kHsSecondHSSearch, d, false});
            }
            if (t == 4) ph.push_back({P::ZPulse, kHsHSAndZPulseSearch, d, false});
            if (t == 5) ph.push_back({P::ZPulse, kHsZPulseSearchReverse, -d, false});
        } else if (t >= 6 && t <= 8) {
            if (!on) ph.push_back({P::HSOn, kHsHSSearch, d, true});
            ph.push_back({P::HSOff, kHsHSOffSearch, d, false});
            if (t == 7) ph.push_back({P::ZPulse, kHsHSOffSearch + 2, d, false});
            if (t == 8) ph.push_back({P::ZPulse, kHsZPulseSearchReverse, -d, false});
        } else if (t == 1) {
            ph.push_back({P::ZPulse, kHsZPulseSearch, d, false});
        } else if (t == 9 || t == 14) {
            ph.push_back({P::LS, kHsLSSearch, d, true});
            if (t == 9) ph.push_back({P::ZPulse, kHsZPulseSearchReverse, -d, false});
        }
        // Every run ends in the Shift phase, which moves shiftDist from the last found reference.
        ph.push_back({P::Shift, kHsHomeShift, d, false});
        h.phases = std::move(ph);
        h.phase = 0;
        h.active = true;
        h.paused = h.cancelling = false;
        h.done = false;
        h.error = kHeNone;
        // Replaced by each found edge in step; the shift and the latched distances are measured
        // from it.
        h.reference = x;  // CurrentPos: where it stands
        // kLatchedFirstHS relies on 0 meaning nothing latched yet in this run.
        std::fill(std::begin(h.data), std::end(h.data), 0.0);
        // finish decrements running_ only for an active axis, so each start is matched by one
        // decrement.
        ++running_;
        a.lastError = 0;
        ++a.startSeq;
        a.op = kOpHome;
        a.detail = kDetHome;
        // For type 0, startPhase can complete at once when the shift target is where the axis
        // already rests.
        startPhase(state, i);
    }
    return rc::kOk;
}

// Plans the current phase from the axis's present state, carrying velocity and acceleration over
// only while the axis is moving, so a new phase can begin mid-motion.
int32_t Homing::startPhase(State& state, uint32_t i) {
    HomeAxis& h = axes_[i];
    Axis& a = state.axes[i];
    const HomeCfg c = readCfg(state, i);
    const HomePhase& p = h.phases[h.phase];
    h.state = p.homeState;
    Plan& plan = a.plan;
    Profile prof;
    double target;
    const AxisState from{a.st.pos, a.active ? a.st.vel : 0.0, a.active ? a.st.acc : 0.0};
    if (p.what == HomePhase::Shift) {
        prof = profileOf(c.shiftV, c.shiftA, c.shiftD, state.cycleSeconds);
        // The target is reference + shiftDist in world coordinates, turned back into status
        // coordinates. Example: reference 50, shiftDist 5, offset 20 gives 35.
        target = h.reference + c.shiftDist - h.offset;
        if (target == from.pos && from.vel == 0) {
            complete(state, i);
            return rc::kOk;
        }
    } else {
        prof = p.fast ? profileOf(c.fastV, c.fastA, c.fastD, state.cycleSeconds)
                      : profileOf(c.slowV, c.slowA, c.slowD, state.cycleSeconds);
        // A search has no known end, so it aims a distance ahead in dir: velocity times
        // kJogSeconds, but never under 1 unit; step replans when the edge is found.
        target = from.pos + p.dir * std::max(prof.velocity * kJogSeconds, 1.0);
    }
    // A planner failure ends the homing run with no home error and halts the axis with the
    // planner's code.
    if (int32_t r = plan.plan(prof, from, target)) {
        finish(state, i, kHeNone);
        halt(a, r);
        return r;
    }
    // The axis now runs as a position move marked as homing, which step watches each cycle.
    takePlan(a, plan, prof);
    a.kind = Kind::Pos;
    a.active = true;
    a.stopping = a.paused = a.chainJog = a.waiting = false;
    a.op = kOpHome;
    a.detail = kDetHome;
    refreshProfileStatus(a);
    return rc::kOk;
}

// Guarded by h.active, so a second call does nothing; the axis goes idle only if homing still owns
// it and it has stopped.
void Homing::finish(State& state, uint32_t i, int32_t error) {
    HomeAxis& h = axes_[i];
    if (!h.active) return;
    h.active = h.paused = h.cancelling = false;
    h.state = kHsIdle;
    h.error = error;
    h.phases.clear();
    --running_;
    Axis& a = state.axes[i];
    if (a.op == kOpHome && !a.active) toIdle(a);
}

// The offset makes the world point reference + shiftDist read as homePos. Example: reference 50,
// shiftDist 5, homePos 0 gives offset 55; status 0 plus 55 is world 55.
void Homing::complete(State& state, uint32_t i) {
    HomeAxis& h = axes_[i];
    Axis& a = state.axes[i];
    const HomeCfg c = readCfg(state, i);
    h.offset = h.reference + c.shiftDist - c.homePos;
    a.st = AxisState{c.homePos, 0, 0};
    a.target = a.prevPos = c.homePos;
    a.active = false;
    h.done = true;
    finish(state, i, kHeNone);
    state.writeCommand(i);
}

// All listed axes must be homing and paused before any resumes; step has already advanced h.phase,
// so this plans the next search.
int32_t Homing::resume(State& state, const std::vector<uint32_t>& list) {
    for (uint32_t i : list) {
        if (!axes_[i].active || !axes_[i].paused) return code::kNotPausedDuringHoming;
    }
    for (uint32_t i : list) {
        axes_[i].paused = false;
        startPhase(state, i);
    }
    return rc::kOk;
}

// An axis that can be brought to a planned stop with fastD keeps homing in cancelling state until
// step sees it at rest; otherwise it stops at once.
int32_t Homing::cancel(State& state, const std::vector<uint32_t>& list) {
    for (uint32_t i : list) {
        if (!axes_[i].active) return code::kNotHomeState;
    }
    for (uint32_t i : list) {
        HomeAxis& h = axes_[i];
        Axis& a = state.axes[i];
        const HomeCfg c = readCfg(state, i);
        h.paused = false;
        if (a.active && planStop(a.plan, a.st, c.fastD, state.cycleSeconds)) {
            h.cancelling = true;
            h.state = kHsCancel;
            refreshProfileStatus(a);
        } else {
            a.active = false;
            a.st.vel = a.st.acc = 0;
            finish(state, i, kHeNone);
        }
    }
    return rc::kOk;
}

// Moves the coordinates, not the axis. Example: status 10 with offset 0, set to 3, gives offset 7,
// and 3 + 7 is still world 10.
int32_t Homing::setPosition(State& state, uint32_t i, double pos) {
    if (i >= kAxes) return code::kAxisArgument;
    Axis& a = state.axes[i];
    if (a.drive->offline) return code::kInvalidAxis;
    if (a.op != kOpIdle || a.active || a.waiting || a.paused || a.supActive) return code::kNotIdleOrPos;
    if (!std::isfinite(pos)) return code::kPositionArgument;
    // The axis stays where it is in the world; its coordinates move.
    axes_[i].offset += a.st.pos - pos;
    a.st.pos = a.target = a.prevPos = pos;
    state.writeCommand(i);
    return rc::kOk;
}

// Sets the flag without checking the axis's state.
int32_t Homing::setDone(uint32_t i, bool done) {
    if (i >= kAxes) return code::kAxisArgument;
    axes_[i].done = done;
    return rc::kOk;
}

// Only validates; it changes no state.
int32_t Homing::commandToFeedback(State& state, uint32_t i, double change) {
    if (i >= kAxes) return code::kAxisArgument;
    if (!std::isfinite(change) || change < 0) return code::kPosChangePerCycleOutOfRange;
    const Axis& a = state.axes[i];
    if (a.drive->offline) return code::kInvalidAxis;
    if (a.op != kOpIdle || a.active) return code::kNotIdleOrPos;
    // The simulated feedback is the command: there is no gap to close.
    return rc::kOk;
}

// 11 doubles per axis from data, each axis at a stride of kHomeDataAxis bytes.
void Homing::homeData(uint8_t* out) const {
    for (uint32_t i = 0; i < kAxes; ++i) {
        for (uint32_t k = 0; k < 11; ++k) le::putF64(out + kHomeDataAxis * i + 8 * k, axes_[i].data[k]);
    }
}

/* ---- the cycle ---- */

void Homing::step(State& state, bool* movingBefore) {
    const MachineDescription& desc = state.machine().description();
    for (uint32_t i = 0; i < kAxes; ++i) {
        HomeAxis& h = axes_[i];
        if (!h.active) continue;
        Axis& a = state.axes[i];
        movingBefore[i] = true;
        // Any of these ends the run with no home error; the motion itself is left as it is.
        if (a.drive->offline || !a.drive->servoOn || state.estop || a.op == kOpStop) {
            // The servo dropped, the emergency stop or a stop command: the run ends.
            finish(state, i, kHeNone);
            continue;
        }
        // A paused or cancelling axis only keeps its homing op; a cancel finishes once the axis
        // has stopped.
        if (h.cancelling || h.paused) {
            if (!a.active && h.cancelling) {
                finish(state, i, kHeNone);
                continue;
            }
            a.op = kOpHome;
            a.detail = kDetHome;
            continue;
        }
        const HomeCfg c = readCfg(state, i);
        const AxisWorld& w = desc.axes[i];
        const HomePhase& p = h.phases[h.phase];
        // Only the current position adds the superimposed part; along means this cycle moved in
        // the phase's direction, and only then is an edge sought.
        const double prev = a.prevPos + h.offset, x = a.st.pos + a.sup.pos + h.offset;
        const double dx = x - prev;
        const bool along = dx * p.dir > 0;
        // The shift completes once its planned move has ended.
        if (p.what == HomePhase::Shift) {
            if (!a.active) {
                complete(state, i);
            } else {
                a.op = kOpHome;
                a.detail = kDetHome;
            }
            continue;
        }
        // A limit switch in the way of a search that does not look for it.
        const bool intoPos = w.hasPosLimit && dx > 0 && prev < w.posLimit && x >= w.posLimit;
        const bool intoNeg = w.hasNegLimit && dx < 0 && prev > w.negLimit && x <= w.negLimit;
        bool found = false;
        double ref = 0;
        if (p.what == HomePhase::LS && along) {
            found = p.dir > 0 ? intoPos : intoNeg;
            ref = p.dir > 0 ? w.posLimit : w.negLimit;
            if (found) h.data[kLatchedLS] = counts(state, i, ref - h.offset);
        } else if ((intoPos || intoNeg) && p.what != HomePhase::LS) {
            const double dec = state.params.settings(i).lsDec;
            if (!planStop(a.plan, a.st, dec, state.cycleSeconds)) {
                a.active = false;
                a.st.vel = a.st.acc = 0;
            }
            a.op = kOpStop;
            a.detail = kDetStop;
            a.stopping = a.active;
            finish(state, i, kHeLSTriggered);
            continue;
        } else if ((p.what == HomePhase::HSOn || p.what == HomePhase::HSOff) && along) {
            const bool want = p.what == HomePhase::HSOn;
            found = hsOn(w, c, prev) != want && hsOn(w, c, x) == want;
            ref = w.homeSwitch;
            if (found) {
                if (h.data[kLatchedFirstHS] == 0) h.data[kLatchedFirstHS] = counts(state, i, ref - h.offset);
                h.data[kLatchedHS] = counts(state, i, ref - h.offset);
            }
        } else if (p.what == HomePhase::ZPulse && along) {
            // Pulses sit at z0 + k*sp; forward takes the last pulse at or below x, found if it
            // lies in (prev, x]. Example: z0 0.5, sp 2, prev 3.9, x 4.6 gives k 2, z 4.5, found.
            const double sp = w.zPulseSpacing, z0 = w.zPulseOffset;
            const double k = p.dir > 0 ? std::floor((x - z0) / sp) : std::ceil((x - z0) / sp);
            const double z = z0 + k * sp;
            found = p.dir > 0 ? (z > prev && z <= x) : (z < prev && z >= x);
            ref = z;
            // Reversing off a switch it found, the first Z pulse clear of it.
            const HomePhase* last = h.phase > 0 ? &h.phases[h.phase - 1] : nullptr;
            // After reversing off a switch, a pulse counts only clear of it: inside the limit, or
            // where the home switch reads off.
            if (found && last && last->dir != p.dir) {
                if (last->what == HomePhase::LS) found = last->dir > 0 ? z < w.posLimit : z > w.negLimit;
                if (last->what == HomePhase::HSOn) found = !hsOn(w, c, z);
            }
            if (found) {
                h.data[kLatchedZ] = counts(state, i, z - h.offset);
                // From the switch the search before found.
                const HomePhase::What before = h.phase > 0 ? h.phases[h.phase - 1].what : HomePhase::Shift;
                if (before == HomePhase::HSOn || before == HomePhase::HSOff) {
                    // Distance from the switch edge found by the phase before to this pulse.
                    h.data[kDistHSToZ] = std::fabs(z - h.reference);
                }
                if (before == HomePhase::LS) h.data[kDistLSToZ] = std::fabs(z - h.reference);
            }
        }
        if (!found) {
            a.op = kOpHome;
            a.detail = kDetHome;
            continue;
        }
        // The found edge becomes the reference for the next phase and for the shift.
        h.reference = ref;
        ++h.phase;
        // The paused state is the phase's state + 1; the axis decelerates with the phase's own
        // deceleration, and resume plans the next phase.
        if (c.pause) {
            // Pauses at rest after every search until Continue (74).
            h.paused = true;
            h.state = p.homeState + 1;
            if (!planStop(a.plan, a.st, p.fast ? c.fastD : c.slowD, state.cycleSeconds)) {
                a.active = false;
                a.st.vel = a.st.acc = 0;
            }
            a.op = kOpHome;
            a.detail = kDetHome;
            continue;
        }
        // The next phase is planned from the moving state, so the axis turns or carries on without
        // first stopping.
        startPhase(state, i);
    }
}

/* ---- status ---- */

void publishHome(const State& state, uint32_t i, uint8_t* b) {
    namespace X = layout::ax;
    // Writes homing status into the axis block b; the switch reading uses the status position with
    // its superimposed part, and a HomeCfg carrying only invertHS, the one field hsOn reads from
    // it.
    const HomeAxis& h = state.homing->axis(i);
    le::putI32(b + X::homeState, h.state);
    le::putI32(b + X::homeError, h.error);
    le::putF64(b + X::homeOffset, h.offset);
    const AxisWorld& w = const_cast<State&>(state).machine().description().axes[i];
    const Axis& a = state.axes[i];
    const bool invert = readCfg(state, i).invertHS;
    HomeCfg c;
    c.invertHS = invert;
    b[X::homeSwitch] = hsOn(w, c, a.st.pos + a.sup.pos + h.offset);
    b[X::homeDone] = h.done;
    b[X::homePaused] = h.paused;
}

}  // namespace zyra::engine::coremotion

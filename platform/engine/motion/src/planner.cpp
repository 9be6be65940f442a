/*
 * From a profile record, a start state and a target to the segments of a
 * Plan: validation, the motion frame, the legs (one, or a stop and a move
 * back), whole-cycle rounding, and the expansion into world segments.
 */
#include <cmath>

#include "change.h"
#include "family.h"
#include "leg.h"
#include "moving_average.h"
#include "time_defined.h"
#include "validate.h"
#include "zyra/motion/plan.h"

namespace zyra::motion::detail {

// Static-only helper: build turns a profile, a start state and a target into legs in a signed
// frame, and expand writes those legs into the Plan's world segments and summary fields.
class PlanWriter {
public:
    static int32_t build(const Profile& profile, const AxisState& from, double target, Plan& out);

private:
    static int32_t expand(const Leg* legs, int nLegs, Plan& out);
    static bool emit(Plan& out, const Leg& leg, const Piece& pc, double& t, double& x, double& v);
};

namespace {

// One leg of a family-based type (everything but ConstantDec and
// ParabolicVelocity). tc > 0: whole cycles (moving average only; the other
// types are rounded by the caller).
Fit buildLeg(const Profile& profile, int32_t base, const Family& fam, double v0, double a0, double vf, double D,
             double tc, Leg& leg) {
    // The fixed-velocity types share one planner and differ by the flag, true for the S variants.
    // The two-velocity types add profile.secondVelocity. Only the default branch passes a0 on.
    switch (base) {
    case kJerkRatioFixedVelocityT: case kJerkLimitedFixedVelocityT:
        return planFixedVelocity(fam, false, v0, vf, D, leg);
    case kJerkRatioFixedVelocityS: case kJerkLimitedFixedVelocityS:
        return planFixedVelocity(fam, true, v0, vf, D, leg);
    case kTwoVelocityTrapezoidal: case kTwoVelocitySCurve: case kTwoVelocityJerkRatio:
        return planTwoVelocity(fam, profile.secondVelocity, v0, vf, D, leg);
    case kTrapezoidalMAT: {
        // Milliseconds to seconds. With tc > 0 the averaging time itself is rounded to whole
        // cycles before the leg is planned.
        double Tm = profile.movingAverageTimeMilliseconds * 1e-3;
        if (tc > 0) Tm = ceilCycles(Tm, tc);
        return planMovingAverage(fam, Tm, v0, vf, D, tc, leg);
    }
    default:
        return planStandard(fam, v0, a0, vf, D, leg);
    }
}

// Sine pieces (w != 0) are classed by the sign of amp, and polynomial pieces by the acceleration
// at mid-piece, a0 + jerk * dur / 2. For example a0 = 2, jerk = -4, dur = 1 gives 0, so Cruise.
SegmentRole roleOf(const Piece& pc) {
    const double mid = pc.w != 0 ? pc.amp : pc.a0 + 0.5 * pc.jerk * pc.dur;
    return mid > 0 ? SegmentRole::Acc : (mid < 0 ? SegmentRole::Dec : SegmentRole::Cruise);
}

}  // namespace

int32_t PlanWriter::build(const Profile& profile, const AxisState& from, double target, Plan& out) {
    if (const int32_t rc = validateProfile(profile)) return rc;
    if (!std::isfinite(from.pos) || !std::isfinite(from.vel) || !std::isfinite(from.acc) || !std::isfinite(target))
        return result::kOtherProfileError;

    const int32_t base = baseProfileType(profile.type);
    const double tc = profile.cycleTime;
    // roundTc is 0 for types that are not cycle dependent, which turns off every rounding step
    // below; out.cycle_ still gets tc for the cycle count.
    const double roundTc = isCycleDependent(profile.type) ? tc : 0;
    // Only a start at rest with no acceleration takes profile.startingVelocity; any other start is
    // a re-plan from the current motion.
    const bool fresh = from.vel == 0 && from.acc == 0;
    // The frame: along the current velocity, or towards the target from rest.
    const double s = from.vel != 0 ? (from.vel > 0 ? 1.0 : -1.0) : (target >= from.pos ? 1.0 : -1.0);
    // Example: pos 10, target 4, at rest gives s = -1 and D = 6. Moving at +2 instead gives s = +1
    // and D = -6, a target behind the motion.
    const double D = s * (target - from.pos);
    double v0 = fresh ? profile.startingVelocity : s * from.vel;
    double a0 = fresh ? 0 : s * from.acc;
    const double vf = profile.endVelocity;

    out = Plan();
    out.type_ = profile.type;
    out.cycle_ = tc;
    out.startPos_ = from.pos;
    out.target_ = target;

    // Already on target at rest gives an empty plan, unless the type or a non-zero start or end
    // velocity requires motion.
    if (fresh && D == 0) {
        if (base == kConstantDec || base == kParabolicVelocity || v0 != 0 || vf != 0)
            return result::kProfileErrorOnTargetPos;
        return expand(nullptr, 0, out);
    }

    // At most three legs: the current one, one after a release that crosses zero velocity, and one
    // after a stop.
    Leg legs[3];
    int nLegs = 1;
    legs[0].sign = s;
    legs[0].x0 = from.pos;

    if (base == kConstantDec || base == kParabolicVelocity) {
        // These types only move forward in the frame, so a target at or behind the start is a
        // usage error.
        if (!(D > 0)) return result::kProfileUsageError;
        const int32_t rc =
            base == kConstantDec
                ? planConstantDec(v0, vf, D, fresh ? roundTc : 0, legs[0])  // a re-plan keeps its velocity
                : planParabolicVelocity(profile.jerkAccRatio, profile.jerkDecRatio,
                                        profile.accTimeMilliseconds * 1e-3, profile.decTimeMilliseconds * 1e-3, v0,
                                        vf, D, roundTc, legs[0]);
        if (rc) return rc;
        return expand(legs, 1, out);
    }

    const Family fam = makeFamily(profile, base);
    Leg* leg = &legs[0];
    double Dl = D;
    if (base == kTrapezoidalMAT) {
        a0 = 0;  // a trapezoid takes any acceleration at once
    } else if (a0 != 0 && (!fam.exactFromAcc || releaseVelocity(fam, v0, a0) < 0)) {
        // Release the acceleration first: always for the shape laws, and for
        // the jerk-optimal law when the release alone turns the axis round.
        Phase release;
        // When releasePhase returns false nothing is pushed, and planning goes on from v0 with a0
        // cleared below.
        if (releasePhase(fam, v0, a0, release)) {
            // The release ends at non-negative frame velocity, so it stays in this leg and the
            // rest is planned from its end.
            if (release.vb >= 0) {
                leg->push(release);
                Dl -= phaseDistance(release);
                v0 = release.vb;
            } else {
                // Split the ramp where the velocity crosses zero; the rest of
                // it starts a leg of the other direction.
                const Piece pc = release.free[0];  // a0 < 0, jerk > 0
                // First root of v0 + a0 t + jerk t^2 / 2 = 0, clamped to [0, dur]; fmax absorbs a
                // slightly negative discriminant from rounding. Example: v0 = 1, a0 = -2, jerk = 2
                // gives disc 0 and ts = 1, where 1 - 2 + 1 = 0.
                const double disc = std::fmax(0.0, pc.a0 * pc.a0 - 2 * pc.jerk * v0);
                const double ts = std::fmin(pc.dur, std::fmax(0.0, (-pc.a0 - std::sqrt(disc)) / pc.jerk));
                Phase first, second;
                first.nFree = second.nFree = 1;
                first.free[0] = Piece{ts, pc.a0, pc.jerk, 0, 0};
                first.T = ts;
                first.va = v0;
                // The remainder is mirrored into the opposite frame. Its starting acceleration
                // -(a0 + jerk ts) and its jerk change sign, and its end velocity -release.vb is
                // positive there.
                second.free[0] = Piece{pc.dur - ts, -(pc.a0 + pc.jerk * ts), -pc.jerk, 0, 0};
                second.T = pc.dur - ts;
                second.vb = -release.vb;
                if (ts > 0) leg->push(first);
                const double xr = phaseDistance(first);
                leg->vEnd = 0;
                Leg& next = legs[nLegs++];
                next.sign = -leg->sign;
                next.x0 = leg->x0 + leg->sign * xr;
                leg = &next;
                if (second.T > 0) leg->push(second);
                // The distance left, Dl - xr, changes sign in the new frame, less what the
                // mirrored part covers. Example: Dl = 5, xr = 1 and a second part of 0.5 give
                // -4.5.
                Dl = -(Dl - xr) - phaseDistance(second);
                v0 = second.vb;
            }
        }
        a0 = 0;
    }
    // Captured before planning: only a leg with no release phase and no split is rounded to cycles
    // later.
    const bool single = nLegs == 1 && leg->n == 0;

    // Planning into a copy leaves any release phase already in *leg untouched when the fit fails.
    Leg trial = *leg;
    const Fit fit = buildLeg(profile, base, fam, v0, a0, vf, Dl, roundTc, trial);
    if (fit == Fit::Ok) {
        *leg = trial;
        if (roundTc > 0 && single && base != kTrapezoidalMAT) {
            // The jerk-limited types round their total time only; the others
            // (and these when that does not apply) every phase.
            const bool totalOnly = base == kJerkLimited || base == kJerkLimitedSCurve ||
                                   base == kJerkLimitedAdvancedS || base == kJerkLimitedFixedVelocityT ||
                                   base == kJerkLimitedFixedVelocityS;
            // Falls back to per-phase rounding when total-only rounding is not the type's rule or
            // roundTotalToCycles returns false.
            if (!(totalOnly && roundTotalToCycles(*leg, Dl, roundTc))) roundToCycles(*leg, Dl, roundTc);
        }
    } else if (fresh) {
        // A fresh move has no stop-and-return fallback; the reason the fit failed picks the code.
        return fit == Fit::TooShortToSpeedUp ? result::kProfileAccelerationIsInvalid
                                             : result::kProfileDecelerationIsInvalid;
    } else {
        trial = *leg;
        // A re-plan that cannot speed up to vf in time first tries planLoweredEnd; any other
        // failure stops and returns.
        if (fit == Fit::TooShortToSpeedUp && planLoweredEnd(fam, v0, a0, vf, Dl, trial)) {
            *leg = trial;
        } else {
            // Stop, then move to the target from rest.
            const double before = leg->distance();
            leg->push(change(fam, v0, a0, 0));
            leg->vEnd = 0;
            const double xs = leg->distance() - before;
            const double D2 = Dl - xs;
            Leg& back = legs[nLegs++];
            // Example: Dl = 3 and a stop taking xs = 5 give D2 = -2, so the return leg points
            // against this leg with Db = 2.
            back.sign = D2 < 0 ? -leg->sign : leg->sign;
            back.x0 = leg->x0 + leg->sign * leg->distance();
            const double Db = std::fabs(D2);
            if (Db > 0) {
                Leg t2 = back;
                // The return leg starts at rest and is never rounded to cycles (tc 0).
                if (buildLeg(profile, base, fam, 0, 0, vf, Db, 0, t2) != Fit::Ok) {
                    t2 = back;
                    if (!planLoweredEnd(fam, 0, 0, vf, Db, t2)) return result::kProfileNullCalculation;
                }
                back = t2;
            }
        }
    }
    return expand(legs, nLegs, out);
}

// Appends one segment, mapping frame values to world by leg.sign. x and v are the frame position
// and velocity carried from piece to piece. Returns false when the segment array is full.
bool PlanWriter::emit(Plan& out, const Leg& leg, const Piece& pc, double& t, double& x, double& v) {
    if (out.nSeg_ == Plan::kMaxSegments) return false;
    Segment& sg = out.seg_[out.nSeg_++];
    sg.t0 = t;
    sg.dur = pc.dur;
    sg.x0 = leg.x0 + leg.sign * x;
    sg.v0 = leg.sign * v;
    sg.a0 = leg.sign * pc.a0;
    sg.j = leg.sign * pc.jerk;
    sg.amp = leg.sign * pc.amp;
    sg.w = pc.w;
    sg.role = roleOf(pc);
    advancePiece(pc, x, v);
    t += pc.dur;
    return true;
}

// Lays the legs end to end in time, then checks every segment and fills the role times, cycle
// count, end velocity, leg count, travelled distance and reversal flag.
int32_t PlanWriter::expand(const Leg* legs, int nLegs, Plan& out) {
    double t = 0;
    for (int l = 0; l < nLegs; ++l) {
        const Leg& leg = legs[l];
        if (l == nLegs - 1) {
            out.clampFrom_ = t;
            out.clampSign_ = leg.sign;
        }
        out.legT0_[l] = t;
        out.legX0_[l] = leg.x0;
        double x = 0, v = leg.n > 0 ? leg.ph[0].va : 0;
        // Moving-average legs are flattened into raw pieces and filtered over maTime; a negative
        // count means failure. The filtered pieces are emitted in place of the phases.
        if (leg.maTime > 0) {
            Piece raw[4 * kMaxPhases], filtered[Plan::kMaxSegments];
            int nr = 0;
            for (int i = 0; i < leg.n; ++i) nr += phasePieces(leg.ph[i], raw + nr);
            const int nf = movingAverage(raw, nr, v, leg.maTime, filtered, Plan::kMaxSegments);
            if (nf < 0) return result::kProfileSetupFailed;
            for (int i = 0; i < nf; ++i)
                if (!emit(out, leg, filtered[i], t, x, v)) return result::kProfileSetupFailed;
            continue;
        }
        for (int i = 0; i < leg.n; ++i) {
            Piece pcs[kMaxPhasePieces];
            const int np = phasePieces(leg.ph[i], pcs);
            v = leg.ph[i].va;  // each phase starts on its exact velocity
            for (int k = 0; k < np; ++k)
                if (!emit(out, leg, pcs[k], t, x, v)) return result::kProfileSetupFailed;
        }
    }
    out.total_ = t;
    // A non-finite value in any segment fails the whole plan; otherwise each duration adds to the
    // sum of its role.
    for (int i = 0; i < out.nSeg_; ++i) {
        const Segment& sg = out.seg_[i];
        if (!std::isfinite(sg.x0) || !std::isfinite(sg.v0) || !std::isfinite(sg.a0) || !std::isfinite(sg.j) ||
            !std::isfinite(sg.amp) || !std::isfinite(sg.dur))
            return result::kProfileNullCalculation;
        switch (sg.role) {
        case SegmentRole::Acc: out.accTime_ += sg.dur; break;
        case SegmentRole::Dec: out.decTime_ += sg.dur; break;
        case SegmentRole::Cruise: out.cruiseTime_ += sg.dur; break;
        }
    }
    if (!std::isfinite(t)) return result::kProfileNullCalculation;
    // The tolerance absorbs division error: t = 0.005 over a cycle of 0.001 may give
    // 5.000000000001, which would otherwise round up to 6.
    const double cycles = t > 0 ? std::ceil(t / out.cycle_ - 1e-9) : 0;
    // A move longer than a cycle count can hold (a tiny velocity or jerk over
    // a long way) overflows like any other computation.
    if (!(cycles < 9.0e18)) return result::kProfileNullCalculation;
    out.nCycles_ = cycles > 0 ? static_cast<int64_t>(cycles) : 0;
    out.endVel_ = nLegs > 0 ? legs[nLegs - 1].sign * legs[nLegs - 1].vEnd : 0;
    out.nLegs_ = nLegs;
    double lastSign = 0;
    out.totalDistance_ = 0;
    // Each leg ends where the next starts and the last one ends at the target, so the absolute
    // spans add up; for example 0 to 5, then back to 3, gives 7. Empty legs still add their span
    // but are ignored for reversal.
    for (int l = 0; l < nLegs; ++l) {
        const double end = l + 1 < nLegs ? legs[l + 1].x0 : out.target_;
        out.totalDistance_ += std::fabs(end - legs[l].x0);
        if (legs[l].n == 0) continue;
        if (lastSign != 0 && legs[l].sign != lastSign) out.reverses_ = true;
        lastSign = legs[l].sign;
    }
    return result::kOk;
}

}  // namespace zyra::motion::detail

namespace zyra::motion {

// Builds into a fresh Plan and assigns it only on success, so a failed call leaves this plan as it
// was.
int32_t Plan::plan(const Profile& profile, const AxisState& from, double target) {
    Plan next;
    const int32_t rc = detail::PlanWriter::build(profile, from, target, next);
    if (rc == result::kOk) *this = next;
    return rc;
}

}  // namespace zyra::motion

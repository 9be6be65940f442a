/*
 * Turns a profile record and its base type into a Family: a velocity-change law, the cruise
 * velocity V, and an up side and a down side. For most types it picks a polynomial or sine Shape
 * for each side. For the time-defined types it turns the acc/dec times into peak accelerations. It
 * then builds each side with ratioSide, which also sets the release jerk. The jerk-limited types
 * skip shapes and store inverse jerks directly through jerkSide, then return early.
 */
#include "family.h"

#include <cmath>

namespace zyra::motion::detail {

Side ratioSide(const Shape& s, double A, double V) {
    Side side;
    side.A = A;
    side.shape = s;
    // f scales every phase of this side: a change by dv lasts f * dv / A.
    side.f = shapeTimeFactor(s);
    // A full change 0 -> V lasts Tfull = f V / A; its falling ramp sets the
    // jerk with which a re-plan releases an acceleration of this side.
    const double tFull = side.f * V / A;
    if (s.kind == Shape::Sine) {
        side.invJblend = tFull / (kPi * A);  // peak jerk of the lobe: A * pi / Tfull
    } else {
        // The falling ramp takes r2 of the full change and drops A to 0. With Tfull = 2 s, r2 =
        // 0.25 and A = 4, the ramp lasts 0.5 s, so invJblend = 0.125 (jerk 8).
        side.invJblend = s.r2 * tFull / A;
    }
    return side;
}

namespace {

Side jerkSide(double A, double jin, double jout) {
    Side side;
    side.A = A;
    side.invJin = 1.0 / jin;
    side.invJout = 1.0 / jout;
    // A release of this side's acceleration uses the jerk at which |acceleration| falls.
    side.invJblend = side.invJout;
    return side;
}

// Peak acceleration that makes a full change 0 -> V last t [s] with shape s.
double peakForTime(const Shape& s, double V, double t) { return shapeTimeFactor(s) * V / t; }

}  // namespace

Family makeFamily(const Profile& profile, int32_t base) {
    Family fam;
    fam.V = profile.velocity;
    const double ra = profile.jerkAccRatio, rd = profile.jerkDecRatio;
    // Zero ramps give a constant-acceleration trapezoid. The trapezoid cases and any unlisted type
    // keep it, with the profile's acc/dec as peaks.
    Shape up = polyShape(0, 0), down = polyShape(0, 0);
    bool timeAcc = false;
    switch (base) {
    case kTrapezoidal: case kTrapezoidalMAT: case kTwoVelocityTrapezoidal:
        break;
    case kTimeAccTrapezoidal:
        timeAcc = true;
        break;
    case kSCurve: case kTwoVelocitySCurve:
        up = down = polyShape(0.5, 0.5);
        break;
    case kTimeAccSCurve:
        up = down = polyShape(0.5, 0.5);
        timeAcc = true;
        break;
    case kJerkRatio: case kTwoVelocityJerkRatio: case kJerkRatioFixedVelocityT: case kJerkRatioFixedVelocityS:
        up = polyShape(0.5 * ra, 0.5 * ra);
        down = polyShape(0.5 * rd, 0.5 * rd);
        break;
    case kTimeAccJerkRatio:
        up = polyShape(0.5 * ra, 0.5 * ra);
        down = polyShape(0.5 * rd, 0.5 * rd);
        timeAcc = true;
        break;
    case kParabolic:
        up = polyShape(0, 1);
        down = polyShape(1, 0);
        break;
    case kTimeAccParabolic:
        up = polyShape(0, 1);
        down = polyShape(1, 0);
        timeAcc = true;
        break;
    case kSin:
        up = down = sineShape();
        break;
    case kTimeAccSin:
        up = down = sineShape();
        timeAcc = true;
        break;
    case kAdvancedS:
        up = down = polyShape(0.5 * ra, 0.5 * rd);
        break;
    case kTimeAccAdvancedS:
        up = down = polyShape(0.5 * ra, 0.5 * rd);
        timeAcc = true;
        break;
    case kJerkLimited: case kJerkLimitedFixedVelocityT: case kJerkLimitedFixedVelocityS:
        fam.law = Law::JerkOptimal;
        fam.up = jerkSide(profile.acc, profile.jerkAcc, profile.jerkAcc);
        fam.down = jerkSide(profile.dec, profile.jerkDec, profile.jerkDec);
        // Of these three types only kJerkLimited may start a plan from a non-zero acceleration
        // without a release ramp first.
        fam.exactFromAcc = base == kJerkLimited;
        return fam;
    case kJerkLimitedAdvancedS:
        // jerkAcc while |acceleration| grows, jerkDec while it falls, in both phases
        fam.law = Law::JerkOptimal;
        fam.up = jerkSide(profile.acc, profile.jerkAcc, profile.jerkDec);
        fam.down = jerkSide(profile.dec, profile.jerkAcc, profile.jerkDec);
        fam.exactFromAcc = true;
        return fam;
    case kJerkLimitedSCurve:
        fam.law = Law::PureS;
        fam.up = jerkSide(profile.acc, profile.jerkAcc, profile.jerkAcc);
        fam.down = jerkSide(profile.dec, profile.jerkDec, profile.jerkDec);
        // PureS keeps the jerk limits and also records the symmetric S shape for its phases.
        fam.up.shape = fam.down.shape = polyShape(0.5, 0.5);
        return fam;
    default:
        break;
    }
    double Aup = profile.acc, Adown = profile.dec;
    if (timeAcc) {
        // The peak is derived from the time of a full change 0 -> V, with milliseconds converted
        // to seconds. With f = 1, V = 100 u/s and 200 ms, Aup = 500 u/s^2.
        Aup = peakForTime(up, fam.V, profile.accTimeMilliseconds * 1e-3);
        Adown = peakForTime(down, fam.V, profile.decTimeMilliseconds * 1e-3);
    }
    fam.law = Law::Ratio;
    // The release jerk depends on V, because ratioSide derives it from a full change from rest to
    // the cruise velocity.
    fam.up = ratioSide(up, Aup, fam.V);
    fam.down = ratioSide(down, Adown, fam.V);
    return fam;
}

}  // namespace zyra::motion::detail

// The set-up functions of Profile: a type and the fields it uses, every other
// field 0.
#include "zyraApi/Profile.h"

#include <cstddef>
#include <initializer_list>

namespace zyraApi {

namespace {

using Field = double Profile::*;

// The profile of `type` with fields[i] = values[i].
Profile Make(ProfileType::T type, std::initializer_list<Field> fields,
             std::initializer_list<double> values) {
    // Any member that the field list does not name keeps the value that Profile's default
    // construction gives it.
    Profile profile;
    profile.type = type;
    // The two lists are walked in step, so fields[i] receives values[i]. Each caller passes lists
    // of equal length in matching order, and every caller here keeps that rule.
    const double* value = values.begin();
    // Assigning through a member pointer lets one loop fill any subset of Profile's double members
    // in any order.
    for (Field field : fields) profile.*field = *value++;
    return profile;
}

// These member pointers make each Make call read as a list of field names. A new Profile member
// that a setup should fill needs an entry here first.
constexpr Field kVel = &Profile::velocity;
constexpr Field kAcc = &Profile::acc;
constexpr Field kDec = &Profile::dec;
constexpr Field kJerkAcc = &Profile::jerkAcc;
constexpr Field kJerkDec = &Profile::jerkDec;
constexpr Field kJerkAccRatio = &Profile::jerkAccRatio;
constexpr Field kJerkDecRatio = &Profile::jerkDecRatio;
constexpr Field kAccTime = &Profile::accTimeMilliseconds;
constexpr Field kDecTime = &Profile::decTimeMilliseconds;
constexpr Field kStart = &Profile::startingVelocity;
constexpr Field kEnd = &Profile::endVelocity;
constexpr Field kSecond = &Profile::secondVelocity;
constexpr Field kMovingAverage = &Profile::movingAverageTimeMilliseconds;

// velocity, acc, dec, start, end
Profile Basic(ProfileType::T type, double v, double a, double d, double s, double e) {
    // The argument order (v, a, d, s, e) must match the field order. Swapping two entries in
    // either list silently stores values in the wrong fields.
    return Make(type, {kVel, kAcc, kDec, kStart, kEnd}, {v, a, d, s, e});
}
// velocity, acc, dec, jerkAccRatio, jerkDecRatio, start, end
Profile Ratio(ProfileType::T type, double v, double a, double d, double jar, double jdr, double s,
              double e) {
    // Ratio differs from Jerk only in writing jerkAccRatio and jerkDecRatio in place of jerkAcc
    // and jerkDec. The caller's choice of helper decides which pair is filled.
    return Make(type, {kVel, kAcc, kDec, kJerkAccRatio, kJerkDecRatio, kStart, kEnd},
                {v, a, d, jar, jdr, s, e});
}
// velocity, acc, dec, jerkAcc, jerkDec, start, end
Profile Jerk(ProfileType::T type, double v, double a, double d, double ja, double jd, double s,
             double e) {
    return Make(type, {kVel, kAcc, kDec, kJerkAcc, kJerkDec, kStart, kEnd}, {v, a, d, ja, jd, s, e});
}
// velocity, accTime, decTime, start, end
Profile Timed(ProfileType::T type, double v, double at, double dt, double s, double e) {
    // Timed fills accTimeMilliseconds and decTimeMilliseconds instead of acc and dec, so acc and
    // dec keep their default values.
    return Make(type, {kVel, kAccTime, kDecTime, kStart, kEnd}, {v, at, dt, s, e});
}
// velocity, accTime, decTime, jerkAccRatio, jerkDecRatio, start, end
Profile TimedRatio(ProfileType::T type, double v, double at, double dt, double jar, double jdr,
                   double s, double e) {
    return Make(type, {kVel, kAccTime, kDecTime, kJerkAccRatio, kJerkDecRatio, kStart, kEnd},
                {v, at, dt, jar, jdr, s, e});
}
// velocity, acc, dec, secondVelocity, start, end
Profile TwoVelocity(ProfileType::T type, double v, double a, double d, double v2, double s,
                    double e) {
    // TwoVelocity adds secondVelocity between the deceleration and the start and end velocities.
    return Make(type, {kVel, kAcc, kDec, kSecond, kStart, kEnd}, {v, a, d, v2, s, e});
}

}  // namespace

using PT = ProfileType;

// Example: SetupTrapezoidal(100, 50, 40, 0, 10) goes through Basic to Make and yields type
// Trapezoidal with velocity 100, acc 50, dec 40, startingVelocity 0 and endVelocity 10.
Profile Profile::SetupTrapezoidal(double v, double a, double d, double s, double e) {
    return Basic(PT::Trapezoidal, v, a, d, s, e);
}
Profile Profile::SetupSCurve(double v, double a, double d, double s, double e) {
    return Basic(PT::SCurve, v, a, d, s, e);
}
Profile Profile::SetupJerkRatio(double v, double a, double d, double jar, double jdr, double s,
                                double e) {
    return Ratio(PT::JerkRatio, v, a, d, jar, jdr, s, e);
}
Profile Profile::SetupParabolic(double v, double a, double d, double s, double e) {
    return Basic(PT::Parabolic, v, a, d, s, e);
}
Profile Profile::SetupSin(double v, double a, double d, double s, double e) {
    return Basic(PT::Sin, v, a, d, s, e);
}
Profile Profile::SetupAdvancedS(double v, double a, double d, double jar, double jdr, double s,
                                double e) {
    return Ratio(PT::AdvancedS, v, a, d, jar, jdr, s, e);
}
// Make is called directly because no helper covers movingAverageTimeMilliseconds. The field list
// and the value list still have to line up one to one.
Profile Profile::SetupTrapezoidalMAT(double v, double a, double d, double mat, double s,
                                     double e) {
    return Make(PT::TrapezoidalMAT, {kVel, kAcc, kDec, kMovingAverage, kStart, kEnd},
                {v, a, d, mat, s, e});
}
Profile Profile::SetupJerkLimited(double v, double a, double d, double ja, double jd, double s,
                                  double e) {
    return Jerk(PT::JerkLimited, v, a, d, ja, jd, s, e);
}
Profile Profile::SetupJerkLimitedSCurve(double v, double a, double d, double ja, double jd,
                                        double s, double e) {
    return Jerk(PT::JerkLimitedSCurve, v, a, d, ja, jd, s, e);
}
Profile Profile::SetupJerkLimitedAdvancedS(double v, double a, double d, double ja, double jd,
                                           double s, double e) {
    return Jerk(PT::JerkLimitedAdvancedS, v, a, d, ja, jd, s, e);
}
Profile Profile::SetupTwoVelocityTrapezoidal(double v, double a, double d, double v2, double s,
                                             double e) {
    return TwoVelocity(PT::TwoVelocityTrapezoidal, v, a, d, v2, s, e);
}
Profile Profile::SetupTwoVelocitySCurve(double v, double a, double d, double v2, double s,
                                        double e) {
    return TwoVelocity(PT::TwoVelocitySCurve, v, a, d, v2, s, e);
}
Profile Profile::SetupTwoVelocityJerkRatio(double v, double a, double d, double jar, double jdr,
                                           double v2, double s, double e) {
    // Make is called directly here because the combination of jerk ratios and a second velocity
    // gives eight fields, which no helper covers.
    return Make(PT::TwoVelocityJerkRatio,
                {kVel, kAcc, kDec, kJerkAccRatio, kJerkDecRatio, kSecond, kStart, kEnd},
                {v, a, d, jar, jdr, v2, s, e});
}
Profile Profile::SetupTimeAccTrapezoidal(double v, double at, double dt, double s, double e) {
    return Timed(PT::TimeAccTrapezoidal, v, at, dt, s, e);
}
Profile Profile::SetupTimeAccSCurve(double v, double at, double dt, double s, double e) {
    return Timed(PT::TimeAccSCurve, v, at, dt, s, e);
}
Profile Profile::SetupTimeAccJerkRatio(double v, double at, double dt, double jar, double jdr,
                                       double s, double e) {
    return TimedRatio(PT::TimeAccJerkRatio, v, at, dt, jar, jdr, s, e);
}
Profile Profile::SetupTimeAccParabolic(double v, double at, double dt, double s, double e) {
    return Timed(PT::TimeAccParabolic, v, at, dt, s, e);
}
Profile Profile::SetupTimeAccSin(double v, double at, double dt, double s, double e) {
    return Timed(PT::TimeAccSin, v, at, dt, s, e);
}
Profile Profile::SetupTimeAccAdvancedS(double v, double at, double dt, double jar, double jdr,
                                       double s, double e) {
    return TimedRatio(PT::TimeAccAdvancedS, v, at, dt, jar, jdr, s, e);
}
// Only startingVelocity and endVelocity are set, so velocity, acc and dec keep their default
// values.
Profile Profile::SetupConstantDec(double s, double e) {
    return Make(PT::ConstantDec, {kStart, kEnd}, {s, e});
}
Profile Profile::SetupJerkRatioFixedVelocityT(double v, double a, double d, double jar, double jdr,
                                              double s, double e) {
    return Ratio(PT::JerkRatioFixedVelocityT, v, a, d, jar, jdr, s, e);
}
Profile Profile::SetupJerkRatioFixedVelocityS(double v, double a, double d, double jar, double jdr,
                                              double s, double e) {
    return Ratio(PT::JerkRatioFixedVelocityS, v, a, d, jar, jdr, s, e);
}
Profile Profile::SetupJerkLimitedFixedVelocityT(double v, double a, double d, double ja,
                                                double jd, double s, double e) {
    return Jerk(PT::JerkLimitedFixedVelocityT, v, a, d, ja, jd, s, e);
}
Profile Profile::SetupJerkLimitedFixedVelocityS(double v, double a, double d, double ja,
                                                double jd, double s, double e) {
    return Jerk(PT::JerkLimitedFixedVelocityS, v, a, d, ja, jd, s, e);
}
// The parameter order here (jar, jdr, at, dt) differs from TimedRatio's (v, at, dt, jar, jdr), and
// no velocity is written. Callers moving between the two setups must reorder their arguments.
Profile Profile::SetupParabolicVelocity(double jar, double jdr, double at, double dt, double s,
                                        double e) {
    return Make(PT::ParabolicVelocity, {kJerkAccRatio, kJerkDecRatio, kAccTime, kDecTime, kStart, kEnd},
                {jar, jdr, at, dt, s, e});
}

}  // namespace zyraApi

/*
 * The motion profile as the engine receives it (already decoded from its
 * 120-byte wire form), the axis state a plan starts from, and the profile
 * types.
 *
 * Units: [u] is the axis' user unit, [u/s], [u/s^2], [u/s^3] its
 * derivatives. Times of the profile record are in milliseconds, as on the
 * wire; everything the planner computes is in seconds.
 */
#ifndef ZYRA_ENGINE_MOTION_PROFILE_H
#define ZYRA_ENGINE_MOTION_PROFILE_H

#include <cstdint>

namespace zyra::motion {

// Profile types. 25 + n (n in 0..18) is the cycle-time-independent variant
// of type n, 44 that of ParabolicVelocity; every other value is refused.
enum ProfileType : int32_t {
    kTrapezoidal = 0,
    kSCurve = 1,
    kJerkRatio = 2,
    kParabolic = 3,
    kSin = 4,
    kAdvancedS = 5,
    kTrapezoidalMAT = 6,
    kJerkLimited = 7,
    kJerkLimitedSCurve = 8,
    kJerkLimitedAdvancedS = 9,
    kTwoVelocityTrapezoidal = 10,
    kTwoVelocitySCurve = 11,
    kTwoVelocityJerkRatio = 12,
    kTimeAccTrapezoidal = 13,
    kTimeAccSCurve = 14,
    kTimeAccJerkRatio = 15,
    kTimeAccParabolic = 16,
    kTimeAccSin = 17,
    kTimeAccAdvancedS = 18,
    kConstantDec = 19,
    kJerkRatioFixedVelocityT = 20,
    kJerkRatioFixedVelocityS = 21,
    kJerkLimitedFixedVelocityT = 22,
    kJerkLimitedFixedVelocityS = 23,
    kParabolicVelocity = 24,
};

constexpr int32_t kCycleIndependentOffset = 25;       // 25 + n: variant of type n (n <= 18)
constexpr int32_t kParabolicVelocityIndependent = 44;  // variant of ParabolicVelocity
constexpr int32_t kMaxProfileType = 44;

// Largest magnitude accepted for any profile value [user units, ms].
constexpr double kMaxProfileInput = 274877906943.0;  // 2^38 - 1

// The shape type behind a type value (25 + n -> n, 44 -> 24); -1 if unknown.
constexpr int32_t baseProfileType(int32_t type) {
    if (type >= 0 && type <= kParabolicVelocity) return type;
    if (type >= kCycleIndependentOffset && type < kParabolicVelocityIndependent)
        return type - kCycleIndependentOffset;
    if (type == kParabolicVelocityIndependent) return kParabolicVelocity;
    return -1;
}

// True for the types whose phases are rounded up to whole cycles (0..24).
constexpr bool isCycleDependent(int32_t type) { return type >= 0 && type <= kParabolicVelocity; }

// One decoded profile record plus the engine cycle it is planned for.
// Which fields a type reads is listed in README.md; the others are ignored.
struct Profile {
    int32_t type = kTrapezoidal;
    double velocity = 0;                       // cruise velocity [u/s]
    double acc = 0;                            // peak acceleration while speeding up [u/s^2]
    double dec = 0;                            // peak deceleration while slowing down [u/s^2]
    double jerkAcc = 0;                        // jerk [u/s^3] (see README per type)
    double jerkDec = 0;                        // jerk [u/s^3] (see README per type)
    double jerkAccRatio = 0;                   // share of a phase in jerk ramps [0..1]
    double jerkDecRatio = 0;                   // share of a phase in jerk ramps [0..1]
    double accTimeMilliseconds = 0;            // time from 0 to velocity [ms]
    double decTimeMilliseconds = 0;            // time from velocity to 0 [ms]
    double startingVelocity = 0;               // velocity taken at once when starting from rest [u/s]
    double endVelocity = 0;                    // velocity on arrival at the target [u/s]
    double secondVelocity = 0;                 // cruise velocity of the last part of the move [u/s]
    double movingAverageTimeMilliseconds = 0;  // moving-average window [ms]
    double cycleTime = 0.001;                  // engine cycle [s]
};

// Commanded state of one axis.
struct AxisState {
    double pos = 0;  // [u]
    double vel = 0;  // [u/s]
    double acc = 0;  // [u/s^2]
};

}  // namespace zyra::motion

#endif

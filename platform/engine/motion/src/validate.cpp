/*
 * Maps each base profile type to the fields it reads, checks a profile against them, and returns 0
 * or the code of the first failing check. Every read field is tested for finiteness and magnitude
 * before any field-specific rule. So a NaN acceleration yields kProfileArgumentOutOfRange rather
 * than an acceleration code.
 */
#include "validate.h"

#include <cmath>

#include "zyra/motion/result.h"

namespace zyra::motion::detail {

// ConstantDec and unknown types read no limit fields. startEnd defaults to true, so the starting
// and end velocities are read for every type.
FieldUse fieldUse(int32_t base) {
    FieldUse u;
    switch (base) {
    case kTrapezoidal: case kSCurve: case kParabolic: case kSin:
        u.velocity = u.acc = u.dec = true;
        break;
    case kJerkRatio: case kAdvancedS: case kJerkRatioFixedVelocityT: case kJerkRatioFixedVelocityS:
        u.velocity = u.acc = u.dec = u.ratios = true;
        break;
    case kTrapezoidalMAT:
        u.velocity = u.acc = u.dec = u.movingAverage = true;
        break;
    case kJerkLimited: case kJerkLimitedSCurve: case kJerkLimitedAdvancedS:
    case kJerkLimitedFixedVelocityT: case kJerkLimitedFixedVelocityS:
        u.velocity = u.acc = u.dec = u.jerks = true;
        break;
    case kTwoVelocityTrapezoidal: case kTwoVelocitySCurve:
        u.velocity = u.acc = u.dec = u.second = true;
        break;
    case kTwoVelocityJerkRatio:
        u.velocity = u.acc = u.dec = u.ratios = u.second = true;
        break;
    case kTimeAccTrapezoidal: case kTimeAccSCurve: case kTimeAccParabolic: case kTimeAccSin:
        u.velocity = u.times = true;
        break;
    case kTimeAccJerkRatio: case kTimeAccAdvancedS:
        u.velocity = u.times = u.ratios = true;
        break;
    case kConstantDec:
        break;
    case kParabolicVelocity:
        u.ratios = u.times = true;
        break;
    default:
        break;
    }
    return u;
}

namespace {

// 0, or the code for a value that is not a number or is out of range.
int32_t checkValue(double x) {
    // Non-finite values report an out-of-range argument; magnitudes beyond kMaxProfileInput report
    // an invalid user range.
    if (!std::isfinite(x)) return result::kProfileArgumentOutOfRange;
    if (std::fabs(x) > kMaxProfileInput) return result::kProfileUserRangeIsInvalid;
    return result::kOk;
}

}  // namespace

int32_t validateProfile(const Profile& p) {
    const int32_t base = baseProfileType(p.type);
    if (base < 0) return result::kProfileTypeNotSupported;
    // Every type requires a cycle time that is finite and strictly positive.
    if (!std::isfinite(p.cycleTime) || !(p.cycleTime > 0)) return result::kProfileSetupFailed;
    const FieldUse u = fieldUse(base);

    // Not-a-number and range first, over every field the type reads.
    const struct {
        bool used;
        double value;
    } fields[] = {
        {u.velocity, p.velocity},
        {u.acc, p.acc},
        {u.dec, p.dec},
        {u.jerks, p.jerkAcc},
        {u.jerks, p.jerkDec},
        {u.ratios, p.jerkAccRatio},
        {u.ratios, p.jerkDecRatio},
        {u.times, p.accTimeMilliseconds},
        {u.times, p.decTimeMilliseconds},
        {u.startEnd, p.startingVelocity},
        {u.startEnd, p.endVelocity},
        {u.second, p.secondVelocity},
        {u.movingAverage, p.movingAverageTimeMilliseconds},
    };
    // Table order decides which field's code is returned when several are bad.
    for (const auto& f : fields) {
        if (!f.used) continue;
        if (const int32_t rc = checkValue(f.value)) return rc;
    }

    // The !(x > 0) form rejects zero and negative values alike.
    if (u.velocity && !(p.velocity > 0)) return result::kProfileVelocityIsInvalid;
    if (u.acc && !(p.acc > 0)) return result::kProfileAccelerationIsInvalid;
    if (u.dec && !(p.dec > 0)) return result::kProfileDecelerationIsInvalid;
    if (u.jerks && !(p.jerkAcc > 0 && p.jerkDec > 0)) return result::kProfileJerkIsInvalid;
    if (u.ratios && !(p.jerkAccRatio >= 0 && p.jerkAccRatio <= 1 && p.jerkDecRatio >= 0 && p.jerkDecRatio <= 1))
        return result::kProfileJerkIsInvalid;
    if (u.times && !(p.accTimeMilliseconds > 0)) return result::kProfileAccelerationIsInvalid;
    if (u.times && !(p.decTimeMilliseconds > 0)) return result::kProfileDecelerationIsInvalid;
    // A moving-average time of zero passes.
    if (u.movingAverage && p.movingAverageTimeMilliseconds < 0) return result::kProfileArgumentOutOfRange;
    if (u.second && !(p.secondVelocity > 0)) return result::kProfileVelocityIsInvalid;
    // Checked for all types; both fields were range-checked above because startEnd is always set.
    if (p.startingVelocity < 0 || p.endVelocity < 0) return result::kProfileArgumentOutOfRange;
    // Example: velocity 100 with endVelocity 120 gives kProfileVelocityIsInvalid. Types that read
    // no velocity skip this bound.
    if (u.velocity && (p.startingVelocity > p.velocity || p.endVelocity > p.velocity))
        return result::kProfileVelocityIsInvalid;
    return result::kOk;
}

}  // namespace zyra::motion::detail

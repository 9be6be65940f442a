/*
 * Result codes of the planner: 0 or one of the engine's profile errors
 * (the values travel back to the client unchanged).
 */
#ifndef ZYRA_ENGINE_MOTION_RESULT_H
#define ZYRA_ENGINE_MOTION_RESULT_H

#include <cstdint>

namespace zyra::motion::result {

constexpr int32_t kOk = 0;
// A used field is not a finite number, or a start/end velocity or a
// moving-average time is negative.
constexpr int32_t kProfileArgumentOutOfRange = 65579;
// Already at the target, and the profile needs a distance (start or end
// velocity not zero, ConstantDec, ParabolicVelocity).
constexpr int32_t kProfileErrorOnTargetPos = 65602;
// The profile cannot be used from the axis' current state (ConstantDec or
// ParabolicVelocity re-planned towards a target that is not ahead).
constexpr int32_t kProfileUsageError = 65603;
// acc or accTimeMilliseconds <= 0; or the move is too short to speed up from
// the start velocity to the end velocity.
constexpr int32_t kProfileAccelerationIsInvalid = 65604;
// dec or decTimeMilliseconds <= 0; or the move is too short to slow down from
// the start velocity to the end velocity; ConstantDec speeding up.
constexpr int32_t kProfileDecelerationIsInvalid = 65605;
// A jerk <= 0, or a jerk ratio outside [0, 1].
constexpr int32_t kProfileJerkIsInvalid = 65606;
// velocity or secondVelocity <= 0, or a start/end velocity above velocity.
constexpr int32_t kProfileVelocityIsInvalid = 65607;
// The computation gave no usable profile (ParabolicVelocity with a peak
// velocity <= 0, a value that overflowed).
constexpr int32_t kProfileNullCalculation = 65608;
// ConstantDec with both velocities zero.
constexpr int32_t kProfileNoMotion = 65609;
// A profile value beyond kMaxProfileInput.
constexpr int32_t kProfileUserRangeIsInvalid = 65610;
// The start state or the target is not a finite number.
constexpr int32_t kOtherProfileError = 65611;
// Internal: the plan failed its own consistency check.
constexpr int32_t kProfileUnknownError = 65612;
// The cycle time is not a positive finite number, or the plan needs more
// segments than a plan holds.
constexpr int32_t kProfileSetupFailed = 65613;
// Unknown profile type.
constexpr int32_t kProfileTypeNotSupported = 65617;

}  // namespace zyra::motion::result

#endif

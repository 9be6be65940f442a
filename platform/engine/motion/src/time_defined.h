/*
 * Profiles defined by their boundary velocities or times rather than by
 * limits:
 *
 * ConstantDec: starts at vs, changes velocity at one constant rate and
 * arrives on the target at vf (vs >= vf): duration 2 D / (vs + vf), rate
 * (vs^2 - vf^2) / (2 D). Whole cycles: the duration is rounded up and both
 * velocities are scaled down by the same factor, which keeps the distance.
 *
 * ParabolicVelocity: a jerk-ratio change from v0 to a peak V lasting exactly
 * Ta, at once followed by a jerk-ratio change from V to vf lasting exactly
 * Td (no cruise). Both changes are symmetric, so the distance is
 * (v0 + V) Ta / 2 + (V + vf) Td / 2 and V = (2 D - v0 Ta - vf Td) / (Ta + Td).
 * Whole cycles: Ta and Td are rounded up before V is computed.
 *
 * Both are approximated: the shapes are this planner's reading of the names.
 * A re-plan starts from the current velocity; its acceleration jumps.
 */
#ifndef ZYRA_ENGINE_MOTION_TIME_DEFINED_H
#define ZYRA_ENGINE_MOTION_TIME_DEFINED_H

#include <cstdint>

#include "leg.h"

namespace zyra::motion::detail {

// Both return 0 or a result code. Velocities [u/s], distance D [u] ahead,
// times Ta, Td [s], ratios [0..1]; tc > 0 rounds to whole cycles of tc [s].
int32_t planConstantDec(double vs, double vf, double D, double tc, Leg& leg);
int32_t planParabolicVelocity(double ratioAcc, double ratioDec, double Ta, double Td, double v0, double vf,
                              double D, double tc, Leg& leg);

}  // namespace zyra::motion::detail

#endif

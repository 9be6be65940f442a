/*
 * Velocity changes: one phase from (va, aa) to (vb, acceleration 0) under a
 * family's law, and the release ramp that brings a current acceleration to
 * zero for the laws that cannot start from one.
 */
#ifndef ZYRA_ENGINE_MOTION_CHANGE_H
#define ZYRA_ENGINE_MOTION_CHANGE_H

#include "family.h"
#include "phase.h"

namespace zyra::motion::detail {

// Velocity [u/s] reached when the acceleration aa [u/s^2] is released at
// once with the family's release jerk.
double releaseVelocity(const Family& fam, double va, double aa);

// The release ramp of aa [u/s^2] from va [u/s] as a phase of one piece; false when the family
// releases instantly (the acceleration simply drops to zero).
bool releasePhase(const Family& fam, double va, double aa, Phase& out);

// The change from va [u/s], aa [u/s^2] to vb [u/s] at zero acceleration.
// aa must be 0 unless fam.exactFromAcc.
// From aa = 0 the result is a shape phase, otherwise a phase of explicit pieces.
Phase change(const Family& fam, double va, double aa, double vb);

// Fastest change from velocity va [u/s] and acceleration aa [u/s^2] to
// velocity vb [u/s] at zero acceleration, under the peak accelerations and
// jerks of the two sides (inverse jerks may be 0: instant). Writes the
// pieces and returns their number (at most 4).
int jerkLimitedChange(const Side& up, const Side& down, double va, double aa, double vb, Piece* out);

}  // namespace zyra::motion::detail

#endif

/*
 * Family: the limits and the law by which a profile type changes velocity,
 * derived once from the profile record. acc and dec are peak values.
 *
 * Shape of one change of velocity, per type (n and 25 + n alike):
 *   0, 6, 10, 13  trapezoid: constant acceleration
 *   1, 11, 14     pure S: acceleration a triangle (jerk ratio 1)
 *   2, 12, 15, 20, 21
 *                 jerk ratio r: a share r of the phase in the two ramps;
 *                 jerkAccRatio shapes the acceleration phase, jerkDecRatio
 *                 the deceleration phase
 *   5, 18         asymmetric S: in both phases jerkAccRatio/2 of the phase
 *                 is the ramp where |acc| grows, jerkDecRatio/2 where it falls
 *   3, 16         parabola of velocity (approximated): acceleration jumps to
 *                 its peak and falls linearly to 0; deceleration mirrored
 *   4, 17         half-sine lobe of acceleration (approximated)
 *   7, 22, 23     fastest change under acc/dec and jerk: jerkAcc in the
 *                 acceleration phase, jerkDec in the deceleration phase
 *   9             as 7 with jerkAcc while |acc| grows, jerkDec while it falls
 *   8             pure S at the jerk limit, the jerk lowered where the peak
 *                 would pass acc/dec
 *   13..18        the shapes of 0..5 with the peak set so that a full change
 *                 0 <-> velocity lasts accTime / decTime
 * (19 ConstantDec and 24 ParabolicVelocity are defined by their velocities
 * and times, see time_defined.h.)
 *
 * In the leg's motion frame the move goes towards positive positions, so
 * "up" is the side of positive acceleration (speeding up, limited by acc)
 * and "down" the side of negative acceleration (slowing down, limited by dec).
 */
#ifndef ZYRA_ENGINE_MOTION_FAMILY_H
#define ZYRA_ENGINE_MOTION_FAMILY_H

#include "zyra/motion/profile.h"
#include "shape.h"

namespace zyra::motion::detail {

enum class Law : uint8_t {
    Ratio,        // fixed shape: phase time = f * |dv| / A
    PureS,        // pure S at the jerk limit, jerk lowered where the acceleration limit binds
    JerkOptimal,  // fastest change under acceleration and jerk limits
};

struct Side {
    double A = 0;          // peak acceleration [u/s^2]
    double invJin = 0;     // 1 / jerk while |acceleration| grows [s^3/u]; 0: instant
    double invJout = 0;    // 1 / jerk while |acceleration| falls [s^3/u]; 0: instant
    Shape shape;           // Ratio law
    double f = 1;          // Ratio law: phase time = f * |dv| / A
    double invJblend = 0;  // 1 / jerk that releases an acceleration of this side [s^3/u]
};

struct Family {
    Law law = Law::Ratio;
    Side up, down;
    double V = 0;               // cruise velocity [u/s]
    bool exactFromAcc = false;  // plans from a non-zero acceleration without a release ramp first
};

// The family of a (validated) profile whose base type uses one.
Family makeFamily(const Profile& profile, int32_t baseType);

// A Ratio-law side for a shape and peak acceleration, with the release jerk
// of a full change from rest to velocity V.
Side ratioSide(const Shape& s, double A, double V);

}  // namespace zyra::motion::detail

#endif

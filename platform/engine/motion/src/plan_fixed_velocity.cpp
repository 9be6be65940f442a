/*
 * Fixed-velocity variants (JerkRatioFixedVelocityT/S, JerkLimitedFixedVelocityT/S):
 * the move always reaches the cruise velocity V. When the distance is too
 * short for both changes at the given limits, the changes shrink in time
 * instead of lowering V, so the accelerations rise above acc/dec:
 *   T variants: both changes are compressed in time by one common factor k
 *               (shape kept; accelerations x 1/k, jerks x 1/k^2).
 *   S variants: first the ramps are sharpened at the same peak acceleration
 *               (ratios, or 1/jerk, scaled by one factor lambda down to 0,
 *               i.e. towards trapezoids); only if that is not enough are the
 *               trapezoids compressed in time as in T.
 */
#include <algorithm>
#include <cmath>

#include "change.h"
#include "leg.h"
#include "root.h"

namespace zyra::motion::detail {

namespace {

// The family with its ramps scaled by lambda in [0, 1].
Family sharpened(const Family& fam, double lambda) {
    Family f = fam;
    for (Side* s : {&f.up, &f.down}) {
        if (f.law == Law::JerkOptimal) {
            s->invJin *= lambda;
            s->invJout *= lambda;
        } else {
            s->shape.r1 *= lambda;
            s->shape.r2 *= lambda;
            s->f = shapeTimeFactor(s->shape);
        }
    }
    return f;
}

}  // namespace

Fit planFixedVelocity(const Family& fam, bool sharpenFirst, double v0, double vf, double D, Leg& leg) {
    const double V = fam.V;
    Phase p1 = change(fam, v0, 0, V);
    Phase p3 = change(fam, V, 0, vf);
    double d = phaseDistance(p1) + phaseDistance(p3);
    double cruise = 0;
    if (D >= d) {
        cruise = (D - d) / V;
    } else {
        if (!(D > 0)) return Fit::TooShortToSlowDown;
        if (sharpenFirst) {
            auto dist = [&](double lambda) {
                const Family f = sharpened(fam, lambda);
                return phaseDistance(change(f, v0, 0, V)) + phaseDistance(change(f, V, 0, vf));
            };
            const double d0 = dist(0);
            const double lambda =
                D >= d0 ? findRoot([&](double x) { return dist(x) - D; }, 0, 1, d0 - D, d - D, 1e-14 * D) : 0.0;
            const Family f = sharpened(fam, lambda);
            p1 = change(f, v0, 0, V);
            p3 = change(f, V, 0, vf);
            d = phaseDistance(p1) + phaseDistance(p3);
        }
        if (d > D) {
            const double k = D / d;
            p1.T *= k;
            p3.T *= k;
        }
    }
    bindEnds(p1, false, true);
    leg.push(p1);
    if (cruise > 0) {
        Phase c = cruisePhase(V, cruise);
        bindEnds(c, true, true);
        leg.push(c);
    }
    bindEnds(p3, true, false);
    leg.push(p3);
    leg.vEnd = vf;
    return Fit::Ok;
}

}  // namespace zyra::motion::detail

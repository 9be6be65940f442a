/*
 * Builds the two time-defined legs, each returning 0 or a result code and marking its leg as not
 * roundable.
 */
#include "time_defined.h"

#include <cmath>

#include "zyra/motion/result.h"

namespace zyra::motion::detail {

int32_t planConstantDec(double vs, double vf, double D, double tc, Leg& leg) {
    if (vs < vf) return result::kProfileDecelerationIsInvalid;
    if (vs == 0) return result::kProfileNoMotion;
    // Example: D = 1, vs = 2, vf = 0 gives T = 1 s.
    double T = 2.0 * D / (vs + vf);
    if (tc > 0) {
        const double Tn = ceilCycles(T, tc);
        if (Tn > T) {
            // Example: T = 0.95 rounded to Tn = 1 gives k = 0.95, and (vs + vf) k Tn / 2 still
            // equals D.
            const double k = T / Tn;
            vs *= k;
            vf *= k;
            T = Tn;
        }
    }
    if (!std::isfinite(T) || !(T > 0)) return result::kProfileNullCalculation;
    leg.push(shapePhase(vs, vf, T, polyShape(0, 0)));
    leg.vEnd = vf;
    leg.roundable = false;
    return result::kOk;
}

int32_t planParabolicVelocity(double ratioAcc, double ratioDec, double Ta, double Td, double v0, double vf,
                              double D, double tc, Leg& leg) {
    if (tc > 0) {
        Ta = ceilCycles(Ta, tc);
        Td = ceilCycles(Td, tc);
    }
    const double V = (2.0 * D - v0 * Ta - vf * Td) / (Ta + Td);
    // A non-positive V means Ta and Td are too long for D at these end velocities.
    if (!(V > 0) || !std::isfinite(V)) return result::kProfileNullCalculation;
    leg.push(shapePhase(v0, V, Ta, polyShape(0.5 * ratioAcc, 0.5 * ratioAcc)));
    leg.push(shapePhase(V, vf, Td, polyShape(0.5 * ratioDec, 0.5 * ratioDec)));
    leg.vEnd = vf;
    leg.roundable = false;
    return result::kOk;
}

}  // namespace zyra::motion::detail

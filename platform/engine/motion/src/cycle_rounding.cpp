/*
 * Whole-cycle rounding of the cycle-dependent types: each phase (every
 * change and every cruise) is stretched to the next whole number of cycles,
 * keeping its normalised shape, and the leg's free velocity u (the cruise
 * velocity, or the scale of both velocities of a two-velocity move) is
 * solved again so that the distance stays exact. Each phase distance is
 * T * (va + kappa (vb - va)), linear in u, so u follows in closed form.
 * Longer phases and a lower u can only lower velocity, acceleration and jerk.
 */
#include <algorithm>
#include <cmath>

#include "leg.h"

namespace zyra::motion::detail {

double ceilCycles(double t, double tc) {
    if (!(t > 1e-9)) return 0;
    return std::ceil((t - 1e-9) / tc) * tc;
}

bool roundToCycles(Leg& leg, double D, double tc) {
    if (!leg.roundable || leg.n == 0) return false;
    double Tn[kMaxPhases];
    bool changed = false;
    for (int i = 0; i < leg.n; ++i) {
        Tn[i] = ceilCycles(leg.ph[i].T, tc);
        if (std::fabs(Tn[i] - leg.ph[i].T) > 1e-9) changed = true;
    }
    if (!changed) return true;
    double a = 0, b = 0;
    for (int i = 0; i < leg.n; ++i) {
        const Phase& p = leg.ph[i];
        const double k = shapeKappa(p.shape);
        a += Tn[i] * ((1 - k) * p.vaM + k * p.vbM);
        b += Tn[i] * ((1 - k) * p.vaC + k * p.vbC);
        // a phase without time cannot absorb a change of u
        if (Tn[i] == 0 && (p.vaM != p.vbM || p.vaC != p.vbC)) return false;
    }
    if (!(a > 0)) return false;
    const double u = (D - b) / a;
    if (!(u > 0) || !std::isfinite(u)) return false;
    Leg out = leg;
    for (int i = 0; i < out.n; ++i) {
        Phase& p = out.ph[i];
        const double peak = phasePeakAcc(p);
        p.T = Tn[i];
        p.va = p.vaC + p.vaM * u;
        p.vb = p.vbC + p.vbM * u;
        if (phasePeakAcc(p) > peak * (1 + 1e-9) + 1e-300) return false;
        // never turn a change into one of the other direction
        if ((p.vb - p.va) * (leg.ph[i].vb - leg.ph[i].va) < 0) return false;
    }
    leg = out;
    return true;
}

}  // namespace zyra::motion::detail

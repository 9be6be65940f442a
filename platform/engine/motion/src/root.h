/*
 * Bracketed root finding for the planners' one-dimensional searches
 * (a peak velocity, a shape or time factor). Regula falsi with the Illinois
 * correction: superlinear on the smooth distance functions, and never leaves
 * the bracket, so kinks (a ramp reaching the acceleration limit) do no harm.
 */
#ifndef ZYRA_ENGINE_MOTION_ROOT_H
#define ZYRA_ENGINE_MOTION_ROOT_H

#include <cmath>

namespace zyra::motion::detail {

// Finds x in [lo, hi] with |g(x)| <= tol, given g(lo) = glo <= 0 <= ghi = g(hi)
// (or both signs reversed). Returns the best point found.
template <class G>
double findRoot(G&& g, double lo, double hi, double glo, double ghi, double tol) {
    if (glo == 0) return lo;
    if (ghi == 0) return hi;
    double best = std::fabs(glo) < std::fabs(ghi) ? lo : hi;
    double gbest = std::fmin(std::fabs(glo), std::fabs(ghi));
    int side = 0;
    for (int i = 0; i < 200; ++i) {
        double x = (lo * ghi - hi * glo) / (ghi - glo);
        if (!(x > lo && x < hi)) x = 0.5 * (lo + hi);
        if (!(x > lo && x < hi)) break;  // bracket down to adjacent doubles
        const double gx = g(x);
        if (std::fabs(gx) < gbest) {
            gbest = std::fabs(gx);
            best = x;
        }
        if (std::fabs(gx) <= tol) break;
        if ((gx > 0) == (ghi > 0)) {
            hi = x;
            ghi = gx;
            if (side == -1) glo *= 0.5;
            side = -1;
        } else {
            lo = x;
            glo = gx;
            if (side == 1) ghi *= 0.5;
            side = 1;
        }
        if (hi - lo <= 1e-15 * (std::fabs(lo) + std::fabs(hi))) break;
    }
    return best;
}

}  // namespace zyra::motion::detail

#endif

/*
 * Handles TrapezoidalMAT legs in two stages. planMovingAverage plans the unfiltered trapezoid with
 * planStandard for the distance left after subtracting what the filter adds. If that does not fit,
 * it shortens the window. It then records the window in maTime. movingAverage then turns that raw
 * leg's constant-acceleration pieces into filtered constant-jerk pieces. It cuts time at every raw
 * boundary and at every boundary shifted by Tm.
 */
#include "moving_average.h"

#include <algorithm>
#include <cmath>

#include "change.h"

namespace zyra::motion::detail {

Fit planMovingAverage(const Family& trap, double Tm, double v0, double vf, double D, double tc, Leg& leg) {
    Leg raw = leg;
    // With v0 = 10, vf = 0 and Tm = 0.1, the filter adds 0.5 u, so the raw leg is planned for D -
    // 0.5.
    double Dp = D - 0.5 * (v0 + vf) * Tm;
    Fit fit = planStandard(trap, v0, 0, vf, Dp, raw);
    // Shortening only helps when v0 + vf > 0; from rest to rest the window adds no distance.
    if (fit != Fit::Ok && v0 + vf > 0) {
        // shorten the window so that the raw change v0 -> vf fits
        const double direct = phaseDistance(change(trap, v0, 0, vf));
        if (D < direct) return fit;
        // This solves D - (v0 + vf) Tm / 2 = direct for Tm. Flooring to whole cycles only shrinks
        // Tm, so Dp stays at least direct.
        Tm = 2.0 * (D - direct) / (v0 + vf);
        if (tc > 0) Tm = std::floor(Tm / tc + 1e-9) * tc;
        Dp = D - 0.5 * (v0 + vf) * Tm;
        raw = leg;
        fit = planStandard(trap, v0, 0, vf, Dp, raw);
    }
    if (fit != Fit::Ok) return fit;
    if (tc > 0) roundToCycles(raw, Dp, tc);
    raw.maTime = Tm > 0 ? Tm : 0;
    // The filtered leg must not be stretched to cycles again later.
    raw.roundable = false;
    leg = raw;
    return Fit::Ok;
}

namespace {

// Raw velocity at time t: v0 before the start, the end velocity after it.
double rawVelocity(const Piece* raw, int n, const double* b, double v0, double t) {
    // Before the start the axis is taken as having moved at v0 for ever.
    if (t <= 0) return v0;
    double v = v0;
    for (int i = 0; i < n; ++i) {
        if (t < b[i + 1]) return v + raw[i].a0 * (t - b[i]);
        v += raw[i].a0 * raw[i].dur;
    }
    return v;
}

double rawAcc(const Piece* raw, int n, const double* b, double t) {
    // Before the start and after the end the raw acceleration is zero.
    if (t < 0) return 0;
    for (int i = 0; i < n; ++i)
        if (t < b[i + 1]) return raw[i].a0;
    return 0;
}

}  // namespace

int movingAverage(const Piece* raw, int n, double v0, double Tm, Piece* out, int maxOut) {
    constexpr int kMaxRaw = 16;
    // The fixed stack buffers hold at most 16 raw pieces.
    if (n > kMaxRaw) return -1;
    double b[kMaxRaw + 1];
    b[0] = 0;
    for (int i = 0; i < n; ++i) b[i + 1] = b[i] + raw[i].dur;
    double cuts[2 * (kMaxRaw + 1)];
    int nc = 0;
    for (int i = 0; i <= n; ++i) {
        cuts[nc++] = b[i];
        cuts[nc++] = b[i] + Tm;
    }
    std::sort(cuts, cuts + nc);
    int m = 0;
    for (int i = 0; i < nc; ++i) {
        // Cuts closer than 1e-12 are merged so that no zero-length piece is emitted.
        if (m == 0 || cuts[i] - cuts[m - 1] > 1e-12) cuts[m++] = cuts[i];
    }
    int k = 0;
    for (int i = 0; i + 1 < m; ++i) {
        const double t0 = cuts[i], t1 = cuts[i + 1];
        const double mid = 0.5 * (t0 + t1);
        if (k == maxOut) return -1;
        // filtered acceleration (v(t) - v(t - Tm)) / Tm, linear between cuts
        const double a0 = (rawVelocity(raw, n, b, v0, t0) - rawVelocity(raw, n, b, v0, t0 - Tm)) / Tm;
        // The jerk is sampled at the midpoint to stay off boundaries. For a raw piece a = 2 on [0,
        // 1] with Tm = 0.5, the pieces are j = 4 on [0, 0.5], a0 = 2 and j = 0 on [0.5, 1], and j
        // = -4 on [1, 1.5].
        const double j = (rawAcc(raw, n, b, mid) - rawAcc(raw, n, b, mid - Tm)) / Tm;
        out[k++] = Piece{t1 - t0, a0, j, 0, 0};
    }
    return k;
}

}  // namespace zyra::motion::detail

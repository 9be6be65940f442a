/*
 * Builds and measures phases. A shape phase is a duration plus a normalised Shape; a free phase
 * (nFree > 0) is a list of explicit pieces. phaseDistance and phasePieces branch on that.
 * advancePiece integrates one piece in closed form, and phaseDistance uses it to sum the pieces of
 * free phases.
 */
#include "phase.h"

#include <cmath>

namespace zyra::motion::detail {

Phase shapePhase(double va, double vb, double T, const Shape& s) {
    Phase p;
    // A negative duration is clamped to zero.
    p.T = T > 0 ? T : 0;
    p.va = va;
    p.vb = vb;
    p.shape = s;
    // Both ends start as constants; the planners rebind them when an end is the free velocity.
    bindEnds(p, false, false);
    return p;
}

Phase cruisePhase(double v, double T) { return shapePhase(v, v, T, polyShape(0, 0)); }

double phaseDistance(const Phase& p) {
    if (p.nFree > 0) {
        double x = 0, v = p.va;
        for (int i = 0; i < p.nFree; ++i) advancePiece(p.free[i], x, v);
        return x;
    }
    // For a cruise, va = vb, so the distance is simply T * va.
    return p.T * (p.va + shapeKappa(p.shape) * (p.vb - p.va));
}

double phasePeakAcc(const Phase& p) {
    if (p.T <= 0) return 0;
    // shapeFill relates the mean acceleration dv / T to the peak.
    return std::fabs(p.vb - p.va) / (p.T * shapeFill(p.shape));
}

int phasePieces(const Phase& p, Piece* out) {
    if (p.nFree > 0) {
        for (int i = 0; i < p.nFree; ++i) out[i] = p.free[i];
        return p.nFree;
    }
    if (p.T <= 0) return 0;
    const double dv = p.vb - p.va;
    if (p.shape.kind == Shape::Sine) {
        const double w = kPi / p.T;
        if (dv == 0) {
            out[0] = Piece{p.T, 0, 0, 0, 0};
        } else {
            // The amplitude makes the lobe's integral, 2 amp / w, equal to dv: amp = pi dv / (2T).
            out[0] = Piece{p.T, 0, 0, 0.5 * kPi * dv / p.T, w};
        }
        return 1;
    }
    const double peak = dv / (p.T * shapeFill(p.shape));
    const double t1 = p.shape.r1 * p.T;
    const double t3 = p.shape.r2 * p.T;
    // The plateau gets whatever the two ramps leave.
    const double t2 = p.T - t1 - t3;
    int n = 0;
    // The rising ramp reaches peak in t1, and the falling ramp returns to zero in t3.
    if (t1 > 0) out[n++] = Piece{t1, 0, peak / t1, 0, 0};
    if (t2 > 0) out[n++] = Piece{t2, peak, 0, 0, 0};
    if (t3 > 0) out[n++] = Piece{t3, peak, -peak / t3, 0, 0};
    return n;
}

void advancePiece(const Piece& pc, double& x, double& v) {
    const double t = pc.dur;
    if (pc.w != 0) {
        const double wt = pc.w * t;
        // These are the closed-form integrals of acceleration amp * sin(w t) from 0 to t.
        x += v * t + pc.amp / pc.w * (t - std::sin(wt) / pc.w);
        v += pc.amp / pc.w * (1.0 - std::cos(wt));
        return;
    }
    x += t * (v + t * (0.5 * pc.a0 + t * pc.jerk / 6.0));
    v += t * (pc.a0 + 0.5 * t * pc.jerk);
}

}  // namespace zyra::motion::detail

/*
 * Builds velocity-change phases that end at zero acceleration. jerkLimitedChange writes the raw
 * pieces of the fastest jerk-limited change, including any release of an opposing acceleration.
 * change picks the family's law: for JerkOptimal it wraps those pieces in a phase, or in a
 * normalised shape phase when starting from zero acceleration; the other laws only scale the
 * family's shape by a time. releaseVelocity and releasePhase describe how an existing acceleration
 * is brought to zero.
 */
#include "change.h"

#include <algorithm>
#include <cmath>

namespace zyra::motion::detail {

namespace {

// A zero inverse jerk means an instant step; its piece has zero duration and is dropped by push,
// so the 0 jerk is never used.
double jerkOf(double inv) { return inv > 0 ? 1.0 / inv : 0.0; }

// Pieces of zero or negative time are skipped, so the returned count can be lower than the number
// of steps.
void push(Piece* out, int& n, double dur, double a0, double jerk) {
    if (dur > 0) out[n++] = Piece{dur, a0, jerk, 0, 0};
}

}  // namespace

int jerkLimitedChange(const Side& up, const Side& down, double va, double aa, double vb, Piece* out) {
    int n = 0;
    const Side& rel = aa > 0 ? up : down;
    // vstop is the velocity reached if aa is ramped to zero right now, with the releasing side's
    // outgoing jerk.
    const double vstop = va + 0.5 * aa * std::fabs(aa) * rel.invJout;
    if (vb == vstop) {
        push(out, n, std::fabs(aa) * rel.invJout, aa, aa > 0 ? -jerkOf(rel.invJout) : jerkOf(rel.invJout));
        return n;
    }
    // Mirror so that the plateau acceleration is positive.
    const double dir = vb > vstop ? 1.0 : -1.0;
    const Side& s = dir > 0 ? up : down;
    const Side& o = dir > 0 ? down : up;
    double a = dir * aa, v = dir * va;
    const double goal = dir * vb;
    if (a < 0) {
        // an acceleration against the change: release it first (that side's jerk)
        const double t = -a * o.invJout;
        // This release can add a fourth piece before rise, hold and fall.
        push(out, n, t, dir * a, dir * jerkOf(o.invJout));
        v -= 0.5 * a * a * o.invJout;
        a = 0;
    }
    const double dv = std::max(0.0, goal - v);
    const double A = s.A;
    double t1, t2 = 0, t3, peak, j1;
    if (a <= A) {
        const double den = s.invJin + s.invJout;
        // Solves dv = (peak^2 - a^2) invJin / 2 + peak^2 invJout / 2 for peak; e.g. a = 0, invJin
        // = invJout = 0.5, dv = 1 gives peak = sqrt 2 and t1 = t3 = 0.707 s.
        const double peak2 = den > 0 ? (2.0 * dv + a * a * s.invJin) / den : HUGE_VAL;
        peak = peak2 <= A * A ? std::sqrt(peak2) : A;
        peak = std::max(peak, a);
        t1 = (peak - a) * s.invJin;
        j1 = jerkOf(s.invJin);
    } else {
        // above the limit (a lowered limit): come down to it first
        peak = A;
        t1 = (a - A) * s.invJout;
        j1 = -jerkOf(s.invJout);
    }
    t3 = peak * s.invJout;
    if (peak == A) {
        const double dv1 = 0.5 * (a + A) * t1;
        const double dv3 = 0.5 * A * t3;
        // A hold at A covers the velocity that the rise and fall leave unmet.
        t2 = std::max(0.0, (dv - dv1 - dv3) / A);
    }
    push(out, n, t1, dir * a, dir * j1);
    push(out, n, t2, dir * peak, 0);
    push(out, n, t3, dir * peak, -dir * jerkOf(s.invJout));
    return n;
}

double releaseVelocity(const Family& fam, double va, double aa) {
    if (aa == 0) return va;
    const Side& rel = aa > 0 ? fam.up : fam.down;
    // Families that plan exactly from an acceleration release with the outgoing jerk; the others
    // use the blend jerk.
    const double inv = fam.exactFromAcc ? rel.invJout : rel.invJblend;
    return va + 0.5 * aa * std::fabs(aa) * inv;
}

bool releasePhase(const Family& fam, double va, double aa, Phase& out) {
    if (aa == 0) return false;
    const Side& rel = aa > 0 ? fam.up : fam.down;
    const double inv = rel.invJblend;
    if (!(inv > 0)) return false;
    out = Phase();
    out.nFree = 1;
    out.free[0] = Piece{std::fabs(aa) * inv, aa, aa > 0 ? -1.0 / inv : 1.0 / inv, 0, 0};
    out.T = out.free[0].dur;
    out.va = va;
    out.vb = va + 0.5 * aa * out.T;
    bindEnds(out, false, false);
    return true;
}

Phase change(const Family& fam, double va, double aa, double vb) {
    if (fam.law == Law::JerkOptimal) {
        Piece pc[kMaxFreePieces];
        const int n = jerkLimitedChange(fam.up, fam.down, va, aa, vb, pc);
        if (aa == 0 && n > 0) {
            // from zero acceleration the pieces are [rise][hold][fall]: a trapezoid of acceleration
            double t1 = 0, t3 = 0, T = 0;
            for (int i = 0; i < n; ++i) {
                T += pc[i].dur;
                // The rise starts at zero acceleration and the fall starts at the peak; these
                // fractions of T define the acceleration trapezoid.
                if (pc[i].jerk != 0 && pc[i].a0 == 0) t1 = pc[i].dur;
                if (pc[i].jerk != 0 && pc[i].a0 != 0) t3 = pc[i].dur;
            }
            return shapePhase(va, vb, T, polyShape(t1 / T, t3 / T));
        }
        Phase p;
        p.nFree = n;
        p.va = va;
        p.vb = vb;
        for (int i = 0; i < n; ++i) {
            p.free[i] = pc[i];
            p.T += pc[i].dur;
        }
        bindEnds(p, false, false);
        return p;
    }
    const double dv = vb - va;
    const Side& s = dv >= 0 ? fam.up : fam.down;
    const double adv = std::fabs(dv);
    if (fam.law == Law::PureS) {
        // peak min(A, sqrt(J dv)); time 2 dv / peak
        const double T = std::max(2.0 * adv / s.A, 2.0 * std::sqrt(adv * s.invJin));
        return shapePhase(va, vb, T, polyShape(0.5, 0.5));
    }
    return shapePhase(va, vb, s.f * adv / s.A, s.shape);
}

}  // namespace zyra::motion::detail

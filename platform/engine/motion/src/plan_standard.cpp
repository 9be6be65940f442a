/*
 * The velocity-limited move shared by most types: change to a peak velocity
 * vp <= V, cruise at V when there is room, change to the end velocity.
 *
 * With d(vp) the distance of the two changes, d grows with vp from
 * vm = max(release velocity, vf) up to V. So:
 *   D >= d(V)          cruise at V for (D - d(V)) / V
 *   d(vm) <= D < d(V)  no cruise, vp solved in [vm, V] (a lower peak)
 *   d(vf) <= D < d(vm) a re-plan from a state that moves faster than it may
 *                      end: for the jerk-optimal law while decelerating, the
 *                      deceleration is first eased to a1 in [a0, 0] and the
 *                      fastest change to vf follows (a1 solved); otherwise
 *                      vp is solved in [vf, vm]
 *   D < d(vf)          the move does not fit (the caller decides)
 * For the jerk-optimal law from rest this is the time-optimal profile: two
 * bang-bang changes of acceleration meeting at zero acceleration.
 */
#include <algorithm>
#include <cmath>

#include "change.h"
#include "leg.h"
#include "root.h"

namespace zyra::motion::detail {

namespace {

double distanceTolerance(double D) { return 1e-14 * std::max(std::fabs(D), 1e-300); }

void pushPeakMove(const Family& fam, double v0, double a0, double vp, double cruise, double vf, Leg& leg) {
    Phase p1 = change(fam, v0, a0, vp);
    bindEnds(p1, false, true);
    leg.push(p1);
    if (cruise > 0) {
        Phase c = cruisePhase(vp, cruise);
        bindEnds(c, true, true);
        leg.push(c);
    }
    Phase p3 = change(fam, vp, 0, vf);
    bindEnds(p3, true, false);
    leg.push(p3);
    leg.vEnd = vf;
}

// Ramp of the acceleration from a0 to a1 (towards 0, |a| falling) followed by
// the fastest change to (vf, 0), as one phase of explicit pieces.
Phase easedChange(const Family& fam, double v0, double a0, double a1, double vf) {
    const Side& rel = a0 > 0 ? fam.up : fam.down;
    const double t = std::fabs(a1 - a0) * rel.invJout;
    const double j = a1 > a0 ? 1.0 / rel.invJout : -1.0 / rel.invJout;
    Phase p;
    p.va = v0;
    p.vb = vf;
    if (t > 0) p.free[p.nFree++] = Piece{t, a0, j, 0, 0};
    const double v1 = v0 + 0.5 * (a0 + a1) * t;
    Piece rest[kMaxFreePieces];
    const int n = jerkLimitedChange(fam.up, fam.down, v1, a1, vf, rest);
    for (int i = 0; i < n && p.nFree < kMaxFreePieces; ++i) p.free[p.nFree++] = rest[i];
    for (int i = 0; i < p.nFree; ++i) p.T += p.free[i].dur;
    bindEnds(p, false, false);
    return p;
}

}  // namespace

Fit planStandard(const Family& fam, double v0, double a0, double vf, double D, Leg& leg) {
    const double V = fam.V;
    auto dist = [&](double vp) {
        return phaseDistance(change(fam, v0, a0, vp)) + phaseDistance(change(fam, vp, 0, vf));
    };
    const double dV = dist(V);
    if (D >= dV) {
        pushPeakMove(fam, v0, a0, V, (D - dV) / V, vf, leg);
        return Fit::Ok;
    }
    const double vstop = releaseVelocity(fam, v0, a0);
    const double vm = std::min(std::max(vstop, vf), V);
    const double dm = vm == V ? dV : dist(vm);
    double lo, hi, glo, ghi;
    if (D >= dm) {
        lo = vm, hi = V, glo = dm - D, ghi = dV - D;
    } else {
        const double dl = dist(vf);
        if (!(vf < vm && D >= dl)) return vf > vstop ? Fit::TooShortToSpeedUp : Fit::TooShortToSlowDown;
        if (fam.exactFromAcc && a0 < 0 && vm == vstop) {
            auto eased = [&](double a1) { return phaseDistance(easedChange(fam, v0, a0, a1, vf)) - D; };
            const double a1 = findRoot(eased, a0, 0.0, dl - D, dm - D, distanceTolerance(D));
            leg.push(easedChange(fam, v0, a0, a1, vf));
            leg.vEnd = vf;
            return Fit::Ok;
        }
        lo = vf, hi = vm, glo = dl - D, ghi = dm - D;
    }
    const double vp = findRoot([&](double x) { return dist(x) - D; }, lo, hi, glo, ghi, distanceTolerance(D));
    pushPeakMove(fam, v0, a0, vp, 0, vf, leg);
    return Fit::Ok;
}

bool planLoweredEnd(const Family& fam, double v0, double a0, double vf, double D, Leg& leg) {
    const double vstop = releaseVelocity(fam, v0, a0);
    if (!(vf > vstop)) return false;
    auto dist = [&](double vx) { return phaseDistance(change(fam, v0, a0, vx)); };
    const double dlo = dist(vstop);
    const double dhi = dist(vf);
    if (D < dlo) return false;
    const double vx = D >= dhi ? vf : findRoot([&](double x) { return dist(x) - D; }, vstop, vf, dlo - D, dhi - D,
                                              distanceTolerance(D));
    Phase p = change(fam, v0, a0, vx);
    leg.push(p);
    leg.vEnd = vx;
    return true;
}

}  // namespace zyra::motion::detail

/*
 * Two-velocity profiles (TwoVelocityTrapezoidal/SCurve/JerkRatio):
 *   change to V, cruise at V, change to V2 (secondVelocity), cruise at V2,
 *   change to the end velocity.
 * The distance left for cruising is split in two equal halves: the first
 * half at V, the second half at V2. When there is no room to cruise at all,
 * the move is the family's single-velocity profile with the cruise velocity
 * min(V, V2) (never below the end velocity).
 * Whole-cycle rounding scales V and V2 by one common factor.
 * Approximated: where the move changes to V2 is this planner's choice.
 */
#include <algorithm>

#include "change.h"
#include "leg.h"

namespace zyra::motion::detail {

namespace {

void bindScaled(Phase& p, double ma, double mb, bool aFree, bool bFree) {
    p.vaC = aFree ? 0.0 : p.va;
    p.vaM = aFree ? ma : 0.0;
    p.vbC = bFree ? 0.0 : p.vb;
    p.vbM = bFree ? mb : 0.0;
}

}  // namespace

Fit planTwoVelocity(const Family& fam, double V2, double v0, double vf, double D, Leg& leg) {
    const double V = fam.V;
    Phase p1 = change(fam, v0, 0, V);
    Phase p2 = change(fam, V, 0, V2);
    Phase p3 = change(fam, V2, 0, vf);
    const double d = phaseDistance(p1) + phaseDistance(p2) + phaseDistance(p3);
    if (D < d) {
        Family single = fam;
        single.V = std::max(std::min(V, V2), vf);
        return planStandard(single, v0, 0, vf, D, leg);
    }
    const double half = 0.5 * (D - d);
    Phase c1 = cruisePhase(V, half / V);
    Phase c2 = cruisePhase(V2, half / V2);
    bindScaled(p1, 0, V, false, true);
    bindScaled(c1, V, V, true, true);
    bindScaled(p2, V, V2, true, true);
    bindScaled(c2, V2, V2, true, true);
    bindScaled(p3, V2, 0, true, false);
    for (const Phase* p : {&p1, &c1, &p2, &c2, &p3}) {
        if (p->T > 0 || p == &p1 || p == &p3) leg.push(*p);
    }
    leg.vEnd = vf;
    return Fit::Ok;
}

}  // namespace zyra::motion::detail

/*
 * Leg: one stretch of a plan that moves in one direction, as phases in its
 * motion frame (positions grow along the leg). A plan has one leg, or two
 * when a re-plan has to stop and move back.
 */
#ifndef ZYRA_ENGINE_MOTION_LEG_H
#define ZYRA_ENGINE_MOTION_LEG_H

#include "family.h"
#include "phase.h"

namespace zyra::motion::detail {

constexpr int kMaxPhases = 8;

struct Leg {
    double sign = 1;    // world direction of the leg (+1 / -1)
    double x0 = 0;      // world position at the start [u]
    double vEnd = 0;    // velocity at the end, in the frame [u/s]
    double maTime = 0;  // moving-average window applied to the leg [s]; 0: none
    bool roundable = true;  // all phases are shape phases (can be stretched to whole cycles)
    int n = 0;
    Phase ph[kMaxPhases];

    void push(const Phase& p) {
        if (p.nFree > 0) roundable = false;
        if (n < kMaxPhases) ph[n++] = p;
    }
    double distance() const {
        double x = 0;
        for (int i = 0; i < n; ++i) x += phaseDistance(ph[i]);
        return x;
    }
};

// How a leg fitted its distance.
enum class Fit {
    Ok,
    TooShortToSpeedUp,   // cannot reach the end velocity by the target
    TooShortToSlowDown,  // cannot slow down to the end velocity by the target
};

// --- builders, all in the leg's frame: the target D [u] ahead, start
// velocity v0 >= 0 and acceleration a0 [u/s^2], end velocity vf [u/s] ---

// Speed up (or down) to a peak velocity <= fam.V, cruise if there is room,
// change to vf. a0 must be 0 unless fam.exactFromAcc.
Fit planStandard(const Family& fam, double v0, double a0, double vf, double D, Leg& leg);

// As planStandard for a move that cannot reach vf: ends on the target with
// the highest velocity it can reach. False if even that passes the target.
bool planLoweredEnd(const Family& fam, double v0, double a0, double vf, double D, Leg& leg);

// Always cruises at fam.V; when the move is too short, the phases shrink
// (sharpenFirst: ramps first, then time) and the accelerations rise.
Fit planFixedVelocity(const Family& fam, bool sharpenFirst, double v0, double vf, double D, Leg& leg);

// Cruise at fam.V, change to V2 [u/s], cruise at V2, end. Falls back to the
// single-velocity profile at min(V, V2) when there is no room to cruise.
Fit planTwoVelocity(const Family& fam, double V2, double v0, double vf, double D, Leg& leg);

// Stretches the phases of a roundable leg to whole cycles of tc [s] and
// solves its free velocity again for the distance D. False if not possible
// (the leg is left as it was).
bool roundToCycles(Leg& leg, double D, double tc);

// Rounds only the total time of a roundable leg up to whole cycles of tc [s]
// (the jerk-limited types): the changes are stretched by one factor and the
// cruise shortened, keeping the cruise velocity and the distance D; or, for a
// leg from rest to rest without room for that, the whole leg is slowed down in
// time. No limit rises. False if neither applies (the leg is left as it was).
bool roundTotalToCycles(Leg& leg, double D, double tc);

// Rounds t [s] up to whole cycles of tc, tolerating a nanosecond.
double ceilCycles(double t, double tc);

}  // namespace zyra::motion::detail

#endif

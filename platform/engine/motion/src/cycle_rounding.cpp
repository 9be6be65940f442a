/*
 * Whole-cycle rounding of the cycle-dependent types: each phase (every
 * change and every cruise) is stretched to the next whole number of cycles,
 * keeping its normalised shape, and the leg's free velocity u (the cruise
 * velocity, or the scale of both velocities of a two-velocity move) is
 * solved again so that the distance stays exact. Each phase distance is
 * T * (va + kappa (vb - va)), linear in u, so u follows in closed form.
 * Longer phases and a lower u can only lower velocity, acceleration and jerk.
 *
 * The jerk-limited types round only their total time (roundTotalToCycles):
 * at most one cycle more than the unrounded move, phase boundaries anywhere.
 */
#include <algorithm>
#include <cmath>

#include "leg.h"

namespace zyra::motion::detail {

double ceilCycles(double t, double tc) {
    if (!(t > 1e-9)) return 0;
    return std::ceil((t - 1e-9) / tc) * tc;
}

namespace {

// Gives the phases of a roundable leg the durations Tn and solves the free
// velocity u again for the distance D; false (leg untouched) when that would
// raise a peak acceleration or turn a change round.
bool stretchPhases(Leg& leg, double D, const double* Tn) {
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

}  // namespace

bool roundToCycles(Leg& leg, double D, double tc) {
    if (!leg.roundable || leg.n == 0) return false;
    double Tn[kMaxPhases];
    bool changed = false;
    for (int i = 0; i < leg.n; ++i) {
        Tn[i] = ceilCycles(leg.ph[i].T, tc);
        if (std::fabs(Tn[i] - leg.ph[i].T) > 1e-9) changed = true;
    }
    if (!changed) return true;
    return stretchPhases(leg, D, Tn);
}

namespace {

// Applies new durations Tn and end velocities to a copy of the leg; false if
// any phase's peak acceleration would rise or a change would turn round.
bool applyIfNotSharper(Leg& leg, const double* Tn, const double* va, const double* vb) {
    Leg out = leg;
    for (int i = 0; i < out.n; ++i) {
        Phase& p = out.ph[i];
        const double peak = phasePeakAcc(p);
        const double dvOld = p.vb - p.va;
        p.T = Tn[i];
        p.va = va[i];
        p.vb = vb[i];
        if (!(p.T >= 0) || !std::isfinite(p.T)) return false;
        if (phasePeakAcc(p) > peak * (1 + 1e-9) + 1e-300) return false;
        if ((p.vb - p.va) * dvOld < 0) return false;
    }
    out.vEnd = out.ph[out.n - 1].vb;
    leg = out;
    return true;
}

}  // namespace

bool roundTotalToCycles(Leg& leg, double D, double tc) {
    if (!leg.roundable || leg.n == 0 || leg.n > kMaxPhases) return false;
    double T = 0;
    for (int i = 0; i < leg.n; ++i) T += leg.ph[i].T;
    if (!(T > 0)) return false;
    const double Tw = ceilCycles(T, tc);
    const double delta = Tw - T;
    if (!(delta > 1e-12)) return true;
    double Tn[kMaxPhases], va[kMaxPhases], vb[kMaxPhases];

    // 1. Keep the cruise velocity: stretch every change by one factor (same
    //    velocities, lower acceleration and jerk) and shorten the cruise so
    //    that the distance stays exact.
    int cruise = -1;
    for (int i = 0; i < leg.n; ++i) {
        const Phase& p = leg.ph[i];
        if (p.va == p.vb && p.T > 0) {
            if (cruise >= 0) {
                cruise = -2;  // two cruises: not this way
                break;
            }
            cruise = i;
        }
    }
    if (cruise >= 0 && leg.ph[cruise].va > 0) {
        const double V = leg.ph[cruise].va;
        double tChanges = 0, den = 0;
        for (int i = 0; i < leg.n; ++i) {
            if (i == cruise) continue;
            const Phase& p = leg.ph[i];
            const double mean = p.va + shapeKappa(p.shape) * (p.vb - p.va);
            tChanges += p.T;
            den += p.T * (V - mean);
        }
        if (den > 0 && tChanges > 0) {
            const double grow = V * delta / den;  // lambda - 1
            const double tCruise = leg.ph[cruise].T + delta - grow * tChanges;
            if (tCruise >= 0 && std::isfinite(grow)) {
                for (int i = 0; i < leg.n; ++i) {
                    Tn[i] = i == cruise ? tCruise : leg.ph[i].T * (1 + grow);
                    va[i] = leg.ph[i].va;
                    vb[i] = leg.ph[i].vb;
                }
                Leg trial = leg;
                if (applyIfNotSharper(trial, Tn, va, vb) &&
                    std::fabs(trial.distance() - D) <= 1e-9 * std::max(1.0, D)) {
                    leg = trial;
                    return true;
                }
            }
        }
    }

    // 2. Every phase stretched by Tw / T and the free (peak) velocity solved
    //    again for the distance. From rest to rest this is the whole move
    //    slowed down in time (velocities / s, accelerations / s^2, jerks / s^3).
    const double s = Tw / T;
    for (int i = 0; i < leg.n; ++i) Tn[i] = leg.ph[i].T * s;
    return stretchPhases(leg, D, Tn);
}

}  // namespace zyra::motion::detail

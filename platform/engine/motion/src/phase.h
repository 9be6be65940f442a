/*
 * Phases and pieces: the building blocks of a planned leg.
 *
 * A piece is a stretch of constant jerk (or a half-sine lobe of
 * acceleration); a phase is one velocity change from va to vb (or a cruise),
 * either given by a normalised Shape and a duration (it can then be
 * stretched to whole cycles) or by explicit pieces (a phase that starts from
 * a non-zero acceleration). Everything here is in the leg's motion frame,
 * where the leg moves towards positive positions.
 */
#ifndef ZYRA_ENGINE_MOTION_PHASE_H
#define ZYRA_ENGINE_MOTION_PHASE_H

#include "shape.h"

namespace zyra::motion::detail {

struct Piece {
    double dur = 0;   // [s]
    double a0 = 0;    // acceleration at the start [u/s^2]
    double jerk = 0;  // [u/s^3]
    double amp = 0;   // sine lobe: acceleration amplitude [u/s^2]; 0: polynomial piece
    double w = 0;     // sine lobe: angular rate [rad/s]
};

constexpr int kMaxFreePieces = 6;
constexpr int kMaxPhasePieces = 6;

struct Phase {
    double T = 0;   // duration [s]
    double va = 0;  // velocity at the start [u/s]
    double vb = 0;  // velocity at the end [u/s]
    Shape shape;    // shape phases
    int nFree = 0;  // > 0: explicit pieces, starting at velocity va
    Piece free[kMaxFreePieces];
    // The end velocities as c + m * u, u being the leg's free velocity (the
    // cruise velocity), so that whole-cycle rounding can solve for u.
    double vaC = 0, vaM = 0, vbC = 0, vbM = 0;
};

// A shape phase from va to vb [u/s] lasting T [s]; its end velocities are constants.
Phase shapePhase(double va, double vb, double T, const Shape& s);
Phase cruisePhase(double v, double T);
// Marks the phase's ends as free velocity (u) or constant.
inline void bindEnds(Phase& p, bool startIsFree, bool endIsFree) {
    p.vaC = startIsFree ? 0.0 : p.va;
    p.vaM = startIsFree ? 1.0 : 0.0;
    p.vbC = endIsFree ? 0.0 : p.vb;
    p.vbM = endIsFree ? 1.0 : 0.0;
}

// Distance covered by the phase [u].
double phaseDistance(const Phase& p);
// Peak acceleration magnitude of a shape phase [u/s^2].
double phasePeakAcc(const Phase& p);
// The phase as pieces; returns their number.
int phasePieces(const Phase& p, Piece* out);

// Integrates one piece from position x [u] and velocity v [u/s]: adds its
// distance to x and its velocity change to v.
void advancePiece(const Piece& pc, double& x, double& v);

}  // namespace zyra::motion::detail

#endif

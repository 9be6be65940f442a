/*
 * TrapezoidalMAT: a trapezoidal move whose velocity passes a moving average
 * (a box filter) of width Tm.
 *
 * The raw trapezoid starts at the start velocity v0 (taken at once, as if
 * the axis had been moving at v0 for ever) and ends at vf, held after the
 * end. Filtering its velocity:
 *   - keeps |acceleration| <= the raw limits and the velocity between its
 *     raw extremes (a mean of them);
 *   - turns each corner of the trapezoid into a ramp of acceleration of
 *     length Tm: constant-jerk pieces, the move lasting Tm longer;
 *   - covers D' + (v0 + vf) Tm / 2, so the raw trapezoid is planned for
 *     D' = D - (v0 + vf) Tm / 2 and the filtered move ends exactly on D.
 * When D' is too short for the raw change v0 -> vf, Tm is shortened to fit.
 * Approximated: a continuous filter stands for an average over whole cycles
 * (for the cycle-dependent type, the window is rounded up to whole cycles).
 */
#ifndef ZYRA_ENGINE_MOTION_MOVING_AVERAGE_H
#define ZYRA_ENGINE_MOTION_MOVING_AVERAGE_H

#include "leg.h"

namespace zyra::motion::detail {

// Plans the raw trapezoid of a moving-average leg (leg.maTime set to the
// window used). trap is the trapezoidal family; Tm [s] the window;
// tc [s] > 0 rounds the raw phases and a shortened window to whole cycles.
Fit planMovingAverage(const Family& trap, double Tm, double v0, double vf, double D, double tc, Leg& leg);

// The filtered pieces of a raw leg of constant-acceleration pieces starting
// at v0. Returns their number (at most maxOut), or -1 if more are needed.
int movingAverage(const Piece* raw, int n, double v0, double Tm, Piece* out, int maxOut);

}  // namespace zyra::motion::detail

#endif

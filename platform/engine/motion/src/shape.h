/*
 * Normalised shape of one velocity change ("phase").
 *
 * Poly: the acceleration is a trapezoid in time. It rises linearly from 0 to
 * its peak during the first r1 of the phase, holds, and falls back to 0
 * during the last r2 (r1 + r2 <= 1). r1 = r2 = 0 is the constant acceleration
 * of a trapezoidal profile; r1 = r2 = 1/2 a pure S; r1 = 0, r2 = 1 a
 * parabola of velocity (acceleration jumps up and falls linearly).
 * Sine: the acceleration is one half-sine lobe (velocity a half cosine).
 *
 * For a change dv over a duration T of any shape:
 *   peak acceleration  = f * dv / T
 *   distance           = T * (va + kappa * dv)
 */
#ifndef ZYRA_ENGINE_MOTION_SHAPE_H
#define ZYRA_ENGINE_MOTION_SHAPE_H

#include <cstdint>

namespace zyra::motion::detail {

constexpr double kPi = 3.14159265358979323846;

struct Shape {
    enum Kind : uint8_t { Poly, Sine };
    Kind kind = Poly;
    double r1 = 0;  // share of the phase in the rising ramp [0..1]
    double r2 = 0;  // share of the phase in the falling ramp [0..1]
};

inline Shape polyShape(double r1, double r2) { return Shape{Shape::Poly, r1, r2}; }
inline Shape sineShape() { return Shape{Shape::Sine, 0, 0}; }

// Mean acceleration over the phase divided by the peak.
inline double shapeFill(const Shape& s) {
    return s.kind == Shape::Sine ? 2.0 / kPi : 1.0 - 0.5 * (s.r1 + s.r2);
}

// f: phase time = f * |dv| / peak acceleration.
inline double shapeTimeFactor(const Shape& s) { return 1.0 / shapeFill(s); }

// kappa: share of dv that the phase's distance carries beyond T * va, i.e.
// one minus the mean time (as a share of T) of the acceleration.
inline double shapeKappa(const Shape& s) {
    if (s.kind == Shape::Sine) return 0.5;
    const double r1 = s.r1, r2 = s.r2;
    const double mid = 1.0 - r1 - r2;
    // first moments of the rising triangle, the flat part and the falling triangle
    const double m = r1 * r1 / 3.0 + mid * (1.0 + r1 - r2) * 0.5 + r2 * 0.5 * (1.0 - 2.0 * r2 / 3.0);
    return 1.0 - m / shapeFill(s);
}

}  // namespace zyra::motion::detail

#endif

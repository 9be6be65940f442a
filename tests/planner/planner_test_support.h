// Helpers of the planner tests: exact segment ends, the limits a profile
// promises, and the checks every plan must pass.
#ifndef ZYRA_TESTS_PLANNER_SUPPORT_H
#define ZYRA_TESTS_PLANNER_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "zyra/motion/plan.h"

namespace planner_test {

using zyra::motion::AxisState;
using zyra::motion::Plan;
using zyra::motion::Profile;
using zyra::motion::Segment;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.14159265358979323846;

// State at the end of a segment, from its own coefficients.
inline AxisState segmentEnd(const Segment& s) {
    const double t = s.dur;
    if (s.w != 0) {
        const double k = s.amp / s.w;
        return {s.x0 + s.v0 * t + k * (t - std::sin(s.w * t) / s.w), s.v0 + k * (1 - std::cos(s.w * t)),
                s.amp * std::sin(s.w * t)};
    }
    return {s.x0 + t * s.v0 + t * t * s.a0 / 2 + t * t * t * s.j / 6, s.v0 + t * s.a0 + t * t * s.j / 2,
            s.a0 + t * s.j};
}

// Largest |velocity| within a segment (ends, and where the acceleration crosses 0).
inline double segmentPeakVel(const Segment& s) {
    double m = std::max(std::fabs(s.v0), std::fabs(segmentEnd(s).vel));
    if (s.w == 0 && s.j != 0) {
        const double tz = -s.a0 / s.j;
        if (tz > 0 && tz < s.dur) m = std::max(m, std::fabs(s.v0 + tz * s.a0 + tz * tz * s.j / 2));
    }
    return m;
}

// Peak acceleration in the direction of motion d (+1/-1): speeding up (>0) and slowing down (<0).
inline void segmentPeakAcc(const Segment& s, double d, double& up, double& down) {
    const double vals[2] = {s.w != 0 ? s.amp : s.a0, s.w != 0 ? s.amp : s.a0 + s.dur * s.j};
    for (double a : vals) {
        a *= d;
        if (a > 0) up = std::max(up, a);
        if (a < 0) down = std::max(down, -a);
    }
}

// Limits a profile promises for a move it plans at its own limits.
struct Bounds {
    double v = kInf;                  // |velocity| [u/s]
    double aUp = kInf, aDown = kInf;  // speeding up / slowing down [u/s^2]
    double jerk = kInf;               // [u/s^3]
};

inline double timeAccFactor(int base, double ratio, double otherRatio) {
    switch (base) {
    case 13: return 1;
    case 14: return 2;
    case 15: return 1 / (1 - ratio / 2);
    case 16: return 2;
    case 17: return kPi / 2;
    case 18: return 1 / (1 - (ratio + otherRatio) / 4);
    default: return 1;
    }
}

inline Bounds boundsFor(const Profile& s) {
    const int base = zyra::motion::baseProfileType(s.type);
    Bounds b;
    if (base <= 12 || (base >= 20 && base <= 23)) {
        b.v = base >= 10 && base <= 12 ? std::max(s.velocity, s.secondVelocity) : s.velocity;
        b.aUp = s.acc;
        b.aDown = s.dec;
        if (base == 7 || base == 8 || base == 9 || base == 22 || base == 23) b.jerk = std::max(s.jerkAcc, s.jerkDec);
    } else if (base >= 13 && base <= 18) {
        b.v = s.velocity;
        const double ra = s.jerkAccRatio, rd = s.jerkDecRatio;
        b.aUp = timeAccFactor(base, ra, rd) * s.velocity / (s.accTimeMilliseconds * 1e-3);
        // AdvancedS shapes both phases alike; the other shapes take their own ratio
        b.aDown = timeAccFactor(base, base == 18 ? ra : rd, rd) * s.velocity / (s.decTimeMilliseconds * 1e-3);
    } else if (base == 19) {
        b.v = s.startingVelocity;
    }
    return b;
}

struct Observed {
    double vmax = 0, jmax = 0;
};

// Segments follow each other in time, join without a jump of position or
// velocity (nor of acceleration when smoothAcc), and end on the target at
// the end velocity. Returns the peaks of |velocity| and |jerk|.
inline Observed checkSegments(const Plan& p, double scale, bool smoothAcc, const std::string& what) {
    Observed o;
    double t = 0;
    for (int i = 0; i < p.segmentCount(); ++i) {
        const Segment& s = p.segment(i);
        EXPECT_NEAR(s.t0, t, 1e-12 * std::max(1.0, t)) << what << " seg " << i;
        EXPECT_GE(s.dur, 0) << what;
        t = s.t0 + s.dur;
        o.vmax = std::max(o.vmax, segmentPeakVel(s));
        if (s.w == 0) o.jmax = std::max(o.jmax, std::fabs(s.j));
        if (i + 1 < p.segmentCount()) {
            const AxisState e = segmentEnd(s);
            const Segment& n = p.segment(i + 1);
            EXPECT_NEAR(e.pos, n.x0, 1e-9 * scale) << what << " position jump after seg " << i;
            EXPECT_NEAR(e.vel, n.v0, 1e-9 * scale) << what << " velocity jump after seg " << i;
            if (smoothAcc) {
                const double na = n.w != 0 ? 0 : n.a0;
                EXPECT_NEAR(e.acc, na, 1e-7 * scale) << what << " acceleration jump after seg " << i;
            }
        }
    }
    EXPECT_NEAR(t, p.totalTime(), 1e-12 * std::max(1.0, t)) << what;
    if (p.segmentCount() > 0) {
        const AxisState e = segmentEnd(p.segment(p.segmentCount() - 1));
        EXPECT_NEAR(e.pos, p.target(), 1e-9 * scale) << what << " last segment misses the target";
        EXPECT_NEAR(e.vel, p.endVelocity(), 1e-9 * scale) << what << " last segment misses the end velocity";
    }
    return o;
}

// Steps the plan to its end: no overshoot, monotone progress when from
// rest, exact arrival. Returns the number of steps.
inline int64_t stepToEnd(Plan p, double start, double scale, bool fromRest, const std::string& what) {
    const double d = p.target() >= start ? 1 : -1;
    double prev = start;
    int64_t n = 0;
    AxisState st{};
    while (!p.done()) {
        st = p.step();
        ++n;
        if (!p.reverses()) {
            EXPECT_LE(d * (st.pos - p.target()), 0.0) << what << " overshoot at step " << n;
        }
        if (fromRest) {
            EXPECT_GE(d * (st.pos - prev), -1e-12 * scale) << what << " moved backwards at step " << n;
            EXPECT_GE(d * st.vel, -1e-9 * scale) << what << " velocity against the move at step " << n;
        }
        prev = st.pos;
        if (n > 100000000) break;
    }
    EXPECT_EQ(st.pos, p.target()) << what << " last sample is not the target";
    EXPECT_EQ(p.at(p.totalTime()).pos, p.target()) << what;
    EXPECT_EQ(n, p.cycleCount()) << what;
    return n;
}

inline bool wholeCycles(double t, double tc) {
    const double k = t / tc;
    return std::fabs(k - std::round(k)) < 1e-6;
}

}  // namespace planner_test

#endif

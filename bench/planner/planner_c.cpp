/*
 * C entry point of the planner for the Python accuracy benchmark (ctypes):
 * plans one move and reports its times and the peaks seen along it.
 */
#include <cmath>
#include <cstdint>

#include "zyra/motion/plan.h"

using zyra::motion::AxisState;
using zyra::motion::Plan;
using zyra::motion::Profile;

extern "C" {

// fields: velocity, acc, dec, jerkAcc, jerkDec, jerkAccRatio, jerkDecRatio,
//         accTimeMilliseconds, decTimeMilliseconds, startingVelocity,
//         endVelocity, secondVelocity, movingAverageTimeMilliseconds
// start: pos [u], vel [u/s], acc [u/s^2]; target [u]; cycle [s].
// out (9 values): total, acc, cruise, dec times [s], end velocity [u/s],
//                 peak |vel| [u/s], peak |acc| [u/s^2], reverses (0/1),
//                 peak |jerk| [u/s^3] (of the polynomial segments).
// Returns 0 or the planner's result code.
__attribute__((visibility("default"))) int32_t zyra_planner_plan(int32_t type, const double* fields,
                                                                  double cycle, const double* start,
                                                                  double target, double* out) {
    Profile s;
    s.type = type;
    s.velocity = fields[0];
    s.acc = fields[1];
    s.dec = fields[2];
    s.jerkAcc = fields[3];
    s.jerkDec = fields[4];
    s.jerkAccRatio = fields[5];
    s.jerkDecRatio = fields[6];
    s.accTimeMilliseconds = fields[7];
    s.decTimeMilliseconds = fields[8];
    s.startingVelocity = fields[9];
    s.endVelocity = fields[10];
    s.secondVelocity = fields[11];
    s.movingAverageTimeMilliseconds = fields[12];
    s.cycleTime = cycle;
    Plan p;
    const int32_t rc = p.plan(s, AxisState{start[0], start[1], start[2]}, target);
    if (rc != 0) return rc;
    // peaks from the segments' own coefficients
    double vmax = 0, amax = 0, jmax = 0;
    for (int i = 0; i < p.segmentCount(); ++i) {
        const zyra::motion::Segment& g = p.segment(i);
        const double t = g.dur;
        if (g.w != 0) {
            const AxisState mid = p.at(g.t0 + 0.5 * t), end = p.at(g.t0 + t);
            vmax = std::fmax(vmax, std::fmax(std::fabs(g.v0), std::fabs(end.vel)));
            amax = std::fmax(amax, std::fabs(mid.acc));
            continue;
        }
        const double v1 = g.v0 + t * g.a0 + 0.5 * t * t * g.j;
        vmax = std::fmax(vmax, std::fmax(std::fabs(g.v0), std::fabs(v1)));
        if (g.j != 0) {
            const double tz = -g.a0 / g.j;  // where the acceleration crosses zero
            if (tz > 0 && tz < t) vmax = std::fmax(vmax, std::fabs(g.v0 + tz * g.a0 + 0.5 * tz * tz * g.j));
        }
        amax = std::fmax(amax, std::fmax(std::fabs(g.a0), std::fabs(g.a0 + t * g.j)));
        jmax = std::fmax(jmax, std::fabs(g.j));
    }
    out[0] = p.totalTime();
    out[1] = p.accTime();
    out[2] = p.cruiseTime();
    out[3] = p.decTime();
    out[4] = p.endVelocity();
    out[5] = vmax;
    out[6] = amax;
    out[7] = p.reverses() ? 1 : 0;
    out[8] = jmax;
    return 0;
}
}

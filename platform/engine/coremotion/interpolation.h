/*
 * Module 10's interpolated motion: several axes moved along one path (a line
 * of 1..128 axes, an arc of two axes, an arc through a point in space of
 * three, a helix of an arc and a linear third axis), and the simulations
 * (120-125) that answer from the same planning without moving anything.
 *
 * A path is planned once as a single-axis move of its length (the path
 * parameter s from 0 to the length) with the command's profile, by the same
 * planner as every other move; every cycle the path's plan steps once and
 * each of its axes takes its point at s. The geometry is exact: the line is
 * start + (end - start) s / L, the arc c + r (cos phi u + sin phi v) with
 * phi = sweep s / L.
 *
 * The decoders read only the bytes they are given (offsets in layout.h);
 * the record size has passed the table's rule (at least the fixed part).
 */
#ifndef ZYRA_PLATFORM_ENGINE_COREMOTION_INTERPOLATION_H
#define ZYRA_PLATFORM_ENGINE_COREMOTION_INTERPOLATION_H

#include <cstdint>
#include <memory>
#include <vector>

#include "commands.h"
#include "layout.h"
#include "module_handler.h"
#include "zyra/motion/plan.h"

namespace zyra::engine::coremotion {

class State;

enum class PathShape : uint8_t { Line, Arc, Helix };

/* A decoded path command (100, 101, 102, and the linear part of 121-125). */
struct PathRequest {
    uint32_t command = 0;      // kStartLinearIntpl, kStartCircularIntpl, kStartHelicalIntpl
    uint32_t type = 0;         // linear/helical: 0 Pos, 1 Mov; circular: the type code 0..11
    uint32_t triggerKind = 0;  // 0 none, 1 trigger, 2 events
    int32_t helicalType = 0;   // 0 helical, 1 circular, 2 linear: what the profile measures
    motion::Profile profile;
    uint32_t count = 0;  // axes
    uint32_t axes[layout::kMaxAxes] = {};
    double target[layout::kMaxAxes] = {};
    // Per-axis limits of a line (0: none) [u/s, u/s^2, u/s^3].
    double maxVel[layout::kMaxAxes] = {}, maxAcc[layout::kMaxAxes] = {},
           maxDec[layout::kMaxAxes] = {};
    double maxJerkAcc[layout::kMaxAxes] = {}, maxJerkDec[layout::kMaxAxes] = {};
    // Arcs and the helix.
    double center[2] = {}, through[3] = {}, end[3] = {};
    double arcDegree = 0, radius = 0, zEnd = 0;
    bool clockwise = false;
    Entry trigger;  // trigAxis, trigType, trigValue of kind 1
    std::vector<EventSpec> events;
};

/* A planned path: its geometry in the axes' own coordinates and its plan. */
struct Path {
    PathShape shape = PathShape::Line;
    uint32_t count = 0;
    uint32_t axes[layout::kMaxAxes] = {};
    double start[layout::kMaxAxes] = {};
    double delta[layout::kMaxAxes] = {};  // line: end - start; helix: [2] is dz
    double length = 0;                    // what the profile measures [u]
    // Arc: center, radius, the unit vectors of the start point and of the
    // direction of motion at it, the swept angle [rad] (> 0).
    double c[3] = {}, u[3] = {}, v[3] = {};
    double r = 0, sweep = 0;
    motion::Profile profile;
    motion::Plan plan;
    bool stopping = false;

    /* The point at path parameter s (0..length) into pos[count], and the
     * axes' velocities and accelerations for the path's s, ds/dt, d2s/dt2. */
    void at(double s, double sv, double sa, double* pos, double* vel, double* acc) const;
    /* The positions at the end of the path. */
    void endPoint(double* pos) const;
};

/* ---- decoders ---- */
/* 100: kind (0/1), trigger kind (0..2, 65593), count (1..128, 1548), the
 * record's size for the count and trigger kind (1555), the trigger events. */
int32_t decodeLinearIntpl(const uint8_t* in, uint32_t inSize, double cycleSeconds,
                          PathRequest* out);
/* 101: size for the trigger kind (1555), type code 0..11 (65650). */
int32_t decodeCircularIntpl(const uint8_t* in, uint32_t inSize, double cycleSeconds,
                            PathRequest* out);
/* 102: size (1555), kind 0/1 (1555), helical profile type 0..2 (65656). */
int32_t decodeHelicalIntpl(const uint8_t* in, uint32_t inSize, double cycleSeconds,
                           PathRequest* out);

/* The geometry of a request from the axes' start positions start[count]:
 * 0, or 65631 (argument out of range), 65651-65655 (arcs), 65657-65658
 * (helix), 65578 (an axis >= 128), 1549 (an axis twice). Per-axis limits
 * of a line lower the profile's velocity, acceleration and jerk so that no
 * axis exceeds its own. */
int32_t buildPath(const PathRequest& req, const double* start, Path* path);

/* The paths being moved, one per slot. */
class Interpolator {
public:
    Interpolator();
    ~Interpolator();

    /* 100-102: checks every axis (state, trigger), plans, then starts the
     * path at once or arms its trigger on its first axis. */
    int32_t start(State& state, const PathRequest& req);
    /* One cycle of every path, before the axes step: for each path axis its
     * previous position, movingBefore, its point and its profile status. */
    void step(State& state, bool* movingBefore);
    /* After the triggers: a path whose first axis fired starts all its
     * axes in that cycle (they move from the next one, like any start). */
    void afterTriggers(State& state);
    bool busy() const { return live_ > 0; }

    /* ---- simulations: answer records written to out (size checked) ---- */
    int32_t simulatePos(const State& state, const Command& c, double cycleSeconds) const;
    int32_t simulateLinear(const State& state, const Command& c, double cycleSeconds) const;

private:
    void finish(State& state, uint32_t slot, bool halted);
    std::unique_ptr<Path[]> paths_;
    std::unique_ptr<bool[]> used_;
    std::unique_ptr<bool[]> waiting_;
    uint32_t live_ = 0;
};

/* Peak |velocity| of a plan [u/s]: the largest at the ends of its segments
 * and where the acceleration of a polynomial segment crosses zero. */
double peakVelocity(const motion::Plan& plan);

}  // namespace zyra::engine::coremotion

#endif

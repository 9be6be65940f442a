/*
 * Plan: one single-axis move, planned once and then stepped cycle by cycle.
 *
 *   zyra::motion::Plan plan;
 *   int32_t rc = plan.plan(profile, axis.state, target);   // 0 or a result code
 *   while (!plan.done()) axis.state = plan.step();       // once per cycle
 *
 * An override is a new plan() from the current state:
 *   plan.plan(newProfile, plan.state(), plan.target());
 * A refused plan() leaves the running plan untouched.
 *
 * Real-time use: plan(), step(), at() and the queries allocate nothing and
 * take no lock; plan() costs a few microseconds, step() a few nanoseconds.
 * A Plan is a value (about 2.5 KB); copy it freely.
 */
#ifndef ZYRA_ENGINE_MOTION_PLAN_H
#define ZYRA_ENGINE_MOTION_PLAN_H

#include <cstdint>

#include "zyra/motion/profile.h"
#include "zyra/motion/result.h"

namespace zyra::motion {

namespace detail {
class PlanWriter;
}

// Role of a segment in the move, for the acceleration/deceleration flags and
// the phase times of the axis status.
enum class SegmentRole : uint8_t { Cruise = 0, Acc = 1, Dec = 2 };

// One piece of the planned motion: constant jerk, or a half-sine lobe of
// acceleration (w != 0). World coordinates.
struct Segment {
    double t0 = 0;   // start time from the start of the plan [s]
    double dur = 0;  // duration [s]
    double x0 = 0;   // position at t0 [u]
    double v0 = 0;   // velocity at t0 [u/s]
    double a0 = 0;   // acceleration at t0 [u/s^2] (polynomial segments)
    double j = 0;    // jerk [u/s^3] (polynomial segments)
    double amp = 0;  // acceleration amplitude of a sine lobe [u/s^2]
    double w = 0;    // angular rate of a sine lobe [rad/s], 0 for polynomial segments
    SegmentRole role = SegmentRole::Cruise;
};

class Plan {
public:
    static constexpr int kMaxSegments = 32;

    // Plans a move of profile from the state from to target [u]. Returns 0, or a
    // result code (result.h) and leaves the plan as it was.
    // Starting from rest (vel and acc both 0), the move starts at once with
    // profile.startingVelocity; otherwise it starts from from.vel and from.acc,
    // and startingVelocity is not used (a re-plan, for overrides).
    int32_t plan(const Profile& profile, const AxisState& from, double target);

    // State at time t [s] after the start of the plan (clamped to the plan).
    AxisState at(double t) const;
    // Advances one cycle and returns the state at the new cycle time. The
    // last step returns exactly the target. After the end, returns the end state.
    AxisState step();
    // State at the current cycle (the start state before the first step).
    AxisState state() const;
    bool done() const { return k_ >= nCycles_; }

    // True when the plan stops and moves back (a re-plan whose target could
    // not be reached without reversing).
    bool reverses() const { return reverses_; }
    bool accelerating() const;
    bool decelerating() const;

    // What an axis status shows. Times [s] (multiply by 1000 for the
    // profile*Milliseconds fields), distances [u] along the path travelled.
    double totalTime() const { return total_; }
    double accTime() const { return accTime_; }
    double cruiseTime() const { return cruiseTime_; }
    double decTime() const { return decTime_; }
    double elapsed() const;
    double remainingTime() const { return total_ - elapsed(); }
    double totalDistance() const { return totalDistance_; }
    double completedDistance() const;
    double remainingDistance() const { return totalDistance_ - completedDistance(); }

    double target() const { return target_; }
    double cycleTime() const { return cycle_; }
    int32_t type() const { return type_; }
    // Velocity on arrival [u/s] (signed): the profile's end velocity, or less
    // where a re-plan could not reach it or whole cycles lowered it.
    double endVelocity() const { return endVel_; }
    int64_t cycleCount() const { return nCycles_; }

    int segmentCount() const { return nSeg_; }
    const Segment& segment(int i) const { return seg_[i]; }

private:
    friend class detail::PlanWriter;

    AxisState evaluate(double t, int& idx) const;
    AxisState endState() const { return AxisState{target_, endVel_, 0.0}; }

    Segment seg_[kMaxSegments];
    int nSeg_ = 0;
    int idx_ = 0;             // segment of the current cycle
    int64_t k_ = 0;           // cycles stepped
    int64_t nCycles_ = 0;     // cycles until the end
    int32_t type_ = kTrapezoidal;
    double cycle_ = 0.001;    // [s]
    double total_ = 0;        // [s]
    double startPos_ = 0;     // [u]
    double target_ = 0;       // [u]
    double endVel_ = 0;       // [u/s]
    double clampFrom_ = 0;    // from this time on, positions never pass the target [s]
    double clampSign_ = 1;    // direction of the final leg
    double accTime_ = 0, cruiseTime_ = 0, decTime_ = 0;  // [s]
    bool reverses_ = false;
    static constexpr int kMaxLegs = 3;  // stretches of one direction
    int nLegs_ = 0;
    double legT0_[kMaxLegs] = {};  // start time of each leg [s]
    double legX0_[kMaxLegs] = {};  // start position of each leg [u]
    double totalDistance_ = 0;     // [u]
};

}  // namespace zyra::motion

#endif

// Re-planning from a moving state: overrides, reversals, refused overrides.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "planner_test_support.h"

namespace {

using namespace planner_test;
using zyra::motion::baseProfileType;
namespace result = zyra::motion::result;

// Sets the jerks to 10 times the acceleration, so the jerk-limited types get finite limits from
// this helper too.
Profile trapezoid(int32_t type, double v, double a) {
    Profile s;
    s.type = type;
    s.velocity = v;
    s.acc = s.dec = a;
    s.jerkAcc = s.jerkDec = 10 * a;
    return s;
}

// Steps a plan to its end: a plan that does not reverse never passes its
// target, the last sample is the target, the completed distance the total.
// Returns the largest |velocity| seen from time `after` [s] on.
double runToEnd(Plan p, const std::string& what, double after = 0) {
    // The direction is taken from the plan's own first sample, so this also works for re-planned
    // moves.
    const double d = p.target() >= p.at(0).pos ? 1 : -1;
    double vmax = 0;
    AxisState st{};
    while (!p.done()) {
        st = p.step();
        // Velocity is only recorded from `after` on, so the slow-down from an older, faster state
        // is not counted.
        if (p.elapsed() >= after) vmax = std::max(vmax, std::fabs(st.vel));
        // A reversing plan passes its target on purpose, so it is exempt from the overshoot check.
        if (!p.reverses()) {
            EXPECT_LE(d * (st.pos - p.target()), 0.0) << what << " overshoot";
        }
    }
    EXPECT_EQ(st.pos, p.target()) << what;
    EXPECT_NEAR(p.completedDistance(), p.totalDistance(), 1e-9 * std::max(1.0, p.totalDistance())) << what;
    return vmax;
}

TEST(PlannerReplan, VelocityOverrideMidMove) {
    // The list mixes plain, smoothed, jerk-limited and moving-average types. The 20 ms window set
    // below applies to all of them.
    for (int32_t type : {0, 1, 7, 32, 6}) {
        SCOPED_TRACE(type);
        Profile s = trapezoid(type, 100, 1000);
        s.movingAverageTimeMilliseconds = 20;
        Plan p;
        ASSERT_EQ(p.plan(s, AxisState{0, 0, 0}, 1000), result::kOk);
        for (int i = 0; i < 3000; ++i) p.step();  // cruising at 100
        const AxisState now = p.state();
        // Confirms the move is cruising before the override. Otherwise the 50 limit could be
        // checked against a ramp.
        ASSERT_NEAR(now.vel, 100, 1e-9);
        s.velocity = 50;
        // Only the velocity changes; the new plan starts from the exact current state toward the
        // same target.
        ASSERT_EQ(p.plan(s, now, p.target()), result::kOk);
        EXPECT_EQ(p.at(0).pos, now.pos);
        EXPECT_EQ(p.at(0).vel, now.vel);
        EXPECT_FALSE(p.reverses());
        EXPECT_GT(p.decTime(), 0);
        // after slowing down (50 ms at 1000 u/s^2, plus filter or ramps), never above 50
        EXPECT_LE(runToEnd(p, "override", 0.2), 50 * (1 + 1e-9));
    }
}

TEST(PlannerReplan, TargetBehindReverses) {
    for (int32_t type : {0, 2, 7, 10, 20, 6}) {
        SCOPED_TRACE(type);
        Profile s = trapezoid(type, 100, 1000);
        s.jerkAccRatio = s.jerkDecRatio = 0.5;
        s.secondVelocity = 30;
        Plan p;
        ASSERT_EQ(p.plan(s, AxisState{0, 0, 0}, 1000), result::kOk);
        for (int i = 0; i < 5000; ++i) p.step();
        const AxisState now = p.state();
        // The new target lies 100 u behind the current position while the axis is still moving
        // forward.
        ASSERT_EQ(p.plan(s, now, now.pos - 100), result::kOk);
        EXPECT_TRUE(p.reverses());
        EXPECT_EQ(p.at(0).vel, now.vel);
        double furthest = now.pos;
        // Samples 1001 times across the plan to find how far it travels forward before turning.
        for (int i = 0; i <= 1000; ++i) furthest = std::max(furthest, p.at(p.totalTime() * i / 1000).pos);
        EXPECT_GT(furthest, now.pos + 4.9);  // needs 5 u to stop from 100 at 1000 u/s^2
        // The total distance counts the forward run twice plus the 100 u back: a 5 u stop gives 2
        // * 5 + 100 = 110.
        EXPECT_NEAR(p.totalDistance(), 2 * (furthest - now.pos) + 100, 1e-3);
        runToEnd(p, "reverse");
    }
}

TEST(PlannerReplan, TargetTooCloseToStopPassesAndComesBack) {
    Plan p;
    Profile s = trapezoid(25, 100, 1000);
    // From 100 u/s at 1000 u/s^2, stopping needs 100^2 / (2 * 1000) = 5 u. The axis passes the
    // target at 1 by 4 u and comes back 4, which gives the expected 9.
    ASSERT_EQ(p.plan(s, AxisState{0, 100, 0}, 1), result::kOk);
    EXPECT_TRUE(p.reverses());
    EXPECT_NEAR(p.totalDistance(), 5 + 4, 1e-9);
    runToEnd(p, "too close");
}

TEST(PlannerReplan, EndVelocityOutOfReachIsLowered) {
    Plan p;
    Profile s = trapezoid(25, 100, 1000);
    s.endVelocity = 100;
    // Over 1 u from 10 u/s, the most reachable is sqrt(10^2 + 2 * 1000 * 1) ≈ 45.8 u/s. The
    // requested 100 is lowered to that instead of being refused.
    ASSERT_EQ(p.plan(s, AxisState{0, 10, 0}, 1), result::kOk);
    EXPECT_FALSE(p.reverses());
    EXPECT_NEAR(p.endVelocity(), std::sqrt(10.0 * 10 + 2 * 1000 * 1), 1e-9);
    runToEnd(p, "lowered end");
}

TEST(PlannerReplan, JerkLimitedFromNonZeroAcceleration) {
    Profile s = trapezoid(32, 100, 1000);
    s.jerkAcc = s.jerkDec = 20000;
    Plan p;
    ASSERT_EQ(p.plan(s, AxisState{0, 0, 0}, 1000), result::kOk);
    for (int i = 0; i < 60; ++i) p.step();  // in the middle of speeding up
    const AxisState now = p.state();
    // Confirms the axis is still mid-ramp, so the re-plan must start from a nonzero acceleration.
    ASSERT_GT(now.acc, 500);
    // The targets are far ahead, close, very close and behind. Each is planned on a copy, so p
    // stays at the same state.
    for (double target : {1000.0, 20.0, 3.0, -50.0}) {
        SCOPED_TRACE(target);
        Plan q = p;
        ASSERT_EQ(q.plan(s, now, target), result::kOk);
        const AxisState s0 = q.at(0);
        EXPECT_EQ(s0.pos, now.pos);
        EXPECT_EQ(s0.vel, now.vel);
        // For this jerk-limited type, the acceleration must also carry over exactly, not just
        // position and velocity.
        EXPECT_EQ(s0.acc, now.acc);
        const Observed o = checkSegments(q, 1000, true, "jerk-limited re-plan");
        EXPECT_LE(o.jmax, 20000 * (1 + 1e-9));
        EXPECT_LE(o.vmax, 100 * (1 + 1e-9));
        runToEnd(q, "jerk-limited re-plan");
    }
}

TEST(PlannerReplan, RefusedOverrideLeavesThePlanRunning) {
    Profile s = trapezoid(0, 100, 1000);
    Plan p;
    ASSERT_EQ(p.plan(s, AxisState{0, 0, 0}, 500), result::kOk);
    for (int i = 0; i < 100; ++i) p.step();
    // A copy is taken before the refused call and serves as the reference.
    const Plan before = p;
    Profile bad = s;
    // An acceleration of 0 makes the override invalid.
    bad.acc = 0;
    EXPECT_EQ(p.plan(bad, p.state(), 700), result::kProfileAccelerationIsInvalid);
    Plan ref = before;
    while (!ref.done()) {
        // Stepping p and the reference together must give identical samples. This shows the
        // refused call left p unchanged.
        const AxisState a = p.step(), b = ref.step();
        ASSERT_EQ(a.pos, b.pos);
        ASSERT_EQ(a.vel, b.vel);
    }
    EXPECT_TRUE(p.done());
}

// Random re-plans of every type: the new plan starts exactly at the current
// state, is continuous, and ends exactly on its target.
TEST(PlannerReplan, RandomOverridesOfEveryType) {
    // A fixed seed makes every case index reproducible.
    std::mt19937_64 gen(0xa11ce);
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen); };
    for (int32_t type = 0; type <= zyra::motion::kMaxProfileType; ++type) {
        const int base = baseProfileType(type);
        for (int c = 0; c < 300; ++c) {
            Profile s;
            s.type = type;
            s.velocity = uni(10, 200);
            s.acc = s.velocity * uni(2, 20);
            s.dec = s.velocity * uni(2, 20);
            s.jerkAcc = s.acc * uni(5, 50);
            s.jerkDec = s.dec * uni(5, 50);
            s.jerkAccRatio = uni(0, 1);
            s.jerkDecRatio = uni(0, 1);
            s.accTimeMilliseconds = uni(20, 300);
            s.decTimeMilliseconds = uni(20, 300);
            s.secondVelocity = s.velocity * uni(0.2, 1.2);
            s.movingAverageTimeMilliseconds = uni(0, 50);
            // Type 19 needs a start velocity to move at all.
            if (base == 19) s.startingVelocity = s.velocity;
            const double target = uni(-300, 300);
            Plan p;
            if (p.plan(s, AxisState{0, 0, 0}, target) != result::kOk) continue;
            // Re-plans at a random cycle anywhere in the move.
            const int64_t k = static_cast<int64_t>(uni(0, 1) * p.cycleCount());
            for (int64_t i = 0; i < k; ++i) p.step();
            const AxisState now = p.state();
            if (now.vel == 0 && now.acc == 0) continue;  // at rest: a fresh plan, covered elsewhere
            Profile n = s;
            n.velocity *= uni(0.3, 1.5);
            n.acc *= uni(0.5, 2);
            n.dec *= uni(0.5, 2);
            // About 30% of overrides also ask for a nonzero end velocity.
            n.endVelocity = uni(0, 1) < 0.3 ? n.velocity * uni(0, 1) : 0;
            if (base == 19) n.startingVelocity = n.velocity;
            // Half of the overrides keep the target; the rest pick a new one, which may lie behind
            // the axis.
            const double newTarget = uni(0, 1) < 0.5 ? target : uni(-300, 300);
            char what[96];
            std::snprintf(what, sizeof what, "type %d case %d", type, c);
            const int32_t rc = p.plan(n, now, newTarget);
            // Only types 19 and 24 may refuse, and only with these codes. Every other type must
            // accept the override.
            if (base == 19 || base == 24) {
                if (rc != result::kOk) {
                    EXPECT_TRUE(rc == result::kProfileUsageError || rc == result::kProfileNullCalculation ||
                                rc == result::kProfileDecelerationIsInvalid)
                        << what << " rc " << rc;
                    continue;
                }
            } else {
                ASSERT_EQ(rc, result::kOk) << what;
            }
            EXPECT_EQ(p.at(0).pos, now.pos) << what;
            EXPECT_EQ(p.at(0).vel, now.vel) << what;
            // Acceleration jumps are allowed here, since many types step their acceleration.
            checkSegments(p, 1000, false, what);
            runToEnd(p, what);
            // Stops at the first failing case so the output stays readable.
            if (::testing::Test::HasFailure()) return;
        }
    }
}

}  // namespace

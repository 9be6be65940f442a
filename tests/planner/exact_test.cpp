// Hand-computed moves: times, peak values and positions of each shape.
#include <gtest/gtest.h>

#include <cmath>

#include "planner_test_support.h"

namespace {

using namespace planner_test;
namespace result = zyra::motion::result;

constexpr double kTight = 1e-9;

Profile profile(int32_t type, double v, double acc, double dec) {
    Profile s;
    s.type = type;
    s.velocity = v;
    s.acc = acc;
    s.dec = dec;
    return s;
}

Plan planned(const Profile& s, double from, double to) {
    Plan p;
    EXPECT_EQ(p.plan(s, AxisState{from, 0, 0}, to), result::kOk);
    return p;
}

void expectTimes(const Plan& p, double acc, double cruise, double dec) {
    EXPECT_NEAR(p.accTime(), acc, kTight);
    EXPECT_NEAR(p.cruiseTime(), cruise, kTight);
    EXPECT_NEAR(p.decTime(), dec, kTight);
    EXPECT_NEAR(p.totalTime(), acc + cruise + dec, kTight);
}

TEST(PlannerExact, Trapezoid0To200) {
    // v 1000, a = d = 10000: 100 ms to full speed (50 u), 100 u at 1000, 100 ms to stop.
    for (int32_t type : {0, 25}) {
        SCOPED_TRACE(type);
        Plan p = planned(profile(type, 1000, 10000, 10000), 0, 200);
        expectTimes(p, 0.1, 0.1, 0.1);
        EXPECT_EQ(p.cycleCount(), 300);
        EXPECT_NEAR(p.at(0.05).pos, 12.5, kTight);
        EXPECT_NEAR(p.at(0.05).vel, 500, kTight);
        EXPECT_NEAR(p.at(0.05).acc, 10000, kTight);
        EXPECT_NEAR(p.at(0.15).pos, 100, kTight);
        EXPECT_NEAR(p.at(0.15).vel, 1000, kTight);
        EXPECT_NEAR(p.at(0.25).pos, 187.5, kTight);
        EXPECT_NEAR(p.at(0.25).acc, -10000, kTight);
        EXPECT_EQ(stepToEnd(p, 0, 200, true, "trapezoid"), 300);
    }
}

TEST(PlannerExact, TrapezoidNegativeAndAsymmetric) {
    // dec 5000: 200 ms to stop (100 u); acc phase 100 ms (50 u); 150 u cruise = 150 ms.
    Plan p = planned(profile(0, 1000, 10000, 5000), 100, -200);
    expectTimes(p, 0.1, 0.15, 0.2);
    EXPECT_NEAR(p.at(0.1).pos, 50, kTight);
    EXPECT_NEAR(p.at(0.1).vel, -1000, kTight);
    EXPECT_NEAR(p.at(0.35).acc, 5000, kTight);
    EXPECT_TRUE(p.decelerating() == false && p.accelerating());
}

TEST(PlannerExact, ShortTrapezoidLowersPeakAndRoundsToCycles) {
    // 0 -> 50 at a = d = 10000 never reaches 1000: peak sqrt(50 * 10000).
    const double vp = std::sqrt(50.0 * 10000);
    Plan free = planned(profile(25, 1000, 10000, 10000), 0, 50);
    expectTimes(free, vp / 10000, 0, vp / 10000);
    EXPECT_NEAR(free.at(vp / 10000).vel, vp, 1e-6);
    // The cycle-dependent type stretches each phase to 71 cycles and lowers the peak to keep 50 u.
    Plan whole = planned(profile(0, 1000, 10000, 10000), 0, 50);
    expectTimes(whole, 0.071, 0, 0.071);
    EXPECT_NEAR(whole.at(0.071).vel, 50 / 0.071, 1e-6);
    EXPECT_EQ(whole.cycleCount(), 142);
    EXPECT_EQ(stepToEnd(whole, 0, 50, true, "short"), 142);
}

TEST(PlannerExact, StartAndEndVelocities) {
    // start 200 (taken at once), end 400: 80 ms up (48 u), 60 ms down (42 u), cruise 110 u.
    Profile s = profile(25, 1000, 10000, 10000);
    s.startingVelocity = 200;
    s.endVelocity = 400;
    Plan p = planned(s, 0, 200);
    expectTimes(p, 0.08, 0.11, 0.06);
    EXPECT_NEAR(p.at(0).vel, 200, kTight);
    EXPECT_EQ(p.endVelocity(), 400);
    EXPECT_EQ(p.at(p.totalTime()).vel, 400);
}

TEST(PlannerExact, SCurveAndJerkRatio) {
    // S-curve: acc = peak; 0 -> 1000 takes 2 v / a = 200 ms and 100 u.
    Plan s = planned(profile(26, 1000, 10000, 10000), 0, 400);
    expectTimes(s, 0.2, 0.2, 0.2);
    EXPECT_NEAR(s.at(0.05).acc, 5000, kTight);
    EXPECT_NEAR(s.at(0.1).acc, 10000, kTight);
    EXPECT_NEAR(s.at(0.1).vel, 500, kTight);
    // Jerk ratio 0.5: a quarter of the phase in each ramp, 0 -> 1000 in v / (a (1 - 0.25)).
    Profile jr = profile(27, 1000, 10000, 10000);
    jr.jerkAccRatio = 0.5;
    jr.jerkDecRatio = 0;
    const double ta = 1000 / (10000 * 0.75);
    Plan p = planned(jr, 0, 400);
    expectTimes(p, ta, (400 - 1000 * ta / 2 - 50) / 1000, 0.1);
    EXPECT_NEAR(p.at(ta / 8).acc, 5000, kTight);
    EXPECT_NEAR(p.at(ta / 2).acc, 10000, kTight);
}

TEST(PlannerExact, AdvancedSRampsInAndOutSeparately) {
    // jerkAccRatio 1: the rise takes half of each phase; jerkDecRatio 0: the fall is instant.
    Profile s = profile(30, 1000, 10000, 10000);
    s.jerkAccRatio = 1;
    s.jerkDecRatio = 0;
    const double T = 1000 / (10000 * 0.75);
    // distance of one phase from rest to v: T v (1 - mean time share); mean share 11/18
    const double d = T * 1000 * (1 - 11.0 / 18);
    Plan p = planned(s, 0, 1000);
    expectTimes(p, T, (1000 - d - T * 1000 * 11.0 / 18) / 1000, T);
    EXPECT_NEAR(p.at(T / 4).acc, 5000, kTight);
    EXPECT_NEAR(p.at(T * 0.75).acc, 10000, kTight);
    EXPECT_NEAR(p.at(T * 0.999).acc, 10000, kTight);
}

TEST(PlannerExact, ParabolicAndSine) {
    // Parabolic: acceleration jumps to a and falls linearly; 0 -> v takes 2 v / a.
    Plan par = planned(profile(28, 1000, 10000, 10000), 0, 1000);
    EXPECT_NEAR(par.accTime(), 0.2, kTight);
    EXPECT_NEAR(par.at(1e-9).acc, 10000, 1e-3);
    EXPECT_NEAR(par.at(0.1).acc, 5000, kTight);
    EXPECT_NEAR(par.at(0.2).pos, 1000 * 0.2 * 2 / 3, kTight);
    EXPECT_NEAR(par.at(par.totalTime() - 1e-9).acc, -10000, 1e-3);
    // Sine: velocity a half cosine; 0 -> v takes pi v / (2 a), peak at the middle.
    const double T = kPi * 1000 / 20000;
    Plan sn = planned(profile(29, 1000, 10000, 10000), 0, 1000);
    EXPECT_NEAR(sn.accTime(), T, kTight);
    EXPECT_NEAR(sn.at(T / 2).acc, 10000, kTight);
    EXPECT_NEAR(sn.at(T / 2).vel, 500, kTight);
}

TEST(PlannerExact, JerkLimited) {
    // v = a = j = 1: 2 s to full speed (1 u), 8 u cruise.
    Profile s = profile(32, 1, 1, 1);
    s.jerkAcc = s.jerkDec = 1;
    expectTimes(planned(s, 0, 10), 2, 8, 2);
    // 1 u: triangular changes meeting at vp = 0.5^(2/3); total 4 sqrt(vp).
    const double vp = std::pow(0.5, 2.0 / 3);
    Plan shortMove = planned(s, 0, 1);
    EXPECT_NEAR(shortMove.totalTime(), 4 * std::sqrt(vp), kTight);
    EXPECT_NEAR(shortMove.at(2 * std::sqrt(vp)).vel, vp, kTight);
    // dec 0.5 with jerk 0.25: the stop takes 2 + 2 s and 2 u.
    s.dec = 0.5;
    s.jerkDec = 0.25;
    expectTimes(planned(s, 0, 10), 2, 7, 4);
}

TEST(PlannerExact, JerkLimitedSCurveLowersJerkAtTheAccelerationLimit) {
    Profile s = profile(33, 1, 1, 1);
    s.jerkAcc = s.jerkDec = 4;  // sqrt(j v) = 2 > a: peak a, jerk a^2 / v = 1
    Plan p = planned(s, 0, 10);
    expectTimes(p, 2, 8, 2);
    EXPECT_NEAR(p.at(1).acc, 1, kTight);
    EXPECT_NEAR(p.at(0.5).acc, 0.5, kTight);
    s.jerkAcc = s.jerkDec = 0.25;  // sqrt(j v) = 0.5 < a: peak 0.5, 4 s per change
    expectTimes(planned(s, 0, 10), 4, 6, 4);
}

TEST(PlannerExact, JerkLimitedAdvancedS) {
    // jerkAcc 1 while |a| grows, jerkDec 0.5 while it falls: peak sqrt(2/3), rise 1:2 fall.
    Profile s = profile(34, 1, 1, 1);
    s.jerkAcc = 1;
    s.jerkDec = 0.5;
    const double ap = std::sqrt(2.0 / 3);
    const double T = ap + 2 * ap;
    const double r1 = 1.0 / 3, r2 = 2.0 / 3;
    const double meanShare = (r1 * r1 / 3 + r2 / 2 * (1 - 2 * r2 / 3)) / 0.5;
    const double d = T * (1 - meanShare);  // rest -> 1
    Plan p = planned(s, 0, 10);
    expectTimes(p, T, 10 - d - T * meanShare, T);
    EXPECT_NEAR(p.at(ap).acc, ap, kTight);
}

TEST(PlannerExact, TimeAccTypesTakeTheirTimes) {
    Profile s;
    s.type = 38;  // TimeAccTrapezoidal, cycle-independent
    s.velocity = 1000;
    s.accTimeMilliseconds = 100;
    s.decTimeMilliseconds = 200;
    expectTimes(planned(s, 0, 300), 0.1, 0.15, 0.2);
    for (int32_t type : {39, 40, 41, 42, 43}) {
        SCOPED_TRACE(type);
        s.type = type;
        s.jerkAccRatio = 0.4;
        s.jerkDecRatio = 0.7;
        Plan p = planned(s, 0, 1000);
        EXPECT_NEAR(p.accTime(), 0.1, kTight);
        EXPECT_NEAR(p.decTime(), 0.2, kTight);
    }
}

TEST(PlannerExact, MovingAverage) {
    // Trapezoid 0 -> 200 filtered over 50 ms: 350 ms, corners become jerk ramps.
    Profile s = profile(31, 1000, 10000, 10000);
    s.movingAverageTimeMilliseconds = 50;
    Plan p = planned(s, 0, 200);
    EXPECT_NEAR(p.totalTime(), 0.35, kTight);
    EXPECT_NEAR(p.at(0.025).acc, 5000, kTight);
    EXPECT_NEAR(p.at(0.075).acc, 10000, kTight);
    EXPECT_NEAR(p.at(0.175).vel, 1000, kTight);
    EXPECT_NEAR(p.at(0.175).pos, 0.175 * 1000 - 75, kTight);  // lags the raw move by 25 ms
    EXPECT_EQ(stepToEnd(p, 0, 200, true, "mat"), 350);
}

TEST(PlannerExact, TwoVelocity) {
    // 0 -> 1000 (100 ms, 50 u), 1000 -> 500 (50 ms, 37.5 u), 500 -> 0 (50 ms, 12.5 u);
    // the other 300 u split: 150 u at 1000, 150 u at 500.
    Profile s = profile(35, 1000, 10000, 10000);
    s.secondVelocity = 500;
    Plan p = planned(s, 0, 400);
    EXPECT_NEAR(p.totalTime(), 0.1 + 0.15 + 0.05 + 0.3 + 0.05, kTight);
    EXPECT_NEAR(p.at(0.25).pos, 200, kTight);
    EXPECT_NEAR(p.at(0.4).vel, 500, kTight);
    // No room to cruise: single velocity min(v, second) = 500.
    Plan shortMove = planned(s, 0, 60);
    EXPECT_NEAR(shortMove.totalTime(), 0.05 + 0.07 + 0.05, kTight);
}

TEST(PlannerExact, ConstantDec) {
    Profile s;
    s.type = 19;
    s.startingVelocity = 1000;
    s.endVelocity = 0;
    Plan p = planned(s, 0, 100);  // 2 D / (vs + ve) = 200 ms, 5000 u/s^2
    EXPECT_NEAR(p.totalTime(), 0.2, kTight);
    EXPECT_NEAR(p.at(0).vel, 1000, kTight);
    EXPECT_NEAR(p.at(0.1).acc, -5000, kTight);
    // 100.05 u would take 200.1 ms: 201 cycles, both velocities scaled by 200.1 / 201.
    Plan q = planned(s, 0, 100.05);
    EXPECT_NEAR(q.totalTime(), 0.201, kTight);
    EXPECT_NEAR(q.at(0).vel, 1000 * 0.2001 / 0.201, 1e-6);
}

TEST(PlannerExact, ParabolicVelocity) {
    Profile s;
    s.type = 44;
    s.jerkAccRatio = s.jerkDecRatio = 1;
    s.accTimeMilliseconds = 100;
    s.decTimeMilliseconds = 300;
    // V = 2 D / (Ta + Td) = 1000; pure S: peak acceleration 2 V / Ta.
    Plan p = planned(s, 0, 200);
    EXPECT_NEAR(p.totalTime(), 0.4, kTight);
    EXPECT_NEAR(p.at(0.1).vel, 1000, kTight);
    EXPECT_NEAR(p.at(0.05).acc, 20000, kTight);
}

TEST(PlannerExact, FixedVelocityShortMoves) {
    // T: 50 u instead of the 100 u both changes need: both compressed by 1/2, peak stays 1000.
    Profile t = profile(20, 1000, 10000, 10000);
    Plan pt = planned(t, 0, 50);
    expectTimes(pt, 0.05, 0, 0.05);
    EXPECT_NEAR(pt.at(0.05).vel, 1000, kTight);
    EXPECT_NEAR(pt.at(0.01).acc, 20000, kTight);
    // S with S-curves: 150 u: ratio lowered to 2/3 at a = 10000, each change 150 ms.
    Profile s = profile(21, 1000, 10000, 10000);
    s.jerkAccRatio = s.jerkDecRatio = 1;
    Plan ps = planned(s, 0, 150);
    expectTimes(ps, 0.15, 0, 0.15);
    EXPECT_NEAR(ps.at(0.075).acc, 10000, kTight);
    // 80 u: even trapezoids need 100 u; they are compressed to 80 ms each.
    Plan ps2 = planned(s, 0, 80);
    expectTimes(ps2, 0.08, 0, 0.08);
    EXPECT_NEAR(ps2.at(0.04).acc, 12500, kTight);
    // Jerk-limited S: v = a = j = 1, 1.5 u: jerk raised to 2, a stays 1, 1.5 s per change.
    Profile j = profile(23, 1, 1, 1);
    j.jerkAcc = j.jerkDec = 1;
    Plan pj = planned(j, 0, 1.5);
    expectTimes(pj, 1.5, 0, 1.5);
    EXPECT_NEAR(pj.at(0.75).acc, 1, kTight);
    EXPECT_NEAR(pj.at(0.25).acc, 0.5, kTight);
    // Jerk-limited T: compressed by 3/4, a = 4/3.
    j.type = 22;
    Plan pjt = planned(j, 0, 1.5);
    expectTimes(pjt, 1.5, 0, 1.5);
    EXPECT_NEAR(pjt.at(0.75).acc, 4.0 / 3, kTight);
}

TEST(PlannerExact, ZeroDistance) {
    Plan p;
    EXPECT_EQ(p.plan(profile(0, 1000, 10000, 10000), AxisState{5, 0, 0}, 5), result::kOk);
    EXPECT_TRUE(p.done());
    EXPECT_EQ(p.totalTime(), 0);
    EXPECT_EQ(p.step().pos, 5);
}

TEST(PlannerExact, StatusDuringTheMove) {
    Plan p = planned(profile(0, 1000, 10000, 10000), 0, 200);
    for (int i = 0; i < 150; ++i) p.step();
    EXPECT_NEAR(p.elapsed(), 0.15, kTight);
    EXPECT_NEAR(p.remainingTime(), 0.15, kTight);
    EXPECT_NEAR(p.completedDistance(), 100, kTight);
    EXPECT_NEAR(p.remainingDistance(), 100, kTight);
    EXPECT_NEAR(p.totalDistance(), 200, 0);
    EXPECT_FALSE(p.accelerating());
    EXPECT_FALSE(p.decelerating());
    for (int i = 0; i < 60; ++i) p.step();
    EXPECT_TRUE(p.decelerating());
}

}  // namespace

namespace {

Profile jerkLimited(int32_t type) {
    Profile s = profile(type, 1000, 10000, 10000);
    s.jerkAcc = s.jerkDec = 1e5;  // 0 -> 1000 u/s in 200 ms (two 100 ms ramps), 100 u
    return s;
}

}  // namespace

TEST(PlannerExact, JerkLimitedRoundsOnlyItsTotalKeepingTheCruiseVelocity) {
    // 250.5 u: 100 u up, 50.5 u at 1000 u/s (50.5 ms), 100 u down = 450.5 ms.
    // Rounded to 451 ms: both changes stretched by 1.0025 (same velocities, lower
    // acceleration and jerk), the cruise shortened to 50 ms.
    Plan q = planned(jerkLimited(32), 0, 250.5);
    expectTimes(q, 0.2, 0.0505, 0.2);
    for (int32_t type : {7, 22}) {
        SCOPED_TRACE(type);
        Plan p = planned(jerkLimited(type), 0, 250.5);
        expectTimes(p, 0.2005, 0.05, 0.2005);
        EXPECT_EQ(p.cycleCount(), 451);
        EXPECT_NEAR(p.at(0.2255).vel, 1000, kTight);
        EXPECT_NEAR(p.at(0.10025).acc, 10000 / 1.0025, 1e-6);
        EXPECT_EQ(stepToEnd(p, 0, 250.5, true, "jerk limited"), 451);
    }
}

TEST(PlannerExact, JerkLimitedWithoutCruiseIsSlowedDownToWholeCycles) {
    // 150 u: no cruise; the rounded move is the exact one slowed down in time
    // by T' / T (same positions, velocity / s, acceleration / s^2).
    for (int32_t type : {7, 8, 9}) {
        SCOPED_TRACE(type);
        Plan q = planned(jerkLimited(type + 25), 0, 150);
        Plan p = planned(jerkLimited(type), 0, 150);
        const double T = q.totalTime();
        const double Tw = std::ceil(T / 0.001) * 0.001;
        ASSERT_GT(Tw - T, 1e-6);
        EXPECT_NEAR(p.totalTime(), Tw, kTight);
        const double s = Tw / T;
        for (double f : {0.1, 0.3, 0.5, 0.7, 0.9}) {
            EXPECT_NEAR(p.at(f * Tw).pos, q.at(f * T).pos, 1e-9);
            EXPECT_NEAR(p.at(f * Tw).vel, q.at(f * T).vel / s, 1e-6);
            EXPECT_NEAR(p.at(f * Tw).acc, q.at(f * T).acc / (s * s), 1e-6);
        }
        EXPECT_EQ(stepToEnd(p, 0, 150, true, "jerk limited"), p.cycleCount());
    }
}

// Seeded random moves of every profile type, from rest: limits respected,
// no overshoot, monotone progress, continuity, exact arrival, whole cycles.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "planner_test_support.h"

namespace {

using namespace planner_test;
using zyra::motion::baseProfileType;
using zyra::motion::isCycleDependent;
namespace result = zyra::motion::result;

// Cases per type; ZYRA_PLANNER_CASES=N runs more (or fewer).
int casesPerType() {
    // An unset variable, text that atoi reads as 0, and any value of 0 or below all fall back to
    // 1000 cases per type.
    const char* env = std::getenv("ZYRA_PLANNER_CASES");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 1000;
}

// Each draw builds a fresh distribution over the one generator, so the whole sequence depends only
// on the seed and the order of calls.
struct Rng {
    std::mt19937_64 gen;
    explicit Rng(uint64_t seed) : gen(seed) {}
    double uni(double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen); }
    // Uniform in log10 space, so every decade is equally likely: logUni(1, 1000) lands in 1..10,
    // 10..100 and 100..1000 with a third each. Both bounds must be positive.
    double logUni(double a, double b) { return std::pow(10.0, uni(std::log10(a), std::log10(b))); }
    bool coin(double p) { return uni(0, 1) < p; }
};

// A random valid profile of the given type, with the boundary velocities
// chosen by mode: 0 none, 1 start only, 2 start and end.
Profile randomProfile(Rng& r, int32_t type, int mode) {
    Profile s;
    s.type = type;
    // About 80% of cases use 1 ms cycles; the rest split evenly between 0.25 ms and 2 ms.
    s.cycleTime = r.coin(0.8) ? 0.001 : (r.coin(0.5) ? 0.00025 : 0.002);
    const int base = baseProfileType(type);
    s.velocity = r.logUni(1, 1000);
    // Accelerations are 1 to 100 times the velocity, so reaching full speed takes 10 ms to 1 s.
    // For example, velocity 100 with factor 10 gives 1000 u/s^2 and 0.1 s. Jerks are then 3 to 300
    // times their acceleration.
    s.acc = s.velocity * r.logUni(1, 100);
    s.dec = s.velocity * r.logUni(1, 100);
    s.jerkAcc = s.acc * r.logUni(3, 300);
    s.jerkDec = s.dec * r.logUni(3, 300);
    // The exact ends 0 and 1 come up in about 10% and 9% of cases, so degenerate shapes are
    // exercised rather than almost never drawn.
    s.jerkAccRatio = r.coin(0.1) ? 0 : (r.coin(0.1) ? 1 : r.uni(0, 1));
    s.jerkDecRatio = r.coin(0.1) ? 0 : (r.coin(0.1) ? 1 : r.uni(0, 1));
    s.accTimeMilliseconds = r.logUni(5, 1000);
    s.decTimeMilliseconds = r.logUni(5, 1000);
    // The second velocity may lie above the first, up to 1.5 times it.
    s.secondVelocity = s.velocity * r.uni(0.1, 1.5);
    s.movingAverageTimeMilliseconds = r.coin(0.1) ? 0 : r.uni(1, 200);
    // Boundary velocities stay at or below the cruise velocity.
    if (mode >= 1) s.startingVelocity = s.velocity * r.uni(0, 1);
    if (mode >= 2) s.endVelocity = s.velocity * r.uni(0, 1);
    // Type 19 takes its speed from the start velocity. The end velocity never exceeds the start,
    // so the move only slows down.
    if (base == 19) {
        s.startingVelocity = r.logUni(1, 1000);
        s.endVelocity = mode == 0 ? 0 : s.startingVelocity * r.uni(0, 1);
    }
    // Type 24 draws its boundary velocities from 0..50, independently of the velocity.
    if (base == 24) {
        s.startingVelocity = mode >= 1 ? r.uni(0, 50) : 0;
        s.endVelocity = mode >= 2 ? r.uni(0, 50) : 0;
    }
    return s;
}

// Tells checkSegments whether an acceleration jump between segments counts as a failure for this
// profile.
bool smoothAcceleration(const Profile& s) {
    const int base = baseProfileType(s.type);
    switch (base) {
    case 1: case 4: case 7: case 8: case 9: case 11: case 14: case 17: case 22:
        return true;
    case 2: case 5: case 12: case 15: case 18: case 20: case 21: case 24:
        // Ratio-shaped types are smooth only when both ratios are positive, and base 21 is
        // excluded even then.
        return s.jerkAccRatio > 0 && s.jerkDecRatio > 0 && base != 21;
    case 6:
        // a filtered velocity has a continuous acceleration; with boundary
        // velocities the window may have to shrink to nothing
        return s.movingAverageTimeMilliseconds > 0 && s.startingVelocity == 0 && s.endVelocity == 0;
    default:
        return false;
    }
}

// The fixed-velocity types raise their accelerations on short moves; the
// limits hold whenever they cruise.
bool limitsApply(const Profile& s, const Plan& p) {
    const int base = baseProfileType(s.type);
    // Bases 20..23 are held to their limits only when the plan has a cruise phase.
    if (base >= 20 && base <= 23) return p.cruiseTime() > 0;
    return true;
}

class PlannerProperties : public ::testing::TestWithParam<int32_t> {};

TEST_P(PlannerProperties, RandomMovesFromRest) {
    const int32_t type = GetParam();
    const int base = baseProfileType(type);
    // Each type gets a fixed seed of its own, so the case index in `what` reproduces a failure.
    Rng r(0x5eed0000u + static_cast<uint64_t>(type));
    const int cases = casesPerType();
    int planned = 0, refused = 0;
    for (int c = 0; c < cases; ++c) {
        // Cases cycle through the modes, so each boundary-velocity choice gets a third of the
        // cases.
        const int mode = c % 3;
        const Profile s = randomProfile(r, type, mode);
        const double start = r.uni(-100, 100);
        // The distance covers 0.001 to 3 seconds of travel at full speed: velocity 100 gives 0.1
        // to 300 u.
        const double dist = s.velocity > 0 ? s.velocity * r.logUni(0.001, 3) : r.logUni(0.01, 500);
        const double target = start + (r.coin(0.5) ? dist : -dist);
        char what[160];
        std::snprintf(what, sizeof what, "type %d case %d (mode %d, %g -> %g)", type, c, mode, start, target);

        Plan p;
        const int32_t rc = p.plan(s, AxisState{start, 0, 0}, target);
        // A refusal is allowed, but only with the codes checked below.
        if (rc != result::kOk) {
            // Only a start/end velocity that does not fit the distance may refuse.
            ++refused;
            if (base == 24) {
                EXPECT_EQ(rc, result::kProfileNullCalculation) << what;
            } else {
                // too short to speed up to the end velocity, or to slow down to it
                EXPECT_NE(mode, 0) << what << " rc " << rc;
                // An invalid acceleration must mean the end velocity lies above the start. Any
                // other refusal must be an invalid deceleration with the end velocity below the
                // start.
                if (rc == result::kProfileAccelerationIsInvalid) {
                    EXPECT_GT(s.endVelocity, s.startingVelocity) << what;
                } else {
                    EXPECT_EQ(rc, result::kProfileDecelerationIsInvalid) << what;
                    EXPECT_LT(s.endVelocity, s.startingVelocity) << what;
                }
            }
            continue;
        }
        ++planned;
        // Tolerances scale with the largest magnitude in the move and never drop below 1.
        const double scale = std::max({1.0, std::fabs(start), std::fabs(target), s.velocity});
        EXPECT_FALSE(p.reverses()) << what;
        EXPECT_EQ(p.at(0).pos, start) << what;
        const double dir = target > start ? 1 : -1;
        if (base == 19) {
            EXPECT_LE(std::fabs(p.endVelocity()), s.endVelocity) << what;  // whole cycles scale it down
        } else {
            // Every other type must reach the requested end velocity exactly, signed by the
            // direction of the move.
            EXPECT_EQ(p.endVelocity(), dir * s.endVelocity) << what;
        }

        const Observed o = checkSegments(p, scale, smoothAcceleration(s), what);
        const Bounds b = boundsFor(s);
        // Each bound gets 1e-9 relative slack. Limits that boundsFor leaves at infinity always
        // pass.
        if (limitsApply(s, p)) {
            double up = 0, down = 0;
            // Acceleration is linear within a polynomial segment, so its two ends hold the peak.
            for (int i = 0; i < p.segmentCount(); ++i) segmentPeakAcc(p.segment(i), dir, up, down);
            EXPECT_LE(o.vmax, b.v * (1 + 1e-9)) << what;
            EXPECT_LE(up, b.aUp * (1 + 1e-9)) << what;
            EXPECT_LE(down, b.aDown * (1 + 1e-9)) << what;
            EXPECT_LE(o.jmax, b.jerk * (1 + 1e-9)) << what;
        }
        // The move never reverses, so the path length must equal the straight distance.
        EXPECT_NEAR(p.totalDistance(), std::fabs(target - start), 1e-12 * scale) << what;
        EXPECT_NEAR(p.accTime() + p.cruiseTime() + p.decTime(), p.totalTime(), 1e-12) << what;

        // These jerk-limited bases round only the total time to whole cycles, not each phase.
        const bool totalOnly = base == 7 || base == 8 || base == 9 || base == 22 || base == 23;
        if (isCycleDependent(type) && totalOnly) {
            // Jerk-limited: the total time is whole cycles, at most one more
            // than the same move without rounding.
            if (s.startingVelocity == 0 && s.endVelocity == 0) {
                EXPECT_TRUE(wholeCycles(p.totalTime(), s.cycleTime)) << what << " total " << p.totalTime();
            }
            // Bases up to 9 are compared with the same move planned without rounding. Rounding may
            // add at most one cycle and never shortens the move: for example, 450.5 ms becomes 451
            // ms.
            if (base <= 9) {
                Profile free = s;
                free.type = type + zyra::motion::kCycleIndependentOffset;
                Plan q;
                ASSERT_EQ(q.plan(free, AxisState{start, 0, 0}, target), result::kOk) << what;
                EXPECT_LE(p.totalTime(), q.totalTime() + s.cycleTime * (1 + 1e-9)) << what;
                EXPECT_GE(p.totalTime(), q.totalTime() - 1e-12) << what;
            }
        } else if (isCycleDependent(type) && s.startingVelocity == 0 && s.endVelocity == 0) {
            EXPECT_TRUE(wholeCycles(p.accTime(), s.cycleTime)) << what << " acc " << p.accTime();
            EXPECT_TRUE(wholeCycles(p.cruiseTime(), s.cycleTime)) << what << " cruise " << p.cruiseTime();
            EXPECT_TRUE(wholeCycles(p.decTime(), s.cycleTime)) << what << " dec " << p.decTime();
        }
        stepToEnd(p, start, scale, true, what);
        // Stops at the first failing case, so one bad profile does not flood the output.
        if (::testing::Test::HasFailure()) return;
    }
    // Adds both counts to the test's recorded properties.
    RecordProperty("planned", planned);
    RecordProperty("refused", refused);
    // Most moves must plan; refusals come only from boundary velocities.
    EXPECT_GE(planned, cases / 2) << "type " << type << " refused " << refused;
}

// Lists every type from 0 up to and including kMaxProfileType.
std::vector<int32_t> allTypes() {
    std::vector<int32_t> t;
    for (int32_t i = 0; i <= zyra::motion::kMaxProfileType; ++i) t.push_back(i);
    return t;
}

// Names each instance after its type, for example type0.
INSTANTIATE_TEST_SUITE_P(AllTypes, PlannerProperties, ::testing::ValuesIn(allTypes()),
                         [](const ::testing::TestParamInfo<int32_t>& i) { return "type" + std::to_string(i.param); });

}  // namespace

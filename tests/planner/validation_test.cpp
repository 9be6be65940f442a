// Invalid profiles and moves are refused with their result codes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "planner_test_support.h"

namespace {

using namespace planner_test;
namespace result = zyra::motion::result;

// A quiet NaN fails every ordered comparison, so the cases use it to check that a field is tested
// for being a number and not only for its sign or range.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds a profile that every type from 0 to kMaxProfileType plans without error, as the second
// test checks. Fields not set here, such as cycleTime and endVelocity, keep Profile's defaults.
// Velocity 100 with acc 1000 gives the 5-unit stopping distance used below. Type 19 also gets a
// starting velocity, because with 0 it answers kProfileNoMotion (the last case of the first test).
Profile valid(int32_t type) {
    Profile s;
    s.type = type;
    s.velocity = 100;
    s.acc = s.dec = 1000;
    s.jerkAcc = s.jerkDec = 10000;
    s.jerkAccRatio = s.jerkDecRatio = 0.5;
    s.accTimeMilliseconds = s.decTimeMilliseconds = 100;
    s.secondVelocity = 50;
    s.movingAverageTimeMilliseconds = 10;
    if (type == 19) s.startingVelocity = 100;
    return s;
}

// Each call uses a fresh Plan, so no state carries over between cases. Only the result code is
// kept. By default the move runs from position 0 to 10, with the other two AxisState fields zero.
int32_t planRc(const Profile& s, double from = 0, double to = 10) {
    Plan p;
    return p.plan(s, AxisState{from, 0, 0}, to);
}

// Each edit changes one field of valid(type), so the expected code belongs to that field alone.
// The name labels a failing case.
struct Case {
    const char* name;
    int32_t type;
    std::function<void(Profile&)> edit;
    int32_t rc;
};

// The cases also fix the order of the checks. A NaN or infinite value answers
// kProfileArgumentOutOfRange, not the field's own code, so being a number is checked before sign
// or range. Finite values of 2^38 and more in size answer kProfileUserRangeIsInvalid.
TEST(PlannerValidation, EachInvalidFieldHasItsCode) {
    const Case cases[] = {
        {"type -1", 0, [](Profile& s) { s.type = -1; }, result::kProfileTypeNotSupported},
        {"type 45", 0, [](Profile& s) { s.type = 45; }, result::kProfileTypeNotSupported},
        {"cycle 0", 0, [](Profile& s) { s.cycleTime = 0; }, result::kProfileSetupFailed},
        {"cycle NaN", 25, [](Profile& s) { s.cycleTime = kNaN; }, result::kProfileSetupFailed},
        {"velocity NaN", 0, [](Profile& s) { s.velocity = kNaN; }, result::kProfileArgumentOutOfRange},
        {"acc inf", 1, [](Profile& s) { s.acc = HUGE_VAL; }, result::kProfileArgumentOutOfRange},
        {"velocity 2^38", 0, [](Profile& s) { s.velocity = 274877906944.0; }, result::kProfileUserRangeIsInvalid},
        {"jerk -2^39", 7, [](Profile& s) { s.jerkDec = -549755813888.0; }, result::kProfileUserRangeIsInvalid},
        {"velocity 0", 0, [](Profile& s) { s.velocity = 0; }, result::kProfileVelocityIsInvalid},
        {"velocity < 0", 13, [](Profile& s) { s.velocity = -1; }, result::kProfileVelocityIsInvalid},
        {"acc 0", 0, [](Profile& s) { s.acc = 0; }, result::kProfileAccelerationIsInvalid},
        {"dec < 0", 4, [](Profile& s) { s.dec = -1; }, result::kProfileDecelerationIsInvalid},
        {"jerkAcc 0", 7, [](Profile& s) { s.jerkAcc = 0; }, result::kProfileJerkIsInvalid},
        {"jerkDec < 0", 23, [](Profile& s) { s.jerkDec = -5; }, result::kProfileJerkIsInvalid},
        {"ratio > 1", 2, [](Profile& s) { s.jerkAccRatio = 1.5; }, result::kProfileJerkIsInvalid},
        {"ratio < 0", 18, [](Profile& s) { s.jerkDecRatio = -0.1; }, result::kProfileJerkIsInvalid},
        {"ratio NaN", 24, [](Profile& s) { s.jerkDecRatio = kNaN; }, result::kProfileArgumentOutOfRange},
        {"accTime 0", 13, [](Profile& s) { s.accTimeMilliseconds = 0; }, result::kProfileAccelerationIsInvalid},
        {"decTime < 0", 17, [](Profile& s) { s.decTimeMilliseconds = -1; }, result::kProfileDecelerationIsInvalid},
        {"decTime 0 (24)", 24, [](Profile& s) { s.decTimeMilliseconds = 0; }, result::kProfileDecelerationIsInvalid},
        {"second 0", 10, [](Profile& s) { s.secondVelocity = 0; }, result::kProfileVelocityIsInvalid},
        {"mat < 0", 6, [](Profile& s) { s.movingAverageTimeMilliseconds = -1; }, result::kProfileArgumentOutOfRange},
        {"start < 0", 0, [](Profile& s) { s.startingVelocity = -1; }, result::kProfileArgumentOutOfRange},
        {"end < 0", 19, [](Profile& s) { s.endVelocity = -1; }, result::kProfileArgumentOutOfRange},
        {"start > velocity", 1, [](Profile& s) { s.startingVelocity = 101; }, result::kProfileVelocityIsInvalid},
        {"end > velocity", 7, [](Profile& s) { s.endVelocity = 101; }, result::kProfileVelocityIsInvalid},
        {"constant dec speeding up", 19, [](Profile& s) { s.endVelocity = 200; },
         result::kProfileDecelerationIsInvalid},
        {"constant dec no motion", 19, [](Profile& s) { s.startingVelocity = 0; }, result::kProfileNoMotion},
    };
    // Every case starts again from a valid profile, and the case name is streamed into any failure
    // message.
    for (const Case& c : cases) {
        Profile s = valid(c.type);
        c.edit(s);
        EXPECT_EQ(planRc(s), c.rc) << c.name;
    }
}

// Types whose base is 0, 13 or 19 must ignore the jerk, ratio, second-velocity and moving-average
// fields. Values those fields refuse in other types are written into them and must still plan.
TEST(PlannerValidation, EveryTypeAcceptsItsValidProfileAndIgnoresUnusedFields) {
    for (int32_t type = 0; type <= zyra::motion::kMaxProfileType; ++type) {
        Profile s = valid(type);
        EXPECT_EQ(planRc(s), result::kOk) << type;
        const int base = zyra::motion::baseProfileType(type);
        if (base == 0 || base == 13 || base == 19) {
            s.jerkAcc = kNaN;
            s.jerkAccRatio = 7;
            s.secondVelocity = -1;
            s.movingAverageTimeMilliseconds = -3;
            EXPECT_EQ(planRc(s), result::kOk) << type;
        }
    }
}

// Stopping from 100 at 1000 u/s^2 takes 100^2 / (2 * 1000) = 5 units. So 4 units is refused and
// exactly 5 is accepted. Reaching an end velocity of 100 from rest takes the same 5 units, and a
// negative move of 4 is too short in the same way.
TEST(PlannerValidation, MovesThatDoNotFit) {
    Profile s = valid(0);
    s.startingVelocity = 100;  // needs 5 u to stop at 1000 u/s^2
    EXPECT_EQ(planRc(s, 0, 4), result::kProfileDecelerationIsInvalid);
    EXPECT_EQ(planRc(s, 0, 5), result::kOk);
    s.startingVelocity = 0;
    s.endVelocity = 100;  // needs 5 u to reach 100
    EXPECT_EQ(planRc(s, 0, -4), result::kProfileAccelerationIsInvalid);
    EXPECT_EQ(planRc(s, 0, -5), result::kOk);
}

// Planning 10 units at 1e-300 u/s would last about 1e301 s and is refused. At 1e-9 u/s it lasts
// 1e10 s and is still planned.
TEST(PlannerValidation, AMoveLongerThanACycleCountCanHoldOverflows) {
    // Found by fuzzing the engine's commands: valid but absurdly small
    // velocities give plans of 1e20 s and more.
    const Case cases[] = {
        {"tiny velocity", 0, [](Profile& s) { s.velocity = 1e-300; }, result::kProfileNullCalculation},
        {"slow but countable", 0, [](Profile& s) { s.velocity = 1e-9; }, result::kOk},
    };
    for (const Case& c : cases) {
        Profile s = valid(c.type);
        c.edit(s);
        EXPECT_EQ(planRc(s), c.rc) << c.name;
    }
}

// A move of zero length from rest is accepted. It is refused once the profile asks for an end
// velocity, and also for types 19 and 24 with their valid profiles.
TEST(PlannerValidation, AlreadyAtTheTarget) {
    EXPECT_EQ(planRc(valid(0), 3, 3), result::kOk);
    Profile s = valid(0);
    s.endVelocity = 10;
    EXPECT_EQ(planRc(s, 3, 3), result::kProfileErrorOnTargetPos);
    EXPECT_EQ(planRc(valid(19), 3, 3), result::kProfileErrorOnTargetPos);
    EXPECT_EQ(planRc(valid(24), 3, 3), result::kProfileErrorOnTargetPos);
}

// With D = 10, Ta = Td = 0.1 s and v0 = 1000, the numerator is 20 - 100 = -80. The peak velocity
// would be negative, so no plan results.
TEST(PlannerValidation, ParabolicVelocityWithoutAPositivePeak) {
    Profile s = valid(24);
    s.startingVelocity = 1000;  // (2 D - v0 Ta) / (Ta + Td) < 0
    EXPECT_EQ(planRc(s, 0, 10), result::kProfileNullCalculation);
}

// A NaN target or an infinite start-state field gives kOtherProfileError, a code distinct from the
// ones for bad profile fields.
TEST(PlannerValidation, StartStateAndTargetMustBeNumbers) {
    Plan p;
    EXPECT_EQ(p.plan(valid(0), AxisState{0, 0, 0}, kNaN), result::kOtherProfileError);
    EXPECT_EQ(p.plan(valid(0), AxisState{0, HUGE_VAL, 0}, 1), result::kOtherProfileError);
}

// From the same start state, types 19 and 24 accept a target ahead (+10) but refuse one behind
// (-10) with kProfileUsageError.
TEST(PlannerValidation, TimeDefinedTypesCannotTurnBack) {
    for (int32_t type : {19, 24}) {
        Plan p;
        EXPECT_EQ(p.plan(valid(type), AxisState{0, 50, 0}, -10), result::kProfileUsageError) << type;
        EXPECT_EQ(p.plan(valid(type), AxisState{0, 50, 0}, 10), result::kOk) << type;
    }
}

}  // namespace

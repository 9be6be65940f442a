// Module 10's event condition block (48 bytes) from the documented layout.
#include <gtest/gtest.h>

#include <vector>

#include "zyraApi/CoreMotionEventIO.h"

using namespace zyraApi;
using Bytes = std::vector<uint8_t>;
using T = CoreMotionEventInputType;

namespace {

Bytes Block(const CoreMotionEventInput& in) {
    CoreMotionEventInput copy = in;
    Bytes b(48, 0xAA);
    int32_t size = -1;
    char initial = 0;
    EXPECT_EQ(copy.GetInputData(b.data(), 48, &size, &initial), 0);
    EXPECT_EQ(size, 48);
    EXPECT_EQ(static_cast<uint8_t>(initial), 255);
    return b;
}

TEST(CoreMotionEventBlocks, FlagsLandAtTheirOffsets) {
    struct Case {
        void (*fill)(CoreMotionEventInput&);
        std::vector<std::pair<size_t, uint8_t>> bytes;  // the non-zero bytes
    } cases[] = {
        {[](CoreMotionEventInput& e) {
             e.inputFunction = T::EqualVelocity;
             e.equalVelocity.axis = 5;
             e.equalVelocity.enableTolerance = true;
             e.equalVelocity.enableUnsigned = true;
         },
         {{0, 3}, {8, 5}, {26, 1}, {40, 1}}},
        {[](CoreMotionEventInput& e) {
             e.inputFunction = T::EqualTrq;
             e.equalTrq.enableTolerance = true;
             e.equalTrq.enableUnsigned = true;
         },
         {{0, 6}, {25, 1}, {40, 1}}},
        {[](CoreMotionEventInput& e) {
             e.inputFunction = T::LessPos;
             e.lessPos.invert = true;
             e.lessPos.enableTolerance = true;  // not part of LessPos
         },
         {{0, 2}, {27, 1}}},
        {[](CoreMotionEventInput& e) {
             e.inputFunction = T::OpState;
             e.opState.opState = static_cast<OperationState::T>(20);
             e.opState.invert = true;
         },
         {{0, 9}, {16, 1}}},
        {[](CoreMotionEventInput& e) {
             e.inputFunction = T::OpState;
             e.opState.opState = static_cast<OperationState::T>(15);
         },
         {{0, 9}, {12, 15}}},
        {[](CoreMotionEventInput& e) {
             e.inputFunction = T::AxisCmdMode;
             e.axisCmdMode.axisCommandMode = static_cast<AxisCommandMode::T>(3);
             e.axisCmdMode.invert = true;
         },
         {{0, 10}, {17, 1}}},
        {[](CoreMotionEventInput& e) {
             e.inputFunction = T::InPos;
             e.inPos.invert = true;
             e.inPos.channel = 4;
         },
         {{0, 11}, {12, 1}, {16, 4}}},
        {[](CoreMotionEventInput& e) {
             e.inputFunction = T::GreaterPositionError;
             e.greaterPositionError.axis = 127;
             e.greaterPositionError.useActualFollowingError = true;
         },
         {{0, 20}, {8, 127}, {24, 1}}},
    };
    for (const Case& c : cases) {
        CoreMotionEventInput e;
        c.fill(e);
        Bytes golden(48, 0);
        for (auto [at, v] : c.bytes) golden[at] = v;
        EXPECT_EQ(Block(e), golden) << static_cast<int>(e.inputFunction);
    }
}

TEST(CoreMotionEventBlocks, ValuesAndTheWayBack) {
    CoreMotionEventInput e;
    e.inputFunction = T::DistanceToTarget;
    e.distanceToTarget.axis = 0x0102;
    e.distanceToTarget.distance = 1.5;  // 0x3FF8000000000000
    e.distanceToTarget.disableIdleAxisTrigger = true;
    Bytes b = Block(e);
    Bytes golden(48, 0);
    golden[0] = 19;
    golden[8] = 2;
    golden[9] = 1;
    golden[22] = 0xF8;
    golden[23] = 0x3F;
    golden[24] = 1;
    EXPECT_EQ(b, golden);
    CoreMotionEventInput back;
    ASSERT_EQ(back.SetInputData(10, b.data(), 48), 0);
    EXPECT_EQ(back.inputFunction, T::DistanceToTarget);
    EXPECT_EQ(back.distanceToTarget.distance, 1.5);
    EXPECT_TRUE(back.distanceToTarget.disableIdleAxisTrigger);
    EXPECT_EQ(Block(back), golden);

    // An operation state outside 0..15 read back is 0.
    Bytes op(48, 0);
    op[0] = 9;
    op[12] = 16;
    ASSERT_EQ(back.SetInputData(10, op.data(), 48), 0);
    EXPECT_EQ(back.opState.opState, 0);
}

TEST(CoreMotionEventBlocks, Refused) {
    CoreMotionEventInput e;
    EXPECT_EQ(e.GetInputModuleId(), 10);
    Bytes b(48, 0xAA);
    int32_t size = 7;
    EXPECT_EQ(e.GetInputData(b.data(), 47, &size, nullptr), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(b, Bytes(48, 0xAA)) << "nothing written";
    EXPECT_EQ(size, 7);
    EXPECT_EQ(e.GetInputData(nullptr, 48, &size, nullptr), ErrorCode::ArgumentIsNull);
    e.inputFunction = static_cast<T::T>(21);
    EXPECT_EQ(e.GetInputData(b.data(), 48, &size, nullptr), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(b, Bytes(48, 0));
    ASSERT_EQ(e.GetInputData(b.data(), 48, nullptr, nullptr), ErrorCode::ArgumentOutOfRange);

    CoreMotionEventInput kept;
    kept.inputFunction = T::InPos;
    kept.inPos.channel = 3;
    Bytes unknown(48, 0);
    unknown[0] = 21;
    EXPECT_EQ(kept.SetInputData(10, unknown.data(), 48), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(kept.inputFunction, T::InPos);
    EXPECT_EQ(kept.inPos.channel, 3u);
    EXPECT_EQ(kept.SetInputData(10, unknown.data(), 47), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(kept.SetInputData(10, nullptr, 48), ErrorCode::ArgumentIsNull);
}

}  // namespace

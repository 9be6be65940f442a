// Module 10's event condition block (48 bytes) from the documented layout.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "zyraApi/CoreMotionEventIO.h"

using namespace zyraApi;
using Bytes = std::vector<uint8_t>;
using T = CoreMotionEventInputType;

namespace {
// Assembles the eight bytes at `at` least significant first, then copies the bits into a double
// with memcpy, so the result does not depend on host byte order. For example, six zero bytes
// followed by 0xF8 and 0x3F give 1.5.
double wire_double(const Bytes& b, size_t at) {
    uint64_t bits = 0;
    for (size_t i = 0; i < 8; ++i) bits |= uint64_t{b[at + i]} << (8 * i);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}
}  // namespace

namespace {

// Encodes into a buffer pre-filled with 0xAA, so any byte the encoder fails to write stands out
// against the zero-based goldens. It also checks that every encode reports size 48 and an initial
// value of 255.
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

// Each golden lists only its non-zero bytes, so every other byte of the block must come out zero.
// Byte 0 carries the function code: EqualVelocity 3, EqualTrq 6, LessPos 2, OpState 9, AxisCmdMode
// 10, InPos 11 and GreaterPositionError 20.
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
             // 20 lies outside 0..15, so byte 12 stays zero and only the invert flag at byte 16
             // appears.
             e.opState.opState = static_cast<OperationState::T>(20);
             e.opState.invert = true;
         },
         {{0, 9}, {16, 1}}},
        {[](CoreMotionEventInput& e) {
             e.inputFunction = T::OpState;
             // Here 15 is the top of the range and is written as-is at byte 12.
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
             // For InPos the invert flag sits at byte 12 and the channel at byte 16, the reverse
             // of OpState, where byte 12 holds the state and byte 16 the flag.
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
        // Overwrites the zeroed golden only at the listed offsets.
        for (auto [at, v] : c.bytes) golden[at] = v;
        // Streaming the function code identifies which case failed.
        EXPECT_EQ(Block(e), golden) << static_cast<int>(e.inputFunction);
    }
}

// The axis 0x0102 is written little-endian at bytes 8 and 9. The double at bytes 16..23 has only
// its top two bytes non-zero, and the flag is written at byte 24.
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
    // The module id 10 comes first, and decoding from the encoded bytes must succeed.
    ASSERT_EQ(back.SetInputData(10, b.data(), 48), 0);
    EXPECT_EQ(back.inputFunction, T::DistanceToTarget);
    EXPECT_EQ(back.distanceToTarget.distance, 1.5);
    EXPECT_TRUE(back.distanceToTarget.disableIdleAxisTrigger);
    // Re-encoding the decoded object reproduces the golden, so these fields survive a full round
    // trip.
    EXPECT_EQ(Block(back), golden);

    // An operation state outside 0..15 read back is 0.
    Bytes op(48, 0);
    op[0] = 9;
    // 16 is one past the accepted range.
    op[12] = 16;
    ASSERT_EQ(back.SetInputData(10, op.data(), 48), 0);
    EXPECT_EQ(back.opState.opState, 0);
}

TEST(CoreMotionEventBlocks, Refused) {
    CoreMotionEventInput e;
    EXPECT_EQ(e.GetInputModuleId(), 10);
    Bytes b(48, 0xAA);
    int32_t size = 7;
    // A buffer one byte short is refused before anything is written, and the size output keeps its
    // old value of 7.
    EXPECT_EQ(e.GetInputData(b.data(), 47, &size, nullptr), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(b, Bytes(48, 0xAA)) << "nothing written";
    EXPECT_EQ(size, 7);
    EXPECT_EQ(e.GetInputData(nullptr, 48, &size, nullptr), ErrorCode::ArgumentIsNull);
    e.inputFunction = static_cast<T::T>(21);
    // With function code 21 the call still fails with the same error, but unlike the short-buffer
    // case it first zeroes the buffer and sets the size to 0.
    EXPECT_EQ(e.GetInputData(b.data(), 48, &size, nullptr), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(b, Bytes(48, 0));
    // A null size pointer is accepted, and the error is still returned.
    ASSERT_EQ(e.GetInputData(b.data(), 48, nullptr, nullptr), ErrorCode::ArgumentOutOfRange);

    CoreMotionEventInput kept;
    kept.inputFunction = T::InPos;
    kept.inPos.channel = 3;
    Bytes unknown(48, 0);
    unknown[0] = 21;
    // A failed decode leaves the object's previous contents unchanged.
    EXPECT_EQ(kept.SetInputData(10, unknown.data(), 48), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(kept.inputFunction, T::InPos);
    EXPECT_EQ(kept.inPos.channel, 3u);
    EXPECT_EQ(kept.SetInputData(10, unknown.data(), 47), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(kept.SetInputData(10, nullptr, 48), ErrorCode::ArgumentIsNull);
}

using O = CoreMotionEventOutputType;

// Uses the same 0xAA pre-fill as Block, with the 912-byte output block.
Bytes OutBlock(CoreMotionEventOutput& out) {
    Bytes b(912, 0xAA);
    int32_t size = -1;
    EXPECT_EQ(out.GetOutputData(b.data(), 912, &size), 0);
    EXPECT_EQ(size, 912);
    return b;
}

double At(const Bytes& b, size_t at) { return wire_double(b, at); }

TEST(CoreMotionEventBlocks, OutputLayouts) {
    auto out = std::make_unique<CoreMotionEventOutput>();
    EXPECT_EQ(out->GetOutputModuleId(), 10);

    // The type code 3 goes to byte 0 and the count to byte 8. The axis slots are four bytes wide
    // from byte 12, so axis[1] lands at byte 16 and axis[2] at byte 20. The velocity of profile[1]
    // is at byte 152 and its second velocity at byte 856.
    out->type = O::StartMultiplePos;
    out->startMultiplePos.axisCount = 2;
    out->startMultiplePos.axis[1] = 9;
    out->startMultiplePos.profile[1].velocity = 1.5;
    out->startMultiplePos.profile[1].secondVelocity = 2.5;
    out->startMultiplePos.profile[1].type = static_cast<ProfileType::T>(45);  // not a type: 0
    out->startMultiplePos.axis[2] = 77;  // beyond the count: not sent
    Bytes b = OutBlock(*out);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[8], 2);
    EXPECT_EQ(b[16], 9) << "the second axis";
    EXPECT_EQ(b[20], 0) << "the third is beyond the count";
    EXPECT_EQ(At(b, 152), 1.5) << "its velocity";
    EXPECT_EQ(At(b, 848 + 8), 2.5) << "its second velocity";
    // The out-of-range profile type 45 appears as 0 at byte 116.
    EXPECT_EQ(b[116], 0);

    // This reuses the object that was just encoded as StartMultiplePos.
    out->type = O::StartSinglePos;
    out->startSinglePos.axis = 4;
    out->startSinglePos.target = 10;
    out->startSinglePos.profile.type = ProfileType::SCurve;
    out->startSinglePos.profile.velocity = 3;
    out->startSinglePos.profile.secondVelocity = 4;
    b = OutBlock(*out);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[8], 4);
    EXPECT_EQ(At(b, 16), 10.0);
    EXPECT_EQ(b[24], 1);
    EXPECT_EQ(At(b, 32), 3.0);
    EXPECT_EQ(At(b, 120), 4.0);
    // The zero tail from byte 128 shows that the earlier StartMultiplePos bytes, such as byte 152,
    // are cleared rather than left over.
    EXPECT_EQ(Bytes(b.begin() + 128, b.end()), Bytes(912 - 128, 0));

    // The profile of a linear interpolation goes out whatever the count.
    out->type = O::LinearIntplMov;
    // Even with a count of 0, the profile type (JerkRatio, 2) is written at byte 432 and its
    // second velocity at byte 528.
    out->linearIntplMov.axisCount = 0;
    out->linearIntplMov.profile.type = ProfileType::JerkRatio;
    out->linearIntplMov.profile.secondVelocity = 6;
    b = OutBlock(*out);
    EXPECT_EQ(b[432], 2);
    EXPECT_EQ(At(b, 528), 6.0);
    out->linearIntplMov.axisCount = 2;
    out->linearIntplMov.maxVelocity[1] = 7;
    out->linearIntplMov.maxJerkDec[1] = 8;
    b = OutBlock(*out);
    // Per-axis arrays use eight-byte slots: maxVelocity[1] is at byte 120 and maxJerkDec[1] at
    // byte 376.
    EXPECT_EQ(At(b, 120), 7.0);
    EXPECT_EQ(At(b, 368 + 8), 8.0);
    CoreMotionEventOutput back;
    ASSERT_EQ(back.SetOutputData(10, b.data(), 912), 0);
    EXPECT_EQ(back.type, O::LinearIntplMov);
    EXPECT_EQ(back.linearIntplMov.maxJerkDec[1], 8.0);
    EXPECT_EQ(back.linearIntplMov.profile.type, ProfileType::JerkRatio);

    // Only Level1 puts 1 at byte 8. Both level 2 and Final put 0 there.
    for (auto [level, sent] : {std::pair{EStopLevel::Level1, 1}, {static_cast<EStopLevel::T>(2), 0},
                               {EStopLevel::Final, 0}}) {
        out->type = O::ExecEStop;
        out->execEStop.eStopLevel = level;
        EXPECT_EQ(OutBlock(*out)[8], sent);
    }
}

TEST(CoreMotionEventBlocks, OutputRefused) {
    CoreMotionEventOutput out;
    Bytes b(912, 0xAA);
    int32_t size = 5;
    // A buffer one byte short is refused without any byte being written.
    EXPECT_EQ(out.GetOutputData(b.data(), 911, &size), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(b, Bytes(912, 0xAA));
    EXPECT_EQ(out.GetOutputData(nullptr, 912, &size), ErrorCode::ArgumentIsNull);
    EXPECT_EQ(out.GetOutputData(b.data(), 912, nullptr), 0) << "no size asked for";
    // An unknown type zeroes the whole buffer and sets the size to 0 before failing.
    out.type = static_cast<O::T>(12);
    EXPECT_EQ(out.GetOutputData(b.data(), 912, &size), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(b, Bytes(912, 0));
    EXPECT_EQ(out.SetOutputData(10, b.data(), 911), ErrorCode::ArgumentOutOfRange);
    // The decoder reads the type from byte 0, and 12 is refused there as well.
    b[0] = 12;
    EXPECT_EQ(out.SetOutputData(10, b.data(), 912), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(out.SetOutputData(10, nullptr, 912), ErrorCode::ArgumentIsNull);
}

}  // namespace

// The log input/output classes of modules 10 and 11: their blocks from the
// documented layouts, module ids, and the bounds of every decoder.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zyraApi/CoreMotionLogIO.h"
#include "zyraApi/LogInputs.h"

using namespace zyraApi;
using Bytes = std::vector<uint8_t>;

namespace {

// Writes the low width bytes of value little-endian from b[at], so Put(b, 0, 0x0102, 2) leaves
// b[0] == 0x02 and b[1] == 0x01; at + width must lie within b.
void Put(Bytes& b, size_t at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(LogBlocks, ModuleIds) {
    LogApiLogInput a;
    LogApiLogOutput b;
    CoreMotionLogInput c;
    CoreMotionLogOutput d;
    // Reading the ids through LogInput and LogOutput pointers shows GetModuleId answers through
    // the base classes: the log-API pair reports 11 and the core-motion pair 10.
    LogInput* inputs[] = {&a, &c};
    LogOutput* outputs[] = {&b, &d};
    EXPECT_EQ(inputs[0]->GetModuleId(), 11);
    EXPECT_EQ(inputs[1]->GetModuleId(), 10);
    EXPECT_EQ(outputs[0]->GetModuleId(), 11);
    EXPECT_EQ(outputs[1]->GetModuleId(), 10);
    // A freshly built output of either kind starts with a zero count, no overflow flag and every
    // cycle counter at zero.
    for (LogOutput* o : outputs) {
        EXPECT_EQ(o->count, 0u);
        EXPECT_FALSE(o->overflowFlag);
        for (uint64_t c : o->cycleCounter) EXPECT_EQ(c, 0u);
    }
}

TEST(LogBlocks, LogModuleInput) {
    LogApiLogInput time(LogInputType::Time);
    Bytes data(8, 0xEE);
    uint32_t size = 0;
    // A Time input encodes as the 4-byte little-endian value 1, and size reports 4 although the
    // buffer holds 8.
    ASSERT_EQ(time.GetInputData(data.data(), 8, &size), 0);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 4), Bytes({1, 0, 0, 0}));
    // The buffer must hold the whole 4-byte block, so a capacity of 3 is refused.
    EXPECT_EQ(time.GetInputData(data.data(), 3, &size), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(time.GetInputData(nullptr, 8, &size), ErrorCode::ArgumentIsNull);
    EXPECT_EQ(time.GetInputData(data.data(), 8, nullptr), ErrorCode::ArgumentIsNull);

    LogApiLogInput back;
    EXPECT_EQ(back.type, LogInputType::CycleCounter);
    const uint8_t one[4] = {1, 0, 0, 0};
    // Decoding accepts only module 11 and exactly 4 bytes; the failing calls leave type at its
    // CycleCounter default, and the value 1 then decodes to Time.
    EXPECT_EQ(back.SetInputData(10, one, 4), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(back.SetInputData(11, one, 5), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(back.SetInputData(11, nullptr, 4), ErrorCode::ArgumentIsNull);
    EXPECT_EQ(back.type, LogInputType::CycleCounter);
    ASSERT_EQ(back.SetInputData(11, one, 4), 0);
    EXPECT_EQ(back.type, LogInputType::Time);
}

TEST(LogBlocks, LogModuleOutputBounds) {
    const uint8_t counter[4] = {0, 0, 0, 0};
    const uint8_t time[4] = {1, 0, 0, 0};
    // Every 8-byte sample is zero except the last, index 1023, at byte offset 8 * 1023 = 8184.
    Bytes region(8 * 1024, 0);
    Put(region, 8 * 1023, 0x1122334455667788ull, 8);
    LogApiLogOutput out;
    // Only the first case succeeds, copying sample 1023 into cycleCounter[99]. The others mark the
    // limits: sampleIndex below 1024, outputIndex below 100, module 11, an input of exactly 4
    // bytes, a sample size of 8, and a CycleCounter input, since a Time input is refused.
    struct Case {
        int32_t module;
        const uint8_t* input;
        uint32_t inputSize, sampleSize, sampleIndex, outputIndex;
        int32_t result;
    } cases[] = {
        {11, counter, 4, 8, 1023, 99, 0},
        {11, counter, 4, 8, 1024, 0, ErrorCode::ArgumentOutOfRange},
        {11, counter, 4, 8, 0, 100, ErrorCode::ArgumentOutOfRange},
        {10, counter, 4, 8, 0, 0, ErrorCode::ArgumentOutOfRange},
        {11, counter, 5, 8, 0, 0, ErrorCode::ArgumentOutOfRange},
        {11, counter, 4, 16, 0, 0, ErrorCode::ArgumentOutOfRange},
        {11, time, 4, 8, 0, 0, ErrorCode::ArgumentOutOfRange},
        {11, nullptr, 4, 8, 0, 0, ErrorCode::ArgumentIsNull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(out.SetLogOutput(c.module, c.input, c.inputSize, region.data(), c.sampleSize,
                                   c.sampleIndex, c.outputIndex),
                  c.result)
            << c.sampleIndex << " " << c.outputIndex;
    // The later, failing cases leave the entry the first case wrote.
    EXPECT_EQ(out.cycleCounter[99], 0x1122334455667788ull);
    EXPECT_EQ(out.SetLogOutput(11, counter, 4, nullptr, 8, 0, 0), ErrorCode::ArgumentIsNull);
}

// Axes 3 and 70 with commandPos and homeDone.
CoreMotionLogInput ThreeAndSeventy() {
    CoreMotionLogInput input;
    input.axisSelection.axisCount = 2;
    input.axisSelection.axis[0] = 3;
    input.axisSelection.axis[1] = 70;
    input.axisOptions.commandPos = true;
    input.axisOptions.homeDone = true;
    return input;
}

// The 272-byte block holds the 2-byte axis count at offset 0, 2-byte axis ids from offset 2 and
// the 8-byte option bits at 264, where commandPos and homeDone give 0x400020; every other byte
// stays zero.
TEST(LogBlocks, CoreMotionInput) {
    CoreMotionLogInput input = ThreeAndSeventy();
    Bytes data(300, 0);
    uint32_t size = 0;
    ASSERT_EQ(input.GetInputData(data.data(), 300, &size), 0);
    EXPECT_EQ(size, 272u);
    Bytes golden(300, 0);
    Put(golden, 0, 2, 2);
    Put(golden, 2, 3, 2);
    Put(golden, 4, 70, 2);
    Put(golden, 264, 0x400020, 8);
    EXPECT_EQ(data, golden);

    Bytes untouched(272, 0xAB);
    // A capacity of 271 is one byte short and is refused before any byte is written, so the 0xAB
    // fill survives.
    EXPECT_EQ(input.GetInputData(untouched.data(), 271, &size), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(untouched, Bytes(272, 0xAB));

    CoreMotionLogInput back;
    EXPECT_EQ(back.SetInputData(11, data.data(), 272), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(back.SetInputData(10, data.data(), 273), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(back.SetInputData(10, nullptr, 272), ErrorCode::ArgumentIsNull);
    Put(data, 6, 0xFFFF, 2);  // a third entry beyond the count reads back sign-extended
    // Slots past axisCount are decoded as well, and ToBits rebuilds 0x400020 from the two decoded
    // flags.
    ASSERT_EQ(back.SetInputData(10, data.data(), 272), 0);
    EXPECT_EQ(back.axisSelection.axisCount, 2);
    EXPECT_EQ(back.axisSelection.axis[1], 70);
    EXPECT_EQ(back.axisSelection.axis[2], -1);
    EXPECT_TRUE(back.axisOptions.commandPos);
    EXPECT_TRUE(back.axisOptions.homeDone);
    EXPECT_EQ(back.axisOptions.ToBits(), 0x400020u);
}

TEST(LogBlocks, CoreMotionOutputDecodesOnlyWhatWasLogged) {
    CoreMotionLogInput input = ThreeAndSeventy();
    Bytes in(272, 0);
    uint32_t size = 0;
    ASSERT_EQ(input.GetInputData(in.data(), 272, &size), 0);
    // Two samples of two axes; sample 1, axis position 0: status word 0x3F
    // (servo, alarms, home switch, home done), every value field set.
    Bytes region(2 * 320, 0);
    // With 160 bytes per axis, a two-axis sample is 320 bytes, so sample 1 starts at 1 * 320 and
    // axis position 0 at the start of it.
    size_t at = 320;
    // The status word at +156 and the values at +8, +16 and +116 are all non-zero, yet the checks
    // below expect only commandPos, from +8, and homeDone, from the status word, to be decoded.
    Put(region, at + 156, 0x3F, 4);
    double pos = 1.5, other = 7.25;
    std::memcpy(&region[at + 8], &pos, 8);
    std::memcpy(&region[at + 16], &other, 8);
    Put(region, at + 116, 4, 4);
    auto out = std::make_unique<CoreMotionLogOutput>();
    // Sample 1 goes to output slot 42; axisData is indexed by output slot, then by position in the
    // axis list.
    ASSERT_EQ(out->SetLogOutput(10, in.data(), 272, region.data(), 320, 1, 42), 0);
    const CoreMotionAxisLogOutput& a = out->axisData[42][0];
    EXPECT_EQ(a.commandPos, 1.5);
    EXPECT_TRUE(a.homeDone);
    EXPECT_EQ(a.feedbackPos, 0.0) << "not logged";
    EXPECT_FALSE(a.servoOn) << "not logged";
    EXPECT_FALSE(a.homeSwitch) << "not logged";
    EXPECT_EQ(a.opState, 0) << "not logged";
    // Axis position 1 of sample 1 starts at byte 480 and is all zero.
    EXPECT_EQ(out->axisData[42][1].commandPos, 0.0);

    struct Case {
        uint32_t sampleSize, sampleIndex, outputIndex;
        int32_t result;
    } cases[] = {
        {160, 0, 0, ErrorCode::ArgumentOutOfRange},  // two axes take 320
        {320, 1024, 0, ErrorCode::ArgumentOutOfRange},
        {320, 0, 100, ErrorCode::ArgumentOutOfRange},
        {320, 0, 99, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(out->SetLogOutput(10, in.data(), 272, region.data(), c.sampleSize, c.sampleIndex,
                                    c.outputIndex),
                  c.result);
    EXPECT_EQ(out->SetLogOutput(11, in.data(), 272, region.data(), 320, 0, 0),
              ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(out->SetLogOutput(10, in.data(), 271, region.data(), 320, 0, 0),
              ErrorCode::ArgumentOutOfRange);

    // No axis: a sample of 160 bytes, nothing decoded.
    Bytes none(272, 0);
    EXPECT_EQ(out->SetLogOutput(10, none.data(), 272, region.data(), 160, 0, 0), 0);
    // A zero sample size is refused even when the input logs no axis.
    EXPECT_EQ(out->SetLogOutput(10, none.data(), 272, region.data(), 0, 0, 0),
              ErrorCode::ArgumentOutOfRange);
    // A count above 128 is refused.
    Put(none, 0, 129, 2);
    // The count is checked on its own: 129 axes are refused even though 160 * 129 bytes would
    // cover them.
    EXPECT_EQ(out->SetLogOutput(10, none.data(), 272, region.data(), 160 * 129, 0, 0),
              ErrorCode::ArgumentOutOfRange);
}

}  // namespace

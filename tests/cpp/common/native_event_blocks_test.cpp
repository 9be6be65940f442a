// The event blocks of the event module (16) and of the API buffer (12), from
// the documented layouts: sizes, module ids, unknown types, round trips.
#include <gtest/gtest.h>

#include <vector>

#include "zyraApi/CommonEnums.h"
#include "zyraApi/EventInputs.h"

using namespace zyraApi;
using Bytes = std::vector<uint8_t>;

namespace {

TEST(EventBlocks, ModuleIdsAndFreshObjects) {
    EventApiEventInput in;
    EventApiEventOutput out;
    ApiBufferEventOutput buffer;
    EventInput* i = &in;
    EventOutput* o[] = {&out, &buffer};
    EXPECT_EQ(i->GetInputModuleId(), 16);
    EXPECT_EQ(o[0]->GetOutputModuleId(), 16);
    EXPECT_EQ(o[1]->GetOutputModuleId(), 12);
    EXPECT_EQ(in.inputFunction, EventApiEventInputType::None);
    EXPECT_EQ(in.xorEvent.invertResult, 0);
    EXPECT_EQ(out.enableAnotherEvent.targetEventID, 0u);
    EXPECT_EQ(buffer.haltAPIBuffer.channel, 0u);
}

// Each case pairs one input type and its union member with the expected 16-byte block. The type
// goes little-endian in bytes 0 to 3, and the member's fields follow from byte 4. The trailing
// bytes of the block stay zero.
TEST(EventBlocks, InputLayouts) {
    struct Case {
        // A captureless lambda converts to this plain function pointer, so the case table needs no
        // std::function.
        void (*fill)(EventApiEventInput&);
        Bytes block;
    } cases[] = {
        {[](EventApiEventInput& e) { e.inputFunction = EventApiEventInputType::None; },
         Bytes(16, 0)},
        {[](EventApiEventInput& e) {
             e.inputFunction = EventApiEventInputType::AnotherEvent;
             // 0x0102 lands little-endian as bytes 2, 1 at offset 4, and the second field as an
             // int32 at offset 8.
             e.anotherEvent = {0x0102, 1};
         },
         {1, 0, 0, 0, 2, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {[](EventApiEventInput& e) {
             e.inputFunction = EventApiEventInputType::DelayAnotherEvent;
             // 500 is 0x1F4, so the third field shows up as F4 01 at offset 12.
             e.delayAnotherEvent = {7, 1, 500};
         },
         {2, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0xF4, 1, 0, 0}},
        {[](EventApiEventInput& e) {
             e.inputFunction = EventApiEventInputType::XorEvent;
             // The two ids go as int32s at offsets 4 and 8, the two one-byte flags at 12 and 13,
             // and invertResult at 14.
             e.xorEvent = {{3, 4}, {1, 0}, 1};
         },
         {5, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 1, 0, 1, 0}},
        {[](EventApiEventInput& e) {
             e.inputFunction = EventApiEventInputType::DeviceTimeoutEvent;
             // -2 in two's complement is FE FF FF FF at offset 4.
             e.deviceTimeoutEvent = {-2};
         },
         {7, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EventApiEventInput e;
        c.fill(e);
        // The 100-byte buffer is filled with 0xAA so the test can see that GetInputData clears all
        // 100 bytes, not only the 16 of the block.
        Bytes buff(100, 0xAA);
        // Both out-values start off their expected results (-1 and 0), so a call that skipped
        // writing them would fail the checks below.
        int32_t size = -1;
        char initial = 0;
        ASSERT_EQ(e.GetInputData(buff.data(), 100, &size, &initial), 0);
        EXPECT_EQ(size, 16);
        EXPECT_EQ(static_cast<uint8_t>(initial), 255);
        EXPECT_EQ(Bytes(buff.begin(), buff.begin() + 16), c.block);
        EXPECT_EQ(Bytes(buff.begin() + 16, buff.end()), Bytes(84, 0)) << "the whole buffer zeroed";
        // And back.
        EventApiEventInput back;
        // The first argument is 16 for these event-module blocks and 12 for the API-buffer block
        // below, so it matches the block's module id.
        ASSERT_EQ(back.SetInputData(16, c.block.data(), 16), 0);
        Bytes again(16, 0);
        // Null size and initial pointers are accepted; only the block is written.
        ASSERT_EQ(back.GetInputData(again.data(), 16, nullptr, nullptr), 0);
        EXPECT_EQ(again, c.block);
    }
}

// Short, negative or null buffers, and unknown types in either direction, are refused.
TEST(EventBlocks, RefusedBuffersAndTypes) {
    EventApiEventInput e;
    e.inputFunction = EventApiEventInputType::AnotherEvent;
    Bytes buff(16, 0xAA);
    int32_t size = 99;
    // 15 bytes is one short of the block, and a negative length is refused the same way; the check
    // after both calls shows neither wrote anything.
    EXPECT_EQ(e.GetInputData(buff.data(), 15, &size, nullptr), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(e.GetInputData(buff.data(), -1, &size, nullptr), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(buff, Bytes(16, 0xAA)) << "nothing written";
    EXPECT_EQ(e.GetInputData(nullptr, 16, &size, nullptr), ErrorCode::ArgumentIsNull);
    // Type 9 is outside the table, yet the refusal comes after the buffer is cleared and size is
    // set to 0, unlike the length refusals above.
    e.inputFunction = static_cast<EventApiEventInputType::T>(9);
    EXPECT_EQ(e.GetInputData(buff.data(), 16, &size, nullptr), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(buff, Bytes(16, 0));

    Bytes unknown(16, 0);
    // Type 8 in the first byte is unknown to SetInputData.
    unknown[0] = 8;
    EventApiEventInput kept;
    kept.inputFunction = EventApiEventInputType::AndEvent;
    EXPECT_EQ(kept.SetInputData(16, unknown.data(), 16), ErrorCode::ArgumentOutOfRange);
    // A refused block leaves the earlier type in place.
    EXPECT_EQ(kept.inputFunction, EventApiEventInputType::AndEvent);
    EXPECT_EQ(kept.SetInputData(16, unknown.data(), 15), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(kept.SetInputData(16, nullptr, 16), ErrorCode::ArgumentIsNull);
}

// Event-module output blocks are 12 bytes and API-buffer output blocks are 8 bytes, with the type
// in the first four bytes of each.
TEST(EventBlocks, Outputs) {
    EventApiEventOutput enable;
    enable.outputFunction = EventApiEventOutputType::EnableAnotherEvent;
    // The id goes as an int32 at offset 4, and the two flags as single bytes at offsets 8 and 9.
    enable.enableAnotherEvent = {0x10, 1, 1};
    Bytes buff(12, 0xAA);
    ASSERT_EQ(enable.GetOutputData(buff.data(), 12, nullptr), 0);  // no size asked for
    EXPECT_EQ(buff, Bytes({1, 0, 0, 0, 0x10, 0, 0, 0, 1, 1, 0, 0}));
    // 8 bytes is shorter than the 12-byte block.
    EXPECT_EQ(enable.SetOutputData(16, buff.data(), 8), ErrorCode::ArgumentOutOfRange);
    EventApiEventOutput back;
    ASSERT_EQ(back.SetOutputData(16, buff.data(), 12), 0);
    EXPECT_EQ(back.enableAnotherEvent.setOffState, 1);

    ApiBufferEventOutput halt;
    halt.type = ApiBufferEventOutputType::HaltAPIBuffer;
    halt.haltAPIBuffer.channel = 3;
    Bytes b(8, 0);
    int32_t size = 0;
    ASSERT_EQ(halt.GetOutputData(b.data(), 8, &size), 0);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(b, Bytes({1, 0, 0, 0, 3, 0, 0, 0}));
    ApiBufferEventOutput again;
    ASSERT_EQ(again.SetOutputData(12, b.data(), 8), 0);
    EXPECT_EQ(again.type, ApiBufferEventOutputType::HaltAPIBuffer);
    EXPECT_EQ(again.haltAPIBuffer.channel, 3u);
    EXPECT_EQ(halt.GetOutputData(b.data(), 7, &size), ErrorCode::ArgumentOutOfRange);
    // Type 2 is unknown to the API-buffer block; as with inputs, size is still reset to 0.
    halt.type = static_cast<ApiBufferEventOutputType::T>(2);
    EXPECT_EQ(halt.GetOutputData(b.data(), 8, &size), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(size, 0);
}

}  // namespace

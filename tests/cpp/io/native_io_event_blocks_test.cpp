// The I/O module's event blocks against the documented layouts (golden bytes
// written from the offsets), the refused buffers and blocks, and the source
// types that are neither Input nor Output.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "zyraApi/CommonEnums.h"
#include "zyraApi/IoEventIO.h"

using namespace zyraApi;
using Bytes = std::vector<uint8_t>;

namespace {

// These are the library codes the event blocks return for a null buffer and for a size or type
// they do not accept.
constexpr int32_t kNull = ErrorCode::ArgumentIsNull;
constexpr int32_t kRange = ErrorCode::ArgumentOutOfRange;

// Both module ids are read through the base-class pointers, and both are 14.
TEST(IoEventBlocks, ModuleIdsAndFreshObjects) {
    IoEventInput in;
    IoEventOutput out;
    EventInput* i = &in;
    EventOutput* o = &out;
    EXPECT_EQ(i->GetInputModuleId(), 14);
    EXPECT_EQ(o->GetOutputModuleId(), 14);
    // The 0xAA fill shows that GetInputData writes all 24 bytes, and zeros mean type 0 with every
    // field 0.
    Bytes block(24, 0xAA);
    int32_t size = -1;
    // A null pointer for the initial value is accepted.
    ASSERT_EQ(in.GetInputData(block.data(), 24, &size, nullptr), 0);
    EXPECT_EQ(block, Bytes(24, 0)) << "a new input is an IOBit on input bit 0.0";
    Bytes action(12, 0xAA);
    ASSERT_EQ(out.GetOutputData(action.data(), 12, &size), 0);
    EXPECT_EQ(action, Bytes(12, 0));
}

// Each case names a way to fill an IoEventInput and the 24-byte block it must produce.
struct InputCase {
    const char* name;
    std::function<void(IoEventInput&)> fill;
    Bytes block;
};

// Every block starts with the type word at 0. For IOBit the 32-bit byte address follows at 4, then
// the bit at 8, invert at 9 and the source word at 12 (Output 1, Input 0).
const InputCase kInputs[] = {
    {"IOBit", [](IoEventInput& e) {
         e.type = IoEventInputType::IOBit;
         e.ioBit = {0x01020304, 5, 1, IOSourceType::Output};
     },
     {0, 0, 0, 0, 4, 3, 2, 1, 5, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"NotIOBit", [](IoEventInput& e) {
         e.type = IoEventInputType::NotIOBit;
         e.notIOBit = {2, 7, 0, IOSourceType::Input};
     },
     {1, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"XorIOBit", [](IoEventInput& e) {
         e.type = IoEventInputType::XorIOBit;
         // Xor takes two addresses as 32-bit words at 4 and 8, so 0x1234 gives 34 12. The bits
         // follow at 12 and 13, the inverts at 14 and 15, and the two source words at 16 and 20.
         e.xorIOBit = {{10, 0x1234}, {1, 2}, {0, 1}, {IOSourceType::Output, IOSourceType::Input}};
     },
     {4, 0, 0, 0, 10, 0, 0, 0, 0x34, 0x12, 0, 0, 1, 2, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
    {"XnorIOBit", [](IoEventInput& e) {
         e.type = IoEventInputType::XnorIOBit;
         e.xnorIOBit = {{0, 7999}, {7, 0}, {1, 0}, {IOSourceType::Input, IOSourceType::Output}};
     },
     {7, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x1F, 0, 0, 7, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"DelayIOBit", [](IoEventInput& e) {
         e.type = IoEventInputType::DelayIOBit;
         e.delayIOBit.byteAddress = 3;
         e.delayIOBit.bitAddress = 7;
         e.delayIOBit.invert = 1;
         e.delayIOBit.ioSourceType = IOSourceType::Output;
         // The delay is a 32-bit word at 16, so 1000 gives E8 03.
         e.delayIOBit.delayTime = 1000;
     },
     {8, 0, 0, 0, 3, 0, 0, 0, 7, 1, 0, 0, 1, 0, 0, 0, 0xE8, 3, 0, 0, 0, 0, 0, 0}},
    {"EqualIOBytes", [](IoEventInput& e) {
         e.type = IoEventInputType::EqualIOBytes;
         // The size is at 8, the 32-bit value at 12 (0xDEADBEEF gives EF BE AD DE), invert at 16
         // and source at 20.
         e.equalIOBytes = {8, 4, 0xDEADBEEF, 1, IOSourceType::Output};
     },
     {9, 0, 0, 0, 8, 0, 0, 0, 4, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE, 1, 0, 0, 0, 1, 0, 0, 0}},
    {"GreaterIOBytes", [](IoEventInput& e) {
         e.type = IoEventInputType::GreaterIOBytes;
         e.greaterIOBytes.byteAddress = 100;
         e.greaterIOBytes.size = 2;
         // isSigned is the byte at 9, right after the size at 8.
         e.greaterIOBytes.isSigned = 1;
         e.greaterIOBytes.value = 500;
         e.greaterIOBytes.invert = 0;
         e.greaterIOBytes.ioSourceType = IOSourceType::Output;
     },
     {0x0A, 0, 0, 0, 0x64, 0, 0, 0, 2, 1, 0, 0, 0xF4, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"LessIOBytes", [](IoEventInput& e) {
         e.type = IoEventInputType::LessIOBytes;
         e.lessIOBytes.size = 1;
         e.lessIOBytes.value = 0xFF;
         // The source is left unset, and the block carries 0 there, which is Input.
         e.lessIOBytes.invert = 1;
     },
     {0x0B, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
};

TEST(IoEventBlocks, InputLayoutsAndRoundTrips) {
    for (const InputCase& c : kInputs) {
        SCOPED_TRACE(c.name);
        IoEventInput e;
        c.fill(e);
        // A 100-byte buffer filled with 0xAA shows that the whole given length is cleared, not
        // just the 24-byte block.
        Bytes buff(100, 0xAA);
        int32_t size = -1;
        char initial = 0;
        ASSERT_EQ(e.GetInputData(buff.data(), 100, &size, &initial), 0);
        EXPECT_EQ(size, 24);
        // The initial value comes back as 0xFF for every input type.
        EXPECT_EQ(static_cast<uint8_t>(initial), 255);
        EXPECT_EQ(Bytes(buff.begin(), buff.begin() + 24), c.block);
        EXPECT_EQ(Bytes(buff.begin() + 24, buff.end()), Bytes(76, 0)) << "the whole buffer zeroed";

        IoEventInput back;
        ASSERT_EQ(back.SetInputData(99, c.block.data(), 24), 0) << "the module id is not examined";
        EXPECT_EQ(back.type, e.type);
        // Writing the parsed block back must reproduce the original bytes exactly.
        Bytes again(24, 0xAA);
        ASSERT_EQ(back.GetInputData(again.data(), 24, nullptr, nullptr), 0);
        EXPECT_EQ(again, c.block);
    }
}

TEST(IoEventBlocks, SourceTypesOtherThanOutputTravelAsInput) {
    IoEventInput e;
    e.type = IoEventInputType::OrIOBit;
    // The unknown source 7 is written as 0, the Input value, and 1 is written as Output.
    e.orIOBit.ioSourceType[0] = static_cast<IOSourceType::T>(7);
    e.orIOBit.ioSourceType[1] = static_cast<IOSourceType::T>(1);
    Bytes block(24, 0);
    ASSERT_EQ(e.GetInputData(block.data(), 24, nullptr, nullptr), 0);
    EXPECT_EQ(Bytes(block.begin() + 16, block.end()), (Bytes{0, 0, 0, 0, 1, 0, 0, 0}));

    // Read back: 1 is Output, anything else Input.
    Bytes raw = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    IoEventInput back;
    // The field is preset to Output so that reading Input shows the 9 at byte 12 overwrote it.
    back.ioBit.ioSourceType = IOSourceType::Output;
    ASSERT_EQ(back.SetInputData(14, raw.data(), 24), 0);
    EXPECT_EQ(back.ioBit.ioSourceType, IOSourceType::Input);
    raw[12] = 1;
    ASSERT_EQ(back.SetInputData(14, raw.data(), 24), 0);
    EXPECT_EQ(back.ioBit.ioSourceType, IOSourceType::Output);
}

TEST(IoEventBlocks, RefusedBuffersAndTypes) {
    IoEventInput e;
    e.type = IoEventInputType::DelayIOBit;
    e.delayIOBit.delayTime = 5;
    Bytes buff(24, 0xAA);
    int32_t size = -1;
    char initial = 1;
    EXPECT_EQ(e.GetInputData(nullptr, 24, &size, &initial), kNull);
    // A size below 24 is refused before anything is written, so both the buffer and size keep
    // their old values.
    for (int32_t tooSmall : {23, 0, -1}) {
        EXPECT_EQ(e.GetInputData(buff.data(), tooSmall, &size, &initial), kRange);
        EXPECT_EQ(buff, Bytes(24, 0xAA)) << "nothing written for size " << tooSmall;
        EXPECT_EQ(size, -1);
    }
    // For type 12 the buffer is zeroed and size is set to 0 before the type is refused, while
    // initial is left at 1.
    e.type = static_cast<IoEventInputType::T>(12);
    EXPECT_EQ(e.GetInputData(buff.data(), 24, &size, &initial), kRange);
    EXPECT_EQ(buff, Bytes(24, 0)) << "an unknown type leaves the buffer zeroed";
    EXPECT_EQ(size, 0);
    EXPECT_EQ(initial, 1);

    IoEventInput back;
    Bytes block(24, 0);
    block[0] = 8;
    block[16] = 9;
    EXPECT_EQ(back.SetInputData(14, nullptr, 24), kNull);
    // Only a block of exactly 24 bytes is read, so both 23 and 25 are refused.
    EXPECT_EQ(back.SetInputData(14, block.data(), 23), kRange);
    EXPECT_EQ(back.SetInputData(14, block.data(), 25), kRange);
    block[0] = 12;
    EXPECT_EQ(back.SetInputData(14, block.data(), 24), kRange);
    // delayTime stays 0 even though byte 16 holds 9, so no field was read from the block with the
    // unknown type.
    EXPECT_EQ(back.type, IoEventInputType::IOBit) << "an unknown type changes nothing";
    EXPECT_EQ(back.delayIOBit.delayTime, 0u);
}

TEST(IoEventBlocks, Output) {
    IoEventOutput out;
    // The type stays 0. The address goes at 4, the bit at 8, invert at 9 and setOffState at 10, in
    // a 12-byte block.
    out.setIOOutBit = {0x0201, 6, 1, 1};
    const Bytes block = {0, 0, 0, 0, 1, 2, 0, 0, 6, 1, 1, 0};
    Bytes buff(20, 0xAA);
    int32_t size = -1;
    ASSERT_EQ(out.GetOutputData(buff.data(), 20, &size), 0);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(Bytes(buff.begin(), buff.begin() + 12), block);
    // The 8 bytes past the block are zeroed as well.
    EXPECT_EQ(Bytes(buff.begin() + 12, buff.end()), Bytes(8, 0));

    IoEventOutput back;
    // Module id 0 is accepted, so the id is not checked here either.
    ASSERT_EQ(back.SetOutputData(0, block.data(), 12), 0);
    EXPECT_EQ(back.setIOOutBit.byteAddress, 0x0201u);
    EXPECT_EQ(back.setIOOutBit.bitAddress, 6);
    EXPECT_EQ(back.setIOOutBit.invert, 1);
    EXPECT_EQ(back.setIOOutBit.setOffState, 1);

    Bytes small(11, 0xAA);
    EXPECT_EQ(out.GetOutputData(nullptr, 12, &size), kNull);
    EXPECT_EQ(out.GetOutputData(small.data(), 11, &size), kRange);
    EXPECT_EQ(small, Bytes(11, 0xAA));
    // For type 1 the buffer is zeroed and size is set to 0 before the refusal, as with an unknown
    // input type.
    out.type = static_cast<IoEventOutputType::T>(1);
    size = -1;
    EXPECT_EQ(out.GetOutputData(buff.data(), 20, &size), kRange);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(buff, Bytes(20, 0));

    Bytes other = block;
    // Reading a block whose type word is 1 is refused, as is a block shorter than 12 bytes.
    other[0] = 1;
    EXPECT_EQ(back.SetOutputData(14, nullptr, 12), kNull);
    EXPECT_EQ(back.SetOutputData(14, block.data(), 8), kRange);
    EXPECT_EQ(back.SetOutputData(14, other.data(), 12), kRange);
}

}  // namespace

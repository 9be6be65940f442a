// The user-memory module's event blocks against the documented layouts
// (golden bytes written from the offsets), and what SetInputData refuses:
// byte comparisons are written but not read back.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "zyraApi/CommonEnums.h"
#include "zyraApi/UserMemoryEventIO.h"

using namespace zyraApi;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr int32_t kNull = ErrorCode::ArgumentIsNull;
constexpr int32_t kRange = ErrorCode::ArgumentOutOfRange;

// Describes one input type: fill sets the event up, block is the 20 bytes it must serialize to,
// and readBack says whether SetInputData accepts that block again.
struct InputCase {
    const char* name;
    std::function<void(UserMemoryEventInput&)> fill;
    Bytes block;
    bool readBack;
};

// Each block starts with the type as a 32-bit little-endian number, followed by the fields. MBit
// leaves the type at its default, which serializes as 0, and 0x00030201 lands as 01 02 03 00 at
// offset 4.
const InputCase kInputs[] = {
    {"MBit", [](UserMemoryEventInput& e) { e.mBit = {0x00030201, 3, 1}; },
     {0, 0, 0, 0, 1, 2, 3, 0, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
    {"NandMBit", [](UserMemoryEventInput& e) {
         e.type = UserMemoryEventInputType::NandMBit;
         // The first pair fills offsets 4 to 11 as two 32-bit values, and the other two pairs
         // become single bytes at 12 to 15.
         e.nandMBit = {{5, 0x2000}, {0, 6}, {1, 1}};
     },
     {5, 0, 0, 0, 5, 0, 0, 0, 0, 0x20, 0, 0, 0, 6, 1, 1, 0, 0, 0, 0}, true},
    {"DelayMBit", [](UserMemoryEventInput& e) {
         e.type = UserMemoryEventInputType::DelayMBit;
         // 2539519 is 0x26BFFF, hence FF BF 26 00, and the delay 0x01020304 follows at offset 12
         // as 04 03 02 01.
         e.delayMBit.byteAddress = 2539519;
         e.delayMBit.bitAddress = 7;
         e.delayMBit.delayTime = 0x01020304;
     },
     {8, 0, 0, 0, 0xFF, 0xBF, 0x26, 0, 7, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0}, true},
    {"EqualMBytes", [](UserMemoryEventInput& e) {
         e.type = UserMemoryEventInputType::EqualMBytes;
         // The comparison types serialize but are refused on load, so readBack is false.
         e.equalMBytes = {16, 2, 0xABCD, 1};
     },
     {9, 0, 0, 0, 16, 0, 0, 0, 2, 0, 0, 0, 0xCD, 0xAB, 0, 0, 1, 0, 0, 0}, false},
    {"LessMBytes", [](UserMemoryEventInput& e) {
         e.type = UserMemoryEventInputType::LessMBytes;
         e.lessMBytes.byteAddress = 4;
         e.lessMBytes.size = 4;
         // 0xFFFFFFF6 is -10 as a signed value, and isSigned sits at offset 9, next to size at
         // offset 8.
         e.lessMBytes.value = 0xFFFFFFF6;
         e.lessMBytes.isSigned = 1;
     },
     {11, 0, 0, 0, 4, 0, 0, 0, 4, 1, 0, 0, 0xF6, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, false},
};

TEST(UserMemoryEventBlocks, InputLayoutsAndReadBack) {
    for (const InputCase& c : kInputs) {
        SCOPED_TRACE(c.name);
        UserMemoryEventInput e;
        // Calls go through the EventInput base, so the module id and the serialization are reached
        // through the virtual interface.
        EventInput* base = &e;
        EXPECT_EQ(base->GetInputModuleId(), 18);
        c.fill(e);
        // The buffer is prefilled with 0xAA, and bytes 20 to 63 must come back 0, so the whole
        // given length is cleared and not only the block.
        Bytes buff(64, 0xAA);
        int32_t size = -1;
        char initial = 0;
        ASSERT_EQ(base->GetInputData(buff.data(), 64, &size, &initial), 0);
        EXPECT_EQ(size, 20);
        EXPECT_EQ(static_cast<uint8_t>(initial), 255);
        EXPECT_EQ(Bytes(buff.begin(), buff.begin() + 20), c.block);
        EXPECT_EQ(Bytes(buff.begin() + 20, buff.end()), Bytes(44, 0)) << "the whole buffer zeroed";

        UserMemoryEventInput back;
        // The type is preset to one no case loads, so a refused load shows as an unchanged type.
        back.type = UserMemoryEventInputType::NotMBit;
        if (!c.readBack) {
            EXPECT_EQ(back.SetInputData(18, c.block.data(), 20), kRange);
            EXPECT_EQ(back.type, UserMemoryEventInputType::NotMBit) << "nothing loaded";
            continue;
        }
        ASSERT_EQ(back.SetInputData(99, c.block.data(), 20), 0) << "the module id is not examined";
        EXPECT_EQ(back.type, e.type);
        Bytes again(20, 0xAA);
        ASSERT_EQ(back.GetInputData(again.data(), 20, nullptr, nullptr), 0);
        EXPECT_EQ(again, c.block);
    }
}

TEST(UserMemoryEventBlocks, RefusedBuffersAndTypes) {
    UserMemoryEventInput e;
    Bytes buff(20, 0xAA);
    int32_t size = -1;
    EXPECT_EQ(e.GetInputData(nullptr, 20, &size, nullptr), kNull);
    // Sizes below 20, negative ones included, are refused before anything is written, so buffer
    // and size stay as they were.
    for (int32_t tooSmall : {19, -20}) {
        EXPECT_EQ(e.GetInputData(buff.data(), tooSmall, &size, nullptr), kRange);
        EXPECT_EQ(buff, Bytes(20, 0xAA));
        EXPECT_EQ(size, -1);
    }
    // An unknown type is refused only after the buffer has been zeroed and size set to 0, unlike
    // the size check.
    e.type = static_cast<UserMemoryEventInputType::T>(-1);
    EXPECT_EQ(e.GetInputData(buff.data(), 20, &size, nullptr), kRange);
    EXPECT_EQ(buff, Bytes(20, 0));
    EXPECT_EQ(size, 0);

    Bytes block(20, 0);
    EXPECT_EQ(e.SetInputData(18, nullptr, 20), kNull);
    // A length of 24 is refused, and so is a block whose type value is 12.
    EXPECT_EQ(e.SetInputData(18, block.data(), 24), kRange);
    block[0] = 12;
    EXPECT_EQ(e.SetInputData(18, block.data(), 20), kRange);
}

TEST(UserMemoryEventBlocks, Output) {
    UserMemoryEventOutput out;
    EventOutput* base = &out;
    EXPECT_EQ(base->GetOutputModuleId(), 18);
    out.setMBit = {0x00ABCDEF, 2, 0, 1};
    // The block holds type 0 in four bytes, the byte address at 4, the bit address at 8, the third
    // field at 9 and setOffState at 10, with byte 11 left 0.
    const Bytes block = {0, 0, 0, 0, 0xEF, 0xCD, 0xAB, 0, 2, 0, 1, 0};
    Bytes buff(12, 0xAA);
    int32_t size = -1;
    ASSERT_EQ(base->GetOutputData(buff.data(), 12, &size), 0);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(buff, block);

    UserMemoryEventOutput back;
    ASSERT_EQ(back.SetOutputData(18, block.data(), 12), 0);
    EXPECT_EQ(back.setMBit.byteAddress, 0x00ABCDEFu);
    EXPECT_EQ(back.setMBit.bitAddress, 2);
    EXPECT_EQ(back.setMBit.setOffState, 1);

    EXPECT_EQ(out.GetOutputData(buff.data(), 11, &size), kRange);
    // Output type 3 is refused with size reset to 0, and a block carrying type 1 is refused on
    // load in the same way.
    out.type = static_cast<UserMemoryEventOutputType::T>(3);
    EXPECT_EQ(out.GetOutputData(buff.data(), 12, &size), kRange);
    EXPECT_EQ(size, 0);
    Bytes other = block;
    other[0] = 1;
    EXPECT_EQ(back.SetOutputData(18, nullptr, 12), kNull);
    EXPECT_EQ(back.SetOutputData(18, block.data(), 13), kRange);
    EXPECT_EQ(back.SetOutputData(18, other.data(), 12), kRange);
}

}  // namespace

// The user-memory log input and output classes (module 18): the 26712-byte
// input data from its documented offsets, the bit packing and its bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zyraApi/UserMemoryLogIO.h"

using namespace zyraApi;
using Bytes = std::vector<uint8_t>;

namespace {

// The tests pass this input data size everywhere; GetInputData refuses one byte less and
// SetInputData one byte more.
constexpr uint32_t kData = 26712;

struct Piece {
    size_t at;
    Bytes bytes;
};
// Builds a zeroed buffer of the given size with each piece copied to its offset, so a golden image
// only lists its non-zero spans.
Bytes Block(size_t size, std::initializer_list<Piece> pieces) {
    Bytes b(size, 0);
    for (const Piece& p : pieces) std::memcpy(b.data() + p.at, p.bytes.data(), p.bytes.size());
    return b;
}

TEST(UserMemoryLogIO, ModuleIdsAndFreshObjects) {
    UserMemoryLogInput in;
    UserMemoryLogOutput out;
    LogInput& baseIn = in;
    LogOutput& baseOut = out;
    EXPECT_EQ(baseIn.GetModuleId(), 18);
    EXPECT_EQ(baseOut.GetModuleId(), 18);
    // The sum is 0 only if both counts start at 0.
    EXPECT_EQ(in.mAddressSize + in.mFormatCount, 0u);
    for (uint32_t i = 0; i < 100; ++i)
        for (uint32_t j = 0; j < 128; ++j) ASSERT_EQ(out.data[i][j], 0);
}

// The traced layout is an address count at 7504, then 12-byte entries from 7508 holding byte, bit
// and size as 32-bit values. A format count sits at 25508, with 12-byte entries from 25512, where
// 1000 is E8 03 and Float is written as 8.
TEST(UserMemoryLogIO, InputGoldenBytes) {
    UserMemoryLogInput in;
    in.mAddressSize = 2;
    in.mAddress[0] = {2539519, 7, 1};
    in.mAddress[1] = {256, 0, 16};
    in.mFormatCount = 1;
    in.mLogFormat[0] = {1000, 1, FormatType::Float};
    Bytes data(kData, 0);
    uint32_t size = 0;
    ASSERT_EQ(in.GetInputData(data.data(), kData, &size), 0);
    EXPECT_EQ(size, kData);
    EXPECT_EQ(data, Block(kData, {
                            {7504, {2, 0, 0, 0}},
                            {7508, {0xFF, 0xBF, 0x26, 0, 7, 0, 0, 0, 1, 0, 0, 0}},
                            {7520, {0, 1, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0}},
                            {25508, {1, 0, 0, 0}},
                            {25512, {0xE8, 3, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0}},
                        }));
    UserMemoryLogInput back;
    ASSERT_EQ(back.SetInputData(18, data.data(), kData), 0);
    EXPECT_EQ(back.mAddressSize, 2u);
    EXPECT_EQ(back.mAddress[0].byte, 2539519);
    EXPECT_EQ(back.mAddress[1].size, 16);
    EXPECT_EQ(back.mLogFormat[0].mFormatType, FormatType::Float);
}

TEST(UserMemoryLogIO, InputRefusals) {
    Bytes data(kData, 0);
    uint32_t size = 0;
    // 1500 addresses with 100 formats are accepted together, but one more of either, or a buffer
    // one byte short, is refused.
    struct Case {
        uint32_t addresses, formats, bufferSize;
        int32_t result;
    } cases[] = {
        {1500, 100, kData, 0},
        {1501, 0, kData, ErrorCode::ArgumentOutOfRange},
        {0, 101, kData, ErrorCode::ArgumentOutOfRange},
        {0, 0, kData - 1, ErrorCode::ArgumentOutOfRange},
    };
    for (const Case& c : cases) {
        UserMemoryLogInput in;
        in.mAddressSize = c.addresses;
        in.mFormatCount = c.formats;
        EXPECT_EQ(in.GetInputData(data.data(), c.bufferSize, &size), c.result) << c.addresses;
    }
    UserMemoryLogInput in;
    EXPECT_EQ(in.GetInputData(nullptr, kData, &size), ErrorCode::ArgumentIsNull);
    EXPECT_EQ(in.GetInputData(data.data(), kData, nullptr), ErrorCode::ArgumentIsNull);

    // Each load starts from mAddressSize 5. A refused load must leave it at 5, and an accepted one
    // sets it to the count at 7504 (3, or 0 for an all-zero block). Unlike the event blocks,
    // module 14 is refused here, and 0xDD 0x05 is 1501.
    struct Back {
        int32_t module;
        Bytes data;
        int32_t result;
    } backs[] = {
        {18, Block(kData, {{7504, {3, 0, 0, 0}}}), 0},
        {14, Block(kData, {{7504, {3, 0, 0, 0}}}), ErrorCode::ArgumentOutOfRange},
        {18, Bytes(kData + 1, 0), ErrorCode::ArgumentOutOfRange},
        {18, Block(kData, {{7504, {0xDD, 0x05, 0, 0}}}), ErrorCode::ArgumentOutOfRange},  // 1501
        {18, Block(kData, {{25508, {101, 0, 0, 0}}}), ErrorCode::ArgumentOutOfRange},
        {18, Bytes(kData, 0), 0},  // a count of 0 empties the list
    };
    for (const Back& b : backs) {
        UserMemoryLogInput in;
        in.mAddressSize = 5;
        EXPECT_EQ(in.SetInputData(b.module, b.data.data(), static_cast<uint32_t>(b.data.size())),
                  b.result);
        // Only the byte at 7504 is compared, which holds every count used here in full.
        EXPECT_EQ(in.mAddressSize, b.result != 0 ? 5u : b.data[7504]);
    }
    EXPECT_EQ(in.SetInputData(18, nullptr, kData), ErrorCode::ArgumentIsNull);
}

// The arguments to SetLogOutput are module, input, input size, sample region, sample size, sample
// index and output row. L comes from offset 0 and mask bytes from 6004, and sample 1 starts at
// 2400. Bit i of the row pairs sample byte i with mask byte i: bit 0 (0x01 with 0x01) and bit 2
// (0x80 with 0x82, sharing bit 7) are set, bit 1 has mask 0, and bit 3 lies beyond L, giving 0x05.
TEST(UserMemoryLogIO, OutputPacksTheMaskLength) {
    // L = 3: mask bytes 0..2 count, mask byte 3 lies beyond L.
    const Bytes input = Block(kData, {{0, {3, 0, 0, 0}}, {6004, {0x01, 0x00, 0x82, 0xFF}}});
    Bytes region(2400 * 2, 0);
    const size_t s = 2400;  // sample 1
    region[s + 0] = 0x01;
    region[s + 1] = 0xFF;
    region[s + 2] = 0x80;  // bit 1 clear, bit 7 set
    region[s + 3] = 0xFF;
    UserMemoryLogOutput out;
    ASSERT_EQ(out.SetLogOutput(18, input.data(), kData, region.data(), 2400, 1, 0), 0);
    EXPECT_EQ(out.data[0][0], 0x05);
    EXPECT_EQ(out.data[0][1], 0x00);
}

// 1500 set bits would need 188 bytes but a row holds 128, so packing stops at 1024 bits. Row 98
// fills with 0xFF, and the 0x5A in row 99 must survive.
TEST(UserMemoryLogIO, OutputStopsAtTheRowEnd) {
    Bytes input = Block(kData, {{0, {0xDC, 0x05, 0, 0}}});  // L = 1500
    std::memset(input.data() + 6004, 0xFF, 1500);
    const Bytes region(2400, 0xFF);
    UserMemoryLogOutput out;
    std::memset(out.data[99], 0x5A, 128);
    ASSERT_EQ(out.SetLogOutput(18, input.data(), kData, region.data(), 2400, 0, 98), 0);
    for (uint32_t j = 0; j < 128; ++j) {
        ASSERT_EQ(out.data[98][j], 0xFF);
        ASSERT_EQ(out.data[99][j], 0x5A);
    }
}

// Sample index 1023 and output row 99 are the largest values accepted. Index 1024, row 100, module
// 14, input size 24564, sample size 16000 and an L of 1501 are each refused.
TEST(UserMemoryLogIO, OutputBounds) {
    const Bytes input = Block(kData, {{0, {1, 0, 0, 0}}});
    const Bytes tooLong = Block(kData, {{0, {0xDD, 0x05, 0, 0}}});  // L = 1501
    const Bytes region(2400 * 1024, 0);
    struct Case {
        int32_t module;
        const Bytes* input;
        uint32_t inputSize, sampleSize, sampleIndex, outputIndex;
        int32_t result;
    } cases[] = {
        {18, &input, kData, 2400, 1023, 99, 0},
        {18, &input, kData, 2400, 1024, 0, ErrorCode::ArgumentOutOfRange},
        {18, &input, kData, 2400, 0, 100, ErrorCode::ArgumentOutOfRange},
        {14, &input, kData, 2400, 0, 0, ErrorCode::ArgumentOutOfRange},
        {18, &input, 24564, 2400, 0, 0, ErrorCode::ArgumentOutOfRange},
        {18, &input, kData, 16000, 0, 0, ErrorCode::ArgumentOutOfRange},
        {18, &tooLong, kData, 2400, 0, 0, ErrorCode::ArgumentOutOfRange},
    };
    UserMemoryLogOutput out;
    for (const Case& c : cases)
        EXPECT_EQ(out.SetLogOutput(c.module, c.input->data(), c.inputSize, region.data(),
                                   c.sampleSize, c.sampleIndex, c.outputIndex),
                  c.result)
            << c.module << " " << c.inputSize << " " << c.sampleIndex << " " << c.outputIndex;
    EXPECT_EQ(out.SetLogOutput(18, nullptr, kData, region.data(), 2400, 0, 0),
              ErrorCode::ArgumentIsNull);
    EXPECT_EQ(out.SetLogOutput(18, input.data(), kData, nullptr, 2400, 0, 0),
              ErrorCode::ArgumentIsNull);
}

}  // namespace

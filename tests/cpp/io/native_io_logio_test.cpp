// The I/O log input and output classes (module 14): the 24564-byte input data
// from its documented offsets, the bit packing of the output and its bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zyraApi/IoLogIO.h"

using namespace zyraApi;
using Bytes = std::vector<uint8_t>;

namespace {

// Size of the whole input block that GetInputData fills and SetInputData requires; the
// present-flag bytes at 24560 and 24561 are its last used bytes, and two zero bytes follow them.
constexpr uint32_t kData = 24564;

// A zeroed block with the given little-endian pieces placed at their offsets.
struct Piece {
    // Offset in the block where the piece's first byte goes.
    size_t at;
    // Bytes copied as given, already little-endian as the layout needs.
    Bytes bytes;
};
// Pieces are copied in list order onto a zeroed block, so where two pieces overlap the later one
// wins, and every byte that no piece covers stays 0.
Bytes Block(size_t size, std::initializer_list<Piece> pieces) {
    Bytes b(size, 0);
    for (const Piece& p : pieces) std::memcpy(b.data() + p.at, p.bytes.data(), p.bytes.size());
    return b;
}

// Both objects are also read through their base-class references, so the module id 14 must come
// from the overrides that the base interface reaches.
TEST(IoLogIO, ModuleIdsAndFreshObjects) {
    IoLogInput in;
    IoLogOutput out;
    LogInput& baseIn = in;
    LogOutput& baseOut = out;
    EXPECT_EQ(baseIn.GetModuleId(), 14);
    EXPECT_EQ(baseOut.GetModuleId(), 14);
    EXPECT_EQ(in.inputSize + in.outputSize + in.inputIOFormatCount + in.outputIOFormatCount, 0u);
    EXPECT_EQ(out.count, 0u);
    // There are 100 rows per direction, each 128 bytes, that is 1024 packed bits per row; ORing
    // the two tables checks both in one assertion.
    for (uint32_t i = 0; i < 100; ++i) {
        EXPECT_EQ(out.cycleCounter[i], 0u);
        for (uint32_t j = 0; j < 128; ++j) ASSERT_EQ(out.input[i][j] | out.output[i][j], 0);
    }
}

// With no addresses and no formats, GetInputData still reports the full kData bytes written, and
// every byte stays 0.
TEST(IoLogIO, EmptyInputHasNeitherPart) {
    IoLogInput in;
    Bytes data(kData, 0);
    uint32_t size = 0;
    ASSERT_EQ(in.GetInputData(data.data(), kData, &size), 0);
    EXPECT_EQ(size, kData);
    EXPECT_EQ(data, Bytes(kData, 0));  // both present-bytes (24560, 24561) are 0
}

// The layout traced here: the two address counts at 16000 and 16004, input addresses from 16008 in
// 12-byte records of three 4-byte fields, output addresses from 19080 = 16008 + 256 × 12, the two
// format counts at 22152 and 22156, input formats from 22160 in 12-byte records, output formats
// from 23360 = 22160 + 100 × 12, then the present flags at 24560 and 24561.
TEST(IoLogIO, InputGoldenBytes) {
    IoLogInput in;
    in.inputSize = 1;
    in.inputIOAddress[0] = {12, 3, 9};
    in.outputSize = 1;
    // 7999 is 0x1F3F, so its record starts 0x3F 0x1F.
    in.outputIOAddress[0] = {7999, 7, 1};
    in.inputIOFormatCount = 1;
    // The bit field takes two bytes, so -2 becomes 0xFE 0xFF followed by two zero bytes, and Short
    // goes into the 4-byte type field as 2.
    in.inputIOLogFormat[0] = {100, -2, FormatType::Short};
    in.outputIOFormatCount = 1;
    in.outputIOLogFormat[0] = {4, 0, static_cast<FormatType::T>(42)};  // no member: sent as 0
    Bytes data(kData, 0);
    uint32_t size = 0;
    ASSERT_EQ(in.GetInputData(data.data(), kData, &size), 0);
    EXPECT_EQ(size, kData);
    const Bytes expected = Block(kData, {
        {16000, {1, 0, 0, 0, 1, 0, 0, 0}},
        {16008, {12, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0}},
        {19080, {0x3F, 0x1F, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0}},
        {22152, {1, 0, 0, 0, 1, 0, 0, 0}},
        {22160, {100, 0, 0, 0, 0xFE, 0xFF, 0, 0, 2, 0, 0, 0}},
        {23360, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {24560, {1, 1, 0, 0}},
    });
    EXPECT_EQ(data, expected);

    // Decoding the golden block must give back the fields that were set; SetInputData is called
    // with module id 14.
    IoLogInput back;
    ASSERT_EQ(back.SetInputData(14, data.data(), kData), 0);
    EXPECT_EQ(back.inputSize, 1u);
    EXPECT_EQ(back.outputIOAddress[0].byte, 7999);
    EXPECT_EQ(back.inputIOLogFormat[0].bit, -2);
    EXPECT_EQ(back.inputIOLogFormat[0].ioFormatType, FormatType::Short);
    // The unknown type went out as 0, and 0 reads back as Char.
    EXPECT_EQ(back.outputIOLogFormat[0].ioFormatType, FormatType::Char);
}

// Only the format part is filled. The address counts and the address flag at 24560 stay 0, the
// output format count lands at 22156, the first output format sits at 23360 with Double written as
// 9, and only the format flag at 24561 is set.
TEST(IoLogIO, OnlyFormatsLeavesTheAddressPartAlone) {
    IoLogInput in;
    in.outputIOFormatCount = 1;
    in.outputIOLogFormat[0] = {8, 0, FormatType::Double};
    Bytes data(kData, 0);
    uint32_t size = 0;
    ASSERT_EQ(in.GetInputData(data.data(), kData, &size), 0);
    EXPECT_EQ(data, Block(kData, {{22156, {1, 0, 0, 0}},
                                  {23360, {8, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0}},
                                  {24561, {1}}}));
}

// The first case holds every count at its largest accepted value: 256 addresses and 100 formats
// per direction. One past an address limit answers IOAddressOutOfRange. One past a format limit,
// or a buffer one byte short, answers ArgumentOutOfRange.
TEST(IoLogIO, InputRefusals) {
    Bytes data(kData, 0);
    uint32_t size = 7;
    struct Case {
        uint32_t inputs, outputs, inFormats, outFormats, bufferSize;
        int32_t result;
    } cases[] = {
        {256, 256, 100, 100, kData, 0},
        {257, 0, 0, 0, kData, ErrorCode::IOAddressOutOfRange},
        {0, 257, 0, 0, kData, ErrorCode::IOAddressOutOfRange},
        {0, 0, 101, 0, kData, ErrorCode::ArgumentOutOfRange},
        {0, 0, 0, 101, kData, ErrorCode::ArgumentOutOfRange},
        {0, 0, 0, 0, kData - 1, ErrorCode::ArgumentOutOfRange},
    };
    for (const Case& c : cases) {
        IoLogInput in;
        in.inputSize = c.inputs;
        in.outputSize = c.outputs;
        in.inputIOFormatCount = c.inFormats;
        in.outputIOFormatCount = c.outFormats;
        EXPECT_EQ(in.GetInputData(data.data(), c.bufferSize, &size), c.result)
            << c.inputs << " " << c.outputs << " " << c.inFormats << " " << c.outFormats;
    }
    IoLogInput in;
    // A null buffer and a null size pointer are each refused on their own.
    EXPECT_EQ(in.GetInputData(nullptr, kData, &size), ErrorCode::ArgumentIsNull);
    EXPECT_EQ(in.GetInputData(data.data(), kData, nullptr), ErrorCode::ArgumentIsNull);
}

// The good block carries an input count of 2 at 16000 and nothing else. The refusals are a module
// id other than 14, a block one byte short, an output address count of 257 at 16004, and a format
// count of 101 at 22152 or at 22156.
TEST(IoLogIO, SetInputDataRefusals) {
    const Bytes good = Block(kData, {{16000, {2, 0, 0, 0}}});
    struct Case {
        int32_t module;
        Bytes data;
        int32_t result;
    } cases[] = {
        {14, good, 0},
        {18, good, ErrorCode::ArgumentOutOfRange},
        {14, Bytes(kData - 1, 0), ErrorCode::ArgumentOutOfRange},
        {14, Block(kData, {{16004, {1, 1, 0, 0}}}), ErrorCode::ArgumentOutOfRange},  // 257
        {14, Block(kData, {{22152, {101, 0, 0, 0}}}), ErrorCode::ArgumentOutOfRange},
        {14, Block(kData, {{22156, {101, 0, 0, 0}}}), ErrorCode::ArgumentOutOfRange},
    };
    for (const Case& c : cases) {
        IoLogInput in;
        // The preset 9 shows whether the object was touched. The good block replaces it with 2.
        // Each refused block has 0 in its own input-count field, yet 9 must remain, so every check
        // runs before any field is written.
        in.inputSize = 9;
        EXPECT_EQ(in.SetInputData(c.module, c.data.data(), static_cast<uint32_t>(c.data.size())),
                  c.result);
        EXPECT_EQ(in.inputSize, c.result == 0 ? 2u : 9u);  // a refusal changes nothing
    }
    IoLogInput in;
    EXPECT_EQ(in.SetInputData(14, nullptr, kData), ErrorCode::ArgumentIsNull);
}

TEST(IoLogIO, OutputPacksSelectedBits) {
    // Input bits 3 and 5 of byte 0 and bit 0 of byte 2; output bit 7 of byte 10.
    const Bytes input = Block(kData, {{0, {0x28, 0, 0x01}}, {8010, {0x80}}});
    // Three samples of 16000 bytes each; within a sample the input image takes the first 8000
    // bytes and the output image the next 8000, as the writes at s + 0 and s + 8000 + 10 show.
    Bytes region(16000 * 3, 0);
    const size_t s = 16000 * 2;  // sample 2
    region[s + 0] = 0x08;        // bit 3 set, bit 5 clear
    region[s + 2] = 0xFF;
    region[s + 8000 + 10] = 0x80;
    IoLogOutput out;
    out.input[7][1] = 0xAA;  // a row is rewritten whole
    // Selected bits are packed in address order from bit 0 of row 7. The input selection picks
    // byte 0 bit 3 (set), byte 0 bit 5 (clear) and byte 2 bit 0 (set), giving 1, 0, 1 in packed
    // bits 0 to 2. The single output selection, byte 10 bit 7, is set and becomes output bit 0.
    ASSERT_EQ(out.SetLogOutput(14, input.data(), kData, region.data(), 16000, 2, 7), 0);
    EXPECT_EQ(out.input[7][0], 0x05);  // bits 0 and 2: byte 0 bit 3, byte 2 bit 0
    EXPECT_EQ(out.input[7][1], 0x00);
    EXPECT_EQ(out.output[7][0], 0x01);
    EXPECT_EQ(out.count, 0u);  // the base fields are the log module's
}

TEST(IoLogIO, OutputStopsAtTheRowEnd) {
    // Every bit of both images selected and set: 64000 bits a direction for
    // rows of 1024; nothing beyond a row may change.
    Bytes input(kData, 0);
    // The first 16000 bytes are the selection for both directions, so all 64000 input bits and all
    // 64000 output bits are selected.
    std::memset(input.data(), 0xFF, 16000);
    // A region of exactly one sample, read at sample index 0, with every bit set.
    Bytes region(16000, 0xFF);
    IoLogOutput out;
    // Row 99 is filled with 0x5A so that any write running past row 98 would show.
    std::memset(out.input[99], 0x5A, 128);
    std::memset(out.output[99], 0x5A, 128);
    ASSERT_EQ(out.SetLogOutput(14, input.data(), kData, region.data(), 16000, 0, 98), 0);
    for (uint32_t j = 0; j < 128; ++j) {
        ASSERT_EQ(out.input[98][j], 0xFF);
        ASSERT_EQ(out.output[98][j], 0xFF);
        ASSERT_EQ(out.input[99][j], 0x5A);
        ASSERT_EQ(out.output[99][j], 0x5A);
    }
}

// The region holds 1024 samples. Sample index 1023 and row 99 are the last accepted, and index
// 1024 and row 100 are refused. Module 18, an input block one byte short and a sample size of 2400
// are refused as well.
TEST(IoLogIO, OutputBounds) {
    const Bytes input(kData, 0);
    const Bytes region(16000 * 1024, 0);
    struct Case {
        int32_t module;
        uint32_t inputSize, sampleSize, sampleIndex, outputIndex;
        int32_t result;
    } cases[] = {
        {14, kData, 16000, 1023, 99, 0},
        {14, kData, 16000, 1024, 0, ErrorCode::ArgumentOutOfRange},
        {14, kData, 16000, 0, 100, ErrorCode::ArgumentOutOfRange},
        {18, kData, 16000, 0, 0, ErrorCode::ArgumentOutOfRange},
        {14, kData - 1, 16000, 0, 0, ErrorCode::ArgumentOutOfRange},
        {14, kData, 2400, 0, 0, ErrorCode::ArgumentOutOfRange},
    };
    IoLogOutput out;
    for (const Case& c : cases)
        EXPECT_EQ(out.SetLogOutput(c.module, input.data(), c.inputSize, region.data(),
                                   c.sampleSize, c.sampleIndex, c.outputIndex),
                  c.result)
            << c.module << " " << c.inputSize << " " << c.sampleIndex << " " << c.outputIndex;
    // A null input block and a null region are each refused with ArgumentIsNull.
    EXPECT_EQ(out.SetLogOutput(14, nullptr, kData, region.data(), 16000, 0, 0),
              ErrorCode::ArgumentIsNull);
    EXPECT_EQ(out.SetLogOutput(14, input.data(), kData, nullptr, 16000, 0, 0),
              ErrorCode::ArgumentIsNull);
}

}  // namespace

// Module 18 served by an in-process engine through the device library: its
// command table's contract, the commands and the region
// "ZYRA_USER_MEMORY_SHARED_MEMORY" are the same bytes, range checks at the
// memory's edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "command_table_contract.h"
#include "io_engine.h"
#include "usermemory/module.h"

namespace zyra::test {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kM = 18;

// Appends v as four bytes, lowest first, so 0x12345678 becomes 78 56 34 12.
void u32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// Builds a request of three four-byte words (address, bit, size) followed by the tail bytes, so
// the header is always 12 bytes long.
Bytes data(uint32_t addr, uint32_t bit, uint32_t size, Bytes tail = {}) {
    Bytes b;
    u32(b, addr);
    u32(b, bit);
    u32(b, size);
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

// Builds a request of a four-byte address followed by the value bytes.
Bytes analog(uint32_t addr, Bytes value = {}) {
    Bytes b;
    u32(b, addr);
    b.insert(b.end(), value.begin(), value.end());
    return b;
}

TEST(UserMemoryEngine, WalksItsCommandTable) {
    IoEngine m("um");
    checkCommandTable(m.handle(), kM, m.engine().module(kM)->commands(), true);
}

TEST(UserMemoryEngine, CommandsAndTheRegionAreTheSameBytes) {
    IoEngine m("um");
    uint8_t* shm = m.region(u"ZYRA_USER_MEMORY_SHARED_MEMORY");
    ASSERT_NE(shm, nullptr);
    // Byte 2539519 is the last valid address (see the range cases below), so this two-byte write
    // fills the region's final two bytes.
    ASSERT_EQ(0, m.send(kM, 3, data(2539518, 0, 2, {0xAB, 0xCD})));
    EXPECT_EQ(0xAB, shm[2539518]);
    EXPECT_EQ(0xCD, shm[2539519]);
    shm[7] = 0x80;
    Bytes out;
    // The reply repeats the 12-byte header and adds one byte holding the bit, so 13 bytes are
    // asked for.
    ASSERT_EQ(0, m.send(kM, 5, data(7, 7, 1), 13, &out));
    EXPECT_EQ(data(7, 7, 1, {1}), out);
    // Setting bit 0 of byte 7 to 1 turns 0x80 into 0x81.
    ASSERT_EQ(0, m.send(kM, 1, data(7, 0, 0, {1})));
    EXPECT_EQ(0x81, shm[7]);
    // The four value bytes are stored low byte first at 100..103, so 0x12 lands at 103.
    ASSERT_EQ(0, m.send(kM, 10, analog(100, {0x78, 0x56, 0x34, 0x12})));
    EXPECT_EQ(0x12, shm[103]);
    ASSERT_EQ(0, m.send(kM, 13, analog(100), 8, &out));
    EXPECT_EQ(analog(100, {0x78, 0x56, 0x34, 0x12}), out);
    // SetMBits {lo 7, n 2}: bit 0 of 7 cleared, bit 1 of 8 set.
    ASSERT_EQ(0, m.send(kM, 4, data(7, 0, 2, {0x00, 0x02, 0x01, 0x02})));
    EXPECT_EQ(0x80, shm[7]);
    EXPECT_EQ(0x02, shm[8]);
}

TEST(UserMemoryEngine, RangesAtTheMemoryEdgesAsUnsigned) {
    IoEngine m("um");
    // Each case gives a command, its request, the output size offered and the return code
    // expected; the last accepted addresses are 2539519 for a one-byte read and 2539516 for a
    // four-byte analog read.
    struct Case {
        uint32_t cmd;
        Bytes in;
        uint32_t outSize;
        int32_t expected;
    } cases[] = {
        {7, data(2539519, 0, 1), 13, 0},
        {7, data(2539519, 0, 2), 14, 1573},
        {7, data(0xFFFFFFFF, 0, 2), 14, 1573},  // addr + size wraps to 1
        {7, data(0, 0, 0), 12, 1573},
        {7, data(0, 0, 253953), 12 + 253953, 98307},
        {7, data(0, 0, 4), 15, 1578},
        {13, analog(2539516), 8, 0},
        {13, analog(2539517), 8, 1573},
        {10, analog(0xFFFFFFFD, {1, 2, 3, 4}), 0, 1573},
        {1, data(2539520, 0, 0, {1}), 0, 1573},
        {1, data(0, 8, 0, {1}), 0, 1573},
        {5, data(0, 8, 1), 13, 1573},
        {3, data(0, 0, 3, {1, 2}), 0, 1555},
        {4, data(0, 0, 0), 0, 98306},
        {4, data(0, 0, 126977), 0, 98307},
        {4, data(2539519, 0, 2, {1, 1, 1, 1}), 0, 1573},
    };
    // All cases share one engine, and a failure reports which command produced it.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, m.send(kM, c.cmd, c.in, c.outSize)) << "command " << c.cmd;
}

}  // namespace
}  // namespace zyra::test

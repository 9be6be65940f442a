// Module 14 served by an in-process engine through the device library: the
// commands and the region "ZYRAEngineIoShm" are the same bytes, range checks
// at the image's edges, SetOutBits and the bit mask, initial outputs, and the
// machine description's wiring and cam switches.
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "io/module.h"
#include "io_engine.h"

namespace zyra::test {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kIo = 14;

// {u16 addr, u16 bit, u16 size} and data.
Bytes data(uint16_t addr, uint16_t bit, uint16_t size, Bytes tail = {}) {
    Bytes b = {uint8_t(addr), uint8_t(addr >> 8), uint8_t(bit), uint8_t(bit >> 8),
               uint8_t(size), uint8_t(size >> 8)};
    for (uint8_t x : tail) b.push_back(x);  // insert() trips GCC 12's -Warray-bounds
    return b;
}

Bytes analog(uint32_t addr, Bytes value = {}) {
    Bytes b = {uint8_t(addr), uint8_t(addr >> 8), uint8_t(addr >> 16), uint8_t(addr >> 24)};
    for (uint8_t x : value) b.push_back(x);
    return b;
}

TEST(IoEngine, CommandsAndTheRegionAreTheSameBytes) {
    IoEngine io("io");
    uint8_t* shm = io.region(u"ZYRAEngineIoShm");
    ASSERT_NE(shm, nullptr);
    ASSERT_EQ(0, io.send(kIo, 2, data(7999, 0, 0, {0x5A})));
    EXPECT_EQ(0x5A, shm[8000 + 7999]);
    // A direct write answers the next command read.
    shm[8000 + 12] = 0xC3;
    Bytes out;
    ASSERT_EQ(0, io.send(kIo, 5, data(12, 0, 1), 7, &out));
    EXPECT_EQ(data(12, 0, 1, {0xC3}), out);
    // Inputs set by the test hook are at their offset, and read by command.
    ASSERT_EQ(0, io.send(kIo, 200, {10, 0, 0, 0, 2, 0, 0, 0, 0x11, 0x22}));
    EXPECT_EQ(0x11, shm[10]);
    EXPECT_EQ(0x22, shm[11]);
    shm[12] = 0x33;
    ASSERT_EQ(0, io.send(kIo, 7, data(10, 0, 3), 9, &out));
    EXPECT_EQ(data(10, 0, 3, {0x11, 0x22, 0x33}), out);
    ASSERT_EQ(0, io.send(kIo, 20, analog(10), 8, &out));
    EXPECT_EQ(analog(10, {0x11, 0x22, 0x33, 0}), out);
}

TEST(IoEngine, RangesAtTheImageEdgesAsUnsigned) {
    IoEngine io("io");
    struct Case {
        uint32_t cmd;
        Bytes in;
        uint32_t outSize;
        int32_t expected;
    } cases[] = {
        {7, data(7999, 0, 1), 7, 0},
        {7, data(7999, 0, 2), 8, 1550},
        {7, data(0, 0, 0), 6, 1550},
        {7, data(0, 0, 8001), 8007, 1550},
        {7, data(0xFFFF, 0, 1), 7, 1550},
        {20, analog(7996), 8, 0},
        {20, analog(7997), 8, 1550},
        {20, analog(0xFFFFFFFE), 8, 1550},  // addr + 4 wraps to 2 in 32 bits
        {14, analog(7996, {1, 2, 3, 4}), 0, 0},
        {14, analog(0xFFFFFFFF, {1, 2, 3, 4}), 0, 1550},
        {1, data(7999, 7, 0, {1}), 0, 0},
        {1, data(0, 8, 0, {1}), 0, 1550},
        {1, data(8000, 0, 0, {1}), 0, 1550},
        {3, data(7998, 0, 2, {1, 2}), 0, 0},
        {3, data(7998, 0, 3, {1, 2, 3}), 0, 1550},
        {3, data(0, 0, 3, {1, 2}), 0, 1555},  // fewer data than announced
        {4, data(0, 0, 0), 0, 81921},
        {4, data(0, 0, 2, {1, 2, 3}), 0, 1555},
        {4, data(7999, 0, 2, {1, 1, 1, 1}), 0, 1550},
        {7, data(0, 0, 10), 15, 1578},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, io.send(kIo, c.cmd, c.in, c.outSize)) << "command " << c.cmd;
}

TEST(IoEngine, SetOutBitsChangesExactlyTheMarkedBits) {
    IoEngine io("io");
    uint8_t* out = io.machine().outputs();
    {
        std::lock_guard<std::mutex> lock(io.machine().mutex());
        out[3] = 0x01;
        out[4] = 0x55;
        out[5] = 0x80;
    }
    // Addresses {5, 3}, bits {0, 7}, values {1, 1}.
    ASSERT_EQ(0, io.send(kIo, 4, {0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x80, 0x00, 0x01, 0x80,
                                  0x00, 0x01}));
    EXPECT_EQ(0x81, out[3]);
    EXPECT_EQ(0x55, out[4]);
    EXPECT_EQ(0x81, out[5]);
    // Clearing: bit 0 of 3 (set 0x01, data 0).
    ASSERT_EQ(0, io.send(kIo, 4, data(3, 0, 1, {0x00, 0x01})));
    EXPECT_EQ(0x80, out[3]);
}

TEST(IoEngine, TheMaskLimitsCommandWritesWhileItsModeIsOn) {
    IoEngine io("io");
    uint8_t* mask = io.region(u"ZYRA_IO_Bitmask");
    ASSERT_NE(mask, nullptr);
    uint8_t* out = io.machine().outputs();
    ASSERT_EQ(0, io.send(kIo, 23, data(20, 0, 0, {0x0F})));
    EXPECT_EQ(0x0F, mask[20]);
    ASSERT_EQ(0, io.send(kIo, 2, data(20, 0, 0, {0x30})));
    ASSERT_EQ(0, io.send(kIo, 21, {1}));
    EXPECT_EQ(1, mask[8000]);
    Bytes mode;
    ASSERT_EQ(0, io.send(kIo, 26, {}, 1, &mode));
    EXPECT_EQ(Bytes{1}, mode);
    ASSERT_EQ(0, io.send(kIo, 2, data(20, 0, 0, {0xFF})));
    EXPECT_EQ(0x3F, out[20]);
    ASSERT_EQ(0, io.send(kIo, 1, data(20, 6, 0, {1})));
    EXPECT_EQ(0x3F, out[20]);
    // Mask bits by SetOutBitMaskBits: bit 6 of 20 allowed now.
    ASSERT_EQ(0, io.send(kIo, 25, data(20, 0, 1, {0x40, 0x40})));
    EXPECT_EQ(0x4F, mask[20]);
    ASSERT_EQ(0, io.send(kIo, 1, data(20, 6, 0, {1})));
    EXPECT_EQ(0x7F, out[20]);
    Bytes m;
    ASSERT_EQ(0, io.send(kIo, 27, data(20, 0, 1), 7, &m));
    EXPECT_EQ(data(20, 0, 1, {0x4F}), m);
    ASSERT_EQ(0, io.send(kIo, 21, {0}));
    ASSERT_EQ(0, io.send(kIo, 2, data(20, 0, 0, {0x00})));
    EXPECT_EQ(0x00, out[20]);
}

TEST(IoEngine, EnabledInitialOutputsAreAppliedWhenCommunicationStarts) {
    IoEngine io("io");
    ASSERT_EQ(0, io.send(kIo, 8, data(10, 0, 0, {0xA5, 1})));
    ASSERT_EQ(0, io.send(kIo, 9, data(11, 0, 2, {0x11, 0x22, 0, 1})));
    Bytes got;
    ASSERT_EQ(0, io.send(kIo, 10, data(10, 0, 3, {0, 0, 0, 0, 0, 0}), 12, &got));
    EXPECT_EQ(data(10, 0, 3, {0xA5, 0x11, 0x22, 1, 0, 1}), got);
    ASSERT_EQ(0, io.send(kIo, 11, data(10, 0, 3, {0, 0, 0}), 9, &got));
    EXPECT_EQ(data(10, 0, 3, {0, 0, 0}), got);
    ASSERT_TRUE(io.cycles(2));
    EXPECT_EQ(0, io.machine().outputs()[10]);  // not before communication starts
    ASSERT_EQ(0, io.send(0, 0, {}));           // StartCommunication
    ASSERT_TRUE(waitUntil([&] {
        return io.engine().state() == transport::EngineState::Communicating;
    }));
    ASSERT_TRUE(io.cycles(2));
    std::lock_guard<std::mutex> lock(io.machine().mutex());
    EXPECT_EQ(0xA5, io.machine().outputs()[10]);
    EXPECT_EQ(0x00, io.machine().outputs()[11]);  // not enabled
    EXPECT_EQ(0x22, io.machine().outputs()[12]);
}

TEST(IoEngine, InputsFollowTheWiringAndTheCamSwitches) {
    engine::MachineDescription d;
    // Ten bits from output 100.6 to input 200.3: they run on into the next bytes.
    d.wires.push_back({true, 100, 6, 200, 3, 10});
    d.wires.push_back({false, 300, 0, 400, 0, 2});
    d.cams.push_back({500, 2, 3, 10.0, 20.0});
    IoEngine io("io", d);
    uint8_t* in = io.region(u"ZYRAEngineIoShm");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(0, io.send(kIo, 3, data(100, 0, 3, {0b11000000, 0xFF, 0b00000001})));
    ASSERT_EQ(0, io.send(kIo, 3, data(300, 0, 2, {0xDE, 0xAD})));
    {
        std::lock_guard<std::mutex> lock(io.machine().mutex());
        io.machine().axis(3).command.pos = 15.0;
    }
    ASSERT_TRUE(io.cycles(2));
    // Bits 100.6 .. 101.7 (all on) land at 200.3 .. 201.4; 101.7 -> 201.4 is the
    // tenth bit; 102.0 is not wired.
    EXPECT_EQ(0b11111000, in[200]);
    EXPECT_EQ(0b00011111, in[201]);
    EXPECT_EQ(0xDE, in[400]);
    EXPECT_EQ(0xAD, in[401]);
    EXPECT_EQ(0x04, in[500]);
    {
        std::lock_guard<std::mutex> lock(io.machine().mutex());
        io.machine().axis(3).command.pos = 20.5;
    }
    ASSERT_EQ(0, io.send(kIo, 2, data(100, 0, 0, {0x00})));
    ASSERT_TRUE(io.cycles(2));
    EXPECT_EQ(0x00, in[500]);
    EXPECT_EQ(0b11100000, in[200]);  // 100.6 and 100.7 off, 101.0 .. 101.2 still on
}

}  // namespace
}  // namespace zyra::test

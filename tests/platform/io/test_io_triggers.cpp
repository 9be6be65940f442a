// Module 10's trigger events on bit inputs: a move waits for an I/O bit, an
// M bit or a register, or for two of them combined, and starts in the cycle
// after its input holds. Module 10's cycles are run by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "coremotion/module.h"
#include "coremotion_records.h"
#include "io_engine.h"

namespace zyra::test {
namespace {

using namespace cm;
using Bytes = std::vector<uint8_t>;
const Prof kTrap = trapezoid(1000.0, 10000.0, 10000.0);

// A StartPos of axis 1 to 10 with one event of input function fn; `fill`
// writes its argument bytes (event offsets) into the 88-byte event.
template <typename F>
Bytes startOn(int32_t fn, F fill) {
    Bytes r = posRecordWithEvent({{1, 10.0, kTrap}}, 1, fn, 0, 0);
    fill(r.data() + r.size() - 712 + 8);
    return r;
}

class BitTriggers : public ::testing::Test {
protected:
    IoEngine io_{"trg"};
    engine::CoreMotionModule* core_ =
        static_cast<engine::CoreMotionModule*>(io_.engine().module(10));

    void SetUp() override {
        Bytes m = mask({1}, 1);
        m[16] = 1;
        ASSERT_EQ(0, io_.send(10, 6, m));  // servo on
    }
    double commandOf1() {
        std::lock_guard<std::mutex> lock(io_.machine().mutex());
        return io_.machine().axis(1).command.pos;
    }
    // The move waits while the input does not hold, and starts once it does.
    void startsWhen(const Bytes& record, const std::function<void(engine::Machine&)>& set) {
        ASSERT_EQ(0, io_.send(10, 99, record));
        core_->runCycles(20);
        EXPECT_EQ(0.0, commandOf1());
        {
            std::lock_guard<std::mutex> lock(io_.machine().mutex());
            set(io_.machine());
        }
        core_->runCycles(3);
        EXPECT_GT(commandOf1(), 0.0);
    }
};

TEST_F(BitTriggers, AnInputBitSetByTheTestHookStartsTheMove) {
    Bytes r = startOn(0, [](uint8_t* e) {
        le::putU32(e + 4, 40);  // input byte 40
        e[8] = 2;               // bit 2
    });
    ASSERT_EQ(0, io_.send(10, 99, r));
    core_->runCycles(20);
    EXPECT_EQ(0.0, commandOf1());
    ASSERT_EQ(0, io_.send(14, 200, {40, 0, 0, 0, 1, 0, 0, 0, 0x04}));
    core_->runCycles(3);
    EXPECT_GT(commandOf1(), 0.0);
}

TEST_F(BitTriggers, ANotIOBitReadFromTheOutputsAndInverted) {
    // NotIOBit read from the outputs, inverted: holds when output 7.1 is on.
    startsWhen(startOn(1, [](uint8_t* e) {
                   le::putU32(e + 4, 7);
                   e[8] = 1;
                   e[9] = 1;   // the output image
                   e[60] = 1;  // invert
               }),
               [](engine::Machine& m) { m.outputs()[7] = 0x02; });
}

TEST_F(BitTriggers, AnMBit) {
    startsWhen(startOn(8, [](uint8_t* e) {
                   le::putU32(e + 20, 2539519);
                   e[24] = 7;
               }),
               [](engine::Machine& m) { m.userMemory()[2539519] = 0x80; });
}

TEST_F(BitTriggers, AndOfTwoRegistersTheSecondInverted) {
    startsWhen(startOn(19, [](uint8_t* e) {  // AndReg
                   le::putU32(e + 36, 3);
                   le::putU32(e + 40, 4);
                   e[61] = 1;  // invert[1]: register 4 must be 0
               }),
               [](engine::Machine& m) { m.reg(3) = 5; });
}

TEST_F(BitTriggers, InputsOutsideTheirImageAndTheRegisterOutputAreRefused) {
    struct Case {
        int32_t fn;
        uint32_t at;
        uint32_t value;
        int32_t expected;
    } cases[] = {
        {0, 4, 8000, 1550},     // I/O byte
        {2, 12, 8000, 1550},    // the second I/O byte of OrIOBit
        {8, 20, 2539520, 1573}, // M byte
        {16, 36, 256, 1555},    // register number
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, io_.send(10, 99, startOn(c.fn, [&](uint8_t* e) {
                      le::putU32(e + c.at, c.value);
                  }))) << c.fn;
    // The SetReg output waits for the event module.
    EXPECT_EQ(65596, io_.send(10, 99, startOn(0, [](uint8_t* e) { le::putU32(e + 76, 1); })));
}

}  // namespace
}  // namespace zyra::test

// Home, Velocity and Torque through the recording seam: every command record
// byte by byte, from the documented record layouts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "CoreMotionFixture.h"

using namespace zyraApi;
using wire::Record;
using V = Velocity;
using T = Torque;
using Bytes_ = std::vector<uint8_t>;

namespace {

Profile Distinct() {
    Profile p;
    p.type = ProfileType::SCurve;
    p.velocity = 10;
    p.acc = 20;
    p.dec = 30;
    p.jerkAcc = 40;
    p.jerkDec = 50;
    p.jerkAccRatio = 0.25;
    p.jerkDecRatio = 0.75;
    p.accTimeMilliseconds = 60;
    p.decTimeMilliseconds = 70;
    p.startingVelocity = 1;
    p.endVelocity = 2;
    p.secondVelocity = 80;
    p.movingAverageTimeMilliseconds = 90;
    return p;
}

// The 120 bytes of Distinct() at `at`, from the profile table.
void GoldenProfile(Record& r, size_t at) {
    r.put<int32_t>(at + 0, 1);
    r.put<double>(at + 8, 10);
    r.put<double>(at + 16, 20);
    r.put<double>(at + 24, 30);
    r.put<double>(at + 32, 40);
    r.put<double>(at + 40, 50);
    r.put<double>(at + 48, 0.25);
    r.put<double>(at + 56, 0.75);
    r.put<double>(at + 64, 60);
    r.put<double>(at + 72, 70);
    r.put<double>(at + 80, 1);
    r.put<double>(at + 88, 2);
    r.put<double>(at + 104, 80);
    r.put<double>(at + 112, 90);
}

Trigger Trig(int32_t axis, TriggerType::T type, double value) {
    Trigger t;
    t.triggerAxis = axis;
    t.triggerType = type;
    t.triggerValue = value;
    return t;
}

TriggerEvents OneRegEvent() {
    TriggerEvents events;
    events.numEvents = 1;
    events.event[0].inputFunction = TriggerEventInputFunction::Reg;
    events.event[0].input.reg.regNumber = 77;
    return events;
}

}  // namespace

class HomeVelTest : public CoreMotionTest {
protected:
    Home& home() { return *core_->home; }
    Velocity& vel() { return *core_->velocity; }
    Torque& trq() { return *core_->torque; }
    static void Answer(int command, const void* bytes, uint32_t size) {
        qxdll_seam_PushAnswer(10, command, 0, bytes, size);
    }
};

// ---- axis lists (73..75, 84, 85, 96) ------------------------------------------------

TEST_F(HomeVelTest, AxisListCommandsSendTheDocumentedList) {
    // Each row pairs a command's single-axis overload with its AxisSelection overload; both must
    // produce the same 258-byte list layout under the row's command number.
    struct {
        const char* name;
        std::function<int32_t(int32_t)> one;
        std::function<int32_t(const AxisSelection*)> sel;
        int command;
    } cases[] = {
        {"StartHome", [&](int32_t a) { return home().StartHome(a); }, [&](const AxisSelection* s) { return home().StartHome(s); }, 73},
        {"Continue", [&](int32_t a) { return home().Continue(a); }, [&](const AxisSelection* s) { return home().Continue(s); }, 74},
        {"Cancel", [&](int32_t a) { return home().Cancel(a); }, [&](const AxisSelection* s) { return home().Cancel(s); }, 75},
        {"Velocity Stop", [&](int32_t a) { return vel().Stop(a); }, [&](const AxisSelection* s) { return vel().Stop(s); }, 84},
        {"ExecQuickStop", [&](int32_t a) { return vel().ExecQuickStop(a); }, [&](const AxisSelection* s) { return vel().ExecQuickStop(s); }, 85},
        {"StopTrq", [&](int32_t a) { return trq().StopTrq(a); }, [&](const AxisSelection* s) { return trq().StopTrq(s); }, 96},
    };
    // Count (u16) at 0, the axes (u16) from 2, 258 bytes in all.
    Bytes_ one(258, 0), three(258, 0);
    // A single axis 9 gives count 1 and 9 in the first u16 slot; every later byte stays zero
    // because the list always takes all 128 slots.
    one[0] = 1;
    one[2] = 9;
    three[0] = 3;
    three[2] = 127;
    three[4] = 0;
    three[6] = 0x2C;  // 300 = 0x012C
    three[7] = 0x01;
    // 300 does not fit in one byte, so its high byte at offset 7 proves the axes are written as
    // little-endian 16-bit values.
    AxisSelection sel = Selection({127, 0, 300});
    AxisSelection none = Selection({});
    // `none` has count 0 and `tooMany` has count 129, one past the 128 slots; both are expected to
    // be refused with 1548.
    AxisSelection tooMany = Selection({});
    tooMany.axisCount = 129;
    for (const auto& c : cases) {
        ASSERT_EQ(0, c.one(9)) << c.name;
        Sent sent = LastSent();
        EXPECT_EQ(c.command, sent.call.commandId) << c.name;
        EXPECT_EQ(one, sent.in) << c.name;
        ASSERT_EQ(0, c.sel(&sel)) << c.name;
        EXPECT_EQ(three, LastSent().in) << c.name;
        // Every error case below must be caught before anything reaches the seam, which the
        // unchanged send count checks.
        size_t before = Sends();
        // The expected results are 1556 for a null selection, 1548 for an empty or over-long list,
        // and 1547 for a single axis that does not fit in 16 bits.
        EXPECT_EQ(1556, c.sel(nullptr)) << c.name;
        EXPECT_EQ(1548, c.sel(&none)) << c.name;
        EXPECT_EQ(1548, c.sel(&tooMany)) << c.name;
        EXPECT_EQ(1547, c.one(70000)) << c.name;  // would arrive as axis 4464
        EXPECT_EQ(before, Sends()) << c.name;
    }
}

// ---- axis-value (12, packed), axis-byte (5) and axis (4) records ----------------------------

TEST_F(HomeVelTest, AxisValueSettersSendThePackedTwelveBytes) {
    // Every setter that takes one axis and one double must produce the same 12-byte record,
    // differing only in the command number.
    struct {
        const char* name;
        std::function<int32_t(int32_t, double)> call;
        int command;
    } cases[] = {
        {"SetCommandPos", [&](int32_t a, double v) { return home().SetCommandPos(a, v); }, 76},
        {"SetFeedbackPos", [&](int32_t a, double v) { return home().SetFeedbackPos(a, v); }, 77},
        {"SetCommandPosToFeedbackPos", [&](int32_t a, double v) { return home().SetCommandPosToFeedbackPos(a, v); }, 79},
        {"SetMaxMotorSpeed", [&](int32_t a, double v) { return vel().SetMaxMotorSpeed(a, v); }, 87},
        {"SetMaxTrqLimit", [&](int32_t a, double v) { return trq().SetMaxTrqLimit(a, v); }, 89},
        {"SetPositiveTrqLimit", [&](int32_t a, double v) { return trq().SetPositiveTrqLimit(a, v); }, 91},
        {"SetNegativeTrqLimit", [&](int32_t a, double v) { return trq().SetNegativeTrqLimit(a, v); }, 93},
    };
    // axis 0x01020304 at 0, 1.5 (0x3FF8000000000000) at 4, no padding.
    const Bytes_ golden = {0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
    // The axis 0x01020304 uses all four bytes, so the golden record also pins the byte order of
    // the int32. An outSize of 0 shows these setters ask for no answer bytes.
    for (const auto& c : cases) {
        ASSERT_EQ(0, c.call(0x01020304, 1.5)) << c.name;
        Sent sent = LastSent();
        EXPECT_EQ(c.command, sent.call.commandId) << c.name;
        EXPECT_EQ(0u, sent.call.outSize) << c.name;
        EXPECT_EQ(golden, sent.in) << c.name;
    }
    // The position change per cycle defaults to 0.0.
    ASSERT_EQ(0, home().SetCommandPosToFeedbackPos(5));
    // The one-argument overload sends the double as zero, so the axis byte 5 is the only non-zero
    // byte.
    EXPECT_EQ((Bytes_{5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), LastSent().in);
}

// SetHomeDone sends the axis as an int32 and the flag as one byte at offset 4. 256 and 0x80000000
// both have a zero low byte, so they catch a plain narrowing to uint8_t, which would send 0
// instead of 1.
TEST_F(HomeVelTest, SetHomeDoneSendsOneForAnyNonZeroValue) {
    struct {
        uint32_t value;
        uint8_t sent;
    } cases[] = {{0, 0}, {1, 1}, {257, 1}, {256, 1}, {0x80000000u, 1}};
    for (const auto& c : cases) {
        ASSERT_EQ(0, home().SetHomeDone(2, c.value));
        Sent sent = LastSent();
        EXPECT_EQ(78, sent.call.commandId);
        EXPECT_EQ((Bytes_{2, 0, 0, 0, c.sent}), sent.in) << c.value;
    }
}

TEST_F(HomeVelTest, GettersSendTheAxisAndStoreTheAnsweredDouble) {
    struct {
        const char* name;
        std::function<int32_t(int32_t, double*)> call;
        int command;
    } cases[] = {
        {"GetMaxMotorSpeed", [&](int32_t a, double* v) { return vel().GetMaxMotorSpeed(a, v); }, 88},
        {"GetMaxTrqLimit", [&](int32_t a, double* v) { return trq().GetMaxTrqLimit(a, v); }, 90},
        {"GetPositiveTrqLimit", [&](int32_t a, double* v) { return trq().GetPositiveTrqLimit(a, v); }, 92},
        {"GetNegativeTrqLimit", [&](int32_t a, double* v) { return trq().GetNegativeTrqLimit(a, v); }, 94},
    };
    const uint8_t answer[8] = {0, 0, 0, 0, 0, 0, 0x0C, 0xC0};  // -3.5
    for (const auto& c : cases) {
        // The value starts at 7, so a getter that never writes its out can be told apart from one
        // that writes -3.5.
        double value = 7;
        Answer(c.command, answer, 8);
        ASSERT_EQ(0, c.call(0x0102, &value)) << c.name;
        Sent sent = LastSent();
        EXPECT_EQ(c.command, sent.call.commandId) << c.name;
        // The axis 0x0102 goes out as a little-endian int32, and an outSize of 8 asks for exactly
        // one double back.
        EXPECT_EQ((Bytes_{0x02, 0x01, 0, 0}), sent.in) << c.name;
        EXPECT_EQ(8u, sent.call.outSize) << c.name;
        EXPECT_EQ(-3.5, value) << c.name;
        // A refusal leaves the value; a null out is refused before sending.
        qxdll_seam_PushResult("qxdll_SendCommand", 65645);
        Answer(c.command, answer, 8);
        value = 7;
        EXPECT_EQ(65645, c.call(1, &value)) << c.name;
        EXPECT_EQ(7, value) << c.name;
        size_t before = Sends();
        // A null out gives 1556, and the send count shows nothing went out.
        EXPECT_EQ(1556, c.call(1, nullptr)) << c.name;
        EXPECT_EQ(before, Sends()) << c.name;
    }
}

// GetHomeData sends no input and asks for 11264 bytes: 128 axes times an 88-byte block of eleven
// doubles.
TEST_F(HomeVelTest, GetHomeDataReadsElevenDoublesPerAxisAt88Bytes) {
    Record answer(11264);
    // Each double holds axis*100 + k + 0.5. For example, axis 64, field 3 holds 6403.5 at offset
    // 88*64 + 24 = 5656, so a shifted axis or field shows up.
    for (size_t axis = 0; axis < 128; ++axis)
        for (size_t k = 0; k < 11; ++k) answer.put<double>(88 * axis + 8 * k, axis * 100.0 + k + 0.5);
    Answer(80, answer.data(), answer.size());
    auto data = std::make_unique<Home::HomeData>();
    ASSERT_EQ(0, home().GetHomeData(data.get()));
    Sent sent = LastSent();
    EXPECT_EQ(80, sent.call.commandId);
    EXPECT_EQ(0u, sent.call.inSize);
    EXPECT_EQ(11264u, sent.call.outSize);
    // Axes 0, 1, 64 and 127 cover the first block, the stride, the middle and the last block,
    // which ends at byte 11264.
    for (size_t axis : {size_t{0}, size_t{1}, size_t{64}, size_t{127}}) {
        const Home::AxisHomeData& d = data->axesHomeData[axis];
        const double base = axis * 100.0 + 0.5;
        // The fields are listed in the order they must appear within each 88-byte block.
        const double got[11] = {d.distHStoZPulse, d.distLStoZPulse, d.distMechanicalEndToZPulse,
                                d.latchedZPulseEncoder, d.latchedLimitSwitchEncoder,
                                d.latchedHomeSwitchEncoder, d.latchedFirstHomeSwitchEncoder,
                                d.latchedTouchProbeEncoder, d.distZPulseToMasterZPulse,
                                d.distLSToMasterLS, d.distHSToMasterHS};
        for (size_t k = 0; k < 11; ++k) EXPECT_EQ(base + k, got[k]) << axis << " " << k;
    }
    // A refusal leaves the record as it was.
    qxdll_seam_PushResult("qxdll_SendCommand", 65576);
    // Only one field of the kept record is set. The zero check on another field shows that the
    // refused call touched nothing in the record.
    auto kept = std::make_unique<Home::HomeData>();
    kept->axesHomeData[3].distHSToMasterHS = 42;
    EXPECT_EQ(65576, home().GetHomeData(kept.get()));
    EXPECT_EQ(42, kept->axesHomeData[3].distHSToMasterHS);
    EXPECT_EQ(0, kept->axesHomeData[0].distHStoZPulse);
    // A null record gives 1556.
    EXPECT_EQ(1556, home().GetHomeData(nullptr));
}

// ---- velocity: jog entries (81..83), override (116), timed stop (86) ----------------------

TEST_F(HomeVelTest, StartVelWithMaxTorqueSendsOneWholeJogEntry) {
    // A single-command StartVel with a maximum torque must send count 1 followed by exactly one
    // 160-byte jog entry.
    V::VelCommand cmd;
    cmd.axis = 7;
    cmd.profile = Distinct();
    ASSERT_EQ(0, vel().StartVel(&cmd, 50.0));
    // Entry fields are offset by the 4-byte count: the profile sits at entry +8, the axis at +128,
    // the run time at +136, the torque flag at +144 and the torque at +152, so 4 + 152 = 156.
    Record expected(4 + 160);
    expected.put<uint32_t>(0, 1);    // count
    expected.put<uint32_t>(4, 0);    // kind: endless
    expected.put<uint32_t>(8, 0);    // trigger kind: none
    GoldenProfile(expected, 12);
    expected.put<int32_t>(132, 7);
    expected.put<double>(140, 0);    // run time
    expected.put<uint8_t>(148, 1);   // maximum torque given
    expected.put<double>(156, 50.0);
    Sent sent = LastSent();
    EXPECT_EQ(81, sent.call.commandId);
    EXPECT_EQ(Bytes(expected), sent.in);
}

TEST_F(HomeVelTest, JogEntryCommandsKindsTriggersAndSizes) {
    // Each record gets its own axis i, and trigger axis 127 - i for triggered commands, so a
    // record copied to the wrong slot is visible.
    std::vector<V::VelCommand> plain(128);
    std::vector<V::TimedVelCommand> timed(128);
    std::vector<V::TriggerVelCommand> trig(128);
    for (int i = 0; i < 128; ++i) {
        plain[i].axis = timed[i].axis = trig[i].axis = i;
        plain[i].profile = timed[i].profile = trig[i].profile = Distinct();
        timed[i].runTimeMilliseconds = 1000 + i;
        trig[i].trigger = Trig(127 - i, TriggerType::CompletedDistance, i * 2.0);
    }
    // The same events block serves both event cases. Its register number 77 is looked for at 8 +
    // 36 of the appended 712 bytes.
    TriggerEvents events = OneRegEvent();
    struct {
        const char* name;
        std::function<int32_t(int32_t)> call;
        int command;
        uint32_t kind, triggerKind;
    } cases[] = {
        {"StartVel", [&](int32_t n) { return vel().StartVel(n, plain.data()); }, 81, 0, 0},
        {"StartVel timed", [&](int32_t n) { return vel().StartVel(n, timed.data()); }, 81, 1, 0},
        {"StartPosToVel", [&](int32_t n) { return vel().StartPosToVel(n, trig.data()); }, 82, 0, 1},
        {"StartPosToVel events", [&](int32_t n) { return vel().StartPosToVel(n, plain.data(), &events); }, 82, 0, 2},
        {"StartTrqToVel", [&](int32_t n) { return vel().StartTrqToVel(n, trig.data()); }, 83, 0, 1},
        {"StartTrqToVel events", [&](int32_t n) { return vel().StartTrqToVel(n, plain.data(), &events); }, 83, 0, 2},
    };
    for (const auto& c : cases) {
        // Counts of 1, 3 and 128 cover one record, a few records, and the full list.
        for (int32_t n : {1, 3, 128}) {
            ASSERT_EQ(0, c.call(n)) << c.name;
            Sent sent = LastSent();
            // Entries are 160 bytes each after the 4-byte count. Trigger kind 1 appends one
            // 16-byte trigger per record after all entries, and kind 2 appends one 712-byte events
            // block. For example, n = 3 with triggers gives 4 + 480 + 48 = 532 bytes.
            const size_t entries = 4 + 160 * static_cast<size_t>(n);
            const size_t size = entries + (c.triggerKind == 1 ? 16 * static_cast<size_t>(n)
                                           : c.triggerKind == 2 ? 712 : 0);
            EXPECT_EQ(c.command, sent.call.commandId) << c.name;
            ASSERT_EQ(size, sent.in.size()) << c.name << " " << n;
            EXPECT_EQ(static_cast<uint32_t>(n), sent.at<uint32_t>(0));
            for (int32_t i = 0; i < n; ++i) {
                const size_t at = 4 + 160 * static_cast<size_t>(i);
                EXPECT_EQ(c.kind, sent.at<uint32_t>(at + 0)) << c.name;
                EXPECT_EQ(c.triggerKind, sent.at<uint32_t>(at + 4)) << c.name;
                // Profile velocity 10 sits at entry +16: the profile starts at +8 and velocity is
                // at +8 within it.
                EXPECT_EQ(10.0, sent.at<double>(at + 16)) << c.name;
                EXPECT_EQ(i, sent.at<int32_t>(at + 128)) << c.name;
                // Only the timed records carry a run time at +136; every other kind must send 0.0
                // there.
                EXPECT_EQ(c.kind == 1 ? 1000.0 + i : 0.0, sent.at<double>(at + 136)) << c.name;
                // None of these calls gives a maximum torque, so the flag byte at +144 must stay
                // 0.
                EXPECT_EQ(0, sent.at<uint8_t>(at + 144)) << c.name;
                if (c.triggerKind == 1) {
                    const size_t t = entries + 16 * static_cast<size_t>(i);
                    EXPECT_EQ(127 - i, sent.at<int32_t>(t + 0)) << c.name;
                    // The trigger type CompletedDistance is expected as 4 on the wire.
                    EXPECT_EQ(4, sent.at<int32_t>(t + 4)) << c.name;
                    EXPECT_EQ(i * 2.0, sent.at<double>(t + 8)) << c.name;
                }
            }
            // The events block follows the entries directly. Its input function at +8 must read 16
            // for a register input.
            if (c.triggerKind == 2) {
                EXPECT_EQ(1u, sent.at<uint32_t>(entries + 0));       // numEvents
                EXPECT_EQ(16u, sent.at<uint32_t>(entries + 8 + 0));  // Reg
                EXPECT_EQ(77u, sent.at<uint32_t>(entries + 8 + 36));
            }
        }
        size_t before = Sends();
        // Count 0 and count 129 are both refused with 1548 for every row, and neither reaches the
        // seam.
        EXPECT_EQ(1548, c.call(0)) << c.name;
        EXPECT_EQ(1548, c.call(129)) << c.name;
        EXPECT_EQ(before, Sends()) << c.name;
    }
    // Null records (and null events) come before the count.
    EXPECT_EQ(1556, vel().StartVel(0, static_cast<const V::VelCommand*>(nullptr)));
    EXPECT_EQ(1556, vel().StartPosToVel(0, plain.data(), nullptr));
    // The single-record TriggerVelCommand overload also refuses a null pointer with 1556.
    EXPECT_EQ(1556, vel().StartTrqToVel(static_cast<const V::TriggerVelCommand*>(nullptr)));
}

// OverrideVel's record is 18436 bytes whatever the count: a 4-byte count plus 128 entries of 144
// bytes each.
TEST_F(HomeVelTest, OverrideVelAlwaysSendsAll128Slots) {
    V::VelCommand cmds[2];
    cmds[0].axis = 4;
    cmds[0].profile = Distinct();
    cmds[1].axis = 9;
    cmds[1].profile.velocity = 250;
    ASSERT_EQ(0, vel().OverrideVel(2, cmds));
    // Entry 0 starts at 4 and entry 1 at 4 + 144 = 148. Each entry holds the override kind at +0,
    // the profile at +8 and the axis at +128.
    Record expected(18436);
    expected.put<uint32_t>(0, 2);
    expected.put<uint32_t>(4, 2);  // override kind: velocity
    GoldenProfile(expected, 12);
    expected.put<int32_t>(132, 4);
    expected.put<uint32_t>(148, 2);
    // Entry 1 sets only the profile velocity, so every other byte of its profile stays zero apart
    // from velocity at +16.
    expected.put<double>(148 + 16, 250);
    expected.put<int32_t>(148 + 128, 9);
    Sent sent = LastSent();
    EXPECT_EQ(116, sent.call.commandId);
    EXPECT_EQ(Bytes(expected), sent.in);
    // The single-record form still sends all 18436 bytes, with count 1.
    ASSERT_EQ(0, vel().OverrideVel(&cmds[1]));
    EXPECT_EQ(18436u, LastSent().call.inSize);
    EXPECT_EQ(1u, LastSent().at<uint32_t>(0));
    // A count of 129 is refused with 1548 and a null list with 1556.
    EXPECT_EQ(1548, vel().OverrideVel(129, cmds));
    EXPECT_EQ(1556, vel().OverrideVel(1, nullptr));
}

TEST_F(HomeVelTest, ExecTimedStopSendsTheAxisValueList) {
    V::TimeCommand cmds[2];
    cmds[0].axis = 3;
    cmds[0].timeMilliseconds = 100;
    // 0x1234 needs both bytes of the u16 axis field, and the time 0.5 differs from entry 0's.
    cmds[1].axis = 0x1234;
    cmds[1].timeMilliseconds = 0.5;
    ASSERT_EQ(0, vel().ExecTimedStop(2, cmds));
    // count (u32) at 0; entry i at 8 + 16 i: axis (u16), value (double) at +8.
    Record expected(2056);
    expected.put<uint32_t>(0, 2);
    expected.put<uint16_t>(8, 3);
    expected.put<double>(16, 100);
    expected.put<uint16_t>(24, 0x1234);
    expected.put<double>(32, 0.5);
    Sent sent = LastSent();
    EXPECT_EQ(86, sent.call.commandId);
    EXPECT_EQ(Bytes(expected), sent.in);
    // The selection form applies one time to every selected axis. With time 100, its record must
    // equal the list form's record with both entries at 100.
    AxisSelection sel = Selection({3, 0x1234});
    cmds[1].timeMilliseconds = 100;
    expected.put<double>(32, 100);
    ASSERT_EQ(0, vel().ExecTimedStop(&sel, 100));
    EXPECT_EQ(Bytes(expected), LastSent().in);
    // The single-axis form sends a count of 1.
    ASSERT_EQ(0, vel().ExecTimedStop(3, 100.0));
    EXPECT_EQ(1u, LastSent().at<uint32_t>(0));
    // A count of 0 gives 1548, and a null selection gives 1556.
    EXPECT_EQ(1548, vel().ExecTimedStop(0, cmds));
    EXPECT_EQ(1556, vel().ExecTimedStop(static_cast<const AxisSelection*>(nullptr), 1.0));
}

// ---- torque entries (95, 97, 98) ---------------------------------------------------------

TEST_F(HomeVelTest, StartRampTimeTrqSendsOneWholeTorqueEntry) {
    T::TrqCommand cmd;
    cmd.axis = 6;
    cmd.torque = -12.5;
    // The call passes ramp cycle time 20 and maximum motor speed 300. The golden bytes pin each
    // field and the zero padding between them in the 56-byte entry.
    ASSERT_EQ(0, trq().StartRampTimeTrq(&cmd, 20, 300.0));
    const Bytes_ golden = {
        1, 0, 0, 0,                              // count
        1, 0, 0, 0,                              // 0: kind ramp time
        0, 0, 0, 0,                              // 4: trigger kind none
        6, 0, 0, 0, 0, 0, 0, 0,                  // 8: axis, padding
        0, 0, 0, 0, 0, 0, 0x29, 0xC0,            // 16: torque -12.5
        1, 0, 0, 0, 0, 0, 0, 0,                  // 24: speed given, padding
        0, 0, 0, 0, 0, 0xC0, 0x72, 0x40,         // 32: maximum motor speed 300
        20, 0, 0, 0, 0, 0, 0, 0,                 // 40: ramp cycle time, padding
        0, 0, 0, 0, 0, 0, 0, 0,                  // 48: ramp rate
    };
    Sent sent = LastSent();
    EXPECT_EQ(95, sent.call.commandId);
    EXPECT_EQ(golden, sent.in);
}

// The cases cover every torque start with plain, ramp-time and ramp-rate kinds, each with no
// trigger, a trigger or events, across commands 95, 97 and 98.
TEST_F(HomeVelTest, TorqueEntryCommandsKindsRampsAndTriggers) {
    std::vector<T::TrqCommand> plain(128);
    std::vector<T::TriggerTrqCommand> trig(128);
    for (int i = 0; i < 128; ++i) {
        plain[i].axis = trig[i].axis = i;
        // Torque i + 0.25 and axis i make each of the 128 records distinct.
        plain[i].torque = trig[i].torque = i + 0.25;
        trig[i].trigger = Trig(127 - i, TriggerType::CompletedDistance, i * 2.0);
    }
    // This trigger is shared by the one-record forms. Its type StaggeredDistanceCompletion is
    // expected as 6 on the wire, unlike the records' own CompletedDistance, which is expected as
    // 4.
    const Trigger single = Trig(5, TriggerType::StaggeredDistanceCompletion, 33.0);
    TriggerEvents events = OneRegEvent();
    struct {
        const char* name;
        std::function<int32_t(int32_t)> call;  // n entries (1 for the one-record forms)
        bool many;
        int command;
        uint32_t kind, triggerKind;
        bool speedGiven;
        uint32_t rampTime;
        double rampRate;
        bool ownTriggers;  // each record's trigger, or `single`
    } cases[] = {
        {"StartTrq", [&](int32_t n) { return trq().StartTrq(n, plain.data()); }, true, 95, 0, 0, false, 0, 0, false},
        {"StartTrq one", [&](int32_t) { return trq().StartTrq(plain.data()); }, false, 95, 0, 0, false, 0, 0, false},
        {"StartTrq speed", [&](int32_t) { return trq().StartTrq(plain.data(), 300.0); }, false, 95, 0, 0, true, 0, 0, false},
        {"StartRampTimeTrq", [&](int32_t) { return trq().StartRampTimeTrq(plain.data(), 20); }, false, 95, 1, 0, false, 20, 0, false},
        {"StartRampRateTrq", [&](int32_t) { return trq().StartRampRateTrq(plain.data(), 3.5); }, false, 95, 2, 0, false, 0, 3.5, false},
        {"StartRampRateTrq speed", [&](int32_t) { return trq().StartRampRateTrq(plain.data(), 3.5, 300.0); }, false, 95, 2, 0, true, 0, 3.5, false},
        {"StartPosToTrq", [&](int32_t n) { return trq().StartPosToTrq(n, trig.data()); }, true, 97, 0, 1, false, 0, 0, true},
        {"StartPosToTrq events", [&](int32_t n) { return trq().StartPosToTrq(n, plain.data(), &events); }, true, 97, 0, 2, false, 0, 0, false},
        {"StartPosToRampTimeTrq", [&](int32_t) { return trq().StartPosToRampTimeTrq(plain.data(), 20, &single); }, false, 97, 1, 1, false, 20, 0, false},
        {"StartPosToRampTimeTrq events", [&](int32_t) { return trq().StartPosToRampTimeTrq(plain.data(), 20, &events); }, false, 97, 1, 2, false, 20, 0, false},
        {"StartPosToRampRateTrq", [&](int32_t) { return trq().StartPosToRampRateTrq(plain.data(), 3.5, &single); }, false, 97, 2, 1, false, 0, 3.5, false},
        {"StartPosToRampRateTrq events", [&](int32_t) { return trq().StartPosToRampRateTrq(plain.data(), 3.5, &events); }, false, 97, 2, 2, false, 0, 3.5, false},
        {"StartVelToTrq", [&](int32_t n) { return trq().StartVelToTrq(n, trig.data()); }, true, 98, 0, 1, false, 0, 0, true},
        {"StartVelToTrq events", [&](int32_t n) { return trq().StartVelToTrq(n, plain.data(), &events); }, true, 98, 0, 2, false, 0, 0, false},
        {"StartVelToRampTimeTrq", [&](int32_t) { return trq().StartVelToRampTimeTrq(plain.data(), 20, &single); }, false, 98, 1, 1, false, 20, 0, false},
        {"StartVelToRampTimeTrq events", [&](int32_t) { return trq().StartVelToRampTimeTrq(plain.data(), 20, &events); }, false, 98, 1, 2, false, 20, 0, false},
        {"StartVelToRampRateTrq", [&](int32_t) { return trq().StartVelToRampRateTrq(plain.data(), 3.5, &single); }, false, 98, 2, 1, false, 0, 3.5, false},
        {"StartVelToRampRateTrq events", [&](int32_t) { return trq().StartVelToRampRateTrq(plain.data(), 3.5, &events); }, false, 98, 2, 2, false, 0, 3.5, false},
    };
    for (const auto& c : cases) {
        for (int32_t n : {1, 3, 128}) {
            // One-record forms ignore `n`, so only n = 1 is run for them.
            if (!c.many && n > 1) continue;
            ASSERT_EQ(0, c.call(n)) << c.name;
            Sent sent = LastSent();
            // Torque entries are 56 bytes. For example, 128 records with their own triggers give 4
            // + 7168 + 2048 = 9220 bytes.
            const size_t entries = 4 + 56 * static_cast<size_t>(n);
            const size_t size = entries + (c.triggerKind == 1 ? 16 * static_cast<size_t>(n)
                                           : c.triggerKind == 2 ? 712 : 0);
            EXPECT_EQ(c.command, sent.call.commandId) << c.name;
            ASSERT_EQ(size, sent.in.size()) << c.name << " " << n;
            EXPECT_EQ(static_cast<uint32_t>(n), sent.at<uint32_t>(0)) << c.name;
            for (int32_t i = 0; i < n; ++i) {
                const size_t at = 4 + 56 * static_cast<size_t>(i);
                EXPECT_EQ(c.kind, sent.at<uint32_t>(at + 0)) << c.name;
                EXPECT_EQ(c.triggerKind, sent.at<uint32_t>(at + 4)) << c.name;
                EXPECT_EQ(i, sent.at<int32_t>(at + 8)) << c.name;
                EXPECT_EQ(i + 0.25, sent.at<double>(at + 16)) << c.name;
                // The speed flag is read as a u32 at +24, so the padding bytes after it must also
                // be zero.
                EXPECT_EQ(c.speedGiven ? 1u : 0u, sent.at<uint32_t>(at + 24)) << c.name;
                EXPECT_EQ(c.speedGiven ? 300.0 : 0.0, sent.at<double>(at + 32)) << c.name;
                // The ramp cycle time appears only in kind 1 and the ramp rate only in kind 2;
                // every other case must send zero in both.
                EXPECT_EQ(c.rampTime, sent.at<uint32_t>(at + 40)) << c.name;
                EXPECT_EQ(c.rampRate, sent.at<double>(at + 48)) << c.name;
                if (c.triggerKind == 1) {
                    const size_t t = entries + 16 * static_cast<size_t>(i);
                    // Forms that take one shared trigger must send `single` (axis 5, type 6, value
                    // 33) instead of the record's own trigger.
                    EXPECT_EQ(c.ownTriggers ? 127 - i : 5, sent.at<int32_t>(t + 0)) << c.name;
                    EXPECT_EQ(c.ownTriggers ? 4 : 6, sent.at<int32_t>(t + 4)) << c.name;
                    EXPECT_EQ(c.ownTriggers ? i * 2.0 : 33.0, sent.at<double>(t + 8)) << c.name;
                }
            }
            // For event cases, the count at the block's start and the register number at 8 + 36
            // must match OneRegEvent().
            if (c.triggerKind == 2) {
                EXPECT_EQ(1u, sent.at<uint32_t>(entries + 0)) << c.name;
                EXPECT_EQ(77u, sent.at<uint32_t>(entries + 8 + 36)) << c.name;
            }
        }
        // Only the list forms take a count, so only they are checked for 0 and 129.
        if (c.many) {
            EXPECT_EQ(1548, c.call(0)) << c.name;
            EXPECT_EQ(1548, c.call(129)) << c.name;
        }
    }
    // The trigger of StartVelToRampRateTrq(cmd, 3.5, trigger) at 4 + 56 = 60.
    ASSERT_EQ(0, trq().StartVelToRampRateTrq(plain.data(), 3.5, &single));
    EXPECT_EQ(5, LastSent().at<int32_t>(60));
    // Null command, trigger or events: 1556, nothing sent.
    size_t before = Sends();
    // A typed null selects the TrqCommand overloads. The counts of 0 beside nulls show the null
    // check runs before the count check.
    const T::TrqCommand* none = nullptr;
    EXPECT_EQ(1556, trq().StartTrq(none));
    EXPECT_EQ(1556, trq().StartTrq(0, none));
    EXPECT_EQ(1556, trq().StartRampTimeTrq(none, 20));
    EXPECT_EQ(1556, trq().StartRampRateTrq(none, 1.0, 2.0));
    EXPECT_EQ(1556, trq().StartPosToTrq(0, plain.data(), nullptr));
    // The casts pick the Trigger or TriggerEvents overload for the null argument.
    EXPECT_EQ(1556, trq().StartPosToRampTimeTrq(plain.data(), 20, static_cast<const Trigger*>(nullptr)));
    EXPECT_EQ(1556, trq().StartVelToRampRateTrq(none, 1.0, &single));
    EXPECT_EQ(1556, trq().StartVelToRampRateTrq(plain.data(), 1.0, static_cast<const TriggerEvents*>(nullptr)));
    EXPECT_EQ(before, Sends());
}

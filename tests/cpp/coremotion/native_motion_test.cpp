// Motion through the recording seam: every command record, byte by byte, from
// the documented entry layouts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CoreMotionFixture.h"

using namespace zyraApi;
using wire::Record;
using M = Motion;

namespace {

// A profile with a distinct value in every field.
Profile Distinct() {
    // Giving each field its own value means any field written to the wrong offset, or two fields
    // swapped, shows up as mismatched bytes instead of passing by coincidence.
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
    // SCurve is expected as the int32 1 at offset 0, and the remaining fields as doubles from
    // offset 8. Offsets 4 to 7 and 96 to 103 are never written here, so the expected bytes there
    // are whatever a fresh Record holds.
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

// Sets only axis, type and value. The tests below expect each trigger on the wire as 16 bytes:
// int32 axis at +0, int32 type at +4, double value at +8.
Trigger Trig(int32_t axis, TriggerType::T type, double value) {
    Trigger t;
    t.triggerAxis = axis;
    t.triggerType = type;
    t.triggerValue = value;
    return t;
}

}  // namespace

// Adds builders for position and trigger-position commands to the shared fixture. Every builder
// uses Distinct(), so each entry's profile bytes can be compared against GoldenProfile.
class MotionTest : public CoreMotionTest {
protected:
    // Dereferences the motion member of the fixture's core, so that member must be set before any
    // test body calls this.
    Motion& motion() { return *core_->motion; }
    // Only axis, target and profile are set; every other PosCommand field keeps its default.
    static M::PosCommand Pos(int32_t axis, double target) {
        M::PosCommand c;
        c.axis = axis;
        c.target = target;
        c.profile = Distinct();
        return c;
    }
    static M::TriggerPosCommand TrigPos(int32_t axis, double target, Trigger t) {
        M::TriggerPosCommand c;
        c.axis = axis;
        c.target = target;
        c.profile = Distinct();
        c.trigger = t;
        return c;
    }
};

// ---- position entries (99, 103, 104, 116, 117, 118) ------------------------------------

TEST_F(MotionTest, StartPosWithOneEntry) {
    // One absolute entry with no trigger gives a 148-byte record: a 4-byte count plus one 144-byte
    // entry.
    M::PosCommand cmd = Pos(6, -12.5);
    ASSERT_EQ(0, motion().StartPos(&cmd));
    Record expected(148);
    expected.put<uint32_t>(0, 1);   // count
    expected.put<uint32_t>(4, 0);   // kind: absolute
    expected.put<uint32_t>(8, 0);   // trigger kind: none
    // The entry starts at 4, and its profile starts 8 bytes into it, at 12. The profile's 120
    // bytes end at 132, where the axis begins.
    GoldenProfile(expected, 12);
    expected.put<int32_t>(132, 6);
    expected.put<double>(140, -12.5);
    Sent sent = LastSent();
    // The call header must match the payload exactly: module 10, command 99, inSize equal to the
    // 148 bytes sent, no output buffer, flag 0 and major version 3.
    EXPECT_EQ(10, sent.call.moduleId);
    EXPECT_EQ(99, sent.call.commandId);
    EXPECT_EQ(148u, sent.call.inSize);
    EXPECT_EQ(0u, sent.call.outSize);
    EXPECT_EQ(0u, sent.call.flag);
    EXPECT_EQ(3, sent.call.version.major);
    EXPECT_EQ(Bytes(expected), sent.in);
}

// Runs every position-style entry command with 1, 3 and 128 entries. It checks the command id, the
// per-entry kind and trigger kind, the total size, and where each entry and trigger lands.
TEST_F(MotionTest, EntryCommandsKindsAndSizes) {
    std::vector<M::PosCommand> pos;
    std::vector<M::TriggerPosCommand> trig;
    // Axis i with target i + 0.5 ties each entry to its index, so entries that are reordered or
    // repeated fail the per-entry checks.
    for (int i = 0; i < 128; ++i) {
        pos.push_back(Pos(i, i + 0.5));
        // The trigger axis runs opposite to the entry axis (127 - i), so a trigger paired with the
        // wrong entry is caught.
        trig.push_back(TrigPos(i, i + 0.5, Trig(127 - i, TriggerType::CompletedDistance, i * 2.0)));
    }
    // Only one Reg event, with register 77, is filled in. The size check below still expects the
    // whole 712-byte events block.
    TriggerEvents events;
    events.numEvents = 1;
    events.event[0].inputFunction = TriggerEventInputFunction::Reg;
    events.event[0].input.reg.regNumber = 77;
    // The kind goes at entry +0 and the trigger kind at entry +4. A trigger kind of 1 appends one
    // 16-byte trigger per entry, and 2 appends a single events block.
    struct {
        const char* name;
        std::function<int32_t(int32_t)> call;  // n entries
        int command;
        uint32_t kind, triggerKind;
    } cases[] = {
        {"StartPos", [&](int32_t n) { return motion().StartPos(n, pos.data()); }, 99, 0, 0},
        {"StartMov", [&](int32_t n) { return motion().StartMov(n, pos.data()); }, 99, 1, 0},
        {"StartPos trigger", [&](int32_t n) { return motion().StartPos(n, trig.data()); }, 99, 0, 1},
        {"StartMov trigger", [&](int32_t n) { return motion().StartMov(n, trig.data()); }, 99, 1, 1},
        {"StartPos events", [&](int32_t n) { return motion().StartPos(n, pos.data(), &events); }, 99, 0, 2},
        {"StartMov events", [&](int32_t n) { return motion().StartMov(n, pos.data(), &events); }, 99, 1, 2},
        {"StartVelToPos", [&](int32_t n) { return motion().StartVelToPos(n, trig.data()); }, 103, 0, 1},
        {"StartVelToMov", [&](int32_t n) { return motion().StartVelToMov(n, trig.data()); }, 103, 1, 1},
        {"StartVelToPos events", [&](int32_t n) { return motion().StartVelToPos(n, pos.data(), &events); }, 103, 0, 2},
        {"StartVelToMov events", [&](int32_t n) { return motion().StartVelToMov(n, pos.data(), &events); }, 103, 1, 2},
        {"StartTrqToPos", [&](int32_t n) { return motion().StartTrqToPos(n, trig.data()); }, 104, 0, 1},
        {"StartTrqToMov", [&](int32_t n) { return motion().StartTrqToMov(n, trig.data()); }, 104, 1, 1},
        {"StartTrqToPos events", [&](int32_t n) { return motion().StartTrqToPos(n, pos.data(), &events); }, 104, 0, 2},
        {"StartTrqToMov events", [&](int32_t n) { return motion().StartTrqToMov(n, pos.data(), &events); }, 104, 1, 2},
        {"OverridePos", [&](int32_t n) { return motion().OverridePos(n, pos.data()); }, 116, 0, 0},
        {"OverrideMov", [&](int32_t n) { return motion().OverrideMov(n, pos.data()); }, 116, 1, 0},
        {"OverrideVel", [&](int32_t n) { return motion().OverrideVel(n, pos.data()); }, 116, 2, 0},
        {"OverrideAcc", [&](int32_t n) { return motion().OverrideAcc(n, pos.data()); }, 116, 3, 0},
        {"OverrideDec", [&](int32_t n) { return motion().OverrideDec(n, pos.data()); }, 116, 4, 0},
        {"OverrideJerkAcc", [&](int32_t n) { return motion().OverrideJerkAcc(n, pos.data()); }, 116, 5, 0},
        {"OverrideJerkDec", [&](int32_t n) { return motion().OverrideJerkDec(n, pos.data()); }, 116, 6, 0},
        {"OverrideProfile", [&](int32_t n) { return motion().OverrideProfile(n, pos.data()); }, 116, 7, 0},
        {"StopJogAtPos", [&](int32_t n) { return motion().StopJogAtPos(n, pos.data()); }, 117, 0, 0},
        {"SuperimposeMov", [&](int32_t n) { return motion().SuperimposeMov(n, pos.data()); }, 118, 1, 0},
    };
    for (const auto& c : cases) {
        // 128 is the largest count accepted; 129 is refused in EntryChecksComeInOrder.
        for (int32_t n : {1, 3, 128}) {
            ASSERT_EQ(0, c.call(n)) << c.name;
            Sent sent = LastSent();
            // For n = 3: entries = 4 + 432 = 436 bytes. Trigger kind 1 adds 3 * 16 for 484 in all,
            // and trigger kind 2 adds 712 for 1148.
            size_t entries = 4 + 144 * static_cast<size_t>(n);
            size_t size = entries + (c.triggerKind == 1 ? 16 * static_cast<size_t>(n)
                                     : c.triggerKind == 2 ? 712 : 0);
            EXPECT_EQ(c.command, sent.call.commandId) << c.name;
            ASSERT_EQ(size, sent.in.size()) << c.name << " " << n;
            // The entry count leads the record as a uint32, ahead of all entries.
            EXPECT_EQ(static_cast<uint32_t>(n), sent.at<uint32_t>(0));
            for (int32_t i = 0; i < n; ++i) {
                size_t at = 4 + 144 * static_cast<size_t>(i);
                EXPECT_EQ(c.kind, sent.at<uint32_t>(at + 0)) << c.name;
                EXPECT_EQ(c.triggerKind, sent.at<uint32_t>(at + 4)) << c.name;
                // Entry +16 is profile offset 8, the velocity. Finding 10 there shows every entry
                // carries its own copy of the profile.
                EXPECT_EQ(10.0, sent.at<double>(at + 16)) << c.name;  // the profile's velocity
                EXPECT_EQ(i, sent.at<int32_t>(at + 128)) << c.name;
                EXPECT_EQ(i + 0.5, sent.at<double>(at + 136)) << c.name;
                if (c.triggerKind == 1) {
                    // Trigger records follow all the entries as one block instead of sitting
                    // inside each entry, so trigger i lies at entries + 16 * i.
                    size_t t = entries + 16 * static_cast<size_t>(i);
                    EXPECT_EQ(127 - i, sent.at<int32_t>(t + 0));
                    // CompletedDistance is expected on the wire as the int32 4.
                    EXPECT_EQ(4, sent.at<int32_t>(t + 4));
                    EXPECT_EQ(i * 2.0, sent.at<double>(t + 8));
                }
            }
            // The events block appears once after the entries, whatever the entry count.
            if (c.triggerKind == 2) {
                EXPECT_EQ(1u, sent.at<uint32_t>(entries + 0));             // numEvents
                // The first event starts 8 bytes into the block. Reg is expected as 16 at its
                // start, and the register number 36 bytes in.
                EXPECT_EQ(16u, sent.at<uint32_t>(entries + 8 + 0));        // Reg
                EXPECT_EQ(77u, sent.at<uint32_t>(entries + 8 + 36));
            }
        }
    }
    // The documented sizes of the largest records.
    ASSERT_EQ(0, motion().StartPos(128, pos.data()));
    // 4 + 144 * 128 = 18436, and the call header's inSize must report it as well.
    EXPECT_EQ(18436u, LastSent().call.inSize);
    ASSERT_EQ(0, motion().StartPos(128, pos.data(), &events));
    // Adding the events block gives 18436 + 712 = 19148 bytes.
    EXPECT_EQ(18436u + 712u, LastSent().call.inSize);
}

// OverrideVel sends a full position entry. The new velocity is read from the profile, not from the
// target.
TEST_F(MotionTest, OverrideVelCarriesTheProfileVelocity) {
    M::PosCommand cmd = Pos(4, 999.0);
    cmd.profile.velocity = 250.0;
    ASSERT_EQ(0, motion().OverrideVel(&cmd));
    Sent sent = LastSent();
    EXPECT_EQ(116, sent.call.commandId);
    EXPECT_EQ(2u, sent.at<uint32_t>(4));        // kind: OverrideVel
    // The entry starts at 4 and the velocity sits at entry +16, the profile's offset 8.
    EXPECT_EQ(250.0, sent.at<double>(4 + 16));  // profile velocity
    EXPECT_EQ(4, sent.at<int32_t>(4 + 128));
}

// Each refused call returns before anything is sent. A null pointer is checked before the count:
// StartPos(0, nullptr) and StartPosToJog(129, nullptr) give 1556, not 1548.
TEST_F(MotionTest, EntryChecksComeInOrder) {
    M::PosCommand cmd = Pos(1, 1);
    TriggerEvents events;
    struct {
        std::function<int32_t()> call;
        int32_t expected;
    } cases[] = {
        {[&] { return motion().StartPos(0, &cmd); }, 1548},
        {[&] { return motion().StartPos(129, &cmd); }, 1548},
        {[&] { return motion().StartPos(-1, &cmd); }, 1548},
        {[&] { return motion().StartPos(0, static_cast<const M::PosCommand*>(nullptr)); }, 1556},
        {[&] { return motion().StartPos(static_cast<const M::PosCommand*>(nullptr)); }, 1556},
        {[&] { return motion().StartPos(0, &cmd, nullptr); }, 1556},
        {[&] { return motion().StartMov(&cmd, nullptr); }, 1556},
        {[&] { return motion().StartJog(0, static_cast<const M::JogCommand*>(nullptr)); }, 1556},
        {[&] { return motion().StartPosToJog(129, static_cast<const M::PosToJogCommand*>(nullptr)); }, 1556},
        {[&] { return motion().OverrideProfile(200, &cmd); }, 1548},
        {[&] { return motion().StartTrqToMov(0, &cmd, &events); }, 1548},
    };
    // Streaming the index names the failing case, since the lambdas have no labels.
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].expected, cases[i].call()) << i;
    // Zero sends across the whole table shows that no refused call reached the seam.
    EXPECT_EQ(0u, Sends());
    // The engine's answer goes through the module's map.
    qxdll_seam_PushResult("qxdll_SendCommand", 65557);
    // A result pushed onto qxdll_SendCommand plays the engine's answer. The test expects 65557
    // back unchanged and 1290 back as 1586.
    EXPECT_EQ(65557, motion().StartPos(&cmd));
    qxdll_seam_PushResult("qxdll_SendCommand", 1290);
    EXPECT_EQ(1586, motion().StartPos(&cmd));
}

// ---- jog entries (105, 106) and position-to-jog entries (107) -------------------------

TEST_F(MotionTest, JogEntries) {
    // An endless jog (kind 0) with no trigger on axis 11.
    M::JogCommand jog;
    jog.axis = 11;
    jog.profile = Distinct();
    ASSERT_EQ(0, motion().StartJog(&jog));
    // A jog record is 4 + 160 bytes. The kind at 4 and trigger kind at 8 stay unwritten, the
    // profile is at 12 and the axis at 132.
    Record expected(164);
    expected.put<uint32_t>(0, 1);
    GoldenProfile(expected, 12);  // kind 0 endless, trigger kind 0
    expected.put<int32_t>(132, 11);
    EXPECT_EQ(105, LastSent().call.commandId);
    EXPECT_EQ(Bytes(expected), LastSent().in);

    // Reuses the endless record, so the timed jog must differ only in the kind at 4 and the run
    // time at 140.
    M::TimedJogCommand timed;
    timed.axis = 11;
    timed.runTimeMilliseconds = 1500.0;
    timed.profile = Distinct();
    ASSERT_EQ(0, motion().StartJog(&timed));
    expected.put<uint32_t>(4, 1);  // timed
    expected.put<double>(140, 1500.0);
    EXPECT_EQ(105, LastSent().call.commandId);
    EXPECT_EQ(Bytes(expected), LastSent().in);

    // Sent through StartPosToJog(2, ...), these two trigger jog entries go out as command 106, not
    // 105.
    M::TriggerJogCommand trig[2];
    for (int i = 0; i < 2; ++i) {
        trig[i].axis = 20 + i;
        trig[i].profile = Distinct();
        trig[i].trigger = Trig(i, TriggerType::RemainingDistance, 3.0 + i);
    }
    ASSERT_EQ(0, motion().StartPosToJog(2, trig));
    // 176 bytes per entry is a 160-byte jog entry plus its 16-byte trigger. The total is 356:
    // entries at 4 and 164, triggers from 4 + 320, at 324 and 340.
    Record two(4 + 176 * 2);
    two.put<uint32_t>(0, 2);
    for (int i = 0; i < 2; ++i) {
        size_t at = 4 + 160 * static_cast<size_t>(i);
        // Trigger kind 1 goes at entry +4, and entry +0 stays unwritten for these entries.
        two.put<uint32_t>(at + 4, 1);  // one trigger per entry
        GoldenProfile(two, at + 8);
        two.put<int32_t>(at + 128, 20 + i);
        size_t t = 4 + 320 + 16 * static_cast<size_t>(i);
        two.put<int32_t>(t, i);
        // RemainingDistance is expected as the int32 1.
        two.put<int32_t>(t + 4, 1);
        two.put<double>(t + 8, 3.0 + i);
    }
    EXPECT_EQ(106, LastSent().call.commandId);
    EXPECT_EQ(Bytes(two), LastSent().in);

    // With zero events, the full 712-byte block is still sent: 4 + 160 + 712 = 876, written here
    // as 716 + 160.
    TriggerEvents events;
    events.numEvents = 0;
    ASSERT_EQ(0, motion().StartPosToJog(1, &jog, &events));
    EXPECT_EQ(106, LastSent().call.commandId);
    EXPECT_EQ(716u + 160u, LastSent().call.inSize);
    // The one entry starts at 4, so the trigger kind at 8 must be 2 for events.
    EXPECT_EQ(2u, LastSent().at<uint32_t>(8));  // trigger kind: events
}

// One entry holds a position entry, a jog entry on the same axis, one trigger and the
// unsignedVelocity flag, sent as command 107.
TEST_F(MotionTest, PositionToJogEntry) {
    M::PosToJogCommand cmd;
    cmd.axis = 33;
    cmd.target = 45.5;
    cmd.unsignedVelocity = true;
    cmd.posProfile = Distinct();
    cmd.jogProfile = Distinct();
    // A jog velocity of -5, against the position profile's 10, makes the two profiles tell apart
    // in the bytes.
    cmd.jogProfile.velocity = -5;
    cmd.trigger = Trig(2, TriggerType::DistanceToTarget, 9.0);
    for (uint32_t kind : {0u, 1u}) {
        // StartPosToJog writes kind 0 and StartMovToJog kind 1. The rest of the record must be
        // identical.
        ASSERT_EQ(0, kind == 0 ? motion().StartPosToJog(&cmd) : motion().StartMovToJog(&cmd));
        // The 328-byte entry holds the 144-byte position entry at 0, the 160-byte jog entry at
        // 144, the trigger at 304 and a flag byte at 320. Bytes 321 to 327 are not written.
        Record expected(4 + 328);
        expected.put<uint32_t>(0, 1);
        expected.put<uint32_t>(4, kind);
        GoldenProfile(expected, 4 + 8);
        expected.put<int32_t>(4 + 128, 33);
        expected.put<double>(4 + 136, 45.5);
        GoldenProfile(expected, 4 + 152);  // the jog entry at 144, kind 0, its profile at 152
        expected.put<double>(4 + 152 + 8, -5);
        // The axis is written into both parts: position entry +128, and jog entry +128 at 144 +
        // 128 = 272.
        expected.put<int32_t>(4 + 272, 33);
        expected.put<int32_t>(4 + 304, 2);
        // DistanceToTarget is expected as the int32 7.
        expected.put<int32_t>(4 + 308, 7);
        expected.put<double>(4 + 312, 9.0);
        // unsignedVelocity = true goes out as a single byte 1.
        expected.put<uint8_t>(4 + 320, 1);
        EXPECT_EQ(107, LastSent().call.commandId);
        EXPECT_EQ(Bytes(expected), LastSent().in) << kind;
    }
}

// ---- axis lists (108, 110, 112, 113, 119) and axis-value lists (109, 111) -------------

TEST_F(MotionTest, AxisListCommands) {
    // 65535, the largest 16-bit value, is accepted as an axis in a selection.
    AxisSelection two = Selection({65535, 2});
    auto list = [](std::initializer_list<uint16_t> axes) {
        // 258 bytes is a uint16 count plus 128 uint16 axis slots. Slots past the count are left as
        // a fresh Record holds them.
        Record r(258);
        r.put<uint16_t>(0, static_cast<uint16_t>(axes.size()));
        size_t at = 2;
        for (uint16_t a : axes) {
            r.put<uint16_t>(at, a);
            at += 2;
        }
        return Bytes(r);
    };
    struct {
        std::function<int32_t()> call;
        int command;
        std::vector<uint8_t> in;
    } cases[] = {
        {[&] { return motion().Stop(300); }, 108, list({300})},
        {[&] { return motion().Stop(&two); }, 108, list({65535, 2})},
        {[&] { return motion().ExecQuickStop(1); }, 110, list({1})},
        {[&] { return motion().ExecQuickStop(&two); }, 110, list({65535, 2})},
        {[&] { return motion().Pause(4); }, 112, list({4})},
        {[&] { return motion().Pause(&two); }, 112, list({65535, 2})},
        {[&] { return motion().Resume(5); }, 113, list({5})},
        {[&] { return motion().Resume(&two); }, 113, list({65535, 2})},
        {[&] { return motion().StopSuperimpose(6); }, 119, list({6})},
        {[&] { return motion().StopSuperimpose(&two); }, 119, list({65535, 2})},
    };
    // The single-axis and selection overloads of each command must produce the same list layout.
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_EQ(0, cases[i].call()) << i;
        EXPECT_EQ(cases[i].command, LastSent().call.commandId) << i;
        EXPECT_EQ(cases[i].in, LastSent().in) << i;
    }
    // Only StopSuperimpose sends an empty list.
    AxisSelection none;
    // StopSuperimpose accepts an empty selection and sends count 0, whereas Stop refuses the same
    // empty selection with 1548 below.
    ASSERT_EQ(0, motion().StopSuperimpose(&none));
    EXPECT_EQ(list({}), LastSent().in);

    // The send count is taken here so the refused table can be shown to add none.
    size_t sends = Sends();
    AxisSelection negative;
    // A negative count is refused with 1548, the same code as 0 or 129.
    negative.axisCount = -1;
    // 65536 is one past the 16-bit range. In a selection it gives 1555; as a single axis,
    // Stop(65536) gives 1547.
    AxisSelection wide = Selection({3, 65536});
    AxisSelection many;
    many.axisCount = 129;
    struct {
        std::function<int32_t()> call;
        int32_t expected;
    } refused[] = {
        {[&] { return motion().Stop(&none); }, 1548},
        {[&] { return motion().Pause(&many); }, 1548},
        {[&] { return motion().Resume(nullptr); }, 1556},
        {[&] { return motion().StopSuperimpose(&negative); }, 1548},
        {[&] { return motion().StopSuperimpose(&many); }, 1548},
        {[&] { return motion().ExecQuickStop(&negative); }, 1548},
        // Numbers that do not fit the 16-bit wire field would reach another axis.
        // Deliberate: axes beyond 16 bits are refused; the wire would cut them to a real axis.
        {[&] { return motion().Stop(&wide); }, 1555},
        {[&] { return motion().Stop(65536); }, 1547},
        {[&] { return motion().Pause(-1); }, 1547},
        {[&] { return motion().StopSuperimpose(70000); }, 1547},
    };
    // Each refused call must return its own code, with the index streamed on failure.
    for (size_t i = 0; i < std::size(refused); ++i) EXPECT_EQ(refused[i].expected, refused[i].call()) << i;
    EXPECT_EQ(sends, Sends());
}

TEST_F(MotionTest, AxisValueListCommands) {
    // 2056 bytes is an 8-byte header (a uint32 count, then 4 unwritten bytes) plus 128 entries of
    // 16 bytes. Each entry holds a uint16 axis at +0 and a double at +8.
    auto values = [](std::initializer_list<std::pair<uint16_t, double>> entries) {
        Record r(2056);
        r.put<uint32_t>(0, static_cast<uint32_t>(entries.size()));
        size_t at = 8;
        for (auto [axis, value] : entries) {
            r.put<uint16_t>(at, axis);
            r.put<double>(at + 8, value);
            at += 16;
        }
        return Bytes(r);
    };
    // With a selection, the one time value is repeated for each axis: {4, 50}, {9, 50}.
    AxisSelection fourNine = Selection({4, 9});
    // Each StopCommand and TimeCommand brace gives the axis first, then the value. Axis 300 fits
    // the 16-bit field and is accepted.
    M::StopCommand stops[2] = {{3, 100.0}, {300, 200.0}};
    M::TimeCommand times[3] = {{1, 10.0}, {2, 20.0}, {65535, 30.0}};
    struct {
        std::function<int32_t()> call;
        int command;
        std::vector<uint8_t> in;
    } cases[] = {
        {[&] { return motion().Stop(7, 1000.0); }, 109, values({{7, 1000.0}})},
        {[&] { return motion().Stop(2, stops); }, 109, values({{3, 100.0}, {300, 200.0}})},
        {[&] { return motion().ExecTimedStop(8, 25.0); }, 111, values({{8, 25.0}})},
        {[&] { return motion().ExecTimedStop(&fourNine, 50.0); }, 111, values({{4, 50.0}, {9, 50.0}})},
        {[&] { return motion().ExecTimedStop(3, times); }, 111,
         values({{1, 10.0}, {2, 20.0}, {65535, 30.0}})},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_EQ(0, cases[i].call()) << i;
        EXPECT_EQ(cases[i].command, LastSent().call.commandId) << i;
        // inSize stays 2056 whatever the count, unlike the position entries, whose size grows with
        // n.
        EXPECT_EQ(2056u, LastSent().call.inSize) << i;
        EXPECT_EQ(cases[i].in, LastSent().in) << i;
    }
    // Taken so the refused calls below can be shown to send nothing.
    size_t sends = Sends();
    AxisSelection none;
    // An axis of -1 inside a TimeCommand list gives 1555, while -1 as a single axis to Stop gives
    // 1547.
    M::TimeCommand wide[1] = {{-1, 1.0}};
    struct {
        std::function<int32_t()> call;
        int32_t expected;
    } refused[] = {
        {[&] { return motion().Stop(0, stops); }, 1548},
        {[&] { return motion().Stop(129, stops); }, 1548},
        {[&] { return motion().Stop(1, static_cast<const M::StopCommand*>(nullptr)); }, 1556},
        {[&] { return motion().ExecTimedStop(&none, 5.0); }, 1548},
        {[&] { return motion().ExecTimedStop(static_cast<const AxisSelection*>(nullptr), 5.0); }, 1556},
        // Deliberate: axes beyond 16 bits are refused; the wire would cut them to a real axis.
        {[&] { return motion().ExecTimedStop(1, wide); }, 1555},
        {[&] { return motion().Stop(-1, 5.0); }, 1547},
        {[&] { return motion().ExecTimedStop(65536, 5.0); }, 1547},
    };
    // Every refused call must return its code without adding to the send count checked next.
    for (size_t i = 0; i < std::size(refused); ++i) EXPECT_EQ(refused[i].expected, refused[i].call()) << i;
    EXPECT_EQ(sends, Sends());
}

// ---- waits (114, 115) ---------------------------------------------------------------------

TEST_F(MotionTest, WaitOnAxesSendsThenBlocksOnTheDeviceEvent) {
    // Wait(7) with no time-out sends command 114 first and only then waits on the device event.
    ASSERT_EQ(0, motion().Wait(7));
    // 262 bytes is the 258-byte axis list plus the int32 device id at 258.
    Record expected(262);
    expected.put<uint16_t>(0, 1);
    expected.put<uint16_t>(2, 7);
    expected.put<int32_t>(258, kDeviceId);
    Sent sent = LastSent();
    EXPECT_EQ(114, sent.call.commandId);
    EXPECT_EQ(Bytes(expected), sent.in);
    // Exactly one wait call must follow one Wait.
    auto waits = CallsOf("qxdll_WaitForDeviceWaitEvent");
    ASSERT_EQ(1u, waits.size());
    // With no time-out given, the wait call's first argument is 0xFFFFFFFF.
    EXPECT_EQ(0xFFFFFFFFll, waits[0].args[0]);  // no time-out: the largest wait
    // Last gives each call's position in the recorded order, so the wait must come after the send.
    EXPECT_GT(Last("qxdll_WaitForDeviceWaitEvent"), Last("qxdll_SendCommand"));

    // Axes 0 and 127 mark both ends of the range Wait accepts;
    // WaitChecksTheAxesBeforeSendingAnything refuses 128.
    AxisSelection axes = Selection({0, 127});
    ASSERT_EQ(0, motion().Wait(&axes, 250));
    EXPECT_EQ(250, CallsOf("qxdll_WaitForDeviceWaitEvent").back().args[0]);
    Record both(262);
    both.put<uint16_t>(0, 2);
    both.put<uint16_t>(2, 0);
    both.put<uint16_t>(4, 127);
    both.put<int32_t>(258, kDeviceId);
    EXPECT_EQ(Bytes(both), LastSent().in);

    // What the wait answers.
    struct {
        // library is what the wait call returns, and engine is the event code the seam reports.
        // For example, library 330 becomes 65616, engine 1287 becomes 1586, and 65557 and 331 come
        // back unchanged.
        int32_t library, engine, expected;
    } answers[] = {{330, 0, 65616}, {0, 65557, 65557}, {0, 1287, 1586}, {0, 0, 0}, {331, 0, 331}};
    for (const auto& a : answers) {
        qxdll_seam_PushResult("qxdll_WaitForDeviceWaitEvent", a.library);
        // waitEventCode is read only after the wait call returns, so it is set for every row,
        // including rows where library is non-zero.
        qxdll_seam_SetValue("waitEventCode", a.engine);
        // A time-out of 0 is passed as given.
        EXPECT_EQ(a.expected, motion().Wait(3, 0)) << a.library << " " << a.engine;
    }
    // A refused command is not waited for.
    size_t waited = CallsOf("qxdll_WaitForDeviceWaitEvent").size();
    // When the send itself returns 65576, Wait hands that code back and must not call the wait at
    // all.
    qxdll_seam_PushResult("qxdll_SendCommand", 65576);
    EXPECT_EQ(65576, motion().Wait(3));
    EXPECT_EQ(waited, CallsOf("qxdll_WaitForDeviceWaitEvent").size());
}

// Every malformed selection must be refused with no send and no wait. Wait accepts axes 0 to 127,
// and a repeated axis gives 1549.
TEST_F(MotionTest, WaitChecksTheAxesBeforeSendingAnything) {
    AxisSelection same = Selection({3, 3});
    // 128 is refused with 1547, although Stop accepts axis 300.
    AxisSelection big = Selection({128});
    AxisSelection neg = Selection({1, -1});
    AxisSelection none;
    AxisSelection many;
    many.axisCount = 129;
    struct {
        std::function<int32_t()> call;
        int32_t expected;
    } cases[] = {
        {[&] { return motion().Wait(&same); }, 1549},
        {[&] { return motion().Wait(&big); }, 1547},
        {[&] { return motion().Wait(&neg, 10); }, 1547},
        {[&] { return motion().Wait(128); }, 1547},
        {[&] { return motion().Wait(&none); }, 1548},
        {[&] { return motion().Wait(&many); }, 1548},
        {[&] { return motion().Wait(static_cast<const AxisSelection*>(nullptr)); }, 1556},
        {[&] { return motion().Wait(static_cast<const M::WaitCondition*>(nullptr)); }, 1556},
    };
    // Each case must return its expected code; the index in the message names the failing one.
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].expected, cases[i].call()) << i;
    // Together these two checks show that every case here is refused before the send and before
    // the wait.
    EXPECT_EQ(0u, Sends());
    EXPECT_TRUE(CallsOf("qxdll_WaitForDeviceWaitEvent").empty());
}

TEST_F(MotionTest, WaitOnACondition) {
    M::WaitCondition c;
    // MotionStartedOverrideReady is expected as the uint32 2 at offset 0, followed by the axis
    // list.
    c.waitConditionType = M::WaitConditionType::MotionStartedOverrideReady;
    c.axisCount = 2;
    c.axis[0] = 9;
    c.axis[1] = 4;
    c.eventID = 55;  // not sent for axis conditions
    ASSERT_EQ(0, motion().Wait(&c, 100));
    // 272 bytes: type at 0, a 258-byte axis list from 4 (count at 4, axes from 6), the event id at
    // 264 and the device id at 268.
    Record axes(272);
    axes.put<uint32_t>(0, 2);
    // The count is written as uint16 inside the list, even though the type before it is uint32.
    axes.put<uint16_t>(4, 2);
    axes.put<uint16_t>(6, 9);
    axes.put<uint16_t>(8, 4);
    axes.put<int32_t>(268, kDeviceId);
    EXPECT_EQ(115, LastSent().call.commandId);
    EXPECT_EQ(Bytes(axes), LastSent().in);
    EXPECT_EQ(100, CallsOf("qxdll_WaitForDeviceWaitEvent").back().args[0]);

    // An Event condition is type 3. Only the event id at 264 is written, and the axis list stays
    // unwritten.
    c.waitConditionType = M::WaitConditionType::Event;
    c.axisCount = 0;  // not looked at for events
    ASSERT_EQ(0, motion().Wait(&c));
    Record event(272);
    event.put<uint32_t>(0, 3);
    event.put<uint32_t>(264, 55);
    event.put<int32_t>(268, kDeviceId);
    EXPECT_EQ(Bytes(event), LastSent().in);

    // An unknown type goes out as AxisIdle, with its axes checked.
    c.waitConditionType = static_cast<M::WaitConditionType::T>(9);
    // With axisCount still 0 from the event case, the unknown type is refused with 1548, like an
    // empty axis list.
    EXPECT_EQ(1548, motion().Wait(&c));
    c.axisCount = 1;
    // With one axis it is accepted, sent with type 0 and axis 9 at offset 6.
    ASSERT_EQ(0, motion().Wait(&c));
    EXPECT_EQ(0u, LastSent().at<uint32_t>(0));
    EXPECT_EQ(9, LastSent().at<uint16_t>(6));
    c.axisCount = 2;
    // Making both axes 9 triggers the duplicate check, giving 1549.
    c.axis[1] = 9;
    EXPECT_EQ(1549, motion().Wait(&c));

    // An Event condition's wait maps library result 330 to 65616, the same as an axis wait.
    qxdll_seam_PushResult("qxdll_WaitForDeviceWaitEvent", 330);
    c.waitConditionType = M::WaitConditionType::Event;
    EXPECT_EQ(65616, motion().Wait(&c, 0));
}

// Sync through the recording seam: every command record of module 10's
// synchronisation commands (11..25), byte by byte, from the documented layouts.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CoreMotionFixture.h"

using namespace zyraApi;
using wire::Record;
using S = Sync;
using Bytes_ = std::vector<uint8_t>;

namespace {

// A trapezoidal profile (type 0) with the velocity, acc and dec at 8, 16, 24.
Profile Simple() {
    Profile p;
    p.velocity = 10;
    p.acc = 20;
    p.dec = 30;
    return p;
}
void GoldenSimple(Record& r, size_t at) {
    r.put<double>(at + 8, 10);
    r.put<double>(at + 16, 20);
    r.put<double>(at + 24, 30);
}

}  // namespace

class SyncTest : public CoreMotionTest {
protected:
    Sync& sync() { return *core_->sync; }
    static void Answer(int command, const void* bytes, uint32_t size) {
        qxdll_seam_PushAnswer(10, command, 0, bytes, size);
    }
};

// Each case calls one coupling and then compares the most recent command with its golden bytes.
// The bytes are little-endian. Master/slave sends two 16-bit axes, a feedback byte and one zero
// byte, so 0x0102 and 0xFFFF go out as 02 01 FF FF. Combine sends three 16-bit axes and then two
// flag bytes.
TEST_F(SyncTest, CouplingsSendSixAndEightBytes) {
    // The calls made without options expect zero flag bytes, so a missing options pointer sends
    // both flags as 0.
    S::SyncOptions feedback;
    feedback.useMasterFeedback = true;
    S::SyncCombineOptions second;
    // Only the second flag is set, so the golden combine record ends 0 then 1 (bytes 6 and 7),
    // after 0x0300 has gone out as 00 03.
    second.useMaster2Feedback = true;
    struct {
        const char* name;
        std::function<int32_t()> call;
        int command;
        Bytes_ golden;
    } cases[] = {
        {"master/slave", [&] { return sync().SetSyncMasterSlave(0, 1); }, 11, {0, 0, 1, 0, 0, 0}},
        {"master/slave feedback", [&] { return sync().SetSyncMasterSlave(0x0102, 0xFFFF, &feedback); }, 11,
         {0x02, 0x01, 0xFF, 0xFF, 1, 0}},
        {"combine", [&] { return sync().SetSyncCombine(1, 2, 3); }, 12, {1, 0, 2, 0, 3, 0, 0, 0}},
        {"combine feedback", [&] { return sync().SetSyncCombine(1, 2, 0x0300, &second); }, 12,
         {1, 0, 2, 0, 0, 3, 0, 1}},
    };
    // LastSent returns only the latest command, so each case is checked straight after its own
    // call. ASSERT stops the loop at the first call that fails.
    for (const auto& c : cases) {
        ASSERT_EQ(0, c.call()) << c.name;
        Sent sent = LastSent();
        EXPECT_EQ(c.command, sent.call.commandId) << c.name;
        EXPECT_EQ(c.golden, sent.in) << c.name;
    }
    // An axis beyond the 16-bit field would couple another axis (70000 -> 4464).
    size_t before = Sends();
    // 70000 is 65536 + 4464, so it does not fit the 16-bit field and is refused with 1547 rather
    // than cut down.
    EXPECT_EQ(1547, sync().SetSyncMasterSlave(70000, 1));
    // A negative axis is refused too. 0xFFFF passed as a positive int fits the field and goes out
    // as FF FF.
    EXPECT_EQ(1547, sync().SetSyncCombine(1, -1, 2));
    EXPECT_EQ(before, Sends());
}

TEST_F(SyncTest, PhaseGearAndJogRecords) {
    // Every case that takes a profile passes this one, so GoldenSimple's three doubles appear in
    // each record at that record's profile offset.
    const Profile p = Simple();
    // 13: position entry, kind 0 absolute / 1 relative, profile at 8, axis at
    // 128, phase at 136.
    Record absolute(144);
    // The kind word at 0 is left zero, which is the absolute kind.
    GoldenSimple(absolute, 8);
    absolute.put<int32_t>(128, 3);
    absolute.put<double>(136, 10.0);
    // The relative record is the absolute record with only the kind word at 0 changed to 1.
    Record relative = absolute;
    relative.put<uint32_t>(0, 1);
    // 14: gear ratio at 0, jog entry at 8 (profile at 16, slave at 136); 15 adds
    // the master at 168.
    Record gear(168);
    // The ratio double comes first, and the profile starts at 16 because the jog entry begins at
    // 8.
    gear.put<double>(0, 0.5);
    GoldenSimple(gear, 16);
    gear.put<int32_t>(136, 2);
    // Command 15 uses the layout of command 14 grown by 4 bytes, with the master's int32 at 168.
    Record gearWithMaster(172);
    gearWithMaster.put<double>(0, 0.5);
    GoldenSimple(gearWithMaster, 16);
    gearWithMaster.put<int32_t>(136, 2);
    gearWithMaster.put<int32_t>(168, 7);
    // 16: jog entry, profile at 8, axis at 128.
    Record jog(160);
    GoldenSimple(jog, 8);
    // In the jog record the axis is a 32-bit field, so 70000 goes out whole and is accepted,
    // unlike the 16-bit coupling fields.
    jog.put<int32_t>(128, 70000);
    // Commands 17 and 18 carry only a little-endian int32: -2 gives FE FF FF FF, and 0x01020304
    // gives 04 03 02 01.
    struct {
        const char* name;
        std::function<int32_t()> call;
        int command;
        Bytes_ golden;
    } cases[] = {
        {"SetAbsoluteSyncPhase", [&] { return sync().SetAbsoluteSyncPhase(3, 10.0, &p); }, 13, Bytes(absolute)},
        {"AddRelativeSyncPhase", [&] { return sync().AddRelativeSyncPhase(3, 10.0, &p); }, 13, Bytes(relative)},
        {"SetSyncGearRatio", [&] { return sync().SetSyncGearRatio(2, 0.5, &p); }, 14, Bytes(gear)},
        {"SetSyncGearRatio master", [&] { return sync().SetSyncGearRatio(7, 2, 0.5, &p); }, 15, Bytes(gearWithMaster)},
        {"SyncToJog profile", [&] { return sync().SyncToJog(70000, &p); }, 16, Bytes(jog)},
        {"SyncToJog", [&] { return sync().SyncToJog(-2); }, 17, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"ResolveSync", [&] { return sync().ResolveSync(0x01020304); }, 18, {4, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(0, c.call()) << c.name;
        Sent sent = LastSent();
        EXPECT_EQ(c.command, sent.call.commandId) << c.name;
        EXPECT_EQ(c.golden, sent.in) << c.name;
    }
    // All five calls below must return before sending, so the count stays unchanged.
    size_t before = Sends();
    // Each call that takes a profile returns 1556 for a null profile.
    EXPECT_EQ(1556, sync().SetAbsoluteSyncPhase(3, 1.0, nullptr));
    EXPECT_EQ(1556, sync().AddRelativeSyncPhase(3, 1.0, nullptr));
    EXPECT_EQ(1556, sync().SetSyncGearRatio(2, 0.5, nullptr));
    EXPECT_EQ(1556, sync().SetSyncGearRatio(1, 2, 0.5, nullptr));
    EXPECT_EQ(1556, sync().SyncToJog(1, nullptr));
    EXPECT_EQ(before, Sends());
}

TEST_F(SyncTest, GroupCommandsSendTheirRecordsAndFlagsAsOne) {
    // A group id and an axis go out as int32, followed by a one-byte flag normalised to 0 or 1.
    // The low bytes of 256 and 512 are 0, yet both send 1, so the value is tested for nonzero
    // rather than cut to its low byte.
    struct {
        const char* name;
        std::function<int32_t()> call;
        int command;
        Bytes_ golden;
    } cases[] = {
        {"Add as slave", [&] { return sync().AddAxisToSyncGroup(1, 4, 0); }, 21, {1, 0, 0, 0, 4, 0, 0, 0, 0}},
        {"Add as master", [&] { return sync().AddAxisToSyncGroup(63, 4, 1); }, 21, {63, 0, 0, 0, 4, 0, 0, 0, 1}},
        {"Add 256", [&] { return sync().AddAxisToSyncGroup(1, 4, 256); }, 21, {1, 0, 0, 0, 4, 0, 0, 0, 1}},
        {"Remove", [&] { return sync().RemoveAxisFromSyncGroup(2, 0x0105); }, 22, {2, 0, 0, 0, 5, 1, 0, 0}},
        {"Enable", [&] { return sync().EnableSyncGroup(5, 1); }, 23, {5, 0, 0, 0, 1}},
        {"Enable 2", [&] { return sync().EnableSyncGroup(5, 2); }, 23, {5, 0, 0, 0, 1}},
        {"Enable 512", [&] { return sync().EnableSyncGroup(5, 512); }, 23, {5, 0, 0, 0, 1}},
        {"Disable", [&] { return sync().EnableSyncGroup(5, 0); }, 23, {5, 0, 0, 0, 0}},
        {"ClearSyncGroupError", [&] { return sync().ClearSyncGroupError(64); }, 25, {64, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(0, c.call()) << c.name;
        Sent sent = LastSent();
        EXPECT_EQ(c.command, sent.call.commandId) << c.name;
        EXPECT_EQ(c.golden, sent.in) << c.name;
    }
}

TEST_F(SyncTest, SetSyncGroupSendsTheGroupIdAndThe312ByteRecord) {
    S::SyncGroup g;
    g.masterAxis = 0x0102;
    g.slaveAxisCount = 2;
    // Slot 126 is written here and then changed at the end of the test to show that every slot is
    // range-checked.
    for (int i = 0; i < 127; ++i) g.slaveAxis[i] = 1000 + i;  // all travel, whatever the count
    g.servoOnOffSynchronization = true;
    g.startupType = S::SyncGroupStartupType::CatchUp;
    g.gantryLoopCycleRatio = 0xA0B0C0D0u;
    g.maxCatchUpDistance = 1.5;
    g.catchUpVelocity = 2.5;
    g.catchUpAcc = 3.5;
    g.syncErrorTolerance = 4.5;
    g.useMasterFeedback = true;
    ASSERT_EQ(0, sync().SetSyncGroup(9, &g));
    // The group id is the int32 at 0, and the 312-byte record starts at 4. The master and the
    // count are 16-bit, and the 127 16-bit slaves run from 4+4 to 4+258, because 127 × 2 = 254.
    // After them come the servo byte at 258, the startup word at 260, the ratio at 264, four
    // doubles from 272 to 296 and the feedback byte at 304.
    Record expected(316);
    expected.put<int32_t>(0, 9);
    expected.put<uint16_t>(4 + 0, 0x0102);
    expected.put<uint16_t>(4 + 2, 2);
    for (int i = 0; i < 127; ++i) expected.put<uint16_t>(4 + 4 + 2 * i, static_cast<uint16_t>(1000 + i));
    expected.put<uint8_t>(4 + 258, 1);
    // CatchUp goes out as 1 in the 32-bit startup word.
    expected.put<uint32_t>(4 + 260, 1);
    expected.put<uint32_t>(4 + 264, 0xA0B0C0D0u);
    expected.put<double>(4 + 272, 1.5);
    expected.put<double>(4 + 280, 2.5);
    expected.put<double>(4 + 288, 3.5);
    expected.put<double>(4 + 296, 4.5);
    expected.put<uint8_t>(4 + 304, 1);
    Sent sent = LastSent();
    EXPECT_EQ(19, sent.call.commandId);
    EXPECT_EQ(Bytes(expected), sent.in);

    // An unknown startup type goes out as Normal (0); a negative axis as its
    // 16-bit pattern.
    g.startupType = static_cast<S::SyncGroupStartupType::T>(5);
    // -1 is sent as its 16-bit pattern 0xFFFF, not refused as it is for the combine axes.
    g.masterAxis = -1;
    ASSERT_EQ(0, sync().SetSyncGroup(9, &g));
    EXPECT_EQ(0u, LastSent().at<uint32_t>(4 + 260));
    EXPECT_EQ(0xFFFF, LastSent().at<uint16_t>(4 + 0));

    // A value that does not fit its 16-bit field is refused, nothing sent.
    size_t before = Sends();
    // The value sits in slot 126, far past slaveAxisCount 2, and is still refused, so all 127
    // slots are checked.
    g.slaveAxis[126] = 70000;
    EXPECT_EQ(1555, sync().SetSyncGroup(9, &g));
    EXPECT_EQ(1556, sync().SetSyncGroup(9, nullptr));
    EXPECT_EQ(before, Sends());
}

TEST_F(SyncTest, GetSyncGroupReadsSignExtendedAxesAndMapsTheStartupType) {
    Record answer(312);
    // 0xFFFF must come back as -1, which shows that the axis fields are sign-extended when read.
    answer.put<uint16_t>(0, 0xFFFF);
    answer.put<uint16_t>(2, 3);
    // Slot 126 holds 0x8000, the most negative 16-bit value, which reads as -32768.
    for (int i = 0; i < 127; ++i) answer.put<uint16_t>(4 + 2 * i, static_cast<uint16_t>(i == 126 ? 0x8000 : i));
    answer.put<uint8_t>(258, 1);
    answer.put<uint32_t>(260, 7);  // unknown: Normal
    answer.put<uint32_t>(264, 12);
    answer.put<double>(272, 1.5);
    answer.put<double>(280, 2.5);
    answer.put<double>(288, 3.5);
    answer.put<double>(296, 4.5);
    answer.put<uint8_t>(304, 1);
    Answer(20, answer.data(), answer.size());
    S::SyncGroup g;
    // The field is preset to CatchUp so that reading Normal shows the unknown value 7 overwrote
    // it.
    g.startupType = S::SyncGroupStartupType::CatchUp;
    ASSERT_EQ(0, sync().GetSyncGroup(33, &g));
    Sent sent = LastSent();
    EXPECT_EQ(20, sent.call.commandId);
    // The request carries only the group id as an int32, and it asks for the 312-byte record
    // without the id.
    EXPECT_EQ((Bytes_{33, 0, 0, 0}), sent.in);
    EXPECT_EQ(312u, sent.call.outSize);
    EXPECT_EQ(-1, g.masterAxis);
    EXPECT_EQ(3, g.slaveAxisCount);
    EXPECT_EQ(5, g.slaveAxis[5]);
    EXPECT_EQ(-32768, g.slaveAxis[126]);
    EXPECT_TRUE(g.servoOnOffSynchronization);
    EXPECT_EQ(S::SyncGroupStartupType::Normal, g.startupType);
    EXPECT_EQ(12u, g.gantryLoopCycleRatio);
    EXPECT_EQ(1.5, g.maxCatchUpDistance);
    EXPECT_EQ(2.5, g.catchUpVelocity);
    EXPECT_EQ(3.5, g.catchUpAcc);
    EXPECT_EQ(4.5, g.syncErrorTolerance);
    EXPECT_TRUE(g.useMasterFeedback);

    // With 1 in the startup word the type reads back as CatchUp, the inverse of the mapping used
    // on send.
    answer.put<uint32_t>(260, 1);
    Answer(20, answer.data(), answer.size());
    ASSERT_EQ(0, sync().GetSyncGroup(33, &g));
    EXPECT_EQ(S::SyncGroupStartupType::CatchUp, g.startupType);

    // A refusal leaves the record as it was.
    qxdll_seam_PushResult("qxdll_SendCommand", 65543);
    S::SyncGroup kept;
    kept.masterAxis = 8;
    EXPECT_EQ(65543, sync().GetSyncGroup(64, &kept));
    EXPECT_EQ(8, kept.masterAxis);
    // A null record is refused with 1556.
    EXPECT_EQ(1556, sync().GetSyncGroup(0, nullptr));
}

TEST_F(SyncTest, GetSyncGroupStatusCopiesTheSixBytesInOrder) {
    // The six reply bytes map one to one onto the status fields. 0xFF and 0x80 must come back as
    // 255 and 128, so they are not read as signed bytes.
    const uint8_t answer[6] = {1, 0, 2, 3, 0xFF, 0x80};
    Answer(24, answer, 6);
    S::SyncGroupStatus s;
    ASSERT_EQ(0, sync().GetSyncGroupStatus(4, &s));
    Sent sent = LastSent();
    EXPECT_EQ(24, sent.call.commandId);
    EXPECT_EQ((Bytes_{4, 0, 0, 0}), sent.in);
    EXPECT_EQ(6u, sent.call.outSize);
    EXPECT_EQ(1, s.enabled);
    EXPECT_EQ(0, s.homeDone);
    EXPECT_EQ(2, s.catchUpError);
    EXPECT_EQ(3, s.syncError);
    EXPECT_EQ(0xFF, s.axisError);
    EXPECT_EQ(0x80, s.interruptError);
    // A failed send returns its code, and s keeps its preset syncError of 9.
    qxdll_seam_PushResult("qxdll_SendCommand", 65543);
    S::SyncGroupStatus kept;
    kept.syncError = 9;
    EXPECT_EQ(65543, sync().GetSyncGroupStatus(99, &kept));
    EXPECT_EQ(9, kept.syncError);
    EXPECT_EQ(1556, sync().GetSyncGroupStatus(0, nullptr));
}

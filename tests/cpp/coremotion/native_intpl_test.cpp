// Interpolated motion and simulations through the recording seam: every
// command record byte by byte, from the documented offsets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CoreMotionFixture.h"

using namespace zyraApi;
using wire::Record;
using M = Motion;

namespace {

// This profile sets only type, velocity, acc, dec and end velocity, so every other profile byte is
// expected to stay zero.
Profile Trapezoid() {
    Profile p;
    p.type = ProfileType::SCurve;
    p.velocity = 10;
    p.acc = 20;
    p.dec = 30;
    p.endVelocity = 2;
    return p;
}

// The profile's bytes at `at` (type, velocity, acc, dec, endVelocity).
void GoldenProfile(Record& r, size_t at) {
    // The offsets match the 120-byte profile layout: type as an int32 at 0 (1 for SCurve),
    // velocity, acc and dec as doubles at 8, 16 and 24, and end velocity at 88.
    r.put<int32_t>(at + 0, 1);
    r.put<double>(at + 8, 10);
    r.put<double>(at + 16, 20);
    r.put<double>(at + 24, 30);
    r.put<double>(at + 88, 2);
}

Trigger Trig() {
    Trigger t;
    t.triggerAxis = 9;
    t.triggerType = TriggerType::CompletedDistance;
    t.triggerValue = 2.5;
    return t;
}

// The trigger's 16 bytes at `at`: axis, type, value.
void GoldenTrigger(Record& r, size_t at) {
    // The type is written through the enum's own value, so the record must carry the enum
    // unchanged.
    r.put<int32_t>(at, 9);
    r.put<int32_t>(at + 4, static_cast<int32_t>(TriggerType::CompletedDistance));
    r.put<double>(at + 8, 2.5);
}

// Every one of the 128 slots is filled whatever `n` is, so bytes for slots past axisCount would
// show up if they were sent.
M::LinearIntplCommand Line(int32_t n) {
    M::LinearIntplCommand c;
    c.axisCount = n;
    for (int32_t i = 0; i < 128; ++i) {
        c.axis[i] = 127 - i;
        c.target[i] = i + 0.5;
        c.maxVelocity[i] = 100 + i;
        c.maxAcc[i] = 200 + i;
        c.maxDec[i] = 300 + i;
        c.maxJerkAcc[i] = 400 + i;
        c.maxJerkDec[i] = 500 + i;
    }
    c.profile = Trapezoid();
    return c;
}

// The header and the first n slots of Line(n).
Record GoldenLine(size_t size, uint32_t kind, uint32_t triggerKind, int32_t n) {
    // Linear header: kind at 0 (0 for the Pos call, 1 for Mov), trigger kind at 4, profile at
    // 8..127, axis count at 128, then 56-byte slots from 136, each an int32 axis followed by six
    // doubles at +8..+48.
    Record r(size);
    r.put<uint32_t>(0, kind);
    r.put<uint32_t>(4, triggerKind);
    GoldenProfile(r, 8);
    r.put<int32_t>(128, n);
    for (int32_t i = 0; i < n; ++i) {
        // For example, slot 2 starts at 136 + 112 = 248.
        const size_t at = 136 + 56 * static_cast<size_t>(i);
        r.put<int32_t>(at, 127 - i);
        r.put<double>(at + 8, i + 0.5);
        r.put<double>(at + 16, 100 + i);
        r.put<double>(at + 24, 200 + i);
        r.put<double>(at + 32, 300 + i);
        r.put<double>(at + 40, 400 + i);
        r.put<double>(at + 48, 500 + i);
    }
    return r;
}

}  // namespace

class IntplTest : public CoreMotionTest {
protected:
    Motion& motion() { return *core_->motion; }
};

// ---- linear interpolation (100) ------------------------------------------------------

TEST_F(IntplTest, LinearOf128AxesSendsEverySlot) {
    M::LinearIntplCommand cmd = Line(128);
    ASSERT_EQ(0, motion().StartLinearIntplPos(&cmd));
    Sent sent = LastSent();
    EXPECT_EQ(100u, sent.call.commandId);
    // With all slots used, the record is 136 + 56*128 = 7304 bytes.
    EXPECT_EQ(136u + 56u * 128u, sent.call.inSize);
    EXPECT_EQ(Bytes(GoldenLine(136 + 56 * 128, 0, 0, 128)), sent.in);
}

TEST_F(IntplTest, LinearOfThreeAxesWithTriggerOrEvents) {
    // With three axes the slots end at 136 + 168 = 304, where the 16-byte trigger (total 320) or
    // the 712-byte events block (total 1016) begins. Slots 3..127 are not sent.
    M::LinearIntplCommand cmd = Line(3);
    Trigger trigger = Trig();
    ASSERT_EQ(0, motion().StartLinearIntplMov(&cmd, &trigger));
    Record expected = GoldenLine(136 + 168 + 16, 1, 1, 3);
    GoldenTrigger(expected, 304);
    EXPECT_EQ(Bytes(expected), LastSent().in);

    TriggerEvents events;
    events.numEvents = 1;
    // Events switch the trigger kind at 4 to 2, and the events block's count lands at 304.
    ASSERT_EQ(0, motion().StartLinearIntplPos(&cmd, &events));
    Sent sent = LastSent();
    EXPECT_EQ(136u + 168u + 712u, sent.call.inSize);
    EXPECT_EQ(2u, sent.at<uint32_t>(4));
    EXPECT_EQ(1u, sent.at<uint32_t>(304));  // the events' count
}

TEST_F(IntplTest, LinearChecksBeforeSending) {
    M::LinearIntplCommand cmd = Line(0);
    Trigger trigger = Trig();
    const size_t before = Sends();
    // Counts of 0 and 129 are refused with 1548, and a null command, trigger or events block with
    // 1556; none of them reaches the seam.
    EXPECT_EQ(1548, motion().StartLinearIntplPos(&cmd));
    cmd.axisCount = 129;
    EXPECT_EQ(1548, motion().StartLinearIntplMov(&cmd, &trigger));
    cmd.axisCount = 2;
    EXPECT_EQ(1556, motion().StartLinearIntplPos(nullptr));
    EXPECT_EQ(1556, motion().StartLinearIntplPos(&cmd, static_cast<const Trigger*>(nullptr)));
    EXPECT_EQ(1556, motion().StartLinearIntplPos(&cmd, static_cast<const TriggerEvents*>(nullptr)));
    EXPECT_EQ(before, Sends());
}

// ---- circular interpolation (101) ----------------------------------------------------

TEST_F(IntplTest, CircularShapesTheirCodesAndOffsets) {
    // Every shape uses axes 3 and 4 and distinct values; each line sets several fields with comma
    // operators.
    M::CenterAndLengthCircularIntplCommand cl;
    cl.axis[0] = 3, cl.axis[1] = 4, cl.centerPos[0] = 1.5, cl.centerPos[1] = -2.5;
    cl.arcLengthDegree = 270, cl.clockwise = true, cl.profile = Trapezoid();
    M::CenterAndEndCircularIntplCommand ce;
    ce.axis[0] = 3, ce.axis[1] = 4, ce.centerPos[0] = 1.5, ce.centerPos[1] = -2.5;
    ce.endPos[0] = 7, ce.endPos[1] = 8, ce.clockwise = true, ce.profile = Trapezoid();
    M::ThroughAndEndCircularIntplCommand te;
    te.axis[0] = 3, te.axis[1] = 4, te.throughPos[0] = 1.5, te.throughPos[1] = -2.5;
    te.endPos[0] = 7, te.endPos[1] = 8, te.profile = Trapezoid();
    M::LengthAndEndCircularIntplCommand le;
    le.axis[0] = 3, le.axis[1] = 4, le.arcLengthDegree = 90, le.clockwise = true;
    le.endPos[0] = 7, le.endPos[1] = 8, le.profile = Trapezoid();
    M::RadiusAndEndCircularIntplCommand re;
    re.axis[0] = 3, re.axis[1] = 4, re.radius = 6, re.clockwise = true;
    re.endPos[0] = 7, re.endPos[1] = 8, re.profile = Trapezoid();
    M::ThroughAndEnd3DCircularIntplCommand t3;
    t3.axis[0] = 3, t3.axis[1] = 4, t3.axis[2] = 5;
    t3.throughPos[0] = 1.5, t3.throughPos[1] = -2.5, t3.throughPos[2] = 3.5;
    t3.endPos[0] = 7, t3.endPos[1] = 8, t3.endPos[2] = 9, t3.profile = Trapezoid();

    // The fields writer adds each shape's own fields; `code` is the value the record must carry at
    // offset 0.
    struct Case {
        const char* name;
        uint32_t code;
        std::function<int32_t()> call;
        std::function<void(Record&)> fields;  // from offset 128
    };
    // Both plane axes are int32s at 128 and 132 for every two-axis shape.
    auto axes2 = [](Record& r) { r.put<int32_t>(128, 3), r.put<int32_t>(132, 4); };
    auto centerLength = [&](Record& r) {
        axes2(r), r.put<double>(136, 1.5), r.put<double>(144, -2.5), r.put<double>(152, 270);
        r.put<uint8_t>(160, 1);
    };
    // The end position takes two doubles at 152 and 160, which pushes the clockwise byte to 168.
    auto centerEnd = [&](Record& r) {
        axes2(r), r.put<double>(136, 1.5), r.put<double>(144, -2.5), r.put<double>(152, 7);
        r.put<double>(160, 8), r.put<uint8_t>(168, 1);
    };
    auto throughEnd = [&](Record& r) {
        axes2(r), r.put<double>(136, 1.5), r.put<double>(144, -2.5), r.put<double>(152, 7);
        r.put<double>(160, 8);
    };
    // Length-and-end and radius-and-end put their single double at 136 and the clockwise byte at
    // 144, ahead of the end position at 152 and 160.
    auto lengthEnd = [&](Record& r) {
        axes2(r), r.put<double>(136, 90), r.put<uint8_t>(144, 1), r.put<double>(152, 7);
        r.put<double>(160, 8);
    };
    auto radiusEnd = [&](Record& r) {
        axes2(r), r.put<double>(136, 6), r.put<uint8_t>(144, 1), r.put<double>(152, 7);
        r.put<double>(160, 8);
    };
    // The third axis is an int32 at 136, which shifts the through and end doubles to 144..184.
    auto space = [&](Record& r) {
        axes2(r), r.put<int32_t>(136, 5), r.put<double>(144, 1.5), r.put<double>(152, -2.5);
        r.put<double>(160, 3.5), r.put<double>(168, 7), r.put<double>(176, 8), r.put<double>(184, 9);
    };
    // Pos calls carry even codes and Mov calls odd ones: shape index times 2, plus 1 for Mov. For
    // example, RadiusAndEnd (index 4) with Mov gives 9.
    const std::vector<Case> cases = {
        {"Pos_CenterAndLength", 0, [&] { return motion().StartCircularIntplPos(&cl); }, centerLength},
        {"Mov_CenterAndLength", 1, [&] { return motion().StartCircularIntplMov(&cl); }, centerLength},
        {"Pos_CenterAndEnd", 2, [&] { return motion().StartCircularIntplPos(&ce); }, centerEnd},
        {"Mov_CenterAndEnd", 3, [&] { return motion().StartCircularIntplMov(&ce); }, centerEnd},
        {"Pos_ThroughAndEnd", 4, [&] { return motion().StartCircularIntplPos(&te); }, throughEnd},
        {"Mov_ThroughAndEnd", 5, [&] { return motion().StartCircularIntplMov(&te); }, throughEnd},
        {"Pos_LengthAndEnd", 6, [&] { return motion().StartCircularIntplPos(&le); }, lengthEnd},
        {"Mov_LengthAndEnd", 7, [&] { return motion().StartCircularIntplMov(&le); }, lengthEnd},
        {"Pos_RadiusAndEnd", 8, [&] { return motion().StartCircularIntplPos(&re); }, radiusEnd},
        {"Mov_RadiusAndEnd", 9, [&] { return motion().StartCircularIntplMov(&re); }, radiusEnd},
        {"Pos_ThroughAndEnd3D", 10, [&] { return motion().StartCircularIntplPos(&t3); }, space},
        {"Mov_ThroughAndEnd3D", 11, [&] { return motion().StartCircularIntplMov(&t3); }, space},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0, c.call());
        // Every shape fits a 192-byte record, and the trigger kind at 4 stays zero.
        Record expected(192);
        expected.put<uint32_t>(0, c.code);
        GoldenProfile(expected, 8);
        c.fields(expected);
        Sent sent = LastSent();
        EXPECT_EQ(101u, sent.call.commandId);
        EXPECT_EQ(Bytes(expected), sent.in);
    }
}

TEST_F(IntplTest, CircularWithTriggerOrEvents) {
    M::RadiusAndEndCircularIntplCommand re;
    // Only the axes, radius and first end coordinate are set, so every other byte, including the
    // profile, is expected to be zero.
    re.axis[0] = 1, re.axis[1] = 2, re.radius = 6, re.endPos[0] = 3;
    Trigger trigger = Trig();
    ASSERT_EQ(0, motion().StartCircularIntplMov(&re, &trigger));
    // The trigger follows the 192-byte shape record: 192 + 16 = 208.
    Record expected(208);
    expected.put<uint32_t>(0, 9);
    expected.put<uint32_t>(4, 1);
    expected.put<int32_t>(128, 1), expected.put<int32_t>(132, 2);
    expected.put<double>(136, 6), expected.put<double>(152, 3);
    GoldenTrigger(expected, 192);
    EXPECT_EQ(Bytes(expected), LastSent().in);

    TriggerEvents events;
    events.numEvents = 2;
    ASSERT_EQ(0, motion().StartCircularIntplPos(&re, &events));
    Sent sent = LastSent();
    // With events: 192 + 712 = 904 bytes, code 8 for the Pos form, trigger kind 2, and the events
    // count at 192.
    EXPECT_EQ(904u, sent.call.inSize);
    EXPECT_EQ(8u, sent.at<uint32_t>(0));
    EXPECT_EQ(2u, sent.at<uint32_t>(4));
    EXPECT_EQ(2u, sent.at<uint32_t>(192));
    const size_t before = Sends();
    EXPECT_EQ(1556, motion().StartCircularIntplPos(static_cast<const M::RadiusAndEndCircularIntplCommand*>(nullptr)));
    EXPECT_EQ(1556, motion().StartCircularIntplPos(&re, static_cast<const Trigger*>(nullptr)));
    EXPECT_EQ(before, Sends());
}

// ---- helical interpolation (102) -------------------------------------------------------

TEST_F(IntplTest, HelicalRecordAndProfileTypeMapping) {
    M::HelicalIntplCommand h;
    h.axis[0] = 1, h.axis[1] = 2, h.zAxis = 3;
    h.centerPos[0] = 4.5, h.centerPos[1] = -5.5, h.zEndPos = 6.5, h.arcLengthDegree = 720;
    h.clockwise = true, h.profile = Trapezoid();
    // Each pair is a given profile type and the value expected at offset 8: 0, 1 and 2 pass
    // through, while 5 and -1 are sent as 0.
    const std::vector<std::pair<int32_t, uint32_t>> types = {{0, 0}, {1, 1}, {2, 2}, {5, 0}, {-1, 0}};
    for (auto [given, sent] : types) {
        SCOPED_TRACE(given);
        h.helicalProfileType = static_cast<M::HelicalIntplProfileType::T>(given);
        ASSERT_EQ(0, motion().StartHelicalIntplMov(&h));
        // The helical profile type at 8 moves the profile to 16. Kind 1 at 0 is for the Mov call;
        // the axes follow at 136, 140 and 144, the centre at 152 and 160, the z end at 168, the
        // arc at 176 and the clockwise byte at 184.
        Record expected(192);
        expected.put<uint32_t>(0, 1);
        expected.put<uint32_t>(8, sent);
        GoldenProfile(expected, 16);
        expected.put<int32_t>(136, 1), expected.put<int32_t>(140, 2), expected.put<int32_t>(144, 3);
        expected.put<double>(152, 4.5), expected.put<double>(160, -5.5);
        expected.put<double>(168, 6.5), expected.put<double>(176, 720);
        expected.put<uint8_t>(184, 1);
        Sent s = LastSent();
        EXPECT_EQ(102u, s.call.commandId);
        EXPECT_EQ(Bytes(expected), s.in);
    }
    Trigger trigger = Trig();
    // A trigger is appended after the 192 bytes, so the trigger axis 9 is at 192.
    ASSERT_EQ(0, motion().StartHelicalIntplPos(&h, &trigger));
    EXPECT_EQ(208u, LastSent().call.inSize);
    EXPECT_EQ(9, LastSent().at<int32_t>(192));
}

// ---- simulations (120-125) ---------------------------------------------------------------

namespace {

M::SimulatePosCommand SimPos() {
    M::SimulatePosCommand c;
    c.posCommand.axis = 7;
    c.posCommand.target = 12.5;
    c.posCommand.profile = Trapezoid();
    c.setStartPos = true;
    c.startPos = -3.25;
    return c;
}

// The base record is 160 bytes: profile at 8, axis at 128, target at 136, start-position flag byte
// at 144 and start position at 152. Each simulation appends its own arguments after it.
Record GoldenSimPos(size_t size) {
    Record r(size);
    GoldenProfile(r, 8);  // kind 0 and trigger kind 0 at 0 and 4
    r.put<int32_t>(128, 7);
    r.put<double>(136, 12.5);
    r.put<uint8_t>(144, 1);
    r.put<double>(152, -3.25);
    return r;
}

// Packs the doubles back to back in the Record's byte order, for use as an answer body.
std::vector<uint8_t> Doubles(std::initializer_list<double> values) {
    Record r(8 * values.size());
    size_t at = 0;
    for (double v : values) r.put<double>(at, v), at += 8;
    return std::vector<uint8_t>(r.data(), r.data() + r.size());
}

}  // namespace

TEST_F(IntplTest, SimulatePosRecordsAndAnswers) {
    M::SimulatePosCommand cmd = SimPos();
    double peak = 0, total = 0, acc = 0, cruise = 0, dec = 0;
    auto answer = Doubles({1, 2, 3, 4, 5});
    // Five doubles make 40 bytes, matching the outSize of 40 that SimulatePos asks for.
    qxdll_seam_PushAnswer(10, 120, 0, answer.data(), static_cast<uint32_t>(answer.size()));
    ASSERT_EQ(0, motion().SimulatePos(&cmd, &peak, &total, &acc, &cruise, &dec));
    Sent sent = LastSent();
    EXPECT_EQ(120u, sent.call.commandId);
    EXPECT_EQ(40u, sent.call.outSize);
    EXPECT_EQ(Bytes(GoldenSimPos(160)), sent.in);
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4, 5}), (std::vector<double>{peak, total, acc, cruise, dec}));

    double pos = 0, vel = 0;
    answer = Doubles({6, 7});
    qxdll_seam_PushAnswer(10, 122, 0, answer.data(), static_cast<uint32_t>(answer.size()));
    ASSERT_EQ(0, motion().SimulatePosAtTime(&cmd, 3, 250.5, &pos, &vel));
    // The two extra arguments follow the base record: an int32 at 160 and a double at 164, giving
    // 172 bytes.
    Record expected = GoldenSimPos(172);
    expected.put<int32_t>(160, 3);
    expected.put<double>(164, 250.5);  // unaligned
    sent = LastSent();
    EXPECT_EQ(122u, sent.call.commandId);
    EXPECT_EQ(16u, sent.call.outSize);
    EXPECT_EQ(Bytes(expected), sent.in);
    EXPECT_EQ(6, pos);
    EXPECT_EQ(7, vel);

    double moveTime = 0, remaining = 0;
    answer = Doubles({8, 9});
    qxdll_seam_PushAnswer(10, 124, 0, answer.data(), static_cast<uint32_t>(answer.size()));
    ASSERT_EQ(0, motion().SimulateTimeAtPos(&cmd, 4.75, &moveTime, &remaining));
    // One extra double at 160 gives 168 bytes.
    expected = GoldenSimPos(168);
    expected.put<double>(160, 4.75);
    EXPECT_EQ(Bytes(expected), LastSent().in);
    EXPECT_EQ(124u, LastSent().call.commandId);
    EXPECT_EQ(8, moveTime);
    EXPECT_EQ(9, remaining);
}

TEST_F(IntplTest, SimulateRefusesNullOutsAndKeepsOutsOnFailure) {
    M::SimulatePosCommand cmd = SimPos();
    double v[5] = {};
    const size_t before = Sends();
    // Each of the five outs is made null in turn, and every case must give 1556.
    for (int missing = 0; missing < 5; ++missing) {
        double* o[5] = {&v[0], &v[1], &v[2], &v[3], &v[4]};
        o[missing] = nullptr;
        EXPECT_EQ(1556, motion().SimulatePos(&cmd, o[0], o[1], o[2], o[3], o[4]));
    }
    EXPECT_EQ(1556, motion().SimulatePos(nullptr, &v[0], &v[1], &v[2], &v[3], &v[4]));
    EXPECT_EQ(before, Sends());

    auto answer = Doubles({1, 2, 3, 4, 5});
    qxdll_seam_PushAnswer(10, 120, 0, answer.data(), static_cast<uint32_t>(answer.size()));
    // An answer is queued but the send is refused with 65602, so outs preset to -1 must stay at
    // -1.
    qxdll_seam_PushResult("qxdll_SendCommand", 65602);
    double peak = -1, total = -1, acc = -1, cruise = -1, dec = -1;
    EXPECT_EQ(65602, motion().SimulatePos(&cmd, &peak, &total, &acc, &cruise, &dec));
    EXPECT_EQ(-1, peak);
    EXPECT_EQ(-1, dec);
}

TEST_F(IntplTest, SimulateLinearSendsAllSlots) {
    M::SimulateLinearIntplCommand cmd;
    cmd.linearIntplCommand = Line(2);
    // Start flags and start positions are set for all 128 axes. Only the first two are expected in
    // the record, which shows entries past axisCount are not sent.
    for (int i = 0; i < 128; ++i) cmd.setStartPos[i] = true, cmd.startPos[i] = 1000 + i;
    double peak = 0, total = 0, acc = 0, cruise = 0, dec = 0;
    ASSERT_EQ(0, motion().SimulateLinearIntplPos(&cmd, &peak, &total, &acc, &cruise, &dec));
    // Slots and starts 2..127 stay zero.
    Record expected = GoldenLine(8456, 0, 0, 2);
    // The flags for axes 0 and 1 are at 7304 and 7305, and their starts at 7432 and 7440.
    expected.put<uint8_t>(7304, 1), expected.put<uint8_t>(7305, 1);
    expected.put<double>(7432, 1000), expected.put<double>(7440, 1001);
    Sent sent = LastSent();
    EXPECT_EQ(121u, sent.call.commandId);
    EXPECT_EQ(40u, sent.call.outSize);
    EXPECT_EQ(Bytes(expected), sent.in);

    double moveTime = 0, remaining = 0, totalTime = 0;
    auto answer = Doubles({1.5, 2.5, 4});
    qxdll_seam_PushAnswer(10, 125, 0, answer.data(), static_cast<uint32_t>(answer.size()));
    ASSERT_EQ(0, motion().SimulateTimeAtDist(&cmd, 0.75, &moveTime, &remaining, &totalTime));
    // The distance double is appended at 8456, giving 8464 bytes.
    expected = GoldenLine(8464, 0, 0, 2);
    expected.put<uint8_t>(7304, 1), expected.put<uint8_t>(7305, 1);
    expected.put<double>(7432, 1000), expected.put<double>(7440, 1001);
    expected.put<double>(8456, 0.75);
    EXPECT_EQ(Bytes(expected), LastSent().in);
    EXPECT_EQ(125u, LastSent().call.commandId);
    EXPECT_EQ((std::vector<double>{1.5, 2.5, 4}), (std::vector<double>{moveTime, remaining, totalTime}));

    cmd.linearIntplCommand.axisCount = 129;
    // An axisCount of 129 is refused with 1548.
    EXPECT_EQ(1548, motion().SimulateLinearIntplPos(&cmd, &peak, &total, &acc, &cruise, &dec));
}

TEST_F(IntplTest, SimulateLinearPositionsNeverMoreThan128) {
    M::SimulateLinearIntplCommand cmd;
    cmd.linearIntplCommand = Line(3);
    struct {
        int32_t count;
        size_t copied;
    } cases[] = {{3, 3}, {0, 0}, {-5, 0}, {200, 128}};
    for (auto c : cases) {
        SCOPED_TRACE(c.count);
        // The 1052-byte answer holds three doubles at 0, 8 and 16, the position count as an int32
        // at 24, then 128 doubles from 28 (28 + 1024 = 1052).
        Record answer(1052);
        answer.put<double>(0, 1), answer.put<double>(8, 2), answer.put<double>(16, 3);
        answer.put<int32_t>(24, c.count);
        for (size_t i = 0; i < 128; ++i) answer.put<double>(28 + 8 * i, 10.0 + static_cast<double>(i));
        qxdll_seam_PushAnswer(10, 123, 0, answer.data(), answer.size());
        std::vector<double> positions(130, -1.0);  // two past the 128 the caller must provide
        double moved = 0, left = 0, length = 0;
        ASSERT_EQ(0, motion().SimulatePosAtTime(&cmd, 12.5, positions.data(), &moved, &left, &length));
        Sent sent = LastSent();
        EXPECT_EQ(123u, sent.call.commandId);
        // The input is the 8456-byte simulation record plus the time 12.5 at 8456.
        EXPECT_EQ(8464u, sent.call.inSize);
        EXPECT_EQ(1052u, sent.call.outSize);
        EXPECT_EQ(12.5, sent.at<double>(8456));
        EXPECT_EQ(1, moved);
        EXPECT_EQ(2, left);
        EXPECT_EQ(3, length);
        // Every slot past the copied count, including the two past 128, must keep its -1.
        for (size_t i = 0; i < 130; ++i) {
            EXPECT_EQ(i < c.copied ? 10.0 + static_cast<double>(i) : -1.0, positions[i]) << i;
        }
    }
}

// Config through the recording seam: the parameter records byte by byte,
// written by hand from the documented offsets, the enumeration tables, the
// one-axis slices and the error records that come back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CoreMotionFixture.h"
#include "zyraApi/Config.h"

using namespace zyraApi;
using wire::Record;
using C = Config;

namespace {

class ConfigTest : public CoreMotionTest {
protected:
    C& config() { return *core_->config; }
    static void Answer(int command, const Record& r) {
        // Queues r with result 0 as the seam's answer to module 10's command, so the code under
        // test receives it as the engine's reply.
        qxdll_seam_PushAnswer(10, command, 0, r.data(), r.size());
    }
};

// The in record is 76 bytes: the axis as int32 at 0 and the 72-byte record from offset 4. outSize
// is 72 because it counts only the record.
TEST_F(ConfigTest, SetFeedbackParamSendsTheAxisThenTheRecordAtOffsetFour) {
    C::FeedbackParam p;
    p.inPosWidth = 1.5;
    p.inPosWidth2 = 2.5;
    p.inPosWidth3 = 3.5;
    p.inPosWidth4 = 4.5;
    p.inPosWidth5 = 5.5;
    p.velocityMonitorSource = C::VelocityMonitorSource::CalculateFromPositionFeedback;
    p.posSetWidth = 6.5;
    p.delayedPosSetWidth = 7.5;
    p.delayedPosSetMilliseconds = 8.5;
    C::FeedbackParam error;
    ASSERT_EQ(0, config().SetFeedbackParam(5, &p, &error));

    Record golden(76);
    golden.put<int32_t>(0, 5);
    golden.put<double>(4, 1.5);
    golden.put<double>(12, 2.5);
    golden.put<double>(20, 3.5);
    golden.put<double>(28, 4.5);
    golden.put<double>(36, 5.5);
    // The enumeration sits at 44 as an int32, and bytes 48 to 51 stay zero before the next double
    // at 52.
    golden.put<int32_t>(44, 1);
    golden.put<double>(52, 6.5);
    golden.put<double>(60, 7.5);
    golden.put<double>(68, 8.5);
    Sent sent = LastSent();
    EXPECT_EQ(44, sent.call.commandId);
    EXPECT_EQ(72u, sent.call.outSize);
    EXPECT_EQ(Bytes(golden), sent.in);
}

// Enumerations go out as their value when they are members, else as 0; the
// sub-types of a limit group only when the group's type is 6.
TEST_F(ConfigTest, EnumerationsOutsideTheirTableGoOutAsZero) {
    struct Case {
        const char* what;
        std::function<void(C::HomeParam&, C::LimitParam&, C::MotionParam&)> set;
        int command;
        size_t offset;  // in the in record (axis first)
        int32_t expected;
    };
    using H = C::HomeParam;
    using L = C::LimitParam;
    using M = C::MotionParam;
    // Used for every limit group type and sub-type, including values outside the table.
    auto cast = [](int v) { return static_cast<C::LimitSwitchType::T>(v); };
    const Case cases[] = {
        {"homeType 25", [](H& h, L&, M&) { h.homeType = static_cast<C::HomeType::T>(25); }, 45, 4, 0},
        {"homeType 20", [](H& h, L&, M&) { h.homeType = C::HomeType::MechanicalEndDetectionReverseZPulse; }, 45, 4, 20},
        {"homeDirection 2", [](H& h, L&, M&) { h.homeDirection = static_cast<C::HomeDirection::T>(2); }, 45, 8, 0},
        {"lsType 3 hides positiveLSType", [&](H&, L& l, M&) { l.lsType = cast(3); l.positiveLSType = cast(2); }, 46, 8, 0},
        {"lsType 6 sends positiveLSType", [&](H&, L& l, M&) { l.lsType = cast(6); l.positiveLSType = cast(2); }, 46, 8, 2},
        {"softLimitType 6, negative 7", [&](H&, L& l, M&) { l.softLimitType = cast(6); l.negativeSoftLimitType = cast(7); }, 46, 4 + 96, 0},
        {"nearLSType 6, negative 5", [&](H&, L& l, M&) { l.nearLSType = cast(6); l.nearNegativeLSType = cast(5); }, 46, 4 + 24, 5},
        {"lsType -1", [&](H&, L& l, M&) { l.lsType = cast(-1); }, 46, 4, 0},
        {"lsDirection 1", [](H&, L& l, M&) { l.lsDirection = C::LimitSwitchDirection::Reverse; }, 46, 4 + 140, 1},
        {"prohibitOvertravel 3", [](H&, L&, M& m) { m.prohibitOvertravel = static_cast<C::ProhibitOvertravelType::T>(3); }, 47, 4 + 8, 0},
        {"linearIntplProfileCalcMode 2", [](H&, L&, M& m) { m.linearIntplProfileCalcMode = C::LinearIntplProfileCalcMode::MatchFarthestAxis; }, 47, 4 + 92, 2},
    };
    for (const Case& c : cases) {
        H h;
        L l;
        M m;
        c.set(h, l, m);
        // The command id picks the setter, whose record the checked offset belongs to.
        if (c.command == 45) {
            ASSERT_EQ(0, config().SetHomeParam(1, &h));
        }
        if (c.command == 46) {
            ASSERT_EQ(0, config().SetLimitParam(1, &l));
        }
        if (c.command == 47) {
            ASSERT_EQ(0, config().SetMotionParam(1, &m));
        }
        EXPECT_EQ(c.expected, LastSent().at<int32_t>(c.offset)) << c.what;
    }
}

// The engine's error record comes back whatever the result, its enumerations
// mapped and its flags 0/1; a null record still zeroes the error record.
TEST_F(ConfigTest, ErrorRecordsComeBackWhateverTheResult) {
    // Offset 0 is homeType (99 is not a member), 8 is homingVelocitySlow, 96 is invertHSPolarity
    // and 100 is multipleZPulse.
    Record answer(200);
    answer.put<int32_t>(0, 99);     // homeType: not a member
    answer.put<double>(8, 1.0);     // homingVelocitySlow marked
    answer.put<uint8_t>(96, 7);     // invertHSPolarity
    answer.put<uint32_t>(100, 3);   // multipleZPulse
    Answer(45, answer);
    // The send returns 65536, yet the answered error record is still decoded into error.
    qxdll_seam_PushResult("qxdll_SendCommand", 65536);
    C::HomeParam p, error;
    error.homePosition = 42;
    EXPECT_EQ(65536, config().SetHomeParam(0, &p, &error));
    // 99 maps to CurrentPos, flag 7 becomes 1, the count comes over as it is, and homePosition,
    // absent from the answer, is 0 rather than the 42 set before.
    EXPECT_EQ(C::HomeType::CurrentPos, error.homeType);
    EXPECT_EQ(1.0, error.homingVelocitySlow);
    EXPECT_EQ(1, error.invertHSPolarity);
    EXPECT_EQ(3u, error.multipleZPulse);
    EXPECT_EQ(0.0, error.homePosition);

    error.homePosition = 42;
    const size_t before = Sends();
    // A null parameter record is refused before any send, but the error record is zeroed all the
    // same.
    EXPECT_EQ(ErrorCode::ArgumentIsNull, config().SetHomeParam(0, nullptr, &error));
    EXPECT_EQ(0.0, error.homePosition);
    EXPECT_EQ(before, Sends());
}

TEST_F(ConfigTest, GettersNormaliseFlagsAndLeaveTheRecordOnFailure) {
    // The answer mirrors the in record: the axis at 0, then the 56-byte sync record.
    Record answer(4 + 56);
    answer.put<int32_t>(0, 2);
    answer.put<int32_t>(4, -3);     // inSyncWidth
    answer.put<int32_t>(4 + 20, 9); // masterDesyncType: not a member
    answer.put<uint8_t>(4 + 48, 200);
    Answer(55, answer);
    C::SyncParam p;
    ASSERT_EQ(0, config().GetSyncParam(2, &p));
    EXPECT_EQ(-3, p.inSyncWidth);
    // 9 is outside the table and comes back as NoAction; byte 200 comes back as the flag 1.
    EXPECT_EQ(C::MasterDesyncType::NoAction, p.masterDesyncType);
    EXPECT_EQ(1, p.matchPos);
    Sent sent = LastSent();
    // A getter sends the axis plus room for the record, 60 bytes, and outSize counts the same 60.
    EXPECT_EQ(60u, sent.in.size());
    EXPECT_EQ(60u, sent.call.outSize);
    EXPECT_EQ(2, sent.at<int32_t>(0));

    // The forced failure returns 65578 and leaves the caller's record as it was.
    qxdll_seam_PushResult("qxdll_SendCommand", 65578);
    p.inSyncWidth = 11;
    EXPECT_EQ(65578, config().GetSyncParam(200, &p));
    EXPECT_EQ(11, p.inSyncWidth);
}

// One axis of SystemParam travels as the 656-byte slice after the axis.
TEST_F(ConfigTest, OneAxisSystemSliceCarriesEachGroupAtItsOffset) {
    // The whole image is 83128 bytes (see WholeImagesPlaceEveryAxisAtItsBase), so it is built on
    // the heap.
    auto sys = std::make_unique<C::SystemParam>();
    sys->feedbackParam[2].inPosWidth = 1;
    sys->homeParam[2].homeType = C::HomeType::ZPulse;
    sys->limitParam[2].lsDec = 3;
    sys->motionParam[2].quickStopDec = 4;
    sys->alarmParam[2].followingErrorStopped = 5;
    sys->syncParam[2].inSyncWidth = 6;
    sys->flightRecorderParam.collectAxisFlightRecorderData[2] = 1;
    sys->emergencyStopParam.eStopDec[2] = 8;
    sys->feedbackParam[3].inPosWidth = 99;  // another axis: not sent
    auto error = std::make_unique<C::SystemParam>();
    error->feedbackParam[0].inPosWidth = 77;
    ASSERT_EQ(0, config().SetParam(2, sys.get(), error.get()));

    // The 656-byte slice holds the groups at these offsets: feedback at 0, home at 72, limit at
    // 272 (lsDec at +120), motion at 416, alarm at 512 and sync at 584. This axis's
    // flight-recorder flag is at 640 and its eStopDec at 648. The axis precedes the slice, so
    // every offset is shifted by 4.
    Record golden(660);
    golden.put<int32_t>(0, 2);
    golden.put<double>(4 + 0, 1);
    golden.put<int32_t>(4 + 72, 1);
    golden.put<double>(4 + 272 + 120, 3);
    golden.put<double>(4 + 416, 4);
    golden.put<double>(4 + 512, 5);
    golden.put<int32_t>(4 + 584, 6);
    golden.put<uint8_t>(4 + 640, 1);
    golden.put<double>(4 + 648, 8);
    Sent sent = LastSent();
    EXPECT_EQ(61, sent.call.commandId);
    EXPECT_EQ(656u, sent.call.outSize);
    EXPECT_EQ(Bytes(golden), sent.in);
    // The error image is cleared whole, though the call succeeded and no answer was queued.
    EXPECT_EQ(0.0, error->feedbackParam[0].inPosWidth);  // zeroed whole

    // Axes run from 0 to 127, so 128 and -1 are out of range.
    EXPECT_EQ(ErrorCode::ParamOutOfRange, config().SetParam(128, sys.get(), error.get()));
    EXPECT_EQ(ErrorCode::ParamOutOfRange, config().GetParam(-1, sys.get()));
    EXPECT_EQ(ErrorCode::ArgumentIsNull, config().GetParam(3, nullptr));
}

// One axis of AxisParam: the 120-byte slice, sent in a record of 660 bytes.
TEST_F(ConfigTest, OneAxisAxisSliceIsSentWithSixHundredSixtyBytes) {
    // The slice is 120 bytes and outSize counts 120, but the in record is 660 bytes, zero after
    // the slice. Torque goes as 2, polarity -1 as the byte 0xFF, and the single-turn flag and
    // polarity are single bytes at 24 and 72.
    auto ap = std::make_unique<C::AxisParam>();
    ap->axisCommandMode[7] = AxisCommandMode::Torque;
    ap->gearRatioNumerator[7] = 2;
    ap->gearRatioDenominator[7] = 3;
    ap->singleTurnMode[7] = 1;
    ap->singleTurnEncoderCount[7] = 4096;
    ap->axisUnit[7] = 0.5;
    ap->axisPolarity[7] = -1;
    ap->absoluteEncoderHomeOffset[7] = -9;
    ap->encoderRangeHigh[7] = 1000;
    ASSERT_EQ(0, config().SetAxisParam(7, ap.get(), nullptr));
    Record golden(660);
    golden.put<int32_t>(0, 7);
    golden.put<int32_t>(4 + 0, 2);
    golden.put<double>(4 + 8, 2);
    golden.put<double>(4 + 16, 3);
    golden.put<uint8_t>(4 + 24, 1);
    golden.put<uint32_t>(4 + 28, 4096);
    golden.put<double>(4 + 56, 0.5);
    golden.put<uint8_t>(4 + 72, 0xFF);
    golden.put<double>(4 + 96, -9);
    golden.put<int32_t>(4 + 112, 1000);
    Sent sent = LastSent();
    EXPECT_EQ(63, sent.call.commandId);
    EXPECT_EQ(120u, sent.call.outSize);
    EXPECT_EQ(Bytes(golden), sent.in);
    EXPECT_EQ(ErrorCode::ParamOutOfRange, config().SetAxisParam(128, ap.get(), nullptr));

    // The getter writes only the axis's slot.
    Record slice(120);
    slice.put<double>(8, 10);
    slice.put<uint8_t>(72, 0xFE);
    slice.put<uint8_t>(88, 5);
    Answer(70, slice);
    // Axis 6's slot is set beforehand to show the getter does not touch it.
    ap->gearRatioNumerator[6] = 66;
    ASSERT_EQ(0, config().GetAxisParam(7, ap.get()));
    EXPECT_EQ(10.0, ap->gearRatioNumerator[7]);
    EXPECT_EQ(-2, ap->axisPolarity[7]);
    EXPECT_EQ(1, ap->absoluteEncoderMode[7]);
    EXPECT_EQ(66.0, ap->gearRatioNumerator[6]);
}

// The whole images: every array and record at its documented base.
TEST_F(ConfigTest, WholeImagesPlaceEveryAxisAtItsBase) {
    // The whole image goes as command 56 with no axis in front. Sync starts at 74752 (56 bytes per
    // axis, matchPos at +48), and alarm at 65536 (72 per axis, servoOnFollowingError at +64). The
    // flight recorder starts at 81920 and emergency stop at 82056, where eStopLevel1Type is at
    // +1064 and the signal bit address byte at +1044.
    auto sys = std::make_unique<C::SystemParam>();
    sys->syncParam[127].matchPos = 1;
    sys->alarmParam[1].servoOnFollowingError = -4;
    sys->flightRecorderParam.triggerFlightRecorderOnAmpAlarm = 1;
    sys->emergencyStopParam.eStopLevel1Type = C::EStopLevel1Type::DecServoOff;
    sys->emergencyStopParam.eStopSignalBitAddress = 6;
    ASSERT_EQ(0, config().SetParam(sys.get(), nullptr));
    Sent sent = LastSent();
    EXPECT_EQ(56, sent.call.commandId);
    ASSERT_EQ(83128u, sent.in.size());
    EXPECT_EQ(1, sent.at<uint8_t>(74752 + 127 * 56 + 48));
    EXPECT_EQ(-4, sent.at<int32_t>(65536 + 72 + 64));
    EXPECT_EQ(1, sent.at<uint8_t>(81920 + 130));
    EXPECT_EQ(1, sent.at<int32_t>(82056 + 1064));
    EXPECT_EQ(6, sent.at<uint8_t>(82056 + 1044));

    // The whole AxisParam image is 11776 bytes, 92 per axis for 128 axes. encoderRangeHigh is an
    // int32 array from 11264, and maxMotorSpeed a double array from 8448.
    auto ap = std::make_unique<C::AxisParam>();
    ap->encoderRangeHigh[127] = 5;
    ap->maxMotorSpeed[64] = 3000;
    ASSERT_EQ(0, config().SetAxisParam(ap.get(), nullptr));
    sent = LastSent();
    EXPECT_EQ(62, sent.call.commandId);
    ASSERT_EQ(11776u, sent.in.size());
    EXPECT_EQ(5, sent.at<int32_t>(11264 + 127 * 4));
    EXPECT_EQ(3000.0, sent.at<double>(8448 + 64 * 8));
}

TEST_F(ConfigTest, PerAxisSettingsSendPackedRecordsAndNormaliseAnswers) {
    // The record is the axis, then numerator and denominator as doubles: 4 + 8 + 8 = 20 bytes.
    ASSERT_EQ(0, config().SetGearRatio(3, 2.0, 5.0));
    Sent sent = LastSent();
    EXPECT_EQ(26, sent.call.commandId);
    ASSERT_EQ(20u, sent.in.size());
    EXPECT_EQ(2.0, sent.at<double>(4));
    EXPECT_EQ(5.0, sent.at<double>(12));

    // The record is packed: the flag byte at 4 and the uint32 count unaligned at 5, 9 bytes in
    // all.
    ASSERT_EQ(0, config().SetSingleTurn(3, true, 0x01020304));
    sent = LastSent();
    ASSERT_EQ(9u, sent.in.size());
    EXPECT_EQ(1, sent.at<uint8_t>(4));
    EXPECT_EQ(0x01020304u, sent.at<uint32_t>(5));

    // Only the low byte of 0x1FF goes out, as 0xFF.
    ASSERT_EQ(0, config().SetAxisPolarity(3, 0x1FF));
    sent = LastSent();
    ASSERT_EQ(5u, sent.in.size());
    EXPECT_EQ(0xFF, sent.at<uint8_t>(4));

    Record seven(1);
    seven.put<uint8_t>(0, 7);
    // A flag byte of 7 comes back as true, and the polarity byte 0xFF as -1.
    Answer(41, seven);
    bool enable = false;
    ASSERT_EQ(0, config().GetAbsoluteEncoderMode(3, &enable));
    EXPECT_TRUE(enable);
    Record minusOne(1);
    minusOne.put<uint8_t>(0, 0xFF);
    Answer(40, minusOne);
    int32_t polarity = 0;
    ASSERT_EQ(0, config().GetAxisPolarity(3, &polarity));
    EXPECT_EQ(-1, polarity);
    // The single-turn answer is packed the same way: the flag 9 at 0, normalised to true, and the
    // count at 1.
    Record turn(5);
    turn.put<uint8_t>(0, 9);
    turn.put<uint32_t>(1, 77);
    Answer(36, turn);
    uint32_t count = 0;
    ASSERT_EQ(0, config().GetSingleTurn(3, &enable, &count));
    EXPECT_TRUE(enable);
    EXPECT_EQ(77u, count);
    // A null out-pointer for either value is refused with ArgumentIsNull.
    EXPECT_EQ(ErrorCode::ArgumentIsNull, config().GetSingleTurn(3, &enable, nullptr));
    double n = 0;
    EXPECT_EQ(ErrorCode::ArgumentIsNull, config().GetGearRatio(3, &n, nullptr));
}

TEST_F(ConfigTest, FlightRecorderPathIsUtf16AndNeverCut) {
    // The UTF-8 path is sent as UTF-16 in a fixed 520-byte record of 260 units. "/tmp/fr" fills
    // units 0 to 6, é (C3 A9) becomes the single unit 0xE9 at byte 14, and the terminator follows
    // at byte 16.
    ASSERT_EQ(0, config().SetFlightRecorderPath("/tmp/fr\xC3\xA9"));
    Sent sent = LastSent();
    EXPECT_EQ(59, sent.call.commandId);
    ASSERT_EQ(520u, sent.in.size());
    EXPECT_EQ(u'/', sent.at<uint16_t>(0));
    EXPECT_EQ(0xE9, sent.at<uint16_t>(14));
    EXPECT_EQ(0, sent.at<uint16_t>(16));

    const size_t before = Sends();
    // 260 characters leave no unit for the terminator and are refused rather than cut, while 259
    // fit. Invalid UTF-8 is refused too, and neither refusal sends anything.
    EXPECT_EQ(ErrorCode::BufferTooSmall, config().SetFlightRecorderPath(std::string(260, 'a').c_str()));
    EXPECT_EQ(ErrorCode::StringConversionError, config().SetFlightRecorderPath("\xFF"));
    EXPECT_EQ(before, Sends());
    EXPECT_EQ(0, config().SetFlightRecorderPath(std::string(259, 'a').c_str()));
}

// Every enumeration of the one-axis slice at its largest member goes out as
// it is, one above it as 0 (offsets and ranges from the documented tables).
TEST_F(ConfigTest, EveryEnumerationOfTheSliceHasItsTable) {
    struct Enum {
        size_t at;  // in the 656-byte slice
        int32_t max;
    };
    // Offsets are in the 656-byte slice, and the largest member of each table is given. The pass
    // with over = 0 sends each maximum and expects it back; over = 1 sends one more and expects 0.
    const Enum enums[] = {
        {40, 1},                                       // velocityMonitorSource
        {72 + 0, 20}, {72 + 4, 1},                     // homeType, homeDirection
        {272 + 0, 6}, {272 + 16, 6}, {272 + 52, 6}, {272 + 88, 6}, {272 + 140, 1},  // group types, lsDirection
        {416 + 8, 2}, {416 + 12, 2}, {416 + 20, 1}, {416 + 92, 2},  // motion
        {512 + 16, 1}, {512 + 56, 2},                  // alarm
        {584 + 16, 2}, {584 + 20, 3}, {584 + 32, 2},   // sync
    };
    auto sys = std::make_unique<C::SystemParam>();
    for (int over = 0; over <= 1; ++over) {
        // All fields are set on axis 1, the axis passed to SetParam below.
        auto* fb = &sys->feedbackParam[1];
        fb->velocityMonitorSource = static_cast<C::VelocityMonitorSource::T>(1 + over);
        sys->homeParam[1].homeType = static_cast<C::HomeType::T>(20 + over);
        sys->homeParam[1].homeDirection = static_cast<C::HomeDirection::T>(1 + over);
        C::LimitParam& l = sys->limitParam[1];
        // All four limit group types share one value, so the sub-types inside each group are
        // governed the same way.
        l.lsType = l.nearLSType = l.externalLSType = l.softLimitType = static_cast<C::LimitSwitchType::T>(6 + over);
        l.lsDirection = static_cast<C::LimitSwitchDirection::T>(1 + over);
        C::MotionParam& m = sys->motionParam[1];
        m.prohibitOvertravel = static_cast<C::ProhibitOvertravelType::T>(2 + over);
        m.linearIntplOverrideType = static_cast<C::LinearIntplOverrideType::T>(2 + over);
        m.circularIntplOverrideType = static_cast<C::CircularIntplOverrideType::T>(1 + over);
        m.linearIntplProfileCalcMode = static_cast<C::LinearIntplProfileCalcMode::T>(2 + over);
        sys->alarmParam[1].followingErrorType = static_cast<C::FollowingErrorAlarmType::T>(1 + over);
        sys->alarmParam[1].velocityFollowingErrorType = static_cast<C::VelocityFollowingErrorAlarmType::T>(2 + over);
        C::SyncParam& y = sys->syncParam[1];
        y.syncCompensationMode = static_cast<C::SyncCompensationMode::T>(2 + over);
        y.masterDesyncType = static_cast<C::MasterDesyncType::T>(3 + over);
        y.slaveDesyncType = static_cast<C::SlaveDesyncType::T>(2 + over);
        ASSERT_EQ(0, config().SetParam(1, sys.get(), nullptr));
        Sent sent = LastSent();
        for (const Enum& e : enums)
            EXPECT_EQ(over ? 0 : e.max, sent.at<int32_t>(4 + e.at)) << "slice offset " << e.at << " over " << over;
    }

    // The emergency-stop and axis enumerations.
    C::EmergencyStopParam es;
    // The record has no axis in front. Source 3 and destination 2 are outside their tables and go
    // as 0, while level 1 and level1Type 1 go as they are. The level1Type offset 1064 matches the
    // one found in the whole image above.
    es.eStopSignalSource = static_cast<C::EStopSignalSource::T>(3);
    es.eStopSignalLevel = static_cast<EStopLevel::T>(1);
    es.eStopStatusSignalDestination = static_cast<C::EStopStatusSignalDestination::T>(2);
    es.eStopLevel1Type = static_cast<C::EStopLevel1Type::T>(1);
    ASSERT_EQ(0, config().SetEmergencyStopParam(&es));
    Sent sent = LastSent();
    EXPECT_EQ(0, sent.at<int32_t>(1028));
    EXPECT_EQ(1, sent.at<int32_t>(1032));
    EXPECT_EQ(0, sent.at<int32_t>(1048));
    EXPECT_EQ(1, sent.at<int32_t>(1064));
    auto ap = std::make_unique<C::AxisParam>();
    // Mode 3 is outside the table and goes as 0 in axis 0's int32 slot, while Torque goes as 2 in
    // axis 1's slot at offset 4.
    ap->axisCommandMode[0] = static_cast<AxisCommandMode::T>(3);
    ap->axisCommandMode[1] = AxisCommandMode::Torque;
    ASSERT_EQ(0, config().SetAxisParam(ap.get(), nullptr));
    sent = LastSent();
    EXPECT_EQ(0, sent.at<int32_t>(0));
    EXPECT_EQ(2, sent.at<int32_t>(4));
}

}  // namespace

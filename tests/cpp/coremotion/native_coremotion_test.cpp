// CoreMotion through the recording seam: construction and teardown, version,
// status decoding, the module-wide operations, AxisControl and the error text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CoreMotionFixture.h"

using namespace zyraApi;
using wire::Record;
using A = CoreMotionAxisStatus;

// ---- object lifetime -------------------------------------------------------------

TEST_F(CoreMotionTest, ConstructionAsksForTheStatusChannelOfModule10) {
    // The test body makes no call before this, so the single request recorded here must come from
    // the setup that built core_.
    auto requests = CallsOf("qxdll_RequestStatusChannel");
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(10, requests[0].moduleId);
    EXPECT_EQ(0, requests[0].args[0]);      // status index
    // 58416 is 48 + 456 * 128: the 48-byte header plus one 456-byte block for each of axes 0 to
    // 127, the same layout StatusTest::Block reads.
    EXPECT_EQ(58416, requests[0].args[1]);  // image size
    EXPECT_EQ(4, requests[0].args[2]);
    EXPECT_EQ(1, requests[0].args[3]);      // update period
    EXPECT_EQ(3, requests[0].version.major);
    EXPECT_EQ(6, requests[0].version.minor);
}

// Deliberate: a borrowed device's channel is freed too, or each object made on it leaves one held.
TEST_F(CoreMotionTest, TeardownGivesTheChannelBackAlsoOnABorrowedDevice) {
    // Each case lists, in order, the release calls expected when the object is destroyed. An owned
    // object is built with no argument and closes its own device. A borrowed one is built on api_
    // and leaves the device open.
    struct Case {
        bool owned;
        bool keepHandles;  // a debugged 32-bit real-time system
        std::vector<std::string> expected;
    } cases[] = {
        {false, false, {"qxdll_FreeStatusChannelEx", "qxdll_RtCloseHandle"}},
        {true, false, {"qxdll_FreeStatusChannelEx", "qxdll_RtCloseHandle", "qxdll_CloseDevice"}},
        {true, true, {"qxdll_FreeStatusChannelEx", "qxdll_CloseDevice"}},
    };
    // This region is published so GetStatus can open the shared memory, and that handle is why
    // qxdll_RtCloseHandle can appear at teardown.
    std::vector<uint8_t> region(kRegionSize);
    for (const auto& c : cases) {
        // The seam is reset for every case, so exactly one qxdll_FreeStatusChannelEx is on record
        // when the freed-channel count is checked below.
        qxdll_seam_Reset();
        EngineRunsWithDevice(kDeviceId);
        qxdll_seam_SetRegion("ZYRA_CE_AcyclicStatus", region.data(), kRegionSize);
        auto core = c.owned ? std::make_unique<CoreMotion>() : std::make_unique<CoreMotion>(&api_);
        CoreMotionStatus status;
        ASSERT_EQ(0, core->GetStatus(&status));  // opens the region
        // The debugger and 32-bit answers are set only after GetStatus has opened the region, so
        // only teardown sees them. With them set, the handle is kept and qxdll_RtCloseHandle drops
        // out of the third case.
        if (c.keepHandles) {
            qxdll_seam_SetDefaultResult("qxdll_IsBeingDebugged", 1);
            qxdll_seam_SetDefaultResult("qxdll_Is32BitRTX", 1);
        }
        // Only calls recorded after this index belong to the destruction of core.
        size_t before = Calls().size();
        core.reset();
        std::vector<std::string> seen;
        // Only the three release functions are kept, in the order they were made; any other call
        // during teardown is ignored.
        for (size_t i = before; i < Calls().size(); ++i) {
            std::string f = Calls()[i].function;
            if (f == "qxdll_FreeStatusChannelEx" || f == "qxdll_RtCloseHandle" ||
                f == "qxdll_CloseDevice")
                seen.push_back(f);
        }
        EXPECT_EQ(c.expected, seen) << "owned " << c.owned;
        auto freed = CallsOf("qxdll_FreeStatusChannelEx");
        ASSERT_EQ(1u, freed.size());
        EXPECT_EQ(1, freed[0].args[0]);  // the channel the seam granted
        EXPECT_EQ(1u, freed[0].flag);
    }
    // The fixture's own device survives both borrowed cases, so freeing the channel does not close
    // a device the object does not own.
    EXPECT_TRUE(api_.IsDeviceValid());  // the borrowed device stays open
}

// With no device, 301 comes before every argument check. GetStatus(nullptr) answers 301 rather
// than the null-pointer code, and SetServoOn(-1, 1) answers 301 rather than the axis-range code.
TEST_F(CoreMotionTest, WithoutDeviceEveryOperationAnswers301) {
    qxdll_seam_Reset();
    CoreMotion none(nullptr);
    CoreMotionStatus status;
    AxisSelection all = Selection({1});
    Motion::PosCommand cmd;
    double value = 0;
    EXPECT_FALSE(none.IsDeviceValid());
    EXPECT_FALSE(none.motion->IsDeviceValid());
    EXPECT_FALSE(none.config->IsDeviceValid());
    EXPECT_EQ(301, none.GetStatus(nullptr));
    EXPECT_EQ(301, none.GetStatus(&status));
    EXPECT_EQ(301, none.GetVersion(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(301, none.ClearVibrationStatus(nullptr));
    EXPECT_EQ(301, none.axisControl->SetServoOn(-1, 1));
    EXPECT_EQ(301, none.axisControl->GetPosCommand(0, &value));
    // The cast picks the overload that takes an axis and a command pointer, not the one taking a
    // command alone.
    EXPECT_EQ(301, none.motion->StartPos(0, static_cast<const Motion::PosCommand*>(nullptr)));
    EXPECT_EQ(301, none.motion->Wait(&all));
    EXPECT_EQ(301, none.motion->StartPos(&cmd));
    // None of the refused calls reaches the seam, not even to look up a device.
    EXPECT_TRUE(Calls().empty());
}

// ---- version ---------------------------------------------------------------------

TEST_F(CoreMotionTest, GetVersion) {
    // The answer holds four int32 values at offsets 0, 4, 8 and 12, which GetVersion hands out in
    // the order of its four output pointers.
    Record answer(16);
    answer.put<int32_t>(0, 3);
    answer.put<int32_t>(4, 6);
    answer.put<int32_t>(8, 1);
    answer.put<int32_t>(12, 9);
    // The queued answer is tied to module 10, command 0, which is the command GetVersion sends.
    qxdll_seam_PushAnswer(10, 0, 0, answer.data(), answer.size());
    int32_t v[4] = {-1, -1, -1, -1};
    ASSERT_EQ(0, core_->GetVersion(&v[0], &v[1], &v[2], &v[3]));
    EXPECT_EQ((std::vector<int32_t>{3, 6, 1, 9}), std::vector<int32_t>(v, v + 4));
    Sent sent = LastSent();
    EXPECT_EQ(0, sent.call.commandId);
    EXPECT_EQ(0u, sent.call.inSize);
    EXPECT_EQ(16u, sent.call.outSize);
    EXPECT_EQ(0u, sent.call.flag);

    // Null outputs do not stop the request: the command is sent and its answer simply dropped, so
    // two sends are counted.
    EXPECT_EQ(0, core_->GetVersion(nullptr, nullptr, nullptr, nullptr));  // sent all the same
    EXPECT_EQ(2u, Sends());
    struct {
        int32_t library, expected;
    } failures[] = {{1287, 1586}, {65600, 65600}, {65666, 1586}, {1536, 0}};
    for (const auto& f : failures) {
        qxdll_seam_PushResult("qxdll_SendCommand", f.library);
        int32_t major = -7;
        EXPECT_EQ(f.expected, core_->GetVersion(&major, nullptr, nullptr, nullptr));
        // On any non-zero result, the output keeps its sentinel -7, so a failed call writes
        // nothing.
        if (f.expected != 0) {
            EXPECT_EQ(-7, major);
        }
    }
    ApiVersion lib{};
    EXPECT_EQ(0, CoreMotion::GetLibVersion(&lib));
    EXPECT_EQ((std::vector<int>{3, 6, 0, 0}), (std::vector<int>{lib.major, lib.minor, lib.revision, lib.fix}));
}

// ---- status ------------------------------------------------------------------------

class StatusTest : public CoreMotionTest {
protected:
    // For axis 2, Block gives 48 + 456 * 2 = 960 in the channel image, and Acyclic gives 8 + 56 *
    // 2 = 120 in the shared region.
    static size_t Block(int axis) { return 48 + 456 * static_cast<size_t>(axis); }
    static size_t Acyclic(int axis) { return 8 + 56 * static_cast<size_t>(axis); }
    // Both sources must be in place: GetStatus reads the channel image and the acyclic region
    // together, and answers 65547 while the region is missing.
    void Publish() {
        qxdll_seam_SetStatusImage(10, 0, image_.data(), image_.size());
        qxdll_seam_SetRegion("ZYRA_CE_AcyclicStatus", region_.data(), region_.size());
    }
    Record image_{kImageSize};
    Record region_{kRegionSize};
};

// Each double holds its own offset plus 0.25, so a field read from the wrong offset fails with a
// distinct value, and the streamed offset names it.
TEST_F(StatusTest, EveryFieldFromItsOffset) {
    const int axis = 2;
    const size_t c = Block(axis), a = Acyclic(axis);
    // Doubles of the channel block: value = offset + 0.25.
    const struct {
        size_t offset;
        double A::*field;
    } doubles[] = {
        {16, &A::posCmd}, {24, &A::actualPos}, {32, &A::compPosCmd}, {40, &A::compActualPos},
        {48, &A::syncPosCmd}, {56, &A::syncActualPos}, {80, &A::velocityCmd},
        {88, &A::actualVelocity}, {96, &A::velocityLag}, {104, &A::torqueCmd},
        {112, &A::actualTorque}, {120, &A::actualFollowingError}, {184, &A::syncOffset},
        {192, &A::syncPhaseOffset}, {200, &A::syncGearRatio},
        {208, &A::profileTotalMilliseconds}, {216, &A::profileAccMilliseconds},
        {224, &A::profileCruiseMilliseconds}, {232, &A::profileDecMilliseconds},
        {240, &A::profileRemainingMilliseconds}, {248, &A::profileCompletedMilliseconds},
        {256, &A::profileTargetPos}, {264, &A::profileTotalDistance},
        {272, &A::profileRemainingDistance}, {280, &A::profileCompletedDistance},
        {288, &A::intplVelocity}, {304, &A::cmdAcc}, {328, &A::homeOffset},
        {344, &A::userOffset}, {352, &A::userOffsetPosCmd}, {360, &A::userOffsetActualPos},
        {368, &A::userVelocityOffset}, {376, &A::userTorqueOffset}, {384, &A::vibrationPosMin},
        {392, &A::vibrationPosMax}, {400, &A::vibrationPosAvg}, {408, &A::vibrationVelMin},
        {416, &A::vibrationVelMax}, {424, &A::vibrationVelAvg}, {432, &A::vibrationTrqMin},
        {440, &A::vibrationTrqMax}, {448, &A::vibrationTrqAvg},
    };
    const struct {
        size_t offset;
        double AxisCompensation::*field;
    } compensation[] = {{128, &AxisCompensation::pitchErrorCompensation},
                        {136, &AxisCompensation::pitchErrorCompensation2D},
                        {144, &AxisCompensation::backlashCompensation},
                        {152, &AxisCompensation::totalPosCompensation}};
    // Flags: the byte holds 3 (any non-zero is true); the neighbours stay 0.
    const struct {
        bool acyclic;
        size_t offset;
        bool A::*field;
    } flags[] = {
        {false, 0, &A::servoOn}, {false, 2, &A::ampAlarm}, {false, 300, &A::followingErrorAlarm},
        {false, 312, &A::positiveLS}, {false, 313, &A::negativeLS},
        {false, 314, &A::nearPositiveLS}, {false, 315, &A::nearNegativeLS},
        {false, 316, &A::externalPositiveLS}, {false, 317, &A::externalNegativeLS},
        {false, 318, &A::positiveSoftLimit}, {false, 319, &A::negativeSoftLimit},
        {false, 336, &A::homeSwitch}, {false, 337, &A::homeDone}, {false, 338, &A::homePaused},
        {true, 8, &A::commandReady}, {true, 9, &A::waitingForTrigger},
        {true, 10, &A::motionPaused}, {true, 11, &A::motionComplete},
        {true, 12, &A::execSuperimposedMotion}, {true, 13, &A::inPos}, {true, 14, &A::inPos2},
        {true, 15, &A::inPos3}, {true, 16, &A::inPos4}, {true, 17, &A::inPos5},
        {true, 18, &A::cmdDistributionEnd}, {true, 19, &A::posSet},
        {true, 20, &A::delayedPosSet}, {true, 21, &A::accFlag}, {true, 22, &A::decFlag},
        {true, 28, &A::cmdPosToFbPosFlag},
    };
    const bool AxisSupportedFunction::*supported[] = {
        &AxisSupportedFunction::posFeedbackSupport, &AxisSupportedFunction::posCommandSupport,
        &AxisSupportedFunction::velocityFeedbackSupport,
        &AxisSupportedFunction::velocityCommandSupport,
        &AxisSupportedFunction::velocityOffsetSupport, &AxisSupportedFunction::trqFeedbackSupport,
        &AxisSupportedFunction::trqCommandSupport, &AxisSupportedFunction::maxTrqLimitSupport,
        &AxisSupportedFunction::positiveTrqLimitSupport,
        &AxisSupportedFunction::negativeTrqLimitSupport,
        &AxisSupportedFunction::maxMotorSpeedSupport};

    for (const auto& d : doubles) image_.put<double>(c + d.offset, d.offset + 0.25);
    for (const auto& d : compensation) image_.put<double>(c + d.offset, d.offset + 0.25);
    // Writing 3 instead of 1 checks that any non-zero byte reads as true, not only the value 1.
    for (const auto& f : flags) (f.acyclic ? region_ : image_).put<uint8_t>((f.acyclic ? a : c) + f.offset, 3);
    // Only even indices get a 1, at c + 160, 162, up to 170. The odd support flags must read
    // false, which shows each of the 11 flags comes from its own byte at 160 + index.
    for (size_t i = 0; i < std::size(supported); i += 2) image_.put<uint8_t>(c + 160 + i, 1);
    image_.put<int32_t>(c + 4, -17);         // ampAlarmCode
    image_.put<int32_t>(c + 8, 7);           // masterAxis
    image_.put<int32_t>(c + 12, 8);          // secondMasterAxis
    image_.put<int32_t>(c + 64, -100);       // encoderCommand
    image_.put<int32_t>(c + 68, 200);        // encoderFeedback
    // A 64-bit value beyond the 32-bit range proves all eight bytes of accumulatedEncoderFeedback
    // are read.
    image_.put<int64_t>(c + 72, -(1LL << 40));
    image_.put<int32_t>(c + 172, 2);         // axisCommandModeFeedback
    image_.put<int32_t>(c + 176, 3);         // axisSyncMode
    image_.put<int32_t>(c + 296, 41);        // intplSegment
    image_.put<int32_t>(c + 320, 29);        // homeState
    image_.put<int32_t>(c + 324, 4);         // homeError
    // 0xFFFFFFF0 would turn negative if the counter were read as signed.
    image_.put<uint32_t>(c + 340, 0xFFFFFFF0u);  // singleTurnCounter
    region_.put<int32_t>(a + 0, 15);         // opState
    region_.put<int32_t>(a + 4, 809);        // detailOpState
    // The commanded mode comes from the region (1, Velocity) and the feedback mode from the image
    // (2, Torque), so a mix-up of the two sources shows.
    region_.put<int32_t>(a + 24, 1);         // axisCommandMode
    region_.put<uint32_t>(a + 48, 123456);   // cmdDistributionEndDelayedPosSetDiff
    // The image header holds the engine state at 4, numOfInterrupts at 12, two cycle times at 16
    // and 24, and two 64-bit cycle counters at 32 and 40.
    image_.put<int32_t>(4, 2);               // engine state
    image_.put<int32_t>(12, 2);
    image_.put<double>(16, 1.0);
    image_.put<double>(24, 0.5);
    image_.put<int64_t>(32, 1000);
    image_.put<int64_t>(40, 1LL << 33);
    // Region byte 0 is the emergency-stop flag (9 reads as true), and the int32 at 4 is its level
    // (1 reads as Level1).
    region_.put<uint8_t>(0, 9);
    region_.put<int32_t>(4, 1);
    Publish();

    CoreMotionStatus status;
    ASSERT_EQ(0, core_->GetStatus(&status));
    const A& s = status.axesStatus[axis];
    for (const auto& d : doubles) EXPECT_EQ(d.offset + 0.25, s.*d.field) << d.offset;
    for (const auto& d : compensation) EXPECT_EQ(d.offset + 0.25, s.compensation.*d.field) << d.offset;
    for (const auto& f : flags) EXPECT_TRUE(s.*f.field) << f.offset;
    for (size_t i = 0; i < std::size(supported); ++i)
        EXPECT_EQ(i % 2 == 0, s.axisSupportedFunction.*supported[i]) << i;
    EXPECT_FALSE(s.servoOffline);
    EXPECT_EQ(-17, s.ampAlarmCode);
    EXPECT_EQ(7, s.masterAxis);
    EXPECT_EQ(8, s.secondMasterAxis);
    EXPECT_EQ(-100, s.encoderCommand);
    EXPECT_EQ(200, s.encoderFeedback);
    EXPECT_EQ(-(1LL << 40), s.accumulatedEncoderFeedback);
    EXPECT_EQ(AxisCommandMode::Torque, s.axisCommandModeFeedback);
    EXPECT_EQ(AxisCommandMode::Velocity, s.axisCommandMode);
    EXPECT_EQ(AxisSyncMode::SymmetricVelocityOffset, s.axisSyncMode);
    EXPECT_EQ(41, s.intplSegment);
    EXPECT_EQ(HomeState::Cancel, s.homeState);
    EXPECT_EQ(HomeError::ZPulseDistanceCheckError, s.homeError);
    EXPECT_EQ(0xFFFFFFF0u, s.singleTurnCounter);
    EXPECT_EQ(OperationState::DancerControl, s.opState);
    EXPECT_EQ(DetailOperationState::Intpl_OverrideSmoothing, s.detailOpState);
    EXPECT_EQ(123456u, s.cmdDistributionEndDelayedPosSetDiff);
    EXPECT_EQ(EngineState::Communicating, status.engineState);
    EXPECT_EQ(2, status.numOfInterrupts);
    EXPECT_EQ(1.0, status.cycleTimeMilliseconds[0]);
    EXPECT_EQ(0.5, status.cycleTimeMilliseconds[1]);
    EXPECT_EQ(1000, status.cycleCounter[0]);
    EXPECT_EQ(1LL << 33, status.cycleCounter[1]);
    EXPECT_TRUE(status.emergencyStop);
    EXPECT_EQ(EStopLevel::Level1, status.emergencyStopLevel);
    // The axes around it read zero.
    EXPECT_EQ(0.0, status.axesStatus[1].vibrationTrqAvg);
    EXPECT_EQ(0.0, status.axesStatus[3].posCmd);
    EXPECT_FALSE(status.axesStatus[3].servoOn);
}

// When servoOffline is set, every field of the axis reads zero, including acyclic ones like
// opState and commandReady, except servoOffline and the two command modes.
TEST_F(StatusTest, OfflineAxisReadsZeroButItsModes) {
    const int axis = 5;
    const size_t c = Block(axis), a = Acyclic(axis);
    image_.put<uint8_t>(c + 0, 1);      // servoOn
    image_.put<uint8_t>(c + 1, 1);      // servoOffline
    image_.put<double>(c + 16, 7.5);    // posCmd
    image_.put<int64_t>(c + 72, 99);
    image_.put<uint8_t>(c + 170, 1);    // maxMotorSpeedSupport
    image_.put<double>(c + 152, 2.0);   // totalPosCompensation
    image_.put<int32_t>(c + 172, 1);    // axisCommandModeFeedback: Velocity
    image_.put<int32_t>(c + 320, 4);    // homeState
    image_.put<double>(c + 448, 3.0);   // vibrationTrqAvg
    region_.put<int32_t>(a + 0, 1);     // opState
    region_.put<uint8_t>(a + 8, 1);     // commandReady
    region_.put<int32_t>(a + 24, 2);    // axisCommandMode: Torque
    Publish();
    CoreMotionStatus status;
    // The 42 shows that GetStatus writes the zero itself instead of skipping an offline axis.
    status.axesStatus[axis].actualPos = 42;  // overwritten with 0
    ASSERT_EQ(0, core_->GetStatus(&status));
    const A& s = status.axesStatus[axis];
    EXPECT_TRUE(s.servoOffline);
    EXPECT_EQ(AxisCommandMode::Torque, s.axisCommandMode);
    EXPECT_EQ(AxisCommandMode::Velocity, s.axisCommandModeFeedback);
    EXPECT_FALSE(s.servoOn);
    EXPECT_EQ(0.0, s.posCmd);
    EXPECT_EQ(0.0, s.actualPos);
    EXPECT_EQ(0, s.accumulatedEncoderFeedback);
    EXPECT_FALSE(s.axisSupportedFunction.maxMotorSpeedSupport);
    EXPECT_EQ(0.0, s.compensation.totalPosCompensation);
    EXPECT_EQ(HomeState::Idle, s.homeState);
    EXPECT_EQ(0.0, s.vibrationTrqAvg);
    EXPECT_EQ(OperationState::Idle, s.opState);
    EXPECT_FALSE(s.commandReady);
}

// Raw values with no enumerator come back as whatever raw 0 gives. In the first two rows every
// unknown reads 0, and an unknown level reads Final, the same as raw 0 in the third row. The third
// row holds only known values and passes them through. The mode is written to both image and
// region so both fields are held to the same mapping.
TEST_F(StatusTest, UnknownRawValuesReadAsZero) {
    struct {
        int32_t engine, level, op, detail, home, error, sync, mode;
        EngineState::T engineState;
        EStopLevel::T levelRead;
        int32_t opRead, detailRead, homeRead, errorRead, syncRead, modeRead;
    } cases[] = {
        {4, 2, 16, 250, 30, 5, 4, 3, EngineState::Idle, EStopLevel::Final, 0, 0, 0, 0, 0, 0},
        {-1, -1, -1, 199, -1, -1, -1, -1, EngineState::Idle, EStopLevel::Final, 0, 0, 0, 0, 0, 0},
        {3, 0, 14, 702, 28, 3, 2, 2, EngineState::Shutdown, EStopLevel::Final, 14, 702, 28, 3, 2, 2},
        {1, 1, 0, 1000, 0, 0, 0, 0, EngineState::Running, EStopLevel::Level1, 0, 0, 0, 0, 0, 0},
    };
    const int axis = 7;
    // image_ and region_ are not cleared between rows, but each row rewrites every field it
    // checks.
    for (const auto& k : cases) {
        image_.put<int32_t>(4, k.engine);
        region_.put<int32_t>(4, k.level);
        region_.put<int32_t>(Acyclic(axis) + 0, k.op);
        region_.put<int32_t>(Acyclic(axis) + 4, k.detail);
        image_.put<int32_t>(Block(axis) + 320, k.home);
        image_.put<int32_t>(Block(axis) + 324, k.error);
        image_.put<int32_t>(Block(axis) + 176, k.sync);
        region_.put<int32_t>(Acyclic(axis) + 24, k.mode);
        image_.put<int32_t>(Block(axis) + 172, k.mode);
        Publish();
        CoreMotionStatus status;
        ASSERT_EQ(0, core_->GetStatus(&status));
        const A& s = status.axesStatus[axis];
        EXPECT_EQ(k.engineState, status.engineState) << k.engine;
        EXPECT_EQ(k.levelRead, status.emergencyStopLevel) << k.level;
        EXPECT_EQ(k.opRead, s.opState);
        EXPECT_EQ(k.detailRead, s.detailOpState);
        EXPECT_EQ(k.homeRead, s.homeState);
        EXPECT_EQ(k.errorRead, s.homeError);
        EXPECT_EQ(k.syncRead, s.axisSyncMode);
        EXPECT_EQ(k.modeRead, s.axisCommandMode);
        EXPECT_EQ(k.modeRead, s.axisCommandModeFeedback);
    }
}

// After the reset the seam no longer knows the channel. A 283 from qxdll_GetStatus makes GetStatus
// request a fresh channel from module 10 with the same image size, then read once more.
TEST_F(StatusTest, ChannelThatIsGoneIsAskedForOnceMore) {
    qxdll_seam_Reset();  // the seam forgets the channel, as a restarted engine does
    EngineRunsWithDevice(kDeviceId);
    qxdll_seam_PushResult("qxdll_GetStatus", 283);
    image_.put<int32_t>(4, 1);
    Publish();
    CoreMotionStatus status;
    ASSERT_EQ(0, core_->GetStatus(&status));
    EXPECT_EQ(EngineState::Running, status.engineState);
    std::vector<std::string> reads;
    for (const auto& f : Functions())
        if (f == "qxdll_GetStatus" || f == "qxdll_RequestStatusChannel") reads.push_back(f);
    EXPECT_EQ((std::vector<std::string>{"qxdll_GetStatus", "qxdll_RequestStatusChannel",
                                        "qxdll_GetStatus"}),
              reads);
    auto requests = CallsOf("qxdll_RequestStatusChannel");
    EXPECT_EQ(10, requests[0].moduleId);
    EXPECT_EQ(58416, requests[0].args[1]);

    // A failed request is mapped and returned; status is left as it was.
    qxdll_seam_PushResult("qxdll_GetStatus", 282);
    qxdll_seam_PushResult("qxdll_RequestStatusChannel", 278);
    status.numOfInterrupts = 77;
    EXPECT_EQ(278, core_->GetStatus(&status));
    EXPECT_EQ(77, status.numOfInterrupts);
    // A second 283 after the new channel is returned as it is.
    qxdll_seam_PushResult("qxdll_GetStatus", 283);
    // The retry happens only once per call: a 283 after the new channel is returned, with no third
    // request.
    qxdll_seam_PushResult("qxdll_GetStatus", 283);
    EXPECT_EQ(283, core_->GetStatus(&status));
}

// GetStatus opens the region named ZYRA_CE_AcyclicStatus first. If that fails it answers 65547 and
// never reads the channel.
TEST_F(StatusTest, MissingRegionAnswers65547WithoutReadingTheChannel) {
    qxdll_seam_SetStatusImage(10, 0, image_.data(), image_.size());
    CoreMotionStatus status;
    EXPECT_EQ(65547, core_->GetStatus(&status));
    EXPECT_TRUE(CallsOf("qxdll_GetStatus").empty());
    auto opens = CallsOf("qxdll_RtOpenSharedMemory");
    ASSERT_EQ(1u, opens.size());
    EXPECT_STREQ("ZYRA_CE_AcyclicStatus", opens[0].text);
    EXPECT_EQ(2, opens[0].args[0]);
    Publish();
    EXPECT_EQ(0, core_->GetStatus(&status));
    EXPECT_EQ(0, core_->GetStatus(&status));
    // Two successful reads add only one open, for two in all: a failed open is retried on the next
    // call, and a successful one is kept.
    EXPECT_EQ(2u, CallsOf("qxdll_RtOpenSharedMemory").size());  // opened once, then kept
    // With the device present, a null status pointer gets 1556.
    EXPECT_EQ(1556, core_->GetStatus(nullptr));
}

// The AxisControl getters read single doubles straight from the channel block (posCmd at 16,
// actualPos at 24, velocityCmd at 80, actualVelocity at 88). They never open the region and do not
// zero an offline axis.
TEST_F(StatusTest, QuickReadsOfTheChannelImage) {
    const int axis = 9;
    image_.put<double>(Block(axis) + 16, 1.5);
    image_.put<double>(Block(axis) + 24, 2.5);
    image_.put<double>(Block(axis) + 80, 3.5);
    image_.put<double>(Block(axis) + 88, 4.5);
    image_.put<uint8_t>(Block(axis) + 1, 1);  // offline is not looked at
    qxdll_seam_SetStatusImage(10, 0, image_.data(), image_.size());  // no region needed
    AxisControl& control = *core_->axisControl;
    double v = 0;
    ASSERT_EQ(0, control.GetPosCommand(axis, &v));
    EXPECT_EQ(1.5, v);
    ASSERT_EQ(0, control.GetPosFeedback(axis, &v));
    EXPECT_EQ(2.5, v);
    ASSERT_EQ(0, control.GetVelCommand(axis, &v));
    EXPECT_EQ(3.5, v);
    ASSERT_EQ(0, control.GetVelFeedback(axis, &v));
    EXPECT_EQ(4.5, v);
    EXPECT_TRUE(CallsOf("qxdll_RtOpenSharedMemory").empty());
    EXPECT_EQ(1556, control.GetPosCommand(axis, nullptr));
    // Valid axes run from 0 to 127; both 128 and -1 get 1547.
    EXPECT_EQ(1547, control.GetVelFeedback(128, &v));
    EXPECT_EQ(1547, control.GetVelFeedback(-1, &v));
    qxdll_seam_PushResult("qxdll_GetStatus", 283);
    ASSERT_EQ(0, control.GetPosCommand(axis, &v));
    // The quick reads share GetStatus's 283 handling. The count of two includes the request made
    // at construction.
    EXPECT_EQ(2u, CallsOf("qxdll_RequestStatusChannel").size());
}

// ---- module-wide operations --------------------------------------------------------

TEST_F(CoreMotionTest, ModuleWideCommands) {
    struct {
        int32_t (*call)(CoreMotion&);
        int command;
        std::vector<uint8_t> in;
    } cases[] = {
        {[](CoreMotion& c) { return c.ExecEStop(EStopLevel::Level1); }, 2, {1, 0, 0, 0}},
        {[](CoreMotion& c) { return c.ExecEStop(EStopLevel::Final); }, 2, {0, 0, 0, 0}},
        {[](CoreMotion& c) { return c.ExecEStop(static_cast<EStopLevel::T>(5)); }, 2, {0, 0, 0, 0}},
        {[](CoreMotion& c) { return c.ReleaseEStop(); }, 3, {}},
        {[](CoreMotion& c) { return c.TriggerFlightRecorder(); }, 4, {}},
        {[](CoreMotion& c) { return c.ResetFlightRecorder(); }, 5, {}},
    };
    for (const auto& k : cases) {
        ASSERT_EQ(0, k.call(*core_));
        Sent sent = LastSent();
        EXPECT_EQ(10, sent.call.moduleId);
        EXPECT_EQ(k.command, sent.call.commandId);
        EXPECT_EQ(k.in, sent.in);
        EXPECT_EQ(k.in.size(), sent.call.inSize);
        EXPECT_EQ(0u, sent.call.outSize);
    }
    // 65632 lies inside the 65536 to 65665 block, so it comes back unchanged.
    qxdll_seam_PushResult("qxdll_SendCommand", 65632);
    EXPECT_EQ(65632, core_->ReleaseEStop());
}

// The payload is 258 bytes: a uint16 count followed by room for 128 uint16 axis numbers, since 2 +
// 2 * 128 = 258. Unused slots are left as they are in the expected Record.
TEST_F(CoreMotionTest, ClearVibrationStatusSendsAnAxisList) {
    ASSERT_EQ(0, core_->ClearVibrationStatus(300));  // not range-checked
    Record expected(258);
    expected.put<uint16_t>(0, 1);
    expected.put<uint16_t>(2, 300);
    EXPECT_EQ(Bytes(expected), LastSent().in);
    EXPECT_EQ(1, LastSent().call.commandId);

    // A selection is sent entry by entry, in order. 65535 still fits the 16-bit field, so it is
    // accepted.
    AxisSelection axes = Selection({4, 127, 65535});
    ASSERT_EQ(0, core_->ClearVibrationStatus(&axes));
    Record three(258);
    three.put<uint16_t>(0, 3);
    three.put<uint16_t>(2, 4);
    three.put<uint16_t>(4, 127);
    three.put<uint16_t>(6, 65535);
    EXPECT_EQ(Bytes(three), LastSent().in);

    size_t sends = Sends();
    AxisSelection many;
    many.axisCount = 129;
    // Counts outside 1 to 128 get 1548 before any entry is looked at.
    EXPECT_EQ(1548, core_->ClearVibrationStatus(&many));
    many.axisCount = 0;
    EXPECT_EQ(1548, core_->ClearVibrationStatus(&many));
    EXPECT_EQ(1556, core_->ClearVibrationStatus(nullptr));
    // Numbers that do not fit the 16-bit field would reach another axis.
    // Deliberate: axes beyond 16 bits are refused; the wire would cut them to a real axis.
    AxisSelection wide = Selection({1, 65536});
    EXPECT_EQ(1555, core_->ClearVibrationStatus(&wide));
    // The single-axis form refuses values outside 0 to 65535 with 1547. The selection form refuses
    // them with 1555, and none of the refusals sends anything.
    EXPECT_EQ(1547, core_->ClearVibrationStatus(65536 + 3));
    EXPECT_EQ(1547, core_->ClearVibrationStatus(-1));
    EXPECT_EQ(sends, Sends());
}

// ---- AxisControl ---------------------------------------------------------------------

TEST_F(CoreMotionTest, MaskCommands) {
    AxisControl& control = *core_->axisControl;
    // The repeated 9 sets the same bit twice, so duplicates merge in the mask.
    AxisSelection some = Selection({0, 9, 9, 127});
    AxisSelection none;
    // The mask is 16 bytes, or 128 bits: axis a sets bit a % 8 of byte a / 8, so 127 sets 0x80 in
    // byte 15 and 9 sets 0x02 in byte 1. The tail carries the command's extra bytes.
    auto mask = [](std::initializer_list<int> axes, std::initializer_list<uint8_t> tail) {
        std::vector<uint8_t> bytes(16, 0);
        for (int a : axes) bytes[static_cast<size_t>(a / 8)] |= static_cast<uint8_t>(1 << (a % 8));
        bytes.insert(bytes.end(), tail);
        return bytes;
    };
    struct {
        std::function<int32_t()> call;
        int command;
        std::vector<uint8_t> in;
    } cases[] = {
        {[&] { return control.SetServoOn(127, 1); }, 6, mask({127}, {1})},
        {[&] { return control.SetServoOn(3, 0); }, 6, mask({3}, {0})},
        // Deliberate: any non-zero state is on; sending its low byte would switch 256 off.
        {[&] { return control.SetServoOn(0, 256); }, 6, mask({0}, {1})},  // any non-zero is on
        {[&] { return control.SetServoOn(0, -1); }, 6, mask({0}, {1})},
        {[&] { return control.SetServoOn(&some, 1); }, 6, mask({0, 9, 127}, {1})},
        {[&] { return control.SetServoOn(&none, 1); }, 6, mask({}, {1})},
        {[&] { return control.ClearAmpAlarm(8); }, 7, mask({8}, {})},
        {[&] { return control.ClearAmpAlarm(&some); }, 7, mask({0, 9, 127}, {})},
        {[&] { return control.ClearAxisAlarm(15); }, 8, mask({15}, {})},
        {[&] { return control.ClearAxisAlarm(&some); }, 8, mask({0, 9, 127}, {})},
        {[&] { return control.SetAxisCommandMode(2, AxisCommandMode::Torque); }, 9,
         mask({2}, {2, 0, 0, 0})},
        {[&] { return control.SetAxisCommandMode(&some, AxisCommandMode::Velocity); }, 9,
         mask({0, 9, 127}, {1, 0, 0, 0})},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_EQ(0, cases[i].call()) << i;
        Sent sent = LastSent();
        EXPECT_EQ(cases[i].command, sent.call.commandId) << i;
        EXPECT_EQ(cases[i].in, sent.in) << i;
    }

    // Refused without sending anything.
    size_t sends = Sends();
    // The 200 makes the whole selection fail with 1555, while a single out-of-range axis gets
    // 1547.
    AxisSelection bad = Selection({5, 5, 200});
    AxisSelection badMode = Selection({1});
    struct {
        std::function<int32_t()> call;
        int32_t expected;
    } refused[] = {
        {[&] { return control.SetServoOn(-1, 1); }, 1547},
        {[&] { return control.SetServoOn(128, 1); }, 1547},
        {[&] { return control.SetServoOn(&bad, 1); }, 1555},
        {[&] { return control.SetServoOn(nullptr, 1); }, 1556},
        {[&] { return control.ClearAmpAlarm(&bad); }, 1555},
        {[&] { return control.ClearAxisAlarm(200); }, 1547},
        {[&] { return control.SetAxisCommandMode(0, static_cast<AxisCommandMode::T>(3)); }, 65659},
        {[&] { return control.SetAxisCommandMode(200, static_cast<AxisCommandMode::T>(3)); }, 1547},
        {[&] { return control.SetAxisCommandMode(&badMode, static_cast<AxisCommandMode::T>(-1)); },
         65659},
        {[&] { return control.SetAxisCommandMode(&bad, static_cast<AxisCommandMode::T>(-1)); }, 1555},
    };
    for (size_t i = 0; i < std::size(refused); ++i) EXPECT_EQ(refused[i].expected, refused[i].call()) << i;
    EXPECT_EQ(sends, Sends());

    // A count above 128 looks at the 128 entries there are.
    AxisSelection past = Selection({1});
    // The count is held to 128 entries. The untouched entries after axis 1 read as axis 0, which
    // is why the mask carries bits 0 and 1.
    past.axisCount = 500;
    ASSERT_EQ(0, control.ClearAmpAlarm(&past));
    EXPECT_EQ(mask({0, 1}, {}), LastSent().in);
}

// The axis goes out as a 4-byte int under command 10, and a 4-byte answer is expected. Raw answers
// other than 0, 1 and 2, such as 7 or -1, come back as Position.
TEST_F(CoreMotionTest, GetAxisCommandModeMapsTheAnswer) {
    AxisControl& control = *core_->axisControl;
    struct {
        int32_t raw;
        AxisCommandMode::T mode;
    } cases[] = {{0, AxisCommandMode::Position}, {1, AxisCommandMode::Velocity},
                 {2, AxisCommandMode::Torque}, {7, AxisCommandMode::Position},
                 {-1, AxisCommandMode::Position}};
    for (const auto& c : cases) {
        Record answer(4);
        answer.put<int32_t>(0, c.raw);
        qxdll_seam_PushAnswer(10, 10, 0, answer.data(), answer.size());
        AxisCommandMode::T mode = AxisCommandMode::Torque;
        ASSERT_EQ(0, control.GetAxisCommandMode(12, &mode));
        EXPECT_EQ(c.mode, mode) << c.raw;
        Sent sent = LastSent();
        EXPECT_EQ(10, sent.call.commandId);
        EXPECT_EQ((std::vector<uint8_t>{12, 0, 0, 0}), sent.in);
        EXPECT_EQ(4u, sent.call.outSize);
    }
    AxisCommandMode::T mode = AxisCommandMode::Torque;
    // The null output is checked before the axis, so 200 does not produce the range code here.
    EXPECT_EQ(1556, control.GetAxisCommandMode(200, nullptr));  // null before the axis
    EXPECT_EQ(1547, control.GetAxisCommandMode(128, &mode));
    qxdll_seam_PushResult("qxdll_SendCommand", 1287);
    // 1287 maps to 1586 as in GetVersion, and the output keeps its earlier value.
    EXPECT_EQ(1586, control.GetAxisCommandMode(1, &mode));
    EXPECT_EQ(AxisCommandMode::Torque, mode);
}

// ---- result map and error text ------------------------------------------------------

TEST(CoreMotionText, ResultMap) {
    // Codes 65536 to 65665 pass unchanged, and their neighbours 65535 and 65666 both become 1586.
    // 1536 becomes 0, 283 stays, and 1282 becomes 1281.
    struct {
        int32_t in, out;
    } cases[] = {{0, 0},         {65536, 65536}, {65665, 65665}, {65666, 1586},
                 {65535, 1586},  {1536, 0},      {283, 283},     {1282, 1281}};
    for (const auto& c : cases) EXPECT_EQ(c.out, MapCoreMotionResult(c.in)) << c.in;
}

// An unknown code such as 65666 still writes the common fallback text into the wide buffer, but
// returns 1577. Because of that result, the narrow form leaves its buffer as it was.
TEST(CoreMotionText, ErrorTableWithItsPrefixAndTheCommonFallBack) {
    struct {
        int32_t code;
        int32_t result;
        const char* text;
    } cases[] = {
        {65536, 0, "CoreMotionApi Error: Parameter settings invalid."},
        {65547, 0, "CoreMotionApi Error: Acyclic status could not be obtained."},
        {65616, 0, "CoreMotionApi Error: Wait operation timed out due to time out period elapsing."},
        {65630, 0,
         "CoreMotionApi Error: Currently processing override. Additional overrides can occur "
         "after smoothing is complete."},
        {65665, 0,
         "CoreMotionApi Error: One or more points do not have a greater time than the previous "
         "point."},
        {1547, 0, "ZYRAApi Error: Axis is out of range."},
        {301, 0, "QX Error: Device is null (device must be created)."},
        {0, 0, "No error."},
        {65666, 1577, "ZYRAApi Error: Error string not defined for this error code."},
    };
    for (const auto& c : cases) {
        char16_t wide[256];
        EXPECT_EQ(c.result, CoreMotion::ErrorToString(c.code, wide, 256)) << c.code;
        EXPECT_EQ(std::u16string(c.text, c.text + std::strlen(c.text)), std::u16string(wide));
        char text[256] = "untouched";
        EXPECT_EQ(c.result, CoreMotion::ErrorToString(c.code, text, sizeof text)) << c.code;
        // The narrow form copies the text only when the wide one succeeded.
        EXPECT_STREQ(c.result == 0 ? c.text : "untouched", text);
    }
    // Every code of the block has its own message.
    for (int32_t code = 65536; code <= 65665; ++code) {
        char text[256];
        ASSERT_EQ(0, CoreMotion::ErrorToString(code, text, sizeof text)) << code;
        EXPECT_EQ(0, std::strncmp(text, "CoreMotionApi Error: ", 21)) << code;
        EXPECT_GT(std::strlen(text), 25u) << code;
    }
    char small[10];
    // A 10-byte buffer gets the first nine characters plus the terminator, and the call returns
    // 1578 rather than 0.
    EXPECT_EQ(1578, CoreMotion::ErrorToString(65536, small, sizeof small));
    EXPECT_STREQ("CoreMotio", small);
    // A null buffer gets 1556 and a zero size gets 1555, each checked with an otherwise valid
    // code.
    EXPECT_EQ(1556, CoreMotion::ErrorToString(65536, static_cast<char*>(nullptr), 10));
    EXPECT_EQ(1555, CoreMotion::ErrorToString(65536, small, 0));
}

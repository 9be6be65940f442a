// Module 10's status end to end: the engine run in-process with its cycles
// driven by the test, the move started with a command record built by hand,
// and the status read back cycle by cycle through the native client
// (CoreMotion::GetStatus), with the flag bytes checked once more at their
// documented offsets in the raw images the client reads.
//
// The move: axis 3 from 0 to 2 u, trapezoidal at 100 u/s with 10000 u/s^2 up
// and down, 1 ms cycles: 10 cycles of acceleration (0.5 u), 10 of cruise
// (1 u), 10 of deceleration (0.5 u); 30 ms, 30 cycles. After cycle k the
// profile time is k ms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "coremotion_records.h"
#include "coremotion/module.h"
#include "engine.h"
#include "le.h"
#include "qxdll.h"
#include "standard_modules.h"
#include "test_engine.h"
#include "test_support.h"
#include "zyraApi/CoreMotion.h"

namespace zyra::test {
namespace {

using namespace cm;
using engine::CoreMotionModule;

constexpr QxApiVersion kVersion{3, 6, 0, 0};
constexpr uint32_t kAxis = 3;
constexpr int kCycles = 30;

// The documented acyclic block of an axis: 8 + 56 i in the region; the eight
// position flags from 13, then accFlag at 21, decFlag at 22, and the delay
// between distribution end and delayed position set at 48.
constexpr uint32_t kRegionAxes = 8, kAcyclicBlock = 56;
constexpr uint32_t kInPosFlags = 13;  // inPos..inPos5, cmdDistributionEnd, posSet, delayedPosSet
constexpr uint32_t kAccFlag = 21, kDecFlag = 22, kDistEndDelayDiff = 48;
// The channel image: axis block i at 48 + 456 i; profileCompletedDistance at
// 280 of the block.
constexpr uint32_t kImageAxes = 48, kAxisBlock = 456, kProfileCompletedDistance = 280;

enum class Phase { Acc, Cruise, Dec, Done };

// What the profile is doing at the time of cycle k: the state at t = k ms
// belongs to the phase that starts there (a phase boundary shows the next
// phase), and the last cycle lands on the target.
Phase phaseAt(int k) {
    if (k >= kCycles) return Phase::Done;
    if (k >= 20) return Phase::Dec;
    if (k >= 10) return Phase::Cruise;
    return Phase::Acc;
}

// Position [u], velocity [u/s], acceleration [u/s^2] after cycle k.
struct Kinematics {
    double pos, vel, acc;
};
Kinematics expectedAt(int k) {
    const double t = k * 1e-3;
    switch (phaseAt(k)) {
        case Phase::Acc: return {0.5 * 10000 * t * t, 10000 * t, 10000};
        case Phase::Cruise: return {0.5 + 100 * (t - 0.010), 100, 0};
        case Phase::Dec: {
            const double d = t - 0.020;
            return {1.5 + 100 * d - 0.5 * 10000 * d * d, 100 - 10000 * d, -10000};
        }
        case Phase::Done: break;
    }
    return {2.0, 0, 0};
}

class CoreMotionStatusClient : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = std::make_unique<TestEngine>("cmc");
        engine::registerStandardModules(engine_->engine(), {/*manualMotion=*/true});
        module_ = static_cast<CoreMotionModule*>(
            engine_->engine().module(CoreMotionModule::kModuleId));
        ASSERT_TRUE(engine_->start());
        module_->runCycles(1);
        ASSERT_EQ(qxdll_CreateDevice(&h_, u"status client test", 1, 0), 0);
        core_ = std::make_unique<zyraApi::CoreMotion>();
        ASSERT_TRUE(core_->IsDeviceValid());
        status_ = std::make_unique<zyraApi::CoreMotionStatus>();
    }

    void TearDown() override {
        core_.reset();
        if (h_) qxdll_CloseDevice(&h_, 0);
        engine_.reset();  // stops it; its namespace must be left empty
    }

    int32_t send(uint32_t cmd, const Bytes& in) {
        return qxdll_SendCommand(h_, 10, cmd, in.data(), static_cast<uint32_t>(in.size()), nullptr, 0,
                                 0, &kVersion);
    }

    const zyraApi::CoreMotionAxisStatus& read(uint32_t axis) {
        EXPECT_EQ(core_->GetStatus(status_.get()), 0);
        return status_->axesStatus[axis];
    }

    // The acyclic block and the channel block of an axis, as the client reads them.
    void rawBlocks(uint32_t axis, const uint8_t** acyclic, const uint8_t** block) {
        const uint8_t* image = nullptr;
        const uint8_t* region = nullptr;
        ASSERT_EQ(core_->ReadStatusImages(&image, &region), 0);
        *acyclic = region + kRegionAxes + kAcyclicBlock * axis;
        *block = image + kImageAxes + kAxisBlock * axis;
    }

    std::unique_ptr<TestEngine> engine_;
    CoreMotionModule* module_ = nullptr;
    uint64_t h_ = 0;
    std::unique_ptr<zyraApi::CoreMotion> core_;
    std::unique_ptr<zyraApi::CoreMotionStatus> status_;
};

// Every flag and profile value of a known move, at every cycle of it; the
// neighbouring axes stay at rest throughout.
TEST_F(CoreMotionStatusClient, EveryFlagAndProfileValueOfAMoveAtItsCycle) {
    Bytes on = mask({kAxis}, 1);
    on[16] = 1;
    ASSERT_EQ(send(6, on), 0);
    module_->runCycles(1);
    {
        const auto& s = read(kAxis);
        ASSERT_TRUE(s.servoOn);
        EXPECT_TRUE(s.inPos && s.inPos2 && s.inPos3 && s.inPos4 && s.inPos5);
        EXPECT_TRUE(s.posSet && s.delayedPosSet && s.cmdDistributionEnd && s.motionComplete);
        EXPECT_FALSE(s.accFlag || s.decFlag);
    }

    ASSERT_EQ(send(99, posRecord({{kAxis, 2.0, trapezoid(100, 10000, 10000)}})), 0);
    int accCycles = 0, decCycles = 0;
    for (int k = 1; k <= kCycles + 2; ++k) {
        module_->runCycles(1);
        SCOPED_TRACE("cycle " + std::to_string(k));
        const zyraApi::CoreMotionAxisStatus s = read(kAxis);
        const Phase phase = phaseAt(k);
        const Kinematics x = expectedAt(k);
        const bool done = phase == Phase::Done;
        const int t = k < kCycles ? k : kCycles;  // profile time [ms]

        EXPECT_EQ(s.opState, done ? zyraApi::OperationState::Idle : zyraApi::OperationState::Pos);
        EXPECT_NEAR(s.posCmd, x.pos, 1e-9);
        EXPECT_NEAR(s.actualPos, x.pos, 1e-9);
        EXPECT_NEAR(s.velocityCmd, x.vel, 1e-6);
        EXPECT_NEAR(s.cmdAcc, x.acc, 1e-6);

        EXPECT_EQ(s.accFlag, phase == Phase::Acc);
        EXPECT_EQ(s.decFlag, phase == Phase::Dec);
        for (bool flag : {s.inPos, s.inPos2, s.inPos3, s.inPos4, s.inPos5, s.posSet,
                          s.delayedPosSet, s.cmdDistributionEnd, s.motionComplete}) {
            EXPECT_EQ(flag, done);
        }
        EXPECT_EQ(s.cmdDistributionEndDelayedPosSetDiff, 0u);
        EXPECT_TRUE(s.commandReady);
        EXPECT_FALSE(s.waitingForTrigger);

        EXPECT_NEAR(s.profileTotalMilliseconds, 30.0, 1e-9);
        EXPECT_NEAR(s.profileAccMilliseconds, 10.0, 1e-9);
        EXPECT_NEAR(s.profileCruiseMilliseconds, 10.0, 1e-9);
        EXPECT_NEAR(s.profileDecMilliseconds, 10.0, 1e-9);
        EXPECT_NEAR(s.profileCompletedMilliseconds, t, 1e-9);
        EXPECT_NEAR(s.profileRemainingMilliseconds, kCycles - t, 1e-9);
        EXPECT_EQ(s.profileTargetPos, 2.0);
        EXPECT_NEAR(s.profileTotalDistance, 2.0, 1e-9);
        EXPECT_NEAR(s.profileCompletedDistance, x.pos, 1e-9);
        EXPECT_NEAR(s.profileRemainingDistance, 2.0 - x.pos, 1e-9);
        accCycles += s.accFlag;
        decCycles += s.decFlag;

        // The same flags at their documented bytes.
        const uint8_t* acyclic = nullptr;
        const uint8_t* block = nullptr;
        rawBlocks(kAxis, &acyclic, &block);
        for (uint32_t f = 0; f < 8; ++f) EXPECT_EQ(acyclic[kInPosFlags + f], done ? 1 : 0) << f;
        EXPECT_EQ(acyclic[kAccFlag], phase == Phase::Acc ? 1 : 0);
        EXPECT_EQ(acyclic[kDecFlag], phase == Phase::Dec ? 1 : 0);
        EXPECT_EQ(le::getU32(acyclic + kDistEndDelayDiff), 0u);
        EXPECT_NEAR(le::getF64(block + kProfileCompletedDistance), x.pos, 1e-9);

        // The blocks on either side are untouched by the move.
        for (uint32_t other : {kAxis - 1, kAxis + 1}) {
            const auto& n = status_->axesStatus[other];
            EXPECT_TRUE(n.inPos && n.inPos5 && n.posSet && n.delayedPosSet) << other;
            EXPECT_FALSE(n.accFlag || n.decFlag) << other;
            EXPECT_EQ(n.profileCompletedDistance, 0.0) << other;
        }
    }
    EXPECT_EQ(accCycles, 10 - 1);  // cycles 1..9: cycle 10 already cruises
    EXPECT_EQ(decCycles, 10);      // cycles 20..29
}

}  // namespace
}  // namespace zyra::test

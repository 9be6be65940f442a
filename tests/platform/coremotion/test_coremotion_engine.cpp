// Module 10 (core motion) of the simulated engine, run in-process in its own
// namespace with its cycles driven by the test (manual cycles), spoken to
// through the real device library: command records built by hand, status read
// from the published image and the acyclic region.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "coremotion_records.h"
#include "engine.h"
#include "le.h"
#include "coremotion/module.h"
#include "qxdll.h"
#include "standard_modules.h"
#include "test_engine.h"
#include "test_support.h"

namespace zyra::test {
namespace {

using namespace cm;
using engine::CoreMotionModule;

// The API version sent with every call. The version command answers with these same four numbers:
// 3, 6, 0 and 0.
constexpr QxApiVersion kVersion{3, 6, 0, 0};
// What the wait poll returns while the device's wait has not been signalled. Once it has been, the
// poll returns 0 and writes the wait's code.
constexpr int32_t kWaitNotSet = 330;

// The values of an axis's opState in the status image, as these tests read them.
enum : int32_t { Idle = 0, Pos = 1, Jog = 2, Stop = 6 };

class CoreMotionEngine : public ::testing::Test {
protected:
    // The order matters. Modules are registered with manual motion, so cycles run only through
    // runCycles. One cycle after start publishes a first status image before the device and its
    // status channel exist. The acyclic region is opened by name from the running engine. An
    // ASSERT that fails leaves the later members at zero, and TearDown checks for that.
    void SetUp() override {
        engine_ = std::make_unique<TestEngine>("cm");
        engine::registerStandardModules(engine_->engine(), {/*manualMotion=*/true});
        module_ = static_cast<CoreMotionModule*>(
            engine_->engine().module(CoreMotionModule::kModuleId));
        ASSERT_TRUE(engine_->start());
        module_->runCycles(1);
        ASSERT_EQ(qxdll_CreateDevice(&h_, u"core motion test", 1, 0), 0);
        ASSERT_EQ(qxdll_GetDeviceId(h_, &dev_), 0);
        // The size asked for, 58416, is the 48-byte header plus 128 axes of 456 bytes each (48 +
        // 128 × 456): the layout that axis() indexes into.
        ASSERT_EQ(qxdll_RequestStatusChannel(h_, 10, 0, 58416, 4, 1, &channel_, &kVersion), 0);
        void* address = nullptr;
        // In the acyclic area, byte 0 shows the emergency stop and the int32 at offset 4 its
        // level. Each axis then has 56 bytes from offset 8.
        region_ = qxdll_RtOpenSharedMemory(2, u"ZYRA_CE_AcyclicStatus", &address);
        ASSERT_NE(region_, 0u);
        acyclic_ = static_cast<const uint8_t*>(address);
    }

    void TearDown() override {
        // Handles are released in the reverse order of SetUp, and only those that were obtained. A
        // zero region or device handle means SetUp stopped before that point.
        if (region_) qxdll_RtCloseHandle(region_);
        if (h_) {
            qxdll_FreeStatusChannelEx(h_, channel_, 1);
            qxdll_CloseDevice(&h_, 0);
        }
        engine_.reset();  // stops it; its namespace must be left empty
    }

    // An empty input goes out as a null pointer with size 0, and the output buffer is optional.
    // Returns the command's code: 0 when it was taken, otherwise the refusal code the tests
    // compare against.
    int32_t send(uint32_t cmd, const Bytes& in, uint8_t* out = nullptr, uint32_t outSize = 0) {
        return qxdll_SendCommand(h_, 10, cmd, in.empty() ? nullptr : in.data(),
                                 static_cast<uint32_t>(in.size()), out, outSize, 0, &kVersion);
    }

    const uint8_t* image() {
        const void* data = nullptr;
        // Each call fetches the status pointer anew. The tests therefore call axis() again after
        // running cycles rather than keep an older view.
        EXPECT_EQ(qxdll_GetStatus(h_, channel_, &data, 0, &kVersion), 0);
        return static_cast<const uint8_t*>(data);
    }

    // Axis i's block in each area. For axis 3: image + 48 + 1368 = image + 1416, and acyclic + 8 +
    // 168 = acyclic + 176.
    AxisView axis(uint32_t i) { return AxisView{image() + 48 + 456 * i, acyclic_ + 8 + 56 * i}; }

    void servoOn(std::initializer_list<uint32_t> axes) {
        // Command 6 takes a 16-byte axis mask plus a byte at offset 16. Set to 1, that byte
        // switches the servo on; left at 0, it switches it off, as the alarm test does. The 16
        // bytes alone are refused with 1555.
        Bytes m = mask(axes, 1);
        m[16] = 1;
        ASSERT_EQ(send(6, m), 0);
    }
    void servoOnAll() {
        // All 128 bits set: 16 bytes of 0xFF.
        Bytes m(17, 0xFF);
        m[16] = 1;
        ASSERT_EQ(send(6, m), 0);
    }

    // A timeout of 0 polls without blocking, so the tests can check the wait between cycles.
    int32_t waitEvent(int32_t* code) { return qxdll_WaitForDeviceWaitEvent(h_, 0, code); }

    /* Runs cycles (at least one, so the status shows the last command) until
     * pred holds, at most limit; how many ran. */
    template <class Pred>
    uint32_t runUntil(Pred pred, uint32_t limit = 100000) {
        // The do/while runs at least one cycle even when pred already holds, so the status always
        // reflects the last command. The count includes the cycle in which pred became true. If
        // pred never holds, the count is limit and nothing fails here, so callers that need the
        // condition must check it. Example: pred true after the first cycle gives 1.
        uint32_t n = 0;
        do {
            module_->runCycles(1);
            ++n;
        } while (!pred() && n < limit);
        return n;
    }
    uint32_t runUntilIdle(uint32_t a, uint32_t limit = 100000) {
        // Even an axis that is already idle costs one cycle here.
        return runUntil([&] { return axis(a).opState() == Idle; }, limit);
    }

    // Owned by the engine inside engine_; only valid until TearDown resets it.
    CoreMotionModule* module_ = nullptr;
    std::unique_ptr<TestEngine> engine_;
    // 0 means no device was created; TearDown relies on that.
    uint64_t h_ = 0;
    int32_t dev_ = -1;
    int32_t channel_ = -1;
    uint64_t region_ = 0;
    const uint8_t* acyclic_ = nullptr;
};

// 1000 u/s with 10000 u/s² up and down: 100 ms and 50 u to reach speed, and as many to stop. A 200
// u move is therefore 100 ms up, 100 ms cruising over the middle 100 u and 100 ms down, 300 ms in
// all with 1 ms cycles.
const Prof kTrap = trapezoid(1000, 10000, 10000);

TEST_F(CoreMotionEngine, AnswersVersionAndPublishesTheStatusHeader) {
    uint8_t out[16] = {};
    // The version answer fills 16 bytes: four int32s.
    ASSERT_EQ(send(0, {}, out, sizeof out), 0);
    EXPECT_EQ(le::getI32(out + 0), 3);
    EXPECT_EQ(le::getI32(out + 4), 6);
    EXPECT_EQ(le::getI32(out + 8), 0);
    EXPECT_EQ(le::getI32(out + 12), 0);
    // A 15-byte output buffer gets 1578, and 4 input bytes to a command that takes none get 1555.
    // Command 200 is refused here with 304, while the spawned engine, started with test hooks set,
    // takes it.
    EXPECT_EQ(send(0, {}, out, 15), 1578);
    EXPECT_EQ(send(0, Bytes(4, 0), out, 16), 1555);
    EXPECT_EQ(send(200, {}), 304);

    module_->runCycles(5);
    const uint8_t* img = image();
    // The int64 at offset 32 counts cycles, so 3 more cycles add exactly 3.
    EXPECT_EQ(le::getI32(img + 4), 1);  // Running
    EXPECT_EQ(le::getI32(img + 12), 1);
    EXPECT_EQ(le::getF64(img + 16), 1.0);
    const int64_t counter = le::getI64(img + 32);
    module_->runCycles(3);
    EXPECT_EQ(le::getI64(image() + 32), counter + 3);
    EXPECT_EQ(acyclic_[0], 0);

    for (uint32_t i : {0u, 64u, 127u}) {
        EXPECT_FALSE(axis(i).servoOffline());
        EXPECT_FALSE(axis(i).servoOn());
        EXPECT_EQ(axis(i).opState(), Idle);
        EXPECT_TRUE(axis(i).inPos());
        EXPECT_TRUE(axis(i).motionComplete());
    }
    // Axis 5 taken offline refuses both servo on and a move with 65621, while axis 4 next to it
    // still takes servo on.
    module_->setOffline(5, true);
    module_->runCycles(1);
    EXPECT_TRUE(axis(5).servoOffline());
    EXPECT_FALSE(axis(4).servoOffline());
    servoOn({4});
    Bytes m = mask({5}, 1);
    m[16] = 1;
    EXPECT_EQ(send(6, m), 65621);
    EXPECT_EQ(send(99, posRecord({{5, 10, kTrap}})), 65621);
}

TEST_F(CoreMotionEngine, TrapezoidalMoveReachesItsTargetAndSignalsTheWait) {
    servoOn({0});
    module_->runCycles(1);
    // The servo state shows only after a cycle has run.
    EXPECT_TRUE(axis(0).servoOn());
    EXPECT_TRUE(axis(0).commandReady());
    ASSERT_EQ(send(99, posRecord({{0, 200.0, kTrap}})), 0);
    module_->runCycles(3);
    AxisView a = axis(0);
    EXPECT_EQ(a.opState(), Pos);
    EXPECT_EQ(a.detailOpState(), 200);
    EXPECT_TRUE(a.accFlag());
    EXPECT_FALSE(a.decFlag());
    EXPECT_FALSE(a.inPos());
    EXPECT_FALSE(a.cmdDistributionEnd());
    EXPECT_GT(a.posCmd(), 0.0);
    // The simulated drive follows the command exactly, so the actual position and velocity equal
    // the commanded ones here.
    EXPECT_EQ(a.posCmd(), a.actualPos());
    EXPECT_EQ(a.velocityCmd(), a.actualVelocity());
    EXPECT_NEAR(a.velocityCmd(), 30.0, 1e-6);  // 3 cycles at 10000 u/s^2
    EXPECT_NEAR(a.cmdAcc(), 10000.0, 1e-6);
    // Each phase of kTrap's 200 u move takes about 100 ms. Completed time is 3 ms after 3
    // one-millisecond cycles.
    EXPECT_NEAR(a.profileAccMs(), 100.0, 1.0);
    EXPECT_NEAR(a.profileCruiseMs(), 100.0, 1.0);
    EXPECT_NEAR(a.profileDecMs(), 100.0, 1.0);
    EXPECT_NEAR(a.profileTotalMs(), 300.0, 2.0);
    EXPECT_EQ(a.profileTargetPos(), 200.0);
    EXPECT_NEAR(a.profileTotalDistance(), 200.0, 1e-9);
    EXPECT_NEAR(a.profileCompletedMs(), 3.0, 1e-9);

    ASSERT_EQ(send(114, waitRecord({0}, dev_)), 0);
    int32_t code = -1;
    // The wait was registered while the axis still moves, so it is not yet set.
    EXPECT_EQ(waitEvent(&code), kWaitNotSet);
    // The predicate polls the wait after each cycle. Three cycles had already run, so cycles + 3
    // is the whole profile of about 300 ms.
    const uint32_t cycles = runUntil([&] { return waitEvent(&code) == 0; }, 2000);
    EXPECT_NEAR(cycles + 3.0, 300.0, 2.0);
    EXPECT_EQ(code, 0);
    a = axis(0);
    // The end position is exact, not approximate.
    EXPECT_EQ(a.posCmd(), 200.0);
    EXPECT_EQ(a.actualPos(), 200.0);
    EXPECT_EQ(a.velocityCmd(), 0.0);
    EXPECT_EQ(a.opState(), Idle);
    EXPECT_EQ(a.detailOpState(), 0);
    EXPECT_TRUE(a.inPos());
    EXPECT_TRUE(a.posSet());
    EXPECT_TRUE(a.cmdDistributionEnd());
    EXPECT_TRUE(a.motionComplete());
    EXPECT_NEAR(a.profileRemainingMs(), 0.0, 1e-9);

    // A relative move from there, then a wait on idle axes signals at once.
    ASSERT_EQ(send(99, posRecord({{0, -50.0, kTrap, 1}})), 0);
    // An entry's fourth field of 1 makes the move relative: 200 + (-50) = 150, visible as the
    // target after one cycle.
    module_->runCycles(1);
    EXPECT_EQ(axis(0).profileTargetPos(), 150.0);
    runUntilIdle(0);
    EXPECT_EQ(axis(0).posCmd(), 150.0);
    ASSERT_EQ(send(114, waitRecord({0}, dev_)), 0);
    // On axes that are already idle, the wait is set at once, without a cycle.
    EXPECT_EQ(waitEvent(&code), 0);
}

TEST_F(CoreMotionEngine, RefusesMotionOnAxesInTheWrongState) {
    // The codes: 65556 for servo off, 65578 for axis 128 (beyond 0 to 127), 1549 for the same axis
    // twice. A record with one refused entry is refused whole.
    EXPECT_EQ(send(99, posRecord({{1, 10, kTrap}})), 65556);  // servo off
    servoOn({1, 2});
    EXPECT_EQ(send(99, posRecord({{128, 10, kTrap}})), 65578);
    EXPECT_EQ(send(99, posRecord({{1, 10, kTrap}, {1, 20, kTrap}})), 1549);
    EXPECT_EQ(send(99, posRecord({{1, 10, kTrap}, {3, 20, kTrap}})), 65556);
    // Nothing of a refused command starts.
    module_->runCycles(2);
    EXPECT_EQ(axis(1).opState(), Idle);

    Prof bad = kTrap;
    bad.velocity = 0;
    // Profile checks: velocity 0 gets 65607. Type 45 gets 65617; the planner test below runs types
    // 0 through 44. A NaN acceleration gets 65579.
    EXPECT_EQ(send(99, posRecord({{1, 10, bad}})), 65607);
    bad = kTrap;
    bad.type = 45;
    EXPECT_EQ(send(99, posRecord({{1, 10, bad}})), 65617);
    bad = kTrap;
    bad.acc = std::nan("");
    EXPECT_EQ(send(99, posRecord({{1, 10, bad}})), 65579);

    // Refusals across states: a jogging axis refuses a move (65557), a moving axis refuses a jog
    // (65559), command 117 is refused on an axis in a move (65564), and a resume of an axis that
    // is not paused is refused (65577).
    ASSERT_EQ(send(105, jogRecord({{2, kTrap}})), 0);
    module_->runCycles(2);
    EXPECT_EQ(axis(2).opState(), Jog);
    EXPECT_EQ(send(99, posRecord({{2, 10, kTrap}})), 65557);
    ASSERT_EQ(send(99, posRecord({{1, 100, kTrap}})), 0);
    EXPECT_EQ(send(105, jogRecord({{1, kTrap}})), 65559);
    EXPECT_EQ(send(117, posRecord({{1, 10, kTrap}})), 65564);
    EXPECT_EQ(send(113, axisList({1})), 65577);

    // Command mode: only position mode moves; the mode is refused while moving.
    Bytes modeRecord = mask({1});
    // The mode record is the 16-byte mask plus an int32 mode at offset 16: 20 bytes.
    modeRecord.resize(20, 0);
    le::putI32(modeRecord.data() + 16, 1);
    // A mode change on moving axis 1 gets 65557, the same code as a move on a jogging axis. Mode 3
    // gets 65659.
    EXPECT_EQ(send(9, modeRecord), 65557);
    le::putI32(modeRecord.data() + 16, 3);
    EXPECT_EQ(send(9, modeRecord), 65659);
    servoOn({5});
    Bytes mode5 = mask({5});
    mode5.resize(20, 0);
    le::putI32(mode5.data() + 16, 1);
    // Idle axis 5 takes mode 1. Command 10, given an int32 axis number, returns its mode in 4
    // bytes. The feedback shows after a cycle, and after that a move is refused with 65571.
    ASSERT_EQ(send(9, mode5), 0);
    uint8_t out[4] = {};
    Bytes axis5(4, 0);
    le::putI32(axis5.data(), 5);
    ASSERT_EQ(send(10, axis5, out, 4), 0);
    EXPECT_EQ(le::getI32(out), 1);
    module_->runCycles(1);
    EXPECT_EQ(axis(5).commandModeFeedback(), 1);
    EXPECT_EQ(axis(5).commandMode(), 1);
    EXPECT_EQ(send(99, posRecord({{5, 10, kTrap}})), 65571);
}

TEST_F(CoreMotionEngine, PauseAndResumeReachTheOriginalTarget) {
    servoOn({3});
    ASSERT_EQ(send(99, posRecord({{3, 1000.0, kTrap}})), 0);
    // 300 cycles into a 1000 u move: 100 ms up, then 200 ms at speed.
    module_->runCycles(300);
    const double before = axis(3).posCmd();
    ASSERT_EQ(send(112, axisList({3})), 0);
    // The paused flag shows after one cycle. The axis then ramps down until its velocity is 0.
    module_->runCycles(1);
    EXPECT_TRUE(axis(3).motionPaused());
    runUntil([&] { return axis(3).velocityCmd() == 0.0; }, 1000);
    const double paused = axis(3).posCmd();
    EXPECT_GT(paused, before);
    EXPECT_LT(paused, 1000.0);
    // Held for 50 cycles, the axis neither moves nor leaves Pos.
    module_->runCycles(50);
    EXPECT_EQ(axis(3).posCmd(), paused);
    EXPECT_EQ(axis(3).opState(), Pos);
    EXPECT_TRUE(axis(3).motionPaused());
    ASSERT_EQ(send(114, waitRecord({3}, dev_)), 0);
    int32_t code = -1;
    EXPECT_EQ(waitEvent(&code), kWaitNotSet);  // paused is not idle

    ASSERT_EQ(send(113, axisList({3})), 0);
    module_->runCycles(1);
    EXPECT_FALSE(axis(3).motionPaused());
    runUntilIdle(3);
    // The resume ends exactly at the original target.
    EXPECT_EQ(axis(3).posCmd(), 1000.0);
    EXPECT_EQ(waitEvent(&code), 0);
    EXPECT_EQ(code, 0);
    // A pause on an idle axis gets 65563.
    EXPECT_EQ(send(112, axisList({3})), 65563);  // nothing to pause
}

TEST_F(CoreMotionEngine, PausedAxisReportsTheDistanceAndTimeItHasLeft) {
    servoOn({3});
    ASSERT_EQ(send(99, posRecord({{3, 1000.0, kTrap}})), 0);
    module_->runCycles(300);
    ASSERT_EQ(send(112, axisList({3})), 0);
    // While it ramps down and at rest: the way to the target.
    for (uint32_t cycles : {1u, 60u, 200u}) {
        module_->runCycles(cycles);
        ASSERT_TRUE(axis(3).motionPaused());
        EXPECT_NEAR(axis(3).profileRemainingDistance(), 1000.0 - axis(3).posCmd(), 1e-9) << cycles;
        EXPECT_GT(axis(3).profileRemainingDistance(), 100.0) << cycles;
    }
    // At rest, the time is that of a trapezoid from rest: d / v + v / a.
    const double left = 1000.0 - axis(3).posCmd();
    const double leftMs = axis(3).profileRemainingMs();
    EXPECT_NEAR(leftMs, left + 100.0, 1.0);
    // ...which is what the resume then takes.
    ASSERT_EQ(send(113, axisList({3})), 0);
    module_->runCycles(1);
    // The resume plans exactly that profile. Its total equals leftMs, and after its first cycle 1
    // ms less remains.
    EXPECT_NEAR(axis(3).profileTotalMs(), leftMs, 1e-9);
    EXPECT_NEAR(axis(3).profileRemainingMs(), leftMs - 1.0, 1e-9);

    // A new target given while paused is what is left.
    module_->runCycles(10);
    // Paused again 10 cycles into the resume and brought to rest, then given target 1500 (kind 0).
    // The remaining distance and time are recomputed from there as d and d + 100 ms.
    ASSERT_EQ(send(112, axisList({3})), 0);
    runUntil([&] { return axis(3).velocityCmd() == 0.0; }, 2000);
    ASSERT_EQ(send(116, posRecord({{3, 1500.0, kTrap, 0}})), 0);
    module_->runCycles(1);
    EXPECT_NEAR(axis(3).profileRemainingDistance(), 1500.0 - axis(3).posCmd(), 1e-9);
    EXPECT_NEAR(axis(3).profileRemainingMs(), 1500.0 - axis(3).posCmd() + 100.0, 1.0);

    // A start that waits until axis 3 has ended its move (remaining distance
    // 0) keeps waiting while axis 3 is paused, and starts once it arrived.
    servoOn({4});
    // Trigger {3, 1, 0.0}: axis 3's remaining distance is at most 0. 200 cycles of the pause pass
    // without it firing.
    ASSERT_EQ(send(99, posRecord({{4, 10.0, kTrap}}, {{3, 1, 0.0}})), 0);
    module_->runCycles(200);
    EXPECT_TRUE(axis(4).waitingForTrigger());
    ASSERT_EQ(send(113, axisList({3})), 0);
    runUntilIdle(3);
    EXPECT_EQ(axis(3).posCmd(), 1500.0);
    runUntilIdle(4);
    EXPECT_EQ(axis(4).posCmd(), 10.0);
}

TEST_F(CoreMotionEngine, VelocityOverrideChangesTheVelocityMidMove) {
    servoOn({7});
    ASSERT_EQ(send(99, posRecord({{7, 2000.0, kTrap}})), 0);
    // After 400 cycles the axis is 100 ms past its ramp, at 1000 u/s.
    module_->runCycles(400);
    EXPECT_NEAR(axis(7).velocityCmd(), 1000.0, 1e-9);
    Prof slower = kTrap;
    slower.velocity = 500;
    // A velocity override leaves the target at 2000; the axis settles at 500 within the next 200
    // cycles.
    ASSERT_EQ(send(116, posRecord({{7, 0.0, slower, 2}})), 0);  // kind 2: velocity
    module_->runCycles(200);
    EXPECT_NEAR(axis(7).velocityCmd(), 500.0, 1e-9);
    EXPECT_EQ(axis(7).profileTargetPos(), 2000.0);
    runUntilIdle(7);
    EXPECT_EQ(axis(7).posCmd(), 2000.0);

    // Override of the target (kind 0) and refusals.
    ASSERT_EQ(send(99, posRecord({{7, 0.0, kTrap}})), 0);
    module_->runCycles(100);
    // A kind 0 override mid-move, on the way to 0, replaces the target with 1500.
    ASSERT_EQ(send(116, posRecord({{7, 1500.0, kTrap, 0}})), 0);
    runUntilIdle(7);
    EXPECT_EQ(axis(7).posCmd(), 1500.0);
    // On the now idle axis, kind 0 gets 65558 and kind 2 gets 65563, the same code as a pause with
    // nothing to pause.
    EXPECT_EQ(send(116, posRecord({{7, 10.0, kTrap, 0}})), 65558);
    EXPECT_EQ(send(116, posRecord({{7, 10.0, kTrap, 2}})), 65563);
}

TEST_F(CoreMotionEngine, OtherOverridesReplanFromTheCurrentState) {
    servoOn({7});
    ASSERT_EQ(send(99, posRecord({{7, 1000.0, kTrap}})), 0);
    module_->runCycles(20);
    Prof gentle = kTrap;
    gentle.acc = 2000;
    // At 20 cycles the axis is still accelerating (200 u/s), so the new acceleration shows as
    // cmdAcc after one cycle.
    ASSERT_EQ(send(116, posRecord({{7, 0, gentle, 3}})), 0);  // acceleration
    module_->runCycles(1);
    EXPECT_NEAR(axis(7).cmdAcc(), 2000.0, 1e-6);
    gentle.dec = 2500;
    ASSERT_EQ(send(116, posRecord({{7, 0, gentle, 4}})), 0);  // deceleration
    // Kinds 4 and 1 go in back to back. Kind 1's value is a distance from where the move started,
    // here 0, so the target becomes 600.
    ASSERT_EQ(send(116, posRecord({{7, 600.0, kTrap, 1}})), 0);  // distance from the start
    module_->runCycles(1);
    EXPECT_EQ(axis(7).profileTargetPos(), 600.0);
    // Paused: the whole new profile waits for the resume.
    ASSERT_EQ(send(112, axisList({7})), 0);
    runUntil([&] { return axis(7).velocityCmd() == 0.0; }, 2000);
    Prof fast = trapezoid(3000, 30000, 30000);
    // Kind 7 replaces the whole profile. While the axis is paused, its velocity stays 0 for 5
    // cycles.
    ASSERT_EQ(send(116, posRecord({{7, 0, fast, 7}})), 0);
    module_->runCycles(5);
    EXPECT_EQ(axis(7).velocityCmd(), 0.0);
    ASSERT_EQ(send(113, axisList({7})), 0);
    module_->runCycles(5);
    // The new profile's acceleration (whole cycles may lower it a little).
    EXPECT_GT(axis(7).cmdAcc(), 25000.0);
    EXPECT_LE(axis(7).cmdAcc(), 30000.0 + 1e-6);
    runUntilIdle(7);
    EXPECT_EQ(axis(7).posCmd(), 600.0);
    Prof bad = kTrap;
    bad.acc = -1;
    ASSERT_EQ(send(99, posRecord({{7, 0.0, kTrap}})), 0);
    // A negative acceleration in an override gets 65604. Kind 8 gets 1555.
    EXPECT_EQ(send(116, posRecord({{7, 0, bad, 3}})), 65604);
    Bytes kind8 = posRecord({{7, 0, kTrap, 8}});
    EXPECT_EQ(send(116, kind8), 1555);
}

TEST_F(CoreMotionEngine, EmergencyStopStopsEveryAxisAndRefusesMotionUntilReleased) {
    servoOn({0, 1, 2});
    ASSERT_EQ(send(99, posRecord({{0, 500, kTrap}, {1, -500, kTrap}})), 0);
    ASSERT_EQ(send(105, jogRecord({{2, kTrap}})), 0);
    // Axes 0 and 1 are moving and axis 2 is jogging, 150 cycles in, when the stop comes.
    module_->runCycles(150);
    Bytes level(4, 0);
    // Command 2 with level 0 sets acyclic byte 0 to 1 with level 0 at offset 4. Every axis goes to
    // Stop with detail 702 and command ready off.
    ASSERT_EQ(send(2, level), 0);
    module_->runCycles(1);
    EXPECT_EQ(acyclic_[0], 1);
    EXPECT_EQ(le::getI32(acyclic_ + 4), 0);
    for (uint32_t i : {0u, 1u, 2u}) {
        EXPECT_EQ(axis(i).opState(), Stop) << i;
        EXPECT_EQ(axis(i).detailOpState(), 702) << i;
        EXPECT_FALSE(axis(i).commandReady());
    }
    // Each axis ramps down to rest; axis 0 ends short of its 500.
    for (uint32_t i : {0u, 1u, 2u}) runUntilIdle(i, 1000);
    for (uint32_t i : {0u, 1u, 2u}) EXPECT_EQ(axis(i).velocityCmd(), 0.0);
    EXPECT_LT(axis(0).posCmd(), 500.0);
    // While the stop is active, moves and jogs are refused with 65632.
    EXPECT_EQ(send(99, posRecord({{0, 0, kTrap}})), 65632);
    EXPECT_EQ(send(105, jogRecord({{2, kTrap}})), 65632);
    le::putI32(level.data(), 1);
    EXPECT_EQ(send(2, level), 65546);  // Final is higher than Level1
    // Command 3 releases the stop. The flag clears after a cycle, and moves are taken again: axis
    // 0 returns to 0.
    ASSERT_EQ(send(3, {}), 0);
    module_->runCycles(1);
    EXPECT_EQ(acyclic_[0], 0);
    EXPECT_EQ(send(99, posRecord({{0, 0, kTrap}})), 0);
    runUntilIdle(0);
    EXPECT_EQ(axis(0).posCmd(), 0.0);
}

TEST_F(CoreMotionEngine, OneCommandStartsAll128AxesInTheSameCycle) {
    servoOnAll();
    std::vector<PosEntry> entries;
    for (uint32_t i = 0; i < 128; ++i) entries.push_back({i, 100.0 + i, kTrap});
    Bytes record = posRecord(entries);
    // 18436 = a 4-byte count plus 128 entries of 144 bytes.
    ASSERT_EQ(record.size(), 18436u);
    ASSERT_EQ(send(99, record), 0);
    // After one cycle every axis shows 1 ms done and 10 u/s, so all 128 started in the same cycle.
    module_->runCycles(1);
    for (uint32_t i = 0; i < 128; ++i) {
        AxisView a = axis(i);
        EXPECT_EQ(a.opState(), Pos) << i;
        EXPECT_NEAR(a.profileCompletedMs(), 1.0, 1e-9) << i;
        EXPECT_NEAR(a.velocityCmd(), 10.0, 1e-9) << i;
    }
    std::vector<uint32_t> all;
    for (uint32_t i = 0; i < 128; ++i) all.push_back(i);
    // One wait over all 128 axes is set only when every one of them is idle; each then sits
    // exactly at 100 + i.
    ASSERT_EQ(send(114, waitRecord(all, dev_)), 0);
    int32_t code = -1;
    runUntil([&] { return waitEvent(&code) == 0; }, 2000);
    EXPECT_EQ(code, 0);
    for (uint32_t i = 0; i < 128; ++i) EXPECT_EQ(axis(i).posCmd(), 100.0 + i);
}

TEST_F(CoreMotionEngine, RefusesRecordsWhoseCountsPromiseMoreThanTheyHold) {
    servoOn({0});
    Bytes one = posRecord({{0, 10, kTrap}});
    // The u32 count at offset 0 is patched: 2 with one entry gets 1555 (size), while 129, 0 and
    // 0xFFFFFFFF, outside 1 to 128, get 1548.
    le::putU32(one.data(), 2);
    EXPECT_EQ(send(99, one), 1555);
    le::putU32(one.data(), 129);
    EXPECT_EQ(send(99, one), 1548);
    le::putU32(one.data(), 0);
    EXPECT_EQ(send(99, one), 1548);
    le::putU32(one.data(), 0xFFFFFFFFu);
    EXPECT_EQ(send(99, one), 1548);
    // Too short and one byte too long both get 1555.
    EXPECT_EQ(send(99, Bytes(3, 0)), 1555);
    Bytes longer = posRecord({{0, 10, kTrap}});
    longer.push_back(0);
    EXPECT_EQ(send(99, longer), 1555);
    // A trigger kind whose triggers are missing.
    Bytes noTrigger = posRecord({{0, 10, kTrap}});
    // Offset 8, four bytes into the first entry after the count, is set to 1, but no trigger bytes
    // follow.
    le::putU32(noTrigger.data() + 8, 1);
    EXPECT_EQ(send(99, noTrigger), 1555);

    Bytes jog = jogRecord({{0, kTrap}});
    // A jog count of 3 with one entry gets 1555.
    le::putU32(jog.data(), 3);
    EXPECT_EQ(send(105, jog), 1555);
    // For axis-list commands, a count over 128 or of 0 gets 1548, 257 zero bytes get 1555, and
    // axis 200 gets 65578.
    EXPECT_EQ(send(108, axisList({0}, 129)), 1548);
    EXPECT_EQ(send(108, axisList({}, 0)), 1548);
    EXPECT_EQ(send(108, Bytes(257, 0)), 1555);
    EXPECT_EQ(send(108, axisList({200})), 65578);
    // Command 109 with count 200 gets 1548, and a negative deceleration gets 65583. Command 111
    // with a stop time of 0 gets 65592.
    EXPECT_EQ(send(109, axisValueList({{0, 100}}, 200)), 1548);
    EXPECT_EQ(send(109, axisValueList({{0, -1}})), 65583);
    EXPECT_EQ(send(111, axisValueList({{0, 0}})), 65592);
    EXPECT_EQ(send(114, axisList({0})), 1555);  // no device id
    // Command 115 on axis 0 is taken without an output buffer. Patching its u16 at offset 4 to 129
    // gets 1548.
    EXPECT_EQ(send(115, waitConditionRecord(0, {0}, dev_), nullptr, 0), 0);
    Bytes cond = waitConditionRecord(0, {0}, dev_);
    le::putU16(cond.data() + 4, 129);
    EXPECT_EQ(send(115, cond), 1548);
    EXPECT_EQ(send(6, Bytes(16, 0)), 1555);
    // Command 10 without an output buffer gets 1578, the code of the version command with a short
    // output. Axis 999 gets 65578.
    EXPECT_EQ(send(10, Bytes(4, 0xFF), nullptr, 0), 1578);
    Bytes axis999(4, 0);
    le::putI32(axis999.data(), 999);
    uint8_t out[4];
    EXPECT_EQ(send(10, axis999, out, 4), 65578);
    EXPECT_EQ(send(99, posRecordWithEvent({{0, 10, kTrap}}, 9, 41, 1, 0)), 65641);
    // Wait for a device that does not exist.
    EXPECT_EQ(send(114, waitRecord({0}, 77)), 65620);
}

TEST_F(CoreMotionEngine, EveryProfileTypeRunsThroughThePlanner) {
    // Every type from 0 to 44 shares this base profile. Each target lies 100 u past the last, so a
    // type that stopped short would miss its exact target.
    servoOn({10});
    Prof p;
    p.velocity = 1000;
    p.acc = p.dec = 10000;
    p.jerkAcc = p.jerkDec = 200000;
    p.jerkAccRatio = p.jerkDecRatio = 0.5;
    p.accTimeMs = p.decTimeMs = 100;
    p.secondVel = 500;
    p.matMs = 20;
    double target = 0;
    for (int32_t type = 0; type <= 44; ++type) {
        SCOPED_TRACE(type);
        Prof q = p;
        q.type = type;
        // Type 19 starts from startVel rather than from rest.
        if (type == 19) q.startVel = 500;  // constant deceleration from 500 to 0
        target += 100;
        ASSERT_EQ(send(99, posRecord({{10, target, q}})), 0);
        module_->runCycles(1);
        EXPECT_EQ(axis(10).opState(), Pos);
        // Allows up to 10000 cycles, since some types take longer than a trapezoid.
        runUntilIdle(10, 10000);
        EXPECT_EQ(axis(10).posCmd(), target);
        EXPECT_TRUE(axis(10).inPos());
    }
}

TEST_F(CoreMotionEngine, StopsQuickStopsAndTimedStops) {
    servoOn({0, 1, 2, 3});
    for (uint32_t i = 0; i < 4; ++i) ASSERT_EQ(send(105, jogRecord({{i, kTrap}})), 0);
    module_->runCycles(200);
    // All four jogs are at 1000 u/s after 200 cycles.
    for (uint32_t i = 0; i < 4; ++i) EXPECT_NEAR(axis(i).velocityCmd(), 1000.0, 1e-9);

    ASSERT_EQ(send(108, axisList({0})), 0);  // the profile's deceleration: 100 ms
    ASSERT_EQ(send(109, axisValueList({{1, 20000.0}})), 0);  // 50 ms
    ASSERT_EQ(send(110, axisList({2})), 0);
    ASSERT_EQ(send(111, axisValueList({{3, 250.0}})), 0);
    module_->runCycles(1);
    EXPECT_EQ(axis(0).detailOpState(), 700);
    EXPECT_EQ(axis(1).detailOpState(), 700);
    EXPECT_EQ(axis(2).detailOpState(), 701);
    EXPECT_EQ(axis(3).opState(), Stop);
    // The four stops, worked out. 108 uses the profile's 10000 u/s²: 1000²/(2·10000) = 50 u. 109
    // at 20000 u/s² gives 25 u. 110 is the quick stop (detail 701). 111 ramps down linearly over
    // 250 ms, at a mean of 500 u/s: 125 u.
    const double p0 = axis(0).posCmd();
    const double p1 = axis(1).posCmd();
    const double p3 = axis(3).posCmd();
    EXPECT_NEAR(runUntilIdle(0, 1000), 100.0, 2.0);
    EXPECT_NEAR(axis(0).posCmd() - p0, 50.0, 1.5);  // v^2 / 2 dec
    runUntilIdle(1, 1000);
    EXPECT_NEAR(axis(1).posCmd() - p1, 25.0, 1.5);
    runUntilIdle(2, 1000);
    runUntilIdle(3, 1000);
    EXPECT_NEAR(axis(3).posCmd() - p3, 125.0, 1.5);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(axis(i).velocityCmd(), 0.0);
}

TEST_F(CoreMotionEngine, JogsEndlessTimedAndStopsAtAPosition) {
    servoOn({4, 5});
    Prof back = kTrap;
    back.velocity = -500;
    // Axis 4 jogs endlessly backwards at −500 u/s; axis 5 jogs for 300 ms.
    ASSERT_EQ(send(105, jogRecord({{4, back}, {5, kTrap, 300.0}})), 0);
    module_->runCycles(100);
    EXPECT_EQ(axis(4).opState(), Jog);
    EXPECT_EQ(axis(4).detailOpState(), 300);
    EXPECT_NEAR(axis(4).velocityCmd(), -500.0, 1e-9);
    // The timed jog ends by itself: 300 ms, then its deceleration.
    const uint32_t rest = runUntilIdle(5, 2000);
    // Counted from 100 cycles in: 300 ms of running plus 100 ms of deceleration is 400, so about
    // 300 remain.
    EXPECT_NEAR(rest, 300.0, 3.0);
    EXPECT_EQ(axis(5).velocityCmd(), 0.0);

    // Command 117 turns the running jog into a move to −200; the axis shows Pos one cycle later.
    ASSERT_EQ(send(117, posRecord({{4, -200.0, kTrap}})), 0);
    module_->runCycles(1);
    EXPECT_EQ(axis(4).opState(), Pos);
    runUntilIdle(4);
    EXPECT_EQ(axis(4).posCmd(), -200.0);

    // Velocity override of a jog.
    ASSERT_EQ(send(105, jogRecord({{4, kTrap}})), 0);
    module_->runCycles(200);
    Prof faster = kTrap;
    faster.velocity = 2000;
    // A velocity override on a jog takes it from 1000 to 2000 u/s.
    ASSERT_EQ(send(116, posRecord({{4, 0, faster, 2}})), 0);
    module_->runCycles(200);
    EXPECT_NEAR(axis(4).velocityCmd(), 2000.0, 1e-9);
    ASSERT_EQ(send(108, axisList({4})), 0);
    runUntilIdle(4);
}

TEST_F(CoreMotionEngine, TriggeredMoveStartsOnTheOtherAxisRemainingTime) {
    servoOn({0, 1});
    ASSERT_EQ(send(99, posRecord({{0, 200.0, kTrap}})), 0);
    // Axis 1 starts when axis 0 has 100 ms left (type 0, remaining time).
    ASSERT_EQ(send(99, posRecord({{1, 50.0, kTrap}}, {{0, 0, 100.0}})), 0);
    // A waiting axis already shows Pos, with detail 202; once its trigger fires, the detail
    // becomes 200.
    module_->runCycles(1);
    EXPECT_TRUE(axis(1).waitingForTrigger());
    EXPECT_EQ(axis(1).opState(), Pos);
    EXPECT_EQ(axis(1).detailOpState(), 202);
    // Condition 1 (motion started) is not set while the axis waits.
    ASSERT_EQ(send(115, waitConditionRecord(1, {1}, dev_)), 0);  // motion started
    int32_t code = -1;
    EXPECT_EQ(waitEvent(&code), kWaitNotSet);
    // n counts cycles from the first one onward. The trigger fires when axis 0 has at most 100 ms
    // of its 300 ms left, around cycle 200.
    const uint32_t n = runUntil([&] { return !axis(1).waitingForTrigger(); }, 1000);
    EXPECT_NEAR(axis(0).profileRemainingMs(), 100.0, 1.5);
    EXPECT_GT(n, 150u);
    EXPECT_EQ(waitEvent(&code), 0);
    EXPECT_EQ(axis(1).detailOpState(), 200);
    runUntilIdle(1);
    EXPECT_EQ(axis(1).posCmd(), 50.0);

    // Trigger checks: axis 200 gets 65594, type 8 gets 65593 and value −1 gets 65595. Command 103
    // without a trigger also gets 65593.
    EXPECT_EQ(send(99, posRecord({{1, 0, kTrap}}, {{200, 0, 1}})), 65594);
    EXPECT_EQ(send(99, posRecord({{1, 0, kTrap}}, {{0, 8, 1}})), 65593);
    EXPECT_EQ(send(99, posRecord({{1, 0, kTrap}}, {{0, 0, -1}})), 65595);
    EXPECT_EQ(send(103, posRecord({{1, 0, kTrap}})), 65593);  // needs a trigger
}

TEST_F(CoreMotionEngine, TriggerEventsOnAxesWorkAndOthersAreRefused) {
    servoOn({0, 1});
    // The register output (SetReg) waits for the event module; bit inputs
    // are tested with the I/O module (tests/platform/io).
    Bytes setReg = posRecordWithEvent({{1, 10, kTrap}}, 1, 25, 0, 100.0);
    // Patching a u32 in the event block, counted back from the record's end, gets 65596.
    le::putU32(setReg.data() + setReg.size() - 712 + 8 + 76, 1);
    EXPECT_EQ(send(99, setReg), 65596);
    // Greater position of axis 0 (input function 25).
    ASSERT_EQ(send(99, posRecordWithEvent({{1, 10, kTrap}}, 1, 25, 0, 100.0)), 0);
    ASSERT_EQ(send(99, posRecord({{0, 200.0, kTrap}})), 0);
    runUntil([&] { return !axis(1).waitingForTrigger(); }, 1000);
    EXPECT_GT(axis(0).posCmd(), 100.0);
    EXPECT_LT(axis(0).posCmd(), 120.0);
    runUntilIdle(1);
    EXPECT_EQ(axis(1).posCmd(), 10.0);
}

TEST_F(CoreMotionEngine, SuperimposedMoveAddsToTheRunningMotion) {
    servoOn({6});
    ASSERT_EQ(send(99, posRecord({{6, 500.0, kTrap}})), 0);
    module_->runCycles(10);
    // Command 118 with kind 1 adds 30 u on top of the running move to 500; the end position is
    // 530.
    ASSERT_EQ(send(118, posRecord({{6, 30.0, kTrap, 1}})), 0);
    module_->runCycles(1);
    EXPECT_TRUE(axis(6).execSuperimposedMotion());
    runUntil([&] { return axis(6).opState() == Idle && !axis(6).execSuperimposedMotion(); });
    EXPECT_NEAR(axis(6).posCmd(), 530.0, 1e-9);
    EXPECT_TRUE(axis(6).inPos());
    // Stopping a superimposed move keeps what it travelled.
    ASSERT_EQ(send(118, posRecord({{6, 1000.0, kTrap, 1}})), 0);
    module_->runCycles(150);
    // Command 119 stops only the superimposed part and keeps what it covered. An empty list with
    // count 0 is taken by 119, unlike 108.
    ASSERT_EQ(send(119, axisList({6})), 0);
    runUntil([&] { return !axis(6).execSuperimposedMotion(); }, 1000);
    EXPECT_GT(axis(6).posCmd(), 530.0);
    EXPECT_LT(axis(6).posCmd(), 1530.0);
    EXPECT_EQ(axis(6).velocityCmd(), 0.0);
    EXPECT_EQ(send(119, axisList({}, 0)), 0);
}

TEST_F(CoreMotionEngine, AnAlarmEndsTheMotionAndTheWaitReportsIt) {
    servoOn({8});
    ASSERT_EQ(send(99, posRecord({{8, 300.0, kTrap}})), 0);
    ASSERT_EQ(send(114, waitRecord({8}, dev_)), 0);
    module_->runCycles(50);
    // The alarm code given is read back unchanged. The wait ends with 65556, the servo-off code.
    module_->raiseAmpAlarm(8, 0x7510);
    module_->runCycles(1);
    int32_t code = -1;
    ASSERT_EQ(waitEvent(&code), 0);
    EXPECT_EQ(code, 65556);
    AxisView a = axis(8);
    EXPECT_TRUE(a.ampAlarm());
    EXPECT_EQ(a.ampAlarmCode(), 0x7510);
    EXPECT_FALSE(a.servoOn());
    EXPECT_EQ(a.opState(), Idle);
    Bytes on = mask({8}, 1);
    on[16] = 1;
    // While the alarm stands, servo on is refused with 65537. Command 7 on the mask clears the
    // alarm.
    EXPECT_EQ(send(6, on), 65537);
    ASSERT_EQ(send(7, mask({8})), 0);
    ASSERT_EQ(send(6, on), 0);
    module_->runCycles(1);
    EXPECT_FALSE(axis(8).ampAlarm());
    EXPECT_TRUE(axis(8).servoOn());
    // A new wait replaces the old one; servo off mid-move ends the motion.
    ASSERT_EQ(send(99, posRecord({{8, 0.0, kTrap}})), 0);
    // The new wait replaces the one that has already ended. Servo off is byte 16 left at 0.
    ASSERT_EQ(send(114, waitRecord({8}, dev_)), 0);
    EXPECT_EQ(waitEvent(&code), kWaitNotSet);
    module_->runCycles(10);
    Bytes off = mask({8}, 1);
    ASSERT_EQ(send(6, off), 0);
    module_->runCycles(1);
    ASSERT_EQ(waitEvent(&code), 0);
    EXPECT_EQ(code, 65556);
}

TEST_F(CoreMotionEngine, PositionToJogContinuesAsAJog) {
    servoOn({9});
    // A hand-built 107 record: a u32 count, then one 328-byte entry. The move profile is at 8, its
    // axis at 128 and its target at 136; the jog profile is at 152 and its axis again at 272.
    // Every other byte is zero, including a trigger that asks for nothing.
    Bytes r(4 + 328, 0);
    le::putU32(r.data(), 1);
    uint8_t* e = r.data() + 4;
    putProfile(e + 8, kTrap);
    le::putU32(e + 128, 9);
    le::putF64(e + 136, 100.0);
    Prof jog = kTrap;
    jog.velocity = 300;
    putProfile(e + 152, jog);
    le::putU32(e + 272, 9);
    ASSERT_EQ(send(107, r), 0);
    // The jog follows once the move has reached 100.
    runUntil([&] { return axis(9).opState() == Jog; }, 2000);
    EXPECT_GE(axis(9).posCmd(), 100.0);
    module_->runCycles(200);
    EXPECT_NEAR(axis(9).velocityCmd(), 300.0, 1e-9);
    ASSERT_EQ(send(110, axisList({9})), 0);
    runUntilIdle(9);
}

TEST_F(CoreMotionEngine, PositionToJogWaitsForItsTrigger) {
    servoOn({0, 9, 10, 11});
    Prof jog = kTrap;
    jog.velocity = 300;
    // Axis 0: 200 u in 300 ms. Axis 9 starts when axis 0 has 100 ms left.
    ASSERT_EQ(send(99, posRecord({{0, 200.0, kTrap}})), 0);
    // The trigger {0, 0, 100.0} is axis 0, type 0 (remaining time) and value 100 ms.
    ASSERT_EQ(send(107, posToJogRecord({{9, 100.0, kTrap, jog, {0, 0, 100.0}}})), 0);
    module_->runCycles(1);
    EXPECT_TRUE(axis(9).waitingForTrigger());
    EXPECT_EQ(axis(9).opState(), Pos);
    EXPECT_EQ(axis(9).detailOpState(), 202);
    // While waiting, the axis has not moved.
    EXPECT_EQ(axis(9).posCmd(), 0.0);
    const uint32_t n = runUntil([&] { return !axis(9).waitingForTrigger(); }, 1000);
    EXPECT_GT(n, 150u);
    // Whole cycles put the firing in (98.5, 100] ms left on axis 0.
    EXPECT_LE(axis(0).profileRemainingMs(), 100.0);
    EXPECT_GT(axis(0).profileRemainingMs(), 98.5);
    EXPECT_EQ(axis(9).detailOpState(), 200);
    // The move, then the jog.
    runUntil([&] { return axis(9).opState() == Jog; }, 2000);
    EXPECT_GE(axis(9).posCmd(), 100.0);
    module_->runCycles(200);
    EXPECT_NEAR(axis(9).velocityCmd(), 300.0, 1e-9);
    ASSERT_EQ(send(110, axisList({9})), 0);
    runUntilIdle(9);

    // Triggers that ask for nothing start at once: one on the entry's own axis
    // (whatever its type and value), and the all-zero one, even while axis 0 moves.
    ASSERT_EQ(send(99, posRecord({{0, 0.0, kTrap}})), 0);
    // A trigger on the entry's own axis, here type 9 and value −1, starts at once even though
    // other axes refuse those values.
    ASSERT_EQ(send(107, posToJogRecord({{10, 50.0, kTrap, jog, {10, 9, -1.0}},
                                        {11, 50.0, kTrap, jog}})),
              0);
    module_->runCycles(1);
    for (uint32_t i : {10u, 11u}) {
        EXPECT_FALSE(axis(i).waitingForTrigger());
        EXPECT_EQ(axis(i).detailOpState(), 200);
        EXPECT_GT(axis(i).velocityCmd(), 0.0);
    }
    ASSERT_EQ(send(110, axisList({10, 11})), 0);
    runUntilIdle(10);
    runUntilIdle(11);

    // Any other trigger is checked like those of a triggered StartPos.
    EXPECT_EQ(send(107, posToJogRecord({{10, 0, kTrap, jog, {200, 0, 1}}})), 65594);
    EXPECT_EQ(send(107, posToJogRecord({{10, 0, kTrap, jog, {0, 8, 1}}})), 65593);
    EXPECT_EQ(send(107, posToJogRecord({{10, 0, kTrap, jog, {0, 3, -1}}})), 65595);
    // A waiting one is stopped like a waiting StartPos: the jog never comes.
    ASSERT_EQ(send(107, posToJogRecord({{10, 20.0, kTrap, jog, {0, 4, 1e9}}})), 0);
    module_->runCycles(1);
    EXPECT_TRUE(axis(10).waitingForTrigger());
    ASSERT_EQ(send(108, axisList({10})), 0);
    module_->runCycles(500);
    EXPECT_EQ(axis(10).opState(), Idle);
    EXPECT_FALSE(axis(10).waitingForTrigger());
}

TEST_F(CoreMotionEngine, PausedTimedJogKeepsTheRunTimeItHasLeft) {
    servoOn({5});
    ASSERT_EQ(send(105, jogRecord({{5, kTrap, 300.0}})), 0);
    // The jog is timed at 300 ms.
    module_->runCycles(100);  // 200 ms of its run time left
    ASSERT_EQ(send(112, axisList({5})), 0);
    // 400 cycles cover the deceleration and leave the axis at rest.
    module_->runCycles(400);  // its deceleration, then paused
    EXPECT_TRUE(axis(5).motionPaused());
    EXPECT_EQ(axis(5).opState(), Jog);
    EXPECT_EQ(axis(5).velocityCmd(), 0.0);
    const double pausedAt = axis(5).posCmd();
    // Resumed, it ends with a timed jog of 200 ms started at the same time.
    servoOn({6});
    ASSERT_EQ(send(113, axisList({5})), 0);
    ASSERT_EQ(send(105, jogRecord({{6, kTrap, 200.0}})), 0);
    module_->runCycles(150);
    EXPECT_NEAR(axis(5).velocityCmd(), 1000.0, 1e-9);
    // Both follow the same profile from the same cycle, so the gap between them stays pausedAt.
    EXPECT_NEAR(axis(5).posCmd() - axis(6).posCmd(), pausedAt, 1e-6);
    const uint32_t rest = runUntilIdle(5, 5000);
    EXPECT_EQ(axis(6).opState(), Idle);
    // Axis 6 went idle in the cycle that ended axis 5's run, so runUntilIdle returns its minimum
    // of 1.
    EXPECT_EQ(runUntilIdle(6, 5000), 1u);  // idle in that same cycle
    // 150 of the 200 ms had already run.
    EXPECT_LT(rest, 200u);
    EXPECT_EQ(axis(5).velocityCmd(), 0.0);
    EXPECT_NEAR(axis(5).posCmd() - axis(6).posCmd(), pausedAt, 1e-6);
}

TEST_F(CoreMotionEngine, StaggeredDistanceLeavesThatDistanceWhenTheOtherAxisEnds) {
    servoOn({0, 1, 2, 3});
    // Axis 0: 200 u in 300 ms. Axis 1 (100 u in 200 ms) is to have 30 u left
    // when axis 0 ends; axes 2 and 3 ask for more than their whole move (in
    // distance, in time), so they start when axis 0 ends.
    ASSERT_EQ(send(99, posRecord({{0, 200.0, kTrap}})), 0);
    // Trigger types: 6 is staggered distance and 5 staggered time, both on axis 0.
    ASSERT_EQ(send(99, posRecord({{1, 100.0, kTrap}, {2, 10.0, kTrap}, {3, 10.0, kTrap}},
                                 {{0, 6, 30.0}, {0, 6, 1000.0}, {0, 5, 1000.0}})),
              0);
    runUntil([&] { return !axis(1).waitingForTrigger(); }, 1000);
    // 30 u left of axis 1's move: 77.46 ms of its deceleration, 122.54 ms into it.
    EXPECT_NEAR(axis(0).profileRemainingMs(), 122.0, 1e-9);
    EXPECT_TRUE(axis(2).waitingForTrigger());
    EXPECT_TRUE(axis(3).waitingForTrigger());
    runUntil([&] { return axis(0).opState() == Idle; }, 1000);
    // Whole cycles start axis 1 at 122 ms, not 122.54, before axis 0 ends. That leaves 78 ms of
    // its deceleration, so 0.5·10000·0.078² = 30.42 u.
    const double left = axis(1).profileRemainingDistance();
    EXPECT_GE(left, 30.0);
    EXPECT_LT(left, 30.0 + 1000.0 * 0.001);  // within one cycle of the velocity
    EXPECT_NEAR(left, 0.5 * 10000.0 * 0.078 * 0.078, 1e-6);
    // Axes 2 and 3 start in the cycle in which axis 0 ends.
    for (uint32_t i : {2u, 3u}) {
        EXPECT_FALSE(axis(i).waitingForTrigger());
        EXPECT_EQ(axis(i).detailOpState(), 200);
    }
    runUntilIdle(1);
    runUntilIdle(2);
    EXPECT_EQ(axis(1).posCmd(), 100.0);
    EXPECT_EQ(axis(2).posCmd(), 10.0);
}

TEST_F(CoreMotionEngine, WaitConditionsOnIdleAxesAndRefusedEventIds) {
    servoOn({0, 1});
    // Condition 0 over axes 0 and 1, moving 100 u and 300 u.
    ASSERT_EQ(send(99, posRecord({{0, 100.0, kTrap}, {1, 300.0, kTrap}})), 0);
    ASSERT_EQ(send(115, waitConditionRecord(0, {0, 1}, dev_)), 0);  // all idle
    int32_t code = -1;
    runUntilIdle(0);
    EXPECT_EQ(waitEvent(&code), kWaitNotSet);  // axis 1 still moves
    runUntil([&] { return waitEvent(&code) == 0; }, 1000);
    EXPECT_EQ(axis(1).opState(), Idle);
    EXPECT_EQ(code, 0);
    Bytes event = waitConditionRecord(3, {}, dev_);
    // A u32 of 5 at offset 264 gets 65596. An empty axis list gets 1548 and axis 128 gets 65578.
    le::putU32(event.data() + 264, 5);
    EXPECT_EQ(send(115, event), 65596);
    EXPECT_EQ(send(115, waitConditionRecord(0, {}, dev_)), 1548);
    EXPECT_EQ(send(115, waitConditionRecord(0, {128}, dev_)), 65578);
}

TEST_F(CoreMotionEngine, JogStartedByATriggerTakesOverTheRunningMove) {
    servoOn({2});
    ASSERT_EQ(send(99, posRecord({{2, 400.0, kTrap}})), 0);
    // 106: jog entries and their triggers; axis 2 jogs once it has done 100 u.
    Bytes r = jogRecord({{2, kTrap}});
    // The u32 at record offset 8 is set to 1, and a 16-byte trigger is appended: an int32 axis, an
    // int32 type and an f64 value.
    le::putU32(r.data() + 4 + 4, 1);
    Bytes t(16, 0);
    le::putI32(t.data(), 2);
    le::putI32(t.data() + 4, 4);  // completed distance
    le::putF64(t.data() + 8, 100.0);
    r.insert(r.end(), t.begin(), t.end());
    ASSERT_EQ(send(106, r), 0);
    module_->runCycles(1);
    EXPECT_TRUE(axis(2).waitingForTrigger());
    EXPECT_EQ(axis(2).opState(), Pos);
    runUntil([&] { return axis(2).opState() == Jog; }, 1000);
    EXPECT_FALSE(axis(2).waitingForTrigger());
    EXPECT_GE(axis(2).posCmd(), 100.0);
    module_->runCycles(500);
    // Once the jog takes over, the axis runs past the move's old target of 400.
    EXPECT_GT(axis(2).posCmd(), 400.0);  // no longer bound for the old target
    EXPECT_NEAR(axis(2).velocityCmd(), 1000.0, 1e-9);
    ASSERT_EQ(send(108, axisList({2})), 0);
    runUntilIdle(2);
    // 106 without a trigger gets 65593.
    EXPECT_EQ(send(106, jogRecord({{2, kTrap}})), 65593);  // 106 needs a trigger
}

TEST_F(CoreMotionEngine, AxisIdleEventStartsTheMoveWhenTheOtherAxisStops) {
    servoOn({0, 1});
    ASSERT_EQ(send(99, posRecord({{0, 50.0, kTrap}})), 0);
    // Event 41 (axis idle) on axis 0 starts axis 1 once axis 0 rests at 50.
    ASSERT_EQ(send(99, posRecordWithEvent({{1, -20.0, kTrap}}, 1, 41, 0, 0)), 0);
    module_->runCycles(1);
    EXPECT_TRUE(axis(1).waitingForTrigger());
    runUntil([&] { return !axis(1).waitingForTrigger(); }, 1000);
    EXPECT_EQ(axis(0).opState(), Idle);
    EXPECT_EQ(axis(0).posCmd(), 50.0);
    runUntilIdle(1);
    EXPECT_EQ(axis(1).posCmd(), -20.0);
    // A stop cancels a move that still waits for its trigger.
    ASSERT_EQ(send(99, posRecord({{1, 0.0, kTrap}}, {{0, 3, 1e9}})), 0);
    // Type 3 with 1e9 ms of completed time never fires. A stop cancels the waiting move in one
    // cycle and leaves the position at −20.
    module_->runCycles(1);
    EXPECT_EQ(axis(1).detailOpState(), 202);
    ASSERT_EQ(send(108, axisList({1})), 0);
    module_->runCycles(1);
    EXPECT_EQ(axis(1).opState(), Idle);
    EXPECT_FALSE(axis(1).waitingForTrigger());
    EXPECT_EQ(axis(1).posCmd(), -20.0);
}

// Every trigger type and every trigger-event input the engine takes, with and
// without invert and the flags that apply to it, against the cycle it fires
// in. All start together in one run: axis 0 moves 0 -> 200 and axis 1
// 0 -> -200 (1000 u/s, 10000 u/s^2 up and down: 100 cycles of acceleration,
// 100 of cruise, 100 of deceleration), and each case has a waiting axis of
// its own from axis 2 on, whose move is 0 -> 10 at 100 u/s and 10000 u/s^2
// (10 + 90 + 10 cycles, 110 ms). After cycle k of axis 0:
//   pos = 0.005 k^2 (k <= 100), 50 + (k - 100) (k <= 200),
//         150 + j - 0.005 j^2 with j = k - 200 (k <= 300);
//   velocity = 10 k, 1000, 1000 - 10 j; remaining time 300 - k ms.
// A trigger is checked after the axes stepped, so the waiting axis shows
// that it fired in the cycle its condition first holds. The simulated drives
// give no torque and no following error: those inputs compare 0.
struct TriggerCase {
    const char* what;
    std::vector<Trig> trigger;  // kind 1 (one trigger) or kind 2 (events)
    // Kind 2 inputs; the move starts on the first one that holds.
    std::vector<Event> events;
    uint32_t firesAt;  // cycle; 0: never
};

const std::vector<TriggerCase>& triggerCases() {
    constexpr uint32_t kNever = 0;
    constexpr uint32_t P = 0, N = 1;  // the axis moving up, the one moving down
    // Worked examples. Type 0, remaining time 300 − k ≤ 100.5, first holds at k = 200. Type 1,
    // remaining 200 − pos ≤ 139.5, needs pos ≥ 60.5: pos is 60 at k = 110 and 61 at k = 111.
    // Same-time completion starts the 110 ms move with 110 left: 300 − 110 = 190. Staggered time
    // 30.5: the move must end by 330.5, so k + 110 ≥ 330.5, which gives k = 221.
    static const std::vector<TriggerCase> cases = {
        // Trigger types.
        {"0 remaining time <= 100.5 ms", {{P, 0, 100.5}}, {}, 200},
        {"0 remaining time <= 100 ms, on a cycle", {{P, 0, 100}}, {}, 200},
        {"1 remaining distance <= 139.5", {{P, 1, 139.5}}, {}, 111},
        {"1 remaining distance, moving down", {{N, 1, 139.5}}, {}, 111},
        {"2 same-time completion (110 ms left)", {{P, 2, 0}}, {}, 190},
        {"3 completed time >= 50.5 ms", {{P, 3, 50.5}}, {}, 51},
        {"3 completed time >= 50 ms, on a cycle", {{P, 3, 50}}, {}, 50},
        {"4 completed distance >= 12.4", {{P, 4, 12.4}}, {}, 50},
        {"4 completed distance, moving down", {{N, 4, 12.4}}, {}, 50},
        {"5 staggered time: 30.5 ms of its own left at the end", {{P, 5, 30.5}}, {}, 221},
        {"5 staggered time: 30 ms, on a cycle", {{P, 5, 30}}, {}, 220},
        {"6 staggered distance: 5.05 of its own left (54.5 ms)", {{P, 6, 5.05}}, {}, 246},
        {"6 staggered distance: 0.5 left (100 ms), on a cycle", {{P, 6, 0.5}}, {}, 200},
        {"7 distance to target <= 10.5", {{P, 7, 10.5}}, {}, 255},
        {"7 distance to target, moving down", {{N, 7, 10.5}}, {}, 255},

        // 24 equal position: reached or passed, by direction.
        {"24 equal position 60.5", {}, {{24, P, 60.5}}, 111},
        {"24 inverted", {}, {{24, P, 60.5, true}}, 1},
        {"24 inverted, within 0.6 of 0", {}, {{24, P, 0, true, false, false, true, 0.6}}, 11},
        {"24 within 1.0 of 62.5", {}, {{24, P, 62.5, false, false, false, true, 1.0}}, 112},
        {"24 62.5 without tolerance", {}, {{24, P, 62.5}}, 113},
        {"24 positive direction disabled", {}, {{24, P, 60.5, false, true, false}}, kNever},
        {"24 negative direction disabled", {}, {{24, P, 60.5, false, false, true}}, 111},
        {"24 moving down to -60.5", {}, {{24, N, -60.5}}, 111},
        {"24 moving down, negative disabled", {}, {{24, N, -60.5, false, false, true}}, kNever},
        {"24 moving down, positive disabled", {}, {{24, N, -60.5, false, true, false}}, 111},
        // 25, 26 greater and less position.
        {"25 greater position 60.5", {}, {{25, P, 60.5}}, 111},
        {"25 inverted", {}, {{25, P, 60.5, true}}, 1},
        {"26 less position 60.5", {}, {{26, P, 60.5}}, 1},
        {"26 inverted", {}, {{26, P, 60.5, true}}, 111},
        {"26 moving down, less than -60.5", {}, {{26, N, -60.5}}, 111},
        {"26 moving down, inverted", {}, {{26, N, -60.5, true}}, 1},
        // 27 to 29 velocity.
        {"27 equal velocity 500 within 5.5", {}, {{27, P, 500, false, false, false, true, 5.5}}, 50},
        {"27 equal velocity 1000 exactly", {}, {{27, P, 1000}}, 100},
        {"27 inverted, within 15.5 of 0", {}, {{27, P, 0, true, false, false, true, 15.5}}, 2},
        {"27 inverted, 500 within 5.5", {}, {{27, P, 500, true, false, false, true, 5.5}}, 1},
        {"27 moving down, signed", {}, {{27, N, 500, false, false, false, true, 5.5}}, kNever},
        {"27 moving down, unsigned", {}, {{27, N, 500, false, false, false, true, 5.5, true}}, 50},
        {"28 greater velocity 495", {}, {{28, P, 495}}, 50},
        {"28 inverted", {}, {{28, P, 495, true}}, 1},
        {"28 moving down, signed", {}, {{28, N, 495}}, kNever},
        {"28 moving down, unsigned", {}, {{28, N, 495, false, false, false, false, 0, true}}, 50},
        {"29 less velocity 495", {}, {{29, P, 495}}, 1},
        {"29 inverted", {}, {{29, P, 495, true}}, 50},
        {"29 moving down, signed, inverted", {}, {{29, N, 495, true}}, kNever},
        {"29 moving down, unsigned, inverted", {}, {{29, N, 495, true, false, false, false, 0, true}}, 50},
        // 30 to 32 torque (0 here).
        {"30 equal torque 0", {}, {{30, P, 0}}, 1},
        {"30 inverted", {}, {{30, P, 0, true}}, kNever},
        {"30 equal torque 5", {}, {{30, P, 5}}, kNever},
        {"30 inverted, 5", {}, {{30, P, 5, true}}, 1},
        {"30 5 within 5.5", {}, {{30, P, 5, false, false, false, true, 5.5}}, 1},
        {"30 5 within 4.5", {}, {{30, P, 5, false, false, false, true, 4.5}}, kNever},
        {"30 inverted, 5 within 5.5", {}, {{30, P, 5, true, false, false, true, 5.5}}, kNever},
        {"31 greater torque -1", {}, {{31, P, -1}}, 1},
        {"31 greater torque 1", {}, {{31, P, 1}}, kNever},
        {"31 inverted, 1", {}, {{31, P, 1, true}}, 1},
        {"31 inverted, -1", {}, {{31, P, -1, true}}, kNever},
        {"32 less torque 1", {}, {{32, P, 1}}, 1},
        {"32 less torque -1", {}, {{32, P, -1}}, kNever},
        {"32 inverted, -1", {}, {{32, P, -1, true}}, 1},
        // 33 to 40: the trigger types as inputs.
        {"33 remaining time <= 100.5 ms", {}, {{33, P, 100.5}}, 200},
        {"33 inverted", {}, {{33, P, 100.5, true}}, 1},
        {"34 remaining distance <= 139.5", {}, {{34, P, 139.5}}, 111},
        {"34 inverted", {}, {{34, P, 139.5, true}}, 1},
        {"34 moving down", {}, {{34, N, 139.5}}, 111},
        {"35 same-time completion", {}, {{35, P, 0}}, 190},
        {"35 invert has no effect", {}, {{35, P, 0, true}}, 190},
        {"36 completed time >= 50.5 ms", {}, {{36, P, 50.5}}, 51},
        {"36 inverted", {}, {{36, P, 50.5, true}}, 1},
        {"37 completed distance >= 12.4", {}, {{37, P, 12.4}}, 50},
        {"37 inverted", {}, {{37, P, 12.4, true}}, 1},
        {"37 moving down", {}, {{37, N, 12.4}}, 50},
        {"38 staggered time 30.5 ms", {}, {{38, P, 30.5}}, 221},
        {"38 invert has no effect", {}, {{38, P, 30.5, true}}, 221},
        {"39 staggered distance 5.05", {}, {{39, P, 5.05}}, 246},
        {"39 invert has no effect", {}, {{39, P, 5.05, true}}, 246},
        {"40 distance to target <= 10.5", {}, {{40, P, 10.5}}, 255},
        {"40 inverted", {}, {{40, P, 10.5, true}}, 1},
        {"40 moving down", {}, {{40, N, 10.5}}, 255},
        // 41 axis idle, 42 position error (0 here).
        {"41 axis idle", {}, {{41, P}}, 300},
        {"41 inverted", {}, {{41, P, 0, true}}, 1},
        {"42 greater position error -1", {}, {{42, P, -1}}, 1},
        {"42 greater position error 1", {}, {{42, P, 1}}, kNever},
        {"42 inverted, 1", {}, {{42, P, 1, true}}, 1},
        {"42 inverted, -1", {}, {{42, P, -1, true}}, kNever},
        // Several events: the first that holds starts the move.
        {"36 >= 250.5 ms or 33 <= 100.5 ms", {}, {{36, P, 250.5}, {33, P, 100.5}}, 200},
        {"31 never or 37 >= 12.4", {}, {{31, P, 1}, {37, P, 12.4}}, 50},
    };
    return cases;
}

TEST_F(CoreMotionEngine, EveryTriggerTypeAndEventInputFiresAtItsCycle) {
    const auto& cases = triggerCases();
    // Axes 0 and 1 drive the triggers, and each case takes one axis from 2 on.
    ASSERT_LE(cases.size() + 2, 128u);
    servoOnAll();
    // One cycle makes servo on show before the moves are sent.
    module_->runCycles(1);
    ASSERT_EQ(send(99, posRecord({{0, 200.0, kTrap}, {1, -200.0, kTrap}})), 0);
    // 100 u/s at 10000 u/s²: 10 cycles up (0.5 u), 90 at speed (9 u) and 10 down (0.5 u) give 10 u
    // in 110 cycles.
    const Prof waiting = trapezoid(100, 10000, 10000);
    for (size_t c = 0; c < cases.size(); ++c) {
        const TriggerCase& x = cases[c];
        const uint32_t a = static_cast<uint32_t>(2 + c);
        const Bytes r = x.events.empty() ? posRecord({{a, 10.0, waiting}}, x.trigger)
                                         : posRecordWithEvents({{a, 10.0, waiting}}, x.events);
        ASSERT_EQ(send(99, r), 0) << x.what;
    }
    // The cycle in which each case fired and ended; 0 means not yet.
    std::vector<uint32_t> fired(cases.size(), 0), ended(cases.size(), 0);
    uint32_t triggerAxisEnded = 0;
    // 420 cycles cover the latest start, axis idle at 300, plus 110 for its move: 410.
    for (uint32_t k = 1; k <= 420; ++k) {
        module_->runCycles(1);
        if (!triggerAxisEnded && axis(0).opState() == Idle) triggerAxisEnded = k;
        for (size_t c = 0; c < cases.size(); ++c) {
            if (ended[c]) continue;
            AxisView v = axis(static_cast<uint32_t>(2 + c));
            // Per case, the axis waits with detail 202, then moves with detail 200 from the cycle
            // in which it fired, then records the cycle in which it goes idle.
            if (fired[c]) {
                if (v.opState() == Idle) ended[c] = k;
            } else if (v.waitingForTrigger()) {
                EXPECT_EQ(v.detailOpState(), 202) << cases[c].what;
            } else {
                fired[c] = k;
                EXPECT_EQ(v.opState(), Pos) << cases[c].what;
                EXPECT_EQ(v.detailOpState(), 200) << cases[c].what;
            }
        }
    }
    EXPECT_EQ(triggerAxisEnded, 300u);
    EXPECT_EQ(axis(0).posCmd(), 200.0);
    EXPECT_EQ(axis(1).posCmd(), -200.0);
    for (size_t c = 0; c < cases.size(); ++c) {
        const TriggerCase& x = cases[c];
        AxisView v = axis(static_cast<uint32_t>(2 + c));
        // kNever is 0, so a case that never fires must show 0 here.
        EXPECT_EQ(fired[c], x.firesAt) << x.what;
        // It steps from the cycle after: 110 cycles (same-time completion:
        // it ends with the trigger axis, in cycle 300).
        EXPECT_EQ(ended[c], x.firesAt ? x.firesAt + 110 : 0) << x.what;
        // What fired has made its whole move; what never fired still waits.
        EXPECT_EQ(v.posCmd(), x.firesAt ? 10.0 : 0.0) << x.what;
        EXPECT_EQ(v.waitingForTrigger(), x.firesAt == 0) << x.what;
    }
}

// The ZYRAEngine executable serves module 10 in real time.
TEST(CoreMotionSpawnedEngine, TheExecutableMovesAnAxisAndSignalsTheWait) {
    // The test process becomes a subreaper, so an engine started further down the process tree is
    // reparented to it and can be reaped at the end.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const std::string ns = uniqueNamespace("cmproc");
    ScopedNamespace scope(ns);
    const std::string exe8 = ZYRA_ENGINE_EXE;
    const std::u16string exe(exe8.begin(), exe8.end());
    // Set just before the start, so the engine inherits it, and removed right after, so it reaches
    // no later child.
    setenv("ZYRA_ENGINE_TEST_HOOKS", "1", 1);  // the engine inherits it
    const int32_t started = qxdll_StartProcess(exe.c_str(), 0, kEngine, 0);
    unsetenv("ZYRA_ENGINE_TEST_HOOKS");
    ASSERT_EQ(started, 0);
    ASSERT_TRUE(waitUntil([] { return qxdll_IsQxLibRunning(kEngine) == 1; }));
    uint64_t h = 0;
    ASSERT_EQ(qxdll_CreateDevice(&h, u"client", 0, 0), 0);
    int32_t dev = -1;
    ASSERT_EQ(qxdll_GetDeviceId(h, &dev), 0);
    uint8_t out[16] = {};
    EXPECT_EQ(qxdll_SendCommand(h, 10, 0, nullptr, 0, out, 16, 0, &kVersion), 0);
    EXPECT_EQ(le::getI32(out + 4), 6);
    Bytes on = mask({0}, 1);
    on[16] = 1;
    EXPECT_EQ(qxdll_SendCommand(h, 10, 6, on.data(), 17, nullptr, 0, 0, &kVersion), 0);
    Bytes move = posRecord({{0, 20.0, kTrap}});
    EXPECT_EQ(qxdll_SendCommand(h, 10, 99, move.data(), static_cast<uint32_t>(move.size()), nullptr,
                                0, 0, &kVersion), 0);
    Bytes wait = waitRecord({0}, dev);
    // The wait record is 262 bytes.
    EXPECT_EQ(qxdll_SendCommand(h, 10, 114, wait.data(), 262, nullptr, 0, 0, &kVersion), 0);
    int32_t code = -1;
    EXPECT_EQ(qxdll_WaitForDeviceWaitEvent(h, 20000, &code), 0);  // a bound, not a measurement
    EXPECT_EQ(code, 0);
    int32_t ch = -1;
    ASSERT_EQ(qxdll_RequestStatusChannel(h, 10, 0, 58416, 4, 1, &ch, &kVersion), 0);
    const void* data = nullptr;
    ASSERT_EQ(qxdll_GetStatus(h, ch, &data, 0, &kVersion), 0);
    // The f64 at offset 16 of axis 0's block reads 20.0, the move's target.
    EXPECT_EQ(le::getF64(static_cast<const uint8_t*>(data) + 48 + 16), 20.0);
    // The test command: axis 3 offline.
    Bytes hook(12, 0);
    le::putU32(hook.data() + 4, 3);
    le::putI32(hook.data() + 8, 1);
    EXPECT_EQ(qxdll_SendCommand(h, 10, 200, hook.data(), 12, nullptr, 0, 0, &kVersion), 0);
    EXPECT_TRUE(waitUntil([&] {
        return qxdll_GetStatus(h, ch, &data, 0, &kVersion) == 0 &&
               static_cast<const uint8_t*>(data)[48 + 456 * 3 + 1] == 1;
    }));
    void* address = nullptr;
    // The running engine publishes the acyclic region too.
    uint64_t region = qxdll_RtOpenSharedMemory(2, u"ZYRA_CE_AcyclicStatus", &address);
    EXPECT_NE(region, 0u);
    if (region) qxdll_RtCloseHandle(region);

    qxdll_FreeStatusChannelEx(h, ch, 1);
    qxdll_CloseDevice(&h, 0);
    uint64_t ctrl = 0;
    // Shutdown goes through the control channel, and only if it opened.
    if (qxdll_OpenCtrlChannel(&ctrl, kEngine) == 0) qxdll_Shutdown(&ctrl);
    EXPECT_TRUE(waitUntil([] { return qxdll_IsProcessRunning(kEngine, 0) == 0; }));
    // Reaps every child that has exited; the loop ends once waitpid reports that no children are
    // left.
    waitUntil([] {
        int status;
        while (waitpid(-1, &status, WNOHANG) > 0) {
        }
        return waitpid(-1, &status, WNOHANG) < 0;
    });
    // Once the engine has exited, its namespace must hold no shared memory objects.
    EXPECT_TRUE(shmObjectsOf(ns).empty());
    removeShmOf(ns);
}

}  // namespace
}  // namespace zyra::test

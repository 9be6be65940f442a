// The native client from several threads: one thread waits for a move while
// another sends commands and reads the status on the same CoreMotion, and
// waits that an interrupt check gives up end early and leave the device
// usable. The engine runs in-process with its own cycle thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine.h"
#include "qxdll.h"
#include "standard_modules.h"
#include "test_engine.h"
#include "zyraApi/AxisControl.h"
#include "zyraApi/CoreMotion.h"
#include "zyraApi/Motion.h"
#include "zyraApi/ZYRAApi.h"

namespace zyra::test {
namespace {

using Clock = std::chrono::steady_clock;

class ClientThreads : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = std::make_unique<TestEngine>("thr");
        engine::registerStandardModules(engine_->engine());
        ASSERT_TRUE(engine_->start());
        api_ = std::make_unique<zyraApi::ZYRAApi>();
        ASSERT_EQ(api_->CreateDevice(""), 0);
        ASSERT_EQ(api_->StartCommunication(2000), 0);
        core_ = std::make_unique<zyraApi::CoreMotion>(api_.get());
        for (int axis = 0; axis < 4; ++axis) ASSERT_EQ(core_->axisControl->SetServoOn(axis, 1), 0);
        ASSERT_EQ(core_->motion->Wait(0, 2000), 0);
    }
    void TearDown() override {
        core_.reset();
        if (api_) api_->CloseDevice(false);
        api_.reset();
        engine_.reset();
    }

    int32_t moveTo(int axis, double target, double velocity) {
        zyraApi::Motion::PosCommand cmd;
        cmd.axis = axis;
        cmd.target = target;
        cmd.profile.velocity = velocity;
        cmd.profile.acc = cmd.profile.dec = 10000;
        return core_->motion->StartPos(1, &cmd);
    }

    std::unique_ptr<TestEngine> engine_;
    std::unique_ptr<zyraApi::ZYRAApi> api_;
    std::unique_ptr<zyraApi::CoreMotion> core_;
};

// One thread waits for axis 0's move of 0.3 s; meanwhile another moves axes
// 1-3 back and forth and reads the status of all of them. Every call
// succeeds, and the wait ends when axis 0 is at its target.
TEST_F(ClientThreads, CommandsWhileAnotherThreadWaits) {
    ASSERT_EQ(moveTo(0, 30.0, 100.0), 0);
    std::atomic<bool> waiting{true};
    int32_t waited = -1;
    std::thread waiter([&] {
        waited = core_->motion->Wait(0, 5000);
        waiting = false;
    });
    auto status = std::make_unique<zyraApi::CoreMotionStatus>();
    int rounds = 0, failures = 0;
    for (double target = 1; waiting; target = -target, ++rounds) {
        for (int axis = 1; axis < 4; ++axis)
            if (moveTo(axis, target, 1000.0) != 0) ++failures;
        if (core_->GetStatus(status.get()) != 0) ++failures;
    }
    waiter.join();
    EXPECT_EQ(waited, 0);
    EXPECT_EQ(failures, 0);
    EXPECT_GT(rounds, 3);
    ASSERT_EQ(core_->GetStatus(status.get()), 0);
    EXPECT_DOUBLE_EQ(status->axesStatus[0].actualPos, 30.0);
}

// The interrupt check of the waiting thread (what the Python binding installs
// to see Ctrl-C) ends a wait for a 20 s move, and a 20 s sleep at the engine,
// at its next slice; the engine stops the sleep too, so the next command of
// the device is answered at once instead of after the sleep's answer.
int stopAfter(void* context) {
    return Clock::now() >= *static_cast<Clock::time_point*>(context) ? 1 : 0;
}

TEST_F(ClientThreads, InterruptCheckEndsWaitsAndSleeps) {
    ASSERT_EQ(moveTo(0, 2000.0, 100.0), 0);
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(100);
    qxdll_SetInterruptCheck(&stopAfter, &deadline);
    const auto started = Clock::now();
    EXPECT_EQ(core_->motion->Wait(0), zyraApi::CoreMotionErrorCode::WaitTimeout);
    deadline = Clock::now() + std::chrono::milliseconds(100);
    EXPECT_NE(api_->SleepAtEngine(20000000), 0);
    qxdll_SetInterruptCheck(nullptr, nullptr);
    // Both gave up after about 100 ms, far from the 20 s each would take.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));

    auto modules = std::make_unique<zyraApi::ModulesInfo>();
    EXPECT_EQ(api_->GetModulesInfo(modules.get()), 0);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
    auto status = std::make_unique<zyraApi::CoreMotionStatus>();
    ASSERT_EQ(core_->GetStatus(status.get()), 0);
    EXPECT_NE(status->axesStatus[0].actualPos, 2000.0);  // still on its way

    // A thread without a check is not interrupted: its wait runs to the end.
    ASSERT_EQ(core_->motion->Stop(0), 0);
    EXPECT_EQ(core_->motion->Wait(0, 5000), 0);
}

}  // namespace
}  // namespace zyra::test

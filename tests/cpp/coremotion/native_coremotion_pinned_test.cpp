// CoreMotion through the recording seam: every detailed operation state the
// status can carry, and a wait on axes while the device records into an API
// buffer (deter mode 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CoreMotionFixture.h"

using namespace zyraApi;
using wire::Record;
using D = DetailOperationState;

// ---- status: DetailOperationState ----------------------------------------------------

TEST_F(CoreMotionTest, EveryDetailOperationStateAndNoOtherValueIsRead) {
    // The members and their raw values, written out from the enumeration's table.
    const std::map<int32_t, D::T> members = {
        {0, D::Idle},
        {200, D::Pos}, {201, D::Pos_OverrideSetup}, {202, D::Pos_WaitingForTrigger},
        {300, D::Jog}, {301, D::Jog_OverrideSetup},
        {400, D::Home},
        {500, D::Sync}, {501, D::Sync_PhaseShift}, {502, D::Sync_GearShift},
        {600, D::GantryHome},
        {700, D::Stop}, {701, D::Stop_QStop}, {702, D::Stop_EStop},
        {800, D::Intpl}, {801, D::Intpl_Linear}, {802, D::Intpl_Circular},
        {803, D::Intpl_Helical}, {804, D::Intpl_Spline}, {805, D::Intpl_Path},
        {806, D::Intpl_PathWithRotation}, {807, D::Intpl_PathLookahead},
        {808, D::Intpl_OverrideSetup}, {809, D::Intpl_OverrideSmoothing},
        {900, D::Velocity}, {901, D::Velocity_OverrideSetup},
        {1100, D::ConstLinearVelocity},
        {1200, D::Trq}, {1201, D::Trq_OverrideSetup},
        {1300, D::DirectControl},
        {1400, D::PVT},
        {1500, D::ECAM},
        {1600, D::SyncCatchUp},
        {1700, D::DancerControl},
    };
    // Guards the table itself, so that the expectations below rest on the enumeration's real
    // values.
    for (const auto& [raw, member] : members) EXPECT_EQ(raw, static_cast<int32_t>(member));

    // Every raw value from -1 to 1801 and the extremes, 128 axes per read.
    std::vector<int32_t> raws = {INT32_MIN, INT32_MAX};
    // -1..1801 brackets every member (the highest is 1700) along with the values around it. With
    // the two extremes this makes 1805 values, read in 15 batches: 14 of 128 and one of 13.
    for (int32_t raw = -1; raw <= 1801; ++raw) raws.push_back(raw);
    // The status image is registered once for module 10. Only the acyclic region changes between
    // reads.
    Record image(kImageSize), region(kRegionSize);
    qxdll_seam_SetStatusImage(10, 0, image.data(), image.size());
    size_t checked = 0;
    for (size_t first = 0; first < raws.size(); first += 128) {
        size_t count = std::min<size_t>(128, raws.size() - first);
        // Each axis record is 56 bytes, starting at offset 8, with the detail state 4 bytes in.
        // For example, axis 2 is at 8 + 112 + 4 = 124. In the last batch, axes 13..127 keep the
        // previous batch's values, but they are never checked.
        for (size_t axis = 0; axis < count; ++axis)
            region.put<int32_t>(8 + 56 * axis + 4, raws[first + axis]);
        qxdll_seam_SetRegion("ZYRA_CE_AcyclicStatus", region.data(), region.size());
        auto status = std::make_unique<CoreMotionStatus>();
        ASSERT_EQ(0, core_->GetStatus(status.get()));
        for (size_t axis = 0; axis < count; ++axis) {
            int32_t raw = raws[first + axis];
            auto found = members.find(raw);
            // Any raw value that is not a member must read back as Idle.
            D::T expected = found == members.end() ? D::Idle : found->second;
            EXPECT_EQ(expected, status->axesStatus[axis].detailOpState) << "raw " << raw;
            ++checked;
        }
    }
    // Confirms that no batch was skipped and that every raw value was compared once.
    EXPECT_EQ(raws.size(), checked);
}

// ---- waits while recording ----------------------------------------------------------------

TEST_F(CoreMotionTest, WaitWhileRecordingWaitsThroughTheEngineCommandOfTheOpForm) {
    // Sets deterMode to 1 on the seam, so the waits below go through the engine command path.
    qxdll_seam_SetValue("deterMode", 1);
    AxisSelection axes = Selection({0, 127});
    struct {
        std::function<int32_t()> wait;
        uint32_t timeoutMs;  // what the wait command asks the engine for
        int32_t library;     // what qxdll_SendCommandOp answers
        int32_t engine;      // the code the engine writes into the answer
        int32_t expected;
    } cases[] = {
        {[&] { return core_->motion->Wait(7, 250); }, 250, 0, 0, 0},
        {[&] { return core_->motion->Wait(7); }, 0xFFFFFFFFu, 0, 0, 0},
        {[&] { return core_->motion->Wait(&axes, 40); }, 40, 0, 0, 0},
        {[&] { return core_->motion->Wait(7, 250); }, 250, 0, 65557, 65557},  // the engine's own code
        {[&] { return core_->motion->Wait(7, 250); }, 250, 0, 1287, 1586},
        {[&] { return core_->motion->Wait(7, 250); }, 250, 330, 0, 65616},  // time-out: WaitTimeout
        {[&] { return core_->motion->Wait(7, 250); }, 250, 331, 0, 331},
    };
    for (const auto& c : cases) {
        // Queues the library result and the engine's 4-byte answer (module 0, command 10) before
        // each wait.
        qxdll_seam_PushResult("qxdll_SendCommandOp", c.library);
        qxdll_seam_PushAnswer(0, 10, 0, &c.engine, sizeof c.engine);
        // Records the call count, so that only calls made by this wait are inspected.
        size_t before = Calls().size();
        EXPECT_EQ(c.expected, c.wait()) << c.timeoutMs << " " << c.library << " " << c.engine;
        auto calls = Calls();
        // The wait command of module 10, then the engine's wait command 10.
        std::vector<QxSeamCall> sent(calls.begin() + static_cast<long>(before), calls.end());
        int wait = -1, op = -1;
        // Keeps the last index of each matching call. The library's own device wait must never be
        // used.
        for (size_t i = 0; i < sent.size(); ++i) {
            std::string f = sent[i].function;
            if (f == "qxdll_SendCommand" && sent[i].moduleId == 10) wait = static_cast<int>(i);
            if (f == "qxdll_SendCommandOp") op = static_cast<int>(i);
            EXPECT_NE("qxdll_WaitForDeviceWaitEvent", f);  // not the library's own wait
        }
        ASSERT_GE(wait, 0);
        // The engine command must follow module 10's wait command, whose id is 114.
        ASSERT_GT(op, wait);
        EXPECT_EQ(114, sent[static_cast<size_t>(wait)].commandId);
        const QxSeamCall& call = sent[static_cast<size_t>(op)];
        EXPECT_EQ(0, call.moduleId);
        EXPECT_EQ(10, call.commandId);
        // The seam options are fixed at 0, 1 and 5000 ms, whatever wait timeout was requested. The
        // out size of 4 matches the int32 code the engine returns.
        EXPECT_EQ(0u, call.options.option0);
        EXPECT_EQ(1u, call.options.option1);
        EXPECT_EQ(5000u, call.options.timeoutMs);
        EXPECT_EQ(4u, call.outSize);
        // The expected request is eight bytes: the device id, then the requested timeout as
        // uint32.
        Record in(8);
        in.put<int32_t>(0, kDeviceId);
        in.put<uint32_t>(4, c.timeoutMs);
        // In() is indexed by absolute call position, so the offset `before` is added to the
        // position within this wait's calls.
        EXPECT_EQ(Bytes(in), In(static_cast<int>(before) + op));
    }
}

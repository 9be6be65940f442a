// Module 10's status images (see publish.h).
#include "publish.h"

#include <cmath>
#include <cstring>

#include "homing.h"
#include "le.h"
#include "sync.h"
#include "torque.h"

namespace zyra::engine::coremotion {

namespace L = layout;

namespace {
// Each axis owns one slot of published_ this size: its image block, then its acyclic block, so one
// offset reaches both kept copies.
constexpr size_t kPerAxis = L::kAxisBlock + L::kAcyclicBlock;
}  // namespace

// The () value-initialises the kAxes flags to false, so no axis counts as moving before the first
// State::step; all_ starting true still stages every axis in the first publish.
Publisher::Publisher() : movingBefore_(new bool[kAxes]()) {}

void Publisher::attach(uint8_t* image, uint8_t* region) {
    image_ = image;
    region_ = region;
    // Dropping published_ makes the next publish allocate a fresh 0xFF copy, so every block
    // compares different and is written to the new memory; the image is not cleared here, only the
    // region.
    if (region_) std::memset(region_, 0, L::kRegionSize);
    published_.reset();
    all_ = true;
}

// Only the pointers are cleared; published_ and all_ keep their values until the next attach
// resets them.
void Publisher::detach() {
    image_ = nullptr;
    region_ = nullptr;
}

void Publisher::stageAxis(const State& state, const MachineAxis& m, uint32_t i, uint8_t* b,
                          uint8_t* c) const {
    const Axis& a = state.axes[i];
    // Both blocks are zeroed first, so any field not written below reads 0 and staging an
    // unchanged axis twice gives byte-identical blocks, which the comparison in publish depends
    // on.
    std::memset(b, 0, L::kAxisBlock);
    std::memset(c, 0, L::kAcyclicBlock);
    namespace X = L::ax;
    namespace Y = L::acy;
    // An offline drive publishes only the offline flag and its command mode; every position,
    // profile and readiness field stays zero.
    if (a.drive->offline) {
        b[X::servoOffline] = 1;
        le::putI32(b + X::commandModeFeedback, a.drive->commandMode);
        le::putI32(c + Y::commandMode, a.drive->commandMode);
        return;
    }
    const AxisCommand& cmd = m.command;
    const AxisFeedback& fb = m.feedback;
    const double pos = fb.pos;
    b[X::servoOn] = a.drive->servoOn;
    b[X::ampAlarm] = a.drive->ampAlarm;
    le::putI32(b + X::ampAlarmCode, a.drive->ampAlarmCode);
    // These defaults (no master, raw positions as compensated and sync positions, ratio 1) are
    // written before publishSync, so whatever it writes for a sync slave wins.
    le::putI32(b + X::masterAxis, -1);
    le::putI32(b + X::secondMasterAxis, -1);
    le::putF64(b + X::posCmd, cmd.pos);
    le::putF64(b + X::actualPos, pos);
    le::putF64(b + X::compPosCmd, cmd.pos);
    le::putF64(b + X::compActualPos, pos);
    le::putF64(b + X::syncPosCmd, cmd.pos);
    le::putF64(b + X::syncActualPos, pos);
    le::putF64(b + X::velocityCmd, cmd.vel);
    le::putF64(b + X::actualVelocity, fb.vel);
    for (uint32_t f = 0; f < 4; ++f) b[X::supportedFunction + f] = 1;  // pos and velocity, both ways
    le::putI32(b + X::commandModeFeedback, a.drive->commandMode);
    le::putF64(b + X::syncGearRatio, 1.0);
    publishSync(state, i, b);  // a sync slave's master, mode, offsets and ratio
    publishHome(state, i, b);  // home state, error, offset, switch, done, paused
    publishTorque(state, i, b);  // the torque of an axis in torque control
    le::putF64(b + X::profileTotalMs, a.pTotal);
    le::putF64(b + X::profileAccMs, a.pAcc);
    le::putF64(b + X::profileCruiseMs, a.pCruise);
    le::putF64(b + X::profileDecMs, a.pDec);
    le::putF64(b + X::profileRemainingMs, a.pRemaining);
    le::putF64(b + X::profileCompletedMs, a.pCompleted);
    // The superimposed offset is added so the target compares with cmd.pos, which writeCommand
    // also forms as st.pos plus sup.pos.
    le::putF64(b + X::profileTargetPos, a.target + a.sup.pos);
    le::putF64(b + X::profileTotalDistance, a.pDistTotal);
    le::putF64(b + X::profileRemainingDistance, a.pDistRemaining);
    le::putF64(b + X::profileCompletedDistance, a.pDistCompleted);
    b[X::followingErrorAlarm] = a.drive->axisAlarm;
    le::putF64(b + X::cmdAcc, cmd.acc);

    // An axis waiting for a trigger or with a pending control switch counts as moving, so the
    // completion and in-position flags below stay false until it is truly at rest.
    const bool moving = a.active || a.waiting || a.supActive || a.switchTo != 0;
    // The windows of the feedback parameters (params.h).
    const AxisSettings& ps = state.params.settings(i);
    // The gap between where the motion ends and the feedback: target 100, sup.pos 0.5 and feedback
    // 100.3 give 0.2, inside any window of at least 0.2.
    const double off = std::fabs(a.target + a.sup.pos - pos);
    le::putI32(c + Y::opState, a.op);
    le::putI32(c + Y::detailOpState, a.detail);
    // Ready needs servo on, no amp alarm, no e-stop, and an axis neither in the stop state nor
    // stopping.
    c[Y::commandReady] = a.drive->servoOn && !a.drive->ampAlarm && !state.estop && a.op != kOpStop && !a.stopping;
    c[Y::waitingForTrigger] = a.waiting || a.switchTo != 0;
    c[Y::motionPaused] = a.paused;
    c[Y::motionComplete] = a.op == kOpIdle && !moving;
    c[Y::execSuperimposedMotion] = a.supActive;
    // Each of the five in-position flags tests the same gap against its own width from the axis
    // settings.
    for (uint32_t k = 0; k < 5; ++k) c[Y::inPos + k] = !moving && off <= ps.inPosWidth[k];
    c[Y::cmdDistributionEnd] = !moving;
    c[Y::posSet] = !moving && off <= ps.posSetWidth;
    c[Y::delayedPosSet] = !moving && off <= ps.delayedPosSetWidth;
    // publishParams writes into the image block b, not the acyclic block.
    publishParams(state, i, cmd.pos, pos, b);
    c[Y::accFlag] = a.accFlag;
    c[Y::decFlag] = a.decFlag;
    le::putI32(c + Y::commandMode, a.drive->commandMode);
}

void Publisher::publish(const State& state, const Machine& machine, uint64_t counter,
                        int32_t engineState) {
    if (image_) {
        // The header buffer spans exactly the bytes before the first axis block, so this copy
        // never reaches an axis block.
        uint8_t head[L::kImgAxes] = {};
        // The sequence field holds the low 32 bits of the counter; the cycle-counter field below
        // keeps all 64.
        le::putU32(head + L::kImgSequence, static_cast<uint32_t>(counter));
        le::putI32(head + L::kImgEngineState, engineState);
        le::putI32(head + L::kImgInterrupts, 1);
        le::putF64(head + L::kImgCycleTimeMs, state.cycleSeconds * 1000.0);
        le::putI64(head + L::kImgCycleCounter, static_cast<int64_t>(counter));
        std::memcpy(image_, head, sizeof head);
    }
    if (region_) {
        uint8_t head[L::kRegAxes] = {};
        head[L::kRegEStop] = state.estop;
        // The level reads 0 whenever no e-stop is active, whatever estopLevel holds.
        le::putI32(head + L::kRegEStopLevel, state.estop ? state.estopLevel : 0);
        std::memcpy(region_, head, sizeof head);
    }
    if (!published_) {
        published_.reset(new uint8_t[kAxes * kPerAxis]);
        // Allocated on the first publish after attach, because attach drops it.
        std::memset(published_.get(), 0xFF, kAxes * kPerAxis);  // no staged block looks like this
    }
    uint8_t block[L::kAxisBlock];
    uint8_t acyclic[L::kAcyclicBlock];
    // all_ is consumed once: only this cycle stages every axis, later cycles go back to staging
    // moving axes.
    const bool all = all_;
    all_ = false;
    for (uint32_t i = 0; i < kAxes; ++i) {
        // At rest before and after the step: unchanged since it was last staged.
        if (!all && !movingBefore_[i] && !inMotion(state.axes[i])) continue;
        stageAxis(state, machine.axis(i), i, block, acyclic);
        uint8_t* lastBlock = published_.get() + size_t{i} * kPerAxis;
        uint8_t* lastAcyclic = lastBlock + L::kAxisBlock;
        // The kept copy changes only when the block is written, so with no image attached it stays
        // as it was and the next attached image gets the block.
        if (image_ && std::memcmp(lastBlock, block, sizeof block) != 0) {
            std::memcpy(image_ + L::kImgAxes + size_t{i} * L::kAxisBlock, block, sizeof block);
            std::memcpy(lastBlock, block, sizeof block);
        }
        // Compared separately from the image block, so a change in one block rewrites only that
        // block.
        if (region_ && std::memcmp(lastAcyclic, acyclic, sizeof acyclic) != 0) {
            std::memcpy(region_ + L::kRegAxes + size_t{i} * L::kAcyclicBlock, acyclic, sizeof acyclic);
            std::memcpy(lastAcyclic, acyclic, sizeof acyclic);
        }
    }
}

}  // namespace zyra::engine::coremotion

// Module 10: 128 simulated servo axes (see module.h).
#include "module.h"

#include "engine.h"
#include "interpolation.h"
#include "pointtables.h"
#include "le.h"
#include "os.h"
#include "result_codes.h"
#include "transport.h"

namespace zyra::engine {

namespace L = coremotion::layout;
namespace code = coremotion::code;
using namespace coremotion;  // command ids

CoreMotionModule::CoreMotionModule() = default;

CoreMotionModule::~CoreMotionModule() = default;

// Derives the cycle length in seconds from the engine's microseconds (1000 us gives 0.001 s). The
// State is built from the machine and that cycle length, and the decoders later use the same
// value. The publisher gets the status image of kImageSize bytes and the acyclic region of
// kRegionSize bytes.
void CoreMotionModule::attach(Engine& engine) {
    engine_ = &engine;
    machine_ = &engine.machine();
    cycleSeconds_ = engine.cycleUs() / 1e6;
    state_ = std::make_unique<State>(*machine_, cycleSeconds_);
    publisher_.attach(engine.publishImage(kModuleId, L::kImageIndex, L::kImageSize),
                      engine.createRegion(L::kRegionName, L::kRegionSize));
}

// Takes the same mutex as the command handlers and runCycles. Once engine_ is null, signalWaits
// does nothing, wait answers kDeviceId and Publish passes engine state 0.
void CoreMotionModule::detach() {
    std::lock_guard<std::mutex> lock(mu());
    publisher_.detach();
    engine_ = nullptr;
}

ModuleDescription CoreMotionModule::describe() const {
    ModuleDescription d;
    d.type = 0;
    d.name = u"CoreMotion";
    d.description = u"Core motion: 128 simulated servo axes";
    // Integer division truncates: a total of 300000 bytes reports 292 KiB.
    d.memoryKiB = static_cast<int32_t>((sizeof(Axis) * kAxes + sizeof(motion::Plan) * kAxes) / 1024);
    return d;
}

void CoreMotionModule::deviceClosed(int32_t deviceId) {
    // A device id outside 0..kMaxDevices-1 is ignored before the lock is taken, so dropWait only
    // sees valid ids.
    if (deviceId < 0 || deviceId >= static_cast<int32_t>(transport::kMaxDevices)) return;
    std::lock_guard<std::mutex> lock(mu());
    state_->dropWait(deviceId);
}

/* ---- the cycle ------------------------------------------------------------ */

uint32_t CoreMotionModule::phases() const {
    return phaseBit(Phase::Motion) | phaseBit(Phase::Publish) | phaseBit(Phase::Signal);
}

void CoreMotionModule::runPhase(Phase phase, const CycleContext& cycle) {
    // While manual cycles are on, the engine's phases do nothing here and runCycles drives the
    // module itself.
    if (manual_.load(std::memory_order_relaxed)) return;
    runOwnPhase(phase, cycle);
}

void CoreMotionModule::runOwnPhase(Phase phase, const CycleContext& cycle) {
    // Timed from the start of the Motion phase to the end of the Signal phase,
    // and only while timing is asked for (a clock read is not free).
    const bool timed = timing_.size() < timingCapacity_;
    switch (phase) {
        case Phase::Motion:
            if (timed) cycleStartNs_ = os::monotonicNs();
            // Motion stepping passes the publisher's movingBefore buffer into the state's step, so
            // it is filled for the Publish phase that follows.
            state_->step(cycle.counter, publisher_.movingBefore());
            break;
        case Phase::Publish:
            publisher_.publish(*state_, *machine_, cycle.counter,
                               engine_ ? static_cast<int32_t>(engine_->state()) : 0);
            break;
        case Phase::Signal:
            signalWaits();
            // A zero start means Motion ran untimed, for example when timing was enabled between
            // Motion and Signal; such a cycle is not recorded.
            if (timed && cycleStartNs_ != 0) {
                timing_.push_back(
                    CycleTiming{cycle.slot ? cycle.slot : cycle.counter, cycleStartNs_,
                                os::monotonicNs() - cycleStartNs_});
            }
            // Cleared so a later Signal never measures from a stale start.
            cycleStartNs_ = 0;
            break;
        default:
            break;
    }
}

void CoreMotionModule::signalWaits() {
    if (!engine_) return;
    // endWaits calls back once per device whose condition it ends, and each call sets that
    // device's wait event with its result.
    state_->endWaits([this](int32_t deviceId, int32_t result) {
        engine_->setWaitEvent(deviceId, result);
    });
}

/* ---- test hooks ------------------------------------------------------------ */

void CoreMotionModule::setOffline(uint32_t axis, bool offline) {
    // Both hooks lock the mutex themselves, so callers such as testHook must not hold it;
    // std::mutex is not recursive.
    if (axis >= kAxes) return;
    std::lock_guard<std::mutex> lock(mu());
    // The publisher's staging is reset before the axis changes.
    publisher_.restageAll();
    state_->setOffline(axis, offline);
}

void CoreMotionModule::raiseAmpAlarm(uint32_t axis, int32_t alarmCode) {
    if (axis >= kAxes) return;
    std::lock_guard<std::mutex> lock(mu());
    publisher_.restageAll();
    state_->raiseAmpAlarm(axis, alarmCode);
}

void CoreMotionModule::setManualCycles(bool on) { manual_.store(on); }

void CoreMotionModule::runCycles(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        // The lock is taken per cycle, not for the whole run, so commands can slip in between
        // cycles. The counter continues from state_->cycles. runOwnPhase bypasses the manual_
        // check that runPhase applies.
        std::lock_guard<std::mutex> lock(mu());
        const CycleContext cycle{state_->cycles + 1, *machine_};
        // The phases this module takes part in, in the engine's order.
        runOwnPhase(Phase::Motion, cycle);
        // The drives step between Motion and Publish, so Publish sees this cycle's drive values.
        machine_->stepDrives();
        runOwnPhase(Phase::Publish, cycle);
        runOwnPhase(Phase::Signal, cycle);
    }
}

// Starts a fresh recording: enableTiming(1000) records the next 1000 cycles and then stops, and a
// capacity of 0 records nothing.
void CoreMotionModule::enableTiming(size_t capacity) {
    std::lock_guard<std::mutex> lock(mu());
    timing_.clear();
    timing_.reserve(capacity);
    timingCapacity_ = capacity;
}

// Returns a copy made under the lock, so the caller's vector does not change while cycles run.
std::vector<CoreMotionModule::CycleTiming> CoreMotionModule::timing() const {
    std::lock_guard<std::mutex> lock(mu());
    return timing_;
}

/* ---- commands ---------------------------------------------------------------- */

int32_t CoreMotionModule::getVersion(const Command& c) {
    // The answer is four i32 values: major 3, minor 6, revision 0, fix 0.
    if (c.out.size < L::kVersionAnswerSize) return rc::kOutTooSmall;
    le::Writer w(c.out.data, c.out.size);
    w.i32(3);
    w.i32(6);
    w.i32(0);
    w.i32(0);
    return rc::kOk;
}

int32_t CoreMotionModule::clearVibrationStatus(const Command& c) {
    // Nothing is recorded, so nothing to clear; the list is still checked.
    std::vector<uint32_t> axes;
    // The decoder's result is returned unchanged; no state is touched, so no lock is taken.
    return decodeAxisList(c.in.data, true, &axes);
}

int32_t CoreMotionModule::execEStop(const Command& c) {
    // Only a level of exactly 1 selects Level1; every other value becomes 0, the final stop.
    const int32_t level = le::getI32(c.in.data) == 1 ? 1 : 0;
    std::lock_guard<std::mutex> lock(mu());
    return state_->execEStop(level);
}

int32_t CoreMotionModule::releaseEStop(const Command&) {
    std::lock_guard<std::mutex> lock(mu());
    state_->releaseEStop();
    return rc::kOk;
}

// Accepts the command without touching any state.
int32_t CoreMotionModule::accept(const Command&) { return rc::kOk; }

int32_t CoreMotionModule::servoOn(const Command& c) {
    const AxisMask axes = decodeMask(c.in.data);
    // Any nonzero byte at kServoOnFlag means on.
    const bool on = c.in.data[L::kServoOnFlag] != 0;
    std::lock_guard<std::mutex> lock(mu());
    return state_->servoOn(axes, on);
}

int32_t CoreMotionModule::clearAlarm(const Command& c) {
    const AxisMask axes = decodeMask(c.in.data);
    std::lock_guard<std::mutex> lock(mu());
    // Serves two commands: kClearAmpAlarm clears amplifier alarms, and every other id clears axis
    // alarms.
    return c.id() == kClearAmpAlarm ? state_->clearAmpAlarm(axes) : state_->clearAxisAlarm(axes);
}

int32_t CoreMotionModule::setCommandMode(const Command& c) {
    const AxisMask axes = decodeMask(c.in.data);
    const int32_t mode = le::getI32(c.in.data + L::kCommandModeValue);
    std::lock_guard<std::mutex> lock(mu());
    return state_->setCommandMode(axes, mode);
}

int32_t CoreMotionModule::getCommandMode(const Command& c) {
    // The answer size is checked before the axis, so a small buffer reports kOutTooSmall even for
    // a bad axis. An axis of 128 or above gives kAxisArgument.
    if (c.out.size < L::kCommandModeAnswerSize) return rc::kOutTooSmall;
    const uint32_t axis = le::getU32(c.in.data);
    if (axis >= kAxes) return code::kAxisArgument;
    std::lock_guard<std::mutex> lock(mu());
    le::putI32(c.out.data, state_->commandMode(axis));
    return rc::kOk;
}

int32_t CoreMotionModule::startPos(const Command& c) {
    StartEntries start;
    // Decoding runs outside the lock, and decoder errors go back as they are. Only the state
    // change holds the mutex.
    int32_t r = decodeStartEntries(c.in.data, c.in.size, L::kPosEntry, cycleSeconds_, &start);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    return state_->startPos(c.id(), start);
}

int32_t CoreMotionModule::startJog(const Command& c) {
    StartEntries start;
    int32_t r = decodeStartEntries(c.in.data, c.in.size, L::kJogEntry, cycleSeconds_, &start);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    return state_->startJog(c.id(), start);
}

int32_t CoreMotionModule::startPosToJog(const Command& c) {
    PosToJogEntries start;
    int32_t r = decodePosToJogEntries(c.in.data, c.in.size, cycleSeconds_, &start);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    return state_->startPosToJog(start);
}

int32_t CoreMotionModule::stop(const Command& c) {
    std::vector<uint32_t> axes;
    int32_t r = decodeAxisList(c.in.data, false, &axes);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    // kQuickStop selects the quick stop; any other id stops normally.
    state_->stop(axes, c.id() == kQuickStop);
    return rc::kOk;
}

int32_t CoreMotionModule::stopWith(const Command& c) {
    std::vector<AxisValue> items;
    int32_t r = decodeAxisValues(c.id(), c.in.data, &items);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    state_->stopWith(c.id(), items);
    return rc::kOk;
}

int32_t CoreMotionModule::pauseResume(const Command& c) {
    std::vector<uint32_t> axes;
    int32_t r = decodeAxisList(c.in.data, false, &axes);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    return c.id() == kPause ? state_->pause(axes) : state_->resume(axes);
}

int32_t CoreMotionModule::wait(const Command& c) {
    WaitRequest w;
    int32_t r = c.id() == kWaitAxes ? decodeWaitAxes(c.in.data, &w)
                                    : decodeWaitCondition(c.in.data, &w);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    // Both a detached engine and an id outside the device range answer kDeviceId.
    if (!engine_ || w.deviceId < 0 || w.deviceId >= static_cast<int32_t>(transport::kMaxDevices)) {
        return code::kDeviceId;
    }
    // The device's event is reset now, and set once the condition holds:
    // at once when it holds already.
    if (engine_->resetWaitEvent(w.deviceId) != rc::kOk) return code::kDeviceId;
    state_->installWait(w.deviceId, w.type, w.axes);
    // Evaluates the new condition at once rather than waiting for the next Signal phase.
    signalWaits();
    return rc::kOk;
}

int32_t CoreMotionModule::override(const Command& c) {
    StartEntries change;
    // override, stopJogAtPos and superimpose share the untriggered entry decoder and differ only
    // in the State call.
    int32_t r = decodeUntriggeredEntries(c.in.data, c.in.size, cycleSeconds_, &change);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    return state_->override(change);
}

int32_t CoreMotionModule::stopJogAtPos(const Command& c) {
    StartEntries change;
    int32_t r = decodeUntriggeredEntries(c.in.data, c.in.size, cycleSeconds_, &change);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    return state_->stopJogAtPos(change);
}

int32_t CoreMotionModule::superimpose(const Command& c) {
    StartEntries change;
    int32_t r = decodeUntriggeredEntries(c.in.data, c.in.size, cycleSeconds_, &change);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    return state_->superimpose(change);
}

int32_t CoreMotionModule::stopSuperimpose(const Command& c) {
    std::vector<uint32_t> axes;
    int32_t r = decodeAxisList(c.in.data, true, &axes);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    state_->stopSuperimpose(axes);
    return rc::kOk;
}

int32_t CoreMotionModule::testHook(const Command& c) {
    // Not locked here because both hooks take the lock themselves. Op 0 sets offline when the
    // value is nonzero, op 1 raises the value as the alarm code, and any other op answers
    // kWrongInSize.
    const TestHookRequest h = decodeTestHook(c.in.data);
    if (h.axis >= kAxes) return code::kAxisArgument;
    if (h.op == 0) {
        setOffline(h.axis, h.value != 0);
    } else if (h.op == 1) {
        raiseAmpAlarm(h.axis, h.value);
    } else {
        return rc::kWrongInSize;
    }
    return rc::kOk;
}

/* ---- interpolated motion and simulations (interpolation.h) ------------------ */

int32_t CoreMotionModule::startPath(const Command& c) {
    PathRequest req;
    // Any id other than linear or circular is decoded as helical. Decoding stays outside the lock.
    int32_t r = c.id() == kStartLinearIntpl
                    ? decodeLinearIntpl(c.in.data, c.in.size, cycleSeconds_, &req)
                : c.id() == kStartCircularIntpl
                    ? decodeCircularIntpl(c.in.data, c.in.size, cycleSeconds_, &req)
                    : decodeHelicalIntpl(c.in.data, c.in.size, cycleSeconds_, &req);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    // Planning and the start or trigger arming run under the lock, against the axes' current
    // state.
    return state_->intpl->start(*state_, req);
}

int32_t CoreMotionModule::simulate(const Command& c) {
    // The whole simulation holds the lock because it reads the axes' state. Three linear ids go to
    // simulateLinear, and all others go to simulatePos.
    std::lock_guard<std::mutex> lock(mu());
    const uint32_t id = c.id();
    const bool linear = id == kSimulateLinearIntplPos || id == kSimulateLinearIntplPosAtTime ||
                        id == kSimulateLinearIntplTimeAtDist;
    return linear ? state_->intpl->simulateLinear(*state_, c, cycleSeconds_)
                  : state_->intpl->simulatePos(*state_, c, cycleSeconds_);
}

/* ---- point tables (pointtables.h) -------------------------------------------- */

int32_t CoreMotionModule::pointTable(const Command& c) {
    std::lock_guard<std::mutex> lock(mu());
    PointTables& t = *state_->tables;
    switch (c.id()) {
        case kCreatePVTBuffer: return t.createBuffer(c);
        case kFreePVTBuffer: return t.freeBuffer(c);
        case kGetPVTBufferPoints: return t.bufferPoints(c);
        case kGetPVTBytesPerPoint:
            if (c.out.size < L::pt::answerSize) return rc::kOutTooSmall;
            // The answer is the in-memory size of one stored point.
            le::putU32(c.out.data, sizeof(PointTables::Point));
            return rc::kOk;
        case kPointTableBegin: return t.begin(c);
        case kPointTableAppend: return t.append(c);
        case kPointTableStart: return t.start(*state_, c);
        case kIntplPVTBegin: return t.beginGroup(c);
        case kIntplPVTAppend: return t.appendGroup(c);
        // Every id not listed above, not only the group start, reaches startGroup.
        default: return t.startGroup(*state_, c);
    }
}

}  // namespace zyra::engine

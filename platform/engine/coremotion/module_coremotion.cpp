// Module 10: 128 simulated servo axes (see module_coremotion.h).
#include "module_coremotion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine.h"
#include "le.h"
#include "os.h"
#include "result_codes.h"
#include "transport.h"
#include "versions.h"

namespace zyra::engine {

namespace L = coremotion::layout;
using motion::AxisState;
using motion::Plan;
using motion::Profile;

namespace {

// Operation states and their details, as the status shows them.
enum : int32_t { kOpIdle = 0, kOpPos = 1, kOpJog = 2, kOpStop = 6 };
// Detail codes shown next to the operation state in each axis's acyclic block.
// kDetPosWaitingForTrigger marks an axis that holds a planned start until its trigger fires, and
// the three stop details tell a plain stop, a quick stop and an emergency stop apart while the
// axis is in kOpStop.
enum : int32_t {
    kDetIdle = 0,
    kDetPos = 200,
    kDetPosWaitingForTrigger = 202,
    kDetJog = 300,
    kDetStop = 700,
    kDetQuickStop = 701,
    kDetEStop = 702,
};

// Answers of this module.
namespace code {
// Module-specific answers returned by the handlers below. The generic size and output answers come
// from rc:: in result_codes.h. kNotPosOrJogOrVelocity is shared by pause, by override kinds 2 to 7
// and by superimpose on a stopping axis.
constexpr int32_t kAxisCount = 1548;
constexpr int32_t kDuplicateAxis = 1549;
constexpr int32_t kServoOnError = 65537;
constexpr int32_t kEStopLevelHigher = 65546;
constexpr int32_t kNotServoOn = 65556;
constexpr int32_t kNotIdleOrPos = 65557;
constexpr int32_t kNotPos = 65558;
constexpr int32_t kNotIdleOrJog = 65559;
constexpr int32_t kNotPosOrJogOrVelocity = 65563;
constexpr int32_t kNotJog = 65564;
constexpr int32_t kNotPosMode = 65571;
constexpr int32_t kAxisNotPaused = 65577;
constexpr int32_t kAxisArgument = 65578;
constexpr int32_t kDecArgument = 65583;
constexpr int32_t kRunTimeArgument = 65591;
constexpr int32_t kTimeArgument = 65592;
constexpr int32_t kTriggerType = 65593;
constexpr int32_t kTriggerAxis = 65594;
constexpr int32_t kTriggerValue = 65595;
constexpr int32_t kTriggerTypeNotSupported = 65596;
constexpr int32_t kDeviceId = 65620;
constexpr int32_t kInvalidAxis = 65621;
constexpr int32_t kEStopOn = 65632;
constexpr int32_t kNumEvents = 65641;
constexpr int32_t kCommandMode = 65659;
}  // namespace code

// Command ids.
enum : uint32_t {
    // Keys of the command table built in commands(). 103 and 104 share the startPos handler but
    // are refused without a trigger, and 105 and 106 share startJog, which tells them apart by id.
    kGetVersion = 0,
    kClearVibrationStatus = 1,
    kExecEStop = 2,
    kReleaseEStop = 3,
    kTriggerFlightRecorder = 4,
    kResetFlightRecorder = 5,
    kSetServoOn = 6,
    kClearAmpAlarm = 7,
    kClearAxisAlarm = 8,
    kSetAxisCommandMode = 9,
    kGetAxisCommandMode = 10,
    kStartPos = 99,
    kStartVelToPos = 103,
    kStartTrqToPos = 104,
    kStartJog = 105,
    kStartPosToJogTrigger = 106,
    kStartPosToJog = 107,
    kStop = 108,
    kStopDec = 109,
    kQuickStop = 110,
    kTimedStop = 111,
    kPause = 112,
    kResume = 113,
    kWaitAxes = 114,
    kWaitCondition = 115,
    kOverride = 116,
    kStopJogAtPos = 117,
    kSuperimposeMov = 118,
    kStopSuperimpose = 119,
};

// What the base plan belongs to. It is None whenever the axis is idle, and a finished
// StartPosToJog move turns Pos into Jog in stepAxis.
enum class Kind : uint8_t { None, Pos, Jog };

// The profile type every stop planned by planStop uses, formed from two of the planner's own
// constants.
constexpr int32_t kStopProfileType = motion::kCycleIndependentOffset + motion::kTrapezoidal;
// An endless jog is a move to a target velocity * kJogSeconds away, and at least 1 unit away. For
// example, 10 u/s plans a target 1e7 u from the start.
constexpr double kJogSeconds = 1e6;  // an endless jog is planned this long [s]

bool finite(double v) { return std::isfinite(v); }

// Byte offsets are relative to the profile field of an entry. Bytes 4-7 and 96-103 are not read.
// The cycle time comes from the engine, not from the record.
Profile readProfile(const uint8_t* p, double cycleSeconds) {
    Profile r;
    r.type = le::getI32(p + 0);
    r.velocity = le::getF64(p + 8);
    r.acc = le::getF64(p + 16);
    r.dec = le::getF64(p + 24);
    r.jerkAcc = le::getF64(p + 32);
    r.jerkDec = le::getF64(p + 40);
    r.jerkAccRatio = le::getF64(p + 48);
    r.jerkDecRatio = le::getF64(p + 56);
    r.accTimeMilliseconds = le::getF64(p + 64);
    r.decTimeMilliseconds = le::getF64(p + 72);
    r.startingVelocity = le::getF64(p + 80);
    r.endVelocity = le::getF64(p + 88);
    r.secondVelocity = le::getF64(p + 104);
    r.movingAverageTimeMilliseconds = le::getF64(p + 112);
    r.cycleTime = cycleSeconds;
    return r;
}

// The deceleration a plain stop of a motion of this profile uses [u/s^2].
double stopDec(const Profile& p) {
    // The deceleration is chosen in this order: the profile's dec, then speed over the
    // deceleration time, then acc, then the module default. For example, velocity 50 with dec 0
    // and a decTime of 250 ms gives 50 / 0.25 = 200 u/s^2.
    if (finite(p.dec) && p.dec > 0) return p.dec;
    const double v = std::fabs(p.velocity);
    if (finite(p.decTimeMilliseconds) && p.decTimeMilliseconds > 0 && finite(v) && v > 0) {
        return v / (p.decTimeMilliseconds / 1000.0);
    }
    if (finite(p.acc) && p.acc > 0) return p.acc;
    return CoreMotionModule::kDefaultDec;
}

}  // namespace

/* One trigger-event input, decoded. */
struct CoreMotionModule::EventSpec {
    // Filled by readPosEntries from a trigger-event record. fn is one of 24..42, and axis has
    // already been checked to be below kAxes.
    int32_t fn = 0;
    uint32_t axis = 0;
    double value = 0;
    bool disablePositive = false, disableNegative = false, useFeedback = false;
    bool invert = false, enableTolerance = false, enableUnsigned = false;
    double tolerance = 0;
};

/* One decoded entry of a start, override or superimpose command. */
struct CoreMotionModule::Entry {
    // The meaning of kind depends on the command. StartPos uses 0 for absolute and 1 for relative.
    // StartJog uses 0 for endless and 1 for timed, with value holding the run time in ms. Override
    // uses 0..7 to choose the field to change.
    uint32_t kind = 0;
    uint32_t axis = 0;
    double value = 0;  // target, distance or run time
    Profile profile;
    int32_t trigAxis = 0, trigType = 0;
    double trigValue = 0;
    // position to jog
    Profile jogProfile;
};

// Per-axis motion state. All access happens under the machine's lock, by the command handlers, by
// stepAxis and the trigger and wait evaluation in the cycle, and by stageAxis when publishing.
struct CoreMotionModule::Axis {
    bool offline = false, servoOn = false, ampAlarm = false, axisAlarm = false;
    int32_t ampAlarmCode = 0;
    int32_t mode = 0;  // command mode, with its feedback

    // st plus sup gives the command written to the machine. st.pos alone holds the base motion's
    // position.
    AxisState st;       // commanded state of the base motion
    // Lets event fn 24 tell the direction of travel and notice a position passed between two
    // cycles.
    double prevPos = 0;  // position of the cycle before [u]
    Plan plan;
    bool active = false;  // plan being stepped
    Kind kind = Kind::None;
    int32_t op = kOpIdle, detail = kDetIdle;
    Profile profile;
    double target = 0, startPos = 0;
    bool stopping = false, paused = false;
    bool jogTimed = false;
    // Compared against cycles_, the engine's cycle counter, so it counts in cycles and not in
    // milliseconds.
    uint64_t jogStopAt = 0;
    uint64_t jogLeftCycles = 0;  // run time a paused timed jog still has [cycles]
    bool chainJog = false;  // a jog follows the move
    Profile jogProfile;

    // A start that waits for its trigger.
    bool waiting = false;
    // With 1, the single condition trigAxis/trigType/trigValue is checked through timeCond. With
    // 2, the first of numEvents events that holds fires the start.
    int triggerKind = 0;  // 1 trigger, 2 events
    bool pendingJog = false;  // plan the jog when it fires (else the plan is ready)
    Profile pendingProfile;
    bool pendingTimed = false;
    double pendingRunMs = 0;
    int32_t trigAxis = 0, trigType = 0;
    double trigValue = 0;
    uint32_t numEvents = 0;
    // Copied in by armTrigger. Only the first numEvents entries are meaningful.
    EventSpec events[L::kMaxEvents];
    // Staggered distance: the waiting move's time [ms] at which staggerValue
    // is left of it (staggerValue NaN: not computed for this move yet).
    double staggerValue = std::nan("");
    double staggerMs = 0;

    // Superimposed relative move, added to the base motion.
    Plan supPlan;
    AxisState sup;
    bool supActive = false;
    Profile supProfile;
    double supTarget = 0;

    // Set by halt when a motion was cut short. A wait for idle axes answers the first nonzero
    // lastError among its axes.
    int32_t lastError = 0;
    // Waits for a motion start record this value when installed and are met once it grows.
    uint64_t startSeq = 0;  // counts motion starts

    // Profile status of the last plan (kept once it ended).
    double pTotal = 0, pAcc = 0, pCruise = 0, pDec = 0, pRemaining = 0, pCompleted = 0;
    double pDistTotal = 0, pDistRemaining = 0, pDistCompleted = 0;
    bool accFlag = false, decFlag = false;
};

// One slot per device index, reused when that device waits again. Type 0 waits until every listed
// axis is idle. Types 1 and 2 wait until each listed axis has started a motion since seq was
// taken.
struct CoreMotionModule::Wait {
    bool active = false;
    int32_t type = 0;  // 0 idle, 1/2 motion started
    uint32_t count = 0;
    uint16_t axes[L::kMaxAxes] = {};
    uint64_t seq[L::kMaxAxes] = {};
};

// stage_ is zero-filled by the value-initialising new. scratch_ holds one trial plan per entry
// position of a command; since entry counts are capped at kAxes it is never indexed past its end.
CoreMotionModule::CoreMotionModule()
    : stage_(new bool[kAxes]()),
      axes_(new Axis[kAxes]),
      waits_(new Wait[transport::kMaxDevices]),
      scratch_(new Plan[kAxes]) {}

CoreMotionModule::~CoreMotionModule() = default;

// For example, a 500 us engine cycle gives cycleSeconds_ = 0.0005. The image and the region may
// each be null, and publish writes only the ones that exist. Resetting the cache and setting
// dirty_ makes the first cycle stage and write every axis block into the fresh memory.
void CoreMotionModule::attach(Engine& engine) {
    engine_ = &engine;
    machine_ = &engine.machine();
    cycleSeconds_ = engine.cycleUs() / 1e6;
    image_ = engine.publishImage(kModuleId, L::kImageIndex, L::kImageSize);
    region_ = engine.createRegion(L::kRegionName, L::kRegionSize);
    if (region_) std::memset(region_, 0, L::kRegionSize);
    published_.reset();  // fresh memory: every block goes out again
    dirty_ = true;
}

// Clearing these under the lock makes publish and evaluateWaits skip their work. machine_ stays
// set because handlers and runCycles still lock through it.
void CoreMotionModule::detach() {
    std::lock_guard<std::mutex> lock(mu());
    image_ = nullptr;
    region_ = nullptr;
    engine_ = nullptr;
}

ModuleDescription CoreMotionModule::describe() const {
    ModuleDescription d;
    d.type = 0;
    d.name = u"CoreMotion";
    d.description = u"Core motion: 128 simulated servo axes";
    // An estimate counting only the axis states and the scratch plans. The integer division rounds
    // it down to whole KiB.
    d.memoryKiB = static_cast<int32_t>((sizeof(Axis) * kAxes + sizeof(Plan) * kAxes) / 1024);
    return d;
}

// The closed device's wait is dropped without setting its wait event. Ids outside the device table
// are ignored.
void CoreMotionModule::deviceClosed(int32_t deviceId) {
    if (deviceId < 0 || deviceId >= static_cast<int32_t>(transport::kMaxDevices)) return;
    std::lock_guard<std::mutex> lock(mu());
    waits_[deviceId].active = false;
}

/* ---- test hooks ------------------------------------------------------------ */

namespace {

// Ends every motion of the axis at once (servo lost): velocity drops to 0.
void halt(CoreMotionModule::Axis& a, int32_t error) {
    // moving is taken before the flags are cleared, so lastError changes only when some motion was
    // actually cut. Positions (st.pos, sup.pos) are kept, so stepAxis later folds any superimposed
    // offset into the base position. servoOn is left to the callers.
    const bool moving = a.active || a.waiting || a.paused || a.supActive;
    a.active = a.waiting = a.paused = a.stopping = a.chainJog = a.supActive = false;
    a.st.vel = a.st.acc = 0;
    a.sup.vel = a.sup.acc = 0;
    a.kind = Kind::None;
    a.op = kOpIdle;
    a.detail = kDetIdle;
    a.accFlag = a.decFlag = false;
    if (moving) a.lastError = error;
}

}  // namespace

// Going online again only clears the flag. The servo stays off until SetServoOn. dirty_ makes the
// next cycle restage every axis.
void CoreMotionModule::setOffline(uint32_t axis, bool offline) {
    if (axis >= kAxes) return;
    std::lock_guard<std::mutex> lock(mu());
    Axis& a = axes_[axis];
    dirty_ = true;
    a.offline = offline;
    if (offline) {
        halt(a, code::kNotServoOn);
        a.servoOn = false;
    }
}

// The alarm stays set until ClearAmpAlarm. While it is set, servoOn refuses to switch this axis
// on.
void CoreMotionModule::raiseAmpAlarm(uint32_t axis, int32_t alarmCode) {
    if (axis >= kAxes) return;
    std::lock_guard<std::mutex> lock(mu());
    Axis& a = axes_[axis];
    dirty_ = true;
    a.ampAlarm = true;
    a.ampAlarmCode = alarmCode;
    halt(a, code::kNotServoOn);
    a.servoOn = false;
}

void CoreMotionModule::setManualCycles(bool on) { manual_.store(on); }

// Each cycle takes the lock separately, so commands from other threads can run between manual
// cycles. The counter is one past the last one seen, because the Motion phase copies it into
// cycles_. stepDrives runs before Publish so that stageAxis reads feedback of this cycle's
// command.
void CoreMotionModule::runCycles(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        std::lock_guard<std::mutex> lock(mu());
        const CycleContext cycle{cycles_ + 1, *machine_};
        // The phases this module takes part in, in the engine's order.
        runOwnPhase(Phase::Motion, cycle);
        machine_->stepDrives();
        runOwnPhase(Phase::Publish, cycle);
        runOwnPhase(Phase::Signal, cycle);
    }
}

// Drops earlier records. Recording stops once capacity records exist, so a capacity of 0 records
// nothing.
void CoreMotionModule::enableTiming(size_t capacity) {
    std::lock_guard<std::mutex> lock(mu());
    timing_.clear();
    timing_.reserve(capacity);
    timingCapacity_ = capacity;
}

// Returns a copy taken under the lock, so the caller can read it while cycles go on.
std::vector<CoreMotionModule::CycleTiming> CoreMotionModule::timing() const {
    std::lock_guard<std::mutex> lock(mu());
    return timing_;
}

/* ---- the cycle ---------------------------------------------------------- */

uint32_t CoreMotionModule::phases() const {
    // Bitmask of the three phases this module takes part in. runOwnPhase ignores any other phase.
    return phaseBit(Phase::Motion) | phaseBit(Phase::Publish) | phaseBit(Phase::Signal);
}

// In manual mode the engine's own cycles do nothing here, and only runCycles moves the axes.
void CoreMotionModule::runPhase(Phase phase, const CycleContext& cycle) {
    if (manual_.load(std::memory_order_relaxed)) return;
    runOwnPhase(phase, cycle);
}

// The cost adds up the time spent in the module's three phases of one cycle. It is reset in Motion
// and recorded in Signal, so the time other modules spend in between is not counted. An unknown
// phase returns before the clock sample is added.
void CoreMotionModule::runOwnPhase(Phase phase, const CycleContext& cycle) {
    const uint64_t t0 = os::monotonicNs();
    switch (phase) {
        case Phase::Motion:
            cycleStartNs_ = t0;
            cycleCostNs_ = 0;
            cycles_ = cycle.counter;
            stepMotion();
            break;
        case Phase::Publish:
            // stepMotion already staged the axes that were moving before their step. This also
            // stages the axes moving after it, such as those started by a trigger, so both the
            // cycle in which a motion starts and the one in which it ends are written out.
            for (uint32_t i = 0; i < kAxes; ++i) stage_[i] = stage_[i] || moving(axes_[i]);
            publish(cycle.counter, stage_.get());
            break;
        case Phase::Signal:
            evaluateWaits();
            break;
        default:
            return;
    }
    cycleCostNs_ += os::monotonicNs() - t0;
    if (phase == Phase::Signal && timing_.size() < timingCapacity_) {
        timing_.push_back(CycleTiming{cycle.counter, cycleStartNs_, cycleCostNs_});
    }
}

// A leftover superimposed offset counts as motion until stepAxis folds it into the base position.
bool CoreMotionModule::moving(const Axis& a) {
    return a.active || a.supActive || a.paused || a.waiting || a.stopping || a.sup.pos != 0.0;
}

// dirty_ is consumed once: a command sets it, and the next cycle stages all kAxes axes. Triggers
// are evaluated after every axis has stepped, so they see this cycle's states. An axis that fires
// is marked active and takes its first step in the next cycle.
void CoreMotionModule::stepMotion() {
    const bool all = dirty_;
    dirty_ = false;
    for (uint32_t i = 0; i < kAxes; ++i) {
        stage_[i] = all || moving(axes_[i]);
        stepAxis(i);
    }
    evaluateTriggers();
    // The axes' commands, for the modules after this one and the drives.
    for (uint32_t i = 0; i < kAxes; ++i) {
        const Axis& a = axes_[i];
        // The command is base plus superimposed motion, and the drives and later modules see only
        // this sum.
        machine_->axis(i).command = AxisCommand{a.st.pos + a.sup.pos, a.st.vel + a.sup.vel,
                                                a.st.acc + a.sup.acc};
    }
}

namespace {

void refreshProfileStatus(CoreMotionModule::Axis& a) {
    const Plan& p = a.plan;
    a.pTotal = p.totalTime() * 1000.0;
    a.pAcc = p.accTime() * 1000.0;
    a.pCruise = p.cruiseTime() * 1000.0;
    a.pDec = p.decTime() * 1000.0;
    const double elapsed = p.elapsed();
    a.pCompleted = elapsed * 1000.0;
    a.pRemaining = (p.totalTime() - elapsed) * 1000.0;
    a.pDistTotal = p.totalDistance();
    a.pDistCompleted = p.completedDistance();
    a.pDistRemaining = a.pDistTotal - a.pDistCompleted;
}

// Plans a stop of the motion in state st with deceleration dec into plan.
// False when there is nothing to stop (no velocity) or it cannot be planned.
bool planStop(Plan& plan, const AxisState& st, double dec, double cycleSeconds) {
    const double v = st.vel;
    // The negated comparisons also reject a NaN velocity or deceleration. A speed of 1e-9 u/s or
    // less counts as standstill.
    if (!(std::fabs(v) > 1e-9) || !(dec > 0) || !finite(dec)) return false;
    const double dir = v > 0 ? 1.0 : -1.0;
    // The distance needed to stop from v at dec. For example, v = 100 u/s and dec = 1000 u/s^2
    // give 5 u.
    const double d = v * v / (2.0 * dec);
    Profile p;
    p.type = kStopProfileType;
    p.velocity = std::fabs(v);
    p.acc = p.dec = dec;
    p.cycleTime = cycleSeconds;
    // A hair beyond the stopping distance, so rounding never turns it round.
    const double target = st.pos + dir * (d * (1.0 + 1e-9) + 1e-12);
    // False also when the planner refuses the profile. The callers then stop the axis at once.
    return plan.plan(p, st, target) == 0;
}

}  // namespace

// prevPos is taken before the step, even for an offline axis, so event fn 24 compares against the
// previous cycle. Offline axes do not step at all.
void CoreMotionModule::stepAxis(uint32_t i) {
    Axis& a = axes_[i];
    a.prevPos = a.st.pos + a.sup.pos;
    if (a.offline) return;
    if (a.active) {
        a.st = a.plan.step();
        a.accFlag = a.plan.accelerating();
        a.decFlag = a.plan.decelerating();
        refreshProfileStatus(a);
        // When the run time is up, a timed jog stops with its own profile's deceleration. If that
        // cannot be planned, it stops in the same cycle.
        if (a.kind == Kind::Jog && a.jogTimed && !a.stopping && cycles_ >= a.jogStopAt) {
            // A timed jog ends with the profile's deceleration.
            if (planStop(a.plan, a.st, stopDec(a.profile), cycleSeconds_)) {
                a.stopping = true;
            } else {
                a.st.vel = a.st.acc = 0;
                a.active = false;
            }
        }
        // Checked after the possible replan, so a freshly planned stop keeps the axis active.
        if (a.active && a.plan.done()) a.active = false;
        if (!a.active) {
            // The plan ended.
            a.accFlag = a.decFlag = false;
            a.st.vel = a.st.acc = 0;
            // The stop planned by Pause has ended. kind, op and target stay as they were so that
            // Resume can replan the same motion.
            if (a.stopping && a.paused) {
                a.stopping = false;  // paused: keeps its state until resumed
            } else if (!a.stopping && a.chainJog) {
                a.chainJog = false;
                Profile jp = a.jogProfile;
                const double dir = jp.velocity < 0 ? -1.0 : 1.0;
                jp.velocity = std::fabs(jp.velocity);
                AxisState from = a.st;
                // st.vel was zeroed above. The move's end velocity is put back, so the jog
                // continues without a jump in speed.
                from.vel = a.plan.endVelocity();
                if (a.plan.plan(jp, from, from.pos + dir * std::max(jp.velocity * kJogSeconds, 1.0)) == 0) {
                    a.st = from;
                    a.profile = a.jogProfile;
                    a.target = a.plan.target();
                    a.active = true;
                    a.kind = Kind::Jog;
                    a.jogTimed = false;
                    a.op = kOpJog;
                    a.detail = kDetJog;
                } else {
                    a.kind = Kind::None;
                    a.op = kOpIdle;
                    a.detail = kDetIdle;
                }
            } else {
                a.stopping = false;
                a.kind = Kind::None;
                a.op = kOpIdle;
                a.detail = kDetIdle;
            }
        }
    }
    // The superimposed plan steps on its own, including while the base motion is idle or paused.
    if (a.supActive) {
        a.sup = a.supPlan.step();
        if (a.supPlan.done()) {
            a.supActive = false;
            a.sup.vel = a.sup.acc = 0;
        }
    }
    // Once nothing is running, the offset moves into the base position and the sum stays
    // unchanged. For example, st.pos 10 and sup.pos 2 become st.pos 12 and sup.pos 0, and the
    // target moves by the same 2.
    if (!a.active && !a.supActive && !a.waiting && !a.paused && a.sup.pos != 0.0) {
        // The superimposed distance becomes part of the axis position.
        a.st.pos += a.sup.pos;
        a.target += a.sup.pos;
        a.sup = AxisState{};
    }
}

namespace {

// True when the segment from `from` to `to` reaches or crosses `at`, with the start excluded. A
// cycle without movement never passes.
bool passed(double from, double to, double at) {
    return (from < at && to >= at) || (from > at && to <= at);
}

// The time [ms] into a move planned from rest at which `left` of its distance
// is still to go: its whole duration for 0, 0 when left is the whole distance
// or more. Such a move never turns round, so the distance it has covered
// grows with time and bisection finds the time to well below a nanosecond.
double msAtDistanceLeft(const Plan& p, double left) {
    // For example, for a 10 u move of 2 s, left 0 gives 2000 ms, left 10 gives 0, and left 2.5
    // gives the time at which 7.5 u have been covered. A NaN left fails the first test and gives
    // the whole duration.
    const double total = p.totalTime();
    const double dist = p.totalDistance();
    if (!(left > 0)) return total * 1000.0;
    if (!(left < dist)) return 0.0;
    const double x0 = p.at(0.0).pos;
    double lo = 0.0, hi = total;
    // At most 64 halvings, or until the bracket is narrower than 1e-12 s. hi is the earliest time
    // found at which no more than `left` remains.
    for (int k = 0; k < 64 && hi - lo > 1e-12; ++k) {
        const double mid = 0.5 * (lo + hi);
        if (dist - std::fabs(p.at(mid).pos - x0) <= left) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return hi * 1000.0;
}

}  // namespace

void CoreMotionModule::evaluateTriggers() {
    // Reads the trigger axis's published remaining time.
    auto remainingMs = [&](uint32_t b) { return axes_[b].pRemaining; };
    for (uint32_t i = 0; i < kAxes; ++i) {
        Axis& a = axes_[i];
        if (!a.waiting) continue;
        // The duration of the waiting move itself [ms], for the completion triggers.
        const double ownMs = a.pendingJog ? 0.0 : a.plan.totalTime() * 1000.0;
        bool fire = false;
        // The waiting move's time [ms] at which value of its distance is left
        // (a jog has no end: 0, like its duration).
        auto staggerAt = [&](double value) -> double {
            if (a.pendingJog) return 0.0;
            // The time is computed once per stagger value and reused each cycle while the value
            // stays the same.
            if (!(a.staggerValue == value)) {
                a.staggerValue = value;
                a.staggerMs = msAtDistanceLeft(a.plan, value);
            }
            return a.staggerMs;
        };
        auto timeCond = [&](int32_t type, uint32_t b, double value) -> bool {
            const Axis& t = axes_[b];
            const double pos = t.st.pos + t.sup.pos;
            switch (type) {
                case 0: return remainingMs(b) <= value;                 // remaining time
                case 1: return t.pDistRemaining <= value;               // remaining distance
                // Fires when the trigger axis has no more time left than the waiting move takes,
                // so the two end together. For example, with a 250 ms move and a trigger axis with
                // 300 ms left, it fires when 250 ms remain.
                case 2: return remainingMs(b) <= ownMs;                 // same-time completion
                case 3: return t.pCompleted >= value;                   // completed time
                case 4: return t.pDistCompleted >= value;               // completed distance
                // Staggered completions: the waiting move ends after the
                // trigger axis's, so that when that one ends the waiting move
                // still has value ms (5) or value u (6) to go; a stagger of the
                // whole move or more starts it when the trigger axis ends.
                case 5: return remainingMs(b) <= std::max(0.0, ownMs - value);
                case 6: return remainingMs(b) <= staggerAt(value);
                case 7: return std::fabs(t.target + t.sup.pos - pos) <= value;  // to target
                default: return false;
            }
        };
        if (a.triggerKind == 1) {
            fire = timeCond(a.trigType, static_cast<uint32_t>(a.trigAxis), a.trigValue);
        } else {
            // Events are ORed: the loop ends at the first event that holds after inversion.
            for (uint32_t e = 0; e < a.numEvents && !fire; ++e) {
                const EventSpec& ev = a.events[e];
                const Axis& t = axes_[ev.axis];
                const double pos = t.st.pos + t.sup.pos;
                const double vel = t.st.vel + t.sup.vel;
                bool c = false;
                switch (ev.fn) {
                    case 24: {  // equal position: reached or passed, by direction
                        // Direction comes from this cycle's position against the previous one. At
                        // rest, neither direction is disabled.
                        const bool up = pos > t.prevPos, down = pos < t.prevPos;
                        bool dirOk = !((up && ev.disablePositive) || (down && ev.disableNegative));
                        bool at = ev.enableTolerance ? std::fabs(pos - ev.value) <= ev.tolerance
                                                     : pos == ev.value;
                        c = dirOk && (at || passed(t.prevPos, pos, ev.value));
                        break;
                    }
                    case 25: c = pos > ev.value; break;
                    case 26: c = pos < ev.value; break;
                    case 27: {
                        const double v = ev.enableUnsigned ? std::fabs(vel) : vel;
                        c = ev.enableTolerance ? std::fabs(v - ev.value) <= ev.tolerance : v == ev.value;
                        break;
                    }
                    case 28: c = (ev.enableUnsigned ? std::fabs(vel) : vel) > ev.value; break;
                    case 29: c = (ev.enableUnsigned ? std::fabs(vel) : vel) < ev.value; break;
                    // The simulated torque is taken as 0, so only the value and tolerance decide.
                    case 30:  // torque: the simulated drives give none
                        c = ev.enableTolerance ? std::fabs(ev.value) <= ev.tolerance : ev.value == 0.0;
                        break;
                    case 31: c = 0.0 > ev.value; break;
                    case 32: c = 0.0 < ev.value; break;
                    case 33: c = timeCond(0, ev.axis, ev.value); break;
                    case 34: c = timeCond(1, ev.axis, ev.value); break;
                    case 35: c = timeCond(2, ev.axis, 0); break;
                    case 36: c = timeCond(3, ev.axis, ev.value); break;
                    case 37: c = timeCond(4, ev.axis, ev.value); break;
                    case 38: c = timeCond(5, ev.axis, ev.value); break;
                    case 39: c = timeCond(6, ev.axis, ev.value); break;
                    case 40: c = timeCond(7, ev.axis, ev.value); break;
                    // The trigger axis is idle and not itself waiting for a start.
                    case 41: c = t.op == kOpIdle && !t.waiting; break;
                    case 42: c = 0.0 > ev.value; break;  // no following error here
                    default: break;
                }
                // These three events ignore the invert flag.
                const bool invertible = ev.fn != 35 && ev.fn != 38 && ev.fn != 39;
                if (invertible && ev.invert) c = !c;
                fire = c;
            }
        }
        if (!fire) continue;
        // The bump in startSeq is what meets the waits for a motion start.
        a.waiting = false;
        ++a.startSeq;
        if (a.pendingJog) {
            Profile jp = a.pendingProfile;
            const double dir = jp.velocity < 0 ? -1.0 : 1.0;
            jp.velocity = std::fabs(jp.velocity);
            // A triggered jog may have been armed on an axis whose move is still running. It then
            // continues from that move's current state, otherwise it starts from rest.
            AxisState from = a.active ? a.st : AxisState{a.st.pos, 0, 0};
            const int32_t planned =
                a.plan.plan(jp, from, from.pos + dir * std::max(jp.velocity * kJogSeconds, 1.0));
            if (planned != 0) {
                // halt records the planner's code as lastError only if the axis still has some
                // motion, because waiting was already cleared above.
                halt(a, planned);
                continue;
            }
            a.profile = a.pendingProfile;
            a.target = a.plan.target();
            a.kind = Kind::Jog;
            a.chainJog = false;
            a.jogTimed = a.pendingTimed;
            // The run time is rounded up to whole cycles. For example, 2.5 ms at a 1 ms cycle
            // gives 3 cycles.
            a.jogStopAt = cycles_ + static_cast<uint64_t>(std::ceil(a.pendingRunMs / (cycleSeconds_ * 1000.0)));
            a.op = kOpJog;
            a.detail = kDetJog;
        } else {
            // A triggered move was planned when the command arrived, so firing only activates it.
            a.op = kOpPos;
            a.detail = kDetPos;
        }
        a.active = true;
        a.stopping = false;
    }
}

// Each pass checks every active wait. An offline axis counts as met. A met wait is cleared first
// and then the device's wait event is set with its result, which is 0 for motion-start waits.
void CoreMotionModule::evaluateWaits() {
    if (!engine_) return;
    for (uint32_t d = 0; d < transport::kMaxDevices; ++d) {
        Wait& w = waits_[d];
        if (!w.active) continue;
        bool met = true;
        int32_t result = 0;
        for (uint32_t k = 0; k < w.count && met; ++k) {
            const Axis& a = axes_[w.axes[k]];
            if (w.type == 0) {
                // Idle means no operation, no pending trigger, no plan being stepped and no pause.
                met = a.offline || (a.op == kOpIdle && !a.waiting && !a.active && !a.paused);
                if (met && result == 0) result = a.lastError;
            } else {
                // Met by a start since the wait was installed, or by an axis that is already
                // running and not waiting for its trigger.
                met = a.offline || a.startSeq > w.seq[k] ||
                      (a.op != kOpIdle && !a.waiting);
            }
        }
        if (!met) continue;
        w.active = false;
        engine_->setWaitEvent(static_cast<int32_t>(d), result);
    }
}

/* ---- status ------------------------------------------------------------------ */

void CoreMotionModule::stageAxis(uint32_t i, uint8_t* b, uint8_t* c) const {
    const Axis& a = axes_[i];
    std::memset(b, 0, L::kAxisBlock);
    std::memset(c, 0, L::kAcyclicBlock);
    namespace X = L::ax;
    namespace Y = L::acy;
    if (a.offline) {
        b[X::servoOffline] = 1;
        le::putI32(b + X::commandModeFeedback, a.mode);
        le::putI32(c + Y::commandMode, a.mode);
        return;
    }
    const AxisCommand& cmd = machine_->axis(i).command;
    const AxisFeedback& fb = machine_->axis(i).feedback;
    const double pos = fb.pos;
    b[X::servoOn] = a.servoOn;
    b[X::ampAlarm] = a.ampAlarm;
    le::putI32(b + X::ampAlarmCode, a.ampAlarmCode);
    // -1 is published in both master-axis fields.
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
    // The first four supportedFunction bytes are set to 1.
    for (uint32_t f = 0; f < 4; ++f) b[X::supportedFunction + f] = 1;  // pos and velocity, both ways
    le::putI32(b + X::commandModeFeedback, a.mode);
    le::putF64(b + X::syncGearRatio, 1.0);
    le::putF64(b + X::profileTotalMs, a.pTotal);
    le::putF64(b + X::profileAccMs, a.pAcc);
    le::putF64(b + X::profileCruiseMs, a.pCruise);
    le::putF64(b + X::profileDecMs, a.pDec);
    le::putF64(b + X::profileRemainingMs, a.pRemaining);
    le::putF64(b + X::profileCompletedMs, a.pCompleted);
    le::putF64(b + X::profileTargetPos, a.target + a.sup.pos);
    le::putF64(b + X::profileTotalDistance, a.pDistTotal);
    le::putF64(b + X::profileRemainingDistance, a.pDistRemaining);
    le::putF64(b + X::profileCompletedDistance, a.pDistCompleted);
    b[X::followingErrorAlarm] = a.axisAlarm;
    le::putF64(b + X::cmdAcc, cmd.acc);

    // Paused and stopping axes are not counted here. They show in-position only when they are at
    // rest within kInPosWidth of the target.
    const bool moving = a.active || a.waiting || a.supActive;
    const bool inPos = !moving && std::fabs(a.target + a.sup.pos - pos) <= kInPosWidth;
    le::putI32(c + Y::opState, a.op);
    le::putI32(c + Y::detailOpState, a.detail);
    // Ready only with the servo on, no amplifier alarm, no emergency stop and no stop in progress.
    c[Y::commandReady] = a.servoOn && !a.ampAlarm && !estop_ && a.op != kOpStop && !a.stopping;
    c[Y::waitingForTrigger] = a.waiting;
    c[Y::motionPaused] = a.paused;
    c[Y::motionComplete] = a.op == kOpIdle && !moving;
    c[Y::execSuperimposedMotion] = a.supActive;
    for (uint32_t k = 0; k < 5; ++k) c[Y::inPos + k] = inPos;
    c[Y::cmdDistributionEnd] = !moving;
    c[Y::posSet] = inPos;
    c[Y::delayedPosSet] = inPos;
    c[Y::accFlag] = a.accFlag;
    c[Y::decFlag] = a.decFlag;
    le::putI32(c + Y::commandMode, a.mode);
}

// The headers are rewritten on every call, while each axis block is written only when it is staged
// and differs from the cached copy. The cache is filled with 0xFF on first use, so the first
// comparison always differs.
void CoreMotionModule::publish(uint64_t counter, const bool* stage) {
    if (image_) {
        uint8_t head[L::kImgAxes] = {};
        // The image sequence is the cycle counter cut to 32 bits. The full counter follows as a
        // 64-bit value.
        le::putU32(head + L::kImgSequence, static_cast<uint32_t>(counter));
        le::putI32(head + L::kImgEngineState, engine_ ? static_cast<int32_t>(engine_->state()) : 0);
        le::putI32(head + L::kImgInterrupts, 1);
        le::putF64(head + L::kImgCycleTimeMs, cycleSeconds_ * 1000.0);
        le::putI64(head + L::kImgCycleCounter, static_cast<int64_t>(counter));
        std::memcpy(image_, head, sizeof head);
    }
    if (region_) {
        uint8_t head[L::kRegAxes] = {};
        head[L::kRegEStop] = estop_;
        // The Final level is also 0, so the estop flag is what tells no emergency stop from Final.
        le::putI32(head + L::kRegEStopLevel, estop_ ? estopLevel_ : 0);
        std::memcpy(region_, head, sizeof head);
    }
    // An axis block goes out only when it differs from what was published
    // last: axes at rest cost no writes to the shared pages (an idle engine
    // stays idle), and what a client reads is the same either way.
    constexpr size_t kPerAxis = L::kAxisBlock + L::kAcyclicBlock;
    if (!published_) {
        published_.reset(new uint8_t[kAxes * kPerAxis]);
        std::memset(published_.get(), 0xFF, kAxes * kPerAxis);  // no staged block looks like this
    }
    uint8_t block[L::kAxisBlock];
    uint8_t acyclic[L::kAcyclicBlock];
    for (uint32_t i = 0; i < kAxes; ++i) {
        if (!stage[i]) continue;  // at rest, unchanged since it was last staged
        stageAxis(i, block, acyclic);
        uint8_t* lastBlock = published_.get() + size_t{i} * kPerAxis;
        uint8_t* lastAcyclic = lastBlock + L::kAxisBlock;
        if (image_ && std::memcmp(lastBlock, block, sizeof block) != 0) {
            std::memcpy(image_ + L::kImgAxes + size_t{i} * L::kAxisBlock, block, sizeof block);
            std::memcpy(lastBlock, block, sizeof block);
        }
        if (region_ && std::memcmp(lastAcyclic, acyclic, sizeof acyclic) != 0) {
            std::memcpy(region_ + L::kRegAxes + size_t{i} * L::kAcyclicBlock, acyclic, sizeof acyclic);
            std::memcpy(lastAcyclic, acyclic, sizeof acyclic);
        }
    }
}

/* ---- commands ---------------------------------------------------------------- */

template <int32_t (CoreMotionModule::*F)(const Command&)>
int32_t CoreMotionModule::served(ModuleHandler& module, const Command& command) {
    // The handler takes the lock itself. dirty_ is set afterwards under the lock, also when the
    // handler refused the command, so the next cycle restages every axis.
    auto& self = static_cast<CoreMotionModule&>(module);
    const int32_t result = (self.*F)(command);
    // After the command's changes: the next cycle stages every axis again.
    std::lock_guard<std::mutex> lock(self.mu());
    self.dirty_ = true;
    return result;
}

const CommandTable& CoreMotionModule::commands() const {
    using M = CoreMotionModule;
    // These rules are checked before a handler runs, and the handlers check the sizes again
    // themselves.
    const SizeRule none = SizeRule::none();
    // Entry lists: at least their count; the count says how much follows.
    const SizeRule entries = SizeRule::atLeast(L::kCountSize);
    const SizeRule axisList = SizeRule::exact(L::kAxisListSize);
    // The table is built on the first call and shared by every later one. The SizeRule locals are
    // read only during that first call.
    static const CommandTable table{
        {kGetVersion, "GetVersion", none, &served<&M::getVersion>},
        {kClearVibrationStatus, "ClearVibrationStatus", axisList, &served<&M::clearVibrationStatus>},
        {kExecEStop, "ExecEStop", SizeRule::exact(4), &served<&M::execEStop>},
        {kReleaseEStop, "ReleaseEStop", none, &served<&M::releaseEStop>},
        {kTriggerFlightRecorder, "TriggerFlightRecorder", none, &served<&M::accept>},
        {kResetFlightRecorder, "ResetFlightRecorder", none, &served<&M::accept>},
        {kSetServoOn, "SetServoOn", SizeRule::exact(L::kMaskSize + 1), &served<&M::servoOn>},
        {kClearAmpAlarm, "ClearAmpAlarm", SizeRule::exact(L::kMaskSize), &served<&M::clearAlarm>},
        {kClearAxisAlarm, "ClearAxisAlarm", SizeRule::exact(L::kMaskSize), &served<&M::clearAlarm>},
        {kSetAxisCommandMode, "SetAxisCommandMode", SizeRule::exact(L::kMaskSize + 4),
         &served<&M::setCommandMode>},
        {kGetAxisCommandMode, "GetAxisCommandMode", SizeRule::exact(4), &served<&M::getCommandMode>},
        {kStartPos, "StartPos", entries, &served<&M::startPos>},
        {kStartVelToPos, "StartVelToPos", entries, &served<&M::startPos>},
        {kStartTrqToPos, "StartTrqToPos", entries, &served<&M::startPos>},
        {kStartJog, "StartJog", entries, &served<&M::startJog>},
        {kStartPosToJogTrigger, "StartJogTrigger", entries, &served<&M::startJog>},
        {kStartPosToJog, "StartPosToJog", entries, &served<&M::startPosToJog>},
        {kStop, "Stop", axisList, &served<&M::stopList>},
        {kStopDec, "StopDec", SizeRule::exact(L::kAxisValueListSize), &served<&M::stopValues>},
        {kQuickStop, "ExecQuickStop", axisList, &served<&M::stopList>},
        {kTimedStop, "ExecTimedStop", SizeRule::exact(L::kAxisValueListSize), &served<&M::stopValues>},
        {kPause, "Pause", axisList, &served<&M::pauseResume>},
        {kResume, "Resume", axisList, &served<&M::pauseResume>},
        {kWaitAxes, "Wait", SizeRule::exact(L::kWaitAxesSize), &served<&M::waitAxes>},
        {kWaitCondition, "WaitCondition", SizeRule::exact(L::kWaitConditionSize), &served<&M::waitCondition>},
        {kOverride, "Override", entries, &served<&M::override>},
        {kStopJogAtPos, "StopJogAtPos", entries, &served<&M::stopJogAtPos>},
        {kSuperimposeMov, "SuperimposeMov", entries, &served<&M::superimpose>},
        {kStopSuperimpose, "StopSuperimpose", axisList, &served<&M::stopSuperimpose>},
        {kTestHookCommand, "TestHook", SizeRule::exact(12), &served<&M::testHook>, none,
         CommandKind::TestHook},
    };
    return table;
}

int32_t CoreMotionModule::getVersion(const Command& c) {
    // The output must hold four 32-bit fields. Any bytes beyond 16 are left untouched.
    if (c.out.size < 16) return rc::kOutTooSmall;
    le::putI32(c.out.data + 0, 3);
    le::putI32(c.out.data + 4, 6);
    le::putI32(c.out.data + 8, 0);
    le::putI32(c.out.data + 12, 0);
    return rc::kOk;
}

int32_t CoreMotionModule::clearVibrationStatus(const Command& c) {
    std::vector<uint32_t> axes;
    // Only checks the axis list (an empty list is accepted) and changes no state.
    return readAxisList(c.in.data, c.in.size, L::kAxisListSize, true, &axes);
}

// Clears either level in one step. Axes are left as the emergency stop left them, and servo states
// do not change.
int32_t CoreMotionModule::releaseEStop(const Command&) {
    std::lock_guard<std::mutex> lock(mu());
    estop_ = false;
    estopLevel_ = 0;
    return rc::kOk;
}

int32_t CoreMotionModule::accept(const Command&) { return rc::kOk; }

int32_t CoreMotionModule::testHook(const Command& c) {
    // The table's exact(12) rule makes these three reads stay within the record.
    const uint32_t op = le::getU32(c.in.data), axis = le::getU32(c.in.data + 4);
    const int32_t value = le::getI32(c.in.data + 8);
    if (axis >= kAxes) return code::kAxisArgument;
    if (op == 0) {
        setOffline(axis, value != 0);
    } else if (op == 1) {
        raiseAmpAlarm(axis, value);
    } else {
        return rc::kWrongInSize;
    }
    return rc::kOk;
}

/* -- record readers -- */

int32_t CoreMotionModule::readAxisList(const uint8_t* in, uint32_t inSize, uint32_t expected,
                                       bool allowEmpty, std::vector<uint32_t>* axes) const {
    // The record layout is a u16 count followed by u16 axis numbers from byte 2. Slots beyond the
    // count are ignored. On an error the list may be partly filled, and every caller returns at
    // once.
    if (inSize != expected || expected < L::kAxisListSize) return rc::kWrongInSize;
    const uint32_t count = le::getU16(in);
    if (count > kAxes || (count == 0 && !allowEmpty)) return code::kAxisCount;
    axes->clear();
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t axis = le::getU16(in + 2 + 2 * k);
        if (axis >= kAxes) return code::kAxisArgument;
        axes->push_back(axis);
    }
    return rc::kOk;
}

int32_t CoreMotionModule::readPosEntries(const uint8_t* in, uint32_t inSize, uint32_t entrySize,
                                         std::vector<Entry>* entries, uint32_t* triggerKind,
                                         std::vector<EventSpec>* events) const {
    // The record holds a u32 count, then count entries of entrySize bytes, then either count
    // trigger records (kind 1) or one events block (kind 2). The kind is read from the first entry
    // and every entry must repeat it. For example, count 2 with kind 1 needs kCountSize + 2 *
    // entrySize + 2 * kTriggerSize bytes.
    if (inSize < L::kCountSize) return rc::kWrongInSize;
    const uint32_t count = le::getU32(in);
    if (count == 0 || count > kAxes) return code::kAxisCount;
    // Computed in 64 bits, so a large count times entrySize cannot wrap past the size check.
    const uint64_t body = uint64_t{L::kCountSize} + uint64_t{entrySize} * count;
    if (inSize < body) return rc::kWrongInSize;  // the count promises more than the record holds
    const uint32_t kind = le::getU32(in + L::kCountSize + L::kEntryTriggerKind);
    uint64_t expected = body;
    if (kind == 1) expected += uint64_t{L::kTriggerSize} * count;
    if (kind == 2) expected += L::kEventsSize;
    if (kind > 2) return code::kTriggerType;
    if (inSize != expected) return rc::kWrongInSize;
    *triggerKind = kind;
    entries->assign(count, Entry{});
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* e = in + L::kCountSize + size_t{entrySize} * k;
        if (le::getU32(e + L::kEntryTriggerKind) != kind) return code::kTriggerType;
        Entry& x = (*entries)[k];
        x.kind = le::getU32(e + L::kEntryKind);
        x.profile = readProfile(e + L::kEntryProfile, cycleSeconds_);
        x.axis = le::getU32(e + L::kEntryAxis);
        x.value = le::getF64(e + L::kEntryValue);
        if (kind == 1) {
            const uint8_t* t = in + body + size_t{L::kTriggerSize} * k;
            x.trigAxis = le::getI32(t + 0);
            x.trigType = le::getI32(t + 4);
            x.trigValue = le::getF64(t + 8);
        }
    }
    events->clear();
    if (kind == 2) {
        const uint8_t* ev = in + body;
        // The events block holds a u32 event count, then the events from byte 8, each kEventSize
        // bytes. Bytes between the fields read below are ignored.
        const uint32_t n = le::getU32(ev);
        if (n == 0 || n > L::kMaxEvents) return code::kNumEvents;
        for (uint32_t k = 0; k < n; ++k) {
            const uint8_t* e = ev + 8 + size_t{L::kEventSize} * k;
            EventSpec s;
            s.fn = le::getI32(e + 0);
            s.axis = le::getU32(e + 44);
            s.value = le::getF64(e + 48);
            s.disablePositive = e[56] != 0;
            s.disableNegative = e[57] != 0;
            s.useFeedback = e[58] != 0;
            s.invert = e[60] != 0;
            s.enableTolerance = e[62] != 0;
            s.tolerance = le::getF64(e + 64);
            s.enableUnsigned = e[72] != 0;
            const uint32_t output = le::getU32(e + 76);
            // Only the axis-based inputs exist in this engine; I/O, M-bit and
            // register inputs and the register output wait for their modules.
            if (s.fn < 24 || s.fn > 42 || output != 0) return code::kTriggerTypeNotSupported;
            if (s.axis >= kAxes) return code::kAxisArgument;
            if (!finite(s.value) || !finite(s.tolerance)) return code::kTriggerValue;
            events->push_back(s);
        }
    }
    return rc::kOk;
}

// When several faults apply, the order decides the answer: offline, then servo, then emergency
// stop, then command mode. Only mode 0 accepts motion commands.
int32_t CoreMotionModule::checkMotionAxis(uint32_t axis) const {
    if (axis >= kAxes) return code::kAxisArgument;
    const Axis& a = axes_[axis];
    if (a.offline) return code::kInvalidAxis;
    if (!a.servoOn) return code::kNotServoOn;
    if (estop_) return code::kEStopOn;
    if (a.mode != 0) return code::kNotPosMode;
    return rc::kOk;
}

namespace {

// Type 2 is exempt from the negative-value check because timeCond does not use its value.
int32_t checkTrigger(const CoreMotionModule::Entry& e) {
    if (e.trigAxis < 0 || e.trigAxis >= static_cast<int32_t>(CoreMotionModule::kAxes)) {
        return code::kTriggerAxis;
    }
    if (e.trigType < 0 || e.trigType > 7) return code::kTriggerType;
    if (!finite(e.trigValue) || (e.trigType != 2 && e.trigValue < 0)) return code::kTriggerValue;
    return rc::kOk;
}

// The axes of a command's entries, in order.
std::vector<uint32_t> axesOf(const std::vector<CoreMotionModule::Entry>& entries) {
    std::vector<uint32_t> axes;
    axes.reserve(entries.size());
    for (const auto& e : entries) axes.push_back(e.axis);
    return axes;
}

// An axis that waits for the trigger of its entry (kind 1) or for the
// command's trigger events (kind 2).
void armTrigger(CoreMotionModule::Axis& a, uint32_t kind, const CoreMotionModule::Entry& e,
                const std::vector<CoreMotionModule::EventSpec>& events) {
    // Writes both the single-trigger and the event fields. For kind 1 the event list passed in is
    // empty, so numEvents becomes 0.
    a.triggerKind = static_cast<int>(kind);
    a.trigAxis = e.trigAxis;
    a.trigType = e.trigType;
    a.trigValue = e.trigValue;
    a.numEvents = static_cast<uint32_t>(events.size());
    std::copy(events.begin(), events.end(), a.events);
    a.staggerValue = std::nan("");  // the staggered-distance time belongs to the old move
}

// Also rejects an axis number of kAxes or more, before it could index seen.
int32_t checkDuplicates(const std::vector<uint32_t>& axes) {
    bool seen[CoreMotionModule::kAxes] = {};
    for (uint32_t a : axes) {
        if (a >= CoreMotionModule::kAxes) return code::kAxisArgument;
        if (seen[a]) return code::kDuplicateAxis;
        seen[a] = true;
    }
    return rc::kOk;
}

}  // namespace

/* -- axis control -- */

int32_t CoreMotionModule::servoOn(const Command& c) {
    // The mask has one bit per axis, bit i % 8 of byte i / 8, followed by one on/off byte. Every
    // masked axis is checked before any is changed, so a refusal leaves all axes as they were.
    const uint8_t* in = c.in.data;
    const uint32_t inSize = c.in.size;
    if (inSize != L::kMaskSize + 1) return rc::kWrongInSize;
    const bool on = in[L::kMaskSize] != 0;
    std::lock_guard<std::mutex> lock(mu());
    for (uint32_t i = 0; i < kAxes; ++i) {
        if (!(in[i / 8] & (1u << (i % 8)))) continue;
        if (axes_[i].offline) return code::kInvalidAxis;
        if (on && axes_[i].ampAlarm) return code::kServoOnError;
    }
    for (uint32_t i = 0; i < kAxes; ++i) {
        if (!(in[i / 8] & (1u << (i % 8)))) continue;
        Axis& a = axes_[i];
        if (on) {
            // An axis coming on at rest takes its current position as target, so in-position is
            // judged against where it stands.
            if (!a.servoOn && !a.active) a.target = a.st.pos;
            a.servoOn = true;
        } else {
            halt(a, code::kNotServoOn);
            a.servoOn = false;
        }
    }
    return rc::kOk;
}

int32_t CoreMotionModule::clearAlarm(const Command& c) {
    const uint8_t* in = c.in.data;
    const uint32_t inSize = c.in.size;
    // Both clear commands share this handler, and the command id picks the flag. Clearing an alarm
    // does not switch the servo back on.
    const uint32_t cmd = c.id();
    if (inSize != L::kMaskSize) return rc::kWrongInSize;
    std::lock_guard<std::mutex> lock(mu());
    for (uint32_t i = 0; i < kAxes; ++i) {
        if (!(in[i / 8] & (1u << (i % 8)))) continue;
        if (axes_[i].offline) return code::kInvalidAxis;
    }
    for (uint32_t i = 0; i < kAxes; ++i) {
        if (!(in[i / 8] & (1u << (i % 8)))) continue;
        if (cmd == kClearAmpAlarm) {
            axes_[i].ampAlarm = false;
            axes_[i].ampAlarmCode = 0;
        } else {
            axes_[i].axisAlarm = false;
        }
    }
    return rc::kOk;
}

int32_t CoreMotionModule::setCommandMode(const Command& c) {
    const uint8_t* in = c.in.data;
    const uint32_t inSize = c.in.size;
    if (inSize != L::kMaskSize + 4) return rc::kWrongInSize;
    const int32_t mode = le::getI32(in + L::kMaskSize);
    // Checked before the lock. Any busy masked axis refuses the whole command, so the mode changes
    // on all masked axes or on none.
    if (mode < 0 || mode > 2) return code::kCommandMode;
    std::lock_guard<std::mutex> lock(mu());
    for (uint32_t i = 0; i < kAxes; ++i) {
        if (!(in[i / 8] & (1u << (i % 8)))) continue;
        const Axis& a = axes_[i];
        if (a.offline) return code::kInvalidAxis;
        if (a.op != kOpIdle || a.active || a.waiting || a.supActive) return code::kNotIdleOrPos;
    }
    for (uint32_t i = 0; i < kAxes; ++i) {
        if (in[i / 8] & (1u << (i % 8))) axes_[i].mode = mode;
    }
    return rc::kOk;
}

int32_t CoreMotionModule::getCommandMode(const Command& c) {
    const uint8_t* in = c.in.data;
    const uint32_t inSize = c.in.size;
    uint8_t* out = c.out.data;
    const uint32_t outSize = c.out.size;
    if (inSize != 4) return rc::kWrongInSize;
    if (outSize < 4) return rc::kOutTooSmall;
    const uint32_t axis = le::getU32(in);
    if (axis >= kAxes) return code::kAxisArgument;
    std::lock_guard<std::mutex> lock(mu());
    le::putI32(out, axes_[axis].mode);
    return rc::kOk;
}

int32_t CoreMotionModule::execEStop(const Command& c) {
    const uint8_t* in = c.in.data;
    const uint32_t inSize = c.in.size;
    if (inSize != 4) return rc::kWrongInSize;
    // Any value other than 1 is taken as the Final level 0. A Final stop may replace Level1, and
    // Level1 may be repeated, but Level1 is refused while Final is active.
    const int32_t level = le::getI32(in) == 1 ? 1 : 0;
    std::lock_guard<std::mutex> lock(mu());
    // Final (0) is the higher level: Level1 cannot replace it.
    if (estop_ && estopLevel_ == 0 && level == 1) return code::kEStopLevelHigher;
    estop_ = true;
    estopLevel_ = level;
    // Every online axis loses its pending trigger and chained jog. The base and superimposed
    // motions each decelerate at kQuickStopDec, or stop at once when no stop can be planned. A
    // paused axis at rest becomes idle.
    for (uint32_t i = 0; i < kAxes; ++i) {
        Axis& a = axes_[i];
        if (a.offline) continue;
        a.waiting = false;
        a.chainJog = false;
        if (a.supActive && !planStop(a.supPlan, a.sup, kQuickStopDec, cycleSeconds_)) {
            a.supActive = false;
            a.sup.vel = a.sup.acc = 0;
        }
        if (a.active) {
            if (planStop(a.plan, a.st, kQuickStopDec, cycleSeconds_)) {
                a.stopping = true;
                a.paused = false;
                a.op = kOpStop;
                a.detail = kDetEStop;
                continue;
            }
            a.active = false;
            a.st.vel = a.st.acc = 0;
        }
        if (a.op != kOpIdle || a.paused) {
            a.paused = a.stopping = false;
            a.kind = Kind::None;
            a.op = kOpIdle;
            a.detail = kDetIdle;
        }
    }
    return rc::kOk;
}

/* -- starts -- */

int32_t CoreMotionModule::startPos(const Command& c) {
    // Three stages: decode and check without the lock, then plan every entry into scratch_ under
    // the lock, then commit. A refused entry therefore changes no axis.
    const uint8_t* in = c.in.data;
    const uint32_t inSize = c.in.size;
    const uint32_t cmd = c.id();
    std::vector<Entry> entries;
    std::vector<EventSpec> events;
    uint32_t tk = 0;
    int32_t r = readPosEntries(in, inSize, L::kPosEntry, &entries, &tk, &events);
    if (r) return r;
    if (cmd != kStartPos && tk == 0) return code::kTriggerType;  // these need a trigger
    if ((r = checkDuplicates(axesOf(entries)))) return r;

    std::lock_guard<std::mutex> lock(mu());
    for (size_t k = 0; k < entries.size(); ++k) {
        const Entry& e = entries[k];
        if (e.kind > 1) return rc::kWrongInSize;
        if ((r = checkMotionAxis(e.axis))) return r;
        const Axis& a = axes_[e.axis];
        const bool idle = a.op == kOpIdle && !a.active;
        const bool pos = a.kind == Kind::Pos && a.op == kOpPos && !a.stopping;
        const bool waitingIdle = a.waiting && !a.active;
        // A plain start may also replace a running Pos move that is not stopping. A triggered
        // start needs an axis that is idle or already waiting, and it then replaces the earlier
        // trigger.
        if (tk == 0 ? !(idle || pos || waitingIdle) : !(idle || waitingIdle)) {
            return code::kNotIdleOrPos;
        }
        if (tk == 1 && (r = checkTrigger(e))) return r;
        const bool moving = a.active && !a.paused;
        // A paused axis is planned from rest at its current position.
        const AxisState from = moving ? a.st : AxisState{a.st.pos, 0, 0};
        // An absolute target has the superimposed offset taken off so that the sum lands on value.
        // A relative target adds to a running move's target, otherwise to the current position.
        // For example, a move running to 50 with relative value 10 is replanned to 60.
        double target = e.kind == 0 ? e.value - a.sup.pos
                                    : (moving && a.kind == Kind::Pos ? a.target : a.st.pos) + e.value;
        // The planner's own answer is returned, which is one of the profile codes.
        if ((r = scratch_[k].plan(e.profile, from, target))) return r;
    }
    for (size_t k = 0; k < entries.size(); ++k) {
        const Entry& e = entries[k];
        Axis& a = axes_[e.axis];
        a.startPos = a.st.pos;
        a.plan = scratch_[k];
        a.profile = e.profile;
        a.target = a.plan.target();
        a.kind = Kind::Pos;
        a.paused = a.stopping = a.chainJog = false;
        a.lastError = 0;
        a.op = kOpPos;
        // Refreshed before the first step, so the status shows the new plan in this cycle.
        refreshProfileStatus(a);
        if (tk == 0) {
            a.active = true;
            a.waiting = false;
            a.detail = kDetPos;
            ++a.startSeq;
        } else {
            // A triggered start keeps its plan ready but does not move until evaluateTriggers
            // activates it.
            a.active = false;
            a.st.vel = a.st.acc = 0;
            a.waiting = true;
            a.pendingJog = false;
            armTrigger(a, tk, e, events);
            a.detail = kDetPosWaitingForTrigger;
        }
    }
    return rc::kOk;
}

// Timed jogs (kind 1) are only accepted without a trigger.
int32_t CoreMotionModule::startJog(const Command& c) {
    const uint8_t* in = c.in.data;
    const uint32_t inSize = c.in.size;
    const uint32_t cmd = c.id();
    std::vector<Entry> entries;
    std::vector<EventSpec> events;
    uint32_t tk = 0;
    int32_t r = readPosEntries(in, inSize, L::kJogEntry, &entries, &tk, &events);
    if (r) return r;
    if (cmd == kStartJog && tk != 0) return code::kTriggerType;
    if (cmd == kStartPosToJogTrigger && tk == 0) return code::kTriggerType;
    if ((r = checkDuplicates(axesOf(entries)))) return r;

    std::lock_guard<std::mutex> lock(mu());
    for (size_t k = 0; k < entries.size(); ++k) {
        const Entry& e = entries[k];
        if (e.kind > 1 || (e.kind == 1 && tk != 0)) return rc::kWrongInSize;
        if ((r = checkMotionAxis(e.axis))) return r;
        if (e.kind == 1 && !(finite(e.value) && e.value > 0)) return code::kRunTimeArgument;
        const Axis& a = axes_[e.axis];
        if (tk == 0) {
            // A plain jog may restart a running jog, which then continues from its current state
            // with the new profile.
            const bool ok = (a.op == kOpIdle && !a.active) || (a.kind == Kind::Jog && a.op == kOpJog);
            if (!ok) return code::kNotIdleOrJog;
        } else {
            // A triggered jog may be armed on a running Pos move. The move continues and the jog
            // is planned from its state when the trigger fires.
            const bool ok = (a.op == kOpIdle && !a.active) || (a.kind == Kind::Pos && !a.stopping) ||
                            a.waiting;
            if (!ok) return code::kNotIdleOrPos;
            if (tk == 1 && (r = checkTrigger(e))) return r;
        }
        Profile p = e.profile;
        const double dir = p.velocity < 0 ? -1.0 : 1.0;
        p.velocity = std::fabs(p.velocity);
        const bool moving = a.active && !a.paused;
        const AxisState from = moving ? a.st : AxisState{a.st.pos, 0, 0};
        const double span = std::max(p.velocity * kJogSeconds, 1.0);
        // The plan is a far target in the profile's direction, so the signed velocity becomes a
        // direction and a magnitude. If the span is not finite, 1 u in that direction is used.
        if ((r = scratch_[k].plan(p, from, from.pos + (finite(span) ? dir * span : dir)))) return r;
    }
    for (size_t k = 0; k < entries.size(); ++k) {
        const Entry& e = entries[k];
        Axis& a = axes_[e.axis];
        a.lastError = 0;
        // For a triggered jog the trial plan only checked the profile. It is discarded, and any
        // running move keeps its plan.
        if (tk != 0) {
            a.waiting = true;
            a.pendingJog = true;
            a.pendingProfile = e.profile;
            a.pendingTimed = false;
            a.pendingRunMs = 0;
            armTrigger(a, tk, e, events);
            if (!a.active) {
                a.op = kOpPos;
                a.detail = kDetPosWaitingForTrigger;
            }
            continue;
        }
        a.plan = scratch_[k];
        a.profile = e.profile;
        a.target = a.plan.target();
        a.startPos = a.st.pos;
        a.kind = Kind::Jog;
        a.active = true;
        a.paused = a.stopping = a.chainJog = a.waiting = false;
        a.jogTimed = e.kind == 1;
        // For example, 2500 ms at a 1 ms cycle puts the stop 2500 cycles ahead. It is only used
        // when jogTimed is set.
        a.jogStopAt = cycles_ + static_cast<uint64_t>(std::ceil(e.value / (cycleSeconds_ * 1000.0)));
        a.op = kOpJog;
        a.detail = kDetJog;
        ++a.startSeq;
        refreshProfileStatus(a);
    }
    return rc::kOk;
}

namespace {

// The trigger of a position-to-jog entry. The entry always carries one (the
// client zero-fills what it is not given), so a trigger that asks for nothing
// means "start at once": one on the entry's own axis (an axis cannot wait for
// its own motion), or the all-zero form, remaining time 0 (type 0, value 0)
// on any axis. "When that axis has ended its move" is remaining distance 0.
bool posToJogTriggered(const CoreMotionModule::Entry& e) {
    // An entry naming its own axis, or one with trigger type 0 and value 0, starts at once.
    if (static_cast<int64_t>(e.trigAxis) == static_cast<int64_t>(e.axis)) return false;
    return !(e.trigType == 0 && e.trigValue == 0.0);
}

}  // namespace

// Entries have a fixed size with the trigger inside each one, so trigger events are never used
// here. Decoding and the duplicate check run before the lock.
int32_t CoreMotionModule::startPosToJog(const Command& c) {
    const uint8_t* in = c.in.data;
    const uint32_t inSize = c.in.size;
    if (inSize < L::kCountSize) return rc::kWrongInSize;
    const uint32_t count = le::getU32(in);
    if (count == 0 || count > kAxes) return code::kAxisCount;
    if (inSize != uint64_t{L::kCountSize} + uint64_t{L::kPosToJogEntry} * count) return rc::kWrongInSize;
    std::vector<Entry> entries(count);
    std::vector<bool> triggered(count, false);
    std::vector<uint32_t> list;
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* e = in + L::kCountSize + size_t{L::kPosToJogEntry} * k;
        Entry& x = entries[k];
        x.kind = le::getU32(e + L::kEntryKind);
        x.profile = readProfile(e + L::kEntryProfile, cycleSeconds_);
        x.axis = le::getU32(e + L::kEntryAxis);
        x.value = le::getF64(e + L::kEntryValue);
        x.jogProfile = readProfile(e + L::kPosToJogJogProfile, cycleSeconds_);
        const uint8_t* t = e + L::kPosToJogTrigger;
        x.trigAxis = le::getI32(t + 0);
        x.trigType = le::getI32(t + 4);
        x.trigValue = le::getF64(t + 8);
        if (x.kind > 1) return rc::kWrongInSize;
        triggered[k] = posToJogTriggered(x);
        list.push_back(x.axis);
    }
    int32_t r = checkDuplicates(list);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    for (uint32_t k = 0; k < count; ++k) {
        const Entry& e = entries[k];
        if ((r = checkMotionAxis(e.axis))) return r;
        const Axis& a = axes_[e.axis];
        const bool idle = a.op == kOpIdle && !a.active;
        const bool waitingIdle = a.waiting && !a.active;
        if (!(idle || waitingIdle)) return code::kNotIdleOrPos;
        if (triggered[k] && (r = checkTrigger(e))) return r;
        // The jog profile is checked now, not when the move ends.
        Profile jp = e.jogProfile;
        jp.velocity = std::fabs(jp.velocity);
        Plan& check = scratch_[k];
        // The jog profile is checked by a trial plan from rest. scratch_[k] is then overwritten by
        // the move's plan, which is what the axis runs.
        if ((r = check.plan(jp, AxisState{0, 0, 0}, std::max(jp.velocity, 1.0)))) return r;
        // Only idle or waiting axes are accepted, so the move is always planned from rest.
        const double target = e.kind == 0 ? e.value - a.sup.pos : a.st.pos + e.value;
        if ((r = check.plan(e.profile, AxisState{a.st.pos, 0, 0}, target))) return r;
    }
    for (uint32_t k = 0; k < count; ++k) {
        const Entry& e = entries[k];
        Axis& a = axes_[e.axis];
        a.plan = scratch_[k];
        a.profile = e.profile;
        a.target = a.plan.target();
        a.startPos = a.st.pos;
        a.kind = Kind::Pos;
        a.chainJog = true;
        a.jogProfile = e.jogProfile;
        a.paused = a.stopping = false;
        a.lastError = 0;
        a.op = kOpPos;
        a.st.vel = a.st.acc = 0;
        if (triggered[k]) {
            // Waits like a triggered StartPos; the jog still follows the move.
            a.active = false;
            a.waiting = true;
            a.pendingJog = false;
            // An empty event list: the start waits on the entry's single trigger.
            armTrigger(a, 1, e, {});
            a.detail = kDetPosWaitingForTrigger;
        } else {
            a.active = true;
            a.waiting = false;
            a.detail = kDetPos;
            ++a.startSeq;
        }
        refreshProfileStatus(a);
    }
    return rc::kOk;
}

/* -- stops -- */

namespace {

// Stops what the axis does with deceleration dec; detail/op while stopping.
void stopAxis(CoreMotionModule::Axis& a, double dec, int32_t detail, double cycleSeconds) {
    // A trigger wait with no motion ends in idle. A trigger pending on a running move is dropped,
    // and that move is stopped below. A paused axis at rest becomes idle. A running plan
    // decelerates in kOpStop until stepAxis ends it in idle, or stops at once when no stop can be
    // planned.
    a.chainJog = false;
    if (a.waiting && !a.active) {
        a.waiting = false;
        a.kind = Kind::None;
        a.op = kOpIdle;
        a.detail = kDetIdle;
    }
    a.waiting = false;
    if (a.supActive && !planStop(a.supPlan, a.sup, dec, cycleSeconds)) {
        a.supActive = false;
        a.sup.vel = a.sup.acc = 0;
    }
    if (a.paused && !a.active) {
        a.paused = false;
        a.kind = Kind::None;
        a.op = kOpIdle;
        a.detail = kDetIdle;
        return;
    }
    if (!a.active) return;
    a.paused = false;
    if (planStop(a.plan, a.st, dec, cycleSeconds)) {
        a.stopping = true;
        a.op = kOpStop;
        a.detail = detail;
        refreshProfileStatus(a);
        return;
    }
    a.active = a.stopping = false;
    a.st.vel = a.st.acc = 0;
    a.kind = Kind::None;
    a.op = kOpIdle;
    a.detail = kDetIdle;
}

}  // namespace

int32_t CoreMotionModule::stopList(const Command& c) {
    const uint8_t* in = c.in.data;
    const uint32_t inSize = c.in.size;
    const uint32_t cmd = c.id();
    std::vector<uint32_t> axes;
    int32_t r = readAxisList(in, inSize, L::kAxisListSize, false, &axes);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    for (uint32_t i : axes) {
        Axis& a = axes_[i];
        // Offline axes in the list are skipped without an error.
        if (a.offline) continue;
        if (cmd == kQuickStop) {
            // A quick stop uses kQuickStopDec. A plain stop uses the deceleration of the profile
            // the axis is running.
            stopAxis(a, kQuickStopDec, kDetQuickStop, cycleSeconds_);
        } else {
            stopAxis(a, stopDec(a.profile), kDetStop, cycleSeconds_);
        }
    }
    return rc::kOk;
}

int32_t CoreMotionModule::stopValues(const Command& c) {
    const uint8_t* in = c.in.data;
    const uint32_t inSize = c.in.size;
    const uint32_t cmd = c.id();
    if (inSize != L::kAxisValueListSize) return rc::kWrongInSize;
    const uint32_t count = le::getU32(in);
    if (count == 0 || count > kAxes) return code::kAxisCount;
    std::vector<std::pair<uint32_t, double>> items;
    for (uint32_t k = 0; k < count; ++k) {
        // Items start at byte 8 and are 16 bytes each: a u16 axis, then an f64 at offset 8.
        const uint8_t* e = in + 8 + 16 * size_t{k};
        const uint32_t axis = le::getU16(e);
        const double v = le::getF64(e + 8);
        if (axis >= kAxes) return code::kAxisArgument;
        if (!(finite(v) && v > 0)) return cmd == kStopDec ? code::kDecArgument : code::kTimeArgument;
        items.emplace_back(axis, v);
    }
    std::lock_guard<std::mutex> lock(mu());
    for (const auto& item : items) {
        Axis& a = axes_[item.first];
        if (a.offline) continue;
        double dec = item.second;
        if (cmd == kTimedStop) {
            // Reaches rest after the given time [ms].
            const double v = std::fabs(a.st.vel);
            // The deceleration is chosen to reach rest after the given time. For example, 200 u/s
            // and 500 ms give 400 u/s^2. At rest the default is used, and stopAxis then finds
            // nothing to plan.
            dec = v > 0 ? v / (item.second / 1000.0) : kDefaultDec;
        }
        stopAxis(a, dec, kDetStop, cycleSeconds_);
    }
    return rc::kOk;
}

int32_t CoreMotionModule::pauseResume(const Command& c) {
    const uint8_t* in = c.in.data;
    const uint32_t inSize = c.in.size;
    const uint32_t cmd = c.id();
    std::vector<uint32_t> axes;
    int32_t r = readAxisList(in, inSize, L::kAxisListSize, false, &axes);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    // Pause checks every listed axis first and skips those already paused. It then decelerates
    // each running axis with its profile's stop deceleration, and stepAxis keeps kind and op when
    // that stop ends.
    if (cmd == kPause) {
        for (uint32_t i : axes) {
            const Axis& a = axes_[i];
            if (a.offline) return code::kInvalidAxis;
            if (a.paused) continue;
            const bool running = a.active && !a.stopping && (a.op == kOpPos || a.op == kOpJog);
            if (!running) return code::kNotPosOrJogOrVelocity;
        }
        for (uint32_t i : axes) {
            Axis& a = axes_[i];
            if (a.paused) continue;
            a.paused = true;
            // A timed jog keeps the run time it has left; the pause (its
            // deceleration and the rest) does not count.
            a.jogLeftCycles = a.jogStopAt > cycles_ ? a.jogStopAt - cycles_ : 0;
            if (planStop(a.plan, a.st, stopDec(a.profile), cycleSeconds_)) {
                a.stopping = true;
            } else {
                a.active = false;
                a.st.vel = a.st.acc = 0;
            }
        }
        return rc::kOk;
    }
    for (size_t k = 0; k < axes.size(); ++k) {
        const Axis& a = axes_[axes[k]];
        // Resume checks that the axis is paused before checking whether it may move.
        if (!a.paused) return code::kAxisNotPaused;
        if ((r = checkMotionAxis(axes[k]))) return r;
        // An axis still slowing down from the pause resumes from its current velocity. A Pos
        // motion heads for its kept target, and a jog is replanned with a fresh far target.
        const AxisState from = a.active ? a.st : AxisState{a.st.pos, 0, 0};
        Profile p = a.profile;
        double target = a.target;
        if (a.kind == Kind::Jog) {
            const double dir = p.velocity < 0 ? -1.0 : 1.0;
            p.velocity = std::fabs(p.velocity);
            target = from.pos + dir * std::max(p.velocity * kJogSeconds, 1.0);
        }
        if ((r = scratch_[k].plan(p, from, target))) return r;
    }
    for (size_t k = 0; k < axes.size(); ++k) {
        Axis& a = axes_[axes[k]];
        a.plan = scratch_[k];
        a.active = true;
        a.paused = a.stopping = false;
        if (a.kind == Kind::Jog) {
            a.target = a.plan.target();
            if (a.jogTimed) a.jogStopAt = cycles_ + a.jogLeftCycles;
        }
        refreshProfileStatus(a);
    }
    return rc::kOk;
}

/* -- waits -- */

int32_t CoreMotionModule::installWait(int32_t deviceId, int32_t type,
                                      const std::vector<uint32_t>& axes) {
    // Each device has at most one wait, and a new one replaces the old. Its event is reset first.
    // The wait is evaluated at once, so a condition that already holds signals without waiting for
    // a cycle. The callers hold the lock.
    if (!engine_ || deviceId < 0 || deviceId >= static_cast<int32_t>(transport::kMaxDevices)) {
        return code::kDeviceId;
    }
    if (engine_->resetWaitEvent(deviceId) != rc::kOk) return code::kDeviceId;
    Wait& w = waits_[deviceId];  // replaces the device's earlier wait
    w.active = true;
    w.type = type;
    w.count = static_cast<uint32_t>(axes.size());
    for (size_t k = 0; k < axes.size(); ++k) {
        w.axes[k] = static_cast<uint16_t>(axes[k]);
        w.seq[k] = axes_[axes[k]].startSeq;
    }
    evaluateWaits();
    return rc::kOk;
}

int32_t CoreMotionModule::waitAxes(const Command& c) {
    const uint8_t* in = c.in.data;
    const uint32_t inSize = c.in.size;
    if (inSize != L::kWaitAxesSize) return rc::kWrongInSize;
    std::vector<uint32_t> axes;
    // The axis list occupies the record's first kAxisListSize bytes, and the device id follows it.
    int32_t r = readAxisList(in, L::kAxisListSize, L::kAxisListSize, false, &axes);
    if (r) return r;
    const int32_t deviceId = le::getI32(in + L::kAxisListSize);
    std::lock_guard<std::mutex> lock(mu());
    return installWait(deviceId, 0, axes);
}

int32_t CoreMotionModule::waitCondition(const Command& c) {
    const uint8_t* in = c.in.data;
    const uint32_t inSize = c.in.size;
    if (inSize != L::kWaitConditionSize) return rc::kWrongInSize;
    const int32_t type = le::getI32(in + L::kWcType);
    // Types 0-2 map onto the same waits as Wait. Type 3 is refused.
    if (type < 0 || type > 3) return rc::kWrongInSize;
    if (type == 3) return code::kTriggerTypeNotSupported;  // no event module yet
    const uint32_t count = le::getU16(in + L::kWcCount);
    if (count == 0 || count > kAxes) return code::kAxisCount;
    std::vector<uint32_t> axes;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t axis = le::getU16(in + L::kWcAxes + 2 * k);
        if (axis >= kAxes) return code::kAxisArgument;
        axes.push_back(axis);
    }
    const int32_t deviceId = le::getI32(in + L::kWcDevice);
    std::lock_guard<std::mutex> lock(mu());
    return installWait(deviceId, type, axes);
}

/* -- overrides and the rest -- */

// Position entries of 116-118: no trigger of any kind, each axis once.
int32_t CoreMotionModule::readUntriggeredEntries(const uint8_t* in, uint32_t inSize,
                                                 std::vector<Entry>* entries) {
    // Shared by override, stopJogAtPos and superimpose. It uses the position-entry layout and
    // refuses any trigger kind other than 0.
    std::vector<EventSpec> events;
    uint32_t tk = 0;
    int32_t r = readPosEntries(in, inSize, L::kPosEntry, entries, &tk, &events);
    if (r) return r;
    if (tk != 0) return code::kTriggerType;
    return checkDuplicates(axesOf(*entries));
}

int32_t CoreMotionModule::override(const Command& c) {
    const uint8_t* in = c.in.data;
    const uint32_t inSize = c.in.size;
    std::vector<Entry> entries;
    int32_t r = readUntriggeredEntries(in, inSize, &entries);
    if (r) return r;
    std::vector<Profile> profiles(entries.size());
    std::vector<double> targets(entries.size());
    std::lock_guard<std::mutex> lock(mu());
    for (size_t k = 0; k < entries.size(); ++k) {
        const Entry& e = entries[k];
        if (e.kind > 7) return rc::kWrongInSize;
        if ((r = checkMotionAxis(e.axis))) return r;
        const Axis& a = axes_[e.axis];
        // A paused axis counts as running, so it can take new values while it is at rest.
        const bool running = (a.active && !a.stopping) || a.paused;
        if (e.kind <= 1) {
            if (!(running && a.kind == Kind::Pos)) return code::kNotPos;
        } else if (!(running && (a.kind == Kind::Pos || a.kind == Kind::Jog))) {
            return code::kNotPosOrJogOrVelocity;
        }
        Profile p = a.profile;
        switch (e.kind) {
            // A velocity override keeps the sign of a jog's direction. For example, a jog at -20
            // overridden to 30 runs at -30.
            case 2: p.velocity = a.kind == Kind::Jog && p.velocity < 0 ? -std::fabs(e.profile.velocity)
                                                                          : e.profile.velocity;
                break;
            case 3: p.acc = e.profile.acc; break;
            case 4: p.dec = e.profile.dec; break;
            case 5: p.jerkAcc = e.profile.jerkAcc; break;
            case 6: p.jerkDec = e.profile.jerkDec; break;
            case 7: p = e.profile; break;
            default: break;
        }
        double target = a.target;
        if (e.kind == 0) target = e.value - a.sup.pos;
        // Relative to the position where the move started, not to the current one. For example, a
        // move started at 10 with value 5 is retargeted to 15.
        if (e.kind == 1) target = a.startPos + e.value;
        const AxisState from = a.active ? a.st : AxisState{a.st.pos, 0, 0};
        Profile planned = p;
        if (a.kind == Kind::Jog) {
            const double dir = p.velocity < 0 ? -1.0 : 1.0;
            planned.velocity = std::fabs(p.velocity);
            target = from.pos + dir * std::max(planned.velocity * kJogSeconds, 1.0);
        }
        // A paused axis keeps the new values for its resume; checked now.
        if ((r = scratch_[k].plan(planned, from, target))) return r;
        profiles[k] = p;
        targets[k] = target;
    }
    for (size_t k = 0; k < entries.size(); ++k) {
        Axis& a = axes_[entries[k].axis];
        a.profile = profiles[k];
        a.target = targets[k];
        // A paused axis keeps its pause stop. Resume plans from the stored profile and target.
        if (a.paused) continue;
        a.plan = scratch_[k];
        refreshProfileStatus(a);
    }
    return rc::kOk;
}

int32_t CoreMotionModule::stopJogAtPos(const Command& c) {
    const uint8_t* in = c.in.data;
    const uint32_t inSize = c.in.size;
    std::vector<Entry> entries;
    int32_t r = readUntriggeredEntries(in, inSize, &entries);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    for (size_t k = 0; k < entries.size(); ++k) {
        const Entry& e = entries[k];
        if (e.kind > 1) return rc::kWrongInSize;
        if ((r = checkMotionAxis(e.axis))) return r;
        const Axis& a = axes_[e.axis];
        // Only a running jog that is neither stopping nor paused can be turned into a move to a
        // position.
        if (!(a.kind == Kind::Jog && a.active && !a.stopping && !a.paused)) return code::kNotJog;
        const double target = e.kind == 0 ? e.value - a.sup.pos : a.st.pos + e.value;
        // Planned from the jog's current state, velocity included, so the axis slows onto the
        // target without stopping first.
        if ((r = scratch_[k].plan(e.profile, a.st, target))) return r;
    }
    for (size_t k = 0; k < entries.size(); ++k) {
        Axis& a = axes_[entries[k].axis];
        a.plan = scratch_[k];
        a.profile = entries[k].profile;
        a.target = a.plan.target();
        a.startPos = a.st.pos;
        a.kind = Kind::Pos;
        a.jogTimed = false;
        a.op = kOpPos;
        a.detail = kDetPos;
        refreshProfileStatus(a);
    }
    return rc::kOk;
}

// The relative move is planned as a separate plan whose position is added to the base motion. It
// is allowed on idle axes, but not while a stop is under way.
int32_t CoreMotionModule::superimpose(const Command& c) {
    const uint8_t* in = c.in.data;
    const uint32_t inSize = c.in.size;
    std::vector<Entry> entries;
    int32_t r = readUntriggeredEntries(in, inSize, &entries);
    if (r) return r;
    std::vector<double> targets(entries.size());
    std::lock_guard<std::mutex> lock(mu());
    for (size_t k = 0; k < entries.size(); ++k) {
        const Entry& e = entries[k];
        if (e.kind > 1) return rc::kWrongInSize;
        if ((r = checkMotionAxis(e.axis))) return r;
        const Axis& a = axes_[e.axis];
        if (a.op == kOpStop || a.stopping) return code::kNotPosOrJogOrVelocity;
        const AxisState from = a.supActive ? a.sup : AxisState{a.sup.pos, 0, 0};
        // Relative to where the superimposed motion is heading.
        targets[k] = (a.supActive ? a.supTarget : a.sup.pos) + e.value;
        if ((r = scratch_[k].plan(e.profile, from, targets[k]))) return r;
    }
    for (size_t k = 0; k < entries.size(); ++k) {
        Axis& a = axes_[entries[k].axis];
        a.supPlan = scratch_[k];
        a.supProfile = entries[k].profile;
        a.supTarget = targets[k];
        a.supActive = true;
        if (!a.active && !a.waiting && !a.paused) {
            // Keep an idle axis's target where the motion will end.
            a.target = a.st.pos;
        }
    }
    return rc::kOk;
}

int32_t CoreMotionModule::stopSuperimpose(const Command& c) {
    const uint8_t* in = c.in.data;
    const uint32_t inSize = c.in.size;
    std::vector<uint32_t> axes;
    // An empty list is accepted and changes nothing. Axes without superimposed motion are skipped.
    int32_t r = readAxisList(in, inSize, L::kAxisListSize, true, &axes);
    if (r) return r;
    std::lock_guard<std::mutex> lock(mu());
    for (uint32_t i : axes) {
        Axis& a = axes_[i];
        if (!a.supActive) continue;
        if (!planStop(a.supPlan, a.sup, stopDec(a.supProfile), cycleSeconds_)) {
            a.supActive = false;
            a.sup.vel = a.sup.acc = 0;
        } else {
            // A following superimpose then counts from where this stop ends.
            a.supTarget = a.supPlan.target();
        }
    }
    return rc::kOk;
}

}  // namespace zyra::engine

/*
 * Module 10's state: the motion of its 128 axes, the devices' waits and the
 * emergency stop, with the operations the commands apply and the step of
 * one cycle. Plain data: no lock (the module holds the machine's lock around
 * every call), no shared memory (publish.h writes the status).
 *
 * The drives (servo, alarms, command mode) are the machine's
 * (MachineAxis::drive); each Axis points at its own. After every step the
 * axes' commands are written to the machine (MachineAxis::command).
 *
 * Every operation checks all its entries first and changes state only when
 * all passed, and returns 0 or the answer of the first entry that failed.
 */
#ifndef ZYRA_PLATFORM_ENGINE_COREMOTION_STATE_H
#define ZYRA_PLATFORM_ENGINE_COREMOTION_STATE_H

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "commands.h"
#include "layout.h"
#include "machine.h"
#include "params.h"
#include "torque.h"
#include "transport.h"
#include "zyra/motion/plan.h"

namespace zyra::engine::coremotion {

constexpr uint32_t kAxes = layout::kMaxAxes;
// Deceleration of the stops that do not take one [u/s^2] (quick and
// emergency stops take theirs from the parameters).
constexpr double kDefaultDec = 10000.0;
// An endless jog is planned this long [s].
constexpr double kJogSeconds = 1e6;

// Operation states and their details, as the status shows them.
enum : int32_t { kOpIdle = 0, kOpPos = 1, kOpJog = 2, kOpStop = 6 };
enum : int32_t {
    kDetIdle = 0,
    kDetPos = 200,
    kDetPosWaitingForTrigger = 202,
    kDetJog = 300,
    kDetStop = 700,
    kDetQuickStop = 701,
    kDetEStop = 702,
};

enum class Kind : uint8_t { None, Pos, Jog, Path, Table };

struct Axis {
    // What every cycle reads (step, triggers, status) comes first, together
    // in a few cache lines; the plans and profiles follow.
    AxisDrive* drive = nullptr;  // the machine's
    motion::AxisState st;        // commanded state of the base motion
    motion::AxisState sup;       // superimposed relative move, added to it
    double prevPos = 0;          // position of the cycle before [u]
    double target = 0, startPos = 0;
    bool active = false;     // plan being stepped
    bool supActive = false;  // superimposed plan being stepped
    bool stopping = false, paused = false;
    bool waiting = false;    // a start that waits for its trigger
    bool jogTimed = false;
    bool chainJog = false;   // a jog follows the move
    bool accFlag = false, decFlag = false;
    Kind kind = Kind::None;
    int32_t op = kOpIdle, detail = kDetIdle;
    int32_t lastError = 0;
    uint64_t startSeq = 0;  // counts motion starts
    uint64_t jogStopAt = 0;
    uint64_t jogLeftCycles = 0;  // run time a paused timed jog still has [cycles]

    // Profile status of the last plan (kept once it ended).
    double pTotal = 0, pAcc = 0, pCruise = 0, pDec = 0, pRemaining = 0, pCompleted = 0;
    double pDistTotal = 0, pDistRemaining = 0, pDistCompleted = 0;

    // The trigger of a waiting start.
    int triggerKind = 0;      // 1 trigger, 2 events
    bool pendingJog = false;  // plan the jog when it fires (else the plan is ready)
    bool pendingTimed = false;
    double pendingRunMs = 0;
    int32_t trigAxis = 0, trigType = 0;
    double trigValue = 0;
    uint32_t numEvents = 0;
    // A control switch (82, 83, 97, 98, 103, 104) armed on the trigger
    // fields above: the axis goes on in its operation (switchFrom, or Idle)
    // until the trigger fires, then takes velocity control (pendingProfile),
    // torque control (switchTrq) or a position move (pendingProfile to
    // switchValue, absolute or, switchRelative, from where the axis is when
    // it fires). Dropped when a new start replaces the motion (startSeq moved
    // on) or the axis leaves that operation.
    int32_t switchTo = 0;  // 0 none, kSwitchToVelocity, kSwitchToTorque, kSwitchToPosition
    int32_t switchFrom = 0;
    uint64_t switchSeq = 0;
    TorqueEntry switchTrq;
    double switchValue = 0;
    bool switchRelative = false;
    // Staggered distance: the waiting move's time [ms] at which staggerValue
    // is left of it (staggerValue NaN: not computed for this move yet).
    double staggerValue = std::nan("");
    double staggerMs = 0;

    // Interpolated motion (interpolation.h) and point tables (pointtables.h):
    // the path the axis belongs to (Kind::Path), whether a path or a table
    // stepped it this cycle, and a stop asked for on the axis, which the path
    // (the table) makes as one.
    int32_t path = -1;
    bool pathStepped = false;
    bool pathStop = false;
    int32_t pathStopDetail = 0;
    double pathStopDec = 0;
    // Playing a table (Kind::Table): its time [ms], segment, start, group.
    double tableMs = 0;
    uint32_t tableSeg = 0;
    int32_t tableGroup = -1;

    motion::Profile profile;
    motion::Profile jogProfile;
    motion::Profile pendingProfile;
    motion::Profile supProfile;
    double supTarget = 0;
    motion::Plan plan;
    motion::Plan supPlan;
    EventSpec events[layout::kMaxEvents];
};

/* The wait of one device (114, 115). */
struct Wait {
    bool active = false;
    int32_t type = 0;  // 0 idle, 1/2 motion started
    uint32_t count = 0;
    uint16_t axes[kAxes] = {};
    uint64_t seq[kAxes] = {};
};

enum : int32_t { kSwitchToVelocity = 1, kSwitchToTorque = 2, kSwitchToPosition = 3 };

/* Anything that moves or will: its status block changes from cycle to cycle. */
inline bool inMotion(const Axis& a) {
    return a.active || a.supActive || a.paused || a.waiting || a.stopping || a.sup.pos != 0.0 ||
           a.switchTo != 0;
}

class Interpolator;
class PointTables;
class Sync;
class Homing;
class Torque;

class State {
public:
    State(Machine& machine, double cycleSeconds);
    ~State();
    /* The machine's images and registers, for the bit inputs of triggers. */
    Machine& machine() { return machine_; }

    /* ---- the cycle ---- */
    /* One cycle: every axis steps and its command goes to the machine, then
     * the start triggers are evaluated. cycle: the engine's counter;
     * movingBefore[i]: whether axis i was in motion before it stepped. */
    void step(uint64_t cycle, bool* movingBefore);
    /* Axis i's command (base and superimposed motion) to the machine. */
    void writeCommand(uint32_t i);
    /* The waits that hold now end: signal(deviceId, code) for each. */
    template <class Signal>
    void endWaits(Signal&& signal);

    /* ---- commands (after their decoders; see commands.h) ---- */
    int32_t servoOn(const AxisMask& axes, bool on);
    int32_t clearAmpAlarm(const AxisMask& axes);
    int32_t clearAxisAlarm(const AxisMask& axes);
    int32_t setCommandMode(const AxisMask& axes, int32_t mode);
    int32_t commandMode(uint32_t axis) const { return axes[axis].drive->commandMode; }
    int32_t execEStop(int32_t level);
    void releaseEStop();
    int32_t startPos(uint32_t commandId, const StartEntries& start);
    int32_t startJog(uint32_t commandId, const StartEntries& start);
    int32_t startPosToJog(const PosToJogEntries& start);
    void stop(const std::vector<uint32_t>& axes, bool quick);
    void stopWith(uint32_t commandId, const std::vector<AxisValue>& items);
    int32_t pause(const std::vector<uint32_t>& axes);
    int32_t resume(const std::vector<uint32_t>& axes);
    /* A device's wait (a new one replaces its old one); the caller checked the device. */
    void installWait(int32_t deviceId, int32_t type, const std::vector<uint32_t>& axes);
    void dropWait(int32_t deviceId);
    int32_t override(const StartEntries& change);
    int32_t stopJogAtPos(const StartEntries& change);
    int32_t superimpose(const StartEntries& change);
    void stopSuperimpose(const std::vector<uint32_t>& axes);

    /* ---- test hooks ---- */
    void setOffline(uint32_t axis, bool offline);
    void raiseAmpAlarm(uint32_t axis, int32_t code);

    std::unique_ptr<Axis[]> axes;
    std::unique_ptr<Wait[]> waits;  // by device id
    std::unique_ptr<Interpolator> intpl;  // the paths (interpolation.h)
    std::unique_ptr<PointTables> tables;  // point buffers and tables (pointtables.h)
    std::unique_ptr<Sync> sync;           // sync slaves and groups (sync.h)
    std::unique_ptr<Homing> homing;       // homing runs, home offsets (homing.h)
    std::unique_ptr<Torque> torque;       // torque control and its load (torque.h)
    bool estop = false;
    int32_t estopLevel = 0;
    ParamStore params;  // the parameters (26-72) and what acts of them
    std::unique_ptr<LimitStatus[]> limits;  // per axis (limits.cpp)
    uint64_t cycles = 0;  // the cycle the axes last stepped in
    const double cycleSeconds;

private:
    friend class Interpolator;
    friend class PointTables;
    void stepAxis(uint32_t i);
    /* After the step: soft limits and limit switches (limits.cpp). */
    void checkLimits(uint32_t i);
    int32_t checkMotionAxis(uint32_t axis) const;
    /* The plan a resume of paused axis a starts: from where it is to its
     * target (a jog: its long move) with its profile. */
    int32_t planResume(const Axis& a, motion::Plan& plan) const;
    /* A paused axis's remaining time and distance: those of its resume. */
    void refreshPausedStatus(Axis& a);
    /* The skeleton of every command that starts or changes the motion of a
     * list of entries: for each entry its kind (<= maxKind, else 1555), its
     * axis (checkMotionAxis), then check(k, entry, axis, plan), which may
     * plan into plan; only when every entry passed, apply(k, entry, axis,
     * plan) for each. */
    template <class Check, class Apply>
    int32_t forEntries(const std::vector<Entry>& entries, uint32_t maxKind, Check&& check,
                       Apply&& apply);

    Machine& machine_;
    std::unique_ptr<motion::Plan[]> scratch_;  // plans of one command before they start
    motion::Plan resumePlan_;                  // scratch of refreshPausedStatus
};

/* ---- helpers shared by the state, its triggers and its commands ---- */

// No motion of any kind: Idle.
void toIdle(Axis& a);
// The axis moves by plan (profile), from where it is now.
void takePlan(Axis& a, const motion::Plan& plan, const motion::Profile& profile);
// Ends every motion of the axis at once (servo lost): velocity drops to 0.
void halt(Axis& a, int32_t error);
// Plans a stop of the motion in state st with deceleration dec into plan.
// False when there is nothing to stop (no velocity) or it cannot be planned.
bool planStop(motion::Plan& plan, const motion::AxisState& st, double dec, double cycleSeconds);
// The deceleration a plain stop of a motion of this profile uses [u/s^2].
double stopDec(const motion::Profile& p);
// The profile status fields from the axis's plan.
void refreshProfileStatus(Axis& a);
// A profile time [s] in ms, as the status shows it and the triggers compare
// it: sums of whole cycles come out of floating point a rounding error off
// (a 300 ms move lasts 0.30000000000000004 s), which would let a time that
// lands on a cycle miss its bound and a trigger fire a cycle late; a value
// within a picosecond of a whole nanosecond is taken as that nanosecond.
double profileMs(double seconds);

template <class Signal>
void State::endWaits(Signal&& signal) {
    for (uint32_t d = 0; d < transport::kMaxDevices; ++d) {
        Wait& w = waits[d];
        if (!w.active) continue;
        bool met = true;
        int32_t result = 0;
        for (uint32_t k = 0; k < w.count && met; ++k) {
            const Axis& a = axes[w.axes[k]];
            if (w.type == 0) {
                met = a.drive->offline ||
                      (a.op == kOpIdle && !a.waiting && !a.active && !a.paused && a.switchTo == 0);
                if (met && result == 0) result = a.lastError;
            } else {
                met = a.drive->offline || a.startSeq > w.seq[k] || (a.op != kOpIdle && !a.waiting);
            }
        }
        if (!met) continue;
        w.active = false;
        signal(static_cast<int32_t>(d), result);
    }
}

}  // namespace zyra::engine::coremotion

#endif

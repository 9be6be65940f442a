/*
 * Module 10: core motion of 128 simulated axes.
 *
 * Every axis is an online simulated servo whose feedback follows the command
 * without lag (actualPos == posCmd). Moves are planned by zyra_planner and
 * stepped once per engine cycle; the status channel image (module 10, index
 * 0) and the region "ZYRA_CE_AcyclicStatus" are rewritten every cycle, one
 * axis block staged and copied at once.
 *
 * The module's files, one concern each: layout.h (offsets), commands.*
 * (ids, the command table, typed requests, pure decoders), state.* (the
 * axes' motion and the operations on it; no lock, no shared memory),
 * triggers.* (start triggers), publish.* (state -> status image and region),
 * and this class: the handlers (decode, then the machine's lock around the
 * operation), the phase hooks (Motion: step and triggers; Publish; Signal:
 * waits) and the test hooks.
 *
 * Commands served (records little-endian, read only within the bytes sent):
 *   0 GetVersion (3, 6, 0, 0); 1 ClearVibrationStatus; 2 ExecEStop;
 *   3 ReleaseEStop; 4, 5 flight recorder (accepted, nothing recorded);
 *   6 SetServoOn; 7 ClearAmpAlarm; 8 ClearAxisAlarm; 9 SetAxisCommandMode;
 *   10 GetAxisCommandMode; 99 StartPos/StartMov (plain, trigger, events);
 *   103/104 the same for an axis leaving velocity/torque control (a switch
 *   on a trigger or events, switches.h);
 *   105 StartJog (endless, timed); 106 jog started by a trigger or events;
 *   107 position to jog (started by its trigger when it has one);
 *   108 Stop; 109 Stop with deceleration;
 *   110 ExecQuickStop; 111 ExecTimedStop; 112 Pause; 113 Resume;
 *   114 Wait on axes; 115 Wait on a condition; 116 overrides;
 *   117 StopJogAtPos; 118 SuperimposeMov; 119 StopSuperimpose;
 *   26-33, 35-42 per-axis settings, 44-72 the parameter records (params.h;
 *   65536 for a refused value, the field marked in the error record).
 *   100 StartLinearIntpl; 101 StartCircularIntpl; 102 StartHelicalIntpl
 *   (each plain, on a trigger or on trigger events); 120-125 simulations
 *   (interpolation.h; records in layout.h, behaviour in README.md).
 *   126-129 point buffers; 130-132 single-axis PVT/PT/VT/AT tables;
 *   133-135 multi-axis PVT tables (pointtables.h).
 *   11-25 synchronisation and sync groups (sync.h); 73-80 homing
 *   (homing.h); 81, 84-88 velocity control (velocity.h); 89-96 torque
 *   control (torque.h); 82, 83, 97, 98, 103, 104 control switches
 *   on a trigger (switches.h). Their answers are listed there and
 *   in README.md.
 * Any other id answers 304 (not supported). The names are in the command
 * table (commands()).
 *
 * Answers (besides the planner's profile codes 65579, 65602-65613, 65617):
 *   1555  record size does not fit the command or its count (a count that
 *         promises more entries than the record holds), unknown entry kind
 *   1548  entry or axis count 0 or above 128
 *   1549  one axis twice in one start command
 *   65578 axis number >= 128;  65621 axis switched offline (test switch)
 *   65537 servo on of an axis with an amplifier alarm
 *   65556 axis not servo on;  65571 axis not in position command mode
 *   65557 StartPos on an axis not Idle/Pos;  65559 jog on an axis not Idle/Jog
 *   65558 override of a move on an axis not in Pos (kinds 0, 1)
 *   65563 pause/override of an axis not in Pos/Jog;  65564 StopJogAtPos off Jog
 *   65577 resume of an axis that is not paused
 *   65583 stop deceleration <= 0;  65591 jog run time <= 0;  65592 stop time <= 0
 *   65593/65594/65595 trigger type, trigger axis, trigger value out of range
 *   65596 trigger events or wait conditions that wait for the event module
 *         (event ids, the SetReg output)
 *   1550/1573/1555 a trigger-event I/O bit, M bit or register outside the
 *         image, user memory or register set (inputs 0-23)
 *   65641 number of trigger events outside 1..8
 *   65632 motion while the emergency stop is active
 *   65546 ExecEStop(Level1) while the Final level is active
 *   65620 Wait for a device id that names no live device
 *   65659 command mode outside 0..2
 *   65631 arc argument out of range (angle, radius, a value not finite)
 *   65650 circular type code above 11;  65656 helical profile type above 2
 *   65651/65657 center at the start;  65652 end at the start
 *   65653/65654 through point at the start / at the end
 *   65655/65658 no arc or helix through the points (collinear points, end
 *         not on the circle, radius shorter than half the chord)
 *   65557 path on an axis that is not idle; 65563 pause of a path axis
 *   65592 simulated time < 0
 *   65615 points out of range (a record's count above 4096 / 2048 / 1024
 *         per message, beyond the buffer, not following the points stored,
 *         an empty table); 65618 a multi-axis message for other axes;
 *   65622 freeing the buffer of an axis playing its table; 65627 no buffer;
 *   65628 buffer already there; 65629 buffer larger than 1 048 576 points;
 *   65664 a point time not finite or < 0; 65665 a time not after the one before
 * A wait ends with 0, or 65556 when a listed axis lost its servo (off or an
 * alarm) during the motion it waited for.
 *
 * Test hooks. In-process (C++): offline switch, amplifier alarm, manual
 * cycles (the engine's own cycles are ignored and the test runs
 * runCycles(n)), cycle timing for the benchmark. Through the device library,
 * only when the engine runs with test hooks (ZYRAEngine --test-hooks, or
 * ZYRA_ENGINE_TEST_HOOKS=1 in its environment; EngineConfig::testHooks):
 *   200 TestHook  in 12 bytes {u32 op, u32 axis, i32 value}:
 *                 op 0: axis offline (value != 0) or online again;
 *                 op 1: amplifier alarm with code value (servo drops)
 *                 otherwise 304, like any unknown command.
 */
#ifndef ZYRA_PLATFORM_ENGINE_COREMOTION_MODULE_H
#define ZYRA_PLATFORM_ENGINE_COREMOTION_MODULE_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "command_table.h"
#include "commands.h"
#include "machine.h"
#include "module_handler.h"
#include "params.h"
#include "publish.h"
#include "state.h"

namespace zyra::engine {

class CoreMotionModule : public ModuleHandler {
public:
    static constexpr uint32_t kModuleId = 10;
    static constexpr uint32_t kAxes = coremotion::kAxes;
    static constexpr uint32_t kTestHookCommand = coremotion::kTestHook;

    CoreMotionModule();
    ~CoreMotionModule() override;

    void attach(Engine& engine) override;
    const CommandTable& commands() const override;
    uint32_t phases() const override;
    void runPhase(Phase phase, const CycleContext& cycle) override;
    ModuleDescription describe() const override;
    void deviceClosed(int32_t deviceId) override;
    void detach() override;

    /* ---- test hooks (after the engine started) ---- */
    void setOffline(uint32_t axis, bool offline);
    void raiseAmpAlarm(uint32_t axis, int32_t code);
    /* On: the engine's cycles leave the axes alone; runCycles() steps them. */
    void setManualCycles(bool on);
    void runCycles(uint32_t n);
    /* Records the start time [ns, monotonic] and cost [ns] of the next
     * capacity cycles (engine-driven and manual alike). */
    void enableTiming(size_t capacity);
    struct CycleTiming {
        uint64_t cycle;    // slot on the engine's time grid (manual: the module's own count)
        uint64_t startNs;  // when its Motion phase began [ns, monotonic]
        uint64_t costNs;   // from then to the end of its Signal phase [ns]
    };
    std::vector<CycleTiming> timing() const;

private:
    template <int32_t (CoreMotionModule::*F)(const Command&)>
    static int32_t served(ModuleHandler& module, const Command& command);
    std::mutex& mu() const { return machine_->mutex(); }
    void runOwnPhase(Phase phase, const CycleContext& cycle);
    void signalWaits();

    int32_t getVersion(const Command& c);
    int32_t clearVibrationStatus(const Command& c);
    int32_t execEStop(const Command& c);
    int32_t releaseEStop(const Command& c);
    int32_t accept(const Command& c);
    int32_t servoOn(const Command& c);
    int32_t clearAlarm(const Command& c);
    int32_t setCommandMode(const Command& c);
    int32_t getCommandMode(const Command& c);
    int32_t startPos(const Command& c);
    int32_t startJog(const Command& c);
    int32_t startPosToJog(const Command& c);
    int32_t stop(const Command& c);
    int32_t stopWith(const Command& c);
    int32_t pauseResume(const Command& c);
    int32_t wait(const Command& c);
    int32_t override(const Command& c);
    int32_t stopJogAtPos(const Command& c);
    int32_t superimpose(const Command& c);
    int32_t stopSuperimpose(const Command& c);
    int32_t testHook(const Command& c);
    // Interpolated motion and simulations (interpolation.h).
    int32_t startPath(const Command& c);
    int32_t simulate(const Command& c);
    // Point tables (pointtables.h).
    int32_t pointTable(const Command& c);

    // Velocity control and synchronisation (velsync_commands.cpp).
    int32_t startVel(const Command& c);
    int32_t startSwitchToVel(const Command& c);  // 82, 83
    int32_t velStop(const Command& c);
    int32_t velTimedStop(const Command& c);
    int32_t maxMotorSpeed(const Command& c);
    int32_t syncCouple(const Command& c);
    int32_t syncShift(const Command& c);
    int32_t syncLeave(const Command& c);
    int32_t syncGroup(const Command& c);
    int32_t home(const Command& c);
    int32_t torque(const Command& c);

    // Parameters (params_commands.cpp).
    int32_t setAxisValue(const Command& c);
    int32_t getAxisValue(const Command& c);
    int32_t setGroupParam(const Command& c);
    int32_t getGroupParam(const Command& c);
    int32_t setParamRecord(const Command& c);
    int32_t getParamRecord(const Command& c);
    int32_t setFlightRecorderPath(const Command& c);

    Engine* engine_ = nullptr;
    Machine* machine_ = nullptr;  // its lock guards everything below
    double cycleSeconds_ = 0.001;
    std::unique_ptr<coremotion::State> state_;  // from attach()
    coremotion::Publisher publisher_;
    std::atomic<bool> manual_{false};

    uint64_t cycleStartNs_ = 0;  // this cycle's Motion phase began [ns]; 0: not timed
    std::vector<CycleTiming> timing_;
    size_t timingCapacity_ = 0;
};

template <int32_t (CoreMotionModule::*F)(const Command&)>
int32_t CoreMotionModule::served(ModuleHandler& module, const Command& command) {
    auto& self = static_cast<CoreMotionModule&>(module);
    const int32_t result = (self.*F)(command);
    // After the command's changes: the next cycle stages every axis again.
    std::lock_guard<std::mutex> lock(self.mu());
    self.publisher_.restageAll();
    return result;
}

}  // namespace zyra::engine

#endif

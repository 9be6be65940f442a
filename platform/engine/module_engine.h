/*
 * Module 0: the engine itself.
 *
 * Records are little-endian. A command refuses an in record of another size
 * with 1555 and an out record too small for its answer with 1578; an out
 * record a command does not answer into is left zeroed. No command takes a
 * second in block. The command table (commands()) holds the names.
 *
 *   0 StartCommunication  in none, out none; Running -> Communicating
 *                         kTransitionCycles cycles later
 *   1 StopCommunication   in none, out none; back to Running as late
 *   2 GetModulesInfo      in none; out kModulesInfoSize bytes:
 *                           0, 4, 8, 12 engine version major, minor, revision, fix;
 *                           16, 20 device-library version and revision;
 *                           28 64 option bytes (zeros);
 *                           112 number of module entries (i32);
 *                           116 up to 64 entries of kModuleEntrySize bytes, by id:
 *                             0 id, 4 slot (position in the list), 8 type
 *                             (0 motion, 1 platform), 12 file name (UTF-16, 32
 *                             units), 76 suspend flag (1 byte), 80 module name
 *                             (UTF-16, 16 units), 112 description (UTF-16, 512
 *                             units), 1136 major, 1140 minor, 1144 revision,
 *                             1148 fix, 1152 memory [KiB] (i32)
 *                           texts are 0-terminated within their fields
 *   3 GetEngineStatus     in none; out kEngineStatusSize bytes:
 *                           0 state (i32), 4 error (u32),
 *                           648 number of interrupts (i32),
 *                           656 interrupt entries of 16 bytes:
 *                               numOfAxes (i32), cycleTimeMicroseconds (i32),
 *                               cycleCounter (i64)
 *   4 SetModuleSuspend    in 64 bytes, one per module id, non-zero: suspend;
 *                         kept as 0/1 (commands of a suspended module are
 *                         still served)
 *   5 GetModuleSuspend    in none; out 64 bytes
 *   6 AbortModuleSuspend  in none; clears every flag
 *   7 PrintToServerConsole  in: UTF-16 text and its terminating 0, the 0 being
 *                         the only one and the last unit (size even, >= 2);
 *                         the engine prints it and a newline (Engine::print)
 *   8 SetDeviceWaitEvent  in {device id i32, error code i32}; any device of
 *                         the engine; 1283 when the id names no device
 *   9 ResetDeviceWaitEvent  in {device id i32}
 *  10 WaitForDeviceWaitEvent  in {device id i32, wait time [ms] u32}; out none
 *                         or at least 4 bytes: the error code of the set.
 *                         Waits on this device's service thread; 330 when the
 *                         time ran out (Engine::waitForWaitEvent)
 *  11 SleepAtEngine       in {microseconds u32}: the service thread sleeps
 *                         that long, then answers 0
 *
 * Status image 0 (kStatusImageSize bytes): state (u32) at 0, cycle counter
 * (u64) at 8, refreshed every cycle. A scheduled state change takes effect
 * in the Inputs phase; the image is written in the Publish phase.
 */
#ifndef ZYRA_PLATFORM_ENGINE_MODULE_ENGINE_H
#define ZYRA_PLATFORM_ENGINE_MODULE_ENGINE_H

#include <cstdint>
#include <mutex>

#include "command_table.h"
#include "module_handler.h"
#include "transport.h"

namespace zyra::engine {

class EngineModule : public ModuleHandler {
public:
    static constexpr uint32_t kModuleId = 0;
    enum : uint32_t {
        kStartCommunication = 0,
        kStopCommunication = 1,
        kGetModulesInfo = 2,
        kGetEngineStatus = 3,
        kSetModuleSuspend = 4,
        kGetModuleSuspend = 5,
        kAbortModuleSuspend = 6,
        kPrintToServerConsole = 7,
        kSetDeviceWaitEvent = 8,
        kResetDeviceWaitEvent = 9,
        kWaitForDeviceWaitEvent = 10,
        kSleepAtEngine = 11,
    };

    static constexpr uint32_t kEngineStatusSize = 688;
    static constexpr uint32_t kInterruptCountOffset = 648;
    static constexpr uint32_t kInterruptEntryOffset = 656;
    static constexpr int32_t kInterrupts = 1;
    static constexpr int32_t kAxesPerInterrupt = 128;
    static constexpr uint64_t kTransitionCycles = 20;

    static constexpr uint32_t kModulesInfoSize = 74100;
    static constexpr uint32_t kModulesOptionsOffset = 28;
    static constexpr uint32_t kModulesCountOffset = 112;
    static constexpr uint32_t kModulesEntryOffset = 116;
    static constexpr uint32_t kModuleEntrySize = 1156;
    static constexpr uint32_t kMaxModuleEntries = 64;
    static constexpr uint32_t kSuspendFlags = 64;

    static constexpr uint32_t kStatusImageIndex = 0;
    static constexpr uint32_t kStatusImageSize = 64;

    void attach(Engine& engine) override;
    const CommandTable& commands() const override;
    uint32_t phases() const override;
    void runPhase(Phase phase, const CycleContext& cycle) override;
    ModuleDescription describe() const override;
    void detach() override;

private:
    int32_t startCommunication(const Command& c);
    int32_t stopCommunication(const Command& c);
    int32_t schedule(transport::EngineState target);
    int32_t engineStatus(const Command& c);
    int32_t modulesInfo(const Command& c);
    int32_t setSuspend(const Command& c);
    int32_t getSuspend(const Command& c);
    int32_t abortSuspend(const Command& c);
    int32_t print(const Command& c);
    int32_t setWaitEvent(const Command& c);
    int32_t resetWaitEvent(const Command& c);
    int32_t waitForWaitEvent(const Command& c);
    int32_t sleep(const Command& c);

    Engine* engine_ = nullptr;
    uint8_t* image_ = nullptr;
    // Under the machine's lock.
    bool pending_ = false;
    transport::EngineState target_ = transport::EngineState::Running;
    uint64_t dueCycle_ = 0;
    uint8_t suspend_[kSuspendFlags] = {};  // engine-wide, by module id
};

}  // namespace zyra::engine

#endif

/*
 * The simulated engine: control block, cycle thread, control thread, one
 * service thread per device, module handlers and status images.
 *
 * The ZYRAEngine executable runs one Engine; tests may run one in-process in
 * a namespace of their own and register extra module handlers.
 *
 *   Engine engine({"myns", 1000});
 *   registerStandardModules(engine);  // standard_modules.h
 *   engine.registerModule(100, std::make_shared<MyModule>());
 *   engine.start(&why);          // now clients of "myns" are served
 *   engine.waitForShutdown(...); // until a client or a signal asks
 *   engine.stop();               // everything it created is unlinked
 *
 * The engine owns the Machine (machine.h) that the modules share, serves
 * every module's commands from its command table (command_table.h), and runs
 * the cycle in fixed phases (module_handler.h). The lock discipline between
 * the cycle and the command threads is in README.md.
 *
 * Device services kept here for every device: name, interrupt id, watchdog
 * (checked every cycle; only an explicit reset or a new setting re-arms it,
 * commands do not), wait event, and the engine-wide auto-quit flag. With
 * auto-quit on, or when the device that closes is of type 2 or 3, the engine
 * stops serving as soon as the last device is gone (closed, or its client
 * died) and asks itself to shut down.
 *
 * Standard output: print() writes to stdout and, until a client releases it,
 * into the ring of the control block, from which clients take it.
 */
#ifndef ZYRA_PLATFORM_ENGINE_ENGINE_H
#define ZYRA_PLATFORM_ENGINE_ENGINE_H

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "machine_description.h"
#include "machine.h"
#include "module_handler.h"
#include "os.h"
#include "status_images.h"
#include "transport.h"

namespace zyra::engine {

class DeviceService;

struct EngineConfig {
    std::string ns;          // engine namespace (validNamespace)
    uint32_t cycleUs = 1000;  // cycle period [us]
    // Serve the modules' test-hook commands (CommandKind::TestHook); off,
    // they answer 304 like unknown ids.
    bool testHooks = false;
    // The physical world around the drives (machine_description.h).
    MachineDescription machine{};
    // Real-time cycle thread: SCHED_FIFO at kCyclePriority and the process's
    // memory locked, each only when the process may (else it carries on
    // without, with one line on stderr). The executable turns it on unless
    // asked not to (--no-realtime, ZYRA_ENGINE_REALTIME=0); off by default
    // for engines run inside another program (tests).
    bool realtime = false;
};

// Priority of the cycle thread under SCHED_FIFO: above every normal thread,
// low among real-time ones (kernel threads and audio run at 50 and more).
constexpr int kCyclePriority = 10;

enum class StartResult { Ok = 0, AlreadyRunning = 1, Failed = 2 };

/* What one wake-up of the cycle thread does at nowNs when its next cycle
 * fell due at dueNs [ns, monotonic]: of the cycles due by now it runs at most
 * mayRun (1 with a device open) and skips the older rest. */
struct CycleWake {
    uint64_t skipped = 0;
    uint64_t run = 0;
};
CycleWake cycleWake(uint64_t nowNs, uint64_t dueNs, uint64_t periodNs, uint64_t mayRun);

class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /* Before start(). Module 0 (the engine itself) is built in. */
    void registerModule(uint32_t moduleId, std::shared_ptr<ModuleHandler> handler);

    /* Creates the control block (a stale one of a dead engine is cleaned up),
     * attaches the modules, starts the threads and declares itself Running. */
    StartResult start(std::string* error);
    /* Stops the threads, drops every device and unlinks every object it made. */
    void stop();

    void requestShutdown();
    bool shutdownRequested() const { return shutdownRequested_.load(); }
    /* True once shutdown was requested; waits at most timeoutMs [ms]. */
    bool waitForShutdown(uint32_t timeoutMs);

    /* A status image of size bytes that clients can map read-only, zeroed;
     * the returned bytes stay valid until stop(). Null when it exists already,
     * the table is full, or the engine is not started. */
    uint8_t* publishImage(uint32_t moduleId, uint32_t index, uint32_t size);
    /* A named region /NAME@NS of size bytes owned by the engine (unlinked at stop). */
    uint8_t* createRegion(const std::string& name, uint32_t size);
    /* What another module published, for modules that read it (a log
     * samples the status of the cycle): the bytes of an image or of a region,
     * null when there is none. Valid until stop(). */
    const uint8_t* publishedImage(uint32_t moduleId, uint32_t index, uint32_t* size) const;
    const uint8_t* publishedRegion(const std::string& name);

    const std::string& ns() const { return config_.ns; }
    uint32_t cycleUs() const { return config_.cycleUs; }
    bool testHooks() const { return config_.testHooks; }
    uint64_t instance() const { return instance_; }
    transport::EngineState state() const;
    void setState(transport::EngineState state);
    uint64_t cycleCounter() const;
    ModuleHandler* module(uint32_t moduleId) const;
    /* The simulated machine, for the engine's life. */
    Machine& machine() { return *machine_; }
    /* Every module handler, by id (module 0 first). */
    std::vector<std::pair<uint32_t, const ModuleHandler*>> modules() const;

    /* The wait event of a device (any device of the engine): 0, or
     * rc::kDeviceNotInUse when deviceId names no live device. */
    int32_t setWaitEvent(int32_t deviceId, int32_t code);
    int32_t resetWaitEvent(int32_t deviceId);
    /* Waits for the event up to waitMs [ms] (0xFFFFFFFF: no limit), and no
     * longer than the client of request waits for its answer. 0 and *code;
     * rc::kWaitEventTimeout; rc::kDeviceNotInUse; rc::kNoEngine once the
     * request is cancelled. */
    int32_t waitForWaitEvent(int32_t deviceId, uint32_t waitMs, const Request& request,
                             int32_t* code);

    /* Writes text (units UTF-16 units, no 0 needed) and a newline to stdout as
     * UTF-8, and appends both to the captured output. Broken surrogates become
     * '?'. */
    void print(const char16_t* text, size_t units);

    /* How the cycle thread runs, once it started: under SCHED_FIFO, and with
     * the process's memory locked (both false unless config.realtime). */
    bool cycleRealtime() const { return cycleRealtime_.load(); }
    bool memoryLocked() const { return memoryLocked_.load(); }
    /* Cycles that fell due while the engine was stalled and were skipped
     * (the cycle counter counts only the cycles that ran), since start. */
    uint64_t skippedCycles() const { return skippedCycles_.load(); }

    /* Devices, as the control thread sees them now. */
    int liveDeviceCount() const;
    bool deviceLive(int32_t deviceId) const;

private:
    struct Region {
        std::string objectName;
        os::SharedMemory memory;
    };

    bool claimControlBlock(std::string* error, StartResult* result);
    void cleanupStale(const transport::ControlBlock& stale);
    void cycleLoop();
    void prepareCycleThread();
    void runCycle(uint64_t skipped = 0);
    void controlLoop();
    void serveControl(uint32_t seq);
    transport::ControlAnswer execute(const transport::ControlRequest& rq);
    transport::ControlAnswer executeOnDevice(transport::ControlOp op,
                                             const transport::ControlRequest& rq,
                                             DeviceService* device);
    DeviceService* findDevice(const transport::ControlRequest& rq);
    bool slotFree(int32_t id) const;
    transport::ControlAnswer createDevice(const transport::ControlRequest& rq);
    void retireDevice(int32_t id);
    void reapRetired(uint64_t waitNs);
    void sweepDeadClients();
    void setWatchdog(int32_t id, uint32_t watchdogMs);
    void armWatchdog(int32_t id);
    void checkWatchdogs();
    transport::ControlAnswer executeStdOut(transport::ControlOp op,
                                           const transport::ControlRequest& rq);
    void clearCapturedLocked();
    transport::DeviceRecord* liveRecord(int32_t deviceId) const;

    EngineConfig config_;
    std::map<uint32_t, std::shared_ptr<ModuleHandler>> modules_;
    std::unique_ptr<Machine> machine_;
    // The modules of each phase, by id; fixed at start.
    std::array<std::vector<ModuleHandler*>, kPhaseCount> phaseModules_;
    os::SharedMemory controlMemory_;
    transport::ControlBlock* cb_ = nullptr;
    uint64_t instance_ = 0;
    std::unique_ptr<ImageRegistry> images_;
    std::mutex regionMu_;
    std::vector<Region> regions_;

    // Devices: owned by the control thread; devMu_ lets others look.
    mutable std::mutex devMu_;
    std::vector<std::unique_ptr<DeviceService>> devices_;  // by device id, kMaxDevices
    std::vector<std::unique_ptr<DeviceService>> retired_;  // stopping, not yet reaped
    std::atomic<int> activeDevices_{0};                    // live, not retired
    std::atomic<bool> autoQuit_{false};

    // When each armed watchdog runs out [ns, monotonic]; 0: off.
    std::unique_ptr<std::atomic<uint64_t>[]> watchdogDue_;

    // Captured output: its ring lives in the control block.
    std::mutex consoleMu_;  // one print at a time, console and capture alike
    std::mutex stdOutMu_;
    uint32_t stdOutHead_ = 0;   // oldest unit
    uint32_t stdOutCount_ = 0;  // units waiting

    std::thread cycleThread_;
    std::thread controlThread_;
    std::atomic<bool> cycleRealtime_{false};
    std::atomic<bool> memoryLocked_{false};
    std::atomic<uint64_t> skippedCycles_{0};
    uint64_t gridSkipped_ = 0;  // the cycle thread's own: skipped cycles so far
    std::atomic<bool> started_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> shutdownRequested_{false};
    std::mutex shutdownMu_;
    std::condition_variable shutdownCv_;
};

}  // namespace zyra::engine

#endif

/*
 * Module handlers: the engine's command decoders, one per module id.
 *
 * A handler is registered before the engine starts. Its commands run on the
 * service thread of the device that sent them, so several devices can be
 * inside one handler at once; its phase hooks run on the cycle thread.
 * State that both see is guarded by the machine's lock (README.md, "Lock
 * discipline").
 *
 * The cycle runs fixed phases, every module in each phase it takes part in
 * (phases()), by module id within a phase:
 *
 *   Inputs        input image, engine state changes
 *   Triggers      events and triggers on the inputs
 *   Motion        motion sources write the axes' commands (module 10, later
 *                 cyclic buffer, advanced motion, API buffer)
 *   Compensation  corrections on the commands; then the simulated drives
 *                 answer (Machine::stepDrives)
 *   Publish       output image, status images and regions
 *   Signal        wait events: only once every status is published, so a
 *                 client whose wait returned reads the final status
 *   Sampling      logs take their samples
 *
 * Every handler lists its commands in a table (command_table.h): id, name,
 * the sizes of in record it takes, the function that serves it. The engine
 * answers from the table itself what is the same for every module: 304 for
 * an id the table does not hold, 1555 (rc::kWrongInSize) for a record whose
 * size the entry refuses, 304 for a test hook while the engine runs without
 * them. The handler function sees only commands that passed.
 *
 * Records: in/in2 hold exactly the bytes the client sent (null when the size
 * is 0); out/out2 are zeroed buffers of the sizes the client asked for. A
 * handler reads them with zyra::le::Reader/Writer, refuses a record whose
 * contents do not fit with rc::kWrongInSize and an out record too small for
 * its answer with rc::kOutTooSmall, and never reads past in.size.
 */
#ifndef ZYRA_PLATFORM_ENGINE_MODULE_HANDLER_H
#define ZYRA_PLATFORM_ENGINE_MODULE_HANDLER_H

#include <atomic>
#include <cstdint>
#include <string>

#include "versions.h"

namespace zyra::engine {

class Engine;
class CommandTable;
class Machine;

enum class Phase : uint8_t { Inputs, Triggers, Motion, Compensation, Publish, Signal, Sampling };
constexpr uint32_t kPhaseCount = 7;
constexpr uint32_t phaseBit(Phase phase) { return 1u << static_cast<uint32_t>(phase); }

/* What a phase hook is given. */
struct CycleContext {
    uint64_t counter;  // the engine's cycle counter, from 1: the cycles that ran
    Machine& machine;  // its lock is held
    // Its place on the engine's time grid: the counter plus the cycles
    // skipped after stalls (0 where no grid is kept: manual cycles).
    uint64_t slot = 0;
};

/* What the engine knows about the command being handled. */
struct Request {
    int32_t deviceId = -1;
    uint32_t moduleId = 0;
    uint32_t commandId = 0;
    uint32_t flag = 0;       // the flag of the plain forms
    bool hasOptions = false;  // the Op forms
    uint32_t option0 = 0;
    uint32_t option1 = 0;
    uint32_t timeoutMs = 0;  // how long the client waits [ms]; 0: no limit
    bool dbl = false;        // sent with the two-block forms
    bool hasVersion = false;
    uint16_t version[4] = {0, 0, 0, 0};  // client module: major, minor, revision, fix
    int32_t clientPid = 0;
    Engine* engine = nullptr;
    /* Becomes true when the device closes or the engine stops; cancelSeq
     * becomes seq when the client gives the request up (an interrupted
     * wait). A handler that waits or sleeps checks cancelled() at least
     * every few milliseconds and then gives up. */
    const std::atomic<bool>* cancel = nullptr;
    const std::atomic<uint32_t>* cancelSeq = nullptr;
    uint32_t seq = 0;

    bool cancelled() const {
        return (cancel && cancel->load(std::memory_order_relaxed)) ||
               (cancelSeq && cancelSeq->load(std::memory_order_relaxed) == seq);
    }
};

/* Bytes the client sent: data is null when size is 0. */
struct InBlock {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

/* A zeroed answer buffer of the size the client asked for. */
struct OutBlock {
    uint8_t* data = nullptr;
    uint32_t size = 0;
};

/* One command as a handler function sees it. */
struct Command {
    Request request;
    InBlock in, in2;
    OutBlock out, out2;

    uint32_t id() const { return request.commandId; }
};

/* How a module shows in the engine's module list (module 0, command 2).
 * Texts are cut to their fields (32, 16 and 512 UTF-16 units with the 0). */
struct ModuleDescription {
    int32_t type = 0;            // 0 motion, 1 platform
    std::u16string fileName;     // empty: the engine's executable
    std::u16string name;         // empty: "Module<id>"
    std::u16string description;
    int32_t version[4] = {versions::kEngineMajor, versions::kEngineMinor,
                          versions::kEngineRevision, versions::kEngineFix};
    int32_t memoryKiB = 0;       // what the module keeps [KiB]
};

class ModuleHandler {
public:
    virtual ~ModuleHandler() = default;

    /* Once, while the engine starts, before any device is served. Images are
     * published here (Engine::publishImage). */
    virtual void attach(Engine& engine) { (void)engine; }

    /* The commands the module serves; the same table for the module's life. */
    virtual const CommandTable& commands() const = 0;

    /* The phases the module takes part in: phaseBit(Phase::...) | ...;
     * asked once, when the engine starts. */
    virtual uint32_t phases() const { return 0; }

    /* One phase of one cycle, on the cycle thread, with the machine's lock
     * held: never waits on anything but that lock's other holders. */
    virtual void runPhase(Phase phase, const CycleContext& cycle) {
        (void)phase;
        (void)cycle;
    }

    /* How the module lists itself; called on any service thread. */
    virtual ModuleDescription describe() const { return {}; }

    /* A device is gone (closed, or its client died) and its service ended. */
    virtual void deviceClosed(int32_t deviceId) { (void)deviceId; }

    /* Once, while the engine stops, after its threads ended. */
    virtual void detach() {}
};

}  // namespace zyra::engine

#endif

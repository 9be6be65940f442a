/*
 * Module handlers: the engine's command decoders, one per module id.
 *
 * A handler is registered before the engine starts. handle() runs on the
 * service thread of the device that sent the command, so several devices can
 * be inside one handler at once; cycle() runs on the cycle thread. A handler
 * guards its own state.
 *
 * Records: in/in2 hold exactly the bytes the client sent (null when the size
 * is 0); out/out2 are zeroed buffers of the sizes the client asked for. A
 * handler reads them with zyra::le::Reader/Writer, refuses an in record of
 * the wrong size with rc::kWrongInSize and an out record too small for its
 * answer with rc::kOutTooSmall, and never reads past inSize.
 */
#ifndef ZYRA_PLATFORM_ENGINE_MODULE_HANDLER_H
#define ZYRA_PLATFORM_ENGINE_MODULE_HANDLER_H

#include <atomic>
#include <cstdint>
#include <string>

#include "versions.h"

namespace zyra::engine {

class Engine;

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
    /* Becomes true when the device closes or the engine stops: a handler
     * that waits or sleeps checks it at least every few milliseconds and
     * then gives up (its answer is read by nobody). */
    const std::atomic<bool>* cancel = nullptr;

    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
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

    /* One command. Returns 0 or a result code (rc::kNotSupported for an
     * unknown command id). */
    virtual int32_t handle(uint32_t commandId, const uint8_t* in, uint32_t inSize,
                           const uint8_t* in2, uint32_t in2Size, uint8_t* out, uint32_t outSize,
                           uint8_t* out2, uint32_t out2Size, const Request& request) = 0;

    /* Each cycle, on the cycle thread; cycleCounter counts from 1. */
    virtual void cycle(uint64_t cycleCounter) { (void)cycleCounter; }

    /* How the module lists itself; called on any service thread. */
    virtual ModuleDescription describe() const { return {}; }

    /* A device is gone (closed, or its client died) and its service ended. */
    virtual void deviceClosed(int32_t deviceId) { (void)deviceId; }

    /* Once, while the engine stops, after its threads ended. */
    virtual void detach() {}
};

}  // namespace zyra::engine

#endif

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

#include <cstdint>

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

    /* A device is gone (closed, or its client died) and its service ended. */
    virtual void deviceClosed(int32_t deviceId) { (void)deviceId; }

    /* Once, while the engine stops, after its threads ended. */
    virtual void detach() {}
};

}  // namespace zyra::engine

#endif

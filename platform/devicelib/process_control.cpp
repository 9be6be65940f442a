/*
 * Starts the engine process and answers whether it runs, mostly through the cached namespace link.
 * Control handles are entries of a 1024-slot table tagged Control, each holding a shared
 * EngineLink. The mapping therefore stays usable until shutdown removes the handle and asks the
 * engine to quit.
 */
#include "process_control.h"

#include <memory>
#include <string>

#include "engine_link.h"
#include "handle_table.h"
#include "os.h"
#include "result_codes.h"
#include "transport.h"

namespace zyra::devicelib {

namespace {

constexpr size_t kMaxPathUnits = 4096;

HandleTable<EngineLink>& controlTable() {
    static HandleTable<EngineLink> table(HandleTag::Control, 1024);
    return table;
}

}  // namespace

int32_t startProcess(const char16_t* path, uint64_t processorMask, const char16_t* name) {
    if (!isEngineName(name)) return rc::kNoEngine;
    if (!path) return rc::kStartNull;
    std::string ns;
    // A live engine process counts as running even before it is ready. The namespace is filled in
    // here; empty means ZYRA_ENGINE_NAMESPACE was invalid.
    if (std::shared_ptr<EngineLink> running = currentEngine(&ns)) return rc::kAlreadyRunning;
    if (ns.empty()) return rc::kNoEngine;  // ZYRA_ENGINE_NAMESPACE is not a valid name
    std::string program;
    // A path longer than kMaxPathUnits, or one that is empty after conversion, fails.
    if (!transport::utf16ToUtf8(path, kMaxPathUnits, &program) || program.empty()) {
        return rc::kStartFailed;
    }
    // The engine writes its messages into a file of its own, never into the
    // streams of the program that started it.
    std::string log = os::userStateDir("zyra");
    if (!log.empty()) log += "/ZYRAEngine-" + ns + ".log";
    std::string why;
    // The engine gets the same namespace, so clients of this namespace find its control block.
    if (os::spawnDetached(program, {"--namespace", ns}, processorMask, log, &why) != 0) {
        return rc::kStartFailed;
    }
    return rc::kOk;
}

int32_t isQxLibRunning(const char16_t* name) {
    if (!isEngineName(name)) return 0;
    std::shared_ptr<EngineLink> engine = currentEngine();
    // Running here means ready for devices, not merely existing.
    return engine && engine->serving() ? 1 : 0;
}

int32_t isProcessRunning(const char16_t* name) {
    if (!isEngineName(name)) return 0;
    std::optional<std::string> ns = clientNamespace();
    if (!ns) return 0;
    // Not the cached link: a shutting-down engine still counts while it exists.
    std::shared_ptr<EngineLink> engine = EngineLink::open(*ns);
    return engine && engine->processAlive() ? 1 : 0;
}

int32_t openCtrlChannel(uint64_t* control, const char16_t* name) {
    if (!control) return rc::kNullPointer;
    if (!isEngineName(name)) return rc::kNoEngine;
    std::shared_ptr<EngineLink> engine = currentEngine();
    if (!engine || !engine->serving()) return rc::kNoEngine;
    uint64_t handle = controlTable().insert(std::move(engine));
    if (!handle) return rc::kTableFull;
    *control = handle;
    return rc::kOk;
}

int32_t shutdown(uint64_t* control) {
    if (!control) return rc::kNullPointer;
    // The handle is removed first, so a second shutdown with it finds nothing; the caller's copy
    // is also zeroed.
    std::shared_ptr<EngineLink> engine = controlTable().remove(*control);
    if (!engine) return rc::kInvalidHandle;
    engine->requestShutdown();
    *control = 0;
    return rc::kOk;
}

}  // namespace zyra::devicelib

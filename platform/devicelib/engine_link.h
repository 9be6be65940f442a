/*
 * The client's view of one engine: a mapping of its control block, and the
 * control channel (device creation, status channels) spoken through it.
 *
 * The namespace is read from ZYRA_ENGINE_NAMESPACE at each look-up; links are
 * cached per namespace for as long as their engine process lives and serves.
 */
#ifndef ZYRA_PLATFORM_DEVICELIB_ENGINE_LINK_H
#define ZYRA_PLATFORM_DEVICELIB_ENGINE_LINK_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "os.h"
#include "transport.h"

namespace zyra::devicelib {

constexpr uint64_t kControlTimeoutNs = 10000000000ull;  // a control request [ns]
constexpr int64_t kControlLockTimeoutMs = 10000;        // its lock [ms]

class EngineLink {
public:
    /* Maps the control block of namespace ns; null when there is none or it
     * is not (yet) valid. */
    static std::shared_ptr<EngineLink> open(const std::string& ns);

    const std::string& ns() const { return ns_; }
    transport::ControlBlock* block() const { return cb_; }
    uint64_t instance() const { return instance_; }

    /* The engine process exists and is not a zombie (pid + start time). */
    bool processAlive() const;
    /* The process lives and has not begun to shut down. */
    bool alive() const;
    /* alive(), answered from a result at most kAliveCacheNs old (hot paths). */
    bool aliveCached() const;
    /* alive() and declared ready for devices. */
    bool serving() const;

    /* One control request: 0 and *answer, or 263 (engine gone), 264 (lock),
     * 270 (no answer in time). The bulk answer, when the engine gave one, is
     * copied into bulk (at most bulkCapacity bytes). */
    int32_t control(const transport::ControlRequest& request, transport::ControlAnswer* answer,
                    void* bulk = nullptr, size_t bulkCapacity = 0);

    /* Asks the engine to quit; does not wait. */
    void requestShutdown();

private:
    static constexpr uint64_t kAliveCacheNs = 20000000;

    std::string ns_;
    os::SharedMemory memory_;
    transport::ControlBlock* cb_ = nullptr;
    os::ProcessIdentity engine_;
    uint64_t instance_ = 0;
    mutable std::atomic<uint64_t> aliveCheckedNs_{0};
    mutable std::atomic<bool> aliveResult_{false};
};

/* True when name is the engine's name ("ZYRAEngine"). */
bool isEngineName(const char16_t* name);

/* The link of the current namespace when its engine process lives (it may
 * not be ready yet); else null. *ns (may be null) gets the namespace, or ""
 * when ZYRA_ENGINE_NAMESPACE is invalid. */
std::shared_ptr<EngineLink> currentEngine(std::string* ns = nullptr);

/* The namespace this process asks for (ZYRA_ENGINE_NAMESPACE, else u<uid>).
 * When the variable breaks the naming rule, the first call says so on
 * stderr, naming the variable and the rule (every later call is silent), and
 * there is no namespace: no engine can be reached or started. */
std::optional<std::string> clientNamespace();

}  // namespace zyra::devicelib

#endif

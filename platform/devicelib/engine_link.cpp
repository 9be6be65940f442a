/*
 * Maps an engine's control block and drives the request/answer channel inside it. open checks the
 * block and records the engine's identity. alive, aliveCached and serving combine the block's
 * state and ready words with a check that the recorded process still exists. control lets one
 * client at a time through the block's shared mutex, publishes a request by raising ctrlReqSeq and
 * waits in futex slices until ctrlAnsSeq reaches the same number. currentEngine keeps one link per
 * namespace in a process-wide cache, guarded by a mutex, and drops entries whose engine is no
 * longer alive.
 */
#include "engine_link.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "result_codes.h"

namespace zyra::devicelib {

using transport::ControlBlock;
using transport::EngineState;

std::shared_ptr<EngineLink> EngineLink::open(const std::string& ns) {
    os::SharedMemory memory =
        os::SharedMemory::open(transport::controlBlockName(ns), os::SharedMemory::Mode::OpenExisting,
                               sizeof(ControlBlock), true, nullptr);
    if (!memory.valid()) return nullptr;
    auto* cb = static_cast<ControlBlock*>(memory.data());
    // The magic is read with acquire ordering, so fields written before it are seen complete. A
    // block whose magic, layout version or size differ gives null.
    if (__atomic_load_n(&cb->magic, __ATOMIC_ACQUIRE) != transport::kControlMagic ||
        cb->layoutVersion != transport::kLayoutVersion || cb->blockSize != sizeof(ControlBlock)) {
        return nullptr;
    }
    auto link = std::make_shared<EngineLink>();
    link->ns_ = ns;
    link->cb_ = cb;
    // Pid plus start time, so a later process that reuses the pid does not count as the engine.
    link->engine_ = os::ProcessIdentity{cb->enginePid, cb->engineStartTime};
    link->instance_ = cb->instance;
    link->memory_ = std::move(memory);
    return link;
}

bool EngineLink::processAlive() const { return os::processAlive(engine_); }

bool EngineLink::alive() const {
    bool result = cb_->state.load() != static_cast<uint32_t>(EngineState::Shutdown) &&
                  processAlive();
    // The result and the time of the check are what aliveCached reuses.
    aliveResult_.store(result);
    aliveCheckedNs_.store(os::coarseMonotonicNs());
    return result;
}

bool EngineLink::aliveCached() const {
    if (cb_->state.load(std::memory_order_relaxed) == static_cast<uint32_t>(EngineState::Shutdown)) {
        return false;
    }
    // The coarse clock: this runs on every command, and a few ms of slack do not matter here.
    if (os::coarseMonotonicNs() - aliveCheckedNs_.load() < kAliveCacheNs) return aliveResult_.load();
    // A cached result older than kAliveCacheNs, for example checked 25 ms ago against 20 ms, is
    // refreshed by a full check.
    return alive();
}

bool EngineLink::serving() const { return cb_->ready.load() == 1 && alive(); }

void EngineLink::requestShutdown() {
    cb_->shutdownRequest.store(1);
    os::futexWake(&cb_->ctrlReqSeq);
}

int32_t EngineLink::control(const transport::ControlRequest& request,
                            transport::ControlAnswer* answer, void* bulk, size_t bulkCapacity) {
    if (!alive()) return rc::kNoEngine;
    os::LockResult locked = os::lockSharedMutex(&cb_->ctrlMutex, kControlLockTimeoutMs);
    if (locked == os::LockResult::TimedOut || locked == os::LockResult::Failed) {
        // A failed lock is reported as a lock problem only while the engine still lives.
        return alive() ? rc::kControlLockFailed : rc::kNoEngine;
    }
    const uint64_t deadline = os::monotonicNs() + kControlTimeoutNs;
    int32_t result = rc::kOk;
    if (locked == os::LockResult::OwnerDied) {
        // A client died inside a request: let the engine finish reading it.
        while (cb_->ctrlAnsSeq.load() != cb_->ctrlReqSeq.load()) {
            if (!alive()) {
                result = rc::kNoEngine;
                break;
            }
            if (os::monotonicNs() >= deadline) {
                result = rc::kCommandTimeout;
                break;
            }
            os::futexWait(&cb_->ctrlAnsSeq, cb_->ctrlAnsSeq.load(), transport::kWaitSliceNs);
        }
    }
    if (result == rc::kOk) {
        // The engine answers by setting ctrlAnsSeq to this number; after request 40 was answered,
        // this one is 41.
        uint32_t seq = cb_->ctrlReqSeq.load() + 1;
        std::memcpy(&cb_->request, &request, sizeof request);
        // The store uses release ordering after the copy, so the engine sees the whole request
        // once it sees the new number.
        cb_->ctrlReqSeq.store(seq, std::memory_order_release);
        os::futexWake(&cb_->ctrlReqSeq);
        for (;;) {
            uint32_t answered = cb_->ctrlAnsSeq.load(std::memory_order_acquire);
            if (answered == seq) {
                std::memcpy(answer, &cb_->answer, sizeof *answer);
                // Copies no more than the engine declared, the caller's buffer holds or the
                // block's bulk area holds. For example, bulkBytes 700 with capacity 512 copies
                // 512, and bulkBytes then reports 512, or 0 when there is no buffer.
                size_t n = std::min<size_t>({answer->bulkBytes, bulkCapacity, sizeof cb_->bulk});
                if (bulk && n) std::memcpy(bulk, cb_->bulk, n);
                answer->bulkBytes = static_cast<uint32_t>(bulk ? n : 0);
                break;
            }
            if (!alive()) {
                result = rc::kNoEngine;
                break;
            }
            uint64_t now = os::monotonicNs();
            if (now >= deadline) {
                result = rc::kCommandTimeout;
                break;
            }
            // Sleeps at most one slice and never past the deadline, so liveness and the timeout
            // are checked again soon.
            os::futexWait(&cb_->ctrlAnsSeq, answered,
                          std::min<uint64_t>(transport::kWaitSliceNs, deadline - now));
        }
    }
    // Unlocked on every path, timeout and dead engine included, so the next client does not wait
    // out kControlLockTimeoutMs.
    pthread_mutex_unlock(&cb_->ctrlMutex);
    return result;
}

bool isEngineName(const char16_t* name) { return transport::utf16Equals(name, transport::kEngineName); }

std::optional<std::string> clientNamespace() {
    std::optional<std::string> ns = transport::currentNamespace();
    static std::atomic<bool> reported{false};
    // The exchange lets only the first failing call in the process print.
    if (!ns && !reported.exchange(true)) {
        std::fprintf(stderr,
                     "libQXDll: %s is not a valid engine namespace (1 to 64 letters, digits, "
                     "'_', '.' or '-'); no engine can be reached\n",
                     transport::kNamespaceVariable);
    }
    return ns;
}

std::shared_ptr<EngineLink> currentEngine(std::string* nsOut) {
    static std::mutex mu;
    static std::map<std::string, std::shared_ptr<EngineLink>> cache;

    std::optional<std::string> ns = clientNamespace();
    // An invalid namespace gives the caller "", which is how startProcess tells it apart from a
    // missing engine.
    if (nsOut) *nsOut = ns ? *ns : std::string();
    if (!ns) return nullptr;
    std::lock_guard<std::mutex> lock(mu);
    auto it = cache.find(*ns);
    if (it != cache.end()) {
        // A cached link is reused only while alive(); a dead or shutting-down one is erased and
        // the block mapped anew.
        if (it->second->alive()) return it->second;
        cache.erase(it);
    }
    std::shared_ptr<EngineLink> link = EngineLink::open(*ns);
    // A block left by a process that no longer exists gives null.
    if (!link || !link->processAlive()) return nullptr;
    // Only a live link is cached; one whose engine is shutting down is still returned but mapped
    // again on the next call.
    if (link->alive()) cache[*ns] = link;
    return link;
}

}  // namespace zyra::devicelib

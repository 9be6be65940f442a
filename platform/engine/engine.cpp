// Engine lifecycle: control block, cycle thread, regions.
#include "engine.h"

#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>

#include "device_service.h"
#include "module_engine.h"
#include "result_codes.h"

namespace zyra::engine {

using transport::ControlBlock;
using transport::EngineState;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "images are written in host order");

namespace {

constexpr uint64_t kIdleSliceNs = 20000000;  // cycle-thread wake-up without devices [ns]
constexpr uint64_t kEventSliceNs = 20000000;  // a wait checks its cancel flag this often [ns]
constexpr uint32_t kWaitForever = 0xFFFFFFFFu;
constexpr size_t kCycleStackBytes = 256 * 1024;  // the cycle thread's stack faulted in before locking

// Sanitizers reserve terabytes of shadow memory: such a build locks nothing.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMayLockMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
constexpr bool kMayLockMemory = false;
#else
constexpr bool kMayLockMemory = true;
#endif
#else
constexpr bool kMayLockMemory = true;
#endif

bool highSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool lowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

uint64_t newInstance() {
    std::random_device rd;
    uint64_t v = (static_cast<uint64_t>(rd()) << 32) ^ rd() ^ os::monotonicNs();
    return v ? v : 1;
}

}  // namespace

Engine::Engine(EngineConfig config)
    : config_(std::move(config)), machine_(std::make_unique<Machine>(config_.machine)) {
    if (config_.cycleUs == 0) config_.cycleUs = 1000;
    modules_[EngineModule::kModuleId] = std::make_shared<EngineModule>();
    devices_.resize(transport::kMaxDevices);
    watchdogDue_ = std::make_unique<std::atomic<uint64_t>[]>(transport::kMaxDevices);
    for (uint32_t id = 0; id < transport::kMaxDevices; ++id) watchdogDue_[id].store(0);
}

Engine::~Engine() { stop(); }

void Engine::registerModule(uint32_t moduleId, std::shared_ptr<ModuleHandler> handler) {
    if (started_.load() || !handler) return;
    modules_[moduleId] = std::move(handler);
}

ModuleHandler* Engine::module(uint32_t moduleId) const {
    auto it = modules_.find(moduleId);
    return it == modules_.end() ? nullptr : it->second.get();
}

std::vector<std::pair<uint32_t, const ModuleHandler*>> Engine::modules() const {
    std::vector<std::pair<uint32_t, const ModuleHandler*>> all;
    for (const auto& entry : modules_) all.emplace_back(entry.first, entry.second.get());
    return all;
}

EngineState Engine::state() const {
    return cb_ ? static_cast<EngineState>(cb_->state.load()) : EngineState::Idle;
}

void Engine::setState(EngineState state) {
    if (cb_) cb_->state.store(static_cast<uint32_t>(state));
}

uint64_t Engine::cycleCounter() const { return cb_ ? cb_->cycleCounter.load() : 0; }

bool Engine::claimControlBlock(std::string* error, StartResult* result) {
    const std::string name = transport::controlBlockName(config_.ns);
    for (int attempt = 0; attempt < 3; ++attempt) {
        int err = 0;
        controlMemory_ = os::SharedMemory::open(name, os::SharedMemory::Mode::CreateExclusive,
                                                sizeof(ControlBlock), true, &err);
        if (controlMemory_.valid()) return true;
        if (err != EEXIST) {
            *error = name + ": " + std::strerror(err);
            *result = StartResult::Failed;
            return false;
        }
        // It exists: an engine that runs (or is starting), or the leftover of
        // one that died. A starting engine publishes its magic within moments.
        bool valid = false;
        for (int wait = 0; wait < 100 && !valid; ++wait) {
            os::SharedMemory existing = os::SharedMemory::open(
                name, os::SharedMemory::Mode::OpenExisting, sizeof(ControlBlock), false, nullptr);
            if (existing.valid()) {
                const auto* old = static_cast<const ControlBlock*>(existing.data());
                uint32_t magic = __atomic_load_n(&old->magic, __ATOMIC_ACQUIRE);
                if (magic == transport::kControlMagic &&
                    old->layoutVersion == transport::kLayoutVersion) {
                    valid = true;
                    os::ProcessIdentity owner{old->enginePid, old->engineStartTime};
                    if (os::processAlive(owner)) {
                        *error = "an engine already runs in namespace " + config_.ns + " (pid " +
                                 std::to_string(owner.pid) + ")";
                        *result = StartResult::AlreadyRunning;
                        return false;
                    }
                    cleanupStale(*old);
                }
            }
            if (!valid) usleep(10000);
        }
        os::SharedMemory::unlink(name);
    }
    *error = name + ": cannot be claimed";
    *result = StartResult::Failed;
    return false;
}

void Engine::cleanupStale(const ControlBlock& stale) {
    for (uint32_t id = 0; id < transport::kMaxDevices; ++id) {
        if (stale.devices[id].live.load()) {
            os::SharedMemory::unlink(transport::channelName(config_.ns, static_cast<int32_t>(id)));
        }
    }
    for (const transport::ImageEntry& image : stale.images) {
        if (image.live) {
            os::SharedMemory::unlink(transport::imageName(config_.ns, image.moduleId, image.index));
        }
    }
    for (const transport::RegionEntry& region : stale.regions) {
        if (!region.live) continue;
        char name[sizeof region.name];
        std::memcpy(name, region.name, sizeof name);
        name[sizeof name - 1] = '\0';
        std::string objectName = transport::regionObjectName(name, config_.ns);
        if (!objectName.empty()) os::SharedMemory::unlink(objectName);
    }
}

StartResult Engine::start(std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    if (started_.load()) {
        *error = "already started";
        return StartResult::Failed;
    }
    if (!transport::validNamespace(config_.ns)) {
        *error = "invalid engine namespace '" + config_.ns + "'";
        return StartResult::Failed;
    }
    StartResult result = StartResult::Ok;
    if (!claimControlBlock(error, &result)) return result;

    cb_ = new (controlMemory_.data()) ControlBlock();
    instance_ = newInstance();
    os::ProcessIdentity self = os::selfIdentity();
    cb_->layoutVersion = transport::kLayoutVersion;
    cb_->blockSize = sizeof(ControlBlock);
    cb_->enginePid = self.pid;
    cb_->engineStartTime = self.startTime;
    cb_->instance = instance_;
    cb_->cycleUs = config_.cycleUs;
    cb_->state.store(static_cast<uint32_t>(EngineState::Idle));
    cb_->stdOutCapturing.store(1);
    if (!os::initSharedMutex(&cb_->ctrlMutex, false)) {
        *error = "cannot initialise the control channel lock";
        cb_ = nullptr;
        controlMemory_.reset();
        os::SharedMemory::unlink(transport::controlBlockName(config_.ns));
        return StartResult::Failed;
    }
    __atomic_store_n(&cb_->magic, transport::kControlMagic, __ATOMIC_RELEASE);

    images_ = std::make_unique<ImageRegistry>(cb_, config_.ns, instance_);
    started_.store(true);
    for (auto& entry : modules_) entry.second->attach(*this);
    for (auto& list : phaseModules_) list.clear();
    for (auto& entry : modules_) {
        const uint32_t phases = entry.second->phases();
        for (uint32_t p = 0; p < kPhaseCount; ++p) {
            if (phases & (1u << p)) phaseModules_[p].push_back(entry.second.get());
        }
    }

    controlThread_ = std::thread([this] { controlLoop(); });
    cb_->state.store(static_cast<uint32_t>(EngineState::Running));
    // The first cycle runs here, so every image is filled before a client
    // can ask for it; the cycle thread takes over from the next one.
    runCycle();
    cycleThread_ = std::thread([this] { cycleLoop(); });
    cb_->ready.store(1);
    return StartResult::Ok;
}

void Engine::stop() {
    if (!started_.load() || stopping_.exchange(true)) return;
    cb_->ready.store(0);
    cb_->state.store(static_cast<uint32_t>(EngineState::Shutdown));
    os::futexWake(&cb_->ctrlReqSeq);
    if (controlThread_.joinable()) controlThread_.join();
    if (cycleThread_.joinable()) cycleThread_.join();

    {
        std::lock_guard<std::mutex> lock(devMu_);
        for (auto& device : devices_) {
            if (device) device->requestStop();
        }
        for (auto& device : retired_) device->requestStop();
        for (size_t id = 0; id < devices_.size(); ++id) {
            if (devices_[id]) {
                cb_->devices[id].live.store(0);
                devices_[id].reset();  // joins, unlinks the channel
            }
        }
        retired_.clear();
    }
    // Anyone still waiting on the control channel sees the Shutdown state.
    os::futexWake(&cb_->ctrlAnsSeq);
    for (auto& entry : modules_) entry.second->detach();
    images_->withdrawAll();
    images_.reset();
    {
        std::lock_guard<std::mutex> lock(regionMu_);
        for (Region& region : regions_) os::SharedMemory::unlink(region.objectName);
        regions_.clear();
    }
    // The engine owns every named object of its namespace, whoever created it
    // (regions and mutexes that clients made go with it too).
    os::SharedMemory::unlinkAllEndingWith("@" + config_.ns);
    os::SharedMemory::unlink(transport::controlBlockName(config_.ns));
    cb_ = nullptr;
    controlMemory_.reset();
    requestShutdown();
}

void Engine::requestShutdown() {
    {
        std::lock_guard<std::mutex> lock(shutdownMu_);
        shutdownRequested_.store(true);
    }
    shutdownCv_.notify_all();
}

bool Engine::waitForShutdown(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(shutdownMu_);
    return shutdownCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [this] { return shutdownRequested_.load(); });
}

uint8_t* Engine::publishImage(uint32_t moduleId, uint32_t index, uint32_t size) {
    if (!started_.load() || stopping_.load() || !images_) return nullptr;
    return images_->publish(moduleId, index, size);
}

uint8_t* Engine::createRegion(const std::string& name, uint32_t size) {
    if (!started_.load() || stopping_.load()) return nullptr;
    std::string objectName = transport::regionObjectName(name, config_.ns);
    if (objectName.empty() || size == 0) return nullptr;
    std::lock_guard<std::mutex> lock(regionMu_);
    if (regions_.size() >= transport::kMaxRegions) return nullptr;
    os::SharedMemory memory = os::SharedMemory::open(
        objectName, os::SharedMemory::Mode::CreateOrOpen, size, true, nullptr);
    if (!memory.valid()) return nullptr;
    transport::RegionEntry& entry = cb_->regions[regions_.size()];
    std::memset(entry.name, 0, sizeof entry.name);
    std::memcpy(entry.name, name.data(), name.size());
    entry.live = 1;
    auto* bytes = static_cast<uint8_t*>(memory.data());
    regions_.push_back(Region{std::move(objectName), std::move(memory)});
    return bytes;
}

const uint8_t* Engine::publishedImage(uint32_t moduleId, uint32_t index, uint32_t* size) const {
    return images_ ? images_->bytes(moduleId, index, size) : nullptr;
}

const uint8_t* Engine::publishedRegion(const std::string& name) {
    std::string objectName = transport::regionObjectName(name, config_.ns);
    std::lock_guard<std::mutex> lock(regionMu_);
    for (const Region& region : regions_)
        if (region.objectName == objectName) return static_cast<const uint8_t*>(region.memory.data());
    return nullptr;
}

void Engine::runCycle(uint64_t skipped) {
    // The counter counts the cycles that ran: the simulated machine's time.
    // Cycles skipped after a stall only move the slot on the time grid.
    const uint64_t counter = cb_->cycleCounter.fetch_add(1) + 1;
    gridSkipped_ += skipped;
    {
        std::lock_guard<std::mutex> lock(machine_->mutex());
        const CycleContext cycle{counter, *machine_, counter + gridSkipped_};
        for (uint32_t p = 0; p < kPhaseCount; ++p) {
            const Phase phase = static_cast<Phase>(p);
            for (ModuleHandler* module : phaseModules_[p]) module->runPhase(phase, cycle);
            if (phase == Phase::Compensation) machine_->stepDrives();
        }
    }
    checkWatchdogs();
}

/* ---- watchdogs ----------------------------------------------------------- */

void Engine::setWatchdog(int32_t id, uint32_t watchdogMs) {
    cb_->devices[static_cast<size_t>(id)].watchdogMs.store(watchdogMs);
    if (watchdogMs == 0) {
        watchdogDue_[static_cast<size_t>(id)].store(0);
    } else {
        armWatchdog(id);
    }
}

void Engine::armWatchdog(int32_t id) {
    uint32_t ms = cb_->devices[static_cast<size_t>(id)].watchdogMs.load();
    watchdogDue_[static_cast<size_t>(id)].store(ms ? os::monotonicNs() + uint64_t{ms} * 1000000u
                                                   : 0);
}

void Engine::checkWatchdogs() {
    uint64_t now = 0;
    for (uint32_t id = 0; id < transport::kMaxDevices; ++id) {
        std::atomic<uint64_t>& due = watchdogDue_[id];
        uint64_t seen = due.load(std::memory_order_relaxed);
        if (seen == 0) continue;
        if (now == 0) now = os::monotonicNs();
        if (now <= seen) continue;
        transport::DeviceRecord& record = cb_->devices[id];
        uint32_t ms = record.watchdogMs.load();
        if (ms == 0) continue;  // being switched off
        // Expired: count it and re-arm, unless a reset or a new setting came
        // in meanwhile (then that one stands).
        if (due.compare_exchange_strong(seen, now + uint64_t{ms} * 1000000u)) {
            record.watchdogCount.fetch_add(1);
        }
    }
}

/* ---- wait events ----------------------------------------------------------- */

transport::DeviceRecord* Engine::liveRecord(int32_t deviceId) const {
    if (!cb_ || deviceId < 0 || deviceId >= static_cast<int32_t>(transport::kMaxDevices)) {
        return nullptr;
    }
    transport::DeviceRecord& record = cb_->devices[static_cast<size_t>(deviceId)];
    return record.live.load(std::memory_order_acquire) ? &record : nullptr;
}

int32_t Engine::setWaitEvent(int32_t deviceId, int32_t code) {
    transport::DeviceRecord* record = liveRecord(deviceId);
    if (!record) return rc::kDeviceNotInUse;
    record->waitEventCode.store(code);
    record->waitEventSet.store(1, std::memory_order_release);
    os::futexWake(&record->waitEventSet);
    return rc::kOk;
}

int32_t Engine::resetWaitEvent(int32_t deviceId) {
    transport::DeviceRecord* record = liveRecord(deviceId);
    if (!record) return rc::kDeviceNotInUse;
    record->waitEventSet.store(0, std::memory_order_release);
    return rc::kOk;
}

int32_t Engine::waitForWaitEvent(int32_t deviceId, uint32_t waitMs, const Request& request,
                                 int32_t* code) {
    transport::DeviceRecord* record = liveRecord(deviceId);
    if (!record) return rc::kDeviceNotInUse;
    const uint32_t generation = record->generation.load();
    // Waiting past the moment the client gives up would only keep this
    // device's service busy.
    uint64_t limitMs = waitMs == kWaitForever ? UINT64_MAX : waitMs;
    if (request.hasOptions && request.timeoutMs != 0) {
        limitMs = std::min<uint64_t>(limitMs, request.timeoutMs);
    }
    const uint64_t start = os::monotonicNs();
    const uint64_t deadline = limitMs == UINT64_MAX ? UINT64_MAX : start + limitMs * 1000000u;
    for (;;) {
        if (record->waitEventSet.load(std::memory_order_acquire)) {
            *code = record->waitEventCode.load();
            return rc::kOk;
        }
        if (request.cancelled() || stopping_.load()) return rc::kNoEngine;
        if (!record->live.load() || record->generation.load() != generation) {
            return rc::kDeviceNotInUse;
        }
        uint64_t now = os::monotonicNs();
        if (now >= deadline) return rc::kWaitEventTimeout;
        os::futexWait(&record->waitEventSet, 0, std::min(deadline - now, kEventSliceNs));
    }
}

/* ---- standard output ----------------------------------------------------- */

void Engine::print(const char16_t* text, size_t units) {
    std::u16string line;
    line.reserve(units + 1);
    for (size_t i = 0; i < units; ++i) {
        char16_t u = text[i];
        if (highSurrogate(u) && i + 1 < units && lowSurrogate(text[i + 1])) {
            line.push_back(u);
            line.push_back(text[++i]);
        } else if (highSurrogate(u) || lowSurrogate(u) || u == 0) {
            line.push_back(u'?');
        } else {
            line.push_back(u);
        }
    }
    line.push_back(u'\n');
    std::string utf8 = transport::utf16ToUtf8Lossy(line.c_str(), line.size());

    // consoleMu_ keeps the console and the capture in the same order; the
    // control thread takes only stdOutMu_, so a console that blocks (a full
    // pipe nobody reads) stalls the printing devices, never the engine.
    std::lock_guard<std::mutex> console(consoleMu_);
    {
        std::lock_guard<std::mutex> lock(stdOutMu_);
        if (cb_ && cb_->stdOutCapturing.load()) {
            // Oldest text goes when the ring is full.
            const uint32_t capacity = transport::kStdOutUnits;
            size_t from = line.size() > capacity ? line.size() - capacity : 0;
            for (size_t i = from; i < line.size(); ++i) {
                if (stdOutCount_ == capacity) {
                    stdOutHead_ = (stdOutHead_ + 1) % capacity;
                    --stdOutCount_;
                }
                cb_->stdOutRing[(stdOutHead_ + stdOutCount_) % capacity] = line[i];
                ++stdOutCount_;
            }
            // A pair cut in half by the overflow is no text.
            while (stdOutCount_ && lowSurrogate(cb_->stdOutRing[stdOutHead_])) {
                stdOutHead_ = (stdOutHead_ + 1) % capacity;
                --stdOutCount_;
            }
            cb_->stdOutUnits.store(stdOutCount_);
        }
    }
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

void Engine::clearCapturedLocked() {
    stdOutHead_ = 0;
    stdOutCount_ = 0;
    cb_->stdOutUnits.store(0);
}

transport::ControlAnswer Engine::executeStdOut(transport::ControlOp op,
                                               const transport::ControlRequest& rq) {
    transport::ControlAnswer answer{};
    answer.result = rc::kOk;
    std::lock_guard<std::mutex> lock(stdOutMu_);
    switch (op) {
        case transport::ControlOp::TakeStdOut: {
            const uint32_t capacity = transport::kStdOutUnits;
            uint32_t n = std::min({stdOutCount_, rq.args[0], capacity});
            // Never half a surrogate pair.
            if (n && n < stdOutCount_ &&
                highSurrogate(cb_->stdOutRing[(stdOutHead_ + n - 1) % capacity])) {
                --n;
            }
            for (uint32_t i = 0; i < n; ++i) {
                char16_t u = cb_->stdOutRing[(stdOutHead_ + i) % capacity];
                std::memcpy(cb_->bulk + 2 * size_t{i}, &u, 2);
            }
            stdOutHead_ = (stdOutHead_ + n) % capacity;
            stdOutCount_ -= n;
            if (stdOutCount_ == 0) stdOutHead_ = 0;
            cb_->stdOutUnits.store(stdOutCount_);
            answer.bulkBytes = n * 2;
            break;
        }
        case transport::ControlOp::ClearStdOut:
            clearCapturedLocked();
            break;
        case transport::ControlOp::ReleaseStdOut:
            cb_->stdOutCapturing.store(0);
            clearCapturedLocked();
            break;
        default:
            answer.result = rc::kNotSupported;
            break;
    }
    return answer;
}

CycleWake cycleWake(uint64_t nowNs, uint64_t dueNs, uint64_t periodNs, uint64_t mayRun) {
    CycleWake wake;
    if (nowNs < dueNs || periodNs == 0) return wake;
    const uint64_t fallenDue = (nowNs - dueNs) / periodNs + 1;
    wake.run = std::min(fallenDue, std::max<uint64_t>(mayRun, 1));
    wake.skipped = fallenDue - wake.run;
    return wake;
}

void Engine::prepareCycleThread() {
    // The kernel may defer a wake-up by the timer slack (50 us by default) to
    // batch it with others; the cycle wants its deadline.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    if (!config_.realtime) return;
    std::string without;
    if (kMayLockMemory) {
        // Lock what the cycle works on: everything mapped now (module state,
        // images, control block; the first cycle already ran, so it is all
        // faulted in) and the stack this thread will use. Not MCL_FUTURE:
        // every later mapping (8 MB per device service thread's stack, the
        // allocator's per-thread arenas, regions clients create) would count
        // against RLIMIT_MEMLOCK, so once it is reached threads and
        // allocations would fail (a client could not open a device), and a
        // privileged engine would pin all of it. With MCL_ONFAULT only the
        // pages in use are locked, not whole reservations.
        uint8_t stack[kCycleStackBytes];
        for (size_t i = 0; i < kCycleStackBytes; i += 4096) stack[i] = 0;
        asm volatile("" : : "r"(stack) : "memory");  // the stores stay
        int locked = -1;
#ifdef MCL_ONFAULT
        locked = mlockall(MCL_CURRENT | MCL_ONFAULT);
        if (locked != 0 && errno == EINVAL) locked = mlockall(MCL_CURRENT);  // kernel before 4.4
#else
        locked = mlockall(MCL_CURRENT);
#endif
        if (locked == 0) {
            memoryLocked_.store(true);
        } else {
            without = std::string("memory locking (mlockall: ") + std::strerror(errno) + ")";
        }
    }
    sched_param param{};
    param.sched_priority = kCyclePriority;
    const int err = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    if (err == 0) {
        cycleRealtime_.store(true);
    } else {
        if (!without.empty()) without += " and ";
        without += std::string("real-time scheduling (SCHED_FIFO: ") + std::strerror(err) + ")";
    }
    // One line, and only when something could not be had.
    if (!without.empty()) {
        std::fprintf(stderr, "ZYRAEngine: the cycle runs without %s\n", without.c_str());
    }
}

void Engine::cycleLoop() {
    prepareCycleThread();
    // With a device open the thread sleeps to each cycle's absolute deadline
    // on the monotonic clock and runs one cycle per wake-up. A wake-up later
    // than a whole period (the machine stalled) skips the cycles that fell
    // due meanwhile: they are counted as skipped (the cycle counter counts
    // only the cycles that ran, so it stays the simulated machine's time) and
    // the deadlines stay on the grid, so a stall never turns into a burst of back-to-back cycles
    // (the motion of the skipped cycles is not made up: it runs that much
    // later). With no device the thread wakes once per kIdleSliceNs and runs
    // the cycles that fell due back to back, at most one slice of them: on a
    // virtual machine one wake-up costs tens of microseconds, so ticking
    // every period would keep an idle engine busy.
    const uint64_t periodNs = uint64_t{config_.cycleUs} * 1000u;
    const uint64_t idleBatch = std::max<uint64_t>(1, kIdleSliceNs / periodNs);
    uint64_t dueNs = os::monotonicNs() + periodNs;  // when the next cycle falls due
    while (!stopping_.load(std::memory_order_relaxed)) {
        const bool idle = activeDevices_.load(std::memory_order_relaxed) == 0;
        const uint64_t wakeNs = idle ? dueNs + (idleBatch - 1) * periodNs : dueNs;
        const timespec until{static_cast<time_t>(wakeNs / 1000000000ull),
                             static_cast<long>(wakeNs % 1000000000ull)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
        const CycleWake wake = cycleWake(os::monotonicNs(), dueNs, periodNs, idle ? idleBatch : 1);
        if (wake.run == 0) continue;
        if (wake.skipped) {
            skippedCycles_.fetch_add(wake.skipped, std::memory_order_relaxed);
            dueNs += wake.skipped * periodNs;
        }
        runCycle(wake.skipped);
        dueNs += periodNs;
        for (uint64_t k = 1; k < wake.run && !stopping_.load(std::memory_order_relaxed); ++k) {
            runCycle();
            dueNs += periodNs;
        }
    }
}

}  // namespace zyra::engine

/*
 * Client-side handle for one engine device. create asks the engine for a device over the control
 * channel, maps that device's shared command channel and checks its header. Commands then run as a
 * sequence-numbered round trip through it: transact fills the request and in area under
 * commandMu_, bumps reqSeq and wakes the engine if it sleeps. waitAnswer spins, then sleeps in
 * futex slices until ansSeq matches; a command that gives up leaves busy_ set for the next one.
 * Read services read the engine's device table directly, checking live and generation, while
 * settings and status channels go through control requests.
 */
#include "device.h"

#include <algorithm>
#include <cstring>

#include "interrupt.h"
#include "le.h"
#include "result_codes.h"

namespace zyra::devicelib {

using transport::ChannelHeader;
using transport::ControlAnswer;
using transport::ControlOp;
using transport::ControlRequest;

// Built once, on first call, as a function-local static; every caller shares this one table.
HandleTable<Device>& deviceTable() {
    static HandleTable<Device> table(HandleTag::Device, 4096);
    return table;
}

Device::~Device() = default;

// Stamps the client's pid and start time plus id_ and generation_ on the request. Inside create,
// before the engine answers, these are still -1 and 0.
ControlRequest Device::controlRequest(ControlOp op) const {
    ControlRequest rq{};
    rq.op = static_cast<uint32_t>(op);
    rq.clientPid = self_.pid;
    rq.clientStartTime = self_.startTime;
    rq.deviceId = id_;
    rq.generation = generation_;
    return rq;
}

// Returns without building anything when there is no engine or it is not serving. The new device
// reaches *out only after the engine created it and its channel passed every header check.
int32_t Device::create(const char16_t* name, int32_t type, std::shared_ptr<Device>* out) {
    std::shared_ptr<EngineLink> engine = currentEngine();
    if (!engine || !engine->serving()) return rc::kNoEngine;

    std::shared_ptr<Device> device(new Device());
    device->engine_ = engine;
    device->self_ = os::selfIdentity();
    ControlRequest rq = device->controlRequest(ControlOp::CreateDevice);
    rq.args[0] = static_cast<uint32_t>(type);
    // Stops at a null name, at the first 0, or after kDeviceNameChars - 1 units, so the
    // value-initialised rq.name always keeps a terminating 0.
    for (size_t i = 0; name && i + 1 < transport::kDeviceNameChars && name[i]; ++i) {
        rq.name[i] = name[i];
    }
    ControlAnswer answer{};
    int32_t result = engine->control(rq, &answer);
    // A failed control round trip and a refusal by the engine are both passed back unchanged.
    if (result != rc::kOk) return result;
    if (answer.result != rc::kOk) return answer.result;
    device->id_ = answer.deviceId;
    device->generation_ = answer.generation;

    device->channel_ = os::SharedMemory::open(transport::channelName(engine->ns(), device->id_),
                                              os::SharedMemory::Mode::OpenExisting,
                                              transport::kChannelBytes, true, nullptr);
    auto* header = device->channel_.valid() ? static_cast<ChannelHeader*>(device->channel_.data())
                                            : nullptr;
    // magic is loaded with acquire before the other fields are read. Any mismatch (layout, engine
    // instance, id, generation or area sizes) frees the new device on the engine again, so it is
    // not left allocated there, and reports rc::kNoEngine.
    if (!header || __atomic_load_n(&header->magic, __ATOMIC_ACQUIRE) != transport::kChannelMagic ||
        header->layoutVersion != transport::kLayoutVersion ||
        header->instance != engine->instance() || header->deviceId != device->id_ ||
        header->generation != device->generation_ ||
        header->inCapacity != transport::kChannelInBytes ||
        header->outCapacity != transport::kChannelOutBytes) {
        ControlAnswer ignored{};
        engine->control(device->controlRequest(ControlOp::CloseDevice), &ignored);
        return rc::kNoEngine;
    }
    device->header_ = header;
    // The first command posts one past the word's current value, whatever earlier clients left in
    // it.
    device->lastSeq_ = header->reqSeq.load();
    *out = std::move(device);
    return rc::kOk;
}

// Taking commandMu_ makes close wait for a running command; exchange makes every later close
// answer rc::kInvalidHandle.
int32_t Device::close() {
    {
        std::lock_guard<std::mutex> lock(commandMu_);  // waits for a command in flight
        if (closed_.exchange(true)) return rc::kInvalidHandle;
    }
    {
        std::lock_guard<std::mutex> lock(statusMu_);
        // Drops and unmaps every status mapping of this device.
        status_.clear();
    }
    // The device is gone for this client whatever the engine answers; an
    // engine that died or restarted has dropped it already.
    ControlAnswer answer{};
    engine_->control(controlRequest(ControlOp::CloseDevice), &answer);
    return rc::kOk;
}

// With statistics off, no figures are taken and transact skips its clock reads.
int32_t Device::send(const Command& c) {
    if (!statisticOn_.load(std::memory_order_relaxed)) {
        Outcome ignored;
        return transact(c, &ignored);
    }
    Outcome outcome;
    int32_t r = transact(c, &outcome);
    std::lock_guard<std::mutex> lock(statisticMu_);
    Statistics& st = statistic_;
    // answered means the engine wrote an answer, so r is the engine's own result.
    if (outcome.answered) {
        if (r == rc::kOk) {
            ++st.success;
        } else {
            ++st.failed;
        }
        // Clamped before narrowing: a 5,000,000,000,000 ns round trip gives 5,000,000,000 us,
        // stored as UINT32_MAX.
        uint64_t roundTripUs = outcome.roundTripNs / 1000u;
        st.api.add(static_cast<uint32_t>(std::min<uint64_t>(roundTripUs, UINT32_MAX)));
        st.rt.add(outcome.answer.rtTimeUs);
        if (outcome.answer.handled) st.proc.add(outcome.answer.procTimeUs);
    } else if (r == rc::kNoEngine || r == rc::kCommandTimeout) {
        ++st.sysFailed;
    } else {
        ++st.failed;
    }
    return r;
}

// The argument checks run before the lock, so a bad command never waits behind another one.
int32_t Device::transact(const Command& c, Outcome* outcome) {
    if ((c.in1Size && !c.in1) || (c.in2Size && !c.in2) || (c.out1Size && !c.out1) ||
        (c.out2Size && !c.out2)) {
        return rc::kNullPointer;
    }
    // The second size is checked against what is left, not summed. With in1Size = kChannelInBytes
    // and in2Size = 1 the room left is 0, so it is refused, and huge sizes cannot wrap a sum.
    // Checking in1Size first keeps the subtraction from underflowing.
    if (c.in1Size > transport::kChannelInBytes ||
        c.in2Size > transport::kChannelInBytes - c.in1Size) {
        return rc::kInTooLarge;
    }
    if (c.out1Size > transport::kChannelOutBytes ||
        c.out2Size > transport::kChannelOutBytes - c.out1Size) {
        return rc::kOutTooLarge;
    }

    std::lock_guard<std::mutex> lock(commandMu_);
    // Read under commandMu_, the same lock close sets it under.
    if (closed_) return rc::kInvalidHandle;
    if (header_->closed.load() || !engine_->aliveCached()) return rc::kNoEngine;
    // The plain forms get 30000 ms. An options value of 0 means no limit in waitAnswer.
    uint32_t timeoutMs = c.options ? c.options->timeoutMs : kPlainCommandTimeoutMs;
    // The clock is read only where it matters: answers usually arrive while
    // the client still spins, and a clock read costs as much as a tenth of a
    // round trip.
    const bool timed = statisticOn_.load(std::memory_order_relaxed);

    if (busy_) {
        // The last request timed out: its late answer must be in (and is
        // dropped) before the channel takes a new request.
        int32_t r = waitAnswer(lastSeq_, timeoutMs);
        // If the late answer is still missing, nothing is posted and busy_ stays set.
        if (r != rc::kOk) return r;
        busy_ = false;
    }

    // Every request field is rewritten each time, so nothing of the previous command stays in the
    // shared request. Without options, 0 is sent as the time-out even though the wait here uses
    // kPlainCommandTimeoutMs.
    transport::CommandRequest& rq = header_->request;
    rq.moduleId = c.moduleId;
    rq.commandId = c.commandId;
    rq.flag = c.flag;
    rq.hasOptions = c.options ? 1 : 0;
    rq.option0 = c.options ? c.options->option0 : 0;
    rq.option1 = c.options ? c.options->option1 : 0;
    rq.timeoutMs = c.options ? c.options->timeoutMs : 0;
    rq.hasVersion = c.version ? 1 : 0;
    rq.version[0] = c.version ? c.version->major : 0;
    rq.version[1] = c.version ? c.version->minor : 0;
    rq.version[2] = c.version ? c.version->revision : 0;
    rq.version[3] = c.version ? c.version->fix : 0;
    rq.in1Size = c.in1Size;
    rq.in2Size = c.in2Size;
    rq.out1Size = c.out1Size;
    rq.out2Size = c.out2Size;
    rq.dbl = c.dbl ? 1 : 0;
    rq.timed = timed ? 1 : 0;
    uint8_t* in = transport::channelInArea(header_);
    if (c.in1Size) std::memcpy(in, c.in1, c.in1Size);
    // in2 follows in1 directly; the size checks above guarantee both fit the in area.
    if (c.in2Size) std::memcpy(in + c.in1Size, c.in2, c.in2Size);

    const uint64_t posted = timed ? os::monotonicNs() : 0;
    // lastSeq_ moves on before the wait, so a timed-out command leaves busy_ waiting on its own
    // seq. Unsigned wrap at 2^32 is harmless because answers match by equality.
    uint32_t seq = lastSeq_ + 1;
    lastSeq_ = seq;
    header_->reqSeq.store(seq);  // seq_cst: pairs with the engine's sleeping flag
    // The futex call is skipped while the engine is awake and polling.
    if (header_->engineSleeping.load()) os::futexWake(&header_->reqSeq);

    int32_t r = waitAnswer(seq, timeoutMs);
    if (r != rc::kOk) return r;
    const uint8_t* out = transport::channelOutArea(header_);
    // The out areas are copied only once the answer is in; out2 starts right after out1.
    if (c.out1Size) std::memcpy(c.out1, out, c.out1Size);
    if (c.out2Size) std::memcpy(c.out2, out + c.out1Size, c.out2Size);
    outcome->answer = header_->answer;
    outcome->answered = true;
    outcome->roundTripNs = timed ? os::monotonicNs() - posted : 0;
    // An engine-side failure still comes back with answered set, so send counts it as failed, not
    // as a system failure.
    return outcome->answer.result;
}

// Fast path: an answer already in costs no clock read.
int32_t Device::waitAnswer(uint32_t seq, uint32_t timeoutMs) {
    std::atomic<uint32_t>& ans = header_->ansSeq;
    if (ans.load(std::memory_order_acquire) == seq) return rc::kOk;
    const uint64_t started = os::monotonicNs();
    // A budget of 0 from spin_ skips spinning; spun reports whether spinning caught the answer.
    if (const uint64_t budget = spin_.next()) {
        const uint64_t spinUntil = started + budget;
        for (unsigned n = 1;; ++n) {
            os::cpuRelax();
            if (ans.load(std::memory_order_acquire) == seq) {
                spin_.spun(true);
                return rc::kOk;
            }
            // The clock is read only at every 64th turn (n = 64, 128, ...).
            if ((n & 63) == 0 && os::monotonicNs() >= spinUntil) break;
        }
        spin_.spun(false);
    }
    // The time-out counts from the start of the wait (0: no limit).
    const uint64_t deadlineNs = timeoutMs ? started + uint64_t{timeoutMs} * 1000000u : 0;
    for (;;) {
        // The flag is raised before ans is read again, so the engine sees a sleeper for any answer
        // it posts after that read. futexWait also returns at once if ans no longer equals seen.
        header_->clientSleeping.store(1);
        uint32_t seen = ans.load();
        if (seen != seq) {
            uint64_t slice = transport::kWaitSliceNs;
            if (deadlineNs) {
                uint64_t now = os::monotonicNs();
                // Once the deadline has passed the slice is 0, the sleep is skipped and the
                // deadline check below returns.
                slice = deadlineNs > now ? std::min(slice, deadlineNs - now) : 0;
            }
            if (slice) os::futexWait(&ans, seen, slice);
        }
        header_->clientSleeping.store(0);
        if (ans.load(std::memory_order_acquire) == seq) return rc::kOk;
        // The engine's full liveness check runs only between slices.
        if (header_->closed.load() || !engine_->alive()) {
            busy_ = true;
            return rc::kNoEngine;
        }
        if (interruptRequested()) {
            // Given up: the engine stops a handler that sleeps or waits for
            // it, and the next request waits for its late answer first.
            header_->cancelSeq.store(seq);
            busy_ = true;
            return rc::kCommandTimeout;
        }
        if (deadlineNs && os::monotonicNs() >= deadlineNs) {
            busy_ = true;
            return rc::kCommandTimeout;
        }
    }
}

/* ---- device services ------------------------------------------------------ */

bool Device::ours(const transport::DeviceRecord& r) const {
    return r.live.load(std::memory_order_acquire) == 1 &&
           r.generation.load(std::memory_order_acquire) == generation_;
}

// aliveCached is used here, unlike the waits, which call alive between slices.
const transport::DeviceRecord* Device::record(int32_t* result) const {
    if (closed_.load()) {
        *result = rc::kInvalidHandle;
        return nullptr;
    }
    const transport::DeviceRecord& r = engine_->block()->devices[static_cast<size_t>(id_)];
    if (header_->closed.load() || !engine_->aliveCached() || !ours(r)) {
        *result = rc::kNoEngine;
        return nullptr;
    }
    *result = rc::kOk;
    return &r;
}

int32_t Device::configure(ControlOp op, uint32_t arg0, uint32_t arg1, const char16_t* name) {
    if (closed_.load()) return rc::kInvalidHandle;
    ControlRequest rq = controlRequest(op);
    rq.args[0] = arg0;
    rq.args[1] = arg1;
    // Copies until the first 0 or kDeviceNameChars units.
    for (size_t i = 0; name && i < transport::kDeviceNameChars && name[i]; ++i) rq.name[i] = name[i];
    ControlAnswer answer{};
    int32_t r = engine_->control(rq, &answer);
    return r != rc::kOk ? r : answer.result;
}

int32_t Device::name(char16_t* buffer, uint32_t chars) {
    int32_t result;
    const transport::DeviceRecord* r = record(&result);
    if (!r) return result;
    char16_t copy[transport::kDeviceNameChars];
    transport::loadDeviceName(*r, copy);
    // Checked again after the copy: a name read while the slot was freed or reused is discarded.
    if (!ours(*r)) return rc::kNoEngine;
    size_t n = 0;
    while (n + 1 < chars && copy[n]) ++n;
    // A cut never leaves half a surrogate pair.
    if (n && copy[n] && copy[n - 1] >= 0xD800 && copy[n - 1] <= 0xDBFF) --n;
    std::memcpy(buffer, copy, n * sizeof(char16_t));
    buffer[n] = 0;
    return rc::kOk;
}

int32_t Device::interruptId(uint8_t* value) {
    int32_t result;
    const transport::DeviceRecord* r = record(&result);
    if (!r) return result;
    *value = static_cast<uint8_t>(r->interruptId.load());
    return rc::kOk;
}

int32_t Device::watchdog(uint32_t* watchdogMs, uint32_t* count) {
    int32_t result;
    const transport::DeviceRecord* r = record(&result);
    if (!r) return result;
    *watchdogMs = r->watchdogMs.load();
    if (count) *count = r->watchdogCount.load();
    return rc::kOk;
}

// record serves only to check that this device and its engine still live; the list covers every
// live device.
int32_t Device::allDevices(uint8_t* list) {
    int32_t result;
    if (!record(&result)) return result;
    std::memset(list, 0, QXDLL_DEVICE_LIST_SIZE);
    uint32_t count = 0;
    for (const transport::DeviceRecord& r : engine_->block()->devices) {
        if (count == QXDLL_MAX_DEVICES) break;
        if (!r.live.load(std::memory_order_acquire)) continue;
        uint32_t generation = r.generation.load(std::memory_order_acquire);
        // Entries start after the leading count word. Each holds the slot index, watchdog ms,
        // watchdog count, then the name as little-endian units from offset 12 and the type byte at
        // 212.
        uint8_t* entry = list + 4 + size_t{count} * QXDLL_DEVICE_ENTRY_SIZE;
        le::putU32(entry + 0, static_cast<uint32_t>(&r - engine_->block()->devices));
        le::putU32(entry + 4, r.watchdogMs.load());
        le::putU32(entry + 8, r.watchdogCount.load());
        char16_t name[transport::kDeviceNameChars];
        transport::loadDeviceName(r, name);
        for (size_t i = 0; i < transport::kDeviceNameChars; ++i) {
            le::putU16(entry + 12 + 2 * i, name[i]);
        }
        entry[212] = static_cast<uint8_t>(r.type.load());
        // A device that went (or came anew) meanwhile is left out.
        if (!r.live.load(std::memory_order_acquire) || r.generation.load() != generation) {
            // A zeroed entry is not counted, so the next live device takes its place in the list.
            std::memset(entry, 0, QXDLL_DEVICE_ENTRY_SIZE);
            continue;
        }
        ++count;
    }
    // The count is written last, once all entries are known.
    le::putU32(list, count);
    return rc::kOk;
}

int32_t Device::waitEvent(uint32_t waitMs, int32_t* code) {
    int32_t result;
    const transport::DeviceRecord* r = record(&result);
    if (!r) return result;
    // The word is only read here; the futex wants it writable in type alone.
    auto* word = const_cast<std::atomic<uint32_t>*>(&r->waitEventSet);
    const uint64_t deadline =
        waitMs == kWaitForever ? 0 : os::monotonicNs() + uint64_t{waitMs} * 1000000u;
    for (;;) {
        if (word->load(std::memory_order_acquire)) {
            if (code) *code = r->waitEventCode.load();
            return rc::kOk;
        }
        if (closed_.load()) return rc::kInvalidHandle;
        if (header_->closed.load() || !ours(*r) || !engine_->alive()) return rc::kNoEngine;
        // An interrupt ends the wait as a time-out.
        if (interruptRequested()) return rc::kWaitEventTimeout;
        uint64_t slice = transport::kWaitSliceNs;
        if (deadline) {
            uint64_t now = os::monotonicNs();
            if (now >= deadline) return rc::kWaitEventTimeout;
            slice = std::min(slice, deadline - now);
        }
        // Sleeps only while the word still reads 0; an event set meanwhile makes the call return
        // at once.
        os::futexWait(word, 0, slice);
    }
}

void Device::Timing::add(uint32_t us) {
    cur = us;
    // count is still 0 at the first sample, which then sets both min and max.
    min = count == 0 ? us : std::min(min, us);
    max = count == 0 ? us : std::max(max, us);
    sum += us;
    ++count;
}

void Device::Timing::write(uint8_t* at, uint8_t* sumAt) const {
    le::putU32(at + 0, cur);
    // The average is cut to a whole number: sum 10 over count 3 gives 3; no samples gives 0.
    le::putU32(at + 4, count ? static_cast<uint32_t>(sum / count) : 0);
    le::putU32(at + 8, min);
    le::putU32(at + 12, max);
    le::putU64(sumAt, sum);
}

void Device::setStatistic(bool on) {
    std::lock_guard<std::mutex> lock(statisticMu_);
    // Figures are reset only when switching on; switching off keeps them readable.
    if (on) statistic_ = Statistics{};
    statisticOn_.store(on);
}

void Device::statistic(uint8_t* record) {
    std::lock_guard<std::mutex> lock(statisticMu_);
    const Statistics& st = statistic_;
    // The record is zeroed first, so bytes no field covers read as 0.
    std::memset(record, 0, QXDLL_STATISTIC_SIZE);
    le::putU32(record + 0, st.success);
    le::putU32(record + 4, st.failed);
    le::putU32(record + 8, st.sysFailed);
    st.api.write(record + 12, record + 32);  // cur, avg, min, max; sum
    le::putU32(record + 40, st.rt.count);
    st.rt.write(record + 44, record + 64);
    st.proc.write(record + 72, record + 88);
}

int32_t Device::requestStatus(uint32_t moduleId, uint32_t index, uint32_t size, uint32_t period,
                              int32_t* channelId) {
    {
        // closed_ is checked under commandMu_, but the lock is released before the control round
        // trip.
        std::lock_guard<std::mutex> lock(commandMu_);
        if (closed_) return rc::kInvalidHandle;
    }
    ControlRequest rq = controlRequest(ControlOp::RequestStatus);
    rq.args[0] = moduleId;
    rq.args[1] = index;
    rq.args[2] = size;
    rq.args[3] = period;
    ControlAnswer answer{};
    int32_t r = engine_->control(rq, &answer);
    if (r != rc::kOk) return r;
    if (answer.result != rc::kOk) return answer.result;

    auto mapping = std::make_unique<StatusMapping>();
    mapping->memory = os::SharedMemory::open(
        transport::imageName(engine_->ns(), moduleId, index), os::SharedMemory::Mode::OpenExisting,
        transport::kImageDataOffset + size, false, nullptr);
    const auto* header = mapping->memory.valid()
                             ? static_cast<const transport::ImageHeader*>(mapping->memory.data())
                             : nullptr;
    // On any header mismatch or a dead image, the channel the engine just granted is freed again.
    // That control answer is ignored and kChannelRequestFailed is returned.
    if (!header || header->magic != transport::kImageMagic ||
        header->instance != engine_->instance() || header->moduleId != moduleId ||
        header->index != index || header->size != size || !header->live.load()) {
        rq = controlRequest(ControlOp::FreeStatus);
        rq.args[0] = static_cast<uint32_t>(answer.channelId);
        engine_->control(rq, &answer);
        return rc::kChannelRequestFailed;
    }
    mapping->header = header;
    mapping->data = static_cast<const uint8_t*>(mapping->memory.data()) + transport::kImageDataOffset;
    std::lock_guard<std::mutex> lock(statusMu_);
    // Assignment replaces, and so unmaps, any mapping already kept under the same channel id.
    status_[answer.channelId] = std::move(mapping);
    *channelId = answer.channelId;
    return rc::kOk;
}

// Hands out a pointer into the shared image, not a copy. It stays usable only until freeStatus or
// close drops the mapping.
int32_t Device::getStatus(int32_t channelId, const void** data) {
    std::lock_guard<std::mutex> lock(statusMu_);
    auto it = status_.find(channelId);
    if (it == status_.end()) return rc::kNoSuchChannel;
    const StatusMapping& m = *it->second;
    if (!m.header->live.load(std::memory_order_relaxed) || !engine_->aliveCached()) {
        return rc::kChannelMappingGone;
    }
    *data = m.data;
    return rc::kOk;
}

int32_t Device::freeStatus(int32_t channelId) {
    {
        std::lock_guard<std::mutex> lock(statusMu_);
        auto it = status_.find(channelId);
        if (it == status_.end()) return rc::kNoSuchChannel;
        // The local mapping goes first, so it is dropped even if the engine no longer answers.
        status_.erase(it);  // unmaps
    }
    // Gone for this client whatever the engine answers (it may be gone too).
    ControlRequest rq = controlRequest(ControlOp::FreeStatus);
    rq.args[0] = static_cast<uint32_t>(channelId);
    ControlAnswer answer{};
    engine_->control(rq, &answer);
    return rc::kOk;
}

int32_t Device::setStatusPeriod(int32_t channelId, uint32_t period) {
    {
        std::lock_guard<std::mutex> lock(statusMu_);
        // Only the local map is checked; the lock is released before the engine is asked.
        if (!status_.count(channelId)) return rc::kNoSuchChannel;
    }
    ControlRequest rq = controlRequest(ControlOp::SetStatusPeriod);
    rq.args[0] = static_cast<uint32_t>(channelId);
    rq.args[1] = period;
    ControlAnswer answer{};
    int32_t r = engine_->control(rq, &answer);
    return r != rc::kOk ? r : answer.result;
}

}  // namespace zyra::devicelib

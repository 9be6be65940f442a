/*
 * Serves module 0, the engine itself, answering commands on the engine's state, modules, suspend
 * flags, console printing, device wait events and timed sleeps. commands() maps each command id to
 * a member through run<> together with a size rule for its in record. StartCommunication and
 * StopCommunication only record a target state and a due cycle under the machine's mutex. runPhase
 * applies that target in the Inputs phase once the cycle counter reaches the due cycle, and in the
 * Publish phase it writes the state and the counter into the status image published by attach().
 * The suspend flags are shared between commands and are always read and written under that mutex.
 */
#include "module_engine.h"

#include <time.h>

#include <algorithm>
#include <string>

#include "engine.h"
#include "le.h"
#include "result_codes.h"
#include "versions.h"

namespace zyra::engine {

using transport::EngineState;

namespace {

constexpr uint32_t kFileNameChars = 32, kModuleNameChars = 16, kDescriptionChars = 512;
constexpr uint64_t kSleepSliceNs = 10000000;  // a sleep checks its cancel flag this often [ns]

/* text into a field of `chars` UTF-16 units: cut to chars - 1, 0-terminated. */
void putText(uint8_t* field, uint32_t chars, const std::u16string& text) {
    // Keeps one unit for the terminating 0. For example a 20-unit name in a 16-unit field keeps 15
    // units and puts the 0 at unit 15.
    size_t n = std::min<size_t>(text.size(), chars - 1);
    // Never end on the first half of a surrogate pair.
    if (n && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    for (size_t i = 0; i < n; ++i) le::putU16(field + 2 * i, text[i]);
    le::putU16(field + 2 * n, 0);
}

std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

void EngineModule::attach(Engine& engine) {
    engine_ = &engine;
    image_ = engine.publishImage(kModuleId, kStatusImageIndex, kStatusImageSize);
}

void EngineModule::detach() {
    // The pointer is cleared while holding the machine's lock, so the clear does not interleave
    // with anything else done under that lock.
    std::lock_guard<std::mutex> lock(engine_->machine().mutex());
    image_ = nullptr;
}

ModuleDescription EngineModule::describe() const {
    ModuleDescription d;
    d.type = 1;  // platform
    d.fileName = ascii(transport::kEngineName);
    d.name = ascii(transport::kEngineName);
    d.description = u"Simulated engine: devices, cycles, status images and the console";
    // Rounds up to whole KiB, so 1025 bytes reports 2.
    d.memoryKiB = static_cast<int32_t>((sizeof(transport::ControlBlock) + 1023) / 1024);
    return d;
}

const CommandTable& EngineModule::commands() const {
    using M = EngineModule;
    // A function-local static, built once on first use; C++ makes that first initialisation
    // thread-safe.
    static const CommandTable table{
        {kStartCommunication, "StartCommunication", SizeRule::none(), &run<M, &M::startCommunication>},
        {kStopCommunication, "StopCommunication", SizeRule::none(), &run<M, &M::stopCommunication>},
        {kGetModulesInfo, "GetModulesInfo", SizeRule::none(), &run<M, &M::modulesInfo>},
        {kGetEngineStatus, "GetEngineStatus", SizeRule::none(), &run<M, &M::engineStatus>},
        {kSetModuleSuspend, "SetModuleSuspend", SizeRule::exact(kSuspendFlags), &run<M, &M::setSuspend>},
        {kGetModuleSuspend, "GetModuleSuspend", SizeRule::none(), &run<M, &M::getSuspend>},
        {kAbortModuleSuspend, "AbortModuleSuspend", SizeRule::none(), &run<M, &M::abortSuspend>},
        // UTF-16 text with its 0: at least the 0; the rest is checked by print().
        {kPrintToServerConsole, "PrintToServerConsole", SizeRule::atLeast(2), &run<M, &M::print>},
        {kSetDeviceWaitEvent, "SetDeviceWaitEvent", SizeRule::exact(8), &run<M, &M::setWaitEvent>},
        {kResetDeviceWaitEvent, "ResetDeviceWaitEvent", SizeRule::exact(4), &run<M, &M::resetWaitEvent>},
        {kWaitForDeviceWaitEvent, "WaitForDeviceWaitEvent", SizeRule::exact(8),
         &run<M, &M::waitForWaitEvent>},
        {kSleepAtEngine, "SleepAtEngine", SizeRule::exact(4), &run<M, &M::sleep>},
    };
    return table;
}

int32_t EngineModule::startCommunication(const Command&) {
    return schedule(EngineState::Communicating);
}

int32_t EngineModule::stopCommunication(const Command&) { return schedule(EngineState::Running); }

int32_t EngineModule::abortSuspend(const Command&) {
    std::lock_guard<std::mutex> lock(engine_->machine().mutex());
    std::fill(std::begin(suspend_), std::end(suspend_), 0);
    return rc::kOk;
}

int32_t EngineModule::schedule(EngineState target) {
    std::lock_guard<std::mutex> lock(engine_->machine().mutex());
    pending_ = true;
    target_ = target;
    // For example a request at counter 100 becomes due at 120. A second request before then
    // replaces the target and restarts the delay from its own cycle.
    dueCycle_ = engine_->cycleCounter() + kTransitionCycles;
    return rc::kOk;
}

int32_t EngineModule::engineStatus(const Command& c) {
    if (c.out.size < kEngineStatusSize) return rc::kOutTooSmall;
    le::Writer w(c.out.data, c.out.size);
    w.i32(static_cast<int32_t>(engine_->state()));
    w.u32(0);  // error
    // Only the fields listed are written. The bytes in between are skipped by seek, and the last
    // field ends at 672, within the 688 checked above.
    w.seek(kInterruptCountOffset);
    w.i32(kInterrupts);
    w.seek(kInterruptEntryOffset);
    w.i32(kAxesPerInterrupt);
    w.i32(static_cast<int32_t>(engine_->cycleUs()));
    w.i64(static_cast<int64_t>(engine_->cycleCounter()));
    return rc::kOk;
}

int32_t EngineModule::modulesInfo(const Command& c) {
    if (c.out.size < kModulesInfoSize) return rc::kOutTooSmall;
    le::Writer w(c.out.data, c.out.size);
    w.i32(versions::kEngineMajor);
    w.i32(versions::kEngineMinor);
    w.i32(versions::kEngineRevision);
    w.i32(versions::kEngineFix);
    w.i32(versions::kLibMajor);
    w.i32(versions::kLibMinor);
    // The option bytes at kModulesOptionsOffset stay zero.

    std::vector<std::pair<uint32_t, const ModuleHandler*>> modules = engine_->modules();
    // Modules past the 64th are left out, and 116 + 64 * 1156 = 74100 is exactly kModulesInfoSize.
    uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(modules.size()), kMaxModuleEntries);
    w.seek(kModulesCountOffset);
    w.i32(static_cast<int32_t>(count));
    uint8_t flags[kSuspendFlags];
    {
        std::lock_guard<std::mutex> lock(engine_->machine().mutex());
        std::copy(std::begin(suspend_), std::end(suspend_), flags);
    }
    for (uint32_t slot = 0; slot < count; ++slot) {
        const uint32_t id = modules[slot].first;
        ModuleDescription d = modules[slot].second->describe();
        if (d.fileName.empty()) d.fileName = ascii(transport::kEngineName);
        if (d.name.empty()) d.name = ascii("Module" + std::to_string(id));
        // Entries are laid out by position in the list; for example slot 2 starts at 116 + 2 *
        // 1156 = 2428.
        uint8_t* entry = c.out.data + kModulesEntryOffset + size_t{slot} * kModuleEntrySize;
        le::putI32(entry + 0, static_cast<int32_t>(id));
        le::putI32(entry + 4, static_cast<int32_t>(slot));
        le::putI32(entry + 8, d.type);
        putText(entry + 12, kFileNameChars, d.fileName);
        // Only ids below 64 have a flag, and any other id reports 0.
        entry[76] = id < kSuspendFlags ? flags[id] : 0;
        putText(entry + 80, kModuleNameChars, d.name);
        putText(entry + 112, kDescriptionChars, d.description);
        for (int v = 0; v < 4; ++v) le::putI32(entry + 1136 + 4 * v, d.version[v]);
        le::putI32(entry + 1152, d.memoryKiB);
    }
    return rc::kOk;
}

int32_t EngineModule::setSuspend(const Command& c) {
    std::lock_guard<std::mutex> lock(engine_->machine().mutex());
    // The in record is exactly 64 bytes by the size rule. Any non-zero byte is stored as 1.
    for (uint32_t i = 0; i < kSuspendFlags; ++i) suspend_[i] = c.in.data[i] != 0 ? 1 : 0;
    return rc::kOk;
}

int32_t EngineModule::getSuspend(const Command& c) {
    if (c.out.size < kSuspendFlags) return rc::kOutTooSmall;
    std::lock_guard<std::mutex> lock(engine_->machine().mutex());
    std::copy(std::begin(suspend_), std::end(suspend_), c.out.data);
    return rc::kOk;
}

int32_t EngineModule::print(const Command& c) {
    const uint8_t* in = c.in.data;
    const uint32_t inSize = c.in.size;
    // A UTF-16 text needs an even size. The size rule already guarantees at least one unit, so
    // units - 1 cannot wrap.
    if (inSize % 2 != 0) return rc::kWrongInSize;
    const uint32_t units = inSize / 2;
    std::u16string text(units - 1, u'\0');
    // For example "Hi" arrives as 6 bytes, giving 3 units and a text of 2. A 0 before the last
    // unit means the record is longer than the text, and it is refused.
    for (uint32_t i = 0; i + 1 < units; ++i) {
        text[i] = le::getU16(in + 2 * i);
        if (text[i] == 0) return rc::kWrongInSize;  // the size says more than the text
    }
    if (le::getU16(in + inSize - 2) != 0) return rc::kWrongInSize;
    engine_->print(text.data(), text.size());
    return rc::kOk;
}

int32_t EngineModule::setWaitEvent(const Command& c) {
    le::Reader r(c.in.data, c.in.size);
    // The id is read in its own statement because C++ leaves the order of function argument
    // evaluation unspecified, and the two reads must happen in this order.
    const int32_t deviceId = r.i32();
    return engine_->setWaitEvent(deviceId, r.i32());
}

int32_t EngineModule::resetWaitEvent(const Command& c) {
    return engine_->resetWaitEvent(le::getI32(c.in.data));
}

int32_t EngineModule::waitForWaitEvent(const Command& c) {
    le::Reader r(c.in.data, c.in.size);
    const int32_t deviceId = r.i32();
    const uint32_t waitMs = r.u32();
    // An out record of 0 bytes means the caller does not want the code, while 1 to 3 bytes is too
    // small for it.
    if (c.out.size != 0 && c.out.size < 4) return rc::kOutTooSmall;
    int32_t code = 0;
    int32_t result = engine_->waitForWaitEvent(deviceId, waitMs, c.request, &code);
    if (result == rc::kOk && c.out.size >= 4) le::putI32(c.out.data, code);
    return result;
}

int32_t EngineModule::sleep(const Command& c) {
    // The u32 microseconds are converted to nanoseconds in 64 bits.
    const uint64_t until = os::monotonicNs() + uint64_t{le::getU32(c.in.data)} * 1000u;
    for (uint64_t now = os::monotonicNs(); now < until; now = os::monotonicNs()) {
        if (c.request.cancelled()) return rc::kNoEngine;
        // Sleeps in slices of at most 10 ms, so a cancelled request is noticed within about one
        // slice and answered with kNoEngine. For example 25000 us sleeps roughly 10, 10, then 5
        // ms.
        uint64_t slice = std::min(until - now, kSleepSliceNs);
        timespec ts{static_cast<time_t>(slice / 1000000000u), static_cast<long>(slice % 1000000000u)};
        nanosleep(&ts, nullptr);
    }
    return rc::kOk;
}

uint32_t EngineModule::phases() const {
    return phaseBit(Phase::Inputs) | phaseBit(Phase::Publish);
}

void EngineModule::runPhase(Phase phase, const CycleContext& cycle) {
    if (phase == Phase::Inputs) {
        // The request is cleared once due even when the state is not changed, so a transition
        // refused in another state is not retried later.
        if (pending_ && cycle.counter >= dueCycle_) {
            EngineState now = engine_->state();
            // Only a serving engine changes between Running and Communicating.
            if (now == EngineState::Running || now == EngineState::Communicating) {
                engine_->setState(target_);
            }
            pending_ = false;
        }
    } else if (phase == Phase::Publish && image_) {
        // The state is written at offset 0 before the counter's release store, so a reader that
        // loads the counter with acquire also sees that state.
        le::putU32(image_, static_cast<uint32_t>(engine_->state()));
        // One aligned 8-byte store, so a reader never sees half a counter.
        __atomic_store_n(reinterpret_cast<uint64_t*>(image_ + 8), cycle.counter, __ATOMIC_RELEASE);
    }
}

}  // namespace zyra::engine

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
    std::lock_guard<std::mutex> lock(mu_);
    image_ = nullptr;
}

ModuleDescription EngineModule::describe() const {
    ModuleDescription d;
    d.type = 1;  // platform
    d.fileName = ascii(transport::kEngineName);
    d.name = ascii(transport::kEngineName);
    d.description = u"Simulated engine: devices, cycles, status images and the console";
    d.memoryKiB = static_cast<int32_t>((sizeof(transport::ControlBlock) + 1023) / 1024);
    return d;
}

int32_t EngineModule::handle(uint32_t commandId, const uint8_t* in, uint32_t inSize,
                             const uint8_t* in2, uint32_t in2Size, uint8_t* out,
                             uint32_t outSize, uint8_t* out2, uint32_t out2Size,
                             const Request& request) {
    (void)in2;
    (void)out2;
    (void)out2Size;
    if (commandId > kSleepAtEngine) return rc::kNotSupported;
    // No command of this module takes a second in block.
    if (in2Size != 0) return rc::kWrongInSize;
    const bool noIn = inSize == 0;
    switch (commandId) {
        case kStartCommunication:
            return noIn ? schedule(EngineState::Communicating) : rc::kWrongInSize;
        case kStopCommunication:
            return noIn ? schedule(EngineState::Running) : rc::kWrongInSize;
        case kGetModulesInfo:
            return noIn ? modulesInfo(out, outSize) : rc::kWrongInSize;
        case kGetEngineStatus:
            return noIn ? engineStatus(out, outSize) : rc::kWrongInSize;
        case kSetModuleSuspend:
            return setSuspend(in, inSize);
        case kGetModuleSuspend:
            return noIn ? getSuspend(out, outSize) : rc::kWrongInSize;
        case kAbortModuleSuspend: {
            if (!noIn) return rc::kWrongInSize;
            std::lock_guard<std::mutex> lock(mu_);
            std::fill(std::begin(suspend_), std::end(suspend_), 0);
            return rc::kOk;
        }
        case kPrintToServerConsole:
            return print(in, inSize);
        case kSetDeviceWaitEvent:
        case kResetDeviceWaitEvent:
        case kWaitForDeviceWaitEvent:
            return waitEvent(commandId, in, inSize, out, outSize, request);
        case kSleepAtEngine:
            return sleep(in, inSize, request);
        default:
            return rc::kNotSupported;
    }
}

int32_t EngineModule::schedule(EngineState target) {
    std::lock_guard<std::mutex> lock(mu_);
    pending_ = true;
    target_ = target;
    dueCycle_ = engine_->cycleCounter() + kTransitionCycles;
    return rc::kOk;
}

int32_t EngineModule::engineStatus(uint8_t* out, uint32_t outSize) {
    if (outSize < kEngineStatusSize) return rc::kOutTooSmall;
    le::Writer w(out, outSize);
    w.i32(static_cast<int32_t>(engine_->state()));
    w.u32(0);  // error
    w.seek(kInterruptCountOffset);
    w.i32(kInterrupts);
    w.seek(kInterruptEntryOffset);
    w.i32(kAxesPerInterrupt);
    w.i32(static_cast<int32_t>(engine_->cycleUs()));
    w.i64(static_cast<int64_t>(engine_->cycleCounter()));
    return rc::kOk;
}

int32_t EngineModule::modulesInfo(uint8_t* out, uint32_t outSize) {
    if (outSize < kModulesInfoSize) return rc::kOutTooSmall;
    le::Writer w(out, outSize);
    w.i32(versions::kEngineMajor);
    w.i32(versions::kEngineMinor);
    w.i32(versions::kEngineRevision);
    w.i32(versions::kEngineFix);
    w.i32(versions::kLibMajor);
    w.i32(versions::kLibMinor);
    // The option bytes at kModulesOptionsOffset stay zero.

    std::vector<std::pair<uint32_t, const ModuleHandler*>> modules = engine_->modules();
    uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(modules.size()), kMaxModuleEntries);
    w.seek(kModulesCountOffset);
    w.i32(static_cast<int32_t>(count));
    uint8_t flags[kSuspendFlags];
    {
        std::lock_guard<std::mutex> lock(mu_);
        std::copy(std::begin(suspend_), std::end(suspend_), flags);
    }
    for (uint32_t slot = 0; slot < count; ++slot) {
        const uint32_t id = modules[slot].first;
        ModuleDescription d = modules[slot].second->describe();
        if (d.fileName.empty()) d.fileName = ascii(transport::kEngineName);
        if (d.name.empty()) d.name = ascii("Module" + std::to_string(id));
        uint8_t* entry = out + kModulesEntryOffset + size_t{slot} * kModuleEntrySize;
        le::putI32(entry + 0, static_cast<int32_t>(id));
        le::putI32(entry + 4, static_cast<int32_t>(slot));
        le::putI32(entry + 8, d.type);
        putText(entry + 12, kFileNameChars, d.fileName);
        entry[76] = id < kSuspendFlags ? flags[id] : 0;
        putText(entry + 80, kModuleNameChars, d.name);
        putText(entry + 112, kDescriptionChars, d.description);
        for (int v = 0; v < 4; ++v) le::putI32(entry + 1136 + 4 * v, d.version[v]);
        le::putI32(entry + 1152, d.memoryKiB);
    }
    return rc::kOk;
}

int32_t EngineModule::setSuspend(const uint8_t* in, uint32_t inSize) {
    if (inSize != kSuspendFlags) return rc::kWrongInSize;
    std::lock_guard<std::mutex> lock(mu_);
    for (uint32_t i = 0; i < kSuspendFlags; ++i) suspend_[i] = in[i] != 0 ? 1 : 0;
    return rc::kOk;
}

int32_t EngineModule::getSuspend(uint8_t* out, uint32_t outSize) {
    if (outSize < kSuspendFlags) return rc::kOutTooSmall;
    std::lock_guard<std::mutex> lock(mu_);
    std::copy(std::begin(suspend_), std::end(suspend_), out);
    return rc::kOk;
}

int32_t EngineModule::print(const uint8_t* in, uint32_t inSize) {
    if (inSize < 2 || inSize % 2 != 0) return rc::kWrongInSize;
    const uint32_t units = inSize / 2;
    std::u16string text(units - 1, u'\0');
    for (uint32_t i = 0; i + 1 < units; ++i) {
        text[i] = le::getU16(in + 2 * i);
        if (text[i] == 0) return rc::kWrongInSize;  // the size says more than the text
    }
    if (le::getU16(in + inSize - 2) != 0) return rc::kWrongInSize;
    engine_->print(text.data(), text.size());
    return rc::kOk;
}

int32_t EngineModule::waitEvent(uint32_t commandId, const uint8_t* in, uint32_t inSize,
                                uint8_t* out, uint32_t outSize, const Request& request) {
    const uint32_t expected = commandId == kResetDeviceWaitEvent ? 4 : 8;
    if (inSize != expected) return rc::kWrongInSize;
    le::Reader r(in, inSize);
    int32_t deviceId = r.i32();
    switch (commandId) {
        case kSetDeviceWaitEvent:
            return engine_->setWaitEvent(deviceId, r.i32());
        case kResetDeviceWaitEvent:
            return engine_->resetWaitEvent(deviceId);
        default: {
            uint32_t waitMs = r.u32();
            if (outSize != 0 && outSize < 4) return rc::kOutTooSmall;
            int32_t code = 0;
            int32_t result = engine_->waitForWaitEvent(deviceId, waitMs, request, &code);
            if (result == rc::kOk && outSize >= 4) le::putI32(out, code);
            return result;
        }
    }
}

int32_t EngineModule::sleep(const uint8_t* in, uint32_t inSize, const Request& request) {
    if (inSize != 4) return rc::kWrongInSize;
    const uint64_t until = os::monotonicNs() + uint64_t{le::getU32(in)} * 1000u;
    for (uint64_t now = os::monotonicNs(); now < until; now = os::monotonicNs()) {
        if (request.cancelled()) return rc::kNoEngine;
        uint64_t slice = std::min(until - now, kSleepSliceNs);
        timespec ts{static_cast<time_t>(slice / 1000000000u), static_cast<long>(slice % 1000000000u)};
        nanosleep(&ts, nullptr);
    }
    return rc::kOk;
}

void EngineModule::cycle(uint64_t cycleCounter) {
    std::lock_guard<std::mutex> lock(mu_);
    if (pending_ && cycleCounter >= dueCycle_) {
        EngineState now = engine_->state();
        // Only a serving engine changes between Running and Communicating.
        if (now == EngineState::Running || now == EngineState::Communicating) {
            engine_->setState(target_);
        }
        pending_ = false;
    }
    if (image_) {
        le::putU32(image_, static_cast<uint32_t>(engine_->state()));
        // One aligned 8-byte store, so a reader never sees half a counter.
        __atomic_store_n(reinterpret_cast<uint64_t*>(image_ + 8), cycleCounter, __ATOMIC_RELEASE);
    }
}

}  // namespace zyra::engine

#include "module_engine.h"

#include "engine.h"
#include "le.h"
#include "result_codes.h"

namespace zyra::engine {

using transport::EngineState;

void EngineModule::attach(Engine& engine) {
    engine_ = &engine;
    image_ = engine.publishImage(kModuleId, kStatusImageIndex, kStatusImageSize);
}

void EngineModule::detach() {
    std::lock_guard<std::mutex> lock(mu_);
    image_ = nullptr;
}

int32_t EngineModule::handle(uint32_t commandId, const uint8_t* in, uint32_t inSize,
                             const uint8_t* in2, uint32_t in2Size, uint8_t* out,
                             uint32_t outSize, uint8_t* out2, uint32_t out2Size,
                             const Request& request) {
    (void)in;
    (void)in2;
    (void)out2;
    (void)out2Size;
    (void)request;
    switch (commandId) {
        case kStartCommunication:
            return schedule(EngineState::Communicating, inSize, in2Size);
        case kStopCommunication:
            return schedule(EngineState::Running, inSize, in2Size);
        case kGetEngineStatus:
            return engineStatus(inSize, in2Size, out, outSize);
        default:
            return rc::kNotSupported;
    }
}

int32_t EngineModule::schedule(EngineState target, uint32_t inSize, uint32_t in2Size) {
    if (inSize != 0 || in2Size != 0) return rc::kWrongInSize;
    std::lock_guard<std::mutex> lock(mu_);
    pending_ = true;
    target_ = target;
    dueCycle_ = engine_->cycleCounter() + kTransitionCycles;
    return rc::kOk;
}

int32_t EngineModule::engineStatus(uint32_t inSize, uint32_t in2Size, uint8_t* out,
                                   uint32_t outSize) {
    if (inSize != 0 || in2Size != 0) return rc::kWrongInSize;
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

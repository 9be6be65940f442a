/*
 * Module 0: the engine itself.
 *
 * Commands:
 *   0 StartCommunication  in none, out none; Running -> Communicating
 *                         kTransitionCycles cycles later
 *   1 StopCommunication   in none, out none; back to Running as late
 *   3 GetEngineStatus     in none; out kEngineStatusSize bytes, little-endian:
 *                           0 state (i32), 4 error (u32),
 *                           648 number of interrupts (i32),
 *                           656 interrupt entries of 16 bytes:
 *                               numOfAxes (i32), cycleTimeMicroseconds (i32),
 *                               cycleCounter (i64)
 * Status image 0 (kStatusImageSize bytes): state (u32) at 0, cycle counter
 * (u64) at 8, refreshed every cycle.
 */
#ifndef ZYRA_PLATFORM_ENGINE_MODULE_ENGINE_H
#define ZYRA_PLATFORM_ENGINE_MODULE_ENGINE_H

#include <cstdint>
#include <mutex>

#include "module_handler.h"
#include "transport.h"

namespace zyra::engine {

class EngineModule : public ModuleHandler {
public:
    static constexpr uint32_t kModuleId = 0;
    static constexpr uint32_t kStartCommunication = 0;
    static constexpr uint32_t kStopCommunication = 1;
    static constexpr uint32_t kGetEngineStatus = 3;

    static constexpr uint32_t kEngineStatusSize = 688;
    static constexpr uint32_t kInterruptCountOffset = 648;
    static constexpr uint32_t kInterruptEntryOffset = 656;
    static constexpr int32_t kInterrupts = 1;
    static constexpr int32_t kAxesPerInterrupt = 128;
    static constexpr uint64_t kTransitionCycles = 20;

    static constexpr uint32_t kStatusImageIndex = 0;
    static constexpr uint32_t kStatusImageSize = 64;

    void attach(Engine& engine) override;
    int32_t handle(uint32_t commandId, const uint8_t* in, uint32_t inSize, const uint8_t* in2,
                   uint32_t in2Size, uint8_t* out, uint32_t outSize, uint8_t* out2,
                   uint32_t out2Size, const Request& request) override;
    void cycle(uint64_t cycleCounter) override;
    void detach() override;

private:
    int32_t schedule(transport::EngineState target, uint32_t inSize, uint32_t in2Size);
    int32_t engineStatus(uint32_t inSize, uint32_t in2Size, uint8_t* out, uint32_t outSize);

    Engine* engine_ = nullptr;
    uint8_t* image_ = nullptr;
    std::mutex mu_;
    bool pending_ = false;
    transport::EngineState target_ = transport::EngineState::Running;
    uint64_t dueCycle_ = 0;
};

}  // namespace zyra::engine

#endif

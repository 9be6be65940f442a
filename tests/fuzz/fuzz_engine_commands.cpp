// The engine's command decoders (modules 0, 10, 14 and 18) from arbitrary
// bytes, through the one dispatcher, as a device's service thread calls them.
//
// Input: [0] module (low two bits: 0, 10, 14, 18); [1] command: an entry of the module's
// table (by index), or, when [2] has its low bit set, the raw id [1]|[3]<<8;
// [4] device id; [5] flags (bit 0: two blocks, bit 1: Op form); [6..7] out
// size (0..4095); [8] axis cycles to run afterwards (0..3); the rest is the
// in record, split at [9] bytes into in and in2 when two blocks are sent.
// The engine runs in-process, its axes stepped by hand; it is started anew
// every 256 inputs, so the state one input leaves behind (axes moving, an
// emergency stop) is explored without growing for ever. A decoder that reads
// past its record fails on the input itself (each block lies on the heap at
// exactly its size). Waits are cancelled from the start: a handler that
// waits must return at once.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "command_table.h"
#include "coremotion/module.h"
#include "engine.h"
#include "standard_modules.h"
#include "transport.h"

namespace {

using namespace zyra::engine;

std::unique_ptr<Engine> gEngine;
uint32_t gInputs = 0;

void StopEngine() {
    if (gEngine) gEngine->stop();
    gEngine.reset();
}

Engine& FreshEnoughEngine() {
    if (gEngine && ++gInputs % 256 != 0) return *gEngine;
    StopEngine();
    EngineConfig config{"fuzz-" + std::to_string(getpid()), 1000};
    config.testHooks = true;
    gEngine = std::make_unique<Engine>(config);
    registerStandardModules(*gEngine, StandardModuleOptions{true});
    std::string why;
    if (gEngine->start(&why) != StartResult::Ok) __builtin_trap();  // the fuzzer's own fault
    return *gEngine;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit(StopEngine);  // the engine's shared memory goes with the process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 10) return 0;
    Engine& engine = FreshEnoughEngine();

    static const uint32_t kModules[] = {0, CoreMotionModule::kModuleId, 14, 18};
    const uint32_t moduleId = kModules[data[0] & 3];
    ModuleHandler* module = engine.module(moduleId);
    const auto& entries = module->commands().entries();
    uint32_t id = (data[2] & 1) ? (uint32_t{data[1]} | uint32_t{data[3]} << 8)
                                : entries[data[1] % entries.size()].id;

    const size_t payload = size - 10;
    const bool two = data[5] & 1;
    const size_t split = two ? std::min<size_t>(data[9], payload) : payload;
    // Exactly the bytes sent, each block on the heap of its own size.
    std::vector<uint8_t> in(data + 10, data + 10 + split), in2(data + 10 + split, data + size);
    std::vector<uint8_t> out((uint32_t{data[6]} | uint32_t{data[7]} << 8) % 4096);
    std::atomic<bool> cancel{true};

    Command command;
    command.request.deviceId = data[4];
    command.request.moduleId = moduleId;
    command.request.commandId = id;
    command.request.hasOptions = data[5] & 2;
    command.request.dbl = two;
    command.request.engine = &engine;
    command.request.cancel = &cancel;
    command.in = InBlock{in.empty() ? nullptr : in.data(), static_cast<uint32_t>(in.size())};
    command.in2 = InBlock{in2.empty() ? nullptr : in2.data(), static_cast<uint32_t>(in2.size())};
    command.out = OutBlock{out.empty() ? nullptr : out.data(), static_cast<uint32_t>(out.size())};
    dispatch(*module, command, engine.testHooks());
    if (moduleId == CoreMotionModule::kModuleId)
        static_cast<CoreMotionModule*>(module)->runCycles(data[8] % 4);
    return 0;
}

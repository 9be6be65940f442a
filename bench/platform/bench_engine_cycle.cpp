// bench_engine_cycle: what module 10 costs per engine cycle with 128 axes in
// motion, and how late the engine's cycles start.
//
//   bench_engine_cycle [--cycles N] [--seconds S]
//
// 1. Cost: the module stepped by hand (no cycle thread), 128 axes always
//    moving (trapezoidal, S-curve and jerk-limited moves of a few seconds,
//    restarted when they end, half the axes jogging), N cycles; median, 99th
//    percentile and maximum of one cycle [us] against the 1 ms period.
// 2. Jitter: the engine's own cycle thread for S seconds with a device open
//    (so it ticks every period) and the 128 axes jogging; lateness of each
//    cycle start against the ideal 1 ms grid anchored at the earliest start
//    (so the constant part of the wake-up latency is not counted).
// Not a test: run it by hand. It runs its engine in-process in a namespace of
// its own and leaves nothing behind.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine.h"
#include "le.h"
#include "coremotion/module.h"
#include "qxdll.h"
#include "standard_modules.h"

using zyra::engine::CoreMotionModule;

namespace {

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void putProfile(uint8_t* p, int32_t type, double v, double a) {
    zyra::le::putI32(p, type);
    zyra::le::putF64(p + 8, v);
    zyra::le::putF64(p + 16, a);
    zyra::le::putF64(p + 24, a);
    zyra::le::putF64(p + 32, a * 20);  // jerks
    zyra::le::putF64(p + 40, a * 20);
    zyra::le::putF64(p + 48, 0.5);  // jerk ratios
    zyra::le::putF64(p + 56, 0.5);
}

int32_t command(CoreMotionModule& m, uint32_t cmd, const std::vector<uint8_t>& in) {
    zyra::engine::Command c;
    c.request.moduleId = CoreMotionModule::kModuleId;
    c.request.commandId = cmd;
    c.in = zyra::engine::InBlock{in.data(), static_cast<uint32_t>(in.size())};
    return zyra::engine::dispatch(m, c, false);
}

// Moves every even axis back and forth (types 0, 1, 7 in turn) and jogs every odd one.
void startAll(CoreMotionModule& m, uint64_t round) {
    std::vector<uint8_t> moves(4 + 144 * 64, 0), jogs(4 + 160 * 64, 0);
    zyra::le::putU32(moves.data(), 64);
    zyra::le::putU32(jogs.data(), 64);
    static const int32_t kTypes[3] = {0, 1, 7};
    for (uint32_t k = 0; k < 64; ++k) {
        uint8_t* e = moves.data() + 4 + 144 * k;
        putProfile(e + 8, kTypes[(k + round) % 3], 500 + 10 * k, 5000);
        zyra::le::putU32(e + 128, 2 * k);
        zyra::le::putF64(e + 136, (round % 2 ? 0.0 : 1500.0) + k);
        uint8_t* j = jogs.data() + 4 + 160 * k;
        putProfile(j + 8, kTypes[k % 3], (k % 2 ? -1 : 1) * (200.0 + k), 2000);
        zyra::le::putU32(j + 128, 2 * k + 1);
    }
    if (int32_t r = command(m, 99, moves)) std::fprintf(stderr, "moves refused: %d\n", r);
    if (round == 0) {
        if (int32_t r = command(m, 105, jogs)) std::fprintf(stderr, "jogs refused: %d\n", r);
    }
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t cycles = 20000;
    double seconds = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--cycles")) cycles = static_cast<uint32_t>(std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
    }
    const std::string ns = "bench-cycle-" + std::to_string(getpid());
    setenv("ZYRA_ENGINE_NAMESPACE", ns.c_str(), 1);

    zyra::engine::Engine engine(zyra::engine::EngineConfig{ns, 1000});
    zyra::engine::registerStandardModules(engine, {/*manualMotion=*/true});
    auto* module = static_cast<CoreMotionModule*>(engine.module(CoreMotionModule::kModuleId));
    std::string why;
    if (engine.start(&why) != zyra::engine::StartResult::Ok) {
        std::fprintf(stderr, "bench_engine_cycle: %s\n", why.c_str());
        return 1;
    }
    std::vector<uint8_t> on(17, 0xFF);
    command(*module, 6, on);

    // 1. Cost per cycle, stepped by hand.
    uint64_t round = 0;
    startAll(*module, round++);
    module->runCycles(100);
    module->enableTiming(cycles);
    for (uint32_t done = 0; done < cycles; done += 100) {
        module->runCycles(100);
        if (done % 3000 == 2900) startAll(*module, round++);  // a new move on the even axes
    }
    std::vector<double> cost;
    for (const auto& t : module->timing()) cost.push_back(static_cast<double>(t.costNs) / 1000.0);
    std::printf("module 10 cycle cost, 128 axes in motion, %zu cycles:\n", cost.size());
    std::printf("  median %.2f us   p99 %.2f us   max %.2f us   (target < 50 us of a 1000 us cycle)\n",
                percentile(cost, 0.5), percentile(cost, 0.99), percentile(cost, 1.0));

    // 2. Lateness of the engine's own cycles.
    uint64_t h = 0;
    if (qxdll_CreateDevice(&h, u"bench", 1, 0) != 0) {
        std::fprintf(stderr, "bench_engine_cycle: no device\n");
        engine.stop();
        return 1;
    }
    // With no device the cycle thread sleeps 20 ms at a time; let it notice.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<uint8_t> stop(258, 0);
    zyra::le::putU16(stop.data(), 128);
    for (uint16_t a = 0; a < 128; ++a) zyra::le::putU16(stop.data() + 2 + 2 * a, a);
    command(*module, 110, stop);
    module->runCycles(200);
    std::vector<uint8_t> jogs(4 + 160 * 128, 0);
    zyra::le::putU32(jogs.data(), 128);
    for (uint32_t k = 0; k < 128; ++k) {
        uint8_t* j = jogs.data() + 4 + 160 * k;
        putProfile(j + 8, k % 3 == 0 ? 0 : (k % 3 == 1 ? 1 : 7), 100.0 + k, 1000);
        zyra::le::putU32(j + 128, k);
    }
    if (int32_t r = command(*module, 105, jogs)) std::fprintf(stderr, "jog refused: %d\n", r);
    const size_t n = static_cast<size_t>(seconds * 1000);
    module->enableTiming(n);
    module->setManualCycles(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000) + 200));
    module->setManualCycles(true);
    std::vector<CoreMotionModule::CycleTiming> t = module->timing();
    qxdll_CloseDevice(&h, 0);
    engine.stop();

    if (t.size() < 2) {
        std::fprintf(stderr, "bench_engine_cycle: too few cycles\n");
        return 1;
    }
    const double period = 1e6;  // [ns]
    double anchor = 1e300;
    for (const auto& c : t) {
        anchor = std::min(anchor, static_cast<double>(c.startNs) -
                                      static_cast<double>(c.cycle - t[0].cycle) * period);
    }
    std::vector<double> late, engineCost;
    for (const auto& c : t) {
        late.push_back((static_cast<double>(c.startNs) -
                        static_cast<double>(c.cycle - t[0].cycle) * period - anchor) / 1000.0);
        engineCost.push_back(static_cast<double>(c.costNs) / 1000.0);
    }
    std::printf("engine cycles, 1 ms period, %zu cycles over %.1f s, 128 axes jogging:\n", t.size(),
                seconds);
    std::printf("  start lateness: median %.1f us   p99 %.1f us   max %.1f us\n",
                percentile(late, 0.5), percentile(late, 0.99), percentile(late, 1.0));
    std::printf("  module cost:    median %.2f us   p99 %.2f us\n", percentile(engineCost, 0.5),
                percentile(engineCost, 0.99));
    return 0;
}

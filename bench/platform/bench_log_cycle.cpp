// bench_log_cycle: what file logging adds to an engine cycle: 16 channels,
// each logging 128 axes (command and feedback position and velocity), against
// the same cycle without logging, measured in the same run.
//
//   bench_log_cycle [--rounds N]
//
// The cycle is module 10 stepped by hand with 128 axes in motion (baseline),
// then the same plus module 11's Sampling phase (logged). Each round is 1000
// cycles, which the channels' rings hold; between rounds the writer thread
// formats and writes the files (into a temporary folder) while nothing is
// measured, so every measured sample is copied, none dropped. The writer runs
// on during the measured cycles too: the cycle never waits for it.
// Not a test: run it by hand.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "coremotion/module.h"
#include "engine.h"
#include "le.h"
#include "log/module.h"
#include "machine.h"
#include "standard_modules.h"

using zyra::engine::CoreMotionModule;
using zyra::engine::LogModule;
namespace le = zyra::le;

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

int32_t command(zyra::engine::ModuleHandler& m, uint32_t module, uint32_t cmd,
                const std::vector<uint8_t>& in, const std::vector<uint8_t>& in2 = {},
                std::vector<uint8_t>* out = nullptr) {
    zyra::engine::Command c;
    c.request.moduleId = module;
    c.request.commandId = cmd;
    c.in = zyra::engine::InBlock{in.data(), static_cast<uint32_t>(in.size())};
    if (!in2.empty()) c.in2 = zyra::engine::InBlock{in2.data(), static_cast<uint32_t>(in2.size())};
    if (out) c.out = zyra::engine::OutBlock{out->data(), static_cast<uint32_t>(out->size())};
    return zyra::engine::dispatch(m, c, false);
}

std::vector<uint8_t> channelRecord(uint32_t channel, size_t size) {
    std::vector<uint8_t> r(size, 0);
    le::putU32(r.data(), channel);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t rounds = 5;
    for (int i = 1; i + 1 < argc; i += 2)
        if (!std::strcmp(argv[i], "--rounds")) rounds = static_cast<uint32_t>(std::atoi(argv[i + 1]));
    const std::string ns = "bench-log-" + std::to_string(getpid());
    setenv("ZYRA_ENGINE_NAMESPACE", ns.c_str(), 1);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ns;

    zyra::engine::Engine engine(zyra::engine::EngineConfig{ns, 1000});
    zyra::engine::registerStandardModules(engine, {/*manualMotion=*/true});
    auto* motion = static_cast<CoreMotionModule*>(engine.module(CoreMotionModule::kModuleId));
    std::string why;
    if (engine.start(&why) != zyra::engine::StartResult::Ok) {
        std::fprintf(stderr, "bench_log_cycle: %s\n", why.c_str());
        return 1;
    }
    // A log module of the bench's own: the engine's cycles (which run the
    // registered one) do not sample into its channels.
    auto log = std::make_unique<LogModule>();
    log->attach(engine);
    // Every axis on and jogging.
    command(*motion, 10, 6, std::vector<uint8_t>(17, 0xFF));
    std::vector<uint8_t> jogs(4 + 160 * 128, 0);
    le::putU32(jogs.data(), 128);
    for (uint32_t k = 0; k < 128; ++k) {
        uint8_t* j = jogs.data() + 4 + 160 * k;
        le::putF64(j + 8 + 8, 100.0 + k);
        le::putF64(j + 8 + 16, 1000);
        le::putF64(j + 8 + 24, 1000);
        le::putU32(j + 128, k);
    }
    if (int32_t r = command(*motion, 10, 105, jogs)) std::fprintf(stderr, "jog refused: %d\n", r);
    motion->runCycles(10);

    // 16 channels, 128 axes each: command/feedback position and velocity.
    std::vector<uint8_t> input(272, 0);
    le::putU16(input.data(), 128);
    for (uint16_t a = 0; a < 128; ++a) le::putU16(input.data() + 2 + 2 * a, a);
    le::putU64(input.data() + 264, (1u << 5) | (1u << 6) | (1u << 11) | (1u << 12));
    for (uint32_t ch = 0; ch < 16; ++ch) {
        std::vector<uint8_t> header = channelRecord(ch, 16);
        le::putU32(header.data() + 4, 10);
        le::putU32(header.data() + 8, 272);
        std::vector<uint8_t> path = channelRecord(ch, 4 + 1040);
        std::string d = dir.string(), n = "channel" + std::to_string(ch) + ".csv";
        for (size_t i = 0; i < d.size(); ++i) le::putU16(path.data() + 4 + 2 * i, static_cast<uint8_t>(d[i]));
        for (size_t i = 0; i < n.size(); ++i) le::putU16(path.data() + 524 + 2 * i, static_cast<uint8_t>(n[i]));
        std::vector<uint8_t> options = channelRecord(ch, 44);
        le::putU32(options.data() + 4 + 8, 3600000);  // an hour
        le::putU32(options.data() + 4 + 16, 1);
        le::putU32(options.data() + 4 + 20, 6);
        int32_t r = command(*log, 11, 18, header, input);
        if (!r) r = command(*log, 11, 26, path);
        if (!r) r = command(*log, 11, 24, options);
        if (!r) r = command(*log, 11, 20, channelRecord(ch, 4));
        if (r) {
            std::fprintf(stderr, "bench_log_cycle: channel %u refused: %d\n", ch, r);
            log->detach();
            engine.stop();
            return 1;
        }
    }

    zyra::engine::Machine& machine = engine.machine();
    std::vector<double> base, logged;
    uint64_t counter = 1000000;
    for (uint32_t round = 0; round < rounds; ++round) {
        for (int i = 0; i < 1000; ++i) {
            auto t0 = Clock::now();
            motion->runCycles(1);
            auto t1 = Clock::now();
            {
                std::lock_guard<std::mutex> lock(machine.mutex());
                log->runPhase(zyra::engine::Phase::Sampling,
                              zyra::engine::CycleContext{++counter, machine});
            }
            auto t2 = Clock::now();
            base.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            logged.push_back(std::chrono::duration<double, std::micro>(t2 - t0).count());
        }
        // Let the writer empty the rings before the next round.
        for (int wait = 0; wait < 600; ++wait) {
            bool drained = true;
            for (uint32_t ch = 0; ch < 16 && drained; ++ch) {
                std::vector<uint8_t> status(72, 0);
                command(*log, 11, 22, channelRecord(ch, 4), {}, &status);
                drained = le::getU32(status.data() + 56) == le::getU32(status.data() + 16);
                if (le::getU32(status.data()) == 6) std::fprintf(stderr, "channel %u overflowed\n", ch);
            }
            if (drained) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    for (uint32_t ch = 0; ch < 16; ++ch) command(*log, 11, 21, channelRecord(ch, 4));
    uintmax_t bytes = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir)) bytes += f.file_size();
    log->detach();
    engine.stop();
    std::filesystem::remove_all(dir);

    std::vector<double> added(base.size());
    for (size_t i = 0; i < base.size(); ++i) added[i] = logged[i] - base[i];
    std::printf("engine cycle, 128 axes jogging, %zu cycles; 16 channels x 128 axes x 4 values "
                "(%.1f MB written):\n", base.size(), static_cast<double>(bytes) / 1e6);
    std::printf("  without logging: median %.2f us   p99 %.2f us\n", percentile(base, 0.5),
                percentile(base, 0.99));
    std::printf("  with logging:    median %.2f us   p99 %.2f us   (ratio of medians %.2f)\n",
                percentile(logged, 0.5), percentile(logged, 0.99),
                percentile(logged, 0.5) / percentile(base, 0.5));
    std::printf("  added by logging: median %.2f us   p99 %.2f us   (target < 20 us)\n",
                percentile(added, 0.5), percentile(added, 0.99));
    return 0;
}

// bench_intpl_cycle: what module 10 costs per engine cycle when its axes move
// along paths or play tables, against 128 independent moves in the same run.
//
//   bench_intpl_cycle [--cycles N]
//
// Three runs of N cycles each, the module stepped by hand (no cycle thread),
// one engine, in this order and then once more in reverse (so a drift of the
// machine counts against both): (a) baseline: 128 independent trapezoidal
// moves; (b) the 128 axes in one linear interpolation; (c) 8 multi-axis PVT
// tables of 8 axes each (64 axes, 2048 points per axis, sent in chunks).
// Printed: median and p99 cost of one cycle [us] and the ratio of each
// median to the baseline's. Not a test: run it by hand (bench/run.sh).
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "coremotion/module.h"
#include "engine.h"
#include "le.h"
#include "standard_modules.h"

using zyra::engine::CoreMotionModule;
namespace le = zyra::le;

namespace {

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

int32_t command(CoreMotionModule& m, uint32_t id, const std::vector<uint8_t>& in) {
    zyra::engine::Command c;
    c.request.moduleId = CoreMotionModule::kModuleId;
    c.request.commandId = id;
    c.in = zyra::engine::InBlock{in.data(), static_cast<uint32_t>(in.size())};
    return zyra::engine::dispatch(m, c, false);
}

// A slow trapezoid: the motion outlasts every run.
void putProfile(uint8_t* p) {
    le::putI32(p, 0);
    le::putF64(p + 8, 1.0);
    le::putF64(p + 16, 10.0);
    le::putF64(p + 24, 10.0);
}

// (a) 128 independent moves (99).
int32_t startMoves(CoreMotionModule& m, double sign) {
    std::vector<uint8_t> r(4 + 144 * 128, 0);
    le::putU32(r.data(), 128);
    for (uint32_t k = 0; k < 128; ++k) {
        uint8_t* e = r.data() + 4 + 144 * k;
        putProfile(e + 8);
        le::putU32(e + 128, k);
        le::putF64(e + 136, sign * (1000.0 + k));
    }
    return command(m, 99, r);
}

// (b) one line of 128 axes (100).
int32_t startLine(CoreMotionModule& m, double sign) {
    std::vector<uint8_t> r(136 + 56 * 128, 0);
    putProfile(r.data() + 8);
    le::putU32(r.data() + 128, 128);
    for (uint32_t k = 0; k < 128; ++k) {
        le::putU32(r.data() + 136 + 56 * k, k);
        le::putF64(r.data() + 144 + 56 * k, sign * (1000.0 + k));
    }
    return command(m, 100, r);
}

// (c) 8 tables of 8 axes: begin (133), two chunks of 1024 rows (134), start (135).
int32_t startTables(CoreMotionModule& m, double sign) {
    constexpr uint32_t kPoints = 2048;
    for (uint32_t t = 0; t < 8; ++t) {
        std::vector<uint8_t> header(848, 0);
        le::putU32(header.data(), 8);
        for (uint32_t j = 0; j < 8; ++j) le::putU16(header.data() + 4 + 2 * j, static_cast<uint16_t>(8 * t + j));
        if (int32_t r = command(m, 133, header)) return r;
        for (uint32_t chunk = 0; chunk < 2; ++chunk) {
            std::vector<uint8_t> in(848 + 192 * 1024, 0);
            std::copy(header.begin(), header.end(), in.begin());
            for (uint32_t j = 0; j < 8; ++j) {
                le::putU32(in.data() + 20 + 4 * j, kPoints);
                le::putU32(in.data() + 52 + 4 * j, 1024);
                le::putU32(in.data() + 84 + 4 * j, 1024 * chunk);
                for (uint32_t k = 0; k < 1024; ++k) {
                    const double i = 1024.0 * chunk + k + 1;  // a point every 5 ms
                    uint8_t* row = in.data() + 848 + 192 * k;
                    le::putF64(row + 8 * j, sign * std::sin(i / 100.0) * (j + 1));
                    le::putF64(row + 64 + 8 * j, sign * std::cos(i / 100.0) * (j + 1) * 2.0);
                    le::putF64(row + 128 + 8 * j, 5.0 * i);
                }
            }
            if (int32_t r = command(m, 134, in)) return r;
        }
        if (int32_t r = command(m, 135, header)) return r;
    }
    return 0;
}

void stopAll(CoreMotionModule& m) {
    std::vector<uint8_t> stop(258, 0);
    le::putU16(stop.data(), 128);
    for (uint16_t a = 0; a < 128; ++a) le::putU16(stop.data() + 2 + 2 * a, a);
    command(m, 110, stop);
    m.runCycles(100);
}

// Median and p99 cost [us] of n cycles right after start().
std::vector<double> measure(CoreMotionModule& m, uint32_t n, const std::function<int32_t()>& start) {
    if (int32_t r = start()) {
        std::fprintf(stderr, "bench_intpl_cycle: start refused: %d\n", r);
        std::exit(1);
    }
    m.runCycles(10);
    m.enableTiming(n);
    m.runCycles(n);
    std::vector<double> cost;
    for (const auto& t : m.timing()) cost.push_back(static_cast<double>(t.costNs) / 1000.0);
    stopAll(m);
    return cost;
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t cycles = 5000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--cycles")) cycles = static_cast<uint32_t>(std::atoi(argv[i + 1]));
    }
    const std::string ns = "bench-intpl-" + std::to_string(getpid());
    setenv("ZYRA_ENGINE_NAMESPACE", ns.c_str(), 1);
    zyra::engine::Engine engine(zyra::engine::EngineConfig{ns, 1000});
    zyra::engine::registerStandardModules(engine, {/*manualMotion=*/true});
    auto* module = static_cast<CoreMotionModule*>(engine.module(CoreMotionModule::kModuleId));
    std::string why;
    if (engine.start(&why) != zyra::engine::StartResult::Ok) {
        std::fprintf(stderr, "bench_intpl_cycle: %s\n", why.c_str());
        return 1;
    }
    std::vector<uint8_t> on(17, 0xFF);
    command(*module, 6, on);
    for (uint32_t a = 0; a < 64; ++a) {
        std::vector<uint8_t> create(8, 0);
        le::putU32(create.data(), a);
        le::putU32(create.data() + 4, 2048);
        command(*module, 126, create);
    }
    module->runCycles(2);

    struct Run {
        const char* name;
        std::function<int32_t(double)> start;
        std::vector<double> cost;
    } runs[] = {
        {"128 independent moves (baseline)", [&](double s) { return startMoves(*module, s); }, {}},
        {"128 axes in one linear interpolation", [&](double s) { return startLine(*module, s); }, {}},
        {"8 multi-axis PVT tables (64 axes)", [&](double s) { return startTables(*module, s); }, {}},
    };
    double sign = 1;
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < 3; ++k) {
            Run& r = runs[pass == 0 ? k : 2 - k];
            std::vector<double> c = measure(*module, cycles, [&] { return r.start(sign); });
            r.cost.insert(r.cost.end(), c.begin(), c.end());
            sign = -sign;  // every run starts from where the last left its axes
        }
    }
    const double base = percentile(runs[0].cost, 0.5);
    std::printf("module 10 cycle cost, %u cycles per run, two runs each (interleaved):\n", cycles);
    for (const Run& r : runs) {
        const double med = percentile(r.cost, 0.5);
        std::printf("  %-40s median %7.2f us   p99 %7.2f us   ratio to baseline %.2f\n", r.name, med,
                    percentile(r.cost, 0.99), med / base);
    }
    engine.stop();
    return 0;
}

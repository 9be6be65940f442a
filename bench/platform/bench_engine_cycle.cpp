// bench_engine_cycle: what module 10 costs per engine cycle with 128 axes in
// motion, and how late the engine's cycles start against a plain loop.
//
//   bench_engine_cycle [--cycles N] [--seconds S] [--load-threads K] [--realtime 0|1]
//
// 1. Cost: the module stepped by hand (no cycle thread), 128 axes always
//    moving (trapezoidal, S-curve and jerk-limited moves of a few seconds,
//    restarted when they end, half the axes jogging), N cycles; median, 99th
//    percentile and maximum of one cycle [us] against the 1 ms period.
// 2. Jitter, twice: on a quiet machine, then with K (default 2) threads of
//    this process spinning at normal priority. Each time first the baseline,
//    a plain loop of absolute clock_nanosleep calls on a 1 ms grid (normal
//    priority, no memory locking) for S seconds, then the engine's own cycle
//    thread for S seconds with a device open (so it ticks every period) and
//    the 128 axes jogging. Lateness of each start against the ideal 1 ms grid
//    anchored at the earliest start (so the constant part of the wake-up
//    latency is not counted), the same for both; the ratio engine/baseline
//    of the 99th percentile is what counts. Also the allocations made by the
//    engine's threads while its cycles were timed (none is the goal) and the
//    cycles the engine skipped after a stall ("(skips)": the lateness of a
//    start after skipped cycles counted from the first one it replaced, as
//    the baseline loop's catching up counts it). The engine runs as the
//    executable does (real-time cycle thread when the process may; 0 turns
//    it off).
// Not a test: run it by hand. It runs its engine in-process in a namespace of
// its own and leaves nothing behind.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine.h"
#include "le.h"
#include "coremotion/module.h"
#include "qxdll.h"
#include "standard_modules.h"

using zyra::engine::CoreMotionModule;

// Every allocation of the process is counted, except the main thread's and
// the load threads' (which make none): what is left during the engine's timed
// window is the engine's own threads (cycle, control, device service).
namespace {
std::atomic<uint64_t> g_allocations{0};
thread_local bool t_uncounted = false;
}  // namespace

void* operator new(std::size_t n) {
    if (!t_uncounted) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

uint64_t nowNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000ull + static_cast<uint64_t>(t.tv_nsec);
}

struct Lateness {
    double median = 0, p99 = 0, max = 0;
    size_t n = 0;
};

// starts[k]: when the start of grid point grid[k] happened [ns]; lateness
// against the grid anchored at the earliest start [us].
Lateness lateness(const std::vector<uint64_t>& starts, const std::vector<uint64_t>& grid,
                  double periodNs);

// The baseline: a plain absolute sleep loop on a 1 ms grid for n periods.
Lateness baselineLoop(size_t n) {
    std::vector<uint64_t> starts(n), grid(n);
    uint64_t due = nowNs() + 1000000;
    for (size_t k = 0; k < n; ++k) {
        timespec t{static_cast<time_t>(due / 1000000000ull), static_cast<long>(due % 1000000000ull)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
        }
        starts[k] = nowNs();
        grid[k] = k;
        due += 1000000;
    }
    return lateness(starts, grid, 1e6);
}

// Spinning threads at normal priority while alive.
class Load {
public:
    explicit Load(int threads) {
        for (int i = 0; i < threads; ++i) {
            threads_.emplace_back([this] {
                t_uncounted = true;
                volatile uint64_t x = 0;
                while (!stop_.load(std::memory_order_relaxed)) x = x + 1;
            });
        }
    }
    ~Load() {
        stop_.store(true);
        for (auto& t : threads_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

Lateness lateness(const std::vector<uint64_t>& starts, const std::vector<uint64_t>& grid,
                  double periodNs) {
    Lateness r;
    r.n = starts.size();
    if (starts.empty()) return r;
    double anchor = 1e300;
    for (size_t k = 0; k < starts.size(); ++k) {
        anchor = std::min(anchor, static_cast<double>(starts[k]) -
                                      static_cast<double>(grid[k] - grid[0]) * periodNs);
    }
    std::vector<double> late;
    for (size_t k = 0; k < starts.size(); ++k) {
        late.push_back((static_cast<double>(starts[k]) -
                        static_cast<double>(grid[k] - grid[0]) * periodNs - anchor) / 1000.0);
    }
    r.median = percentile(late, 0.5);
    r.p99 = percentile(late, 0.99);
    r.max = percentile(late, 1.0);
    return r;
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
    int loadThreads = 2;
    bool realtime = true;
    t_uncounted = true;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--load-threads")) loadThreads = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--realtime")) realtime = std::atoi(argv[i + 1]) != 0;
        if (!std::strcmp(argv[i], "--cycles")) cycles = static_cast<uint32_t>(std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
    }
    const std::string ns = "bench-cycle-" + std::to_string(getpid());
    setenv("ZYRA_ENGINE_NAMESPACE", ns.c_str(), 1);

    zyra::engine::EngineConfig config{ns, 1000};
    config.realtime = realtime;
    zyra::engine::Engine engine(config);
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

    // 2. Lateness of the engine's own cycles against the baseline loop.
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

    auto engineCycles = [&](uint64_t* allocations, Lateness* withSkips) {
        module->enableTiming(n);
        const uint64_t before = g_allocations.load();
        module->setManualCycles(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000) + 200));
        module->setManualCycles(true);
        *allocations = g_allocations.load() - before;
        std::vector<CoreMotionModule::CycleTiming> t = module->timing();
        std::vector<uint64_t> starts, grid, served;
        for (const auto& c : t) {
            starts.push_back(c.startNs);
            grid.push_back(c.cycle);
            // A start after skipped cycles is late by the first one it replaced.
            served.push_back(served.empty() ? c.cycle : std::min<uint64_t>(c.cycle, grid[grid.size() - 2] + 1));
        }
        *withSkips = lateness(starts, served, 1e6);
        return lateness(starts, grid, 1e6);
    };
    auto row = [](const char* what, const Lateness& l) {
        std::printf("  %-9s start lateness: median %6.1f us   p99 %7.1f us   max %8.1f us   (%zu starts)\n",
                    what, l.median, l.p99, l.max, l.n);
    };
    std::printf("cycle-start lateness, 1 ms period, %.1f s each, 128 axes jogging in the engine\n"
                "(cycle thread: %s, memory %s):\n",
                seconds, engine.cycleRealtime() ? "SCHED_FIFO" : "normal priority",
                engine.memoryLocked() ? "locked" : "not locked");
    for (int withLoad = 0; withLoad < 2; ++withLoad) {
        std::unique_ptr<Load> load;
        if (withLoad) load = std::make_unique<Load>(loadThreads);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Lateness base = baselineLoop(n);
        uint64_t allocations = 0;
        const uint64_t skippedBefore = engine.skippedCycles();
        Lateness stalls;
        const Lateness eng = engineCycles(&allocations, &stalls);
        const uint64_t skipped = engine.skippedCycles() - skippedBefore;
        if (withLoad) {
            std::printf(" with %d busy threads at normal priority:\n", loadThreads);
        } else {
            std::printf(" quiet:\n");
        }
        row("baseline", base);
        row("engine", eng);
        row("(skips)", stalls);
        std::printf("  engine/baseline p99: %.2f   allocations on the engine's threads: %llu"
                    "   skipped cycles: %llu\n",
                    base.p99 > 0 ? eng.p99 / base.p99 : 0.0,
                    static_cast<unsigned long long>(allocations),
                    static_cast<unsigned long long>(skipped));
    }
    qxdll_CloseDevice(&h, 0);
    engine.stop();
    return 0;
}

/*
 * Cost of the planner on this machine: nanoseconds per plan (fresh moves
 * and overrides from a moving state) and per step, for 128 axes as the
 * engine runs them. Baseline: one cubic evaluation per axis, the least a
 * step can cost, measured in the same run.
 *
 *   bench_planner_cost [plans per type]
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "zyra/motion/plan.h"

using namespace zyra::motion;
using Clock = std::chrono::steady_clock;

namespace {

// Every timed result is stored here, so the compiler cannot drop the timed calls as unused.
volatile double gSink;

double nsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
}

// Velocity lies in 50..1000, acc and dec in 2..32 times velocity, and each jerk in 5..105 times
// its acc or dec. For example, velocity 500 with a draw of 0.5 gives acc 500 * 17 = 8500. Only
// kConstantDec starts at full velocity; every other type starts at 0.
Profile randomProfile(std::mt19937_64& g, int32_t type) {
    std::uniform_real_distribution<double> u(0, 1);
    Profile s;
    s.type = type;
    s.velocity = 50 + 950 * u(g);
    s.acc = s.velocity * (2 + 30 * u(g));
    s.dec = s.velocity * (2 + 30 * u(g));
    s.jerkAcc = s.acc * (5 + 100 * u(g));
    s.jerkDec = s.dec * (5 + 100 * u(g));
    s.jerkAccRatio = u(g);
    s.jerkDecRatio = u(g);
    s.accTimeMilliseconds = 10 + 300 * u(g);
    s.decTimeMilliseconds = 10 + 300 * u(g);
    s.secondVelocity = s.velocity * (0.2 + u(g));
    s.movingAverageTimeMilliseconds = 50 * u(g);
    s.startingVelocity = type == kConstantDec ? s.velocity : 0;
    return s;
}

// Median and 99th percentile; the maximum mostly shows the scheduler.
struct Stats {
    double p50 = 0, p99 = 0, max = 0;
};

// Sorts in place and picks by index. For example, 20000 samples give p50 at index 10000 and p99 at
// index 19800.
Stats summarize(std::vector<double>& ns) {
    Stats s;
    std::sort(ns.begin(), ns.end());
    s.p50 = ns[ns.size() / 2];
    s.p99 = ns[ns.size() * 99 / 100];
    s.max = ns.back();
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    // At least 100 plans per type, 20000 by default. The fixed seed makes the generator's sequence
    // the same on every run.
    const int perType = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    std::mt19937_64 g(42);
    std::uniform_real_distribution<double> u(0, 1);

    std::printf("== plan (fresh moves, distances from a few cycles to seconds), ns per plan\n");
    std::printf("%-6s %10s %10s %10s %10s %10s %10s\n", "type", "median", "p99", "max", "replan", "p99", "max");
    const int32_t types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 15, 19, 20, 21, 22, 23, 24, 25, 32};
    double worstPlan = 0;
    for (int32_t type : types) {
        std::vector<Profile> profiles;
        std::vector<double> targets;
        for (int i = 0; i < perType; ++i) {
            profiles.push_back(randomProfile(g, type));
            // The distance is velocity * 10^(-3..0.5) with a random sign. For example, velocity
            // 500 gives 0.5 units at exponent -3 and about 1581 at exponent 0.5.
            targets.push_back(profiles.back().velocity * std::pow(10.0, -3 + 3.5 * u(g)) * (u(g) < 0.5 ? -1 : 1));
        }
        std::vector<double> fresh, replan;
        fresh.reserve(perType);
        replan.reserve(perType);
        Plan p;
        for (int i = 0; i < perType; ++i) {
            const auto t0 = Clock::now();
            const int32_t rc = p.plan(profiles[i], AxisState{0, 0, 0}, targets[i]);
            fresh.push_back(nsSince(t0));
            gSink = rc;
            // override from the middle of the move: new velocity and target
            if (rc == 0 && type != kConstantDec && type != kParabolicVelocity) {
                const AxisState mid = p.at(p.totalTime() * u(g));
                Profile n = profiles[i];
                n.velocity *= 0.5 + u(g);
                const double target = targets[i] * (0.2 + u(g));
                const auto t1 = Clock::now();
                gSink = p.plan(n, mid, target);
                replan.push_back(nsSince(t1));
            }
        }
        const Stats f = summarize(fresh);
        // Keeps the largest p99 over all types, fresh and replanned, for the 20 us budget line at
        // the end.
        worstPlan = std::max(worstPlan, f.p99);
        if (!replan.empty()) {
            const Stats r = summarize(replan);
            worstPlan = std::max(worstPlan, r.p99);
            std::printf("%-6d %10.0f %10.0f %10.0f %10.0f %10.0f %10.0f\n", type, f.p50, f.p99, f.max, r.p50, r.p99,
                        r.max);
        } else {
            std::printf("%-6d %10.0f %10.0f %10.0f %10s %10s %10s\n", type, f.p50, f.p99, f.max, "-", "-", "-");
        }
    }

    // 128 axes stepped cycle by cycle, each on a long move of a different type.
    constexpr int kAxes = 128;
    std::vector<Plan> axes(kAxes);
    for (int a = 0; a < kAxes; ++a) {
        // Types cycle through the 22-entry list, and each target is 20 * velocity. Any failure
        // aborts, because the step timing needs every axis planned.
        const int32_t type = types[a % (sizeof types / sizeof types[0])];
        Profile s = randomProfile(g, type);
        if (axes[a].plan(s, AxisState{0, 0, 0}, s.velocity * 20) != 0) std::abort();
    }
    const int cycles = 2000;
    // baseline: one cubic per axis and cycle
    std::vector<double> c0(kAxes), c1(kAxes), c2(kAxes), c3(kAxes);
    // The coefficients differ per axis so the loop cannot be folded into one evaluation. The time
    // t advances by 1 ms per cycle.
    for (int a = 0; a < kAxes; ++a) c0[a] = a, c1[a] = 1 + a, c2[a] = 0.5, c3[a] = 1e-3 * a;
    double acc = 0;
    auto t0 = Clock::now();
    for (int k = 1; k <= cycles; ++k) {
        const double t = k * 1e-3;
        for (int a = 0; a < kAxes; ++a) acc += c0[a] + t * (c1[a] + t * (c2[a] + t * c3[a]));
        gSink = acc;
    }
    // The time is divided by 2000 cycles * 128 axes = 256000 evaluations to give ns per axis and
    // cycle.
    const double base = nsSince(t0) / (static_cast<double>(cycles) * kAxes);
    t0 = Clock::now();
    double sum = 0;
    for (int k = 0; k < cycles; ++k) {
        // Summing each step's position into the sink keeps every step call live.
        for (int a = 0; a < kAxes; ++a) sum += axes[a].step().pos;
        gSink = sum;
    }
    const double step = nsSince(t0) / (static_cast<double>(cycles) * kAxes);

    std::printf("\n== step (128 axes, %d cycles)\n", cycles);
    std::printf("baseline (one cubic)   %8.1f ns per axis and cycle\n", base);
    std::printf("Plan::step             %8.1f ns per axis and cycle   (%.1fx baseline)\n", step, step / base);
    // ns per axis * 128 / 1000 gives the microseconds one cycle of all 128 axes costs.
    std::printf("128 axes per cycle     %8.2f us   (budget 50 us)\n", step * kAxes / 1000);
    std::printf("worst p99 plan         %8.2f us   (budget 20 us)\n", worstPlan / 1000);
    return 0;
}

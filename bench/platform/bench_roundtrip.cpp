// Round-trip latency of the device library against a raw baseline, and the
// engine's idle CPU.
//
//   bench_roundtrip [rounds]
//
// (a) raw: two processes (fork) and a shared mapping, request 0 bytes, answer
//     688 bytes, the same spin-then-futex hand-over as the transport;
// (b) qxdll_SendCommand(module 0, command 3, 688-byte out) against a spawned
//     ZYRAEngine;
// (c) that engine's CPU over 5 s without any client [% of one core];
// (d) 16 client processes at once, each with its own device, round trips as
//     in (b), against the same engine;
// then (b) and (d) again against an engine started with ZYRA_SPIN=0 (the
// futex hand-over only, spinning off on both sides): the baseline of the spin
// policy (platform/common/spin.h).
// Stops by itself; the engines it starts are shut down and reaped.
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "os.h"
#include "qxdll.h"
#include "transport.h"

namespace {

using zyra::os::cpuRelax;
using zyra::os::futexWait;
using zyra::os::futexWake;
using zyra::os::monotonicNs;
namespace tp = zyra::transport;

constexpr uint32_t kAnswerSize = 688;
constexpr int kWarmup = 2000;

struct Stats {
    double medianUs;
    double p99Us;
};

Stats summarise(std::vector<uint64_t> ns) {
    std::sort(ns.begin(), ns.end());
    auto at = [&](double q) { return ns[static_cast<size_t>(q * static_cast<double>(ns.size() - 1))] / 1000.0; };
    return Stats{at(0.5), at(0.99)};
}

/* ---- (a) the raw baseline ------------------------------------------------ */

struct alignas(64) RawChannel {
    alignas(64) std::atomic<uint32_t> reqSeq;
    std::atomic<uint32_t> serverSleeping;
    std::atomic<uint32_t> stop;
    alignas(64) std::atomic<uint32_t> ansSeq;
    std::atomic<uint32_t> clientSleeping;
    alignas(64) uint8_t answer[kAnswerSize];
};

void rawServer(RawChannel* ch) {
    uint32_t last = 0;
    bool answered = false;
    while (!ch->stop.load()) {
        uint32_t seq = ch->reqSeq.load(std::memory_order_acquire);
        if (seq == last && answered) {
            uint64_t until = monotonicNs() + tp::kEngineSpinNs;
            for (unsigned n = 0; seq == last; ++n) {
                cpuRelax();
                seq = ch->reqSeq.load(std::memory_order_acquire);
                if ((n & 63) == 63 && monotonicNs() > until) break;
            }
            answered = false;
        }
        if (seq == last) {
            ch->serverSleeping.store(1);
            if (ch->reqSeq.load() == last && !ch->stop.load()) {
                futexWait(&ch->reqSeq, last, tp::kWaitSliceNs);
            }
            ch->serverSleeping.store(0);
            continue;
        }
        last = seq;
        std::memset(ch->answer, 0, kAnswerSize);
        std::memcpy(ch->answer, &seq, sizeof seq);
        ch->ansSeq.store(seq);
        if (ch->clientSleeping.load()) futexWake(&ch->ansSeq);
        answered = true;
    }
}

uint64_t rawRoundTrip(RawChannel* ch, uint32_t seq, uint8_t* out) {
    uint64_t t0 = monotonicNs();
    ch->reqSeq.store(seq);
    if (ch->serverSleeping.load()) futexWake(&ch->reqSeq);
    uint64_t spinUntil = t0 + tp::kClientSpinNs;
    bool done = false;
    for (unsigned n = 1; !done; ++n) {
        cpuRelax();
        done = ch->ansSeq.load(std::memory_order_acquire) == seq;
        if (!done && (n & 63) == 0 && monotonicNs() >= spinUntil) break;
    }
    while (!done) {
        ch->clientSleeping.store(1);
        uint32_t seen = ch->ansSeq.load();
        if (seen != seq) futexWait(&ch->ansSeq, seen, tp::kWaitSliceNs);
        ch->clientSleeping.store(0);
        done = ch->ansSeq.load(std::memory_order_acquire) == seq;
    }
    std::memcpy(out, ch->answer, kAnswerSize);
    return monotonicNs() - t0;
}

bool benchRaw(int rounds, Stats* stats) {
    void* mem = mmap(nullptr, sizeof(RawChannel), PROT_READ | PROT_WRITE,
                     MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) return false;
    auto* ch = new (mem) RawChannel();
    pid_t server = fork();
    if (server < 0) return false;
    if (server == 0) {
        rawServer(ch);
        _exit(0);
    }
    std::vector<uint64_t> samples;
    samples.reserve(static_cast<size_t>(rounds));
    uint8_t out[kAnswerSize];
    uint32_t seq = 0;
    for (int i = 0; i < kWarmup + rounds; ++i) {
        uint64_t ns = rawRoundTrip(ch, ++seq, out);
        if (i >= kWarmup) samples.push_back(ns);
    }
    ch->stop.store(1);
    futexWake(&ch->reqSeq);
    waitpid(server, nullptr, 0);
    munmap(mem, sizeof(RawChannel));
    *stats = summarise(std::move(samples));
    return true;
}

/* ---- (b), (c) against a spawned engine ------------------------------------ */

std::u16string toU16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

bool waitFor(bool (*done)(), int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

pid_t enginePid(const std::string& ns) {
    zyra::os::SharedMemory cb = zyra::os::SharedMemory::open(
        tp::controlBlockName(ns), zyra::os::SharedMemory::Mode::OpenExisting,
        sizeof(tp::ControlBlock), false, nullptr);
    return cb.valid() ? static_cast<const tp::ControlBlock*>(cb.data())->enginePid : 0;
}

double idleCpuPercent(pid_t pid, int seconds) {
    zyra::os::ProcStat a, b;
    if (!zyra::os::readProcStat(pid, &a)) return -1;
    uint64_t t0 = monotonicNs();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    if (!zyra::os::readProcStat(pid, &b)) return -1;
    double cpuS = static_cast<double>(b.cpuTicks - a.cpuTicks) /
                  static_cast<double>(zyra::os::clockTicksPerSecond());
    double wallS = static_cast<double>(monotonicNs() - t0) / 1e9;
    return 100.0 * cpuS / wallS;
}


/* ---- engines and clients ------------------------------------------------- */

/* Starts an engine in a namespace of its own; its pid, or 0. */
pid_t startEngine(const std::string& ns) {
    setenv(tp::kNamespaceVariable, ns.c_str(), 1);
    const std::u16string exe = toU16(ZYRA_ENGINE_EXE);
    if (qxdll_StartProcess(exe.c_str(), 0, u"ZYRAEngine", 0) != 0 ||
        !waitFor([] { return qxdll_IsQxLibRunning(u"ZYRAEngine") == 1; }, 10000)) {
        std::fprintf(stderr, "the engine did not start\n");
        return 0;
    }
    return enginePid(ns);
}

bool stopEngine(pid_t pid) {
    uint64_t ctrl = 0;
    if (qxdll_OpenCtrlChannel(&ctrl, u"ZYRAEngine") == 0) qxdll_Shutdown(&ctrl);
    for (int waited = 0; waited < 10000; waited += 10) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::fprintf(stderr, "the engine did not stop; killed\n");
    return false;
}

/* rounds round trips of module 0, command 3 on a device of its own, after
 * warmup ones; the times [ns] go to samples. False when a call fails.
 * logged: with the API log recording every request and response into a
 * file under /tmp (removed afterwards). */
bool clientRounds(int warmup, int rounds, uint64_t* samples, bool logged = false) {
    uint64_t h = 0;
    if (qxdll_CreateDevice(&h, u"bench", 0, 0) != 0) return false;
    uint8_t out[kAnswerSize];
    bool ok = true;
    const std::string logPath = "/tmp/zyra-bench-apilog-" + std::to_string(getpid()) + ".bin";
    if (logged) {
        std::u16string wide(logPath.begin(), logPath.end());
        std::vector<uint8_t> options(388, 0);
        options[324] = 1;  // module 0: responses too
        ok = qxdll_SetApiLog(h, wide.c_str(), 16u << 20, options.data()) == 0 &&
             qxdll_StartApiLog(h) == 0;
    }
    for (int i = 0; i < warmup + rounds && ok; ++i) {
        uint64_t t0 = monotonicNs();
        ok = qxdll_SendCommand(h, 0, 3, nullptr, 0, out, kAnswerSize, 0, nullptr) == 0;
        if (i >= warmup) samples[i - warmup] = monotonicNs() - t0;
    }
    if (logged) {
        ok = qxdll_StopApiLog(h) == 0 && ok;
        unlink(logPath.c_str());
    }
    qxdll_CloseDevice(&h, 0);
    return ok;
}

/* clients processes at once, each with clientRounds; all their times. */
bool benchClients(int clients, int rounds, Stats* stats) {
    const size_t bytes = sizeof(std::atomic<int>) + sizeof(uint64_t) * size_t(clients) * rounds;
    void* mem = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) return false;
    auto* ready = new (mem) std::atomic<int>(0);
    auto* samples = reinterpret_cast<uint64_t*>(static_cast<uint8_t*>(mem) + sizeof(std::atomic<int>));
    std::vector<pid_t> children;
    for (int c = 0; c < clients; ++c) {
        pid_t child = fork();
        if (child == 0) {
            // Everyone starts together, once every client runs.
            ready->fetch_add(1);
            while (ready->load() < clients) std::this_thread::yield();
            _exit(clientRounds(kWarmup / 10, rounds, samples + size_t(c) * rounds) ? 0 : 1);
        }
        if (child > 0) children.push_back(child);
    }
    bool ok = children.size() == size_t(clients);
    for (pid_t child : children) {
        int status = 0;
        ok = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    if (ok) *stats = summarise(std::vector<uint64_t>(samples, samples + size_t(clients) * rounds));
    munmap(mem, bytes);
    return ok;
}

struct EngineFigures {
    double idleCpu = -1;
    Stats one{};
    Stats logged{};
    Stats many{};
};

/* (b), (c) and (d) against a fresh engine; false on any failure. */
bool benchEngine(const std::string& ns, int rounds, int clients, bool idle, EngineFigures* f) {
    pid_t pid = startEngine(ns);
    if (!pid) return false;
    if (idle) f->idleCpu = idleCpuPercent(pid, 5);  // (c) first: no client has a device yet
    std::vector<uint64_t> samples(static_cast<size_t>(rounds));
    bool ok = clientRounds(kWarmup, rounds, samples.data());
    if (ok) f->one = summarise(samples);
    else std::fprintf(stderr, "round trips of one client failed\n");
    if (ok && idle) {
        if ((ok = clientRounds(kWarmup, rounds, samples.data(), true))) f->logged = summarise(samples);
        else std::fprintf(stderr, "logged round trips failed\n");
    }
    if (ok && !(ok = benchClients(clients, rounds / 4, &f->many)))
        std::fprintf(stderr, "round trips of %d clients failed\n", clients);
    return stopEngine(pid) && ok;
}

}  // namespace

int main(int argc, char** argv) {
    // bench_roundtrip [--raw-only] [rounds]: --raw-only measures the baseline alone.
    bool rawOnly = argc > 1 && std::string(argv[1]) == "--raw-only";
    int argRounds = argc > (rawOnly ? 2 : 1) ? std::atoi(argv[rawOnly ? 2 : 1]) : 20000;
    int rounds = argRounds < 100 ? 100 : argRounds;
    constexpr int kClients = 16;
    // Engines we start are re-parented to us, so we reap them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    Stats raw{};
    if (!benchRaw(rounds, &raw)) {
        std::fprintf(stderr, "raw baseline failed\n");
        return 1;
    }
    std::printf("(a) raw shm round trip (0 B in, %u B out), %d rounds: median %.2f us, p99 %.2f us\n",
                kAnswerSize, rounds, raw.medianUs, raw.p99Us);
    if (rawOnly) return 0;

    const std::string ns = "bench-" + std::to_string(getpid());
    EngineFigures spin, futex;
    if (!benchEngine(ns, rounds, kClients, true, &spin)) return 1;
    setenv("ZYRA_SPIN", "0", 1);  // the engine started next and our clients: futex only
    bool baseline = benchEngine(ns + "-futex", rounds, kClients, false, &futex);
    unsetenv("ZYRA_SPIN");
    if (!baseline) return 1;

    std::printf("(b) qxdll_SendCommand(0, 3, %u B out), %d rounds: median %.2f us, p99 %.2f us\n",
                kAnswerSize, rounds, spin.one.medianUs, spin.one.p99Us);
    std::printf("    ratio to raw: median %.2fx, p99 %.2fx\n", spin.one.medianUs / raw.medianUs,
                spin.one.p99Us / raw.p99Us);
    std::printf("    futex only: median %.2f us, p99 %.2f us\n", futex.one.medianUs,
                futex.one.p99Us);
    std::printf("    with the API log on (request and response recorded): median %.2f us, "
                "p99 %.2f us; ratio to unlogged median %.2fx, p99 %.2fx\n",
                spin.logged.medianUs, spin.logged.p99Us, spin.logged.medianUs / spin.one.medianUs,
                spin.logged.p99Us / spin.one.p99Us);
    std::printf("(c) engine idle CPU over 5 s, no client: %.2f %% of one core\n", spin.idleCpu);
    std::printf("(d) %d clients at once, %d rounds each: median %.2f us, p99 %.2f us\n", kClients,
                rounds / 4, spin.many.medianUs, spin.many.p99Us);
    std::printf("    futex only: median %.2f us, p99 %.2f us; ratio median %.2fx, p99 %.2fx\n",
                futex.many.medianUs, futex.many.p99Us, spin.many.medianUs / futex.many.medianUs,
                spin.many.p99Us / futex.many.p99Us);
    return 0;
}

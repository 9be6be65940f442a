// Module 10's cycle allocates nothing: every allocation of this program is
// counted while the test thread runs the module's cycles by hand, through
// moves of several profile types, jogs (endless and timed), a triggered
// start, a pause and its resume, a wait that ends and a quick stop.
// An executable of its own: it replaces the global operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "coremotion_records.h"
#include "coremotion/module.h"
#include "engine.h"
#include "qxdll.h"
#include "standard_modules.h"
#include "test_engine.h"

namespace {
std::atomic<uint64_t> g_counted{0};
thread_local bool t_counting = false;
}  // namespace

void* operator new(std::size_t n) {
    if (t_counting) g_counted.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace zyra::test {
namespace {

using namespace cm;
using engine::CoreMotionModule;

constexpr QxApiVersion kVersion{3, 6, 0, 0};

TEST(CoreMotionCycle, AllocatesNothing) {
    TestEngine engine("cmalloc");
    engine::registerStandardModules(engine.engine(), {/*manualMotion=*/true});
    auto* module =
        static_cast<CoreMotionModule*>(engine.engine().module(CoreMotionModule::kModuleId));
    ASSERT_TRUE(engine.start());
    uint64_t h = 0;
    int32_t dev = -1;
    ASSERT_EQ(qxdll_CreateDevice(&h, u"alloc test", 1, 0), 0);
    ASSERT_EQ(qxdll_GetDeviceId(h, &dev), 0);
    auto send = [&](uint32_t cmd, const Bytes& in) {
        return qxdll_SendCommand(h, 10, cmd, in.data(), static_cast<uint32_t>(in.size()), nullptr,
                                 0, 0, &kVersion);
    };
    auto cycles = [&](uint32_t n) {
        t_counting = true;
        module->runCycles(n);
        t_counting = false;
    };
    Bytes on(17, 0xFF);
    ASSERT_EQ(send(6, on), 0);
    module->runCycles(1);

    std::vector<PosEntry> moves;
    for (uint32_t a = 0; a < 32; ++a) {
        Prof p = trapezoid(500 + 10 * a, 5000, 5000);
        p.type = static_cast<int32_t>(a % 3 == 2 ? 7 : a % 3);
        p.jerkAcc = p.jerkDec = 100000;
        p.jerkAccRatio = p.jerkDecRatio = 0.5;
        moves.push_back({a, 300.0 + a, p});
    }
    ASSERT_EQ(send(99, posRecord(moves)), 0);
    std::vector<JogEntry> jogs;
    for (uint32_t a = 32; a < 64; ++a) {
        jogs.push_back({a, trapezoid(a % 2 ? -200.0 : 200.0, 2000, 2000), a % 4 == 0 ? 300.0 : 0.0});
    }
    ASSERT_EQ(send(105, jogRecord(jogs)), 0);
    // Axis 64 starts when axis 0 has 100 ms left.
    ASSERT_EQ(send(99, posRecord({{64, 50.0, trapezoid(1000, 10000, 10000)}}, {{0, 0, 100.0}})), 0);
    ASSERT_EQ(send(114, waitRecord({0, 64}, dev)), 0);

    cycles(150);
    ASSERT_EQ(send(112, axisList({1, 2, 3, 33})), 0);
    cycles(300);
    ASSERT_EQ(send(113, axisList({1, 2, 3, 33})), 0);
    cycles(2000);
    int32_t code = -1;
    EXPECT_EQ(qxdll_WaitForDeviceWaitEvent(h, 0, &code), 0);  // the wait ended in a cycle
    std::vector<uint32_t> all;
    for (uint32_t a = 0; a < 128; ++a) all.push_back(a);
    ASSERT_EQ(send(110, axisList(all)), 0);
    cycles(300);

    EXPECT_EQ(g_counted.load(), 0u);
    qxdll_CloseDevice(&h, 0);
}

}  // namespace
}  // namespace zyra::test

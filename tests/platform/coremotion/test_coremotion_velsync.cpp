// Velocity control (81, 84-88) and synchronisation (11-25) of module 10, run
// in-process with manual cycles: records built by hand from the documented
// offsets, the status read from the published image and the acyclic region.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "coremotion_records.h"
#include "coremotion/module.h"
#include "engine.h"
#include "le.h"
#include "qxdll.h"
#include "standard_modules.h"
#include "test_support.h"

namespace zyra::test {
namespace {

using namespace cm;
using engine::CoreMotionModule;

constexpr QxApiVersion kVersion{3, 6, 0, 0};
enum : int32_t { Idle = 0, Pos = 1, Jog = 2, SyncOp = 4, Stop = 6, Velocity = 8 };

// The sync fields of an axis block of the image.
struct SyncView {
    const uint8_t* img;
    int32_t masterAxis() const { return le::getI32(img + 8); }
    int32_t secondMasterAxis() const { return le::getI32(img + 12); }
    int32_t syncMode() const { return le::getI32(img + 176); }
    double syncPhaseOffset() const { return le::getF64(img + 192); }
    double syncGearRatio() const { return le::getF64(img + 200); }
};

/* 6 bytes: master u16, slave u16, use-master-feedback u8, zero. */
Bytes masterSlave(uint16_t master, uint16_t slave) {
    Bytes r(6, 0);
    le::putU16(r.data(), master);
    le::putU16(r.data() + 2, slave);
    return r;
}
/* 144 bytes: a position entry, kind 0 set / 1 add, the phase at 136. */
Bytes phaseRecord(uint32_t axis, double phase, uint32_t kind, const Prof& p) {
    Bytes r(144, 0);
    le::putU32(r.data(), kind);
    putProfile(r.data() + 8, p);
    le::putU32(r.data() + 128, axis);
    le::putF64(r.data() + 136, phase);
    return r;
}
/* 168 bytes (172 with the master at 168): the ratio at 0, a jog entry at 8. */
Bytes gearRecord(uint32_t slave, double ratio, const Prof& p, int32_t master = -1) {
    Bytes r(master < 0 ? 168 : 172, 0);
    le::putF64(r.data(), ratio);
    putProfile(r.data() + 16, p);
    le::putU32(r.data() + 136, slave);
    if (master >= 0) le::putI32(r.data() + 168, master);
    return r;
}
Bytes axisRecord(int32_t v) {
    Bytes r(4, 0);
    le::putI32(r.data(), v);
    return r;
}
/* The packed 12-byte axis-value record: axis at 0, the value at 4. */
Bytes axisValue(int32_t axis, double v) {
    Bytes r(12, 0);
    le::putI32(r.data(), axis);
    le::putF64(r.data() + 4, v);
    return r;
}

class VelSync : public ::testing::Test {
protected:
    void SetUp() override { start(machine()); }
    /* The simulated machine of the fixture's tests. */
    virtual engine::MachineDescription machine() const { return {}; }
    void start(const engine::MachineDescription& desc) {
        ns_ = uniqueNamespace("vs");
        scope_ = std::make_unique<ScopedNamespace>(ns_);
        engine::EngineConfig config{ns_, 1000};
        config.machine = desc;
        engine_ = std::make_unique<engine::Engine>(config);
        engine::registerStandardModules(*engine_, {/*manualMotion=*/true});
        module_ = static_cast<CoreMotionModule*>(engine_->module(CoreMotionModule::kModuleId));
        std::string why;
        ASSERT_EQ(engine::StartResult::Ok, engine_->start(&why)) << why;
        module_->runCycles(1);
        ASSERT_EQ(qxdll_CreateDevice(&h_, u"velsync test", 1, 0), 0);
        ASSERT_EQ(qxdll_RequestStatusChannel(h_, 10, 0, 58416, 4, 1, &channel_, &kVersion), 0);
        void* address = nullptr;
        region_ = qxdll_RtOpenSharedMemory(2, u"ZYRA_CE_AcyclicStatus", &address);
        ASSERT_NE(region_, 0u);
        acyclic_ = static_cast<const uint8_t*>(address);
        Bytes m(17, 0xFF);
        m[16] = 1;
        ASSERT_EQ(send(6, m), 0);
    }
    void TearDown() override {
        if (region_) qxdll_RtCloseHandle(region_);
        if (h_) {
            qxdll_FreeStatusChannelEx(h_, channel_, 1);
            qxdll_CloseDevice(&h_, 0);
        }
        if (engine_) {
            engine_->stop();
            EXPECT_TRUE(shmObjectsOf(ns_).empty());
            removeShmOf(ns_);
        }
        engine_.reset();
        scope_.reset();
    }
    int32_t send(uint32_t cmd, const Bytes& in, uint8_t* out = nullptr, uint32_t outSize = 0) {
        return qxdll_SendCommand(h_, 10, cmd, in.empty() ? nullptr : in.data(),
                                 static_cast<uint32_t>(in.size()), out, outSize, 0, &kVersion);
    }
    const uint8_t* image() {
        const void* data = nullptr;
        EXPECT_EQ(qxdll_GetStatus(h_, channel_, &data, 0, &kVersion), 0);
        return static_cast<const uint8_t*>(data);
    }
    AxisView axis(uint32_t i) { return AxisView{image() + 48 + 456 * i, acyclic_ + 8 + 56 * i}; }
    SyncView sync(uint32_t i) { return SyncView{image() + 48 + 456 * i}; }
    void cycles(uint32_t n) { module_->runCycles(n); }
    template <class Pred>
    uint32_t runUntil(Pred pred, uint32_t limit = 100000) {
        uint32_t n = 0;
        do {
            cycles(1);
            ++n;
        } while (!pred() && n < limit);
        return n;
    }
    void moveTo(uint32_t a, double target) {
        ASSERT_EQ(send(99, posRecord({{a, target, kTrap}})), 0);
        runUntil([&] { return axis(a).opState() == Idle; });
        ASSERT_EQ(axis(a).posCmd(), target);
    }

    const Prof kTrap = trapezoid(1000, 10000, 10000);
    std::string ns_;
    std::unique_ptr<ScopedNamespace> scope_;
    std::unique_ptr<engine::Engine> engine_;
    CoreMotionModule* module_ = nullptr;
    uint64_t h_ = 0;
    int32_t channel_ = -1;
    uint64_t region_ = 0;
    const uint8_t* acyclic_ = nullptr;
};

/* ---- velocity ---- */

TEST_F(VelSync, VelocityReachesItsSpeedInTheProfilesTimeAndStops) {
    // 100 u/s at 1000 u/s^2: 100 cycles of 1 ms.
    ASSERT_EQ(send(81, jogRecord({{3, trapezoid(100, 1000, 1000)}})), 0);
    cycles(99);
    EXPECT_LT(axis(3).velocityCmd(), 100.0);
    EXPECT_EQ(axis(3).opState(), Velocity);
    EXPECT_EQ(axis(3).detailOpState(), 900);
    cycles(1);
    EXPECT_NEAR(axis(3).velocityCmd(), 100.0, 1e-9);
    cycles(50);
    EXPECT_NEAR(axis(3).velocityCmd(), 100.0, 1e-9);
    // A new velocity while running; a position start is refused.
    ASSERT_EQ(send(81, jogRecord({{3, trapezoid(-50, 1000, 1000)}})), 0);
    EXPECT_EQ(send(99, posRecord({{3, 0, kTrap}})), 65557);
    cycles(150);
    EXPECT_NEAR(axis(3).velocityCmd(), -50.0, 1e-9);
    EXPECT_EQ(axis(3).opState(), Velocity);
    // Stop (84) with the profile's deceleration: 50 ms.
    ASSERT_EQ(send(84, axisList({3})), 0);
    EXPECT_EQ(runUntil([&] { return axis(3).opState() == Idle; }), 51u);
    EXPECT_EQ(axis(3).velocityCmd(), 0.0);
}

TEST_F(VelSync, TimedVelocityQuickAndTimedStops) {
    ASSERT_EQ(send(81, jogRecord({{1, trapezoid(100, 1000, 1000), 200}})), 0);
    cycles(150);
    EXPECT_NEAR(axis(1).velocityCmd(), 100.0, 1e-9);
    EXPECT_EQ(runUntil([&] { return axis(1).opState() == Idle; }), 151u);  // 200 ms, then 100 ms down
    // A timed stop (86) is at rest after its time.
    ASSERT_EQ(send(81, jogRecord({{1, trapezoid(100, 1000, 1000)}})), 0);
    cycles(200);
    ASSERT_EQ(send(86, axisValueList({{1, 20.0}})), 0);
    EXPECT_EQ(runUntil([&] { return axis(1).opState() == Idle; }), 21u);
    EXPECT_EQ(send(86, axisValueList({{1, 0.0}})), 65592);
    // A quick stop (85) takes the quick-stop deceleration (100000 u/s^2).
    ASSERT_EQ(send(81, jogRecord({{1, trapezoid(100, 1000, 1000)}})), 0);
    cycles(200);
    ASSERT_EQ(send(85, axisList({1})), 0);
    EXPECT_EQ(runUntil([&] { return axis(1).opState() == Idle; }), 1u);
    EXPECT_EQ(axis(1).velocityCmd(), 0.0);
}

TEST_F(VelSync, MaximumMotorSpeedHoldsTheVelocity) {
    uint8_t out[8] = {};
    ASSERT_EQ(send(88, axisRecord(2), out, 8), 0);
    EXPECT_EQ(le::getF64(out), 5000.0);  // the default
    ASSERT_EQ(send(87, axisValue(2, 40.0)), 0);
    ASSERT_EQ(send(88, axisRecord(2), out, 8), 0);
    EXPECT_EQ(le::getF64(out), 40.0);
    ASSERT_EQ(send(81, jogRecord({{2, trapezoid(-400, 1000, 1000)}})), 0);
    cycles(100);
    EXPECT_NEAR(axis(2).velocityCmd(), -40.0, 1e-9);
    struct Bad { Bytes rec; int32_t code; } bad[] = {
        {axisValue(2, -1.0), 65647}, {axisValue(2, NAN), 65647}, {axisValue(128, 1.0), 65578},
        {axisValue(-1, 1.0), 65578}, {Bytes(11, 0), 1555},
    };
    for (const Bad& b : bad) EXPECT_EQ(send(87, b.rec), b.code);
}

TEST_F(VelSync, VelocityStartsOnlyFromIdleOrVelocity) {
    ASSERT_EQ(send(105, jogRecord({{4, kTrap}})), 0);
    cycles(1);
    EXPECT_EQ(send(81, jogRecord({{4, kTrap}})), 65560);
    EXPECT_EQ(send(81, jogRecord({{5, kTrap}, {5, kTrap}})), 1549);
    EXPECT_EQ(send(81, jogRecord({{200, kTrap}})), 65578);
    Bytes negativeRunTime = jogRecord({{5, kTrap, 1}});
    le::putF64(negativeRunTime.data() + 4 + 136, -1.0);
    EXPECT_EQ(send(81, negativeRunTime), 65591);
    EXPECT_EQ(axis(5).opState(), Idle);
}

/* ---- synchronisation ---- */

TEST_F(VelSync, SlaveFollowsItsMasterAtTheGearRatioEveryCycle) {
    moveTo(0, 3.0);
    moveTo(1, -2.0);
    ASSERT_EQ(send(11, masterSlave(0, 1)), 0);
    cycles(1);
    EXPECT_EQ(axis(1).opState(), SyncOp);
    EXPECT_EQ(axis(1).detailOpState(), 500);
    EXPECT_EQ(sync(1).masterAxis(), 0);
    EXPECT_EQ(sync(1).secondMasterAxis(), -1);
    EXPECT_EQ(sync(1).syncMode(), 1);
    EXPECT_EQ(axis(1).posCmd(), -2.0);  // coupled where it stands
    // A gear shift while the master rests leaves the slave where it is.
    ASSERT_EQ(send(14, gearRecord(1, 2.5, trapezoid(10, 100, 100))), 0);
    cycles(1);
    EXPECT_EQ(axis(1).detailOpState(), 502);
    runUntil([&] { return axis(1).detailOpState() == 500; });
    EXPECT_EQ(sync(1).syncGearRatio(), 2.5);
    EXPECT_NEAR(axis(1).posCmd(), -2.0, 1e-12);
    // Every cycle of a master move: slave = s0 + 2.5 (M - M0).
    ASSERT_EQ(send(99, posRecord({{0, 50.0, trapezoid(200, 2000, 2000)}})), 0);
    uint32_t n = 0;
    do {
        cycles(1);
        ++n;
        const double m = axis(0).posCmd();
        ASSERT_NEAR(axis(1).posCmd(), -2.0 + 2.5 * (m - 3.0), 1e-9) << "cycle " << n;
    } while (axis(0).opState() != Idle && n < 10000);
    EXPECT_NEAR(axis(1).posCmd(), -2.0 + 2.5 * 47.0, 1e-9);
    EXPECT_EQ(axis(1).opState(), SyncOp);
}

TEST_F(VelSync, RelativePhaseAddsToThePhase) {
    ASSERT_EQ(send(11, masterSlave(5, 6)), 0);
    cycles(1);
    ASSERT_EQ(send(13, phaseRecord(6, 10.0, 0, trapezoid(100, 1000, 1000))), 0);
    cycles(1);
    EXPECT_EQ(axis(6).detailOpState(), 501);
    runUntil([&] { return axis(6).detailOpState() == 500; });
    EXPECT_EQ(sync(6).syncPhaseOffset(), 10.0);
    EXPECT_EQ(axis(6).posCmd(), 10.0);
    // Kind 1 adds 4 to the phase; kind 0 again sets it.
    ASSERT_EQ(send(13, phaseRecord(6, 4.0, 1, trapezoid(100, 1000, 1000))), 0);
    runUntil([&] { return axis(6).detailOpState() == 500; });
    EXPECT_EQ(sync(6).syncPhaseOffset(), 14.0);
    EXPECT_EQ(axis(6).posCmd(), 14.0);
    ASSERT_EQ(send(13, phaseRecord(6, 4.0, 0, trapezoid(100, 1000, 1000))), 0);
    runUntil([&] { return axis(6).detailOpState() == 500; });
    EXPECT_EQ(sync(6).syncPhaseOffset(), 4.0);
    // The phase rides on the master's motion.
    moveTo(5, 8.0);
    EXPECT_NEAR(axis(6).posCmd(), 12.0, 1e-12);
    // A gear change during a phase shift is refused, and the other way round.
    ASSERT_EQ(send(13, phaseRecord(6, 1.0, 1, trapezoid(1, 10, 10))), 0);
    EXPECT_EQ(send(14, gearRecord(6, 2.0, kTrap)), 65548);
}

TEST_F(VelSync, CombinedSyncFollowsTheSumOfItsMasters) {
    ASSERT_EQ(send(12, Bytes{2, 0, 3, 0, 4, 0, 0, 0}), 0);
    cycles(1);
    EXPECT_EQ(sync(4).masterAxis(), 2);
    EXPECT_EQ(sync(4).secondMasterAxis(), 3);
    ASSERT_EQ(send(99, posRecord({{2, 5.0, kTrap}, {3, -1.5, kTrap}})), 0);
    uint32_t n = 0;
    do {
        cycles(1);
        ASSERT_NEAR(axis(4).posCmd(), axis(2).posCmd() + axis(3).posCmd(), 1e-12);
    } while ((axis(2).opState() != Idle || axis(3).opState() != Idle) && ++n < 10000);
    EXPECT_NEAR(axis(4).posCmd(), 3.5, 1e-12);
}

TEST_F(VelSync, RefusesWhatACouplingCannotTake) {
    ASSERT_EQ(send(11, masterSlave(0, 1)), 0);
    struct Case { uint32_t cmd; Bytes rec; int32_t code; } cases[] = {
        {11, masterSlave(1, 2), 65553},          // the master is a slave
        {11, masterSlave(2, 0), 65554},          // the slave is a master
        {11, masterSlave(3, 3), 65578},
        {11, masterSlave(4464, 3), 65578},       // 70000 as it travels
        {14, gearRecord(2, 2.0, kTrap), 65575},  // not a slave
        {15, gearRecord(1, 2.0, kTrap, 7), 65550},
        {14, gearRecord(1, INFINITY, kTrap), 65643},
        {13, phaseRecord(2, 1.0, 0, kTrap), 65575},
        {18, axisRecord(0), 65575},
        {17, axisRecord(200), 65578},
        {99, posRecord({{1, 1.0, kTrap}}), 65557},
        {105, jogRecord({{1, kTrap}}), 65559},
        {81, jogRecord({{1, kTrap}}), 65560},
        {13, Bytes(143, 0), 1555},
    };
    for (const Case& c : cases) EXPECT_EQ(send(c.cmd, c.rec), c.code) << "command " << c.cmd;
    // 15 naming the slave's own master passes.
    EXPECT_EQ(send(15, gearRecord(1, 2.0, kTrap, 0)), 0);
}

TEST_F(VelSync, ResolveAndSyncToJogLeaveTheCoupling) {
    ASSERT_EQ(send(11, masterSlave(0, 1)), 0);
    ASSERT_EQ(send(11, masterSlave(0, 2)), 0);
    ASSERT_EQ(send(105, jogRecord({{0, trapezoid(100, 1000, 1000)}})), 0);
    cycles(200);
    EXPECT_NEAR(axis(1).velocityCmd(), 100.0, 1e-6);
    // SyncToJog keeps the slave's velocity; ResolveSync stops it.
    ASSERT_EQ(send(17, axisRecord(1)), 0);
    ASSERT_EQ(send(18, axisRecord(2)), 0);
    cycles(1);
    EXPECT_EQ(axis(1).opState(), Jog);
    EXPECT_EQ(sync(1).masterAxis(), -1);
    EXPECT_NEAR(axis(1).velocityCmd(), 100.0, 1e-6);
    EXPECT_EQ(axis(2).opState(), Stop);
    runUntil([&] { return axis(2).opState() == Idle; });
    EXPECT_EQ(axis(2).velocityCmd(), 0.0);
    EXPECT_EQ(sync(2).syncGearRatio(), 1.0);
    // The servo of a slave drops: the coupling ends.
    ASSERT_EQ(send(11, masterSlave(0, 3)), 0);
    Bytes off = mask({3}, 1);
    ASSERT_EQ(send(6, off), 0);
    cycles(1);
    EXPECT_EQ(axis(3).opState(), Idle);
    EXPECT_EQ(sync(3).masterAxis(), -1);
}

/* ---- sync groups ---- */

Bytes groupRecord(int32_t id, uint16_t master, std::vector<uint16_t> slaves) {
    Bytes r(316, 0);
    le::putI32(r.data(), id);
    uint8_t* g = r.data() + 4;
    le::putU16(g + 0, master);
    le::putU16(g + 2, static_cast<uint16_t>(slaves.size()));
    for (size_t k = 0; k < slaves.size(); ++k) le::putU16(g + 4 + 2 * k, slaves[k]);
    g[258] = 1;                   // servoOnOffSynchronization
    le::putU32(g + 260, 1);       // CatchUp
    le::putU32(g + 264, 3);       // gantryLoopCycleRatio
    le::putF64(g + 272, 1.5);     // maxCatchUpDistance
    le::putF64(g + 280, 2.5);     // catchUpVelocity
    le::putF64(g + 288, 3.5);     // catchUpAcc
    le::putF64(g + 296, 0.25);    // syncErrorTolerance
    return r;
}

TEST_F(VelSync, SyncGroupsAreKeptAsSetAndCoupleTheirSlaves) {
    const Bytes set = groupRecord(63, 10, {11, 12});
    ASSERT_EQ(send(19, set), 0);
    uint8_t out[312] = {};
    ASSERT_EQ(send(20, axisRecord(63), out, sizeof out), 0);
    EXPECT_EQ(Bytes(out, out + 312), Bytes(set.begin() + 4, set.end()));
    uint8_t st[6] = {9, 9, 9, 9, 9, 9};
    ASSERT_EQ(send(24, axisRecord(63), st, 6), 0);
    EXPECT_EQ(Bytes(st, st + 6), (Bytes{0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(send(23, Bytes{63, 0, 0, 0, 7}), 0);  // any non-zero enables
    cycles(1);
    EXPECT_EQ(sync(11).masterAxis(), 10);
    EXPECT_EQ(sync(12).masterAxis(), 10);
    moveTo(10, 2.0);
    EXPECT_EQ(axis(12).posCmd(), 2.0);
    ASSERT_EQ(send(24, axisRecord(63), st, 6), 0);
    EXPECT_EQ(st[0], 1);
    // A slave resolved behind the group's back is a sync error until cleared.
    ASSERT_EQ(send(18, axisRecord(12)), 0);
    ASSERT_EQ(send(24, axisRecord(63), st, 6), 0);
    EXPECT_EQ(st[3], 1);
    ASSERT_EQ(send(23, Bytes{63, 0, 0, 0, 0}), 0);
    ASSERT_EQ(send(25, axisRecord(63)), 0);
    ASSERT_EQ(send(24, axisRecord(63), st, 6), 0);
    EXPECT_EQ(Bytes(st, st + 6), (Bytes{0, 0, 0, 0, 0, 0}));
    cycles(1);
    EXPECT_EQ(sync(11).masterAxis(), -1);
    // Adding and removing members.
    Bytes add(9, 0);
    le::putI32(add.data(), 63);
    le::putI32(add.data() + 4, 13);
    ASSERT_EQ(send(21, add), 0);
    ASSERT_EQ(send(20, axisRecord(63), out, sizeof out), 0);
    EXPECT_EQ(le::getU16(out + 2), 3);
    EXPECT_EQ(le::getU16(out + 8), 13);
    Bytes rm(8, 0);
    le::putI32(rm.data(), 63);
    le::putI32(rm.data() + 4, 11);
    ASSERT_EQ(send(22, rm), 0);
    ASSERT_EQ(send(20, axisRecord(63), out, sizeof out), 0);
    EXPECT_EQ(le::getU16(out + 2), 2);
    EXPECT_EQ(le::getU16(out + 4), 12);
    EXPECT_EQ(le::getU16(out + 6), 13);
    EXPECT_EQ(send(22, rm), 65633);
}

TEST_F(VelSync, SyncGroupChecks) {
    Bytes badStartup = groupRecord(0, 1, {2});
    le::putU32(badStartup.data() + 4 + 260, 2);
    Bytes badCount = groupRecord(0, 1, {2});
    le::putU16(badCount.data() + 4 + 2, 128);
    Bytes badTolerance = groupRecord(0, 1, {2});
    le::putF64(badTolerance.data() + 4 + 296, -1.0);
    struct Case { uint32_t cmd; Bytes rec; int32_t code; } cases[] = {
        {19, groupRecord(64, 1, {2}), 65543},
        {19, groupRecord(-1, 1, {2}), 65543},
        {19, groupRecord(0, 128, {2}), 65636},
        {19, groupRecord(0, 1, {1}), 65637},
        {19, groupRecord(0, 1, {300}), 65637},
        {19, badCount, 65638},
        {19, badStartup, 65634},
        {19, badTolerance, 65634},
        {23, Bytes{5, 0, 0, 0, 1}, 65544},  // no master yet
        {24, axisRecord(64), 65543},
        {25, axisRecord(64), 65543},
        {19, Bytes(315, 0), 1555},
    };
    for (const Case& c : cases) {
        uint8_t out[6] = {};
        EXPECT_EQ(send(c.cmd, c.rec, out, 6), c.code) << "command " << c.cmd;
    }
}


/* ---- homing ---- */

// Axis 0: home switch on at and above 12.5, Z pulses at 1 + 4k, limit
// switches at -40 and 40. Axis 1: nothing around it.
class Homing : public VelSync {
protected:
    engine::MachineDescription machine() const override {
        engine::MachineDescription m;
        auto& w = m.axes[0];
        w.hasHomeSwitch = true;
        w.homeSwitch = 12.5;
        w.zPulseSpacing = 4;
        w.zPulseOffset = 1;
        w.hasPosLimit = w.hasNegLimit = true;
        w.posLimit = 40;
        w.negLimit = -40;
        return m;
    }
    struct HomeView {
        const uint8_t* img;
        int32_t homeState() const { return le::getI32(img + 320); }
        int32_t homeError() const { return le::getI32(img + 324); }
        double homeOffset() const { return le::getF64(img + 328); }
        bool homeSwitch() const { return img[336] != 0; }
        bool homeDone() const { return img[337] != 0; }
        bool homePaused() const { return img[338] != 0; }
    };
    HomeView home(uint32_t i) { return HomeView{image() + 48 + 456 * i}; }
    /* SetHomeParam (45) from the axis's current record (51) with the type,
     * direction (0 positive, 1 negative), shift distance and home position. */
    void homeParam(uint32_t axis, int32_t type, int32_t dir, double shift, double homePos, bool pause = false) {
        Bytes q(204, 0);
        le::putI32(q.data(), static_cast<int32_t>(axis));
        uint8_t rec[204] = {};
        ASSERT_EQ(send(51, q, rec, sizeof rec), 0);
        Bytes r(rec, rec + 204);
        uint8_t* h = r.data() + 4;
        le::putI32(h + 0, type);
        le::putI32(h + 4, dir);
        le::putF64(h + 88, shift);
        h[105] = pause;
        le::putF64(h + 136, homePos);
        uint8_t err[204] = {};
        ASSERT_EQ(send(45, r, err, sizeof err), 0);
    }
};

TEST_F(Homing, EachHomeTypeEndsAtItsReferencePlusTheShift) {
    struct Case {
        int32_t type, dir;
        double from, shift, reference;
        const char* what;
    } cases[] = {
        {0, 0, 3.0, 0.0, 3.0, "CurrentPos"},
        {0, 0, 3.0, 2.0, 3.0, "CurrentPos shifted"},
        {1, 1, 0.0, 0.5, -3.0, "ZPulse, negative"},
        {2, 0, 0.0, 1.0, 12.5, "HS"},
        {2, 0, 20.0, -1.0, 12.5, "HS on at the start"},
        {3, 0, 0.0, 0.0, 12.5, "HSHS"},
        {4, 0, 0.0, 0.25, 13.0, "HSZPulse"},
        {6, 1, 20.0, 0.0, 12.5, "HSOff, negative"},
        {7, 1, 20.0, 0.0, 9.0, "HSOffZPulse, negative"},
        {14, 0, 0.0, -2.0, 40.0, "LS"},
        {14, 1, 0.0, 2.0, -40.0, "LS, negative"},
        {5, 0, 0.0, 0.0, 9.0, "HSReverseZPulse"},
        {9, 0, 0.0, 0.0, 37.0, "LSReverseZPulse"},
        {9, 1, 0.0, 0.0, -39.0, "LSReverseZPulse, negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to plain coordinates, at the start position.
        ASSERT_EQ(send(76, axisValue(0, 0.0)), 0);
        cycles(1);
        const double to = c.from - home(0).homeOffset();
        if (axis(0).posCmd() != to) moveTo(0, to);
        ASSERT_EQ(axis(0).posCmd() + home(0).homeOffset(), c.from);
        homeParam(0, c.type, c.dir, c.shift, 100.0);
        ASSERT_EQ(send(73, axisList({0})), 0);
        cycles(1);
        if (c.type != 0) {
            EXPECT_EQ(axis(0).opState(), 3);
            EXPECT_EQ(axis(0).detailOpState(), 400);
            EXPECT_NE(home(0).homeState(), 0);
            EXPECT_FALSE(home(0).homeDone());
        }
        runUntil([&] { return axis(0).opState() == Idle; }, 200000);
        EXPECT_EQ(axis(0).posCmd(), 100.0);
        EXPECT_DOUBLE_EQ(axis(0).posCmd() + home(0).homeOffset(), c.reference + c.shift);
        EXPECT_TRUE(home(0).homeDone());
        EXPECT_EQ(home(0).homeState(), 0);
        EXPECT_EQ(home(0).homeError(), 0);
    }
}

TEST_F(Homing, LatchesTheHomeData) {
    homeParam(0, 4, 0, 0.0, 0.0);
    ASSERT_EQ(send(73, axisList({0})), 0);
    runUntil([&] { return axis(0).opState() == Idle; });
    std::vector<uint8_t> data(11264, 0xAA);
    ASSERT_EQ(send(80, {}, data.data(), 11264), 0);
    EXPECT_EQ(le::getF64(data.data() + 0), 0.5);    // distHStoZPulse
    EXPECT_EQ(le::getF64(data.data() + 24), 13.0);  // latchedZPulseEncoder
    EXPECT_EQ(le::getF64(data.data() + 40), 12.5);  // latchedHomeSwitchEncoder
    EXPECT_EQ(le::getF64(data.data() + 48), 12.5);  // latchedFirstHomeSwitchEncoder
    EXPECT_EQ(le::getF64(data.data() + 88), 0.0);   // axis 1
    EXPECT_EQ(send(80, {}, data.data(), 11263), 1578);
}

TEST_F(Homing, PausesAfterEachSearchUntilContinue) {
    homeParam(0, 2, 0, 0.0, 0.0, /*pause=*/true);
    EXPECT_EQ(send(74, axisList({0})), 65540);
    EXPECT_EQ(send(75, axisList({0})), 65576);
    ASSERT_EQ(send(73, axisList({0})), 0);
    EXPECT_EQ(send(74, axisList({0})), 65540);  // still searching
    runUntil([&] { return home(0).homePaused() && axis(0).velocityCmd() == 0.0; });
    EXPECT_EQ(home(0).homeState(), 5);  // HSSearchPause
    EXPECT_EQ(axis(0).opState(), 3);
    ASSERT_EQ(send(74, axisList({0})), 0);
    runUntil([&] { return axis(0).opState() == Idle; });
    EXPECT_TRUE(home(0).homeDone());
    EXPECT_EQ(axis(0).posCmd() + home(0).homeOffset(), 12.5);
}

TEST_F(Homing, CancelAndLimitSwitchEndTheRunWithoutHomeDone) {
    homeParam(0, 2, 0, 0.0, 0.0);
    ASSERT_EQ(send(73, axisList({0})), 0);
    cycles(20);
    ASSERT_EQ(send(75, axisList({0})), 0);
    cycles(1);
    EXPECT_EQ(home(0).homeState(), 29);
    runUntil([&] { return axis(0).opState() == Idle; });
    EXPECT_EQ(home(0).homeState(), 0);
    EXPECT_FALSE(home(0).homeDone());
    // Searching away from the home switch runs into the negative limit switch.
    homeParam(0, 2, 1, 0.0, 0.0);
    ASSERT_EQ(send(73, axisList({0})), 0);
    runUntil([&] { return axis(0).opState() == Idle; });
    EXPECT_EQ(home(0).homeError(), 1);
    EXPECT_FALSE(home(0).homeDone());
    EXPECT_LT(axis(0).posCmd(), -40.0);
}

TEST_F(Homing, RefusesWhatTheSimulatedMachineCannotDetect) {
    struct Case { uint32_t axis; int32_t type; int32_t code; } cases[] = {
        {0, 12, 65661}, {0, 13, 65661}, {0, 10, 65663}, {0, 11, 65663}, {0, 15, 65663},
        {0, 16, 65663}, {0, 17, 304},   {0, 20, 304},   {1, 1, 65660},  {1, 2, 65662},
        {1, 4, 65662},  {1, 14, 65663}, {1, 9, 65663},
    };
    for (const Case& c : cases) {
        homeParam(c.axis, c.type, 0, 0.0, 0.0);
        EXPECT_EQ(send(73, axisList({c.axis})), c.code) << "type " << c.type;
    }
    homeParam(1, 0, 0, 0.0, 0.0);
    ASSERT_EQ(send(105, jogRecord({{1, kTrap}})), 0);
    EXPECT_EQ(send(73, axisList({1})), 65557);
}

TEST_F(Homing, SetsPositionsAndTheHomeDoneFlag) {
    moveTo(3, 2.0);
    ASSERT_EQ(send(76, axisValue(3, 7.0)), 0);
    cycles(1);
    EXPECT_EQ(axis(3).posCmd(), 7.0);
    EXPECT_EQ(home(3).homeOffset(), -5.0);
    ASSERT_EQ(send(77, axisValue(3, -1.0)), 0);
    cycles(1);
    EXPECT_EQ(axis(3).actualPos(), -1.0);
    EXPECT_EQ(send(76, axisValue(3, NAN)), 65580);
    EXPECT_EQ(send(76, axisValue(128, 0.0)), 65578);
    Bytes done{3, 0, 0, 0, 2};
    ASSERT_EQ(send(78, done), 0);
    cycles(1);
    EXPECT_TRUE(home(3).homeDone());
    done[4] = 0;
    ASSERT_EQ(send(78, done), 0);
    cycles(1);
    EXPECT_FALSE(home(3).homeDone());
    EXPECT_EQ(send(79, axisValue(3, 0.0)), 0);
    EXPECT_EQ(send(79, axisValue(3, -1.0)), 65644);
    // The limit switches stay where they are in the world.
    ASSERT_EQ(send(76, axisValue(0, -30.0)), 0);
    cycles(1);
    EXPECT_EQ(axis(0).posCmd(), -30.0);
    EXPECT_EQ(image()[48 + 312 + 1], 0);  // negativeLS: the axis is at world 0
}


/* ---- torque ---- */

struct Trq {
    uint32_t axis;
    double torque;
    uint32_t kind = 0;  // 0 plain, 1 ramp cycles, 2 ramp rate
    uint32_t rampCycles = 0;
    double rampRate = 0;
    bool hasMaxSpeed = false;
    double maxSpeed = 0;
};
/* count + 56-byte torque entries. */
Bytes torqueRecord(const std::vector<Trq>& entries) {
    Bytes r(4 + 56 * entries.size(), 0);
    le::putU32(r.data(), static_cast<uint32_t>(entries.size()));
    for (size_t k = 0; k < entries.size(); ++k) {
        const Trq& t = entries[k];
        uint8_t* e = r.data() + 4 + 56 * k;
        le::putU32(e + 0, t.kind);
        le::putU32(e + 8, t.axis);
        le::putF64(e + 16, t.torque);
        le::putU32(e + 24, t.hasMaxSpeed ? 1 : 0);
        le::putF64(e + 32, t.maxSpeed);
        le::putU32(e + 40, t.rampCycles);
        le::putF64(e + 48, t.rampRate);
    }
    return r;
}

// Axis 7: a load of inertia 2 without friction; axis 8: inertia 1 and
// viscous friction 0.5; axis 9: no load. All in torque command mode.
class TorqueControl : public VelSync {
protected:
    engine::MachineDescription machine() const override {
        engine::MachineDescription m;
        m.axes[7].inertia = 2;
        m.axes[8].inertia = 1;
        m.axes[8].viscousFriction = 0.5;
        return m;
    }
    void SetUp() override {
        VelSync::SetUp();
        Bytes mode = mask({7, 8, 9}, 4);
        le::putI32(mode.data() + 16, 2);
        ASSERT_EQ(send(9, mode), 0);
    }
    double torqueCmd(uint32_t i) { return le::getF64(image() + 48 + 456 * i + 104); }
};

TEST_F(TorqueControl, TorqueAcceleratesTheLoadAsTorqueOverInertia) {
    ASSERT_EQ(send(95, torqueRecord({{7, 10.0}})), 0);
    for (uint32_t n = 1; n <= 200; ++n) {
        cycles(1);
        ASSERT_NEAR(axis(7).cmdAcc(), 5.0, 1e-12);
        ASSERT_NEAR(axis(7).velocityCmd(), 5.0 * 0.001 * n, 1e-9) << "cycle " << n;
        ASSERT_NEAR(axis(7).posCmd(), 5.0 * 1e-6 * n * (n + 1) / 2, 1e-9);
    }
    EXPECT_EQ(axis(7).opState(), 10);
    EXPECT_EQ(axis(7).detailOpState(), 1200);
    EXPECT_EQ(torqueCmd(7), 10.0);
    // StopTrq ends it with a stop.
    ASSERT_EQ(send(96, axisList({7})), 0);
    runUntil([&] { return axis(7).opState() == Idle; });
    EXPECT_EQ(axis(7).velocityCmd(), 0.0);
    EXPECT_EQ(send(96, axisList({7})), 65565);
}

TEST_F(TorqueControl, EveryStopEndsTorqueControl) {
    // Stop, quick stop, stop with a deceleration, timed stop and the
    // velocity stops take the torque off and bring the axis to rest.
    const std::pair<uint32_t, Bytes> stops[] = {
        {108, axisList({7})}, {110, axisList({7})}, {109, axisValueList({{7, 100.0}})},
        {111, axisValueList({{7, 50.0}})}, {84, axisList({7})}, {85, axisList({7})},
    };
    for (const auto& [cmd, rec] : stops) {
        ASSERT_EQ(send(95, torqueRecord({{7, 10.0}})), 0);
        cycles(100);
        ASSERT_GT(axis(7).velocityCmd(), 0.4);
        ASSERT_EQ(send(cmd, rec), 0) << cmd;
        const uint64_t n = runUntil([&] { return axis(7).opState() == Idle; });
        EXPECT_EQ(torqueCmd(7), 0.0) << cmd;
        EXPECT_EQ(axis(7).velocityCmd(), 0.0) << cmd;
        if (cmd == 111) {
            EXPECT_NEAR(static_cast<double>(n), 50.0, 1.0);  // at rest after 50 ms
        }
        EXPECT_EQ(send(96, axisList({7})), 65565) << cmd;  // no longer in torque control
    }
}

TEST_F(TorqueControl, FrictionRampsSpeedAndTorqueLimits) {
    // Viscous friction: the velocity settles at torque / friction.
    ASSERT_EQ(send(95, torqueRecord({{8, 1.0}})), 0);
    cycles(30000);
    EXPECT_NEAR(axis(8).velocityCmd(), 2.0, 1e-6);
    // The command's maximum motor speed holds it.
    ASSERT_EQ(send(95, torqueRecord({{8, 1.0, 0, 0, 0, true, 0.5}})), 0);
    cycles(10);
    EXPECT_EQ(axis(8).velocityCmd(), 0.5);
    // A ramp of 10 cycles from 1 to 3; a ramp rate of 1000 %/s back to 1.
    ASSERT_EQ(send(95, torqueRecord({{8, 3.0, 1, 10}})), 0);
    cycles(5);
    EXPECT_NEAR(torqueCmd(8), 2.0, 1e-12);
    cycles(5);
    EXPECT_EQ(torqueCmd(8), 3.0);
    ASSERT_EQ(send(95, torqueRecord({{8, 1.0, 2, 0, 1000.0}})), 0);
    cycles(1);
    EXPECT_NEAR(torqueCmd(8), 2.0, 1e-12);
    // The positive limit holds the torque.
    uint8_t out[8] = {};
    ASSERT_EQ(send(92, axisRecord(8), out, 8), 0);
    EXPECT_EQ(le::getF64(out), 300.0);
    ASSERT_EQ(send(91, axisValue(8, 0.25)), 0);
    ASSERT_EQ(send(92, axisRecord(8), out, 8), 0);
    EXPECT_EQ(le::getF64(out), 0.25);
    ASSERT_EQ(send(95, torqueRecord({{8, 5.0}})), 0);
    cycles(1);
    EXPECT_EQ(torqueCmd(8), 0.25);
    ASSERT_EQ(send(93, axisValue(8, 0.125)), 0);
    ASSERT_EQ(send(95, torqueRecord({{8, -5.0}})), 0);
    cycles(1);
    EXPECT_EQ(torqueCmd(8), -0.125);
}

TEST_F(TorqueControl, Refusals) {
    Trq triggered{7, 1.0};
    Bytes withTrigger = torqueRecord({triggered});
    le::putU32(withTrigger.data() + 4 + 4, 1);
    struct Case { uint32_t cmd; Bytes rec; int32_t code; } cases[] = {
        {95, torqueRecord({{1, 1.0}}), 65573},             // position mode
        {95, torqueRecord({{9, 1.0}}), 65635},             // no load
        {95, torqueRecord({{7, NAN}}), 65646},
        {95, torqueRecord({{7, 1.0, 2, 0, 0.0}}), 65649},
        {95, torqueRecord({{7, 1.0, 0, 0, 0, true, -1}}), 65647},
        {95, torqueRecord({{7, 1.0}, {7, 2.0}}), 1549},
        {95, torqueRecord({{7, 1.0, 3}}), 1555},
        {95, withTrigger, 65593},
        {95, Bytes{1, 0, 0, 0}, 1555},
        {89, axisValue(7, -1.0), 65645},
        {91, axisValue(7, NAN), 65646},
        {89, axisValue(128, 1.0), 65578},
    };
    for (const Case& c : cases) EXPECT_EQ(send(c.cmd, c.rec), c.code) << "command " << c.cmd;
    EXPECT_EQ(axis(7).opState(), Idle);
}

}  // namespace
}  // namespace zyra::test

namespace zyra::test {
namespace {

using namespace cm;

/* ---- control switches (82, 83, 97, 98) ---- */

/* Entries of entrySize bytes with trigger kind 1 at 4 of each, then the
 * 16-byte triggers in entry order. */
Bytes withTriggers(Bytes rec, size_t entrySize, const std::vector<Trig>& triggers) {
    for (size_t k = 0; k < triggers.size(); ++k) {
        le::putU32(rec.data() + 4 + entrySize * k + 4, 1);
        uint8_t t[16] = {};
        le::putI32(t + 0, triggers[k].axis);
        le::putI32(t + 4, triggers[k].type);
        le::putF64(t + 8, triggers[k].value);
        rec.insert(rec.end(), t, t + 16);
    }
    return rec;
}
/* One entry with trigger kind 2, then the 712-byte events block with one event. */
Bytes withEvent(Bytes rec, const Event& ev) {
    le::putU32(rec.data() + 4 + 4, 2);
    Bytes block(712, 0);
    le::putU32(block.data(), 1);
    le::putI32(block.data() + 8 + 0, ev.fn);
    le::putU32(block.data() + 8 + 44, ev.axis);
    le::putF64(block.data() + 8 + 48, ev.value);
    rec.insert(rec.end(), block.begin(), block.end());
    return rec;
}

// Axis 7: inertia 2, no friction; axis 8: inertia 1, viscous friction 0.5;
// the others no load. Every axis starts in position command mode.
class Switches : public TorqueControl {
protected:
    void SetUp() override { VelSync::SetUp(); }
    void setMode(uint32_t a, int32_t mode) {
        Bytes m = mask({a}, 4);
        le::putI32(m.data() + 16, mode);
        ASSERT_EQ(send(9, m), 0);
    }
};

enum : int32_t { Trq = 10 };

TEST_F(Switches, PositionToVelocityOnRemainingDistanceInEntryOrder) {
    // Axis 1 runs to 1000 at 1000 u/s (at speed from 50 to 950) and turns to
    // velocity control with 500 u left; axis 2 (at rest) waits for axis 1 to
    // have 200 u left, which never comes: axis 1's motion has no end now.
    ASSERT_EQ(send(99, posRecord({{1, 1000.0, kTrap}})), 0);
    const Prof to200 = trapezoid(200, 1000, 1000), back = trapezoid(-50, 1000, 1000);
    ASSERT_EQ(send(82, withTriggers(jogRecord({{1, to200}, {2, back}}), 160, {{1, 1, 500.0}, {1, 1, 200.0}})), 0);
    cycles(1);
    EXPECT_EQ(axis(1).opState(), Pos);
    EXPECT_TRUE(axis(1).waitingForTrigger());
    EXPECT_TRUE(axis(2).waitingForTrigger());
    EXPECT_FALSE(axis(2).motionComplete());
    double before = 0;
    runUntil([&] {
        if (axis(1).opState() == Velocity) return true;
        before = axis(1).posCmd();
        return false;
    });
    EXPECT_LT(before, 500.0);
    EXPECT_GE(axis(1).posCmd(), 500.0);
    EXPECT_EQ(axis(1).detailOpState(), 900);
    EXPECT_FALSE(axis(1).waitingForTrigger());
    EXPECT_EQ(axis(2).opState(), Idle);
    // From 1000 u/s down to 200 at 1000 u/s^2: 800 ms, no jump.
    cycles(1);
    EXPECT_NEAR(axis(1).velocityCmd(), 999.0, 1e-9);
    cycles(799);
    EXPECT_NEAR(axis(1).velocityCmd(), 200.0, 1e-9);
    EXPECT_EQ(axis(1).opState(), Velocity);
    EXPECT_TRUE(axis(2).waitingForTrigger());
    // A velocity stop drops it.
    ASSERT_EQ(send(84, axisList({2})), 0);
    cycles(1);
    EXPECT_FALSE(axis(2).waitingForTrigger());
    EXPECT_TRUE(axis(2).motionComplete());
}

TEST_F(Switches, SecondEntryFollowsItsOwnTrigger) {
    // Axis 2 waits at rest for axis 1 to have 200 u left of its move.
    ASSERT_EQ(send(99, posRecord({{1, 1000.0, kTrap}})), 0);
    ASSERT_EQ(send(82, withTriggers(jogRecord({{3, kTrap}, {2, trapezoid(-50, 1000, 1000)}}), 160,
                                    {{3, 0, 0.0}, {1, 1, 200.0}})),
              0);
    runUntil([&] { return axis(2).opState() == Velocity; });
    EXPECT_GE(axis(1).posCmd(), 800.0);
    EXPECT_LT(axis(1).posCmd() - 1000.0 * 0.001, 800.0);
    cycles(50);
    EXPECT_NEAR(axis(2).velocityCmd(), -50.0, 1e-9);
    EXPECT_EQ(axis(3).opState(), Velocity);  // its trigger on itself at rest held at once
}

TEST_F(Switches, PositionToTorqueRampsTheTorqueOnTheLoad) {
    // Axis 7 turns from its move to torque -20 % ramped over 10 cycles with
    // 500 u left: acc = torque / inertia from the move's 1000 u/s on.
    ASSERT_EQ(send(99, posRecord({{7, 1000.0, kTrap}})), 0);
    Bytes rec = torqueRecord({{7, -20.0, 1, 10}});
    ASSERT_EQ(send(97, withTriggers(rec, 56, {{7, 1, 500.0}})), 0);
    runUntil([&] { return axis(7).opState() == Trq; });
    EXPECT_EQ(axis(7).commandMode(), 2);
    EXPECT_EQ(axis(7).detailOpState(), 1200);
    double v = axis(7).velocityCmd();
    EXPECT_EQ(v, 1000.0);
    for (int n = 1; n <= 20; ++n) {
        cycles(1);
        const double torque = -2.0 * std::min(n, 10);
        ASSERT_NEAR(torqueCmd(7), torque, 1e-9) << n;
        ASSERT_NEAR(axis(7).cmdAcc(), torque / 2, 1e-9);
        v += torque / 2 * 0.001;
        ASSERT_NEAR(axis(7).velocityCmd(), v, 1e-9);
    }
}

TEST_F(Switches, TorqueToVelocityOnAnEventAndVelocityToTorque) {
    // Torque 10 % on inertia 2: 5 u/s^2; velocity control (2 u/s) takes over
    // once the axis runs faster than 1.0025 u/s (velocity greater, event input 28).
    setMode(7, 2);
    ASSERT_EQ(send(95, torqueRecord({{7, 10.0}})), 0);
    ASSERT_EQ(send(83, withEvent(jogRecord({{7, trapezoid(2, 10, 10)}}), {28, 7, 1.0025})), 0);
    EXPECT_EQ(runUntil([&] { return axis(7).opState() == Velocity; }), 201u);  // 5 * 0.201 > 1.0025
    EXPECT_EQ(axis(7).commandMode(), 0);
    EXPECT_EQ(torqueCmd(7), 0.0);
    EXPECT_NEAR(axis(7).velocityCmd(), 1.005, 1e-9);
    // From there on at most 10 u/s^2 (the planner fits its phases to whole
    // cycles, so the speed reached is 2 to a few 1e-9).
    cycles(1);
    EXPECT_GT(axis(7).velocityCmd(), 1.005);
    EXPECT_LE(axis(7).velocityCmd(), 1.015 + 1e-12);
    cycles(200);
    EXPECT_NEAR(axis(7).velocityCmd(), 2.0, 1e-6);
    // Back to torque once past position 2 (position greater, input 25): the
    // load with friction from 2 u/s: acc = (torque - 0.5 vel) / 1 on axis 8.
    ASSERT_EQ(send(81, jogRecord({{8, trapezoid(2, 10, 10)}})), 0);
    ASSERT_EQ(send(98, withEvent(torqueRecord({{8, 3.0}}), {25, 8, 2.0})), 0);
    runUntil([&] { return axis(8).opState() == Trq; });
    EXPECT_GT(axis(8).posCmd(), 2.0);
    const double v0 = axis(8).velocityCmd();
    cycles(1);
    EXPECT_NEAR(axis(8).cmdAcc(), 3.0 - 0.5 * v0, 1e-9);
    EXPECT_EQ(axis(8).commandMode(), 2);
}

TEST_F(Switches, VelocityAndTorqueControlEndInAPositionMove) {
    // Axis 4 runs at 100 u/s; past position 50 (position greater, input 25)
    // a move to 200 takes it over from its speed, with no jump, and ends
    // there as any move does.
    ASSERT_EQ(send(81, jogRecord({{4, trapezoid(100, 1000, 1000)}})), 0);
    ASSERT_EQ(send(103, posRecordWithEvents({{4, 200.0, trapezoid(100, 1000, 1000)}}, {{25, 4, 50.0}})), 0);
    cycles(1);
    EXPECT_EQ(axis(4).opState(), Velocity);
    EXPECT_TRUE(axis(4).waitingForTrigger());
    runUntil([&] { return axis(4).opState() == Pos; });
    EXPECT_GT(axis(4).posCmd(), 50.0);
    EXPECT_FALSE(axis(4).waitingForTrigger());
    EXPECT_EQ(axis(4).detailOpState(), 200);
    EXPECT_NEAR(axis(4).velocityCmd(), 100.0, 1e-9);
    runUntil([&] { return axis(4).motionComplete(); });
    EXPECT_NEAR(axis(4).posCmd(), 200.0, 1e-9);

    // Axis 7 in torque control (5 u/s^2) moves 10 u on from where it is once
    // faster than 1 u/s (velocity greater, input 28); torque is off then.
    setMode(7, 2);
    ASSERT_EQ(send(95, torqueRecord({{7, 10.0}})), 0);
    ASSERT_EQ(send(104, posRecordWithEvents({{7, 10.0, trapezoid(2, 10, 10), 1}}, {{28, 7, 1.0}})), 0);
    runUntil([&] { return axis(7).opState() == Pos; });
    const double at = axis(7).posCmd();
    EXPECT_EQ(axis(7).commandMode(), 0);
    EXPECT_EQ(torqueCmd(7), 0.0);
    runUntil([&] { return axis(7).motionComplete(); });
    EXPECT_NEAR(axis(7).posCmd(), at + 10.0, 1e-9);

    // What they refuse: the wrong operation or command mode, no trigger.
    ASSERT_EQ(send(99, posRecord({{5, 1000.0, kTrap}})), 0);  // axis 5 in Pos
    const Event past{25, 1, 0.0};
    EXPECT_EQ(send(103, posRecordWithEvents({{5, 0.0, kTrap}}, {past})), 65560);
    EXPECT_EQ(send(104, posRecordWithEvents({{1, 0.0, kTrap}}, {past})), 65573);
    EXPECT_EQ(send(104, posRecord({{1, 0.0, kTrap}})), 65593);
}

TEST_F(Switches, RefusalsArmNothing) {
    ASSERT_EQ(send(81, jogRecord({{4, kTrap}})), 0);  // axis 4 in Velocity
    ASSERT_EQ(send(99, posRecord({{5, 1000.0, kTrap}})), 0);  // axis 5 in Pos
    setMode(6, 2);
    const Trig t{0, 1, 0.0};
    Bytes kind1 = jogRecord({{1, kTrap, 100}});
    Bytes entrySizeOff = torqueRecord({{7, 1.0}});
    le::putU32(entrySizeOff.data() + 8, 1);  // trigger kind 1, no trigger record
    struct Case { uint32_t cmd; Bytes rec; int32_t code; } cases[] = {
        {82, jogRecord({{1, kTrap}}), 65593},                                     // no trigger
        {82, withTriggers(jogRecord({{6, kTrap}}), 160, {t}), 65571},             // torque mode
        {83, withTriggers(jogRecord({{1, kTrap}}), 160, {t}), 65573},             // position mode
        {82, withTriggers(jogRecord({{4, kTrap}}), 160, {t}), 65557},             // in Velocity
        {98, withTriggers(torqueRecord({{5, 1.0}}), 56, {t}), 65560},             // in Pos
        {97, withTriggers(torqueRecord({{1, 1.0}}), 56, {t}), 65635},             // no load
        {97, withTriggers(torqueRecord({{7, NAN}}), 56, {t}), 65646},
        {97, withTriggers(torqueRecord({{7, 1.0, 2}}), 56, {t}), 65649},
        {82, withTriggers(jogRecord({{1, kTrap}}), 160, {{0, 9, 0.0}}), 65593},
        {82, withTriggers(jogRecord({{1, kTrap}}), 160, {{200, 1, 0.0}}), 65594},
        {82, withTriggers(jogRecord({{1, kTrap}, {1, kTrap}}), 160, {t, t}), 1549},
        {82, withTriggers(kind1, 160, {t}), 1555},                                // timed entry
        {97, entrySizeOff, 1555},
        {82, withTriggers(jogRecord({{1, trapezoid(100, -1, 10)}}), 160, {t}), 65604},  // acc < 0
    };
    for (const Case& c : cases) EXPECT_EQ(send(c.cmd, c.rec), c.code) << "command " << c.cmd;
    cycles(1);
    for (uint32_t a : {1u, 4u, 5u, 6u, 7u}) EXPECT_FALSE(axis(a).waitingForTrigger()) << a;
}

}  // namespace
}  // namespace zyra::test

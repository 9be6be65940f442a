// Module 10's parameter store end to end: the engine run in-process, reached
// through the native client's Config. Defaults, round trips of every set/get
// pair, the checks answered 65536 with the refused fields marked, and the
// parameters that act on the simulated axes: soft limits, limit switches of
// the machine description, in-position windows and encoder counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "coremotion_records.h"
#include "coremotion/module.h"
#include "engine.h"
#include "qxdll.h"
#include "standard_modules.h"
#include "test_support.h"
#include "zyraApi/Config.h"
#include "zyraApi/CoreMotion.h"

namespace zyra::test {
namespace {

using namespace cm;
using engine::CoreMotionModule;
using C = zyraApi::Config;

constexpr QxApiVersion kVersion{3, 6, 0, 0};

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// An engine with manual cycles and the given machine, a device and a client.
class ParamsEngine : public ::testing::Test {
protected:
    // Sets up in a fixed order: a unique namespace, then an engine given that namespace and the
    // machine description, then the standard modules with manual motion, so the axes only advance
    // when runCycles is called. The engine is started and one cycle is run before the device and
    // the CoreMotion client are created. Each ASSERT returns from start at once, which leaves
    // later members null.
    void start(const engine::MachineDescription& machine = {}) {
        ns_ = uniqueNamespace("prm");
        scope_ = std::make_unique<ScopedNamespace>(ns_);
        engine::EngineConfig config{ns_, 1000};
        config.machine = machine;
        engine_ = std::make_unique<engine::Engine>(config);
        engine::registerStandardModules(*engine_, {/*manualMotion=*/true});
        module_ = static_cast<CoreMotionModule*>(engine_->module(CoreMotionModule::kModuleId));
        std::string why;
        ASSERT_EQ(engine::StartResult::Ok, engine_->start(&why)) << why;
        module_->runCycles(1);
        ASSERT_EQ(qxdll_CreateDevice(&h_, u"params test", 1, 0), 0);
        core_ = std::make_unique<zyraApi::CoreMotion>();
        ASSERT_TRUE(core_->IsDeviceValid());
        status_ = std::make_unique<zyraApi::CoreMotionStatus>();
    }
    // Tears down in reverse order: the client first, then the device, then the engine. After the
    // engine stops, its namespace must hold no shared-memory objects, and anything left is removed
    // anyway. Members are reset and h_ is zeroed, so calling stop twice is harmless; TearDown
    // relies on this after a test has already called stop.
    void stop() {
        core_.reset();
        if (h_) qxdll_CloseDevice(&h_, 0);
        h_ = 0;
        if (engine_) {
            engine_->stop();
            EXPECT_TRUE(shmObjectsOf(ns_).empty());
            removeShmOf(ns_);
        }
        engine_.reset();
        scope_.reset();
    }
    void TearDown() override { stop(); }

    // Dereferences core_, so only valid between start and stop.
    C& config() { return *core_->config; }
    // Sends a raw command to module 10 with kVersion and returns the engine's code: 0 for success,
    // and 65536 or 65578 in the tests below. out and outSize may be left empty for commands that
    // answer nothing.
    int32_t send(uint32_t cmd, const Bytes& in, void* out = nullptr, uint32_t outSize = 0) {
        return qxdll_SendCommand(h_, 10, cmd, in.data(), static_cast<uint32_t>(in.size()), out, outSize, 0,
                                 &kVersion);
    }
    // The ASSERT only leaves this helper, so a refused servo-on does not stop the calling test by
    // itself.
    void servoOn(uint32_t axis) {
        Bytes on = mask({axis}, 1);
        on[16] = 1;
        ASSERT_EQ(0, send(6, on));
    }
    // Fetches the whole status record on every call and returns a reference into status_, so every
    // reference a test holds, such as s, back or off, shows the latest fetch. Read its fields
    // before calling status() again.
    const zyraApi::CoreMotionAxisStatus& status(uint32_t axis) {
        EXPECT_EQ(0, core_->GetStatus(status_.get()));
        return status_->axesStatus[axis];
    }

    std::string ns_;
    std::unique_ptr<ScopedNamespace> scope_;
    std::unique_ptr<engine::Engine> engine_;
    // Not owned; points into engine_ and becomes dangling once engine_ is reset.
    CoreMotionModule* module_ = nullptr;
    // 0 means no device is open; stop checks it before closing.
    uint64_t h_ = 0;
    std::unique_ptr<zyraApi::CoreMotion> core_;
    std::unique_ptr<zyraApi::CoreMotionStatus> status_;
};

TEST_F(ParamsEngine, StartsWithItsDefaultsAndTheyPassItsOwnChecks) {
    start();
    auto defaults = std::make_unique<C::SystemParam>();
    auto current = std::make_unique<C::SystemParam>();
    ASSERT_EQ(0, config().GetDefaultParam(defaults.get()));
    ASSERT_EQ(0, config().GetParam(current.get()));
    // A few defaults, spot-checked at both ends of the axis range (0 and 127) and in the middle.
    EXPECT_EQ(1e-6, defaults->feedbackParam[0].inPosWidth);
    EXPECT_EQ(100000.0, defaults->motionParam[127].quickStopDec);
    EXPECT_EQ(10000.0, defaults->limitParam[5].lsDec);
    EXPECT_EQ(100000.0, defaults->emergencyStopParam.eStopDec[64]);
    auto ax = std::make_unique<C::AxisParam>();
    ASSERT_EQ(0, config().GetDefaultAxisParam(ax.get()));
    EXPECT_EQ(1.0, ax->gearRatioNumerator[9]);
    EXPECT_EQ(1.0, ax->axisUnit[9]);
    // The defaults go back in unchanged.
    auto error = std::make_unique<C::SystemParam>();
    // Both setters returning 0 shows the defaults pass the engine's own checks; SetAxisParam takes
    // nullptr where it needs no error record.
    EXPECT_EQ(0, config().SetParam(defaults.get(), error.get()));
    EXPECT_EQ(0, config().SetAxisParam(ax.get(), nullptr));
    // Current and default are the same file.
    const std::string a = "/tmp/" + ns_ + "-a.xml", b = "/tmp/" + ns_ + "-b.xml";
    ASSERT_EQ(0, config().Export(a.c_str(), defaults.get()));
    ASSERT_EQ(0, config().Export(b.c_str(), current.get()));
    // Byte-for-byte equality of the two exports shows the current parameters equal the defaults
    // right after start.
    EXPECT_EQ(readFile(a), readFile(b));
    std::remove(a.c_str());
    std::remove(b.c_str());
}

// Every set/get pair gives back what was set, field for field (compared as
// the parameter file of the axis).
TEST_F(ParamsEngine, EverySetGetPairRoundTrips) {
    start();
    auto sys = std::make_unique<C::SystemParam>();
    auto ax = std::make_unique<C::AxisParam>();
    ASSERT_EQ(0, config().GetParam(sys.get()));
    ASSERT_EQ(0, config().GetAxisParam(ax.get()));
    // Every field below is changed on this one axis, so an export restricted to it captures
    // exactly what was set.
    const int axis = 9;
    C::FeedbackParam& f = sys->feedbackParam[axis];
    // The comma operator lets several fields be assigned on one line; each assignment is
    // independent.
    f.inPosWidth = 0.5, f.inPosWidth5 = 2, f.posSetWidth = 0.25, f.delayedPosSetMilliseconds = 3;
    f.velocityMonitorSource = C::VelocityMonitorSource::CalculateFromPositionFeedback;
    C::HomeParam& h = sys->homeParam[axis];
    h.homeType = C::HomeType::HSZPulse, h.homeShiftDistance = -4, h.multipleZPulse = 3, h.pauseMode = 1;
    h.homePosition = -10, h.clearHomeDoneOnCommStop = 1;
    C::LimitParam& l = sys->limitParam[axis];
    l.lsType = C::LimitSwitchType::SeparatePositiveLSNegativeLS, l.positiveLSType = C::LimitSwitchType::Dec;
    l.softLimitType = C::LimitSwitchType::ServoOff, l.softLimitPositivePos = 100, l.softLimitNegativePos = -50;
    l.nearNegativeLSBit = 7, l.lsSlowDec = 55, l.lsDirection = C::LimitSwitchDirection::Reverse;
    C::MotionParam& m = sys->motionParam[axis];
    m.quickStopDec = 5000, m.linearIntplOverrideSmoothPercent = 40, m.enableGlobalMinVelocity = 1;
    m.linearIntplProfileCalcMode = C::LinearIntplProfileCalcMode::MatchSlowestAxis;
    C::AlarmParam& a = sys->alarmParam[axis];
    a.followingErrorMoving = 3, a.velocityFollowingErrorType = C::VelocityFollowingErrorAlarmType::Warning;
    a.servoOnFollowingError = -2;
    C::SyncParam& s = sys->syncParam[axis];
    s.inSyncWidth = 12, s.syncGain = 0.75, s.slaveDesyncType = C::SlaveDesyncType::ResolveSync, s.matchPos = 1;
    sys->flightRecorderParam.collectAxisFlightRecorderData[axis] = 1;
    sys->emergencyStopParam.eStopDec[axis] = 2500;
    ax->axisCommandMode[axis] = zyraApi::AxisCommandMode::Velocity;
    ax->gearRatioNumerator[axis] = 3, ax->gearRatioDenominator[axis] = 4, ax->singleTurnMode[axis] = 1;
    ax->singleTurnEncoderCount[axis] = 8192, ax->axisUnit[axis] = 0.001, ax->axisPolarity[axis] = 1;
    ax->absoluteEncoderHomeOffset[axis] = -1.5, ax->encoderRangeHigh[axis] = 99;

    // Builds the reference text by exporting the locally edited records for this axis, before
    // anything reaches the engine.
    auto expected = [&](const char* tag) {
        const std::string path = "/tmp/" + ns_ + "-" + tag + ".xml";
        EXPECT_EQ(0, config().Export(path.c_str(), sys.get(), ax.get(), axis));
        std::string text = readFile(path);
        std::remove(path.c_str());
        return text;
    };
    // Reads fresh copies back from the engine and exports the same axis, so equal text means every
    // field was stored and returned unchanged.
    auto got = [&](const char* tag) {
        auto gs = std::make_unique<C::SystemParam>();
        auto ga = std::make_unique<C::AxisParam>();
        EXPECT_EQ(0, config().GetParam(gs.get()));
        EXPECT_EQ(0, config().GetAxisParam(ga.get()));
        const std::string path = "/tmp/" + ns_ + "-got-" + tag + ".xml";
        EXPECT_EQ(0, config().Export(path.c_str(), gs.get(), ga.get(), axis));
        std::string text = readFile(path);
        std::remove(path.c_str());
        return text;
    };
    // Captured before any setter runs; the per-axis setters further down change values, so the
    // comparison at 188 must come first.
    const std::string want = expected("want");

    // The group setters and getters.
    ASSERT_EQ(0, config().SetFeedbackParam(axis, &f));
    ASSERT_EQ(0, config().SetHomeParam(axis, &h));
    ASSERT_EQ(0, config().SetLimitParam(axis, &l));
    ASSERT_EQ(0, config().SetMotionParam(axis, &m));
    ASSERT_EQ(0, config().SetAlarmParam(axis, &a));
    ASSERT_EQ(0, config().SetSyncParam(axis, &s));
    ASSERT_EQ(0, config().SetParam(axis, sys.get(), nullptr));  // the slice: flag and eStopDec
    // This overload writes only this axis's slice of the axis record.
    ASSERT_EQ(0, config().SetAxisParam(axis, ax.get(), nullptr));
    EXPECT_EQ(want, got("groups"));
    C::LimitParam back;
    ASSERT_EQ(0, config().GetLimitParam(axis, &back));
    EXPECT_EQ(100.0, back.softLimitPositivePos);
    EXPECT_EQ(C::LimitSwitchType::Dec, back.positiveLSType);
    auto slice = std::make_unique<C::SystemParam>();
    ASSERT_EQ(0, config().GetParam(axis, slice.get()));
    EXPECT_EQ(2500.0, slice->emergencyStopParam.eStopDec[axis]);
    EXPECT_EQ(0.75, slice->syncParam[axis].syncGain);

    // The per-axis settings.
    ASSERT_EQ(0, config().SetGearRatio(axis, 5, 6));
    // The count is kept even with single turn off, since the getter returns 100.
    ASSERT_EQ(0, config().SetSingleTurn(axis, false, 100));
    ASSERT_EQ(0, config().SetMovingAverageProfileTime(axis, 12.5));
    ASSERT_EQ(0, config().SetAxisUnit(axis, 0.5));
    ASSERT_EQ(0, config().SetVelocityFeedforwardGain(axis, 0.9));
    ASSERT_EQ(0, config().SetAxisPolarity(axis, 0));
    ASSERT_EQ(0, config().SetAbsoluteEncoderMode(axis, true));
    ASSERT_EQ(0, config().SetAbsoluteEncoderHomeOffset(axis, 7.25));
    // The starting values, on=true and polarity=9, differ from the expected results, so each
    // getter must really write its output.
    double n = 0, d = 0, v = 0;
    bool on = true;
    uint32_t count = 0;
    int32_t polarity = 9;
    ASSERT_EQ(0, config().GetGearRatio(axis, &n, &d));
    EXPECT_EQ(5.0, n);
    EXPECT_EQ(6.0, d);
    ASSERT_EQ(0, config().GetSingleTurn(axis, &on, &count));
    EXPECT_FALSE(on);
    EXPECT_EQ(100u, count);
    ASSERT_EQ(0, config().GetMovingAverageProfileTime(axis, &v));
    EXPECT_EQ(12.5, v);
    ASSERT_EQ(0, config().GetAxisUnit(axis, &v));
    EXPECT_EQ(0.5, v);
    ASSERT_EQ(0, config().GetVelocityFeedforwardGain(axis, &v));
    EXPECT_EQ(0.9, v);
    ASSERT_EQ(0, config().GetAxisPolarity(axis, &polarity));
    EXPECT_EQ(0, polarity);
    ASSERT_EQ(0, config().GetAbsoluteEncoderMode(axis, &on));
    EXPECT_TRUE(on);
    ASSERT_EQ(0, config().GetAbsoluteEncoderHomeOffset(axis, &v));
    EXPECT_EQ(7.25, v);
    // A per-axis setter shows up in the full records too: the moving-average time set at 201 lands
    // in motionParam's globalMovingAverageProfileTimeMilliseconds.
    auto all = std::make_unique<C::AxisParam>();
    ASSERT_EQ(0, config().GetAxisParam(all.get()));
    EXPECT_EQ(0.5, all->axisUnit[axis]);
    auto motion = std::make_unique<C::SystemParam>();
    ASSERT_EQ(0, config().GetParam(motion.get()));
    EXPECT_EQ(12.5, motion->motionParam[axis].globalMovingAverageProfileTimeMilliseconds);

    // The system-wide records.
    C::FlightRecorderParam fr;
    fr.enableFlightRecorder = 1;
    fr.collectAxisFlightRecorderData[3] = 1;
    ASSERT_EQ(0, config().SetFlightRecorderParam(&fr));
    C::FlightRecorderParam frBack;
    ASSERT_EQ(0, config().GetFlightRecorderParam(&frBack));
    EXPECT_EQ(1, frBack.enableFlightRecorder);
    EXPECT_EQ(1, frBack.collectAxisFlightRecorderData[3]);
    auto es = std::make_unique<C::EmergencyStopParam>();
    ASSERT_EQ(0, config().GetEmergencyStopParam(es.get()));
    es->eStopSignalSource = C::EStopSignalSource::UserMemory;
    es->eStopStatusSignalByteAddress = 4000;
    es->eStopDec[1] = 123;
    ASSERT_EQ(0, config().SetEmergencyStopParam(es.get()));
    auto esBack = std::make_unique<C::EmergencyStopParam>();
    ASSERT_EQ(0, config().GetEmergencyStopParam(esBack.get()));
    EXPECT_EQ(C::EStopSignalSource::UserMemory, esBack->eStopSignalSource);
    EXPECT_EQ(4000u, esBack->eStopStatusSignalByteAddress);
    EXPECT_EQ(123.0, esBack->eStopDec[1]);
    // Only the return code is checked for the recorder path.
    EXPECT_EQ(0, config().SetFlightRecorderPath("/tmp/recorder"));
}

// A refused value: 65536, the field marked in the error record, nothing
// stored (the whole record is refused).
TEST_F(ParamsEngine, RefusedValuesAreMarkedAndNothingChanges) {
    start();
    C::LimitParam l;
    ASSERT_EQ(0, config().GetLimitParam(4, &l));
    // One valid change (77) and one invalid change (-1) go in one record. The engine marks only
    // the bad field with 1.0, stores neither, and leaves the soft limit at 0 and lsDec at its
    // default of 10000.
    l.softLimitPositivePos = 77;
    l.lsDec = -1;
    C::LimitParam error;
    EXPECT_EQ(65536, config().SetLimitParam(4, &l, &error));
    EXPECT_EQ(1.0, error.lsDec);
    EXPECT_EQ(0.0, error.softLimitPositivePos);
    EXPECT_EQ(0.0, error.lsSlowDec);
    C::LimitParam stored;
    ASSERT_EQ(0, config().GetLimitParam(4, &stored));
    EXPECT_EQ(0.0, stored.softLimitPositivePos);
    EXPECT_EQ(10000.0, stored.lsDec);

    // Soft limits the wrong way round.
    l.lsDec = 1;
    l.softLimitType = C::LimitSwitchType::Dec;
    l.softLimitPositivePos = -5;
    l.softLimitNegativePos = 5;
    EXPECT_EQ(65536, config().SetLimitParam(4, &l, &error));
    EXPECT_EQ(1.0, error.softLimitPositivePos);
    EXPECT_EQ(1.0, error.softLimitNegativePos);

    // A default FeedbackParam with a NaN width is refused; only that field is marked.
    C::FeedbackParam f;
    f.inPosWidth = std::nan("");
    C::FeedbackParam fe;
    EXPECT_EQ(65536, config().SetFeedbackParam(0, &f, &fe));
    EXPECT_EQ(1.0, fe.inPosWidth);
    EXPECT_EQ(0.0, fe.posSetWidth);

    auto sys = std::make_unique<C::SystemParam>();
    auto sysError = std::make_unique<C::SystemParam>();
    ASSERT_EQ(0, config().GetParam(sys.get()));
    // Two bad values on different axes are marked separately. The neighbouring eStopDec[6] stays
    // 0, and the valid syncGain change is dropped with the rest of the record.
    sys->motionParam[100].quickStopDec = 0;
    sys->emergencyStopParam.eStopDec[7] = -3;
    sys->syncParam[1].syncGain = 0.5;  // valid, but the record is refused
    EXPECT_EQ(65536, config().SetParam(sys.get(), sysError.get()));
    EXPECT_EQ(1.0, sysError->motionParam[100].quickStopDec);
    EXPECT_EQ(1.0, sysError->emergencyStopParam.eStopDec[7]);
    EXPECT_EQ(0.0, sysError->emergencyStopParam.eStopDec[6]);
    ASSERT_EQ(0, config().GetParam(sys.get()));
    EXPECT_EQ(0.0, sys->syncParam[1].syncGain);

    auto ax = std::make_unique<C::AxisParam>();
    auto axError = std::make_unique<C::AxisParam>();
    ASSERT_EQ(0, config().GetAxisParam(ax.get()));
    // A zero denominator and polarity 5 are refused. The integer polarity field is marked with 1,
    // the way double fields get 1.0.
    ax->gearRatioDenominator[2] = 0;
    ax->axisPolarity[3] = 5;
    EXPECT_EQ(65536, config().SetAxisParam(ax.get(), axError.get()));
    EXPECT_EQ(1.0, axError->gearRatioDenominator[2]);
    EXPECT_EQ(1, axError->axisPolarity[3]);
    EXPECT_EQ(0.0, axError->gearRatioNumerator[2]);

    // Single-value setters have no error record; they return only 65536.
    EXPECT_EQ(65536, config().SetAxisUnit(1, 0));
    EXPECT_EQ(65536, config().SetGearRatio(1, 1, -2));
    // An axis outside the range gives 65578 instead of 65536. Axis 128 is one past the 127 used as
    // an index at 105, and -1 is below 0.
    EXPECT_EQ(65578, config().SetFeedbackParam(128, &f, &fe));
    double v = 0;
    EXPECT_EQ(65578, config().GetAxisUnit(-1, &v));

    // A flag byte other than 0/1 sent as it is.
    Bytes raw(4 + 200, 0);
    // The raw request is four bytes holding 1 in little-endian, followed by a 200-byte record;
    // record offset 96 is the flag byte named in the comment.
    le::putU32(raw.data(), 1);
    raw[4 + 96] = 2;  // invertHSPolarity
    uint8_t out[200] = {};
    EXPECT_EQ(65536, send(45, raw, out, sizeof out));
    // The answer buffer marks the refused byte at the same offset, 96.
    EXPECT_EQ(1, out[96]);
}

// A soft limit stops a move at the limit: Idle there, the flag on, and the
// axis may move away again.
TEST_F(ParamsEngine, SoftLimitHoldsAMoveAtTheLimit) {
    start();
    servoOn(2);
    module_->runCycles(1);
    C::LimitParam l;
    ASSERT_EQ(0, config().GetLimitParam(2, &l));
    // Soft limits at ±1 with Dec reaction; the target 5 below lies past the positive one.
    l.softLimitType = C::LimitSwitchType::Dec;
    l.softLimitPositivePos = 1.0;
    l.softLimitNegativePos = -1.0;
    ASSERT_EQ(0, config().SetLimitParam(2, &l));
    ASSERT_EQ(0, send(99, posRecord({{2, 5.0, trapezoid(100, 10000, 10000)}})));
    module_->runCycles(200);
    const auto& s = status(2);
    // The command stops exactly on the limit, not past it, and the servo stays on.
    EXPECT_EQ(1.0, s.posCmd);
    EXPECT_EQ(zyraApi::OperationState::Idle, s.opState);
    EXPECT_TRUE(s.positiveSoftLimit);
    EXPECT_FALSE(s.negativeSoftLimit);
    EXPECT_TRUE(s.servoOn);
    // A target of 0.5 is back inside the limits, so the move is accepted and the positive flag
    // clears.
    ASSERT_EQ(0, send(99, posRecord({{2, 0.5, trapezoid(100, 10000, 10000)}})));
    module_->runCycles(200);
    const auto& back = status(2);
    EXPECT_DOUBLE_EQ(0.5, back.posCmd);
    EXPECT_FALSE(back.positiveSoftLimit);

    // A servo-off type drops the servo at the limit.
    l.softLimitType = C::LimitSwitchType::SeparatePositiveLSNegativeLS;
    l.negativeSoftLimitType = C::LimitSwitchType::ServoOff;
    ASSERT_EQ(0, config().SetLimitParam(2, &l));
    ASSERT_EQ(0, send(99, posRecord({{2, -5.0, trapezoid(100, 10000, 10000)}})));
    module_->runCycles(200);
    const auto& off = status(2);
    EXPECT_EQ(-1.0, off.posCmd);
    EXPECT_TRUE(off.negativeSoftLimit);
    EXPECT_FALSE(off.servoOn);
}

// The limit switches of the machine description, with the reaction of lsType.
TEST_F(ParamsEngine, LimitSwitchesReactAsTheirTypeSays) {
    engine::MachineDescription machine;
    // Limit switches exist only through the machine description, so they are given before start.
    machine.axes[1].hasPosLimit = true;
    machine.axes[1].posLimit = 2.0;
    machine.axes[4].hasNegLimit = true;
    machine.axes[4].negLimit = -1.0;
    start(machine);
    servoOn(1);
    servoOn(4);
    module_->runCycles(1);
    C::LimitParam l;
    ASSERT_EQ(0, config().GetLimitParam(1, &l));
    l.lsType = C::LimitSwitchType::Dec;
    l.lsDec = 1000;
    ASSERT_EQ(0, config().SetLimitParam(1, &l));
    // The same l is reused with only lsType changed, so axis 4 also gets lsDec 1000, but its
    // ServoOff reaction drops the servo instead of decelerating.
    l.lsType = C::LimitSwitchType::ServoOff;
    ASSERT_EQ(0, config().SetLimitParam(4, &l));

    // Axis 1 at 10 u/s meets its switch at 2 u and stops with 1000 u/s^2:
    // 0.05 u past it.
    ASSERT_EQ(0, send(99, posRecord({{1, 10.0, trapezoid(10, 100000, 100000)}})));
    ASSERT_EQ(0, send(99, posRecord({{4, -10.0, trapezoid(10, 100000, 100000)}})));
    module_->runCycles(1000);
    const auto& s1 = status(1);
    EXPECT_TRUE(s1.positiveLS);
    EXPECT_EQ(zyraApi::OperationState::Idle, s1.opState);
    // Stopping distance is v²/(2a) = 10²/(2·1000) = 0.05, so the rest point is 2.05, within 0.02.
    EXPECT_NEAR(2.05, s1.posCmd, 0.02);
    EXPECT_TRUE(s1.servoOn);
    const auto& s4 = status(4);
    EXPECT_TRUE(s4.negativeLS);
    EXPECT_FALSE(s4.servoOn);
    // With the servo dropped, the command stays close to the switch at -1.
    EXPECT_NEAR(-1.0, s4.posCmd, 0.011);

    // Moving away from the switch is free.
    ASSERT_EQ(0, send(99, posRecord({{1, 0.0, trapezoid(10, 100000, 100000)}})));
    module_->runCycles(1000);
    EXPECT_DOUBLE_EQ(0.0, status(1).posCmd);
    EXPECT_FALSE(status(1).positiveLS);
}

// Windows and encoder counts come from the parameters.
TEST_F(ParamsEngine, WindowsAndEncoderCountsFollowTheParameters) {
    start();
    servoOn(6);
    module_->runCycles(1);
    // The counts follow from these settings: 1.5 / 0.001 = 1500, times gear 2/1 = 3000, and
    // polarity 1 flips the sign to -3000.
    ASSERT_EQ(0, config().SetAxisUnit(6, 0.001));
    ASSERT_EQ(0, config().SetGearRatio(6, 2, 1));
    ASSERT_EQ(0, config().SetAxisPolarity(6, 1));
    ASSERT_EQ(0, send(99, posRecord({{6, 1.5, trapezoid(100, 10000, 10000)}})));
    module_->runCycles(200);
    EXPECT_EQ(-3000, status(6).encoderCommand);
    // Single turn wraps the count into 0…1023. In C++, -3000 % 1024 = -952; adding 1024 gives 72,
    // and % 1024 keeps 72.
    ASSERT_EQ(0, config().SetSingleTurn(6, true, 1024));
    module_->runCycles(1);
    EXPECT_EQ(((-3000 % 1024) + 1024) % 1024, status(6).encoderCommand);

    // A move stopped on its way rests off its target: in position only for
    // the windows that reach it.
    C::FeedbackParam f;
    ASSERT_EQ(0, config().GetFeedbackParam(6, &f));
    // Only window 2 and the pos-set width are widened to 100; the other windows keep the values
    // read at 428, including the 1e-6 default for inPosWidth.
    f.inPosWidth2 = 100;
    f.posSetWidth = 100;
    ASSERT_EQ(0, config().SetFeedbackParam(6, &f));
    ASSERT_EQ(0, send(99, posRecord({{6, 50, trapezoid(100, 10000, 10000)}})));
    module_->runCycles(20);
    EXPECT_FALSE(status(6).inPos2);  // moving: no window holds
    // Command 108 on axis 6 stops the move to 50 partway, per the comment above.
    ASSERT_EQ(0, send(108, axisList({6})));
    module_->runCycles(200);
    const auto& s = status(6);
    ASSERT_EQ(zyraApi::OperationState::Idle, s.opState);
    // Resting below 40 leaves a gap of more than 10 from the target at 50. That gap fits inside
    // the 100-wide windows but not the default-width ones, which gives the pattern checked below.
    ASSERT_LT(s.posCmd, 40.0);
    EXPECT_FALSE(s.inPos);
    EXPECT_TRUE(s.inPos2);
    EXPECT_FALSE(s.inPos3);
    EXPECT_TRUE(s.posSet);
    EXPECT_FALSE(s.delayedPosSet);
}

// An exported file imported into a freshly started engine gives back the
// same parameters.
TEST_F(ParamsEngine, ExportedFileImportedIntoAFreshEngineGivesTheSameParameters) {
    start();
    C::AlarmParam a;
    // Axis 11's alarm and axis 12's polarity are changed from their defaults, so the export
    // differs from a fresh engine's.
    ASSERT_EQ(0, config().GetAlarmParam(11, &a));
    a.followingErrorMoving = 0.125;
    ASSERT_EQ(0, config().SetAlarmParam(11, &a));
    ASSERT_EQ(0, config().SetAxisPolarity(12, 1));
    const std::string first = "/tmp/" + ns_ + "-first.xml";
    ASSERT_EQ(0, config().GetAndExportAll(first.c_str()));
    // The engine is stopped and a new one started in a new namespace; path strings built earlier
    // keep the old name, so first is still readable.
    stop();

    start();
    const std::string fresh = "/tmp/" + ns_ + "-fresh.xml";
    ASSERT_EQ(0, config().GetAndExportAll(fresh.c_str()));
    // A fresh engine starts from defaults; nothing carries over from the stopped one.
    EXPECT_NE(readFile(first), readFile(fresh));
    auto sysError = std::make_unique<C::SystemParam>();
    auto axError = std::make_unique<C::AxisParam>();
    ASSERT_EQ(0, config().ImportAndSetAll(first.c_str(), sysError.get(), axError.get()));
    const std::string second = "/tmp/" + ns_ + "-second.xml";
    ASSERT_EQ(0, config().GetAndExportAll(second.c_str()));
    // The import restored every parameter: a second export matches the first byte for byte.
    EXPECT_EQ(readFile(first), readFile(second));
    for (const std::string& p : {first, fresh, second}) std::remove(p.c_str());
}

}  // namespace
}  // namespace zyra::test

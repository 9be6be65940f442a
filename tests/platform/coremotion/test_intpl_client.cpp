// Interpolated motion end to end: the engine in-process with cycles driven by
// the test, the paths started through the native client (Motion), the
// commanded positions read back cycle by cycle through CoreMotion::GetStatus
// and checked against the geometry of each description, computed here on its
// own; the durations against the engine's simulations of the same move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coremotion/module.h"
#include "engine.h"
#include "le.h"
#include "qxdll.h"
#include "standard_modules.h"
#include "test_engine.h"
#include "zyraApi/CoreMotion.h"

namespace zyra::test {
namespace {

using engine::CoreMotionModule;
using zyraApi::Motion;
using zyraApi::OperationState;
using M = zyraApi::Motion;

// A fixture brings up an in-process engine whose cycles advance only when a test steps them,
// switches all 128 axes to servo on, and samples commanded positions after each single cycle. Each
// test starts a motion through the Motion client, collects one sample per cycle with run(), then
// checks the samples against geometry computed in the test and the sample count against a
// simulated duration. Later tests check refusal codes through the client and through raw
// little-endian records, then triggers, stops and point tables. Cases inside a test share engine
// state, so later cases depend on where earlier moves left the axes.
constexpr double kPi = 3.14159265358979323846;
// Absolute tolerance, in position units, for per-sample position checks; the angle, sweep and
// velocity checks use 1e-9 written out.
constexpr double kTol = 1e-9;
// One runCycles(1) is taken as 1 ms, so a duration in ms divided by this is a sample count, and a
// per-cycle displacement divided by 1e-3 s is a speed.
constexpr double kCycleMs = 1.0;

// Velocity v with acceleration and deceleration both a. Tests that compare against simulations
// must pass the same values to the start and to the simulation.
zyraApi::Profile Trapezoid(double v = 100, double a = 5000) {
    return zyraApi::Profile::SetupTrapezoidal(v, a, a);
}

using Point = std::vector<double>;

class IntplClient : public ::testing::Test {
protected:
    void SetUp() override {
        // manualMotion is true, so the engine only moves when the test calls runCycles.
        engine_ = std::make_unique<TestEngine>("cmi");
        engine::registerStandardModules(engine_->engine(), {/*manualMotion=*/true});
        // The cast relies on the module registered under kModuleId being a CoreMotionModule;
        // module_ is then used to step cycles.
        module_ = static_cast<CoreMotionModule*>(engine_->engine().module(CoreMotionModule::kModuleId));
        ASSERT_TRUE(engine_->start());
        module_->runCycles(1);
        core_ = std::make_unique<zyraApi::CoreMotion>();
        ASSERT_TRUE(core_->IsDeviceValid());
        status_ = std::make_unique<zyraApi::CoreMotionStatus>();
        zyraApi::AxisSelection all;
        // Selects axes 0 to 127, one by one, and counts them in axisCount; SetServoOn then applies
        // to every axis the tests use.
        for (int i = 0; i < 128; ++i) all.axis[all.axisCount++] = i;
        ASSERT_EQ(0, core_->axisControl->SetServoOn(&all, 1));
        module_->runCycles(1);
    }
    // The client is reset before the engine, so it is destroyed while the engine it talks to still
    // exists.
    void TearDown() override {
        core_.reset();
        engine_.reset();
    }

    Motion& motion() { return *core_->motion; }

    // Refills the single status_ buffer on every call. The reference returned is overwritten by
    // the next read(), at() or idle(), so callers copy what they need first.
    const zyraApi::CoreMotionStatus& read() {
        EXPECT_EQ(core_->GetStatus(status_.get()), 0);
        return *status_;
    }
    // Commanded positions in the order the axes are given.
    Point at(const std::vector<int>& axes) {
        const auto& s = read();
        Point p;
        for (int a : axes) p.push_back(s.axesStatus[a].posCmd);
        return p;
    }
    // True only if every listed axis reports Idle; an empty list gives true.
    bool idle(const std::vector<int>& axes) {
        const auto& s = read();
        for (int a : axes)
            if (s.axesStatus[a].opState != OperationState::Idle) return false;
        return true;
    }
    // Runs cycles until the axes are idle: the points of every cycle, the
    // last of them where the path ended.
    std::vector<Point> run(const std::vector<int>& axes, int limit = 20000) {
        // The sample of a cycle is taken before the idle check, so the last sample is the first
        // one taken with all axes idle. The count equals the cycles run, which tests compare with
        // simulated durations. Each cycle calls GetStatus twice, once in at() and once in idle().
        std::vector<Point> points;
        for (int k = 0; k < limit; ++k) {
            module_->runCycles(1);
            points.push_back(at(axes));
            if (idle(axes)) return points;
        }
        // After limit cycles without idle, the test is marked failed and the partial samples are
        // returned, so callers still run their checks on them.
        ADD_FAILURE() << "the path did not end";
        return points;
    }
    // Moves the axes to p with a plain line (the start of a path).
    void moveTo(const std::vector<int>& axes, const Point& p) {
        M::LinearIntplCommand line;
        line.axisCount = static_cast<int32_t>(axes.size());
        for (size_t k = 0; k < axes.size(); ++k) line.axis[k] = axes[k], line.target[k] = p[k];
        // A fast profile so the axes reach the start quickly; the samples of this move are
        // discarded.
        line.profile = Trapezoid(1000, 100000);
        // An ASSERT in a helper returns only from the helper, so the calling test goes on after a
        // failed start.
        ASSERT_EQ(0, motion().StartLinearIntplPos(&line));
        run(axes);
    }
    // The duration [ms] the engine simulates for a single-axis move of
    // length with profile.
    double simulatedMs(double length, const zyraApi::Profile& profile) {
        M::SimulatePosCommand sim;
        sim.posCommand.axis = 100;
        sim.posCommand.target = length;
        sim.posCommand.profile = profile;
        sim.setStartPos = true;
        sim.startPos = 0;
        double peak = 0, total = 0, acc = 0, cruise = 0, dec = 0;
        EXPECT_EQ(0, motion().SimulatePos(&sim, &peak, &total, &acc, &cruise, &dec));
        return total;
    }

    std::unique_ptr<TestEngine> engine_;
    CoreMotionModule* module_ = nullptr;
    std::unique_ptr<zyraApi::CoreMotion> core_;
    std::unique_ptr<zyraApi::CoreMotionStatus> status_;
};

// Euclidean distance over a's dimensions; b must have at least as many entries as a.
double Dist(const Point& a, const Point& b) {
    double s = 0;
    for (size_t k = 0; k < a.size(); ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(s);
}

// ---- line ----------------------------------------------------------------------------

TEST_F(IntplClient, LinePointsLieOnTheLineAndTheMoveLastsWhatItsSimulationSays) {
    const std::vector<int> axes = {0, 1, 2};
    M::LinearIntplCommand line;
    line.axisCount = 3;
    const double end[3] = {3, -4, 12};  // length 13
    for (int k = 0; k < 3; ++k) line.axis[k] = axes[k], line.target[k] = end[k];
    line.profile = Trapezoid();
    M::SimulateLinearIntplCommand sim;
    sim.linearIntplCommand = line;
    double peak = 0, total = 0, acc = 0, cruise = 0, dec = 0;
    ASSERT_EQ(0, motion().SimulateLinearIntplPos(&sim, &peak, &total, &acc, &cruise, &dec));
    // The peak is 100 because 2 u of ramps fit within 13 u, so the profile velocity is reached.
    EXPECT_NEAR(100.0, peak, 1e-9);
    EXPECT_NEAR(total, acc + cruise + dec, 1e-9);
    double times[128] = {};
    double moved = 0, left = 0, length = 0;
    // Asks for the state 37 ms into the same simulated line: per-axis positions in times, and the
    // distance moved, the distance left and the path length.
    ASSERT_EQ(0, motion().SimulatePosAtTime(&sim, 37, times, &moved, &left, &length));
    EXPECT_NEAR(13.0, length, 1e-12);

    // Axes 0 to 2 start at the origin in a fresh fixture, which the on-line checks and the moved
    // check below depend on.
    ASSERT_EQ(0, motion().StartLinearIntplPos(&line));
    std::vector<Point> points = run(axes);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(static_cast<size_t>(std::llround(total / kCycleMs)), points.size());
    for (size_t k = 0; k < points.size(); ++k) {
        SCOPED_TRACE(k);
        const Point& p = points[k];
        // On the line: p = s (3, -4, 12) / 13 for s along it.
        const double s = (3 * p[0] - 4 * p[1] + 12 * p[2]) / 13.0;
        EXPECT_GE(s, -kTol);
        EXPECT_LE(s, 13 + kTol);
        for (int d = 0; d < 3; ++d) EXPECT_NEAR(p[d], s * end[d] / 13.0, kTol);
    }
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(end[d], points.back()[d], kTol);
    // The simulation at 37 ms is the point of cycle 37.
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(times[d], points[36][d], kTol);
    EXPECT_NEAR(moved, Dist(points[36], {0, 0, 0}), kTol);
}

TEST_F(IntplClient, PerAxisLimitsLowerThePathProfile) {
    M::LinearIntplCommand line;
    line.axisCount = 2;
    line.axis[0] = 0, line.target[0] = 30;
    // Axis 1 covers 40 of the 50 u path, so its limit of 40 u/s caps the path at 40 / 0.8 = 50
    // u/s, below the profile's 100.
    line.axis[1] = 1, line.target[1] = 40;  // length 50; axis 1 moves 0.8 of the path
    line.maxVelocity[1] = 40;               // path at most 50 u/s
    line.profile = Trapezoid(100, 5000);
    M::SimulateLinearIntplCommand sim;
    sim.linearIntplCommand = line;
    double peak = 0, total = 0, acc = 0, cruise = 0, dec = 0;
    ASSERT_EQ(0, motion().SimulateLinearIntplPos(&sim, &peak, &total, &acc, &cruise, &dec));
    EXPECT_NEAR(50.0, peak, 1e-9);
    ASSERT_EQ(0, motion().StartLinearIntplPos(&line));
    double fastest = 0;
    Point before = {0, 0};
    for (const Point& p : run({0, 1})) {
        // The per-cycle displacement over 1e-3 s is axis 1's speed. before starts at the origin,
        // where the fresh fixture puts the axes.
        fastest = std::max(fastest, std::fabs(p[1] - before[1]) / 1e-3);
        before = p;
    }
    EXPECT_LE(fastest, 40.0 + 1e-6);
}

// ---- arcs ----------------------------------------------------------------------------

struct ArcCase {
    // start is where moveTo places axes 4 and 5. call starts the arc. center, radius, sweepDeg,
    // ccw and end are the expected geometry worked out by hand; ccw means increasing atan2 angle
    // and corresponds to clockwise false.
    const char* name;
    Point start;
    std::function<int32_t(Motion&)> call;
    Point center;
    double radius, sweepDeg;
    bool ccw;
    Point end;
};

TEST_F(IntplClient, EveryArcDescriptionFollowsItsCircle) {
    const std::vector<int> axes = {4, 5};
    const zyraApi::Profile prof = Trapezoid();
    // Each factory returns a call that builds its description when invoked; prof is copied into
    // it. mov picks StartCircularIntplMov, where positions are relative to the start: from (1, 2)
    // a center of (0, 3) gives (1, 5).
    auto centerLength = [&](double cx, double cy, double deg, bool cw, bool mov) {
        return [=](Motion& m) {
            M::CenterAndLengthCircularIntplCommand c;
            c.axis[0] = 4, c.axis[1] = 5, c.centerPos[0] = cx, c.centerPos[1] = cy;
            c.arcLengthDegree = deg, c.clockwise = cw, c.profile = prof;
            return mov ? m.StartCircularIntplMov(&c) : m.StartCircularIntplPos(&c);
        };
    };
    auto centerEnd = [&](double cx, double cy, double ex, double ey, bool cw) {
        return [=](Motion& m) {
            M::CenterAndEndCircularIntplCommand c;
            c.axis[0] = 4, c.axis[1] = 5, c.centerPos[0] = cx, c.centerPos[1] = cy;
            c.endPos[0] = ex, c.endPos[1] = ey, c.clockwise = cw, c.profile = prof;
            return m.StartCircularIntplPos(&c);
        };
    };
    auto throughEnd = [&](double tx, double ty, double ex, double ey, bool mov) {
        return [=](Motion& m) {
            M::ThroughAndEndCircularIntplCommand c;
            c.axis[0] = 4, c.axis[1] = 5, c.throughPos[0] = tx, c.throughPos[1] = ty;
            c.endPos[0] = ex, c.endPos[1] = ey, c.profile = prof;
            return mov ? m.StartCircularIntplMov(&c) : m.StartCircularIntplPos(&c);
        };
    };
    auto lengthEnd = [&](double deg, bool cw, double ex, double ey) {
        return [=](Motion& m) {
            M::LengthAndEndCircularIntplCommand c;
            c.axis[0] = 4, c.axis[1] = 5, c.arcLengthDegree = deg, c.clockwise = cw;
            c.endPos[0] = ex, c.endPos[1] = ey, c.profile = prof;
            return m.StartCircularIntplPos(&c);
        };
    };
    auto radiusEnd = [&](double r, bool cw, double ex, double ey, bool mov) {
        return [=](Motion& m) {
            M::RadiusAndEndCircularIntplCommand c;
            c.axis[0] = 4, c.axis[1] = 5, c.radius = r, c.clockwise = cw;
            c.endPos[0] = ex, c.endPos[1] = ey, c.profile = prof;
            return mov ? m.StartCircularIntplMov(&c) : m.StartCircularIntplPos(&c);
        };
    };
    // h = 5 / sqrt(2). From the start at angle pi about (5, 0), 45 degrees counterclockwise
    // reaches 225 degrees, which is (5 - h, -h).
    const double h = 5 * std::sqrt(0.5);
    const std::vector<ArcCase> cases = {
        {"center and angle, ccw", {0, 0}, centerLength(5, 0, 90, false, false), {5, 0}, 5, 90, true, {5, -5}},
        {"center and angle, cw, two turns", {0, 0}, centerLength(5, 0, 720, true, false), {5, 0}, 5, 720, false, {0, 0}},
        {"center and angle, relative", {1, 2}, centerLength(0, 3, 180, false, true), {1, 5}, 3, 180, true, {1, 8}},
        {"center and end, cw", {0, 0}, centerEnd(5, 0, 10, 0, true), {5, 0}, 5, 180, false, {10, 0}},
        {"center and end, full circle", {0, 0}, centerEnd(5, 0, 0, 0, false), {5, 0}, 5, 360, true, {0, 0}},
        {"center and end, 45 degrees", {0, 0}, centerEnd(5, 0, 5 - h, -h, false), {5, 0}, 5, 45, true, {5 - h, -h}},
        {"through and end", {0, 0}, throughEnd(5, 5, 10, 0, false), {5, 0}, 5, 180, false, {10, 0}},
        {"through and end, relative", {2, 1}, throughEnd(5, -5, 10, 0, true), {7, 1}, 5, 180, true, {12, 1}},
        {"angle and end", {0, 0}, lengthEnd(90, false, 5, -5), {5, 0}, 5, 90, true, {5, -5}},
        {"angle and end, 270 cw", {0, 0}, lengthEnd(270, true, 5, -5), {5, 0}, 5, 270, false, {5, -5}},
        {"radius and end, short arc", {0, 0}, radiusEnd(5, false, 5, -5, false), {5, 0}, 5, 90, true, {5, -5}},
        {"radius and end, long arc", {0, 0}, radiusEnd(-5, false, 5, -5, false), {0, -5}, 5, 270, true, {5, -5}},
        {"radius and end, relative half circle", {3, 3}, radiusEnd(4, true, 8, 0, true), {7, 3}, 4, 180, false, {11, 3}},
    };
    // moveTo is needed because each arc ends elsewhere, and for the relative cases the start is
    // part of the description.
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(c.name);
        moveTo(axes, c.start);
        ASSERT_EQ(0, c.call(motion()));
        const std::vector<Point> points = run(axes);
        ASSERT_FALSE(points.empty());
        const double sweep = c.sweepDeg * kPi / 180.0;
        // The signed angle travelled, unwrapped, from the start.
        const double a0 = std::atan2(c.start[1] - c.center[1], c.start[0] - c.center[0]);
        double travelled = 0, last = a0;
        for (size_t k = 0; k < points.size(); ++k) {
            const Point& p = points[k];
            EXPECT_NEAR(c.radius, Dist(p, c.center), kTol) << k;
            const double a = std::atan2(p[1] - c.center[1], p[0] - c.center[0]);
            // remainder maps each difference into [-pi, pi], so crossing atan2's cut at pi adds no
            // false 2 pi. This needs less than pi per cycle: at 100 u/s on radius 5, one cycle
            // turns 0.02 rad.
            double step = std::remainder(a - last, 2 * kPi);
            if (!c.ccw) step = -step;
            EXPECT_GE(step, -kTol) << k;  // never backwards
            travelled += step;
            last = a;
        }
        // The summed steps show two full turns for the 720 degree case, which its end point alone
        // cannot show.
        EXPECT_NEAR(sweep, travelled, 1e-9);
        EXPECT_NEAR(0.0, Dist(points.back(), c.end), kTol);
        // Arc length is radius times sweep, for example 5 times pi / 2, about 7.85 u for 90
        // degrees. A single-axis move of that length with the same profile must last as many
        // cycles.
        const double expectedMs = simulatedMs(c.radius * sweep, Trapezoid());
        EXPECT_EQ(static_cast<size_t>(std::llround(expectedMs / kCycleMs)), points.size());
    }
}

TEST_F(IntplClient, ArcThroughAPointInSpace) {
    const std::vector<int> axes = {4, 5, 6};
    // A circle of radius 5 in the plane of (1, 0, 1) and (0, 1, 0) through the origin.
    const double r = 5, q = std::sqrt(0.5);
    const Point u = {q, 0, q}, e2 = {0, 1, 0};
    const Point c = {r * q, 0, r * q};
    M::ThroughAndEnd3DCircularIntplCommand cmd;
    cmd.axis[0] = 4, cmd.axis[1] = 5, cmd.axis[2] = 6;
    for (int d = 0; d < 3; ++d) {
        cmd.throughPos[d] = c[d] + r * e2[d];     // a quarter turn on
        cmd.endPos[d] = c[d] + r * u[d];          // half a turn on
    }
    cmd.profile = Trapezoid();
    ASSERT_EQ(0, motion().StartCircularIntplPos(&cmd));
    const std::vector<Point> points = run(axes);
    // u cross e2 = (-q, 0, q); a zero dot product with rel keeps every sample in the plane.
    const Point n = {-q, 0, q};  // normal of the plane
    double lastAngle = 0;
    for (size_t k = 0; k < points.size(); ++k) {
        const Point& p = points[k];
        Point rel = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
        EXPECT_NEAR(r, Dist(p, c), kTol) << k;
        EXPECT_NEAR(0.0, rel[0] * n[0] + rel[1] * n[1] + rel[2] * n[2], kTol) << k;
        // Angle from the start direction (-u) towards e2: 0 .. pi, growing.
        const double cosine = -(rel[0] * u[0] + rel[2] * u[2]) / r;
        const double angle = std::acos(std::max(-1.0, std::min(1.0, cosine)));
        EXPECT_GE(rel[1], -kTol) << k;  // on the half towards the through point
        EXPECT_GE(angle, lastAngle - kTol) << k;
        lastAngle = angle;
    }
    EXPECT_NEAR(0.0, Dist(points.back(), {cmd.endPos[0], cmd.endPos[1], cmd.endPos[2]}), kTol);
    // Half a turn is r pi, about 15.7 u, simulated as one straight move.
    EXPECT_EQ(static_cast<size_t>(std::llround(simulatedMs(r * kPi, Trapezoid()))), points.size());
}

TEST_F(IntplClient, HelixRisesWithItsAngle) {
    const std::vector<int> axes = {4, 5, 6};
    const double r = 5, deg = 450, zEnd = 10, sweep = deg * kPi / 180;
    struct {
        M::HelicalIntplProfileType::T type;
        // Helical measures the full 3D length, sqrt((r sweep) squared plus zEnd squared); Circular
        // measures only the arc; Linear measures only the rise in z. The sample count must follow
        // whichever length is used.
        double length;  // what the profile measures
    } types[] = {
        {M::HelicalIntplProfileType::Helical, std::hypot(r * sweep, zEnd)},
        {M::HelicalIntplProfileType::Circular, r * sweep},
        {M::HelicalIntplProfileType::Linear, zEnd},
    };
    for (auto t : types) {
        SCOPED_TRACE(static_cast<int>(t.type));
        // Resets to the origin because the previous type ended at (5, -5, 10).
        moveTo(axes, {0, 0, 0});
        M::HelicalIntplCommand h;
        h.axis[0] = 4, h.axis[1] = 5, h.zAxis = 6;
        h.centerPos[0] = 5, h.centerPos[1] = 0, h.zEndPos = zEnd, h.arcLengthDegree = deg;
        h.clockwise = false, h.helicalProfileType = t.type, h.profile = Trapezoid(20, 500);
        ASSERT_EQ(0, motion().StartHelicalIntplPos(&h));
        const std::vector<Point> points = run(axes);
        // The start (0, 0) is at angle pi about (5, 0). Adding 450 degrees gives 7 pi / 2, which
        // is 3 pi / 2 and the end (5, -5).
        double travelled = 0, last = kPi;
        for (size_t k = 0; k < points.size(); ++k) {
            const Point& p = points[k];
            EXPECT_NEAR(r, Dist({p[0], p[1]}, {5, 0}), kTol) << k;
            const double a = std::atan2(p[1], p[0] - 5);
            travelled += std::remainder(a - last, 2 * kPi);
            last = a;
            // z rises in proportion to the angle travelled: zEnd 10 over 7.85 rad.
            EXPECT_NEAR(zEnd * travelled / sweep, p[2], kTol) << k;
        }
        EXPECT_NEAR(sweep, travelled, 1e-9);
        EXPECT_NEAR(0.0, Dist(points.back(), {5, -5, zEnd}), kTol);
        EXPECT_EQ(static_cast<size_t>(std::llround(simulatedMs(t.length, Trapezoid(20, 500)))), points.size());
    }
}

// Codes are compared exactly. After each refusal, one cycle runs and the axes must still be idle,
// so a refused description starts nothing. Axes 4 and 5 are at the origin, which is the start that
// "at the start" refers to.
TEST_F(IntplClient, DescriptionsThatDefineNoArcAreRefused) {
    const zyraApi::Profile prof = Trapezoid();
    auto through = [&](double tx, double ty, double ex, double ey) {
        M::ThroughAndEndCircularIntplCommand c;
        c.axis[0] = 4, c.axis[1] = 5, c.throughPos[0] = tx, c.throughPos[1] = ty;
        c.endPos[0] = ex, c.endPos[1] = ey, c.profile = prof;
        return motion().StartCircularIntplPos(&c);
    };
    auto radius = [&](double r, double ex, double ey) {
        M::RadiusAndEndCircularIntplCommand c;
        c.axis[0] = 4, c.axis[1] = 5, c.radius = r, c.endPos[0] = ex, c.endPos[1] = ey;
        c.profile = prof;
        return motion().StartCircularIntplPos(&c);
    };
    auto centerLength = [&](double cx, double deg) {
        M::CenterAndLengthCircularIntplCommand c;
        c.axis[0] = 4, c.axis[1] = 5, c.centerPos[0] = cx, c.arcLengthDegree = deg, c.profile = prof;
        return motion().StartCircularIntplPos(&c);
    };
    auto centerEnd = [&](double ex, double ey) {
        M::CenterAndEndCircularIntplCommand c;
        c.axis[0] = 4, c.axis[1] = 5, c.centerPos[0] = 5, c.endPos[0] = ex, c.endPos[1] = ey;
        c.profile = prof;
        return motion().StartCircularIntplPos(&c);
    };
    auto lengthEnd = [&](double deg, double ex) {
        M::LengthAndEndCircularIntplCommand c;
        c.axis[0] = 4, c.axis[1] = 5, c.arcLengthDegree = deg, c.endPos[0] = ex, c.profile = prof;
        return motion().StartCircularIntplPos(&c);
    };
    auto helix = [&](double cx, double deg, double zEnd, int type) {
        M::HelicalIntplCommand h;
        h.axis[0] = 4, h.axis[1] = 5, h.zAxis = 6, h.centerPos[0] = cx, h.arcLengthDegree = deg;
        h.zEndPos = zEnd, h.profile = prof;
        h.helicalProfileType = static_cast<M::HelicalIntplProfileType::T>(type);
        return motion().StartHelicalIntplPos(&h);
    };
    struct {
        const char* name;
        std::function<int32_t()> call;
        int32_t code;
    } cases[] = {
        {"collinear points", [&] { return through(5, 0, 10, 0); }, 65655},
        {"through at the start", [&] { return through(0, 0, 10, 0); }, 65653},
        {"end at the start", [&] { return through(5, 5, 0, 0); }, 65652},
        {"through at the end", [&] { return through(10, 0, 10, 0); }, 65654},
        {"radius shorter than half the chord", [&] { return radius(4.9, 10, 0); }, 65655},
        {"radius zero", [&] { return radius(0, 10, 0); }, 65631},
        {"radius and end at the start", [&] { return radius(5, 0, 0); }, 65652},
        {"center at the start", [&] { return centerLength(0, 90); }, 65651},
        {"zero angle", [&] { return centerLength(5, 0); }, 65631},
        {"end off the circle", [&] { return centerEnd(11, 0); }, 65655},
        {"angle and end: 360 degrees", [&] { return lengthEnd(360, 10); }, 65631},
        {"angle and end at the start", [&] { return lengthEnd(90, 0); }, 65652},
        {"helix center at the start", [&] { return helix(0, 90, 1, 0); }, 65657},
        {"helix of no angle", [&] { return helix(5, 0, 1, 0); }, 65658},
        {"helix measured on a z that does not move", [&] { return helix(5, 90, 0, 2); }, 65658},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.code, c.call());
        module_->runCycles(1);
        EXPECT_TRUE(idle({4, 5, 6}));
    }
    // Axes: twice in one path, out of range, not idle.
    M::LinearIntplCommand line;
    // Axis 3 is given twice; next, 128 lies just past the axes 0 to 127 switched on in SetUp.
    line.axisCount = 2, line.axis[0] = 3, line.axis[1] = 3, line.target[0] = 1, line.profile = prof;
    EXPECT_EQ(1549, motion().StartLinearIntplPos(&line));
    line.axis[1] = 128;
    EXPECT_EQ(65578, motion().StartLinearIntplPos(&line));
    line.axis[1] = 4;
    // An accepted line on 3 and 4 keeps axis 4 busy, so the arc on 4 and 5 right after is refused
    // with another code.
    ASSERT_EQ(0, motion().StartLinearIntplPos(&line));
    EXPECT_EQ(65557, centerLength(5, 90));
}

// ---- records the engine refuses --------------------------------------------------

TEST_F(IntplClient, RecordsWhoseCountsPromiseMoreThanTheyHoldAreRefused) {
    uint64_t h = 0;
    // Opens a second raw device handle and sends records to it directly, bypassing the client's
    // checks.
    ASSERT_EQ(0, qxdll_CreateDevice(&h, u"intpl records", 1, 0));
    const QxApiVersion version{3, 6, 0, 0};
    auto send = [&](uint32_t id, std::vector<uint8_t> in, uint32_t outSize = 0) {
        // The answer buffer has outSize bytes and is passed as null when empty.
        std::vector<uint8_t> out(outSize);
        return qxdll_SendCommand(h, 10, id, in.data(), static_cast<uint32_t>(in.size()),
                                 out.empty() ? nullptr : out.data(), outSize, 0, &version);
    };
    // A line of n axes: 136 + 56 n bytes; the count at 128.
    auto line = [](uint32_t n, size_t slots, uint32_t triggerKind = 0) {
        // The axis count at offset 128 is written apart from the number of slots, so records whose
        // count and length disagree can be built. Each slot starts with its index as axis number;
        // trigger kind 1 adds 16 bytes.
        std::vector<uint8_t> r(136 + 56 * slots + (triggerKind == 1 ? 16 : 0), 0);
        le::putU32(r.data() + 4, triggerKind);
        le::putF64(r.data() + 8 + 8, 10);      // velocity
        le::putF64(r.data() + 8 + 16, 100);    // acc
        le::putF64(r.data() + 8 + 24, 100);    // dec
        le::putU32(r.data() + 128, n);
        for (size_t k = 0; k < slots; ++k) le::putU32(r.data() + 136 + 56 * k, static_cast<uint32_t>(k));
        return r;
    };
    std::vector<uint8_t> circle(192, 0), helix(192, 0);
    le::putU32(circle.data(), 12);  // no such circular type
    le::putI32(helix.data() + 8, 3);  // no such helical profile type
    struct {
        const char* name;
        uint32_t id;
        std::vector<uint8_t> in;
        uint32_t outSize;
        int32_t code;
    } cases[] = {
        {"count above the slots", 100, line(3, 2), 0, 1555},
        {"count of 0", 100, line(0, 0), 0, 1548},
        {"count above 128", 100, line(129, 2), 0, 1548},
        {"slots beyond the count", 100, line(2, 3), 0, 1555},
        {"trigger promised, none sent", 100, line(2, 2, 0) , 0, 0},
        {"trigger kind without its trigger", 100, [&] { auto r = line(2, 2); le::putU32(r.data() + 4, 1); return r; }(), 0, 1555},
        {"circular type 12", 101, circle, 0, 65650},
        {"helical profile type 3", 102, helix, 0, 65656},
        {"simulation of a short record", 120, std::vector<uint8_t>(159, 0), 40, 1555},
        {"simulation answer too small", 120, std::vector<uint8_t>(160, 0), 16, 1578},
        {"linear simulation short", 121, std::vector<uint8_t>(8455, 0), 40, 1555},
    };
    // Each case is followed by 200 cycles before the next one is sent.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.code, send(c.id, c.in, c.outSize));
        module_->runCycles(200);
    }
    // Point tables on axis 30, with a buffer of 8 points.
    std::vector<uint8_t> create(8, 0);
    le::putU32(create.data(), 30);
    le::putU32(create.data() + 4, 8);
    ASSERT_EQ(0, send(126, create));
    // count is the table's length, earlier the index where these points continue, and each point's
    // position is 10 times its index from 1. The last point's 8 bytes end exactly at 752 + 16
    // points.
    auto table = [](uint32_t count, size_t points, uint32_t earlier) {
        std::vector<uint8_t> r(752 + 16 * points, 0);
        le::putU32(r.data(), 1);  // PT
        le::putU16(r.data() + 4, 30);
        le::putU32(r.data() + 8, count);
        le::putU32(r.data() + 16, earlier);
        for (size_t k = 0; k < points; ++k) le::putF64(r.data() + 760 + 16 * k, 10.0 * (earlier + k + 1));
        return r;
    };
    // An empty table on axis 30 is accepted before the table cases are sent.
    ASSERT_EQ(0, send(130, table(0, 0, 0)));
    // A group of axes 30 and 31 (31 has no buffer yet), rows of 192 bytes.
    auto group = [](std::vector<uint32_t> record, std::vector<uint32_t> message, size_t rows) {
        std::vector<uint8_t> r(848 + 192 * rows, 0);
        le::putU32(r.data(), 2);
        le::putU16(r.data() + 4, 30);
        le::putU16(r.data() + 6, 31);
        for (size_t j = 0; j < 2; ++j) {
            le::putU32(r.data() + 20 + 4 * j, record[j]);
            le::putU32(r.data() + 52 + 4 * j, message[j]);
        }
        for (size_t k = 0; k < rows; ++k)
            for (size_t j = 0; j < 2; ++j) le::putF64(r.data() + 848 + 192 * k + 128 + 8 * j, 1.0 + k);
        return r;
    };
    struct {
        const char* name;
        uint32_t id;
        std::vector<uint8_t> in;
        int32_t code;
    } tables[] = {
        {"count above the points carried", 131, table(3, 2, 0), 1555},
        {"points past the count", 131, table(2, 3, 0), 1555},
        {"count above a record's 4096", 131, table(5000, 0, 0), 65615},
        {"points not where the table is", 131, table(2, 2, 4), 65615},
        {"points beyond the buffer", 131, table(9, 9, 0), 65615},
        {"two points", 131, table(2, 2, 0), 0},
        {"two more", 131, table(2, 2, 2), 0},
        {"a group with an axis without buffer", 133, group({0, 0}, {0, 0}, 0), 65627},
    };
    // The order matters: "two more" continues at index 2 only because "two points" was accepted
    // first, and continuing at index 4 before that is refused.
    for (auto& c : tables) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.code, send(c.id, c.in));
    }
    le::putU32(create.data(), 31);
    ASSERT_EQ(0, send(126, create));
    // The same group is accepted once axis 31 has a buffer.
    ASSERT_EQ(0, send(133, group({0, 0}, {0, 0}, 0)));
    struct {
        const char* name;
        std::vector<uint8_t> in;
        int32_t code;
    } chunks[] = {
        {"rows fewer than the counts", group({3, 3}, {3, 2}, 2), 1555},
        {"rows more than the counts", group({3, 3}, {3, 2}, 4), 1555},
        {"a message above 1024", group({2048, 0}, {1025, 0}, 1025), 65615},
        {"a record above 2048", group({2049, 0}, {1, 0}, 1), 65615},
        {"message above its record", group({1, 1}, {2, 1}, 2), 65615},
        {"a record of 3 and 2", group({3, 2}, {3, 2}, 3), 0},
    };
    // With message counts 3 and 2, both 2 and 4 rows are refused while 3 rows are accepted, so the
    // rows follow the largest message count.
    for (auto& c : chunks) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.code, send(134, c.in));
    }
    qxdll_CloseDevice(&h, 0);
}


// ---- triggers and stops ------------------------------------------------------------

TEST_F(IntplClient, TriggeredPathStartsAllItsAxesTogether) {
    // Axis 7 moves 10 u; the line starts when it has completed 4 u.
    M::PosCommand lead;
    // The trigger is armed with the line before the lead move starts, so it watches axis 7 from
    // its first cycle.
    lead.axis = 7, lead.target = 10, lead.profile = Trapezoid();
    M::LinearIntplCommand line;
    line.axisCount = 2, line.axis[0] = 0, line.axis[1] = 1, line.target[0] = 6, line.target[1] = 8;
    line.profile = Trapezoid();
    zyraApi::Trigger trigger;
    trigger.triggerAxis = 7;
    trigger.triggerType = zyraApi::TriggerType::CompletedDistance;
    trigger.triggerValue = 4;
    ASSERT_EQ(0, motion().StartLinearIntplPos(&line, &trigger));
    ASSERT_EQ(0, motion().StartPos(&lead));
    int started = -1;
    // Stops at the first cycle where axis 0 has moved; run() then continues from the cycle after
    // it.
    for (int k = 0; k < 400 && started < 0; ++k) {
        module_->runCycles(1);
        const auto& s = read();
        const bool moved0 = s.axesStatus[0].posCmd != 0, moved1 = s.axesStatus[1].posCmd != 0;
        // Both path axes either still sit at 0 or both have left it, in every cycle.
        EXPECT_EQ(moved0, moved1) << k;
        if (moved0) {
            started = k;
            EXPECT_GE(s.axesStatus[7].posCmd, 4.0);
        } else {
            // Both wait, until the cycle the trigger fires in; they move from the next.
            EXPECT_EQ(s.axesStatus[0].waitingForTrigger, s.axesStatus[1].waitingForTrigger) << k;
            EXPECT_EQ(s.axesStatus[0].waitingForTrigger, s.axesStatus[7].posCmd < 4.0) << k;
        }
    }
    ASSERT_GE(started, 0);
    // The targets 6 and 8 fix the ratio p1 / p0 = 8 / 6 at every sample, written without division
    // so that 0 is handled.
    for (const Point& p : run({0, 1})) EXPECT_NEAR(p[0] * 8, p[1] * 6, kTol);
    EXPECT_NEAR(6.0, at({0})[0], kTol);
}

TEST_F(IntplClient, StopOfOneAxisStopsThePathAlongItself) {
    M::CenterAndLengthCircularIntplCommand c;
    c.axis[0] = 4, c.axis[1] = 5, c.centerPos[0] = 5, c.arcLengthDegree = 360, c.profile = Trapezoid();
    ASSERT_EQ(0, motion().StartCircularIntplPos(&c));
    // After 40 cycles the path is at 100 u/s; decelerating at 5000 u/s squared takes about 20
    // cycles, while the whole circle of about 31.4 u would take over 300.
    module_->runCycles(40);
    ASSERT_EQ(0, motion().Stop(5));
    const std::vector<Point> points = run({4, 5});
    EXPECT_LT(points.size(), 60u);  // well before the circle's end
    // The stop keeps the path on its circle of radius 5 about (5, 0) and does not send the axes
    // off it.
    for (const Point& p : points) EXPECT_NEAR(5.0, Dist(p, {5, 0}), kTol);
    // Pausing a path is refused; the path ran to rest and the axes are free again.
    ASSERT_EQ(0, motion().StartCircularIntplPos(&c));
    module_->runCycles(5);
    EXPECT_EQ(65563, motion().Pause(4));
    // Switching one path axis to servo off must leave both axes idle one cycle later.
    ASSERT_EQ(0, core_->axisControl->SetServoOn(4, 0));
    module_->runCycles(1);
    EXPECT_TRUE(idle({4, 5}));
}


// ---- point tables ------------------------------------------------------------------

TEST_F(IntplClient, PvtTablePassesEachPointAtItsTimeWithItsVelocity) {
    auto cmd = std::make_unique<M::PVTCommand>();
    cmd->axis = 10;
    cmd->pointCount = 3;
    // Each point is position, velocity, time in ms: 1 at 20 u/s at 100 ms, 3 at rest at 250, 2 at
    // -10 u/s at 400.
    cmd->points[0] = {1, 20, 100};
    cmd->points[1] = {3, 0, 250};
    cmd->points[2] = {2, -10, 400};
    ASSERT_EQ(0, motion().StartPVT(cmd.get()));  // the engine had no buffer: made with 4096
    uint32_t points = 0, bytes = 0;
    ASSERT_EQ(0, motion().GetPVTBufferPoints(10, &points));
    EXPECT_EQ(4096u, points);
    ASSERT_EQ(0, motion().GetPVTBytesPerPoint(&bytes));
    // 24 bytes per point matches three doubles.
    EXPECT_EQ(24u, bytes);
    for (int k = 1; k <= 402; ++k) {
        module_->runCycles(1);
        const auto& a = read().axesStatus[10];
        for (int p = 0; p < 3; ++p) {
            // Checks only in the cycle whose number equals a point's time.
            if (k != static_cast<int>(cmd->points[p].timeMilliseconds)) continue;
            EXPECT_NEAR(cmd->points[p].pos, a.posCmd, kTol) << k;
            EXPECT_NEAR(cmd->points[p].velocity, a.velocityCmd, 1e-9) << k;
        }
        // The axis is busy through cycle 400, the last point's time, and idle from 401.
        EXPECT_EQ(k <= 400, a.opState != OperationState::Idle) << k;
    }
    EXPECT_NEAR(2.0, at({10})[0], kTol);
    // A second buffer on the same axis is refused; freeing works once and is refused the second
    // time.
    EXPECT_EQ(65628, motion().CreatePVTBuffer(10, 10));
    EXPECT_EQ(0, motion().FreePVTBuffer(10));
    EXPECT_EQ(65627, motion().FreePVTBuffer(10));
}

TEST_F(IntplClient, PtVtAndAtTablesFollowTheirRules) {
    struct Check {
        int ms;
        double pos, vel;
    };
    auto pt = std::make_unique<M::PTCommand>();
    // PT points are position and time: 0 to 2 in 100 ms is 20 u/s, so 1 at 50 ms; 2 to -1 in 100
    // ms is -30 u/s, so 0.5 at 150 ms.
    pt->axis = 11, pt->pointCount = 2, pt->points[0] = {2, 100}, pt->points[1] = {-1, 200};
    auto vt = std::make_unique<M::VTCommand>();
    vt->axis = 12, vt->pointCount = 3;
    // VT points are velocity and time: from 0 up to 10 over 100 ms gives 0.125 at 50 ms and 0.5 at
    // 100, another 1.0 at 10 u/s gives 1.5 at 200, and the ramp down adds 0.5, giving 2.0 at 300.
    vt->points[0] = {10, 100}, vt->points[1] = {10, 200}, vt->points[2] = {0, 300};
    auto acc = std::make_unique<M::ATCommand>();
    // AT points are acceleration and time: 100 u/s squared for 100 ms gives 10 u/s and 0.5 u, then
    // -100 until 200 ms brings the axis to rest after another 0.5 u, at 1.0.
    acc->axis = 13, acc->pointCount = 2, acc->points[0] = {100, 100}, acc->points[1] = {-100, 200};
    struct {
        const char* name;
        int axis;
        std::function<int32_t()> start;
        std::vector<Check> checks;
    } cases[] = {
        // Position straight between points: 20 u/s, then -30 u/s.
        {"PT", 11, [&] { return motion().StartPT(pt.get()); }, {{50, 1, 20}, {100, 2, 20}, {150, 0.5, -30}, {200, -1, -30}}},
        // Velocity straight between points, position its integral.
        {"VT", 12, [&] { return motion().StartVT(vt.get()); }, {{50, 0.125, 5}, {100, 0.5, 10}, {200, 1.5, 10}, {300, 2.0, 0}}},
        // Acceleration held until each point's time.
        {"AT", 13, [&] { return motion().StartAT(acc.get()); }, {{50, 0.125, 5}, {100, 0.5, 10}, {200, 1.0, 0}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0, c.start());
        size_t next = 0;
        // Cycles run until every check has been reached; the checks must be in increasing time.
        for (int k = 1; next < c.checks.size(); ++k) {
            module_->runCycles(1);
            if (k != c.checks[next].ms) continue;
            const auto& a = read().axesStatus[c.axis];
            EXPECT_NEAR(c.checks[next].pos, a.posCmd, kTol) << k;
            EXPECT_NEAR(c.checks[next].vel, a.velocityCmd, 1e-9) << k;
            ++next;
        }
        // Runs the table to its end; the final position must be that of the last check.
        run({c.axis});
        EXPECT_NEAR(c.checks.back().pos, at({c.axis})[0], kTol);
    }
}

TEST_F(IntplClient, MultiAxisPvtRunsItsAxesInStepAcrossChunksAndRecords) {
    auto cmd = std::make_unique<M::PVTIntplCommand>();
    cmd->axisCount = 2;
    cmd->axis[0] = 20, cmd->axis[1] = 21;
    // Each axis gets 1510 points in all, split differently between the first record and the
    // additional one (1500 + 10 and 200 + 1310), so the two axes cross records at different
    // points.
    cmd->pointCount[0] = 1500, cmd->pointCount[1] = 200;
    auto add = std::make_unique<M::PVTIntplAdditionalCommand>();
    add->pointCount[0] = 10, add->pointCount[1] = 1310;
    // Axis 20 at 10 u/s, axis 21 at -2 u/s; one point per ms.
    auto point = [](int slot, size_t k) -> M::PVTPoint {
        const double t = static_cast<double>(k + 1);
        return slot == 0 ? M::PVTPoint{t * 0.01, 10, t} : M::PVTPoint{-t * 0.002, -2, t};
    };
    for (int j = 0; j < 2; ++j) {
        for (size_t k = 0; k < cmd->pointCount[j]; ++k) cmd->points[j][k] = point(j, k);
        for (size_t k = 0; k < add->pointCount[j]; ++k) add->points[j][k] = point(j, cmd->pointCount[j] + k);
    }
    // The 1 tells the client that one additional record follows cmd.
    ASSERT_EQ(0, motion().StartPVT(cmd.get(), 1, add.get()));
    for (int k = 1; k <= 1512; ++k) {
        module_->runCycles(1);
        const auto& s = read();
        // Past 1510 ms the tables are done and the positions must hold their last values.
        const double t = std::min(k, 1510);
        EXPECT_NEAR(t * 0.01, s.axesStatus[20].posCmd, kTol) << k;
        EXPECT_NEAR(-t * 0.002, s.axesStatus[21].posCmd, kTol) << k;
        EXPECT_EQ(s.axesStatus[20].opState, s.axesStatus[21].opState) << k;
    }
    EXPECT_TRUE(idle({20, 21}));
}

TEST_F(IntplClient, TablesTheEngineRefuses) {
    auto pt = std::make_unique<M::PTCommand>();
    pt->axis = 11, pt->pointCount = 2, pt->points[0] = {2, 100}, pt->points[1] = {-1, 100};
    // Two points at the same time, 100 ms, are refused; a NaN time is refused with its own code.
    EXPECT_EQ(65665, motion().StartPT(pt.get()));
    pt->points[1].timeMilliseconds = std::nan("");
    EXPECT_EQ(65664, motion().StartPT(pt.get()));
    pt->pointCount = 5000;  // more than one record holds: not sent whole, so refused
    EXPECT_EQ(65615, motion().StartPT(pt.get()));
    // Freeing succeeds, so the refused starts above left a buffer on axis 11; it is replaced by
    // one of 2 points.
    ASSERT_EQ(0, motion().FreePVTBuffer(11));
    ASSERT_EQ(0, motion().CreatePVTBuffer(11, 2));
    pt->pointCount = 2, pt->points[1].timeMilliseconds = 200;
    auto more = std::make_unique<M::PTAdditionalCommand>();
    more->pointCount = 1, more->points[0] = {0, 300};
    // 2 points plus 1 additional exceed the 2-point buffer.
    EXPECT_EQ(65615, motion().StartPT(pt.get(), 1, more.get()));  // beyond the buffer
    EXPECT_TRUE(idle({11}));
    // A stop leaves the table with a stop from where the axis is.
    ASSERT_EQ(0, motion().StartPT(pt.get()));
    // After 50 ms at 20 u/s toward 2 the axis is near 1.0; the stop ends it within 10 cycles,
    // short of 1.5.
    module_->runCycles(50);
    ASSERT_EQ(0, motion().Stop(11));
    const std::vector<Point> points = run({11});
    EXPECT_LT(points.size(), 10u);
    EXPECT_LT(points.back()[0], 1.5);
}

}  // namespace
}  // namespace zyra::test

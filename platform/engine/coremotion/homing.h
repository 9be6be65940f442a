/*
 * Homing of module 10 (commands 73-80) against the machine description's
 * home switch, limit switches and Z pulses (machine_description.h).
 *
 * Positions of the description are world positions; an axis's status
 * position is its world position minus its home offset (status homeOffset),
 * which homing and SetCommandPos/SetFeedbackPos move. The limit switches
 * (limits.cpp) compare world positions.
 *
 * A homing run is a list of phases, each a move of the axis (searches at the
 * slow or fast homing velocity, the home shift) that ends when its reference
 * passes: a switch edge or a Z pulse, found in the cycle the command crosses
 * it and latched at its exact position. The last phase moves to the
 * reference plus homeShiftDistance; there the axis's position becomes
 * homePosition and homeDone is set. With pauseMode the run pauses after every
 * search (the *Pause home states) until Continue.
 *
 * Home types honoured: CurrentPos 0, ZPulse 1, HS 2, HSHS 3, HSZPulse 4,
 * HSReverseZPulse 5, HSOff 6, HSOffZPulse 7, HSOffReverseZPulse 8,
 * LSReverseZPulse 9, LS 14. Refused, as the simulated machine has no such
 * detection: 65660 a Z-pulse type on an axis without Z pulses, 65662 a
 * home-switch type without a home switch, 65663 a limit-switch type without
 * the switch in the home direction and the near and external limit switch
 * types (10, 11, 15, 16), 65661 the touch-probe types (12, 13), 304 the
 * mechanical-end types (17-20).
 */
#ifndef ZYRA_PLATFORM_ENGINE_COREMOTION_HOMING_H
#define ZYRA_PLATFORM_ENGINE_COREMOTION_HOMING_H

#include <cstdint>
#include <memory>
#include <vector>

namespace zyra::engine::coremotion {

class State;

enum : int32_t { kOpHome = 3 };
enum : int32_t { kDetHome = 400 };

enum : uint32_t {
    kStartHome = 73,
    kHomeContinue = 74,
    kHomeCancel = 75,
    kSetCommandPos = 76,
    kSetFeedbackPos = 77,
    kSetHomeDone = 78,
    kSetCommandPosToFeedbackPos = 79,
    kGetHomeData = 80,
};

namespace code {
constexpr int32_t kNotPausedDuringHoming = 65540;
constexpr int32_t kNotHomeState = 65576;
constexpr int32_t kPosChangePerCycleOutOfRange = 65644;
constexpr int32_t kPositionArgument = 65580;
constexpr int32_t kVelocityArgument = 65581;
constexpr int32_t kAccArgument = 65582;
constexpr int32_t kZPulseDetectionUnsupported = 65660;
constexpr int32_t kTouchProbeDetectionUnsupported = 65661;
constexpr int32_t kHomeSwitchDetectionUnsupported = 65662;
constexpr int32_t kLimitSwitchDetectionUnsupported = 65663;
}  // namespace code

// HomeState values of the status.
enum : int32_t {
    kHsIdle = 0, kHsZPulseSearch = 1, kHsZPulseSearchReverse = 2, kHsHSSearch = 4,
    kHsHSAndZPulseSearch = 6, kHsHSOffSearch = 8, kHsLSSearch = 12, kHsHSClearReverse = 14,
    kHsHSFallingEdgeSearchReverse = 16, kHsSecondHSSearch = 22, kHsHomeShift = 27, kHsCancel = 29,
};
// HomeError values.
enum : int32_t { kHeNone = 0, kHeLSTriggered = 1 };

constexpr uint32_t kHomeDataAxis = 88, kHomeDataSize = 128 * kHomeDataAxis;

/* One phase of a homing run. */
struct HomePhase {
    enum What : uint8_t { HSOn, HSOff, ZPulse, LS, Shift } what;
    int32_t homeState;  // shown while it runs (the pause state is homeState + 1)
    double dir;         // +1 / -1
    bool fast;
};

struct HomeAxis {
    bool active = false, paused = false, done = false;
    int32_t state = kHsIdle, error = kHeNone;
    double offset = 0;  // world = status position + offset
    std::vector<HomePhase> phases;
    size_t phase = 0;
    double reference = 0;  // world position of the last reference found
    bool cancelling = false;
    double data[11] = {};  // the latched home data (GetHomeData)
};

class Homing {
public:
    Homing();
    ~Homing();
    bool busy() const { return running_ > 0; }
    const HomeAxis& axis(uint32_t i) const { return axes_[i]; }
    double offset(uint32_t i) const { return axes_[i].offset; }

    /* After the axes stepped and their limits were checked. */
    void step(State& state, bool* movingBefore);

    int32_t start(State& state, const std::vector<uint32_t>& axes);
    int32_t resume(State& state, const std::vector<uint32_t>& axes);
    int32_t cancel(State& state, const std::vector<uint32_t>& axes);
    int32_t setPosition(State& state, uint32_t axis, double pos);
    int32_t setDone(uint32_t axis, bool done);
    int32_t commandToFeedback(State& state, uint32_t axis, double change);
    void homeData(uint8_t* out) const;

private:
    int32_t startPhase(State& state, uint32_t i);
    void finish(State& state, uint32_t i, int32_t error);
    /* At the reference plus the shift: that point becomes homePosition. */
    void complete(State& state, uint32_t i);
    std::unique_ptr<HomeAxis[]> axes_;
    uint32_t running_ = 0;
};

/* The home fields of axis block b of the status image (publish.cpp). */
void publishHome(const State& state, uint32_t axis, uint8_t* b);

}  // namespace zyra::engine::coremotion

#endif

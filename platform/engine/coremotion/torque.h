/*
 * Torque control of module 10 (commands 89-96): an axis in torque command
 * mode (2) driven by a torque [%] against the simple load of the machine
 * description: every cycle
 *
 *     acc = (torque - viscousFriction * vel) / inertia
 *     vel += acc * dt;  pos += vel * dt      (semi-implicit Euler)
 *
 * with the velocity held to the maximum motor speed (the command's when it
 * gives one, else the axis's, 87). The torque is held to the torque limits
 * (89-94: maximum, positive and negative) and reaches a new value at once
 * (kind 0), in a ramp of n cycles (kind 1) or at a ramp rate [%/s] (kind 2).
 * StopTrq (96) ends torque control with the plain stop's deceleration.
 * An axis whose description gives no inertia cannot be simulated in torque
 * control: 65635.
 */
#ifndef ZYRA_PLATFORM_ENGINE_COREMOTION_TORQUE_H
#define ZYRA_PLATFORM_ENGINE_COREMOTION_TORQUE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "commands.h"

namespace zyra::engine::coremotion {

class State;

enum : int32_t { kOpTrq = 10 };
enum : int32_t { kDetTrq = 1200 };

enum : uint32_t {
    kSetMaxTrqLimit = 89, kGetMaxTrqLimit = 90, kSetPositiveTrqLimit = 91, kGetPositiveTrqLimit = 92,
    kSetNegativeTrqLimit = 93, kGetNegativeTrqLimit = 94, kStartTrq = 95, kStopTrq = 96,
    kStartPosToTrq = 97, kStartVelToTrq = 98,
};

namespace code {
constexpr int32_t kNotTorqueState = 65565;
constexpr int32_t kNotIdleOrTorque = 65566;
constexpr int32_t kNotTrqMode = 65573;
constexpr int32_t kAxisCommandModeNotSupported = 65635;
constexpr int32_t kMaxTorqueLimitOutOfRange = 65645;
constexpr int32_t kTorqueArgument = 65646;
constexpr int32_t kRampCycleTimeOutOfRange = 65648;
constexpr int32_t kRampRateOutOfRange = 65649;
}  // namespace code

// Torque entry (56 bytes).
namespace trq {
constexpr uint32_t entry = 56, kind = 0, triggerKind = 4, axis = 8, torque = 16, hasMaxSpeed = 24;
constexpr uint32_t maxSpeed = 32, rampCycles = 40, rampRate = 48;
}  // namespace trq

struct TorqueEntry {
    uint32_t kind = 0, axis = 0, rampCycles = 0;
    double torque = 0, maxSpeed = 0, rampRate = 0;
    bool hasMaxSpeed = false;
};

/* The entries of 95, 97 and 98 with their common trigger kind (0 none, 1 a
 * trigger per entry in triggers[k], 2 the command's trigger events). */
struct TorqueEntries {
    std::vector<TorqueEntry> entries;
    uint32_t triggerKind = 0;
    std::vector<Entry> triggers;  // trigAxis/trigType/trigValue and the axis of each entry
    std::vector<EventSpec> events;
};

/* count + 56-byte torque entries [+ 16-byte triggers or the events block]:
 * 1548 the count, 65593 a trigger kind that differs between entries, is
 * above 2, or (triggered false) is not 0 / (triggered true) is 0, 1555 the
 * record's size or an entry kind above 2, then the events (decodeStartEntries). */
int32_t decodeTorqueEntries(const uint8_t* in, uint32_t inSize, bool triggered, TorqueEntries* out);

struct TorqueAxis {
    bool active = false;
    double torque = 0;     // applied this cycle [%]
    double target = 0;     // where the ramp goes [%]
    double perCycle = 0;   // ramp step [%/cycle]; 0: at once
    double maxSpeed = 0;   // [u/s]; 0: none
};

class Torque {
public:
    Torque();
    ~Torque();
    bool busy() const { return running_ > 0; }
    const TorqueAxis& axis(uint32_t i) const { return axes_[i]; }
    /* After the axes stepped: every torque axis moves its load. */
    void step(State& state, bool* movingBefore);
    /* 95: the decoded entries (trigger kind 0). */
    int32_t start(State& state, const TorqueEntries& start);
    /* The value checks of one entry on its axis (load 65635, torque 65646,
     * maximum speed 65647, ramp rate 65649); the state is the caller's. */
    int32_t checkValues(State& state, const TorqueEntry& x) const;
    /* Torque control of entry x takes the axis from where it is (its
     * velocity kept), starting from torque 0 (a ramp starts there). */
    void engage(State& state, const TorqueEntry& x);
    /* The axis leaves torque control as it is (its velocity kept): another
     * control takes it over in the same cycle. */
    void release(uint32_t axis);
    int32_t stop(State& state, const std::vector<uint32_t>& axes);
    /* 89-94 (value unused by the getters; out: the limit). */
    int32_t limit(State& state, uint32_t commandId, uint32_t axis, double value, double* out);

private:
    std::unique_ptr<TorqueAxis[]> axes_;
    uint32_t running_ = 0;
};

/* torqueCmd and actualTorque of axis block b (publish.cpp). */
void publishTorque(const State& state, uint32_t axis, uint8_t* b);

}  // namespace zyra::engine::coremotion

#endif

// Motion: interpolated motion (line, arcs, helix; commands 100-102) and the
// simulations of a move or a line (120-125).
#include <algorithm>

#include "CoreMotionAccess.h"
#include "CoreMotionCommands.h"
#include "CoreMotionWire.h"
#include "Wire.h"
#include "zyraApi/Motion.h"

namespace zyraApi {

using namespace coremotion;

namespace {

using M = Motion;

// Kind values for the interpolation records. For circular moves they also form the low bit of the
// type code.
constexpr uint32_t kPos = 0;
constexpr uint32_t kMov = 1;

// Offsets of the interpolation records [bytes].
constexpr size_t kIntplKind = 0, kIntplTriggerKind = 4, kIntplProfile = 8;
// A linear record has its axis count at 128 and its first slot at 136. Each slot is 56 bytes: an
// int32 axis, padding, then six doubles at +8 through +48.
constexpr size_t kLinearCount = 128, kLinearFirst = 136, kLinearSlot = 56;
// Every circular shape uses the same fixed size, and its tail always starts at 192.
constexpr size_t kCircularSize = 192;
// In a helical record the type sits at 8, so its profile moves to 16, unlike the other records,
// which have the profile at 8.
constexpr size_t kHelicalSize = 192, kHelicalType = 8, kHelicalProfile = 16;
// For a position simulation, the start flag is at 144 and the start position at 152. Callers
// append their extra arguments at 160.
constexpr size_t kSimPosSize = 160, kSimSetStart = 144, kSimStartPos = 152;
// These offsets follow from a full 128-slot line: 136 + 56 * 128 = 7304 for the flags, 7304 + 128
// = 7432 for the start positions, and 7432 + 8 * 128 = 8456 for the size.
constexpr size_t kSimLinearSize = 8456, kSimLinearSetStart = 7304, kSimLinearStartPos = 7432;
// The largest number of positions copied out of an answer, one per possible axis.
constexpr size_t kLinearPositionsMax = constants::maxAxes;

// For example, n = 3 gives 136 + 56 * 3 = 304 bytes before any tail.
size_t LinearSize(int32_t n) { return kLinearFirst + kLinearSlot * static_cast<size_t>(n); }

// The tail of a start: nothing, a trigger or the events, at `at`.
struct Tail {
    // Describes what follows the body of a start: the trigger kind and the one pointer that kind
    // needs.
    TriggerKind kind = kNoTrigger;
    const Trigger* trigger = nullptr;
    const TriggerEvents* events = nullptr;
    // The tail size must agree with put, because the record is sized from it before put writes.
    size_t size() const {
        return kind == kTriggerPerEntry ? kTriggerWireSize
               : kind == kTriggerEvents ? kTriggerEventsWireSize
                                        : 0;
    }
    // Writes only the block that matches kind. With no trigger, nothing is written.
    void put(wire::Record& in, size_t at) const {
        if (kind == kTriggerPerEntry) PutTrigger(in, at, *trigger);
        if (kind == kTriggerEvents) PutTriggerEvents(in, at, *events);
    }
};

// Builds an empty tail for the forms that take no trigger.
Tail NoTail() { return Tail{}; }
// Builds a per-entry trigger tail for the forms that take a single Trigger.
Tail TailOf(const Trigger* t) { return Tail{kTriggerPerEntry, t, nullptr}; }
// Builds an events tail for the forms that take TriggerEvents.
Tail TailOf(const TriggerEvents* e) { return Tail{kTriggerEvents, nullptr, e}; }
// True when a trigger form was chosen but its pointer is null. The start then returns
// ArgumentIsNull.
bool Missing(const Tail& t) {
    return (t.kind == kTriggerPerEntry && !t.trigger) || (t.kind == kTriggerEvents && !t.events);
}

// The header and axis slots of a linear command (n slots from index 0).
void PutLinear(wire::Record& in, uint32_t kind, TriggerKind triggerKind,
               const M::LinearIntplCommand& c, int32_t slots) {
    // The header is written in this order: kind, then trigger kind, then profile. The profile sits
    // at kIntplProfile.
    in.put<uint32_t>(kIntplKind, kind);
    in.put<uint32_t>(kIntplTriggerKind, triggerKind);
    PutProfile(in, kIntplProfile, c.profile);
    // The count written is always the command's axisCount, whatever the number of slots filled.
    in.put<int32_t>(kLinearCount, c.axisCount);
    for (int32_t i = 0; i < slots; ++i) {
        // Slot i starts at 136 + 56 * i. Slot 2, for instance, starts at 248.
        const size_t at = kLinearFirst + kLinearSlot * static_cast<size_t>(i);
        in.put<int32_t>(at, c.axis[i]);
        in.put<double>(at + 8, c.target[i]);
        in.put<double>(at + 16, c.maxVelocity[i]);
        in.put<double>(at + 24, c.maxAcc[i]);
        in.put<double>(at + 32, c.maxDec[i]);
        in.put<double>(at + 40, c.maxJerkAcc[i]);
        in.put<double>(at + 48, c.maxJerkDec[i]);
    }
}

int32_t StartLinear(CoreMotion* core, uint32_t kind, const M::LinearIntplCommand* cmd,
                    const Tail& tail) {
    if (int32_t result = Access::Check(core)) return result;
    // A null command and a trigger form with a missing pointer both report ArgumentIsNull.
    if (!cmd || Missing(tail)) return ErrorCode::ArgumentIsNull;
    // axisCount sizes the record and bounds the slot loop, so it is checked before either.
    if (cmd->axisCount < 1 || cmd->axisCount > constants::maxAxes)
        return ErrorCode::AxisCountOutOfRange;
    // The tail starts right after the last slot, so its offset depends on axisCount.
    const size_t body = LinearSize(cmd->axisCount);
    wire::Record in(body + tail.size());
    PutLinear(in, kind, tail.kind, *cmd, cmd->axisCount);
    // The tail is written at the end of the body.
    tail.put(in, body);
    return Access::Send(core, kStartLinearIntpl, &in);
}

// The shape's fields of a circular command, from offset 128.
void PutShape(wire::Record& in, const M::CenterAndLengthCircularIntplCommand& c) {
    // Shape fields start at 128, after the shared header and profile.
    in.put<int32_t>(128, c.axis[0]);
    in.put<int32_t>(132, c.axis[1]);
    in.put<double>(136, c.centerPos[0]);
    in.put<double>(144, c.centerPos[1]);
    in.put<double>(152, c.arcLengthDegree);
    // The direction is sent as one byte, 1 for clockwise and 0 otherwise.
    in.put<uint8_t>(160, c.clockwise ? 1 : 0);
}
void PutShape(wire::Record& in, const M::CenterAndEndCircularIntplCommand& c) {
    in.put<int32_t>(128, c.axis[0]);
    in.put<int32_t>(132, c.axis[1]);
    in.put<double>(136, c.centerPos[0]);
    in.put<double>(144, c.centerPos[1]);
    in.put<double>(152, c.endPos[0]);
    in.put<double>(160, c.endPos[1]);
    in.put<uint8_t>(168, c.clockwise ? 1 : 0);
}
void PutShape(wire::Record& in, const M::ThroughAndEndCircularIntplCommand& c) {
    in.put<int32_t>(128, c.axis[0]);
    in.put<int32_t>(132, c.axis[1]);
    in.put<double>(136, c.throughPos[0]);
    in.put<double>(144, c.throughPos[1]);
    in.put<double>(152, c.endPos[0]);
    in.put<double>(160, c.endPos[1]);
}
void PutShape(wire::Record& in, const M::LengthAndEndCircularIntplCommand& c) {
    in.put<int32_t>(128, c.axis[0]);
    in.put<int32_t>(132, c.axis[1]);
    // This shape puts the arc length at 136 and the flag at 144, before the end position.
    // CenterAndLength puts the flag last.
    in.put<double>(136, c.arcLengthDegree);
    in.put<uint8_t>(144, c.clockwise ? 1 : 0);
    in.put<double>(152, c.endPos[0]);
    in.put<double>(160, c.endPos[1]);
}
void PutShape(wire::Record& in, const M::RadiusAndEndCircularIntplCommand& c) {
    in.put<int32_t>(128, c.axis[0]);
    in.put<int32_t>(132, c.axis[1]);
    in.put<double>(136, c.radius);
    in.put<uint8_t>(144, c.clockwise ? 1 : 0);
    in.put<double>(152, c.endPos[0]);
    in.put<double>(160, c.endPos[1]);
}
void PutShape(wire::Record& in, const M::ThroughAndEnd3DCircularIntplCommand& c) {
    in.put<int32_t>(128, c.axis[0]);
    in.put<int32_t>(132, c.axis[1]);
    in.put<int32_t>(136, c.axis[2]);
    // For a 3D arc, the three through coordinates sit at 144, 152 and 160, and the end coordinates
    // at 168, 176 and 184.
    for (int d = 0; d < 3; ++d) {
        in.put<double>(144 + 8 * static_cast<size_t>(d), c.throughPos[d]);
        in.put<double>(168 + 8 * static_cast<size_t>(d), c.endPos[d]);
    }
}

// Shapes in the order of their type codes (code = 2 shape + 1 for Mov).
uint32_t ShapeOf(const M::CenterAndLengthCircularIntplCommand&) { return 0; }
// The shape codes run from 0 to 5 in the order these overloads appear.
uint32_t ShapeOf(const M::CenterAndEndCircularIntplCommand&) { return 1; }
uint32_t ShapeOf(const M::ThroughAndEndCircularIntplCommand&) { return 2; }
uint32_t ShapeOf(const M::LengthAndEndCircularIntplCommand&) { return 3; }
uint32_t ShapeOf(const M::RadiusAndEndCircularIntplCommand&) { return 4; }
uint32_t ShapeOf(const M::ThroughAndEnd3DCircularIntplCommand&) { return 5; }

template <typename Cmd>
int32_t StartCircular(CoreMotion* core, uint32_t kind, const Cmd* cmd, const Tail& tail) {
    if (int32_t result = Access::Check(core)) return result;
    if (!cmd || Missing(tail)) return ErrorCode::ArgumentIsNull;
    // Every shape shares one size, so the tail always sits at kCircularSize.
    wire::Record in(kCircularSize + tail.size());
    // A RadiusAndEnd shape (4) with kMov (1) gives the type code 2 * 4 + 1 = 9.
    in.put<uint32_t>(kIntplKind, 2 * ShapeOf(*cmd) + kind);
    in.put<uint32_t>(kIntplTriggerKind, tail.kind);
    PutProfile(in, kIntplProfile, cmd->profile);
    PutShape(in, *cmd);
    // The tail goes at the fixed offset 192, whatever the shape.
    tail.put(in, kCircularSize);
    return Access::Send(core, kStartCircularIntpl, &in);
}

// The helical profile type as it goes out: 1 and 2 as they are, else 0.
uint32_t WireHelicalType(int32_t t) { return t == 1 || t == 2 ? static_cast<uint32_t>(t) : 0; }

// Builds a helical start with its own layout: type at 8, profile at 16, fields from 136.
int32_t StartHelical(CoreMotion* core, uint32_t kind, const M::HelicalIntplCommand* cmd,
                     const Tail& tail) {
    if (int32_t result = Access::Check(core)) return result;
    if (!cmd || Missing(tail)) return ErrorCode::ArgumentIsNull;
    wire::Record in(kHelicalSize + tail.size());
    in.put<uint32_t>(kIntplKind, kind);
    in.put<uint32_t>(kIntplTriggerKind, tail.kind);
    // Any value other than 1 or 2 is sent as 0. For example, 3 or -1 both become 0.
    in.put<uint32_t>(kHelicalType, WireHelicalType(static_cast<int32_t>(cmd->helicalProfileType)));
    PutProfile(in, kHelicalProfile, cmd->profile);
    in.put<int32_t>(136, cmd->axis[0]);
    in.put<int32_t>(140, cmd->axis[1]);
    in.put<int32_t>(144, cmd->zAxis);
    in.put<double>(152, cmd->centerPos[0]);
    in.put<double>(160, cmd->centerPos[1]);
    in.put<double>(168, cmd->zEndPos);
    in.put<double>(176, cmd->arcLengthDegree);
    in.put<uint8_t>(184, cmd->clockwise ? 1 : 0);
    // The tail starts at kHelicalSize, after the shape fields that end at 184.
    tail.put(in, kHelicalSize);
    return Access::Send(core, kStartHelicalIntpl, &in);
}

// The 160 bytes of 120: a position entry (kind 0, no trigger), the start.
wire::Record SimPosRecord(const M::SimulatePosCommand& c, size_t size) {
    // size is 160 plus room for each simulation's own extra arguments, which the caller writes
    // past kSimPosSize.
    wire::Record in(size);
    // The simulated move is sent as one absolute position entry at offset 0, without a trigger.
    PutPosEntry(in, 0, kPos, kNoTrigger, c.posCommand.profile, c.posCommand.axis,
                c.posCommand.target);
    in.put<uint8_t>(kSimSetStart, c.setStartPos ? 1 : 0);
    in.put<double>(kSimStartPos, c.startPos);
    return in;
}

// The 8456 bytes of 121: the line with all 128 slots, n of them filled.
wire::Record SimLinearRecord(const M::SimulateLinearIntplCommand& c, size_t size) {
    wire::Record in(size);
    const M::LinearIntplCommand& line = c.linearIntplCommand;
    // The line is written with kPos and no trigger. The record is sized for all slots, but only
    // axisCount slots are filled.
    PutLinear(in, kPos, kNoTrigger, line, line.axisCount);
    for (int32_t i = 0; i < line.axisCount; ++i) {
        // The start flag and start position of slot i are indexed the same way as the slot itself.
        in.put<uint8_t>(kSimLinearSetStart + static_cast<size_t>(i), c.setStartPos[i] ? 1 : 0);
        in.put<double>(kSimLinearStartPos + 8 * static_cast<size_t>(i), c.startPos[i]);
    }
    return in;
}

// Checks the device, then the command, then every output pointer, then axisCount. SimLinearRecord
// indexes by axisCount, so the count must be in range before it runs.
int32_t CheckLinearSim(CoreMotion* core, const M::SimulateLinearIntplCommand* cmd,
                       std::initializer_list<const double*> outs) {
    if (int32_t result = Access::Check(core)) return result;
    if (!cmd) return ErrorCode::ArgumentIsNull;
    for (const double* o : outs)
        if (!o) return ErrorCode::ArgumentIsNull;
    const int32_t n = cmd->linearIntplCommand.axisCount;
    if (n < 1 || n > constants::maxAxes) return ErrorCode::AxisCountOutOfRange;
    return 0;
}

// A position simulation does no axis-count check. Only the device, the command and the outputs are
// checked.
int32_t CheckPosSim(CoreMotion* core, const M::SimulatePosCommand* cmd,
                    std::initializer_list<const double*> outs) {
    if (int32_t result = Access::Check(core)) return result;
    if (!cmd) return ErrorCode::ArgumentIsNull;
    for (const double* o : outs)
        if (!o) return ErrorCode::ArgumentIsNull;
    return 0;
}

// Copies the doubles of an answer at 0, 8, ... into the outs, in order.
void Store(const wire::Record& out, std::initializer_list<double*> outs) {
    // The outputs are filled from consecutive doubles. Three outs read offsets 0, 8 and 16.
    size_t at = 0;
    for (double* o : outs) {
        *o = out.get<double>(at);
        at += 8;
    }
}

}  // namespace

// ---- linear interpolation (100) ----------------------------------------------

int32_t Motion::StartLinearIntplPos(const LinearIntplCommand* cmd) {
    // The linear starts pass kPos or kMov together with one of the three tails.
    return StartLinear(core_, kPos, cmd, NoTail());
}
int32_t Motion::StartLinearIntplPos(const LinearIntplCommand* cmd, const Trigger* trigger) {
    return StartLinear(core_, kPos, cmd, TailOf(trigger));
}
int32_t Motion::StartLinearIntplPos(const LinearIntplCommand* cmd, const TriggerEvents* events) {
    return StartLinear(core_, kPos, cmd, TailOf(events));
}
int32_t Motion::StartLinearIntplMov(const LinearIntplCommand* cmd) {
    return StartLinear(core_, kMov, cmd, NoTail());
}
int32_t Motion::StartLinearIntplMov(const LinearIntplCommand* cmd, const Trigger* trigger) {
    return StartLinear(core_, kMov, cmd, TailOf(trigger));
}
int32_t Motion::StartLinearIntplMov(const LinearIntplCommand* cmd, const TriggerEvents* events) {
    return StartLinear(core_, kMov, cmd, TailOf(events));
}

// ---- circular (101) and helical (102) interpolation ---------------------------

#define ZYRA_PATH_FORMS(Name, Cmd, Kind, Start)                                     \
    int32_t Motion::Name(const Cmd* cmd) { return Start(core_, Kind, cmd, NoTail()); } \
    int32_t Motion::Name(const Cmd* cmd, const Trigger* trigger) {                  \
        return Start(core_, Kind, cmd, TailOf(trigger));                            \
    }                                                                               \
    int32_t Motion::Name(const Cmd* cmd, const TriggerEvents* events) {             \
        return Start(core_, Kind, cmd, TailOf(events));                             \
    }
// Each use expands to six methods: the Pos and Mov forms, each without a trigger, with a Trigger
// and with TriggerEvents.
#define ZYRA_CIRCULAR_FORMS(Cmd)                                  \
    ZYRA_PATH_FORMS(StartCircularIntplPos, Cmd, kPos, StartCircular) \
    ZYRA_PATH_FORMS(StartCircularIntplMov, Cmd, kMov, StartCircular)

ZYRA_CIRCULAR_FORMS(CenterAndLengthCircularIntplCommand)
ZYRA_CIRCULAR_FORMS(CenterAndEndCircularIntplCommand)
ZYRA_CIRCULAR_FORMS(ThroughAndEndCircularIntplCommand)
ZYRA_CIRCULAR_FORMS(LengthAndEndCircularIntplCommand)
ZYRA_CIRCULAR_FORMS(RadiusAndEndCircularIntplCommand)
ZYRA_CIRCULAR_FORMS(ThroughAndEnd3DCircularIntplCommand)
ZYRA_PATH_FORMS(StartHelicalIntplPos, HelicalIntplCommand, kPos, StartHelical)
ZYRA_PATH_FORMS(StartHelicalIntplMov, HelicalIntplCommand, kMov, StartHelical)

#undef ZYRA_CIRCULAR_FORMS
#undef ZYRA_PATH_FORMS

// ---- simulations (120-125) --------------------------------------------------------

int32_t Motion::SimulatePos(const SimulatePosCommand* cmd, double* peakVelocity, double* totalTime,
                            double* accTime, double* cruiseTime, double* decTime) {
    // Every output pointer is checked before anything is sent, so no output is written when any
    // one is null.
    if (int32_t r = CheckPosSim(core_, cmd, {peakVelocity, totalTime, accTime, cruiseTime, decTime}))
        return r;
    wire::Record in = SimPosRecord(*cmd, kSimPosSize);
    // The answer holds five doubles, stored in the order the outputs are listed.
    wire::Record out(40);
    if (int32_t r = Access::Send(core_, kSimulatePos, &in, &out)) return r;
    // The outputs are written only after a successful send.
    Store(out, {peakVelocity, totalTime, accTime, cruiseTime, decTime});
    return 0;
}

int32_t Motion::SimulatePosAtTime(const SimulatePosCommand* cmd, int32_t returnType,
                                  double timeMilliseconds, double* pos, double* velocity) {
    if (int32_t r = CheckPosSim(core_, cmd, {pos, velocity})) return r;
    // The 12 extra bytes hold the int32 returnType at 160 and the double time at 164.
    wire::Record in = SimPosRecord(*cmd, kSimPosSize + 12);
    in.put<int32_t>(kSimPosSize, returnType);
    in.put<double>(kSimPosSize + 4, timeMilliseconds);
    // The answer holds two doubles, the position and then the velocity.
    wire::Record out(16);
    if (int32_t r = Access::Send(core_, kSimulatePosAtTime, &in, &out)) return r;
    Store(out, {pos, velocity});
    return 0;
}

int32_t Motion::SimulateTimeAtPos(const SimulatePosCommand* cmd, double pos, double* moveTime,
                                  double* remainingTime) {
    if (int32_t r = CheckPosSim(core_, cmd, {moveTime, remainingTime})) return r;
    // The extra 8 bytes carry the position at kSimPosSize.
    wire::Record in = SimPosRecord(*cmd, kSimPosSize + 8);
    in.put<double>(kSimPosSize, pos);
    wire::Record out(16);
    if (int32_t r = Access::Send(core_, kSimulateTimeAtPos, &in, &out)) return r;
    Store(out, {moveTime, remainingTime});
    return 0;
}

int32_t Motion::SimulateLinearIntplPos(const SimulateLinearIntplCommand* cmd, double* peakVelocity,
                                       double* totalTime, double* accTime, double* cruiseTime,
                                       double* decTime) {
    if (int32_t r = CheckLinearSim(core_, cmd, {peakVelocity, totalTime, accTime, cruiseTime, decTime}))
        return r;
    // The record has the fixed full-line size whatever axisCount is.
    wire::Record in = SimLinearRecord(*cmd, kSimLinearSize);
    wire::Record out(40);
    if (int32_t r = Access::Send(core_, kSimulateLinearIntplPos, &in, &out)) return r;
    Store(out, {peakVelocity, totalTime, accTime, cruiseTime, decTime});
    return 0;
}

int32_t Motion::SimulatePosAtTime(const SimulateLinearIntplCommand* cmd, double timeMilliseconds,
                                  double* positions, double* moveDistance,
                                  double* remainingDistance, double* totalDistance) {
    if (int32_t r = CheckLinearSim(core_, cmd, {positions, moveDistance, remainingDistance, totalDistance}))
        return r;
    // The time follows the full line, at offset 8456.
    wire::Record in = SimLinearRecord(*cmd, kSimLinearSize + 8);
    in.put<double>(kSimLinearSize, timeMilliseconds);
    // The answer holds three doubles at 0 to 23, an int32 count at 24, then up to 128 doubles from
    // 28: 28 + 8 * 128 = 1052.
    wire::Record out(1052);
    if (int32_t r = Access::Send(core_, kSimulateLinearIntplPosAtTime, &in, &out)) return r;
    // Only the three distances are read here. The positions are copied separately below.
    Store(out, {moveDistance, remainingDistance, totalDistance});
    // The count comes from the engine: never more than the answer holds.
    const int32_t count = out.get<int32_t>(24);
    // A count of zero or below copies nothing. A count above 128 is cut to 128, so reads stay
    // inside the 1052-byte answer.
    const size_t n = count > 0 ? std::min(static_cast<size_t>(count), kLinearPositionsMax) : 0;
    // positions must have room for as many entries as the engine reports, up to 128.
    for (size_t i = 0; i < n; ++i) positions[i] = out.get<double>(28 + 8 * i);
    return 0;
}

int32_t Motion::SimulateTimeAtDist(const SimulateLinearIntplCommand* cmd, double distance,
                                   double* moveTime, double* remainingTime, double* totalTime) {
    // The distance is sent after the full line, at kSimLinearSize.
    if (int32_t r = CheckLinearSim(core_, cmd, {moveTime, remainingTime, totalTime})) return r;
    wire::Record in = SimLinearRecord(*cmd, kSimLinearSize + 8);
    in.put<double>(kSimLinearSize, distance);
    // The answer holds three doubles: the move time, the remaining time and the total time.
    wire::Record out(24);
    if (int32_t r = Access::Send(core_, kSimulateLinearIntplTimeAtDist, &in, &out)) return r;
    Store(out, {moveTime, remainingTime, totalTime});
    return 0;
}

}  // namespace zyraApi

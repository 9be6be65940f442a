// Velocity: velocity moves as jog entries (81..83), stops (84..86), the
// velocity override (116) and the maximum motor speed (87, 88).
#include "zyraApi/Velocity.h"

#include "CoreMotionAccess.h"
#include "CoreMotionCommands.h"
#include "CoreMotionWire.h"
#include "MemberCommands.h"

namespace zyraApi {

using namespace coremotion;

namespace {

using V = Velocity;

// Jog entry kinds: kEndless is for records without a run time and kTimed is for TimedVelCommand,
// as KindOf below chooses.
constexpr uint32_t kEndless = 0;
constexpr uint32_t kTimed = 1;
constexpr uint32_t kOverrideVelKind = 2;  // override kind of command 116

// Returns 0 for n in 1..constants::maxAxes. An n of 0 or below, or above the maximum, gives
// AxisCountOutOfRange.
int32_t CheckCount(int32_t n) {
    return n < 1 || n > constants::maxAxes ? ErrorCode::AxisCountOutOfRange : 0;
}

// The exact overloads win over the templates. So only a TriggerVelCommand yields a trigger, and
// only a TimedVelCommand yields kTimed and its run time. A VelCommand gets kEndless, a run time of
// 0 and no trigger.
const Trigger* TriggerOf(const V::TriggerVelCommand& c) { return &c.trigger; }
template <typename Cmd>
const Trigger* TriggerOf(const Cmd&) { return nullptr; }
uint32_t KindOf(const V::TimedVelCommand&) { return kTimed; }
template <typename Cmd>
uint32_t KindOf(const Cmd&) { return kEndless; }
double RunTimeOf(const V::TimedVelCommand& c) { return c.runTimeMilliseconds; }
template <typename Cmd>
double RunTimeOf(const Cmd&) { return 0; }

// Count, n jog entries, then one trigger per entry or the events block. The
// records (and the events) are checked first, whatever n is, then n.
template <typename Cmd>
int32_t SendJogEntries(CoreMotion* core, uint32_t command, int32_t n, const Cmd* cmds,
                       TriggerKind triggerKind, const TriggerEvents* events = nullptr,
                       bool maxTorqueLimited = false, double maxTorqueLimit = 0) {
    if (int32_t result = Access::Check(core)) return result;
    // Null records or missing events are reported before the count, even when n is also out of
    // range.
    if (!cmds || (triggerKind == kTriggerEvents && !events)) return ErrorCode::ArgumentIsNull;
    if (int32_t result = CheckCount(n)) return result;
    const size_t count = static_cast<size_t>(n);
    // Triggers or the events block begin at tail, after the n jog entries.
    const size_t tail = kEntryCountSize + kJogEntrySize * count;
    size_t size = tail;
    if (triggerKind == kTriggerPerEntry) size += kTriggerWireSize * count;
    if (triggerKind == kTriggerEvents) size += kTriggerEventsWireSize;
    wire::Record in(size);
    in.put<uint32_t>(0, static_cast<uint32_t>(n));
    for (size_t i = 0; i < count; ++i) {
        const Cmd& c = cmds[i];
        // The torque limit flag and value are the same for every entry. Only the one-record
        // StartVel with a limit sets them.
        PutJogEntry(in, kEntryCountSize + kJogEntrySize * i, KindOf(c), triggerKind, c.profile,
                    c.axis, RunTimeOf(c), maxTorqueLimited, maxTorqueLimit);
        // A trigger is written only when the record carries one and the trigger kind is per-entry.
        if (const Trigger* t = TriggerOf(c); t && triggerKind == kTriggerPerEntry)
            PutTrigger(in, tail + kTriggerWireSize * i, *t);
    }
    if (triggerKind == kTriggerEvents) PutTriggerEvents(in, tail, *events);
    return Access::Send(core, command, &in);
}

}  // namespace

bool Velocity::IsDeviceValid() { return Access::Check(core_) == 0; }

int32_t Velocity::StartVel(int32_t n, const VelCommand* cmds) {
    return SendJogEntries(core_, kStartVel, n, cmds, kNoTrigger);
}
// Sends one record of the endless kind, with its torque limit flagged in the entry.
int32_t Velocity::StartVel(const VelCommand* cmd, double maxTrqLimit) {
    return SendJogEntries(core_, kStartVel, 1, cmd, kNoTrigger, nullptr, true, maxTrqLimit);
}
int32_t Velocity::StartVel(int32_t n, const TimedVelCommand* cmds) {
    return SendJogEntries(core_, kStartVel, n, cmds, kNoTrigger);
}

// TriggerVelCommand records bring their own triggers, one per entry.
int32_t Velocity::StartPosToVel(int32_t n, const TriggerVelCommand* cmds) {
    return SendJogEntries(core_, kStartPosToVel, n, cmds, kTriggerPerEntry);
}
// Plain records share one events block instead of having per-entry triggers.
int32_t Velocity::StartPosToVel(int32_t n, const VelCommand* cmds, const TriggerEvents* events) {
    return SendJogEntries(core_, kStartPosToVel, n, cmds, kTriggerEvents, events);
}
int32_t Velocity::StartTrqToVel(int32_t n, const TriggerVelCommand* cmds) {
    return SendJogEntries(core_, kStartTrqToVel, n, cmds, kTriggerPerEntry);
}
int32_t Velocity::StartTrqToVel(int32_t n, const VelCommand* cmds, const TriggerEvents* events) {
    return SendJogEntries(core_, kStartTrqToVel, n, cmds, kTriggerEvents, events);
}

int32_t Velocity::OverrideVel(int32_t n, const VelCommand* cmds) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!cmds) return ErrorCode::ArgumentIsNull;
    // The count is checked after the null records, in the same order as SendJogEntries.
    if (int32_t result = CheckCount(n)) return result;
    // Always all 128 slots; those from n on stay zero.
    wire::Record in(kEntryCountSize + kPosEntrySize * constants::maxAxes);  // 18436
    in.put<uint32_t>(0, static_cast<uint32_t>(n));
    // Each override entry uses the position entry layout with kind 2, no trigger and a last value
    // of 0. Only the profile and the axis come from the record.
    for (size_t i = 0; i < static_cast<size_t>(n); ++i)
        PutPosEntry(in, kEntryCountSize + kPosEntrySize * i, kOverrideVelKind, kNoTrigger,
                    cmds[i].profile, cmds[i].axis, 0);
    // Sent under the shared override command rather than a velocity command.
    return Access::Send(core_, kOverride, &in);
}

// Stops use the shared axis-list helpers, each with its own command.
int32_t Velocity::Stop(int32_t axis) { return SendOneAxisList(core_, kVelocityStop, axis); }
int32_t Velocity::Stop(const AxisSelection* axes) {
    return SendSelectionList(core_, kVelocityStop, axes);
}
int32_t Velocity::ExecQuickStop(int32_t axis) {
    return SendOneAxisList(core_, kVelocityExecQuickStop, axis);
}
int32_t Velocity::ExecQuickStop(const AxisSelection* axes) {
    return SendSelectionList(core_, kVelocityExecQuickStop, axes);
}

// The axis-value list (2056) of command 86, as Motion's timed stop: 1548 for a
// count outside 1..128, 1555 for an axis that does not fit its 16-bit field.
namespace {
template <typename Entry>
int32_t SendTimedStops(CoreMotion* core, int32_t n, Entry entry) {
    // The count is checked before any axis is read, so a count outside 1..constants::maxAxes is
    // rejected before any entry is fetched.
    if (int32_t result = CheckCount(n)) return result;
    wire::Record in(kAxisValueListSize);
    PutAxisValueCount(in, static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        // entry(i) yields an AxisTime, which is unpacked here into axis and value.
        auto [axis, value] = entry(i);
        // One axis out of range ends the call before anything is sent, even if earlier axes were
        // already written into the record.
        if (!FitsWireAxis(axis)) return ErrorCode::ArgumentOutOfRange;
        PutAxisValue(in, static_cast<size_t>(i), axis, value);
    }
    return Access::Send(core, kVelocityExecTimedStop, &in);
}
struct AxisTime {
    int32_t axis;
    double time;
};
}  // namespace

// A single axis is checked here and fails with AxisOutOfRange, so it never reaches the
// ArgumentOutOfRange check in SendTimedStops.
int32_t Velocity::ExecTimedStop(int32_t axis, double timeMilliseconds) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!FitsWireAxis(axis)) return ErrorCode::AxisOutOfRange;
    return SendTimedStops(core_, 1, [&](int32_t) { return AxisTime{axis, timeMilliseconds}; });
}
// The same time is paired with every selected axis.
int32_t Velocity::ExecTimedStop(const AxisSelection* axes, double timeMilliseconds) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!axes) return ErrorCode::ArgumentIsNull;
    return SendTimedStops(core_, axes->axisCount,
                          [&](int32_t i) { return AxisTime{axes->axis[i], timeMilliseconds}; });
}
// Each record gives its own axis and its own time.
int32_t Velocity::ExecTimedStop(int32_t n, const TimeCommand* cmds) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!cmds) return ErrorCode::ArgumentIsNull;
    return SendTimedStops(core_, n,
                          [&](int32_t i) { return AxisTime{cmds[i].axis, cmds[i].timeMilliseconds}; });
}

// Speed limits are plain axis/value records, with separate set and get commands.
int32_t Velocity::SetMaxMotorSpeed(int32_t axis, double speed) {
    return SendAxisValueRecord(core_, kSetMaxMotorSpeed, axis, speed);
}
int32_t Velocity::GetMaxMotorSpeed(int32_t axis, double* speed) {
    return GetAxisDouble(core_, kGetMaxMotorSpeed, axis, speed);
}

}  // namespace zyraApi

// Motion: the entry commands (moves, jogs, overrides, superimposed moves), the
// axis-list commands (stop, pause, resume) and the blocking waits.
#include "zyraApi/Motion.h"

#include <bitset>
#include <type_traits>

#include "CoreMotionAccess.h"
#include "CoreMotionCommands.h"
#include "CoreMotionWire.h"
#include "Wire.h"

namespace zyraApi {

using namespace coremotion;

namespace {

using M = Motion;

// Values for the kind argument of PutPosEntry. The Pos forms pass kAbsolute and the Mov forms pass
// kRelative, so the same entry layout carries either an absolute target or a distance.
constexpr uint32_t kAbsolute = 0;
constexpr uint32_t kRelative = 1;
// Timeout used by the Wait overloads that take no timeout. It has every bit set, the largest
// uint32_t value, and is passed unchanged to WaitForDeviceWaitEvent.
constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

// Override kinds of command 116, carried in the kind field of the entry.
enum OverrideKind : uint32_t {
    // Each Override* method passes one of these values as the kind of its position entries, in
    // place of kAbsolute or kRelative. kOverridePos and kOverrideMov have the same numbers as
    // kAbsolute and kRelative.
    kOverridePos = 0,
    kOverrideMov = 1,
    kOverrideVel = 2,
    kOverrideAcc = 3,
    kOverrideDec = 4,
    kOverrideJerkAcc = 5,
    kOverrideJerkDec = 6,
    kOverrideProfile = 7,
};

// The checks every entry command makes after the device check: the records
// (and the events of the event forms) first, whatever n is, then n.
int32_t CheckEntries(const void* records, int32_t n, TriggerKind triggerKind,
                     const TriggerEvents* events) {
    // The null checks come before the count check, so null records with n = 0 report
    // ArgumentIsNull, not AxisCountOutOfRange. The events pointer is required only when the events
    // form is selected. The per-entry and no-trigger forms ignore it.
    if (!records || (triggerKind == kTriggerEvents && !events)) return ErrorCode::ArgumentIsNull;
    // n must lie in 1..constants::maxAxes inclusive. Zero or a negative count is rejected before
    // any record is built.
    if (n < 1 || n > constants::maxAxes) return ErrorCode::AxisCountOutOfRange;
    return 0;
}

// Gives the byte count of the trigger section after the entries. Per-entry triggers take one
// trigger block per entry, so n = 3 gives 3 * kTriggerWireSize. The events form adds a single
// events block whatever n is. No trigger adds nothing.
size_t TailSize(TriggerKind triggerKind, int32_t n) {
    if (triggerKind == kTriggerPerEntry) return kTriggerWireSize * static_cast<size_t>(n);
    if (triggerKind == kTriggerEvents) return kTriggerEventsWireSize;
    return 0;
}

// The command record of the entry commands: count, n entries of entrySize,
// then one trigger per entry or the events block. put(record, at, i) writes
// entry i.
template <typename Cmd, typename PutEntry>
int32_t SendEntries(CoreMotion* core, uint32_t command, int32_t n, const Cmd* cmds,
                    size_t entrySize, TriggerKind triggerKind, const TriggerEvents* events,
                    PutEntry put) {
    // The device is checked before the arguments, so an invalid device reports its own error even
    // when cmds is null.
    if (int32_t result = Access::Check(core)) return result;
    if (int32_t result = CheckEntries(cmds, n, triggerKind, events)) return result;
    const size_t count = static_cast<size_t>(n);
    // tail is the offset where the trigger section starts, after the count field and all entries.
    // With n = 2 it is kEntryCountSize + 2 * entrySize.
    const size_t tail = kEntryCountSize + entrySize * count;
    // The record is sized once for count, entries and trigger section, so every later put falls
    // inside it.
    wire::Record in(tail + TailSize(triggerKind, n));
    // The entry count goes at offset 0. The entries follow at kEntryCountSize.
    in.put<uint32_t>(0, static_cast<uint32_t>(n));
    // Entry i goes at kEntryCountSize + entrySize * i. The caller's put lambda chooses the entry
    // layout (position, jog or pos-to-jog).
    for (size_t i = 0; i < count; ++i) put(in, kEntryCountSize + entrySize * i, cmds[i]);
    // Only these two command types have a trigger member, so the loop is compiled only for them.
    // Every caller that passes them also selects kTriggerPerEntry, so TailSize has left room for n
    // triggers.
    if constexpr (std::is_same_v<Cmd, M::TriggerPosCommand> ||
                  std::is_same_v<Cmd, M::TriggerJogCommand>) {
        for (size_t i = 0; i < count; ++i) PutTrigger(in, tail + kTriggerWireSize * i, cmds[i].trigger);
    }
    // The events form writes one block at the start of the trigger section, right after the last
    // entry.
    if (triggerKind == kTriggerEvents) PutTriggerEvents(in, tail, *events);
    return Access::Send(core, command, &in);
}

// Wraps SendEntries with the position-entry layout. kind is kAbsolute, kRelative or an override
// kind. triggerKind is both written into each entry and used to size the tail.
template <typename Cmd>
int32_t SendPositions(CoreMotion* core, uint32_t command, uint32_t kind, int32_t n, const Cmd* cmds,
                      TriggerKind triggerKind = kNoTrigger, const TriggerEvents* events = nullptr) {
    return SendEntries(core, command, n, cmds, kPosEntrySize, triggerKind, events,
                       [&](wire::Record& in, size_t at, const Cmd& c) {
                           // The lambda captures kind and triggerKind by reference. Both outlive
                           // the call, because SendEntries runs it before SendPositions returns.
                           PutPosEntry(in, at, kind, triggerKind, c.profile, c.axis, c.target);
                       });
}

// Overload resolution picks this non-template overload for TimedJogCommand, so timed jogs get kind
// 1. Every other jog type falls to the template and gets 0.
uint32_t JogKind(const M::TimedJogCommand&) { return 1; }
template <typename Cmd>
uint32_t JogKind(const Cmd&) { return 0; }
// Only a timed jog carries a run time. Other jog types send 0, so StartJog can share one entry
// layout for both command types.
double RunTime(const M::TimedJogCommand& c) { return c.runTimeMilliseconds; }
template <typename Cmd>
double RunTime(const Cmd&) { return 0; }

// Wraps SendEntries with the jog-entry layout. JogKind and RunTime pick their values from the
// static type of Cmd, not from a runtime flag.
template <typename Cmd>
int32_t SendJogs(CoreMotion* core, uint32_t command, int32_t n, const Cmd* cmds,
                 TriggerKind triggerKind = kNoTrigger, const TriggerEvents* events = nullptr) {
    return SendEntries(core, command, n, cmds, kJogEntrySize, triggerKind, events,
                       [&](wire::Record& in, size_t at, const Cmd& c) {
                           PutJogEntry(in, at, JogKind(c), triggerKind, c.profile, c.axis, RunTime(c));
                       });
}

// Always sends kStartPosToJog without a trigger section. kind chooses an absolute or relative
// target for the move before the jog.
int32_t SendPosToJogs(CoreMotion* core, uint32_t kind, int32_t n, const M::PosToJogCommand* cmds) {
    return SendEntries(core, kStartPosToJog, n, cmds, kPosToJogEntrySize, kNoTrigger, nullptr,
                       [&](wire::Record& in, size_t at, const M::PosToJogCommand& c) {
                           PutPosToJogEntry(in, at, kind, c);
                       });
}

// Axis-list commands (one axis, or a selection).
int32_t SendAxis(CoreMotion* core, uint32_t command, int32_t axis) {
    // Sends one axis as an axis list of length one. An axis that FitsWireAxis rejects returns
    // AxisOutOfRange and nothing is sent.
    if (int32_t result = Access::Check(core)) return result;
    if (!FitsWireAxis(axis)) return ErrorCode::AxisOutOfRange;
    return Access::SendAxisList(core, command, &axis, 1);
}

// allowEmpty is passed to CheckAxisList. Only StopSuperimpose sets it to true.
int32_t SendSelection(CoreMotion* core, uint32_t command, const AxisSelection* axes,
                      bool allowEmpty = false) {
    if (int32_t result = Access::Check(core)) return result;
    if (int32_t result = CheckAxisList(axes, allowEmpty)) return result;
    // The list is sent straight from the selection's own array and count.
    return Access::SendAxisList(core, command, axes->axis, axes->axisCount);
}

// Axis-value commands (109, 111): n entries of an axis and a deceleration or
// a time. entry(i) gives {axis, value}. The device and null checks are made.
template <typename Entry>
int32_t SendAxisValues(CoreMotion* core, uint32_t command, int32_t n, Entry entry) {
    // Callers make the device and null checks before this point. Only the count and each axis are
    // checked here.
    if (n < 1 || n > constants::maxAxes) return ErrorCode::AxisCountOutOfRange;
    // The record has the fixed size kAxisValueListSize whatever n is. Only the first n pairs are
    // filled.
    wire::Record in(kAxisValueListSize);
    PutAxisValueCount(in, static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        // entry(i) returns an AxisValue, unpacked here. The value is a deceleration or a time,
        // depending on the command.
        auto [axis, value] = entry(i);
        // A bad axis anywhere in the list ends the call with ArgumentOutOfRange before Send, so no
        // part of the list reaches the engine.
        if (!FitsWireAxis(axis)) return ErrorCode::ArgumentOutOfRange;
        PutAxisValue(in, static_cast<size_t>(i), axis, value);
    }
    return Access::Send(core, command, &in);
}

// Pair returned by the entry callbacks of SendAxisValues.
struct AxisValue {
    int32_t axis;
    double value;
};

// The axis is checked here first, so a single bad axis reports AxisOutOfRange rather than the
// ArgumentOutOfRange that SendAxisValues would give. The lambda then supplies that one pair for n
// = 1.
int32_t SendAxisValue(CoreMotion* core, uint32_t command, int32_t axis, double value) {
    if (int32_t result = Access::Check(core)) return result;
    if (!FitsWireAxis(axis)) return ErrorCode::AxisOutOfRange;
    return SendAxisValues(core, command, 1, [&](int32_t) { return AxisValue{axis, value}; });
}

// value extracts the number to send from each record, the dec of a StopCommand or the time of a
// TimeCommand. The device and null checks that SendAxisValues leaves out are made here.
template <typename Cmd, typename Value>
int32_t SendAxisValueRecords(CoreMotion* core, uint32_t command, int32_t n, const Cmd* cmds,
                             Value value) {
    if (int32_t result = Access::Check(core)) return result;
    if (!cmds) return ErrorCode::ArgumentIsNull;
    return SendAxisValues(core, command, n, [&](int32_t i) {
        return AxisValue{cmds[i].axis, value(cmds[i])};
    });
}

// The axes of a wait: 1..128 of them (1548), each 0..127 (1547), none twice (1549).
int32_t CheckWaitAxes(const int32_t* axes, int32_t count) {
    // Unlike SendAxisValues, a wait checks every axis itself, including range and duplicates.
    if (count < 1 || count > constants::maxAxes) return ErrorCode::AxisCountOutOfRange;
    // One bit per possible axis number records which axes have been seen.
    std::bitset<constants::maxAxes> seen;
    for (int32_t i = 0; i < count; ++i) {
        // The cast to unsigned makes a negative axis fail the same range test. For example, -1
        // becomes 0xFFFFFFFF, which is at least maxAxes.
        uint32_t axis = static_cast<uint32_t>(axes[i]);
        if (axis >= constants::maxAxes) return ErrorCode::AxisOutOfRange;
        // For axes {3, 5, 3}, bit 3 is already set when i = 2, so DuplicateAxis is returned.
        if (seen.test(axis)) return ErrorCode::DuplicateAxis;
        seen.set(axis);
    }
    return 0;
}

// Sends the wait command, then blocks on the device's wait event, which the
// engine sets with its result when the wait is over.
int32_t SendAndWait(CoreMotion* core, uint32_t command, const wire::Record& in, uint32_t timeoutMs) {
    // If the send fails, no wait is started and the send error is returned.
    if (int32_t result = Access::Send(core, command, &in)) return result;
    int32_t engineResult = 0;
    // Blocks for up to timeoutMs. On success, engineResult holds the engine's own result for the
    // wait.
    int32_t result = Access::Device(core)->WaitForDeviceWaitEvent(timeoutMs, &engineResult);
    // The device-level timeout is reported as the CoreMotion wait timeout code.
    if (result == ErrorCode::WaitForDeviceEventTimeOut) return CoreMotionErrorCode::WaitTimeout;
    // Any other device error is returned as is, without looking at engineResult.
    if (result != 0) return result;
    // The engine's result is translated into the API's error codes.
    return MapCoreMotionResult(engineResult);
}

int32_t WaitAxes(CoreMotion* core, const AxisSelection* axes, uint32_t timeoutMs) {
    if (int32_t result = Access::Check(core)) return result;
    // axes is dereferenced for the axis check, so null must be rejected before it.
    if (!axes) return ErrorCode::ArgumentIsNull;
    if (int32_t result = CheckWaitAxes(axes->axis, axes->axisCount)) return result;
    // The record holds the axis list, then 4 bytes for the device id at offset kAxisListSize.
    wire::Record in(kAxisListSize + 4);
    // CheckWaitAxes has already limited the count to 1..maxAxes, so the uint16_t cast keeps its
    // value.
    PutAxisList(in, 0, axes->axis, static_cast<uint16_t>(axes->axisCount));
    in.put<int32_t>(kAxisListSize, Access::DeviceId(core));
    return SendAndWait(core, kWaitAxes, in, timeoutMs);
}

// Waits on a condition and sends the device id with it through PutWaitCondition.
int32_t WaitOn(CoreMotion* core, const M::WaitCondition* condition, uint32_t timeoutMs) {
    if (int32_t result = Access::Check(core)) return result;
    if (!condition) return ErrorCode::ArgumentIsNull;
    // Event-type conditions skip the axis checks. For every other type, the condition's axis list
    // must pass the same rules as a plain wait.
    if (WireWaitConditionType(condition->waitConditionType) != M::WaitConditionType::Event) {
        if (int32_t result = CheckWaitAxes(condition->axis, condition->axisCount)) return result;
    }
    wire::Record in(kWaitConditionWireSize);
    PutWaitCondition(in, 0, *condition, Access::DeviceId(core));
    return SendAndWait(core, kWaitCondition, in, timeoutMs);
}

// Lets Wait(axis) reuse the selection path and its checks. Only axis[0] and the count are set.
AxisSelection OneAxis(int32_t axis) {
    AxisSelection one;
    one.axisCount = 1;
    one.axis[0] = axis;
    return one;
}

}  // namespace

// True only when Access::Check reports no error for core_.
bool Motion::IsDeviceValid() { return Access::Check(core_) == 0; }

// ---- moves (99) ---------------------------------------------------------------

int32_t Motion::StartPos(int32_t n, const PosCommand* cmds) {
    // All the StartPos and StartMov forms send command kStartPos. They differ only in kind
    // (absolute or relative) and in the trigger tail they request.
    return SendPositions(core_, kStartPos, kAbsolute, n, cmds);
}
int32_t Motion::StartMov(int32_t n, const PosCommand* cmds) {
    return SendPositions(core_, kStartPos, kRelative, n, cmds);
}
int32_t Motion::StartPos(int32_t n, const TriggerPosCommand* cmds) {
    // Per-entry trigger form: each entry's trigger is written after all the entries.
    return SendPositions(core_, kStartPos, kAbsolute, n, cmds, kTriggerPerEntry);
}
int32_t Motion::StartMov(int32_t n, const TriggerPosCommand* cmds) {
    return SendPositions(core_, kStartPos, kRelative, n, cmds, kTriggerPerEntry);
}
int32_t Motion::StartPos(int32_t n, const PosCommand* cmds, const TriggerEvents* events) {
    // Events form: one events block follows the entries, and events must not be null.
    return SendPositions(core_, kStartPos, kAbsolute, n, cmds, kTriggerEvents, events);
}
int32_t Motion::StartMov(int32_t n, const PosCommand* cmds, const TriggerEvents* events) {
    return SendPositions(core_, kStartPos, kRelative, n, cmds, kTriggerEvents, events);
}

// ---- moves out of velocity (103) and torque (104) operation ------------------

int32_t Motion::StartVelToPos(int32_t n, const TriggerPosCommand* cmds) {
    // The velocity-to-position and torque-to-position starts use the same position layout. They
    // come only in trigger and events forms.
    return SendPositions(core_, kStartVelToPos, kAbsolute, n, cmds, kTriggerPerEntry);
}
int32_t Motion::StartVelToMov(int32_t n, const TriggerPosCommand* cmds) {
    return SendPositions(core_, kStartVelToPos, kRelative, n, cmds, kTriggerPerEntry);
}
int32_t Motion::StartVelToPos(int32_t n, const PosCommand* cmds, const TriggerEvents* events) {
    return SendPositions(core_, kStartVelToPos, kAbsolute, n, cmds, kTriggerEvents, events);
}
int32_t Motion::StartVelToMov(int32_t n, const PosCommand* cmds, const TriggerEvents* events) {
    return SendPositions(core_, kStartVelToPos, kRelative, n, cmds, kTriggerEvents, events);
}
int32_t Motion::StartTrqToPos(int32_t n, const TriggerPosCommand* cmds) {
    return SendPositions(core_, kStartTrqToPos, kAbsolute, n, cmds, kTriggerPerEntry);
}
int32_t Motion::StartTrqToMov(int32_t n, const TriggerPosCommand* cmds) {
    return SendPositions(core_, kStartTrqToPos, kRelative, n, cmds, kTriggerPerEntry);
}
int32_t Motion::StartTrqToPos(int32_t n, const PosCommand* cmds, const TriggerEvents* events) {
    return SendPositions(core_, kStartTrqToPos, kAbsolute, n, cmds, kTriggerEvents, events);
}
int32_t Motion::StartTrqToMov(int32_t n, const PosCommand* cmds, const TriggerEvents* events) {
    return SendPositions(core_, kStartTrqToPos, kRelative, n, cmds, kTriggerEvents, events);
}

// ---- jogs (105, 106, 107) -----------------------------------------------------

int32_t Motion::StartJog(int32_t n, const JogCommand* cmds) {
    // Both StartJog forms send kStartJog without a trigger. A TimedJogCommand array is sent with
    // jog kind 1 and its run time.
    return SendJogs(core_, kStartJog, n, cmds);
}
int32_t Motion::StartJog(int32_t n, const TimedJogCommand* cmds) {
    return SendJogs(core_, kStartJog, n, cmds);
}
int32_t Motion::StartPosToJog(int32_t n, const TriggerJogCommand* cmds) {
    // The trigger forms of StartPosToJog use the jog layout and command kStartPosToJogWithTrigger.
    // The PosToJogCommand forms use their own layout and kStartPosToJog.
    return SendJogs(core_, kStartPosToJogWithTrigger, n, cmds, kTriggerPerEntry);
}
int32_t Motion::StartPosToJog(int32_t n, const JogCommand* cmds, const TriggerEvents* events) {
    return SendJogs(core_, kStartPosToJogWithTrigger, n, cmds, kTriggerEvents, events);
}
int32_t Motion::StartPosToJog(int32_t n, const PosToJogCommand* cmds) {
    // Absolute target for the move that precedes the jog. StartMovToJog sends the same layout as a
    // relative move.
    return SendPosToJogs(core_, kAbsolute, n, cmds);
}
int32_t Motion::StartMovToJog(int32_t n, const PosToJogCommand* cmds) {
    return SendPosToJogs(core_, kRelative, n, cmds);
}

// ---- stopping, pausing, resuming (108..113, 119) -------------------------------

int32_t Motion::Stop(int32_t axis) { return SendAxis(core_, kStop, axis); }
// An empty selection is rejected here, because allowEmpty stays false.
int32_t Motion::Stop(const AxisSelection* axes) { return SendSelection(core_, kStop, axes); }
// A stop with a deceleration goes through the axis-value list as a single pair, under
// kStopWithDec.
int32_t Motion::Stop(int32_t axis, double dec) {
    return SendAxisValue(core_, kStopWithDec, axis, dec);
}
int32_t Motion::Stop(int32_t n, const StopCommand* cmds) {
    // Each StopCommand contributes its axis and its dec.
    return SendAxisValueRecords(core_, kStopWithDec, n, cmds,
                                [](const StopCommand& c) { return c.dec; });
}
int32_t Motion::ExecQuickStop(int32_t axis) { return SendAxis(core_, kExecQuickStop, axis); }
int32_t Motion::ExecQuickStop(const AxisSelection* axes) {
    return SendSelection(core_, kExecQuickStop, axes);
}
// The time is sent as the value paired with the axis.
int32_t Motion::ExecTimedStop(int32_t axis, double timeMilliseconds) {
    return SendAxisValue(core_, kExecTimedStop, axis, timeMilliseconds);
}
// This form checks the device and null itself, because SendAxisValues makes neither check. The
// count is then range-checked there.
int32_t Motion::ExecTimedStop(const AxisSelection* axes, double timeMilliseconds) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!axes) return ErrorCode::ArgumentIsNull;
    // Every axis of the selection gets the same time.
    return SendAxisValues(core_, kExecTimedStop, axes->axisCount, [&](int32_t i) {
        return AxisValue{axes->axis[i], timeMilliseconds};
    });
}
// Each TimeCommand contributes its own axis and time.
int32_t Motion::ExecTimedStop(int32_t n, const TimeCommand* cmds) {
    return SendAxisValueRecords(core_, kExecTimedStop, n, cmds,
                                [](const TimeCommand& c) { return c.timeMilliseconds; });
}
int32_t Motion::Pause(int32_t axis) { return SendAxis(core_, kPause, axis); }
int32_t Motion::Pause(const AxisSelection* axes) { return SendSelection(core_, kPause, axes); }
int32_t Motion::Resume(int32_t axis) { return SendAxis(core_, kResume, axis); }
int32_t Motion::Resume(const AxisSelection* axes) { return SendSelection(core_, kResume, axes); }

// ---- waits (114, 115) -----------------------------------------------------------

int32_t Motion::Wait(int32_t axis) { return Wait(axis, kWaitForever); }
// The waits without a timeout use kWaitForever.
int32_t Motion::Wait(const AxisSelection* axes) { return Wait(axes, kWaitForever); }
int32_t Motion::Wait(int32_t axis, uint32_t timeoutMilliseconds) {
    // The single axis is wrapped in a selection, so it goes through the same count, range and
    // duplicate checks.
    AxisSelection one = OneAxis(axis);
    return WaitAxes(core_, &one, timeoutMilliseconds);
}
int32_t Motion::Wait(const AxisSelection* axes, uint32_t timeoutMilliseconds) {
    return WaitAxes(core_, axes, timeoutMilliseconds);
}
// Condition wait without a timeout, forwarded with kWaitForever.
int32_t Motion::Wait(const WaitCondition* condition) { return Wait(condition, kWaitForever); }
int32_t Motion::Wait(const WaitCondition* condition, uint32_t timeoutMilliseconds) {
    return WaitOn(core_, condition, timeoutMilliseconds);
}

// ---- overrides (116) --------------------------------------------------------------

int32_t Motion::OverridePos(int32_t n, const PosCommand* cmds) {
    // Every override sends kOverride with position entries. The kind field selects which quantity
    // the entry overrides.
    return SendPositions(core_, kOverride, kOverridePos, n, cmds);
}
int32_t Motion::OverrideMov(int32_t n, const PosCommand* cmds) {
    return SendPositions(core_, kOverride, kOverrideMov, n, cmds);
}
int32_t Motion::OverrideVel(int32_t n, const PosCommand* cmds) {
    return SendPositions(core_, kOverride, kOverrideVel, n, cmds);
}
int32_t Motion::OverrideAcc(int32_t n, const PosCommand* cmds) {
    return SendPositions(core_, kOverride, kOverrideAcc, n, cmds);
}
int32_t Motion::OverrideDec(int32_t n, const PosCommand* cmds) {
    return SendPositions(core_, kOverride, kOverrideDec, n, cmds);
}
int32_t Motion::OverrideJerkAcc(int32_t n, const PosCommand* cmds) {
    return SendPositions(core_, kOverride, kOverrideJerkAcc, n, cmds);
}
int32_t Motion::OverrideJerkDec(int32_t n, const PosCommand* cmds) {
    return SendPositions(core_, kOverride, kOverrideJerkDec, n, cmds);
}
int32_t Motion::OverrideProfile(int32_t n, const PosCommand* cmds) {
    return SendPositions(core_, kOverride, kOverrideProfile, n, cmds);
}

// ---- jog stop at a position, superimposed moves (117..119) ------------------------

int32_t Motion::StopJogAtPos(int32_t n, const PosCommand* cmds) {
    // A jog stop position is always sent as absolute.
    return SendPositions(core_, kStopJogAtPos, kAbsolute, n, cmds);
}
int32_t Motion::SuperimposeMov(int32_t n, const PosCommand* cmds) {
    // A superimposed move is always sent as relative.
    return SendPositions(core_, kSuperimposeMov, kRelative, n, cmds);
}
// The single-axis form still sends a list of one. Only the selection form may send an empty list.
int32_t Motion::StopSuperimpose(int32_t axis) { return SendAxis(core_, kStopSuperimpose, axis); }
int32_t Motion::StopSuperimpose(const AxisSelection* axes) {
    // Unlike the other axis lists, a count of 0 is sent (an empty list).
    return SendSelection(core_, kStopSuperimpose, axes, true);
}

}  // namespace zyraApi

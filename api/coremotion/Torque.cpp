// Torque: torque commands as torque entries (95, 97, 98), the torque stop
// (96) and the torque limits (89..94).
#include "zyraApi/Torque.h"

#include "CoreMotionAccess.h"
#include "CoreMotionCommands.h"
#include "CoreMotionWire.h"
#include "MemberCommands.h"

namespace zyraApi {

using namespace coremotion;

namespace {

using T = Torque;

// Size of one torque entry: the last field, the ramp rate double at offset 48, ends at 56, so
// entry i starts at kEntryCountSize + 56 * i.
constexpr size_t kTorqueEntrySize = 56;

// Written as the first u32 of every entry. A default EntryForm sends kPlain, and RampTime and
// RampRate below select the other two kinds.
enum TorqueKind : uint32_t {
    kPlain = 0,
    kRampTime = 1,
    kRampRate = 2,
};

// What a command adds to its entries: the kind with its ramp value, and the
// maximum motor speed when one is given.
struct EntryForm {
    // Every field is written into each entry whatever the kind, so a ramp value that the kind does
    // not use goes out as the 0 set here.
    TorqueKind kind = kPlain;
    uint32_t rampCycleTime = 0;
    double rampRate = 0;
    // Sent as a u32 flag, 1 or 0. Only WithSpeed sets it, and maxMotorSpeed is written even when
    // the flag is 0.
    bool maxMotorSpeedGiven = false;
    double maxMotorSpeed = 0;
};

// Torque entry (56): kind 0, trigger kind 4, axis 8, torque 16, speed flag 24,
// maximum motor speed 32, ramp cycle time 40, ramp rate 48.
void PutTorqueEntry(wire::Record& in, size_t at, const EntryForm& form, TriggerKind triggerKind,
                    int32_t axis, double torque) {
    in.put<uint32_t>(at + 0, form.kind);
    in.put<uint32_t>(at + 4, triggerKind);
    in.put<int32_t>(at + 8, axis);
    // The torque double sits at 16, after the axis at 8. Offsets 12 and 28 are not written by this
    // function.
    in.put<double>(at + 16, torque);
    in.put<uint32_t>(at + 24, form.maxMotorSpeedGiven ? 1 : 0);
    in.put<double>(at + 32, form.maxMotorSpeed);
    in.put<uint32_t>(at + 40, form.rampCycleTime);
    in.put<double>(at + 48, form.rampRate);
}

// These overloads let SendTorqueEntries find a per-entry trigger. A TriggerTrqCommand supplies its
// own and a TrqCommand supplies none, so plain records get a trigger only when an explicit trigger
// is passed.
const Trigger* TriggerOf(const T::TriggerTrqCommand& c) { return &c.trigger; }
const Trigger* TriggerOf(const T::TrqCommand&) { return nullptr; }

// Count, n torque entries, then the triggers (one per entry: the records' own,
// or `trigger` for every entry when given) or the events block. Records,
// trigger and events are checked first (1556), then n (1548).
template <typename Cmd>
int32_t SendTorqueEntries(CoreMotion* core, uint32_t command, int32_t n, const Cmd* cmds,
                          const EntryForm& form, TriggerKind triggerKind,
                          const Trigger* trigger = nullptr, const TriggerEvents* events = nullptr) {
    // The device is checked first, so an invalid device is reported ahead of any null argument or
    // bad count.
    if (int32_t result = Access::Check(core)) return result;
    if (!cmds) return ErrorCode::ArgumentIsNull;
    if (triggerKind == kTriggerEvents && !events) return ErrorCode::ArgumentIsNull;
    // The bounds are checked before any size is computed, so the record never holds more than
    // constants::maxAxes entries.
    if (n < 1 || n > constants::maxAxes) return ErrorCode::AxisCountOutOfRange;
    const size_t count = static_cast<size_t>(n);
    // Triggers or events start right after the entries. For example, n = 2 gives tail =
    // kEntryCountSize + 112, and per-entry triggers then add 2 * kTriggerWireSize bytes.
    const size_t tail = kEntryCountSize + kTorqueEntrySize * count;
    size_t size = tail;
    if (triggerKind == kTriggerPerEntry) size += kTriggerWireSize * count;
    if (triggerKind == kTriggerEvents) size += kTriggerEventsWireSize;
    wire::Record in(size);
    // The count goes out as a u32 at offset 0, ahead of the first entry.
    in.put<uint32_t>(0, static_cast<uint32_t>(n));
    for (size_t i = 0; i < count; ++i) {
        // All entries share one form and one trigger kind; only the axis and the torque come from
        // each record.
        PutTorqueEntry(in, kEntryCountSize + kTorqueEntrySize * i, form, triggerKind, cmds[i].axis,
                       cmds[i].torque);
        if (triggerKind != kTriggerPerEntry) continue;
        // An explicit trigger overrides each record's own. When there is neither, slot i is left
        // as the Record was created.
        const Trigger* t = trigger ? trigger : TriggerOf(cmds[i]);
        if (t) PutTrigger(in, tail + kTriggerWireSize * i, *t);
    }
    // The events block is written once, at tail, not once per entry.
    if (triggerKind == kTriggerEvents) PutTriggerEvents(in, tail, *events);
    return Access::Send(core, command, &in);
}

// Ramp by cycle time: kind kRampTime, with the rate left at 0.
EntryForm RampTime(uint32_t rampCycleTime) {
    EntryForm f;
    f.kind = kRampTime;
    f.rampCycleTime = rampCycleTime;
    return f;
}
EntryForm RampRate(double rampRate) {
    EntryForm f;
    f.kind = kRampRate;
    f.rampRate = rampRate;
    return f;
}
// Takes the form by value, so it can wrap EntryForm{}, RampTime or RampRate. For example,
// WithSpeed(RampRate(r), s) sends kind 2, flag 1 and speed s.
EntryForm WithSpeed(EntryForm f, double maxMotorSpeed) {
    f.maxMotorSpeedGiven = true;
    f.maxMotorSpeed = maxMotorSpeed;
    return f;
}

// The one-record switches of a ramp variant: null command or trigger 1556.
int32_t SendSwitch(CoreMotion* core, uint32_t command, const T::TrqCommand* cmd,
                   const EntryForm& form, const Trigger* trigger) {
    // Repeats the device check so that an invalid device is reported before a null trigger, in the
    // same order as SendTorqueEntries.
    if (int32_t result = Access::Check(core)) return result;
    if (!trigger) return ErrorCode::ArgumentIsNull;
    // Sends one record, and the explicit trigger becomes that entry's trigger, since a TrqCommand
    // carries none.
    return SendTorqueEntries(core, command, 1, cmd, form, kTriggerPerEntry, trigger);
}
int32_t SendSwitch(CoreMotion* core, uint32_t command, const T::TrqCommand* cmd,
                   const EntryForm& form, const TriggerEvents* events) {
    // The null check on events is left to SendTorqueEntries, which makes it after the device
    // check.
    return SendTorqueEntries(core, command, 1, cmd, form, kTriggerEvents, nullptr, events);
}

}  // namespace

// Any non-zero code from Access::Check means the device cannot be used.
bool Torque::IsDeviceValid() { return Access::Check(core_) == 0; }

int32_t Torque::StartTrq(const TrqCommand* cmd) {
    // No trigger kind is used, so the record is just the count and one 56-byte entry.
    return SendTorqueEntries(core_, kStartTrq, 1, cmd, EntryForm{}, kNoTrigger);
}
// Unlike the other StartTrq and ramp starts, this one sends n records, from 1 to
// constants::maxAxes.
int32_t Torque::StartTrq(int32_t n, const TrqCommand* cmds) {
    return SendTorqueEntries(core_, kStartTrq, n, cmds, EntryForm{}, kNoTrigger);
}
// Plain kind, with the speed flag set to 1 and the given maximum motor speed.
int32_t Torque::StartTrq(const TrqCommand* cmd, double maxMotorSpeed) {
    return SendTorqueEntries(core_, kStartTrq, 1, cmd, WithSpeed(EntryForm{}, maxMotorSpeed),
                             kNoTrigger);
}
// Uses the same command as StartTrq; only the entry kind marks the ramp.
int32_t Torque::StartRampTimeTrq(const TrqCommand* cmd, uint32_t rampCycleTime) {
    return SendTorqueEntries(core_, kStartTrq, 1, cmd, RampTime(rampCycleTime), kNoTrigger);
}
int32_t Torque::StartRampTimeTrq(const TrqCommand* cmd, uint32_t rampCycleTime,
                                 double maxMotorSpeed) {
    return SendTorqueEntries(core_, kStartTrq, 1, cmd,
                             WithSpeed(RampTime(rampCycleTime), maxMotorSpeed), kNoTrigger);
}
int32_t Torque::StartRampRateTrq(const TrqCommand* cmd, double rampRate) {
    return SendTorqueEntries(core_, kStartTrq, 1, cmd, RampRate(rampRate), kNoTrigger);
}
int32_t Torque::StartRampRateTrq(const TrqCommand* cmd, double rampRate, double maxMotorSpeed) {
    return SendTorqueEntries(core_, kStartTrq, 1, cmd, WithSpeed(RampRate(rampRate), maxMotorSpeed),
                             kNoTrigger);
}
// Stops go through the shared axis-list helpers, using the torque stop command.
int32_t Torque::StopTrq(int32_t axis) { return SendOneAxisList(core_, kStopTrq, axis); }
int32_t Torque::StopTrq(const AxisSelection* axes) {
    return SendSelectionList(core_, kStopTrq, axes);
}

// Each expansion defines six methods for one source mode. There is a plain switch with n records,
// and a one-record switch for each ramp kind, and each of these takes either per-entry triggers or
// an events block.
#define ZYRA_TORQUE_SWITCHES(From, Command)                                                       \
    int32_t Torque::Start##From##ToTrq(int32_t n, const TriggerTrqCommand* cmds) {                \
        return SendTorqueEntries(core_, Command, n, cmds, EntryForm{}, kTriggerPerEntry);         \
    }                                                                                             \
    int32_t Torque::Start##From##ToTrq(int32_t n, const TrqCommand* cmds,                         \
                                       const TriggerEvents* events) {                             \
        return SendTorqueEntries(core_, Command, n, cmds, EntryForm{}, kTriggerEvents, nullptr,   \
                                 events);                                                         \
    }                                                                                             \
    int32_t Torque::Start##From##ToRampTimeTrq(const TrqCommand* cmd, uint32_t rampCycleTime,     \
                                               const Trigger* trigger) {                          \
        return SendSwitch(core_, Command, cmd, RampTime(rampCycleTime), trigger);                 \
    }                                                                                             \
    int32_t Torque::Start##From##ToRampTimeTrq(const TrqCommand* cmd, uint32_t rampCycleTime,     \
                                               const TriggerEvents* events) {                     \
        return SendSwitch(core_, Command, cmd, RampTime(rampCycleTime), events);                  \
    }                                                                                             \
    int32_t Torque::Start##From##ToRampRateTrq(const TrqCommand* cmd, double rampRate,            \
                                               const Trigger* trigger) {                          \
        return SendSwitch(core_, Command, cmd, RampRate(rampRate), trigger);                      \
    }                                                                                             \
    int32_t Torque::Start##From##ToRampRateTrq(const TrqCommand* cmd, double rampRate,            \
                                               const TriggerEvents* events) {                     \
        return SendSwitch(core_, Command, cmd, RampRate(rampRate), events);                       \
    }
// The two expansions differ only in the command they send.
ZYRA_TORQUE_SWITCHES(Pos, kStartPosToTrq)
ZYRA_TORQUE_SWITCHES(Vel, kStartVelToTrq)
#undef ZYRA_TORQUE_SWITCHES

int32_t Torque::SetMaxTrqLimit(int32_t axis, double torque) {
    // Each limit is a plain axis/value record, and the set and the get of each limit use separate
    // commands.
    return SendAxisValueRecord(core_, kSetMaxTrqLimit, axis, torque);
}
int32_t Torque::GetMaxTrqLimit(int32_t axis, double* torque) {
    return GetAxisDouble(core_, kGetMaxTrqLimit, axis, torque);
}
int32_t Torque::SetPositiveTrqLimit(int32_t axis, double torque) {
    return SendAxisValueRecord(core_, kSetPositiveTrqLimit, axis, torque);
}
int32_t Torque::GetPositiveTrqLimit(int32_t axis, double* torque) {
    return GetAxisDouble(core_, kGetPositiveTrqLimit, axis, torque);
}
int32_t Torque::SetNegativeTrqLimit(int32_t axis, double torque) {
    return SendAxisValueRecord(core_, kSetNegativeTrqLimit, axis, torque);
}
int32_t Torque::GetNegativeTrqLimit(int32_t axis, double* torque) {
    return GetAxisDouble(core_, kGetNegativeTrqLimit, axis, torque);
}

}  // namespace zyraApi

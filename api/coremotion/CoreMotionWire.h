// Wire forms of the core-motion records: written once here, placed by every
// command record that carries them (core motion, advanced motion, events, the
// API buffer) at the offsets that command names.
//
// Every writer puts into a wire::Record that is already zero-filled and writes
// only the bytes its form names.
#ifndef ZYRA_API_COREMOTION_COREMOTIONWIRE_H
#define ZYRA_API_COREMOTION_COREMOTIONWIRE_H

#include <cstddef>
#include <cstdint>

#include "Wire.h"
#include "zyraApi/Motion.h"
#include "zyraApi/Profile.h"

namespace zyraApi::coremotion {

// Sizes of the forms [bytes].
constexpr size_t kProfileWireSize = 120;
constexpr size_t kTriggerWireSize = 16;
constexpr size_t kTriggerEventWireSize = 88;
constexpr size_t kTriggerEventsWireSize = 8 + 8 * kTriggerEventWireSize;  // 712
constexpr size_t kWaitConditionWireSize = 272;
constexpr size_t kAxisMaskSize = 16;
constexpr size_t kAxisListSize = 2 + 2 * 128;        // 258
constexpr size_t kAxisValueListSize = 8 + 16 * 128;  // 2056
constexpr size_t kPosEntrySize = 144;
constexpr size_t kJogEntrySize = 160;
constexpr size_t kPosToJogEntrySize = 328;
constexpr size_t kEntryCountSize = 4;  // entry commands: count, then the entries

// Trigger kind of a position or jog entry.
enum TriggerKind : uint32_t {
    kNoTrigger = 0,
    kTriggerPerEntry = 1,  // one Trigger per entry, after the entries
    kTriggerEvents = 2,    // one TriggerEvents block for the command, after the entries
};

// Profile (120): type 1..44 as it is, anything else 0 (Trapezoidal).
void PutProfile(wire::Record& record, size_t at, const Profile& profile);
// Trigger (16): type 1..8 as it is, anything else 0.
void PutTrigger(wire::Record& record, size_t at, const Trigger& trigger);
// Trigger events (712): numEvents as it is, at most 8 events converted.
void PutTriggerEvents(wire::Record& record, size_t at, const TriggerEvents& events);

// Axis numbers travel as unsigned 16-bit values; a number outside 0..65535
// would arrive as another axis, so callers refuse it first.
inline bool FitsWireAxis(int32_t axis) { return axis >= 0 && axis <= 0xFFFF; }
// Axis mask (16): bit (a mod 8) of byte (a div 8); a must be 0..127.
void SetAxisMaskBit(wire::Record& record, size_t at, int32_t axis);
// Axis list: count (u16), then count axes (u16). Used with 258 bytes, and
// inside the wait condition.
void PutAxisList(wire::Record& record, size_t at, const int32_t* axes, uint16_t count);
// Axis-value list (2056): count (u32) at 0; entry i at 8 + 16 i: axis (u16),
// value (double) at +8.
void PutAxisValueCount(wire::Record& record, uint32_t count);
void PutAxisValue(wire::Record& record, size_t index, int32_t axis, double value);

// Position entry (144). kind: 0 absolute, 1 relative, or the override kind.
void PutPosEntry(wire::Record& record, size_t at, uint32_t kind, TriggerKind triggerKind,
                 const Profile& profile, int32_t axis, double target);
// Jog entry (160). kind: 0 endless, 1 timed (runTimeMilliseconds used).
void PutJogEntry(wire::Record& record, size_t at, uint32_t kind, TriggerKind triggerKind,
                 const Profile& profile, int32_t axis, double runTimeMilliseconds,
                 bool maxTorqueLimited = false, double maxTorqueLimit = 0);
// Position-to-jog entry (328). kind: 0 absolute, 1 relative.
void PutPosToJogEntry(wire::Record& record, size_t at, uint32_t kind,
                      const Motion::PosToJogCommand& command);

// Wait condition (272). The type goes out mapped (1, 2, 3 as they are,
// anything else 0); for types 0..2 the axes (already checked), for type 3 the
// event id; the device id at 268.
void PutWaitCondition(wire::Record& record, size_t at, const Motion::WaitCondition& condition,
                      int32_t deviceId);
// The wait-condition type as it goes out.
uint32_t WireWaitConditionType(int32_t type);

}  // namespace zyraApi::coremotion

#endif

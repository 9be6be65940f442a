// CoreMotion: API-log text of module 10's records.
//
// One row per command id: the name text of its request and of its response,
// and what writes each payload. Records are read through ApiLogRecord, which
// reads zero outside the payload it was given, so a record cut short decodes
// to zeros and never past its end. Commands whose records come with later
// members add rows (or a payload writer) here, not code paths.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>

#include "CoreMotionCommands.h"
#include "CoreMotionText.h"
#include "CoreMotionWire.h"
#include "TextFramework.h"
#include "zyraApi/CoreMotion.h"

namespace zyraApi {

namespace coremotion {

namespace {

using text::ApiLogRecord;
using text::Appender;

constexpr uint32_t kWorkChars = 131072;  // the narrow form's wide work buffer
// This is the highest command id that has a row. kRows holds kLastId + 1 = 136 rows, and
// ApiLogToString writes an unknown-API text for any id above it.
constexpr uint32_t kLastId = 135;
// Caps the items listed from any count read out of a record. A record that claims, say, 70000
// entries prints at most 128 of them. Where a writer prints the count itself, it prints the value
// as read.
constexpr uint32_t kMaxEntries = 128;
// An events block holds room for exactly this many events, so a larger numEvents lists only the
// first 8.
constexpr uint32_t kMaxEvents = 8;

// A view of the record's payload from `base` on.
struct At {
    const ApiLogRecord& log;
    size_t base;
    template <typename T>
    T get(size_t offset) const { return log.Get<T>(base + offset); }
    // Offsets add up: (r + 8).get<double>(8) reads byte 16 of the payload. Nested records, such as
    // a profile inside an entry, are read this way with their own offsets.
    At operator+(size_t offset) const { return {log, base + offset}; }
};

Appender& Lf(Appender& out, double v) { return out.Fixed(v, 6); }  // "%lf"

// ---- names ---------------------------------------------------------------------

const char16_t* Word(const char16_t* const* words, size_t count, int64_t v) {
    // Only a value in 0..count-1 selects a word. A negative or too-large code prints as nothing
    // instead of indexing past the table; for example, Word(kModes, 3, 3) gives the empty text.
    return v >= 0 && static_cast<uint64_t>(v) < count ? words[v] : u"";
}

// Indexed by the trigger type code, 0 through 8.
const char16_t* const kTriggerTypes[] = {
    u"RemainingTime",      u"RemainingDistance",       u"SameTimeCompletion",
    u"CompletedTime",      u"CompletedDistance",       u"StaggeredTimeCompletion",
    u"StaggeredDistanceCompletion", u"DistanceToTarget", u"AxisIdle"};

// Indexed by the event's input function code, 0..42. Codes 33 through 41 carry the same names, in
// the same order, as trigger types 0 through 8. Event groups its cases by these codes.
const char16_t* const kInputFunctions[] = {
    u"IOBit",          u"NotIOBit",         u"OrIOBit",           u"AndIOBit",
    u"XorIOBit",       u"NandIOBit",        u"NorIOBit",          u"XnorIOBit",
    u"MBit",           u"NotMBit",          u"OrMBit",            u"AndMBit",
    u"XorMBit",        u"NandMBit",         u"NorMBit",           u"XnorMBit",
    u"Reg",            u"NotReg",           u"OrReg",             u"AndReg",
    u"XorReg",         u"NandReg",          u"NorReg",            u"XnorReg",
    u"EqualPos",       u"GreaterPos",       u"LessPos",           u"EqualVelocity",
    u"GreaterVelocity", u"LessVelocity",    u"EqualTrq",          u"GreaterTrq",
    u"LessTrq",        u"RemainingTime",    u"RemainingDistance", u"SameTimeCompletion",
    u"CompletedTime",  u"CompletedDistance", u"StaggeredTimeCompletion",
    u"StaggeredDistanceCompletion", u"DistanceToTarget", u"AxisIdle", u"GreaterPositionError"};

// Indexed by the command mode value 0..2. Any other value prints as nothing.
const char16_t* const kModes[] = {u"Position mode", u"Velocity mode", u"Torque mode"};
// Type 3 is the only one that WaitCondition prints with an event id instead of an axis list.
const char16_t* const kWaitTypes[] = {u"AxisIdle", u"MotionStarted", u"MotionStartedOverrideReady",
                                      u"Event"};

// ---- records -------------------------------------------------------------------

// Axis list: count (u16), then the axes (u16).
void AxisList(At r, Appender& out) {
    // The count is the u16 at 0, and axis i is the u16 at 2 + 2 i. Both are read unsigned, so each
    // axis prints in 0..65535. With a count of 3 the text is "count: 3, axes: a, b, c". A count
    // above 128 lists only the first 128 axes.
    uint16_t count = r.get<uint16_t>(0);
    out.Text(u"count: ").Int(count).Text(u", axes: ");
    for (uint32_t i = 0; i < count && i < kMaxEntries; ++i) {
        if (i) out.Text(u", ");
        out.Int(r.get<uint16_t>(2 + 2 * i));
    }
}

// Axis mask (16 bytes): bit j of byte i is axis 8 i + j.
void AxisMask(At r, Appender& out) {
    bool first = true;
    // 8 * kAxisMaskSize bits are scanned in ascending order, so the axes come out sorted. For
    // example, byte 1 holding 0x05 adds axes 8 and 10. An all-zero mask writes nothing.
    for (uint32_t axis = 0; axis < 8 * kAxisMaskSize; ++axis) {
        if (!(r.get<uint8_t>(axis / 8) & (1u << (axis % 8)))) continue;
        if (!first) out.Text(u", ");
        out.Int(axis);
        first = false;
    }
}

// Profile (120 bytes): type at 0, the values from 8.
enum ProfileValue : uint8_t { kVel, kAcc, kDec, kJerkAcc, kJerkDec, kJerkAccRatio, kJerkDecRatio,
                              // These enumerators index both kValueNames and kValueOffsets, so the
                              // three lists must keep the same order.
                              kAccTime, kDecTime, kSecondVel, kMovingAverageTime };
constexpr const char16_t* kValueNames[] = {u"vel",          u"acc",          u"dec",
                                           u"jerkAcc",      u"jerkDec",      u"jerkAccRatio",
                                           u"jerkDecRatio", u"accTime",      u"decTime",
                                           u"secondVel",    u"movingAverageTime"};
// These are offsets from the profile's start. vel through decTime run from 8 to 72 in steps of 8.
// Offsets 80 and 88 hold the start and end velocities, which Profile reads on its own, and 96 is
// not read. secondVel is at 104 and movingAverageTime at 112, inside the 120-byte profile.
constexpr size_t kValueOffsets[] = {8, 16, 24, 32, 40, 48, 56, 64, 72, 104, 112};

// Indexed by profile type. Only the first count entries of values are printed, in the order
// listed.
struct ProfileText {
    const char16_t* label;
    ProfileValue values[6];
    uint8_t count;
};
// The vel, acc and dec prefix that most profiles share.
#define VAD kVel, kAcc, kDec
constexpr ProfileText kProfiles[] = {
    {u"Trapezoidal", {VAD}, 3},
    {u"S-curve", {VAD}, 3},
    {u"Jerk Ratio", {VAD, kJerkAccRatio, kJerkDecRatio}, 5},
    {u"Parabolic", {VAD}, 3},
    {u"Sine", {VAD}, 3},
    {u"Advanced-S", {VAD, kJerkAccRatio, kJerkDecRatio}, 5},
    {u"Trapezoidal Moving Average Time", {VAD, kMovingAverageTime}, 4},
    {u"Jerk-limited", {VAD, kJerkAcc, kJerkDec}, 5},
    {u"Jerk-limited S-curve", {VAD, kJerkAcc, kJerkDec}, 5},
    {u"Jerk-limited Advanced-S", {VAD, kJerkAcc, kJerkDec}, 5},
    {u"Two velocity Trapezoidal", {VAD, kSecondVel}, 4},
    {u"Two velocity S-curve", {VAD, kSecondVel}, 4},
    {u"Two velocity Jerk Ratio", {VAD, kJerkAccRatio, kJerkDecRatio, kSecondVel}, 6},
    {u"Time acceleration Trapezoidal", {kVel, kAccTime, kDecTime}, 3},
    {u"Time acceleration S-curve", {kVel, kAccTime, kDecTime}, 3},
    {u"Time acceleration Jerk Ratio", {kVel, kAccTime, kDecTime, kJerkAccRatio, kJerkDecRatio}, 5},
    {u"Time acceleration Parabolic", {kVel, kAccTime, kDecTime}, 3},
    {u"Time acceleration Sine", {kVel, kAccTime, kDecTime}, 3},
    {u"Time acceleration Advanced-S", {kVel, kAccTime, kDecTime, kJerkAccRatio, kJerkDecRatio}, 5},
    {u"Constant Deceleration", {}, 0},
    {u"Jerk Ratio Fixed Velocity(Trapezoidal)", {VAD, kJerkAccRatio, kJerkDecRatio}, 5},
    {u"Jerk Ratio Fixed Velocity(Sine)", {VAD, kJerkAccRatio, kJerkDecRatio}, 5},
    {u"Jerk-Limited Fixed Velocity(Trapezoidal)", {VAD, kJerkAcc, kJerkDec}, 5},
    {u"Jerk-Limited Fixed Velocity(Sine)", {VAD, kJerkAcc, kJerkDec}, 5},
    {u"Parabolic Velocity", {kAccTime, kDecTime, kJerkAccRatio, kJerkDecRatio}, 4},
};
#undef VAD
// The type ranges in Profile (0..24 direct, 25..43 and 44) are written against exactly these 25
// rows.
static_assert(std::size(kProfiles) == 25);

// Types 0..24 select a kProfiles row directly. Types 25..43 are the "Cycle Time Independent" forms
// of rows 0..18, and type 44 is that form of row 24. For example, type 30 prints "Cycle Time
// Independent Advanced-S" with row 5's five values. Any other type prints its number and nothing
// more, not even the start and end velocities. Row 19 has no values, so only those velocities can
// follow its label.
void Profile(At r, Appender& out) {
    int32_t type = r.get<int32_t>(0);
    const ProfileText* p = nullptr;
    if (type >= 0 && type <= 24) {
        p = &kProfiles[type];
        out.Text(p->label);
    } else if (type >= 25 && type <= 43) {
        p = &kProfiles[type - 25];
        out.Text(u"Cycle Time Independent ").Text(p->label);
    } else if (type == 44) {
        p = &kProfiles[24];
        out.Text(u"Cycle Time Independent ").Text(p->label);
    } else {
        out.Text(u"Unknown profile (").Int(type).Text(u")");
        return;
    }
    for (uint8_t i = 0; i < p->count; ++i) {
        out.Text(u", ").Text(kValueNames[p->values[i]]).Text(u": ");
        Lf(out, r.get<double>(kValueOffsets[p->values[i]]));
    }
    // Not 0: a NaN counts as not 0.
    double start = r.get<double>(80), end = r.get<double>(88);
    // When both the start and end velocities are 0, nothing is added here. -0.0 compares equal to
    // 0, so it is left out as well.
    if (start != 0 || std::isnan(start)) Lf(out.Text(u", startVel: "), start);
    if (end != 0 || std::isnan(end)) Lf(out.Text(u", endVel: "), end);
}

// Trigger (16 bytes): axis, type, value.
void Trigger(At r, Appender& out) {
    // The axis is the i32 at 0, the type the i32 at 4 and the value the double at 8. A type
    // outside 0..8 leaves the type text empty.
    out.Text(u"Trigger: axis: ").Int(r.get<int32_t>(0)).Text(u", type: ");
    out.Text(Word(kTriggerTypes, std::size(kTriggerTypes), r.get<int32_t>(4)));
    Lf(out.Text(u", value: "), r.get<double>(8));
}

// One trigger event (88 bytes).
void Flag(At r, size_t offset, const char16_t* label, Appender& out) {
    // A zero byte writes nothing, label included, so flags that are not set do not appear in the
    // text.
    if (uint8_t v = r.get<uint8_t>(offset)) out.Text(label).Int(v);
}
void IoInput(At r, size_t byteAt, size_t bitAt, size_t sourceAt, const char16_t* suffix,
             Appender& out) {
    // A source byte of 1 reads as Output, and any other value as Input. The suffix is empty for a
    // one-input function and "1" or "2" for the two inputs of a two-input function.
    out.Text(u", ioSource").Text(suffix).Text(r.get<uint8_t>(sourceAt) == 1 ? u": Output" : u": Input");
    out.Text(u", byteAddress").Text(suffix).Text(u": ").Int(r.get<int32_t>(byteAt));
    out.Text(u", bitAddress").Text(suffix).Text(u": ").Int(r.get<uint8_t>(bitAt));
}
// Same as IoInput for memory bits, which have no source byte.
void MInput(At r, size_t byteAt, size_t bitAt, const char16_t* suffix, Appender& out) {
    out.Text(u", byteAddress").Text(suffix).Text(u": ").Int(r.get<int32_t>(byteAt));
    out.Text(u", bitAddress").Text(suffix).Text(u": ").Int(r.get<uint8_t>(bitAt));
}
// The enable byte is at 62 and the tolerance double at 64. Nothing is written unless the byte is
// set, and Event calls this only for the equality functions 24, 27 and 30.
void Tolerance(At r, Appender& out) {
    if (uint8_t on = r.get<uint8_t>(62)) {
        out.Text(u", enableTolerance: ").Int(on).Text(u", tolerance: ");
        Lf(out, r.get<double>(64));
    }
}

// The 88-byte event is read at fixed offsets: the function at 0; IO byte, bit and source at 4/8/9
// and 12/16/17; M byte and bit at 20/24 and 28/32; registers at 36 and 40; the axis at 44 and the
// value at 48; flags from 56 to 61; the tolerance at 62/64; enableUnsigned at 72; the action at 76
// and its register at 80. The function code alone decides which fields are printed.
void Event(At r, Appender& out) {
    int32_t f = r.get<int32_t>(0);
    out.Text(Word(kInputFunctions, std::size(kInputFunctions), f));
    auto axisValue = [&](const char16_t* name) {
        out.Text(u", axis: ").Int(r.get<int32_t>(44)).Text(u", ").Text(name).Text(u": ");
        Lf(out, r.get<double>(48));
    };
    // The cases follow kInputFunctions: 0-1 one IO bit, 8-9 one M bit, 16-17 one register, 10-15
    // two M bits, 18-23 two registers, 24-26 position compares, 27-32 velocity and torque
    // compares, 33-41 the trigger-type conditions, and 42 the position error.
    if (f == 0 || f == 1) {
        IoInput(r, 4, 8, 9, u"", out);
        Flag(r, 60, u", invert: ", out);
    } else if (f == 8 || f == 9) {
        MInput(r, 20, 24, u"", out);
        Flag(r, 60, u", invert: ", out);
    } else if (f == 16 || f == 17) {
        out.Text(u", regNumber: ").Int(r.get<int32_t>(36));
        Flag(r, 60, u", invert: ", out);
    } else if (f >= 10 && f <= 15) {
        MInput(r, 20, 24, u"1", out);
        Flag(r, 60, u", invert1: ", out);
        MInput(r, 28, 32, u"2", out);
        Flag(r, 61, u", invert2: ", out);
    } else if (f >= 18 && f <= 23) {
        out.Text(u", regNumber1: ").Int(r.get<int32_t>(36));
        Flag(r, 60, u", invert1: ", out);
        out.Text(u", regNumber2: ").Int(r.get<int32_t>(40));
        Flag(r, 61, u", invert2: ", out);
    } else if (f >= 24 && f <= 26) {
        axisValue(u"pos");
        out.Text(u", useFeedback: ").Int(r.get<uint8_t>(58));
        Flag(r, 56, u", disablePositiveDir: ", out);
        Flag(r, 57, u", disableNegativeDir: ", out);
        Flag(r, 60, u", invert: ", out);
        if (f == 24) Tolerance(r, out);
    } else if (f >= 27 && f <= 32) {
        // Codes 27 to 29 compare velocity; codes 30 to 32 compare torque.
        axisValue(f <= 29 ? u"vel" : u"trq");
        out.Text(u", useFeedback: ").Int(r.get<uint8_t>(58));
        Flag(r, 60, u", invert: ", out);
        Flag(r, 72, u", enableUnsigned: ", out);
        if (f == 27 || f == 30) Tolerance(r, out);
    } else if (f == 33 || f == 36) {
        axisValue(u"time");
        Flag(r, 60, u", invert: ", out);
    } else if (f == 34 || f == 37 || f == 40) {
        axisValue(u"distance");
        Flag(r, 60, u", invert: ", out);
    } else if (f == 35) {
        out.Text(u", axis: ").Int(r.get<int32_t>(44));
    } else if (f == 38 || f == 39) {
        axisValue(u"distance");
    } else if (f == 41) {
        out.Text(u", axis: ").Int(r.get<int32_t>(44));
        Flag(r, 60, u", invert: ", out);
    } else if (f == 42) {
        axisValue(u"posError");
        out.Text(u", useActualFollowingError: ").Int(r.get<uint8_t>(59));
        Flag(r, 60, u", invert: ", out);
    } else {  // the two-input IO functions, and any value not named
        // This branch takes codes 2 to 7 and also any unnamed code, such as -1 or 50. An unnamed
        // code prints an empty name followed by the two IO inputs.
        IoInput(r, 4, 8, 9, u"1", out);
        Flag(r, 60, u", invert1: ", out);
        IoInput(r, 12, 16, 17, u"2", out);
        Flag(r, 61, u", invert2: ", out);
    }
    // An action of 1 sets the register given at 80. Every other action value prints as
    // TriggerMotion.
    if (r.get<int32_t>(76) == 1) {
        out.Text(u", SetReg, regNumber: ").Int(r.get<int32_t>(80));
    } else {
        out.Text(u", TriggerMotion");
    }
}

// Events block (712 bytes): numEvents, then 8 events of 88 bytes from 8.
void Events(At r, Appender& out) {
    // numEvents is the u32 at 0, and event i starts at 8 + 88 i. Event 2 is at 184, and the eight
    // slots end at 712.
    out.Text(u"Trigger: ");
    uint32_t n = r.get<uint32_t>(0);
    for (uint32_t i = 0; i < n && i < kMaxEvents; ++i) {
        if (i) out.Text(u", ");
        out.Text(u"Event[").Int(i).Text(u"]: (");
        // Each event is wrapped in parentheses so that its fields stay apart from the next
        // event's.
        Event(r + (8 + kTriggerEventWireSize * i), out);
        out.Text(u")");
    }
}

// Position entry (144): kind, trigger kind, profile at 8, axis at 128, target at 136.
void PosEntry(At r, Appender& out) {
    // The entry's kind and trigger kind, at 0 and 4, are not printed here; Entries reads them.
    out.Text(u"axis: ").Int(r.get<int32_t>(128));
    Lf(out.Text(u", target: "), r.get<double>(136)).Text(u", profile: ");
    Profile(r + 8, out);
}

// Jog entry (160): kind, trigger kind, profile at 8, axis at 128, run time
// at 136, max-torque flag at 144 and limit at 152.
void JogEntry(At r, Appender& out) {
    out.Text(u"axis: ").Int(r.get<int32_t>(128));
    // runTime is printed only for an entry of kind 1, and maxTrqLimit only when the flag byte at
    // 144 is not zero.
    if (r.get<uint32_t>(0) == 1) Lf(out.Text(u", runTime: "), r.get<double>(136));
    if (r.get<uint8_t>(144)) Lf(out.Text(u", maxTrqLimit: "), r.get<double>(152));
    out.Text(u", profile: ");
    Profile(r + 8, out);
}

// The commands that carry entries: count (u32), the entries from 4, then a
// trigger per entry or one events block.
struct EntryList {
    size_t entrySize;
    const char16_t* label;       // "StartPos[%d]: " ...: kind 0, and every kind without its own
    const char16_t* kind1Label;  // kind 1 ("StartMov"), or null
    const char16_t* kind2Label;  // kind 2 ("StartRampRateTrq"), or null
    const char16_t* unknown;     // kinds above 1: only "<unknown>[%d]: Unknown Type %d", or null
    void (*entry)(At, Appender&);
    // Tells whether a trigger part follows the entries and is printed after each one. Lists whose
    // entries carry their own trigger, or no trigger, leave it false.
    bool triggerPart;
};

// Kinds 1 and 2 fall back to label when their own label is null. For example, a StartVel entry of
// kind 1 is still labelled "StartVel".
const char16_t* EntryLabel(const EntryList& list, uint32_t kind) {
    if (kind == 1 && list.kind1Label) return list.kind1Label;
    if (kind == 2 && list.kind2Label) return list.kind2Label;
    return list.label;
}

// Entries start at kEntryCountSize and are entrySize bytes apart. The trigger part begins after
// all count entries, not only the listed ones. Its kind comes from entry 0 at offset 4 and applies
// to every entry. With two 144-byte position entries and a 4-byte count, the trigger part starts
// at 292. Per-entry 16-byte triggers are then at 292 and 308, while an events block at 292 is
// printed again after each entry.
void Entries(const ApiLogRecord& log, const EntryList& list, Appender& out) {
    At r{log, 0};
    int32_t count = r.get<int32_t>(0);
    if (count < 1) return;  // no entries: the empty text
    // n is the count capped at 128. The check above has already made count at least 1.
    uint32_t n = static_cast<uint32_t>(count) < kMaxEntries ? static_cast<uint32_t>(count) : kMaxEntries;
    size_t tail = kEntryCountSize + list.entrySize * static_cast<size_t>(count);
    // Read once, from entry 0, for the whole list.
    uint32_t triggerKind = n ? r.get<uint32_t>(kEntryCountSize + 4) : 0;
    for (uint32_t i = 0; i < n; ++i) {
        // Entry i starts at kEntryCountSize + entrySize * i.
        At e = r + (kEntryCountSize + list.entrySize * i);
        if (i) out.Text(u"\n");
        uint32_t kind = e.get<uint32_t>(0);
        // When unknown is set, a kind above 1 is not decoded. It prints "Unknown Type" with the
        // kind and skips its trigger, while the entries after it still print.
        if (list.unknown && kind > 1) {
            out.Text(list.unknown).Text(u"[").Int(i).Text(u"]: Unknown Type ").Int(kind);
            continue;
        }
        out.Text(EntryLabel(list, kind));
        out.Text(u"[").Int(i).Text(u"]: ");
        list.entry(e, out);
        if (!list.triggerPart) continue;
        // Any trigger kind other than these two prints nothing after the entry.
        if (triggerKind == kTriggerPerEntry) Trigger(r + (tail + kTriggerWireSize * i), out);
        if (triggerKind == kTriggerEvents) Events(r + tail, out);
    }
}

// Axis-value list (2056): count (u32), entries from 8 of 16 bytes: axis
// (u16) and value (double) at 8.
void AxisValues(const ApiLogRecord& log, const char16_t* name, Appender& out) {
    // The count is the i32 at 0. Entry i is at 8 + 16 i, with the axis u16 at its offset 0 and the
    // value at its offset 8, so entry 3 is at 56. The count is printed as read, even when negative
    // or above 128. At most 128 entries are listed, and none when the count is negative.
    At r{log, 0};
    int32_t count = r.get<int32_t>(0);
    out.Text(u"count: ").Int(count);
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(kMaxEntries); ++i) {
        At e = r + (8 + 16 * static_cast<size_t>(i));
        out.Text(u", axis: ").Int(e.get<uint16_t>(0)).Text(u", ").Text(name).Text(u": ");
        Lf(out, e.get<double>(8));
    }
}

// Wait condition (272): type, axis list at 4, event id at 264.
void WaitCondition(At r, Appender& out) {
    // For type 3 only the event id at 264 is printed. For any other type, the axis count is the
    // i16 at 4 and axis i is the i16 at 6 + 2 i. A negative count is printed, and no axes follow
    // it.
    uint32_t type = r.get<uint32_t>(0);
    out.Text(u"type: ").Text(Word(kWaitTypes, std::size(kWaitTypes), type));
    if (type == 3) {
        out.Text(u", eventID: ").UInt(r.get<uint32_t>(264));
        return;
    }
    int16_t count = r.get<int16_t>(4);
    out.Text(u", axisCount: ").Int(count);
    // Capped at 128 axes, which is the room the 2-byte slots from 6 leave before the event id at
    // 264.
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(kMaxEntries); ++i)
        out.Text(u", axis[").Int(i).Text(u"]: ").Int(r.get<int16_t>(6 + 2 * static_cast<size_t>(i)));
}

// Override labels by kind 0..7.
const char16_t* const kOverrideLabels[] = {u"OverridePos",     u"OverrideMov",    u"OverrideVel",
                                           u"OverrideAcc",     u"OverrideDec",    u"OverrideJerkAcc",
                                           u"OverrideJerkDec", u"OverrideProfile"};

// Kinds 0 and 1 print the target at 136. Kinds 2 to 6 print one value of the profile at 8, found
// at 8 plus that value's kValueOffsets entry (vel 16, acc 24, dec 32, jerkAcc 40, jerkDec 48).
// Kind 7 prints the whole profile, and any other kind prints nothing.
void OverrideEntry(At e, Appender& out) {
    uint32_t kind = e.get<uint32_t>(0);
    int32_t axis = e.get<int32_t>(128);
    static const char16_t* const names[] = {u"target", u"target", u"velocity", u"acc",
                                            u"dec",    u"jerkAcc", u"jerkDec"};
    static const size_t at[] = {136, 136, 8 + 8, 8 + 16, 8 + 24, 8 + 32, 8 + 40};
    if (kind <= 6) {
        out.Text(u"axis: ").Int(axis).Text(u", ").Text(names[kind]).Text(u": ");
        Lf(out, e.get<double>(at[kind]));
    } else if (kind == 7) {
        out.Text(u"axis: ").Int(axis).Text(u", ");
        Profile(e + 8, out);
    }
}

// Entries follow the count and are kPosEntrySize bytes apart. Only kinds 0..7 get a label, so an
// unknown kind produces an empty line after its newline.
void Overrides(const ApiLogRecord& log, Appender& out) {
    At r{log, 0};
    uint32_t count = r.get<uint32_t>(0);
    for (uint32_t i = 0; i < count && i < kMaxEntries; ++i) {
        At e = r + (kEntryCountSize + kPosEntrySize * i);
        if (i) out.Text(u"\n");
        uint32_t kind = e.get<uint32_t>(0);
        if (kind < std::size(kOverrideLabels))
            out.Text(kOverrideLabels[kind]).Text(u"[").Int(i).Text(u"]: ");
        OverrideEntry(e, out);
    }
}

// Position-to-jog entry (328): position entry, jog entry at 144, trigger at 304.
void PosToJogEntry(At e, Appender& out) {
    // The 328-byte entry is a 144-byte position entry, then a 160-byte jog entry at 144, then a
    // 16-byte trigger at 304. Each part goes on its own line, and the first line follows the label
    // that Entries has already written.
    PosEntry(e, out);
    out.Text(u"\n");
    JogEntry(e + 144, out);
    out.Text(u"\n");
    Trigger(e + 304, out);
}

// Torque entry (56): kind, trigger kind, axis at 8, torque at 16, the
// maximum-motor-speed flag (u32) at 24 and the speed at 32, the ramp cycle
// time (u32) at 40, the ramp rate at 48.
constexpr size_t kTorqueEntrySize = 56;
// The kind at 0 picks the extra field: 1 adds the ramp cycle time at 40, and 2 adds the ramp rate
// at 48. The cycle time is a u32 printed through Lf, so 5 prints as 5.000000. maxMotorSpeed
// follows only when the u32 flag at 24 is not zero.
void TorqueEntry(At e, Appender& out) {
    out.Text(u"axis: ").Int(e.get<int32_t>(8));
    Lf(out.Text(u", torque: "), e.get<double>(16));
    uint32_t kind = e.get<uint32_t>(0);
    if (kind == 1) Lf(out.Text(u", rampCycleTime: "), e.get<uint32_t>(40));
    if (kind == 2) Lf(out.Text(u", rampRate: "), e.get<double>(48));
    if (e.get<uint32_t>(24)) Lf(out.Text(u", maxMotorSpeed: "), e.get<double>(32));
}

// ---- axis settings (26-43) ---------------------------------------------------------

// Settings of one axis: the axis (i32) at 0, the values packed after it.
void GearRatio(const ApiLogRecord& log, Appender& out) {
    // Records 26-43 are packed: the doubles sit directly after the 4-byte axis, at 4 and 12, with
    // no padding.
    out.Text(u"axis: ").Int(log.Get<int32_t>(0));
    Lf(out.Text(u", numerator: "), log.Get<double>(4));
    Lf(out.Text(u", denominator: "), log.Get<double>(12));
}
void SingleTurn(const ApiLogRecord& log, Appender& out) {
    out.Text(u"axis: ").Int(log.Get<int32_t>(0)).Text(u", enable: ").UInt(log.Get<uint8_t>(4));
    // encoderCount is the u32 at 5, directly after the one-byte enable at 4.
    out.Text(u", encoderCount: ").UInt(log.Get<uint32_t>(5));
}
// No client sends 34; its record is read packed like 27's: enable at 4, low at 5, high at 9.
void EncoderRange(const ApiLogRecord& log, Appender& out) {
    out.Text(u"axis: ").Int(log.Get<int32_t>(0)).Text(u", enable: ").UInt(log.Get<uint8_t>(4));
    out.Text(u", encoderRangeLow: ").Int(log.Get<int32_t>(5));
    out.Text(u", encoderRangeHigh: ").Int(log.Get<int32_t>(9));
}
// Name is the address of one of the name constants below. Each address produces a separate
// function, which kRows can hold as a Writer.
template <const char16_t* const* Name>
void AxisDouble(const ApiLogRecord& log, Appender& out) {
    out.Text(u"axis: ").Int(log.Get<int32_t>(0)).Text(u", ").Text(*Name).Text(u": ");
    Lf(out, log.Get<double>(4));
}
template <const char16_t* const* Name>
void Double(const ApiLogRecord& log, Appender& out) {
    Lf(out.Text(*Name).Text(u": "), log.Get<double>(0));
}
constexpr const char16_t* kTime = u"time";
constexpr const char16_t* kUnit = u"unit";
constexpr const char16_t* kGain = u"gain";
constexpr const char16_t* kOffset = u"offset";
void SetPolarity(const ApiLogRecord& log, Appender& out) {
    // Polarity is read signed, so a byte of 0xFF prints as -1.
    out.Text(u"axis: ").Int(log.Get<int32_t>(0)).Text(u", polarity: ").Int(log.Get<int8_t>(4));
}
void SetEnable(const ApiLogRecord& log, Appender& out) {
    out.Text(u"axis: ").Int(log.Get<int32_t>(0)).Text(u", enable: ").UInt(log.Get<uint8_t>(4));
}
// The answers drop the axis, so each field sits 4 bytes lower than in the matching request.
void GearRatioAnswer(const ApiLogRecord& log, Appender& out) {
    Lf(out.Text(u"numerator: "), log.Get<double>(0));
    Lf(out.Text(u", denominator: "), log.Get<double>(8));
}
void SingleTurnAnswer(const ApiLogRecord& log, Appender& out) {
    out.Text(u"enable: ").UInt(log.Get<uint8_t>(0));
    out.Text(u", encoderCount: ").UInt(log.Get<uint32_t>(1));
}
void PolarityAnswer(const ApiLogRecord& log, Appender& out) {
    out.Text(u"polarity: ").Int(log.Get<int8_t>(0));
}
void EnableAnswer(const ApiLogRecord& log, Appender& out) {
    out.Text(u"enable: ").UInt(log.Get<uint8_t>(0));
}
// As in the other answers, the range ends sit 4 bytes lower than in SetEncoderRange: low at 1 and
// high at 5.
void EncoderRangeAnswer(const ApiLogRecord& log, Appender& out) {
    out.Text(u"enable: ").UInt(log.Get<uint8_t>(0));
    out.Text(u", encoderRangeLow: ").Int(log.Get<int32_t>(1));
    out.Text(u", encoderRangeHigh: ").Int(log.Get<int32_t>(5));
}

// ---- parameter records (44-72) -------------------------------------------------

enum class PKind : uint8_t { F64, I32, U32, U16, U8, I8, Enum };

// A word table and its length, in the form Word takes them.
struct Words {
    const char16_t* const* names;
    size_t count;
};
// Each use builds a lambda whose function-local static array lives for the whole program, so the
// returned Words keeps pointing at valid storage. std::size counts exactly the names given.
#define WORDS(...)                                                          \
    [] {                                                                    \
        static const char16_t* const names[] = {__VA_ARGS__};               \
        return Words{names, std::size(names)};                              \
    }()

const Words kVelocityMonitorSource = WORDS(u"UseVelocityFeedback", u"CalculateFromPositionFeedback");
// Indexed by the record's int32 value; for example, 4 prints "HSZPulse".
const Words kHomeType = WORDS(
    u"CurrentPos", u"ZPulse", u"HS", u"HSHS", u"HSZPulse", u"HSReverseZPulse", u"HSOff",
    u"HSOffZPulse", u"HSOffReverseZPulse", u"LSReverseZPulse", u"NearLSReverseZPulse",
    u"ExternalLSReverseZPulse", u"TouchProbe", u"HSTouchProbe", u"LS", u"NearLS", u"ExternalLS",
    u"MechanicalEndDetection", u"MechanicalEndDetectionHS", u"MechanicalEndDetectionLS",
    u"MechanicalEndDetectionReverseZPulse");
const Words kHomeDirection = WORDS(u"Positive", u"Negative");
const Words kLimitSwitchType = WORDS(u"None", u"ServoOff", u"DecServoOff", u"Dec",
                                     u"SlowDecServoOff", u"SlowDec",
                                     u"SeparatePositiveLSNegativeLS");
const Words kLimitSwitchDirection = WORDS(u"Normal", u"Reverse");
const Words kProhibitOvertravel = WORDS(u"Disabled", u"ChangeDeceleration", u"ChangeInitialVelocity");
const Words kLinearOverride = WORDS(u"Smoothing", u"Blending", u"FastBlending");
const Words kCircularOverride = WORDS(u"Blending", u"FastBlending");
const Words kLinearCalcMode = WORDS(u"AxisLimit", u"MatchSlowestAxis", u"MatchFarthestAxis");
const Words kFollowingErrorType = WORDS(u"NoAction", u"QuickStop");
const Words kVelocityFollowingErrorType = WORDS(u"NoAction", u"QuickStop", u"Warning");
const Words kSyncCompensationMode = WORDS(u"None", u"VelocityOffset", u"SymmetricVelocityOffset");
const Words kMasterDesyncType = WORDS(u"NoAction", u"ServoOff", u"DecServoOff", u"Dec");
const Words kSlaveDesyncType = WORDS(u"NoAction", u"ServoOff", u"ResolveSync");
const Words kEStopSignalSource = WORDS(u"Input", u"Output", u"UserMemory");
const Words kEStopLevel = WORDS(u"Final", u"Level1");
const Words kEStopStatusDestination = WORDS(u"Output", u"UserMemory");
const Words kEStopLevel1Type = WORDS(u"Dec", u"DecServoOff");
const Words kAxisCommandMode = WORDS(u"Position", u"Velocity", u"Torque");
#undef WORDS

// A field of a parameter record: its API name, its offset in the record.
struct PField {
    const char16_t* name;
    // A 16-bit offset is enough; the largest one, in kEStopFields, is 1064.
    uint16_t at;
    PKind kind;
    const Words* words = nullptr;  // Enum
};

struct PRecord {
    const PField* fields;
    size_t count;
    size_t blankFrom;  // names from this field on are followed by " " instead of ": "
    bool trailing;     // the text ends in ", "
};

// Short aliases that keep each field table to one entry per line.
constexpr PKind F = PKind::F64, I = PKind::I32, U = PKind::U32, U16 = PKind::U16, B = PKind::U8,
                S8 = PKind::I8, E = PKind::Enum;

// The nine feedback fields fill the group's 72 bytes, with the last double at 64.
const PField kFeedbackFields[] = {
    {u"inPosWidth", 0, F},           {u"inPosWidth2", 8, F},
    {u"inPosWidth3", 16, F},         {u"inPosWidth4", 24, F},
    {u"inPosWidth5", 32, F},         {u"velocityMonitorSource", 40, E, &kVelocityMonitorSource},
    {u"posSetWidth", 48, F},         {u"delayedPosSetWidth", 56, F},
    {u"delayedPosSetMilliseconds", 64, F},
};

const PField kHomeFields[] = {
    {u"homeType", 0, E, &kHomeType},
    {u"homeDirection", 4, E, &kHomeDirection},
    {u"homingVelocitySlow", 8, F},
    {u"homingVelocitySlowAcc", 16, F},
    {u"homingVelocitySlowDec", 24, F},
    {u"homingVelocityFast", 32, F},  // kHomeBlankFrom: from here on "name value"
    {u"homingVelocityFastAcc", 40, F},
    {u"homingVelocityFastDec", 48, F},
    {u"homingReverseDistance", 56, F},
    {u"homeShiftVelocity", 64, F},
    {u"homeShiftAcc", 72, F},
    {u"homeShiftDec", 80, F},
    {u"homeShiftDistance", 88, F},
    {u"invertHSPolarity", 96, B},
    {u"multipleZPulse", 100, U},
    {u"roundPosCmdAfterHoming", 104, B},
    {u"pauseMode", 105, B},
    {u"maxHSOnAtStartReverseDistance", 112, F},
    {u"maxLSReverseDistance", 120, F},
    {u"zPulseDistanceCheck", 128, U},
    {u"homePosition", 136, F},
    {u"gantryHomingUseSlaveHS", 144, B},
    {u"gantryHomingUseSlaveLS", 145, B},
    {u"gantryHomingUseSlaveZPulse", 146, B},
    {u"gantryHomingUseSlaveTouchProbe", 147, B},
    {u"gantryHomingUseSlaveMechanicalEnd", 148, B},
    {u"gantryHomingRetainSyncOffset", 149, B},
    {u"immediateStopAtLS", 150, B},
    {u"mechanicalEndDetectionPosDiff", 152, F},
    {u"mechanicalEndDetectionTimeMilliseconds", 160, F},
    {u"mechanicalEndDetectionIgnoreLS", 168, B},
    {u"mechanicalEndDetectionFirstTorqueLimit", 176, F},
    {u"mechanicalEndDetectionSecondTorqueLimit", 184, F},
    {u"openLoopHoming", 192, B},
    {u"clearHomeDoneOnServoOff", 193, B},
    {u"clearHomeDoneOnCommStop", 194, B},
};
// Index 5 is homingVelocityFast. The first five home fields print as "name: value" and the rest as
// "name value", for example "homingVelocityFast 10.000000".
constexpr size_t kHomeBlankFrom = 5;

const PField kLimitFields[] = {
    {u"lsType", 0, E, &kLimitSwitchType},
    {u"positiveLSType", 4, E, &kLimitSwitchType},
    {u"negativeLSType", 8, E, &kLimitSwitchType},
    {u"invertPositiveLSPolarity", 12, B},
    {u"invertNegativeLSPolarity", 13, B},
    {u"nearLSType", 16, E, &kLimitSwitchType},
    {u"nearPositiveLSType", 20, E, &kLimitSwitchType},
    {u"nearNegativeLSType", 24, E, &kLimitSwitchType},
    {u"nearPositiveLSByte", 28, I},
    {u"nearPositiveLSBit", 32, I},
    {u"invertNearPositiveLSPolarity", 36, B},
    {u"nearNegativeLSByte", 40, I},
    {u"nearNegativeLSBit", 44, I},
    {u"invertNearNegativeLSPolarity", 48, B},
    {u"externalLSType", 52, E, &kLimitSwitchType},
    {u"externalPositiveLSType", 56, E, &kLimitSwitchType},
    {u"externalNegativeLSType", 60, E, &kLimitSwitchType},
    {u"externalPositiveLSByte", 64, I},
    {u"externalPositiveLSBit", 68, I},
    {u"invertExternalPositiveLSPolarity", 72, B},
    {u"externalNegativeLSByte", 76, I},
    {u"externalNegativeLSBit", 80, I},
    {u"invertExternalNegativeLSPolarity", 84, B},
    {u"softLimitType", 88, E, &kLimitSwitchType},
    {u"positiveSoftLimitType", 92, E, &kLimitSwitchType},
    {u"negativeSoftLimitType", 96, E, &kLimitSwitchType},
    {u"softLimitPositivePos", 104, F},
    {u"softLimitNegativePos", 112, F},
    {u"lsDec", 120, F},
    {u"lsSlowDec", 128, F},
    {u"allLSDuringHoming", 136, B},
    {u"lsDirection", 140, E, &kLimitSwitchDirection},
};

// Offsets keep each double on a multiple of 8 and each int32 on a multiple of 4. For example,
// enableGlobalStartingVelocity at 26 is followed by globalStartingVelocity at 32.
const PField kMotionFields[] = {
    {u"quickStopDec", 0, F},
    {u"prohibitOvertravel", 8, E, &kProhibitOvertravel},
    {u"linearIntplOverrideType", 12, E, &kLinearOverride},
    {u"linearIntplOverrideSmoothPercent", 16, U},
    {u"circularIntplOverrideType", 20, E, &kCircularOverride},
    {u"interruptedIntplUseQuickStop", 24, B},
    {u"singleTurnReduceToHalfTurn", 25, B},
    {u"enableGlobalStartingVelocity", 26, B},
    {u"globalStartingVelocity", 32, F},
    {u"enableGlobalEndVelocity", 40, B},
    {u"globalEndVelocity", 48, F},
    {u"enableGlobalMinVelocity", 56, B},
    {u"globalMinVelocity", 64, F},
    {u"enableGlobalMovingAverageProfileTimeMilliseconds", 72, B},
    {u"globalMovingAverageProfileTimeMilliseconds", 80, F},
    {u"apiWaitUntilMotionStart", 88, B},
    {u"linearIntplProfileCalcMode", 92, E, &kLinearCalcMode},
};

// The alarm record is 72 bytes: doubles and enums up to 56, then the amp-alarm byte at 60 and an
// int32 at 64.
const PField kAlarmFields[] = {
    {u"followingErrorStopped", 0, F},
    {u"followingErrorMoving", 8, F},
    {u"followingErrorType", 16, E, &kFollowingErrorType},
    {u"velocityFollowingErrorStopped", 24, F},
    {u"velocityFollowingErrorStoppedMilliseconds", 32, F},
    {u"velocityFollowingErrorMoving", 40, F},
    {u"velocityFollowingErrorMovingMilliseconds", 48, F},
    {u"velocityFollowingErrorType", 56, E, &kVelocityFollowingErrorType},
    {u"servoOffDuringAmpAlarm", 60, B},
    {u"servoOnFollowingError", 64, I},
};

// inSyncWidth is an int32 at 0, but the next field, a double, starts at 8. The last field is the
// matchPos byte at 48 of the 56-byte record.
const PField kSyncFields[] = {
    {u"inSyncWidth", 0, I},
    {u"syncGain", 8, F},
    {u"syncCompensationMode", 16, E, &kSyncCompensationMode},
    {u"masterDesyncType", 20, E, &kMasterDesyncType},
    {u"masterDesyncDec", 24, F},
    {u"slaveDesyncType", 32, E, &kSlaveDesyncType},
    {u"slaveDesyncDec", 40, F},
    {u"matchPos", 48, B},
};

// The emergency-stop globals, after the per-axis eStopDec.
const PField kEStopFields[] = {
    {u"enableEStopSignal", 1024, B},
    {u"eStopSignalSource", 1028, E, &kEStopSignalSource},
    {u"eStopSignalLevel", 1032, E, &kEStopLevel},
    {u"invertEStopSignalPolarity", 1036, B},
    {u"eStopSignalByteAddress", 1040, U},
    {u"eStopSignalBitAddress", 1044, B},
    {u"enableEStopStatusSignal", 1045, B},
    {u"eStopStatusSignalDestination", 1048, E, &kEStopStatusDestination},
    {u"invertEStopStatusSignalPolarity", 1052, B},
    {u"eStopStatusSignalByteAddress", 1056, U},
    {u"eStopStatusSignalBitAddress", 1060, B},
    {u"eStopLevel1Type", 1064, E, &kEStopLevel1Type},
};

// One axis of AxisParam: offset in the 120-byte slice, and of the array in
// the 11 776-byte image.
struct AxisPField {
    PField field;  // at: the slice offset
    // The start of this field's 128-element array in the AxisParam image. Element i is at image +
    // width * i, so gearRatioNumerator for axis 3 is at 512 + 8 * 3 = 536. The arrays run back to
    // back: encoderRangeHigh's array ends at 11264 + 4 * 128 = 11776.
    uint16_t image;
};
// The field order is also the print order. The slice offsets follow the 120-byte single-axis
// record.
const AxisPField kAxisPFields[] = {
    {{u"axisCommandMode", 0, E, &kAxisCommandMode}, 0},
    {{u"gearRatioNumerator", 8, F}, 512},
    {{u"gearRatioDenominator", 16, F}, 1536},
    {{u"singleTurnMode", 24, B}, 2560},
    {{u"singleTurnEncoderCount", 28, U}, 2688},
    {{u"maxTrqLimit", 32, F}, 3200},
    {{u"negativeTrqLimit", 40, F}, 4224},
    {{u"positiveTrqLimit", 48, F}, 5248},
    {{u"axisUnit", 56, F}, 6272},
    {{u"velocityFeedforwardGain", 64, F}, 7296},
    {{u"axisPolarity", 72, S8}, 8320},
    {{u"maxMotorSpeed", 80, F}, 8448},
    {{u"absoluteEncoderMode", 88, B}, 9472},
    {{u"absoluteEncoderHomeOffset", 96, F}, 9600},
    {{u"encoderRangeMode", 104, B}, 10624},
    {{u"encoderRangeLow", 108, I}, 10752},
    {{u"encoderRangeHigh", 112, I}, 11264},
};

// The number of axes in each per-axis array of the images.
constexpr size_t kAxes = 128;
constexpr size_t kFlightRecorderBytes = 131;
// The size of the SystemParam image. In ImportAndSetAll's record the AxisParam image starts right
// after it.
constexpr size_t kSystemImageBytes = 83128;
// The six per-axis groups fill 0..81919; the sync group's 128 records of 56 bytes end at 74752 +
// 7168 = 81920. The 131-byte flight-recorder part follows, and the emergency-stop part starts at
// 82056.
constexpr size_t kFlightRecorderAt = 81920, kEStopAt = 82056;

// A per-axis parameter group: its record, its size, its line label, and its
// places in the SystemParam image and in the 656-byte slice of one axis.
struct PGroup {
    PRecord record;
    size_t size;
    const char16_t* label;
    // Each group is an array of 128 records, so axis i's record is at imageBase + size * i;
    // homeParam for axis 2 is at 9216 + 400 = 9616. Each base is the previous base plus 128 times
    // the previous size, for example 9216 = 72 * 128.
    size_t imageBase;
    // Each slice offset is the previous offset plus the previous size; limitParam is at 72 + 200 =
    // 272. After the groups, the 656-byte slice holds the flight-recorder flag at 640 and eStopDec
    // at 648.
    size_t sliceBase;
};
// Builds a PRecord with the field table's own length.
#define PREC(table, blank, trailing) PRecord{table, std::size(table), blank, trailing}
// A group's index is the G of SetGroup and GroupAnswer, so rows 44-49 and 50-55 take the groups in
// this order. Only syncParam ends its text with ", ".
const PGroup kPGroups[] = {
    {PREC(kFeedbackFields, SIZE_MAX, false), 72, u"feedbackParam", 0, 0},
    {PREC(kHomeFields, kHomeBlankFrom, false), 200, u"homeParam", 9216, 72},
    {PREC(kLimitFields, SIZE_MAX, false), 144, u"limitParam", 34816, 272},
    {PREC(kMotionFields, SIZE_MAX, false), 96, u"motionParam", 53248, 416},
    {PREC(kAlarmFields, SIZE_MAX, false), 72, u"alarmParam", 65536, 512},
    {PREC(kSyncFields, SIZE_MAX, true), 56, u"syncParam", 74752, 584},
};
#undef PREC

// Reads the value at r's base according to its kind. An Enum field prints through its word table,
// and every Enum entry in these tables names one.
void PValue(At r, PKind kind, const Words* words, Appender& out) {
    switch (kind) {
    case PKind::F64: Lf(out, r.get<double>(0)); break;
    case PKind::I32: out.Int(r.get<int32_t>(0)); break;
    case PKind::U32: out.UInt(r.get<uint32_t>(0)); break;
    case PKind::U16: out.UInt(r.get<uint16_t>(0)); break;
    case PKind::U8: out.UInt(r.get<uint8_t>(0)); break;
    case PKind::I8: out.Int(r.get<int8_t>(0)); break;
    case PKind::Enum: out.Text(Word(words->names, words->count, r.get<int32_t>(0))); break;
    }
}

// "name: value" joined by ", ".
void PFields(At r, const PRecord& rec, Appender& out) {
    // With blankFrom at SIZE_MAX, every name takes ": ". For example, home fields 0 and 1 holding
    // 4 and 0 print "homeType: HSZPulse, homeDirection: Positive".
    for (size_t k = 0; k < rec.count; ++k) {
        const PField& f = rec.fields[k];
        if (k) out.Text(u", ");
        out.Text(f.name).Text(k >= rec.blankFrom ? u" " : u": ");
        PValue(r + f.at, f.kind, f.words, out);
    }
    if (rec.trailing) out.Text(u", ");
}

// The 131 bytes hold the enable flag at 0, the timestamp at 1, one flag per axis at 2..129, and
// the amp-alarm trigger at 130. Every part, including the last, ends in ", ".
void FlightRecorder(At r, Appender& out) {
    out.Text(u"enableFlightRecorder: ").UInt(r.get<uint8_t>(0));
    out.Text(u", flightRecorderTimeStamp: ").UInt(r.get<uint8_t>(1)).Text(u", ");
    // Axis i's collection flag is the byte at 2 + i.
    for (size_t i = 0; i < kAxes; ++i)
        out.Text(u"collectAxisFlightRecorderData[").Int(i).Text(u"]: ").UInt(r.get<uint8_t>(2 + i)).Text(u", ");
    out.Text(u"triggerFlightRecorderOnAmpAlarm: ").UInt(r.get<uint8_t>(130)).Text(u", ");
}

// The 128 eStopDec doubles fill 0..1023, and the global fields follow from 1024 at offsets within
// this part.
void EmergencyStop(At r, Appender& out) {
    for (size_t i = 0; i < kAxes; ++i)
        Lf(out.Text(u"eStopDec[").Int(i).Text(u"]: "), r.get<double>(8 * i)).Text(u", ");
    PFields(r, PRecord{kEStopFields, std::size(kEStopFields), SIZE_MAX, false}, out);
}

// One axis of AxisParam: "name: value, " per field, or "name[i]: value, ".
void AxisParamAxis(const ApiLogRecord& log, size_t base, bool image, int64_t index, Appender& out) {
    for (const AxisPField& a : kAxisPFields) {
        out.Text(a.field.name);
        if (index >= 0) out.Text(u"[").Int(index).Text(u"]");
        out.Text(u": ");
        size_t at = a.field.at;
        if (image) {
            // The width is 8 for F64, 1 for U8 and I8, and 4 for the other kinds.
            size_t width = a.field.kind == PKind::F64 ? 8
                           : (a.field.kind == PKind::U8 || a.field.kind == PKind::I8) ? 1 : 4;
            at = a.image + width * static_cast<size_t>(index);
        }
        PValue(At{log, base + at}, a.field.kind, a.field.words, out);
        out.Text(u", ");
    }
}

// Prints 128 axes, each with all 17 fields carrying its [i] suffix.
void AxisParamImage(const ApiLogRecord& log, size_t base, Appender& out) {
    // A text that no longer fits stops here: the call fails with it anyway.
    for (size_t i = 0; i < kAxes && !out.Overflowed(); ++i)
        AxisParamAxis(log, base, true, static_cast<int64_t>(i), out);
}

// The output is axis-major: for each axis, the six groups print one line each. flightRecorderParam
// and emergencyStopParam then print once.
void SystemParamImage(const ApiLogRecord& log, size_t base, Appender& out) {
    At r{log, base};
    // The overflow check stops only between axes, and the two trailing parts are written even
    // after it has stopped.
    for (size_t i = 0; i < kAxes && !out.Overflowed(); ++i) {
        for (const PGroup& g : kPGroups) {
            out.Text(g.label).Text(u"[").Int(i).Text(u"]: ");
            // Group g for axis i is read at imageBase + size * i.
            PFields(r + (g.imageBase + g.size * i), g.record, out);
            out.Text(u"\n");
        }
    }
    out.Text(u"flightRecorderParam: ");
    FlightRecorder(r + kFlightRecorderAt, out);
    out.Text(u"\nemergencyStopParam: ");
    EmergencyStop(r + kEStopAt, out);
}

// Prints one axis's 656-byte slice: the six groups at their slice bases, then the axis's
// flight-recorder flag at 640 and eStopDec at 648.
void SystemParamSlice(const ApiLogRecord& log, size_t base, Appender& out) {
    At r{log, base};
    for (const PGroup& g : kPGroups) {
        out.Text(g.label).Text(u": ");
        PFields(r + g.sliceBase, g.record, out);
        out.Text(u"\n");
    }
    out.Text(u"flightRecorderParam: collectAxisFlightRecorderData: ").UInt(r.get<uint8_t>(640));
    Lf(out.Text(u"\nemergencyStopParam: eStopDec: "), r.get<double>(648));
}

// 44-49: the axis, then the record at 4; 50-55 answer the axis and the record at 4.
template <size_t G>
void SetGroup(const ApiLogRecord& log, Appender& out) {
    // The group's record starts right after the 4-byte axis.
    out.Text(u"axis: ").Int(log.Get<int32_t>(0));
    PFields({log, 4}, kPGroups[G].record, out);
}
template <size_t G>
void GroupAnswer(const ApiLogRecord& log, Appender& out) {
    // The answer starts with the axis, which is not printed; the record begins at 4.
    PFields({log, 4}, kPGroups[G].record, out);
}
// Rows 56, 64 and 71 share this writer.
void SystemParams(const ApiLogRecord& log, Appender& out) { SystemParamImage(log, 0, out); }
void AllParams(const ApiLogRecord& log, Appender& out) {
    SystemParamImage(log, 0, out);
    // In ImportAndSetAll's record, the AxisParam image follows the 83128-byte SystemParam image.
    AxisParamImage(log, kSystemImageBytes, out);
}
// These parts stand alone in their records, so they are read from offset 0.
void FlightRecorderParams(const ApiLogRecord& log, Appender& out) { FlightRecorder({log, 0}, out); }
void EStopParams(const ApiLogRecord& log, Appender& out) { EmergencyStop({log, 0}, out); }
void AxisParams(const ApiLogRecord& log, Appender& out) { AxisParamImage(log, 0, out); }
// The axis is the i32 at 0, and its slice starts at 4.
void SetSystemAxis(const ApiLogRecord& log, Appender& out) {
    out.Text(u"axis: ").Int(log.Get<int32_t>(0));
    SystemParamSlice(log, 4, out);
}
void SystemAxisAnswer(const ApiLogRecord& log, Appender& out) { SystemParamSlice(log, 0, out); }
void SetAxisParamAxis(const ApiLogRecord& log, Appender& out) {
    out.Text(u"axis: ").Int(log.Get<int32_t>(0));
    // The single-axis record is read at the slice offsets, from 4 and without an index suffix.
    AxisParamAxis(log, 4, false, -1, out);
}
void AxisParamAnswer(const ApiLogRecord& log, Appender& out) { AxisParamAxis(log, 0, false, -1, out); }

// 59: the path, 260 UTF-16 units up to the first zero.
void Path(const ApiLogRecord& log, Appender& out) {
    // The buffer has one more unit than is read, so it stays zero-terminated even when all 260
    // units are non-zero. Units beyond a short payload read as zero and end the path there.
    constexpr size_t kUnits = 260;
    char16_t path[kUnits + 1] = {};
    for (size_t i = 0; i < kUnits; ++i) {
        // Each unit is the u16 at 2 i.
        path[i] = static_cast<char16_t>(log.Get<uint16_t>(2 * i));
        if (!path[i]) break;
    }
    out.Text(u"path: ").Text(path);
}

// ---- records written as their fields (11-25, 76-94) ------------------------------

// A lead text, then the record's fields as "name: value" joined by ", ".
struct FieldText {
    const char16_t* lead;
    PRecord record;
};
// T is a reference to one of the FieldText constants below, so each constant yields its own
// Writer.
template <const FieldText& T>
void FieldsOf(const ApiLogRecord& log, Appender& out) {
    out.Text(T.lead);
    // The lead comes first, for example "Sync: ", and the fields follow without a separator.
    PFields({log, 0}, T.record, out);
}
// SIZE_MAX as blankFrom gives every field the ": " form, and none of these texts ends in ", ".
#define FIELDS(lead, table) FieldText{lead, PRecord{table, std::size(table), SIZE_MAX, false}}

// 11, 12: the axes as their low 16 bits, then the feedback flags.
const PField kMasterSlaveFields[] = {{u"master", 0, U16}, {u"slave", 2, U16}, {u"useFB", 4, B}};
// The three u16 axes are at 0, 2 and 4, and the two feedback flags at 6 and 7.
const PField kCombineFields[] = {{u"master1", 0, U16}, {u"master2", 2, U16}, {u"slave", 4, U16},
                                 {u"useFB1", 6, B},    {u"useFB2", 7, B}};
// 19-25: the group id (i32) at 0, then what the command adds.
const PField kGroupFields[] = {{u"groupID", 0, I}};
// The axis is an i32 at 4; in kGroupEnableFields, the enable byte also sits at 4.
const PField kGroupAxisFields[] = {{u"groupID", 0, I}, {u"axis", 4, I}};
const PField kGroupEnableFields[] = {{u"groupID", 0, I}, {u"enable", 4, B}};
// 76-94: axis-value records, packed: the axis (i32) at 0, the value at 4;
// the getters answer the double alone.
const PField kPositionFields[] = {{u"axis", 0, I}, {u"position", 4, F}};
// The flag is a single byte and prints as 0 or as whatever non-zero value it holds.
const PField kHomeDoneFields[] = {{u"axis", 0, I}, {u"home done", 4, B}};
const PField kSpeedFields[] = {{u"axis", 0, I}, {u"speed", 4, F}};
const PField kTorqueFields[] = {{u"axis", 0, I}, {u"torque", 4, F}};
const PField kSpeedAnswerFields[] = {{u"speed", 0, F}};
const PField kTorqueAnswerFields[] = {{u"torque", 0, F}};

const FieldText kMasterSlave = FIELDS(u"Sync: ", kMasterSlaveFields);
const FieldText kCombine = FIELDS(u"Sync: ", kCombineFields);
const FieldText kGroup = FIELDS(u"", kGroupFields);
const FieldText kGroupAxis = FIELDS(u"", kGroupAxisFields);
const FieldText kGroupEnable = FIELDS(u"", kGroupEnableFields);
const FieldText kPosition = FIELDS(u"", kPositionFields);
const FieldText kHomeDone = FIELDS(u"", kHomeDoneFields);
const FieldText kSpeed = FIELDS(u"", kSpeedFields);
const FieldText kTorque = FIELDS(u"", kTorqueFields);
const FieldText kSpeedAnswer = FIELDS(u"", kSpeedAnswerFields);
const FieldText kTorqueAnswer = FIELDS(u"", kTorqueAnswerFields);
#undef FIELDS

// 13-15: the axis, the value it shifts to and the velocity of the shift's profile.
void SyncShift(const ApiLogRecord& log, size_t axisAt, const char16_t* name, size_t valueAt,
               size_t profileAt, Appender& out) {
    // The velocity is the profile's first value, at profileAt + 8: offset 16 for SyncPhase's
    // profile at 8, and offset 24 for SyncGearRatio's profile at 16.
    out.Text(u"axis: ").Int(log.Get<int32_t>(axisAt)).Text(u", ").Text(name).Text(u": ");
    Lf(out, log.Get<double>(valueAt));
    Lf(out.Text(u", velocity: "), log.Get<double>(profileAt + kValueOffsets[kVel]));
}
// 13: a position entry with the phase as its target.
void SyncPhase(const ApiLogRecord& log, Appender& out) { SyncShift(log, 128, u"phase", 136, 8, out); }
// 14: the gear ratio at 0, then a jog entry at 8 (axis at 136, profile at 16).
void SyncGearRatio(const ApiLogRecord& log, Appender& out) {
    // The jog entry at 8 puts its axis at 8 + 128 = 136 and its profile at 8 + 8 = 16.
    SyncShift(log, 136, u"gearRatio", 0, 16, out);
}
// 15: 14's record, then the master (i32) at 168.
void SyncGearRatioMaster(const ApiLogRecord& log, Appender& out) {
    SyncGearRatio(log, out);
    // 168 is just past the 160-byte jog entry that starts at 8.
    out.Text(u", master: ").Int(log.Get<int32_t>(168));
}
// 16: a jog entry.
void SyncToJog(const ApiLogRecord& log, Appender& out) { JogEntry({log, 0}, out); }

// Sync group (312): master (16-bit) at 0, slave count (16-bit) at 2, the 127
// slaves (16-bit) from 4, catch-up velocity at 280 and acceleration at 288.
// The axes read sign-extended, as GetSyncGroup reads them back.
constexpr int32_t kMaxSyncSlaves = 127;
// The count is read signed, so a stored value of 0x8000 or above lists no slaves.
void SyncGroup(At g, Appender& out) {
    out.Text(u"SyncGroup: master: ").Int(g.get<int16_t>(0)).Text(u", ");
    // The record holds 127 slaves: a larger count stops there rather than
    // reading the flags after them as slaves.
    int32_t count = g.get<int16_t>(2);
    for (int32_t i = 0; i < count && i < kMaxSyncSlaves; ++i)
        out.Text(u"slave[").Int(i).Text(u"]: ").Int(g.get<int16_t>(4 + 2 * static_cast<size_t>(i))).Text(u", ");
    Lf(out.Text(u"catchUpVel: "), g.get<double>(280));
    Lf(out.Text(u", catchUpAcc: "), g.get<double>(288));
}
// 19: the group id, then the group at 4.
void SetSyncGroup(const ApiLogRecord& log, Appender& out) {
    // The group id is at 0, so every SyncGroup offset moves up by 4; for example, catchUpVel is at
    // 284.
    FieldsOf<kGroup>(log, out);
    SyncGroup({log, 4}, out);
}
// 21: the group id, the axis, then the master flag (u8) at 8.
void AddToSyncGroup(const ApiLogRecord& log, Appender& out) {
    FieldsOf<kGroupAxis>(log, out);
    // Any non-zero flag byte prints as master.
    out.Text(log.Get<uint8_t>(8) ? u", master" : u", slave");
}

// ---- interpolation and simulation (100-102, 120-125) ------------------------------

// Trigger part of a record with the trigger kind at 4 and the trigger at `at`.
void TriggerPart(At r, size_t at, Appender& out) {
    // The trigger kind is the u32 at 4 in each of these records. Any kind other than the two named
    // prints no trigger part.
    uint32_t kind = r.get<uint32_t>(4);
    if (kind == kTriggerPerEntry) Trigger(r + at, out);
    if (kind == kTriggerEvents) Events(r + at, out);
}

// Linear interpolation: profile at 8, n at 128, axes of 56 bytes from 136.
size_t LinearAxes(At r) {
    // A zero or negative axis count counts as 0. The count is not capped here, so the trigger
    // part's offset follows the count as written.
    int32_t n = r.get<int32_t>(128);
    return n > 0 ? static_cast<size_t>(n) : 0;
}
// A simulation's record adds per axis the start-position flag (7304 + i) and position (7432 + 8 i).
void Linear(At r, bool simulated, Appender& out) {
    // axisCount is printed as read, even when it is negative.
    out.Text(u"axisCount: ").Int(r.get<int32_t>(128)).Text(u", profile: ");
    Profile(r + 8, out);
    size_t n = LinearAxes(r);
    static const char16_t* const limits[] = {u", maxVelocity: ", u", maxAcc: ", u", maxDec: ",
                                             u", maxJerkAcc: ", u", maxJerkDec: "};
    for (size_t i = 0; i < n && i < kMaxEntries; ++i) {
        // Axis block i holds the axis i32 at 0, the target at 8 and the five limits at 16..48;
        // axis 2's block starts at 136 + 112 = 248. Only limits that are non-zero or NaN are
        // printed.
        At a = r + (136 + 56 * i);
        Lf(out.Text(u"\naxis: ").Int(a.get<int32_t>(0)).Text(u", target: "), a.get<double>(8));
        for (size_t k = 0; k < std::size(limits); ++k) {
            double v = a.get<double>(16 + 8 * k);
            if (v != 0 || std::isnan(v)) Lf(out.Text(limits[k]), v);
        }
        // The start flags begin at 7304 = 136 + 56 * 128, just past all 128 axis slots, and the
        // start positions begin at 7304 + 128 = 7432.
        if (simulated && r.get<uint8_t>(7304 + i)) Lf(out.Text(u", startPos: "), r.get<double>(7432 + 8 * i));
    }
}

void LinearStart(const ApiLogRecord& log, Appender& out) {
    At r{log, 0};
    uint32_t kind = r.get<uint32_t>(0);
    // Kind 0 is the Pos form and kind 1 the Mov form. A larger kind prints only the unknown text
    // and decodes nothing else.
    if (kind > 1) {
        out.Text(u"StartLinearIntplPos|StartLinearIntplMov: Unknown Type ").Int(kind);
        return;
    }
    out.Text(kind ? u"StartLinearIntplMov: " : u"StartLinearIntplPos: ");
    Linear(r, false, out);
    // The trigger part follows the axes in use; with 3 axes it is at 136 + 56 * 3 = 304.
    TriggerPart(r, 136 + 56 * LinearAxes(r), out);
}

void Circular(const ApiLogRecord& log, Appender& out) {
    At r{log, 0};
    int32_t type = r.get<int32_t>(0);
    // Types 0..11 form six pairs: the even type is the Pos form and the odd one the Mov form, and
    // each pair shares one layout below. Any other type prints no label and no fields, but its
    // trigger part at 192 is still read.
    if (type >= 0 && type <= 11) out.Text(type % 2 ? u"StartCircularIntplMov: " : u"StartCircularIntplPos: ");
    // The axes are i32 values from 128, 4 bytes apart.
    auto axes = [&](int count) {
        for (int i = 0; i < count; ++i) {
            if (i) out.Text(u", ");
            out.Text(u"axis[").Int(i).Text(u"]: ").Int(r.get<int32_t>(128 + 4 * i));
        }
    };
    auto pos = [&](const char16_t* name, int i, size_t at) {
        Lf(out.Text(u", ").Text(name).Text(u"[").Int(i).Text(u"]: "), r.get<double>(at));
    };
    // The name passed in carries its own ", " prefix, unlike the names given to pos.
    auto value = [&](const char16_t* name, size_t at) { Lf(out.Text(name), r.get<double>(at)); };
    auto clockwise = [&](size_t at) { out.Text(u", clockwise: ").UInt(r.get<uint8_t>(at)); };
    switch (type) {
    case 0: case 1:
        // Types 0 and 1 give the centre and the arc length, with the clockwise byte at 160.
        axes(2), pos(u"centerPos", 0, 136), pos(u"centerPos", 1, 144);
        value(u", arcLengthDegree: ", 152), clockwise(160);
        break;
    case 2: case 3:
        axes(2), pos(u"centerPos", 0, 136), pos(u"centerPos", 1, 144);
        pos(u"endPos", 0, 152), pos(u"endPos", 1, 160), clockwise(168);
        break;
    case 4: case 5:
        axes(2), pos(u"throughPos", 0, 136), pos(u"throughPos", 1, 144);
        pos(u"endPos", 0, 152), pos(u"endPos", 1, 160);
        break;
    case 6: case 7:
        axes(2), value(u", arcLengthDegree: ", 136), clockwise(144);
        pos(u"endPos", 0, 152), pos(u"endPos", 1, 160);
        break;
    case 8: case 9:
        axes(2), value(u", radius: ", 136), clockwise(144);
        pos(u"endPos", 0, 152), pos(u"endPos", 1, 160);
        break;
    // The only three-axis form: its axes are at 128, 132 and 136, so its positions start at 144.
    case 10: case 11:
        axes(3), pos(u"throughPos", 0, 144), pos(u"throughPos", 1, 152), pos(u"throughPos", 2, 160);
        pos(u"endPos", 0, 168), pos(u"endPos", 1, 176), pos(u"endPos", 2, 184);
        break;
    default:
        break;
    }
    TriggerPart(r, 192, out);
}

const char16_t* const kHelicalTypes[] = {u"Helical", u"Circular", u"Linear"};

void Helical(const ApiLogRecord& log, Appender& out) {
    At r{log, 0};
    uint32_t kind = r.get<uint32_t>(0);
    // A kind above 1 leaves out the label, but every field below is still printed.
    if (kind <= 1) out.Text(kind ? u"StartHelicalIntplMov: " : u"StartHelicalIntplPos: ");
    // The helical profile type is the int32 at 8. A value of 3 or more, or a negative one, prints
    // as nothing.
    out.Text(u"helicalProfileType: ").Text(Word(kHelicalTypes, std::size(kHelicalTypes), r.get<int32_t>(8)));
    out.Text(u", axis[0]: ").Int(r.get<int32_t>(136)).Text(u", axis[1]: ").Int(r.get<int32_t>(140));
    out.Text(u", zAxis: ").Int(r.get<int32_t>(144));
    Lf(out.Text(u", centerPos[0]: "), r.get<double>(152));
    Lf(out.Text(u", centerPos[1]: "), r.get<double>(160));
    Lf(out.Text(u", zEndPos: "), r.get<double>(168));
    Lf(out.Text(u", arcLengthDegree: "), r.get<double>(176));
    // The clockwise byte is at 184, and the trigger part starts at 192.
    out.Text(u", clockwise: ").UInt(r.get<uint8_t>(184));
    TriggerPart(r, 192, out);
}

// 120, 122, 124: the position entry, the start position at 144/152, the query's values from 160.
void SimulatedPos(const ApiLogRecord& log, Appender& out) {
    // The position entry fills 0..143, with its start flag at 144 and the start position at 152.
    At r{log, 0};
    PosEntry(r, out);
    if (r.get<uint8_t>(144)) Lf(out.Text(u", startPos: "), r.get<double>(152));
}
void SimulatePosAtTime(const ApiLogRecord& log, Appender& out) {
    SimulatedPos(log, out);
    // The returnType i32 at 160 is followed directly by the double at 164, without padding.
    out.Text(u", returnType: ").Int(log.Get<int32_t>(160));
    Lf(out.Text(u", timeMilliseconds: "), log.Get<double>(164));
}
void SimulateTimeAtPos(const ApiLogRecord& log, Appender& out) {
    SimulatedPos(log, out);
    // The position being queried is the double at 160.
    Lf(out.Text(u", specificPos: "), log.Get<double>(160));
}
// 121, 123, 125: the linear part (all 128 slots), the start flags at 7304 and
// positions at 7432, the query's value at 8456.
void SimulatedLinear(const ApiLogRecord& log, Appender& out) { Linear({log, 0}, true, out); }
void SimulateLinearAtTime(const ApiLogRecord& log, Appender& out) {
    SimulatedLinear(log, out);
    // 8456 = 7432 + 8 * 128, just past the start positions.
    Lf(out.Text(u", timeMilliseconds: "), log.Get<double>(8456));
}
void SimulateLinearAtDist(const ApiLogRecord& log, Appender& out) {
    SimulatedLinear(log, out);
    Lf(out.Text(u", specificDistance: "), log.Get<double>(8456));
}

// The names map to consecutive doubles from offset 0, 8 bytes apart; in PosAtTimeAnswer,
// calculatedVel is read at 8.
void Doubles(const ApiLogRecord& log, std::initializer_list<const char16_t*> names, Appender& out) {
    size_t at = 0;
    for (const char16_t* name : names) {
        if (at) out.Text(u", ");
        Lf(out.Text(name).Text(u": "), log.Get<double>(at));
        at += 8;
    }
}
void SimulationAnswer(const ApiLogRecord& log, Appender& out) {
    // Five doubles, at 0 through 32.
    Doubles(log, {u"peakVelocity", u"totalTimeMilliseconds", u"accelerationTimeMilliseconds",
                  u"cruiseTimeMilliseconds", u"pDecelerationTimeMilliseconds"}, out);
}
void PosAtTimeAnswer(const ApiLogRecord& log, Appender& out) {
    Doubles(log, {u"calculatedPos", u"calculatedVel"}, out);
}
void LinearAtTimeAnswer(const ApiLogRecord& log, Appender& out) {
    Doubles(log, {u"moveDistance", u"remainDistance", u"totalDistance"}, out);
    // After the three doubles at 0..23 come the position count, an i32 at 24, and the positions
    // packed from 28, so pos[2] is at 44.
    int32_t n = log.Get<int32_t>(24);
    for (int32_t i = 0; i < n && i < static_cast<int32_t>(kMaxEntries); ++i)
        Lf(out.Text(u", pos[").Int(i).Text(u"]: "), log.Get<double>(28 + 8 * static_cast<size_t>(i)));
}
void TimeAtPosAnswer(const ApiLogRecord& log, Appender& out) {
    Doubles(log, {u"moveTimeMilliseconds", u"remainTimeMilliseconds"}, out);
}
void TimeAtDistAnswer(const ApiLogRecord& log, Appender& out) {
    Doubles(log, {u"moveTimeMilliseconds", u"remainTimeMilliseconds", u"totalTimeMilliseconds"}, out);
}

// ---- point tables (126-135) -----------------------------------------------------

constexpr uint32_t kMaxPoints = 4096;
// The multi-axis header holds eight of each: the axes (u16) at 4..19, the record's point counts at
// 20..51, this message's counts at 52..83, and the counts sent earlier at 84..115.
constexpr uint32_t kMaxTableAxes = 8;

void CreateBuffer(const ApiLogRecord& log, Appender& out) {
    // The axis is the i32 at 0, and the point count the u32 at 4.
    out.Text(u"axis: ").Int(log.Get<int32_t>(0)).Text(u", points: ").UInt(log.Get<uint32_t>(4));
}
void PointsAnswer(const ApiLogRecord& log, Appender& out) {
    out.Text(u"points: ").UInt(log.Get<uint32_t>(0));
}
void BytesAnswer(const ApiLogRecord& log, Appender& out) {
    out.Text(u"bytes: ").UInt(log.Get<uint32_t>(0));
}
// Single-axis table header (752): type at 0, axis (u16) at 4, point count at
// 8, points sent earlier at 16; 131's points follow at 752.
void TableStart(const ApiLogRecord& log, Appender& out) {
    // The axis field at 4 is read as a signed 16-bit value, so 0xFFFF prints as -1.
    out.Text(u"axis: ").Int(log.Get<int16_t>(4)).Text(u", pointCount: ").UInt(log.Get<uint32_t>(8));
}
void TablePoints(const ApiLogRecord& log, Appender& out) {
    uint32_t type = log.Get<uint32_t>(0);
    uint32_t count = log.Get<uint32_t>(8), first = log.Get<uint32_t>(16);
    // Types 1 to 3 carry one value and a time, 16 bytes per point. Any other type carries a
    // position, a velocity and a time, 24 bytes per point.
    size_t size = type >= 1 && type <= 3 ? 16 : 24;
    // The overflow check ends the list once the text no longer fits.
    for (uint32_t k = 0; k < count && k < kMaxPoints && !out.Overflowed(); ++k) {
        At p{log, 752 + size * k};
        if (k) out.Text(u"\n");
        // Numbering continues from the points sent earlier. With first set to 10 and type 0,
        // point[10] is read at 752 and point[11] at 776.
        out.Text(u"point[").UInt(static_cast<uint32_t>(first + k)).Text(u"]: ");
        if (type == 1) Lf(out.Text(u"pos: "), p.get<double>(0));
        else if (type == 2) Lf(out.Text(u"velocity: "), p.get<double>(0));
        else if (type == 3) Lf(out.Text(u"acc: "), p.get<double>(0));
        else Lf(Lf(out.Text(u"pos: "), p.get<double>(0)).Text(u", velocity: "), p.get<double>(8));
        // The time is always the last 8 bytes of a point: offset 8 in a 16-byte point and offset
        // 16 in a 24-byte one.
        Lf(out.Text(u", timeMilliseconds: "), p.get<double>(size - 8));
    }
}
// Multi-axis table header (848): axis count, axes (u16) from 4, points of
// the record from 20, points in this message from 52, sent earlier from 84;
// 134's rows of 192 bytes follow at 848.
void IntplTableStart(const ApiLogRecord& log, Appender& out) {
    uint32_t n = log.Get<uint32_t>(0);
    out.Text(u"axisCount: ").UInt(n);
    // At most eight axes fit in the header.
    for (uint32_t j = 0; j < n && j < kMaxTableAxes; ++j) {
        out.Text(u", axis[").Int(j).Text(u"]: ").Int(log.Get<int16_t>(4 + 2 * j));
        out.Text(u", numPoints[").Int(j).Text(u"]: ").UInt(log.Get<uint32_t>(20 + 4 * j));
    }
}
void IntplTablePoints(const ApiLogRecord& log, Appender& out) {
    // Each 192-byte row holds eight positions (0..63), eight velocities (64..127) and eight times
    // (128..191), and axis j reads column j. Every axis walks the rows from row 0, as many rows as
    // its own count.
    uint32_t n = log.Get<uint32_t>(0);
    for (uint32_t j = 0; j < n && j < kMaxTableAxes; ++j) {
        if (j) out.Text(u"\n");
        out.Text(u"axis[").UInt(j).Text(u"]: ").Int(log.Get<int16_t>(4 + 2 * j)).Text(u", ");
        uint32_t count = log.Get<uint32_t>(52 + 4 * j), first = log.Get<uint32_t>(84 + 4 * j);
        for (uint32_t k = 0; k < count && k < kMaxPoints && !out.Overflowed(); ++k) {
            // For example, axis 1's velocity in row 2 is at 848 + 384 + 64 + 8 = 1304.
            At row{log, 848 + 192 * static_cast<size_t>(k)};
            out.Text(u"\npoint[").UInt(static_cast<uint32_t>(first + k)).Text(u"]: ");
            Lf(out.Text(u"pos[").Int(j).Text(u"]: "), row.get<double>(8 * j));
            Lf(out.Text(u", velocity[").Int(j).Text(u"]: "), row.get<double>(64 + 8 * j));
            Lf(out.Text(u", timeMilliseconds[").Int(j).Text(u"]: "), row.get<double>(128 + 8 * j));
        }
    }
}

// ---- the rows ------------------------------------------------------------------

using Writer = void (*)(const ApiLogRecord&, Appender&);

// There is one row per command id, indexed directly by the id. A null name writes no name text,
// and a null writer writes no payload text.
struct Row {
    const char16_t* name;  // of the request and the response
    Writer request;        // null: none
    Writer response;       // null: none
    // Only row 116's response sets it.
    const char16_t* responseName = nullptr;  // when it differs from name
    // The request writes its own name text: the entries' labels (empty when
    // none), or a name by the record's kind.
    bool ownName = false;
};

// With unknown set, a position entry whose kind is above 1 prints as "StartPos|StartMov[i]:
// Unknown Type k".
constexpr EntryList kStartPos = {kPosEntrySize, u"StartPos", u"StartMov", nullptr,
                                 u"StartPos|StartMov", PosEntry, true};
constexpr EntryList kVelToPos = {kPosEntrySize, u"StartVelToPos", u"StartVelToMov", nullptr,
                                 u"StartVelToPos|StartVelToMov", PosEntry, true};
constexpr EntryList kTrqToPos = {kPosEntrySize, u"StartTrqToPos", u"StartTrqToMov", nullptr,
                                 u"StartTrqToPos|StartTrqToMov", PosEntry, true};
// StartVel and StartJog entries have no trigger part after them.
constexpr EntryList kStartVel = {kJogEntrySize, u"StartVel", nullptr, nullptr, nullptr, JogEntry,
                                 false};
constexpr EntryList kPosToVel = {kJogEntrySize, u"StartPosToVel", nullptr, nullptr, nullptr,
                                 JogEntry, true};
constexpr EntryList kTrqToVel = {kJogEntrySize, u"StartTrqToVel", nullptr, nullptr, nullptr,
                                 JogEntry, true};
constexpr EntryList kStartJog = {kJogEntrySize, u"StartJog", nullptr, nullptr, nullptr, JogEntry,
                                 false};
constexpr EntryList kPosToJogs = {kJogEntrySize, u"StartPosToJog", nullptr, nullptr, nullptr,
                                  JogEntry, true};
// Entries of this form carry their own trigger at 304, so no trigger part follows them.
constexpr EntryList kPosToJog = {kPosToJogEntrySize, u"StartPosToJog", nullptr, nullptr, nullptr,
                                 PosToJogEntry, false};
constexpr EntryList kStopJogAtPos = {kPosEntrySize, u"StopJogAtPos", nullptr, nullptr, nullptr,
                                     PosEntry, false};
constexpr EntryList kSuperimpose = {kPosEntrySize, u"SuperimposeMov", nullptr, nullptr, nullptr,
                                    PosEntry, false};
// Torque entries by kind: 1 ramp time, 2 ramp rate, any other plain.
constexpr EntryList kStartTrq = {kTorqueEntrySize, u"StartTrq", u"StartRampTimeTrq",
                                 u"StartRampRateTrq", nullptr, TorqueEntry, false};
constexpr EntryList kPosToTrq = {kTorqueEntrySize, u"StartPosToTrq", u"StartPosToRampTimeTrq",
                                 u"StartPosToRampRateTrq", nullptr, TorqueEntry, true};
constexpr EntryList kVelToTrq = {kTorqueEntrySize, u"StartVelToTrq", u"StartVelToRampTimeTrq",
                                 u"StartVelToRampRateTrq", nullptr, TorqueEntry, true};

// A Writer cannot carry its list, so each EntryList constant gets its own instantiation.
template <const EntryList& L>
void EntriesOf(const ApiLogRecord& log, Appender& out) { Entries(log, L, out); }

void Axes(const ApiLogRecord& log, Appender& out) { AxisList({log, 0}, out); }
// Used for the many requests that send only the axis, as an i32 at 0.
void OneAxis(const ApiLogRecord& log, Appender& out) {
    out.Text(u"axis: ").Int(log.Get<int32_t>(0));
}
void Version(const ApiLogRecord& log, Appender& out) {
    // A failed GetVersion prints no numbers, and ApiLogToString then appends the result text.
    if (log.Result() != 0) return;
    out.Text(u"v").Int(log.Get<int32_t>(0)).Text(u".").Int(log.Get<int32_t>(4));
    out.Text(u".").Int(log.Get<int32_t>(8)).Text(u".").Int(log.Get<int32_t>(12));
}
void EStop(const ApiLogRecord& log, Appender& out) {
    out.Text(u"E-Stop level: ").Int(log.Get<int32_t>(0));
}
void ServoOn(const ApiLogRecord& log, Appender& out) {
    // The on/off byte sits right after the 16-byte mask.
    out.Text(log.Get<uint8_t>(kAxisMaskSize) ? u"Servo ON: axes: " : u"Servo OFF: axes: ");
    AxisMask({log, 0}, out);
}
// Rows 7 and 8 send only the mask.
void MaskOnly(const ApiLogRecord& log, Appender& out) {
    out.Text(u"axes: ");
    AxisMask({log, 0}, out);
}
void SetMode(const ApiLogRecord& log, Appender& out) {
    // The mode int32 follows the mask. Values 0..2 print a mode name, and any other value prints
    // nothing.
    out.Text(u"mode: ").Text(Word(kModes, std::size(kModes), log.Get<int32_t>(kAxisMaskSize)));
    out.Text(u", axes: ");
    AxisMask({log, 0}, out);
}
void ModeAnswer(const ApiLogRecord& log, Appender& out) {
    out.Text(Word(kModes, std::size(kModes), log.Get<int32_t>(0))).Text(u" ");
}
void Decs(const ApiLogRecord& log, Appender& out) { AxisValues(log, u"dec", out); }
// Shared by rows 86 and 111; Decs serves row 109.
void Times(const ApiLogRecord& log, Appender& out) { AxisValues(log, u"time", out); }
// Row 115's record is a wait condition, while row 114 sends a plain axis list.
void Wait(const ApiLogRecord& log, Appender& out) { WaitCondition({log, 0}, out); }

// Name texts by id, and the payload writers of the records this client
// sends. Every name ends in ": " except the request of id 0.
const Row kRows[kLastId + 1] = {
    /*0*/ {u"GetVersion: ", nullptr, Version},
    {u"ClearVibrationStatus: ", Axes, nullptr},
    {u"ExecEStop: ", EStop, nullptr},
    {u"ReleaseEStop: ", nullptr, nullptr},
    {u"TriggerFlightRecorder: ", nullptr, nullptr},
    {u"ResetFlightRecorder: ", nullptr, nullptr},
    {u"SetServoOn: ", ServoOn, nullptr},
    {u"ClearAmpAlarm: ", MaskOnly, nullptr},
    {u"ClearAxisAlarm: ", MaskOnly, nullptr},
    {u"SetAxisCommandMode: ", SetMode, nullptr},
    /*10*/ {u"GetAxisCommandMode: ", OneAxis, ModeAnswer},
    {u"SetSyncMasterSlave: ", FieldsOf<kMasterSlave>, nullptr},
    {u"SetSyncCombine: ", FieldsOf<kCombine>, nullptr},
    {u"SetSyncPhase: ", SyncPhase, nullptr},
    {u"SetSyncGearRatio: ", SyncGearRatio, nullptr},
    {u"SetSyncGearRatio: ", SyncGearRatioMaster, nullptr},
    {u"SyncToJog: ", SyncToJog, nullptr},
    {u"SyncToJog: ", OneAxis, nullptr},
    {u"ResolveSync: ", OneAxis, nullptr},
    {u"SetSyncGroup: ", SetSyncGroup, nullptr},
    /*20*/ {u"GetSyncGroup: ", FieldsOf<kGroup>, nullptr},
    {u"AddAxisToSyncGroup: ", AddToSyncGroup, nullptr},
    {u"RemoveAxisFromSyncGroup: ", FieldsOf<kGroupAxis>, nullptr},
    {u"EnableSyncGroup: ", FieldsOf<kGroupEnable>, nullptr},
    {u"GetSyncGroupStatus: ", FieldsOf<kGroup>, nullptr},
    {u"ClearSyncGroupError: ", FieldsOf<kGroup>, nullptr},
    {u"SetGearRatio: ", GearRatio, nullptr},
    {u"SetSingleTurn: ", SingleTurn, nullptr},
    {u"SetMovingAverageProfileTime: ", AxisDouble<&kTime>, nullptr},
    {u"SetAxisUnit: ", AxisDouble<&kUnit>, nullptr},
    /*30*/ {u"SetVelocityFeedforwardGain: ", AxisDouble<&kGain>, nullptr},
    {u"SetAxisPolarity: ", SetPolarity, nullptr},
    {u"SetAbsoluteEncoderMode: ", SetEnable, nullptr},
    {u"SetAbsoluteEncoderHomeOffset: ", AxisDouble<&kOffset>, nullptr},
    {u"SetEncoderRange: ", EncoderRange, nullptr},
    {u"GetGearRatio: ", OneAxis, GearRatioAnswer},
    {u"GetSingleTurn: ", OneAxis, SingleTurnAnswer},
    {u"GetMovingAverageProfileTime: ", OneAxis, Double<&kTime>},
    {u"GetAxisUnit: ", OneAxis, Double<&kUnit>},
    {u"GetVelocityFeedforwardGain: ", OneAxis, Double<&kGain>},
    /*40*/ {u"GetAxisPolarity: ", OneAxis, PolarityAnswer},
    {u"GetAbsoluteEncoderMode: ", OneAxis, EnableAnswer},
    {u"GetAbsoluteEncoderHomeOffset: ", OneAxis, Double<&kOffset>},
    {u"GetEncoderRange: ", OneAxis, EncoderRangeAnswer},
    {u"SetFeedbackParam: ", SetGroup<0>, nullptr},
    {u"SetHomeParam: ", SetGroup<1>, nullptr},
    {u"SetLimitParam: ", SetGroup<2>, nullptr},
    {u"SetMotionParam: ", SetGroup<3>, nullptr},
    {u"SetAlarmParam: ", SetGroup<4>, nullptr},
    {u"SetSyncParam: ", SetGroup<5>, nullptr},
    /*50*/ {u"GetFeedbackParam: ", OneAxis, GroupAnswer<0>},
    {u"GetHomeParam: ", OneAxis, GroupAnswer<1>},
    {u"GetLimitParam: ", OneAxis, GroupAnswer<2>},
    {u"GetMotionParam: ", OneAxis, GroupAnswer<3>},
    {u"GetAlarmParam: ", OneAxis, GroupAnswer<4>},
    {u"GetSyncParam: ", OneAxis, GroupAnswer<5>},
    {u"SetParam: ", SystemParams, nullptr},
    {u"ImportAndSetAll: ", AllParams, nullptr},
    {u"SetFlightRecorderParam: ", FlightRecorderParams, nullptr},
    {u"SetFlightRecorderPath: ", Path, nullptr},
    /*60*/ {u"SetEmergencyStopParam: ", EStopParams, nullptr},
    {u"SetParam: ", SetSystemAxis, nullptr},
    {u"SetAxisParam: ", AxisParams, nullptr},
    {u"SetAxisParam: ", SetAxisParamAxis, nullptr},
    {u"GetParam: ", nullptr, SystemParams},
    {u"GetAndExportAll/ImportAndSetAll: ", nullptr, AllParams},
    {u"GetFlightRecorderParam: ", nullptr, FlightRecorderParams},
    {u"GetEmergencyStopParam: ", nullptr, EStopParams},
    {u"GetParam: ", OneAxis, SystemAxisAnswer},
    {u"GetAxisParam: ", nullptr, AxisParams},
    /*70*/ {u"GetAxisParam: ", OneAxis, AxisParamAnswer},
    {u"GetDefaultParam: ", nullptr, SystemParams},
    {u"GetDefaultAxisParam: ", nullptr, AxisParams},
    {u"StartHome: ", Axes, nullptr},
    {u"Continue: ", Axes, nullptr},
    {u"Cancel: ", Axes, nullptr},
    {u"SetCommandPos: ", FieldsOf<kPosition>, nullptr},
    {u"SetFeedbackPos: ", FieldsOf<kPosition>, nullptr},
    {u"SetHomeDone: ", FieldsOf<kHomeDone>, nullptr},
    {u"SetCommandPosToFeedbackPos: ", OneAxis, nullptr},
    /*80*/ {u"GetHomeData: ", nullptr, nullptr},
    {u"StartVel: ", EntriesOf<kStartVel>, nullptr, nullptr, true},
    {u"StartPosToVel: ", EntriesOf<kPosToVel>, nullptr, nullptr, true},
    {u"StartTrqToVel: ", EntriesOf<kTrqToVel>, nullptr, nullptr, true},
    {u"Stop(Velocity): ", Axes, nullptr},
    {u"ExecQuickStop(Velocity): ", Axes, nullptr},
    {u"ExecTimedStop(Velocity): ", Times, nullptr},
    {u"SetMaxMotorSpeed: ", FieldsOf<kSpeed>, nullptr},
    {u"GetMaxMotorSpeed: ", OneAxis, FieldsOf<kSpeedAnswer>},
    {u"SetMaxTrqLimit: ", FieldsOf<kTorque>, nullptr},
    /*90*/ {u"GetMaxTrqLimit: ", OneAxis, FieldsOf<kTorqueAnswer>},
    {u"SetPositiveTrqLimit: ", FieldsOf<kTorque>, nullptr},
    {u"GetPositiveTrqLimit: ", OneAxis, FieldsOf<kTorqueAnswer>},
    {u"SetNegativeTrqLimit: ", FieldsOf<kTorque>, nullptr},
    {u"GetNegativeTrqLimit: ", OneAxis, FieldsOf<kTorqueAnswer>},
    {u"StartTrq|StartRampTimeTrq|StartRampRateTrq: ", EntriesOf<kStartTrq>, nullptr, nullptr, true},
    {u"StopTrq: ", Axes, nullptr},
    {u"StartPosToTrq|StartPosToRampTimeTrq|StartPosToRampRateTrq: ", EntriesOf<kPosToTrq>, nullptr,
     nullptr, true},
    {u"StartVelToTrq|StartVelToRampTimeTrq|StartVelToRampRateTrq: ", EntriesOf<kVelToTrq>, nullptr,
     nullptr, true},
    {u"StartPos|StartMov: ", EntriesOf<kStartPos>, nullptr, nullptr, true},
    /*100*/ {u"StartLinearIntplPos|StartLinearIntplMov: ", LinearStart, nullptr, nullptr, true},
    {u"StartCircularIntplPos|StartCircularIntplMov: ", Circular, nullptr, nullptr, true},
    {u"StartHelicalIntplPos|StartHelicalIntplMov: ", Helical, nullptr, nullptr, true},
    {u"StartVelToPos|StartVelToMov: ", EntriesOf<kVelToPos>, nullptr, nullptr, true},
    {u"StartTrqToPos|StartTrqToMov: ", EntriesOf<kTrqToPos>, nullptr, nullptr, true},
    {u"StartJog: ", EntriesOf<kStartJog>, nullptr, nullptr, true},
    {u"StartPosToJog: ", EntriesOf<kPosToJogs>, nullptr, nullptr, true},
    {u"StartPosToJog: ", EntriesOf<kPosToJog>, nullptr, nullptr, true},
    {u"Stop: ", Axes, nullptr},
    {u"Stop: ", Decs, nullptr},
    /*110*/ {u"ExecQuickStop: ", Axes, nullptr},
    {u"ExecTimedStop: ", Times, nullptr},
    {u"Pause: ", Axes, nullptr},
    {u"Resume: ", Axes, nullptr},
    {u"Wait: ", Axes, nullptr},
    {u"Wait: ", Wait, nullptr},
    {u"OverrideProfile: ", Overrides, nullptr, u"OverrideProfile: Override: "},
    {u"StopJogAtPos: ", EntriesOf<kStopJogAtPos>, nullptr, nullptr, true},
    {u"SuperimposeMov: ", EntriesOf<kSuperimpose>, nullptr, nullptr, true},
    {u"StopSuperimpose: ", Axes, nullptr},
    /*120*/ {u"SimulatePos: ", SimulatedPos, SimulationAnswer},
    {u"SimulateLinearIntplPos: ", SimulatedLinear, SimulationAnswer},
    {u"SimulatePosAtTime: ", SimulatePosAtTime, PosAtTimeAnswer},
    {u"SimulatePosAtTime: ", SimulateLinearAtTime, LinearAtTimeAnswer},
    {u"SimulateTimeAtPos: ", SimulateTimeAtPos, TimeAtPosAnswer},
    {u"SimulateTimeAtDist: ", SimulateLinearAtDist, TimeAtDistAnswer},
    {u"CreatePVTBuffer: ", CreateBuffer, nullptr},
    {u"FreePVTBuffer: ", OneAxis, nullptr},
    {u"GetPVTBufferPoints: ", OneAxis, PointsAnswer},
    {u"GetPVTBytesPerPoint: ", nullptr, BytesAnswer},
    /*130*/ {u"StartPVT: ", TableStart, nullptr},
    {u"", TablePoints, nullptr},
    {nullptr, nullptr, nullptr},
    {u"StartPVT: ", IntplTableStart, nullptr},
    {u"", IntplTablePoints, nullptr},
    {nullptr, nullptr, nullptr},
};

}  // namespace

}  // namespace coremotion

// The checks run in this order: null pointers; a record shorter than the header or an empty
// buffer; a payload length (the u32 at 12) longer than what follows the header; header bytes 3 to
// 5 other than 3, 6, 0; and byte 6 other than this module's id. After that, the text is built from
// the row for the command id and the direction.
int32_t CoreMotion::ApiLogToString(const uint8_t* record, uint32_t length, char16_t* buffer,
                                   uint32_t size) {
    using namespace coremotion;
    if (!record || !buffer) return ErrorCode::ArgumentIsNull;
    if (length < text::ApiLogRecord::kHeaderSize || size < 1) return ErrorCode::ArgumentOutOfRange;
    uint32_t payload = wire::LoadLE<uint32_t>(record + 12);
    // length - kHeaderSize cannot wrap, because the check before it ensured that length is at
    // least kHeaderSize.
    if (payload > length - text::ApiLogRecord::kHeaderSize) return ErrorCode::ArgumentOutOfRange;
    if (record[3] != 3 || record[4] != 6 || record[5] != 0) return ErrorCode::ModuleVersionMismatch;
    if (record[6] != kModuleId) return ErrorCode::InvalidModuleId;

    text::ApiLogRecord log(record, payload);
    text::Appender out(buffer, size);
    const uint16_t id = log.CommandId();
    const bool response = log.IsResponse();
    if (id > kLastId) {
        // The response form ends in "): " so that the result text appended below reads as its
        // continuation.
        out.Text(u"CoreMotion unknown API(").Int(id).Text(response ? u"): " : u")");
    } else {
        const Row& row = kRows[id];
        if (!response) {
            // Some requests write their own name text; id 0's request has no colon.
            if (id == 0) out.Text(u"GetVersion");
            else if (row.name && !row.ownName) out.Text(row.name);
            if (row.request) row.request(log, out);
        } else {
            // A null name (ids 132 and 135) writes no name, and where responseName is set it
            // replaces the name.
            if (row.name) out.Text(row.responseName ? row.responseName : row.name);
            if (row.response) row.response(log, out);
        }
    }
    // An overflowed text fails the whole call before any result text is added.
    if (out.Overflowed()) return ErrorCode::BufferTooSmall;
    // Every response ends with its result's text, GetVersion's only when not 0.
    if (record[7] == 1 && (log.Result() != 0 || id != 0)) {
        // The result text goes at the end of what was written, and only when at least two units
        // remain. Its own return value is dropped, so a result text that does not fit still leaves
        // the call returning 0.
        size_t used = out.Length();
        if (used + 1 < size)
            ErrorToString(MapCoreMotionResult(log.Result()), buffer + used,
                          static_cast<uint32_t>(size - used));
    }
    return 0;
}

int32_t CoreMotion::ApiLogToString(const uint8_t* record, uint32_t length, char* buffer,
                                   uint32_t size) {
    // The wide overload does the decoding. text::ApiLogToString is given that overload, the
    // caller's arguments and kWorkChars as the size of its wide work buffer.
    return text::ApiLogToString(
        [](const uint8_t* r, uint32_t l, char16_t* b, uint32_t s) {
            return CoreMotion::ApiLogToString(r, l, b, s);
        },
        record, length, buffer, size, coremotion::kWorkChars);
}

}  // namespace zyraApi

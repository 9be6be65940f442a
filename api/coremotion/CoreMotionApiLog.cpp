// CoreMotion: API-log text of module 10's records.
//
// One row per command id: the name text of its request and of its response,
// and what writes each payload. Records are read through ApiLogRecord, which
// reads zero outside the payload it was given, so a record cut short decodes
// to zeros and never past its end. Commands whose records come with later
// members add rows (or a payload writer) here, not code paths.
#include <cmath>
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
constexpr uint32_t kLastId = 135;
constexpr uint32_t kMaxEntries = 128;
constexpr uint32_t kMaxEvents = 8;

// A view of the record's payload from `base` on.
struct At {
    const ApiLogRecord& log;
    size_t base;
    template <typename T>
    T get(size_t offset) const { return log.Get<T>(base + offset); }
    At operator+(size_t offset) const { return {log, base + offset}; }
};

Appender& Lf(Appender& out, double v) { return out.Fixed(v, 6); }  // "%lf"

// ---- names ---------------------------------------------------------------------

const char16_t* Word(const char16_t* const* words, size_t count, int64_t v) {
    return v >= 0 && static_cast<uint64_t>(v) < count ? words[v] : u"";
}

const char16_t* const kTriggerTypes[] = {
    u"RemainingTime",      u"RemainingDistance",       u"SameTimeCompletion",
    u"CompletedTime",      u"CompletedDistance",       u"StaggeredTimeCompletion",
    u"StaggeredDistanceCompletion", u"DistanceToTarget", u"AxisIdle"};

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

const char16_t* const kModes[] = {u"Position mode", u"Velocity mode", u"Torque mode"};
const char16_t* const kWaitTypes[] = {u"AxisIdle", u"MotionStarted", u"MotionStartedOverrideReady",
                                      u"Event"};

// ---- records -------------------------------------------------------------------

// Axis list: count (u16), then the axes (u16).
void AxisList(At r, Appender& out) {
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
    for (uint32_t axis = 0; axis < 8 * kAxisMaskSize; ++axis) {
        if (!(r.get<uint8_t>(axis / 8) & (1u << (axis % 8)))) continue;
        if (!first) out.Text(u", ");
        out.Int(axis);
        first = false;
    }
}

// Profile (120 bytes): type at 0, the values from 8.
enum ProfileValue : uint8_t { kVel, kAcc, kDec, kJerkAcc, kJerkDec, kJerkAccRatio, kJerkDecRatio,
                              kAccTime, kDecTime, kSecondVel, kMovingAverageTime };
constexpr const char16_t* kValueNames[] = {u"vel",          u"acc",          u"dec",
                                           u"jerkAcc",      u"jerkDec",      u"jerkAccRatio",
                                           u"jerkDecRatio", u"accTime",      u"decTime",
                                           u"secondVel",    u"movingAverageTime"};
constexpr size_t kValueOffsets[] = {8, 16, 24, 32, 40, 48, 56, 64, 72, 104, 112};

struct ProfileText {
    const char16_t* label;
    ProfileValue values[6];
    uint8_t count;
};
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
static_assert(std::size(kProfiles) == 25);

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
    if (start != 0 || std::isnan(start)) Lf(out.Text(u", startVel: "), start);
    if (end != 0 || std::isnan(end)) Lf(out.Text(u", endVel: "), end);
}

// Trigger (16 bytes): axis, type, value.
void Trigger(At r, Appender& out) {
    out.Text(u"Trigger: axis: ").Int(r.get<int32_t>(0)).Text(u", type: ");
    out.Text(Word(kTriggerTypes, std::size(kTriggerTypes), r.get<int32_t>(4)));
    Lf(out.Text(u", value: "), r.get<double>(8));
}

// One trigger event (88 bytes).
void Flag(At r, size_t offset, const char16_t* label, Appender& out) {
    if (uint8_t v = r.get<uint8_t>(offset)) out.Text(label).Int(v);
}
void IoInput(At r, size_t byteAt, size_t bitAt, size_t sourceAt, const char16_t* suffix,
             Appender& out) {
    out.Text(u", ioSource").Text(suffix).Text(r.get<uint8_t>(sourceAt) == 1 ? u": Output" : u": Input");
    out.Text(u", byteAddress").Text(suffix).Text(u": ").Int(r.get<int32_t>(byteAt));
    out.Text(u", bitAddress").Text(suffix).Text(u": ").Int(r.get<uint8_t>(bitAt));
}
void MInput(At r, size_t byteAt, size_t bitAt, const char16_t* suffix, Appender& out) {
    out.Text(u", byteAddress").Text(suffix).Text(u": ").Int(r.get<int32_t>(byteAt));
    out.Text(u", bitAddress").Text(suffix).Text(u": ").Int(r.get<uint8_t>(bitAt));
}
void Tolerance(At r, Appender& out) {
    if (uint8_t on = r.get<uint8_t>(62)) {
        out.Text(u", enableTolerance: ").Int(on).Text(u", tolerance: ");
        Lf(out, r.get<double>(64));
    }
}

void Event(At r, Appender& out) {
    int32_t f = r.get<int32_t>(0);
    out.Text(Word(kInputFunctions, std::size(kInputFunctions), f));
    auto axisValue = [&](const char16_t* name) {
        out.Text(u", axis: ").Int(r.get<int32_t>(44)).Text(u", ").Text(name).Text(u": ");
        Lf(out, r.get<double>(48));
    };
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
        IoInput(r, 4, 8, 9, u"1", out);
        Flag(r, 60, u", invert1: ", out);
        IoInput(r, 12, 16, 17, u"2", out);
        Flag(r, 61, u", invert2: ", out);
    }
    if (r.get<int32_t>(76) == 1) {
        out.Text(u", SetReg, regNumber: ").Int(r.get<int32_t>(80));
    } else {
        out.Text(u", TriggerMotion");
    }
}

// Events block (712 bytes): numEvents, then 8 events of 88 bytes from 8.
void Events(At r, Appender& out) {
    out.Text(u"Trigger: ");
    uint32_t n = r.get<uint32_t>(0);
    for (uint32_t i = 0; i < n && i < kMaxEvents; ++i) {
        if (i) out.Text(u", ");
        out.Text(u"Event[").Int(i).Text(u"]: (");
        Event(r + (8 + kTriggerEventWireSize * i), out);
        out.Text(u")");
    }
}

// Position entry (144): kind, trigger kind, profile at 8, axis at 128, target at 136.
void PosEntry(At r, Appender& out) {
    out.Text(u"axis: ").Int(r.get<int32_t>(128));
    Lf(out.Text(u", target: "), r.get<double>(136)).Text(u", profile: ");
    Profile(r + 8, out);
}

// Jog entry (160): kind, trigger kind, profile at 8, axis at 128, run time
// at 136, max-torque flag at 144 and limit at 152.
void JogEntry(At r, Appender& out) {
    out.Text(u"axis: ").Int(r.get<int32_t>(128));
    if (r.get<uint32_t>(0) == 1) Lf(out.Text(u", runTime: "), r.get<double>(136));
    if (r.get<uint8_t>(144)) Lf(out.Text(u", maxTrqLimit: "), r.get<double>(152));
    out.Text(u", profile: ");
    Profile(r + 8, out);
}

// The commands that carry entries: count (u32), the entries from 4, then a
// trigger per entry or one events block.
struct EntryList {
    size_t entrySize;
    const char16_t* label;       // "StartPos[%d]: " ...
    const char16_t* otherLabel;  // kind 1 ("StartMov"), or null: one label
    const char16_t* unknown;     // the text of an entry of another kind, or null
    void (*entry)(At, Appender&);
    bool triggerPart;
};

void Entries(const ApiLogRecord& log, const EntryList& list, Appender& out) {
    At r{log, 0};
    int32_t count = r.get<int32_t>(0);
    if (count < 1) return;  // no entries: the empty text
    uint32_t n = static_cast<uint32_t>(count) < kMaxEntries ? static_cast<uint32_t>(count) : kMaxEntries;
    size_t tail = kEntryCountSize + list.entrySize * static_cast<size_t>(count);
    uint32_t triggerKind = n ? r.get<uint32_t>(kEntryCountSize + 4) : 0;
    for (uint32_t i = 0; i < n; ++i) {
        At e = r + (kEntryCountSize + list.entrySize * i);
        if (i) out.Text(u"\n");
        uint32_t kind = e.get<uint32_t>(0);
        if (list.unknown && kind > 1) {
            out.Text(list.unknown).Text(u"[").Int(i).Text(u"]: Unknown Type ").Int(kind);
            continue;
        }
        out.Text(list.otherLabel && kind == 1 ? list.otherLabel : list.label);
        out.Text(u"[").Int(i).Text(u"]: ");
        list.entry(e, out);
        if (!list.triggerPart) continue;
        if (triggerKind == kTriggerPerEntry) Trigger(r + (tail + kTriggerWireSize * i), out);
        if (triggerKind == kTriggerEvents) Events(r + tail, out);
    }
}

// Axis-value list (2056): count (u32), entries from 8 of 16 bytes: axis
// (u16) and value (double) at 8.
void AxisValues(const ApiLogRecord& log, const char16_t* name, Appender& out) {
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
    uint32_t type = r.get<uint32_t>(0);
    out.Text(u"type: ").Text(Word(kWaitTypes, std::size(kWaitTypes), type));
    if (type == 3) {
        out.Text(u", eventID: ").UInt(r.get<uint32_t>(264));
        return;
    }
    int16_t count = r.get<int16_t>(4);
    out.Text(u", axisCount: ").Int(count);
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(kMaxEntries); ++i)
        out.Text(u", axis[").Int(i).Text(u"]: ").Int(r.get<int16_t>(6 + 2 * static_cast<size_t>(i)));
}

// Override labels by kind 0..7.
const char16_t* const kOverrideLabels[] = {u"OverridePos",     u"OverrideMov",    u"OverrideVel",
                                           u"OverrideAcc",     u"OverrideDec",    u"OverrideJerkAcc",
                                           u"OverrideJerkDec", u"OverrideProfile"};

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
    PosEntry(e, out);
    out.Text(u"\n");
    JogEntry(e + 144, out);
    out.Text(u"\n");
    Trigger(e + 304, out);
}

// ---- the rows ------------------------------------------------------------------

using Writer = void (*)(const ApiLogRecord&, Appender&);

struct Row {
    const char16_t* name;  // of the request and the response
    Writer request;        // null: none
    Writer response;       // null: none
    const char16_t* responseName = nullptr;  // when it differs from name
    bool entries = false;  // a request of entries: no name text, empty when none
};

constexpr EntryList kStartPos = {kPosEntrySize, u"StartPos", u"StartMov", u"StartPos|StartMov",
                                 PosEntry, true};
constexpr EntryList kVelToPos = {kPosEntrySize, u"StartVelToPos", u"StartVelToMov",
                                 u"StartVelToPos|StartVelToMov", PosEntry, true};
constexpr EntryList kTrqToPos = {kPosEntrySize, u"StartTrqToPos", u"StartTrqToMov",
                                 u"StartTrqToPos|StartTrqToMov", PosEntry, true};
constexpr EntryList kStartVel = {kJogEntrySize, u"StartVel", nullptr, nullptr, JogEntry, false};
constexpr EntryList kPosToVel = {kJogEntrySize, u"StartPosToVel", nullptr, nullptr, JogEntry, true};
constexpr EntryList kTrqToVel = {kJogEntrySize, u"StartTrqToVel", nullptr, nullptr, JogEntry, true};
constexpr EntryList kStartJog = {kJogEntrySize, u"StartJog", nullptr, nullptr, JogEntry, false};
constexpr EntryList kPosToJogs = {kJogEntrySize, u"StartPosToJog", nullptr, nullptr, JogEntry, true};
constexpr EntryList kPosToJog = {kPosToJogEntrySize, u"StartPosToJog", nullptr, nullptr,
                                 PosToJogEntry, false};
constexpr EntryList kStopJogAtPos = {kPosEntrySize, u"StopJogAtPos", nullptr, nullptr, PosEntry,
                                     false};
constexpr EntryList kSuperimpose = {kPosEntrySize, u"SuperimposeMov", nullptr, nullptr, PosEntry,
                                    false};

template <const EntryList& L>
void EntriesOf(const ApiLogRecord& log, Appender& out) { Entries(log, L, out); }

void Axes(const ApiLogRecord& log, Appender& out) { AxisList({log, 0}, out); }
void OneAxis(const ApiLogRecord& log, Appender& out) {
    out.Text(u"axis: ").Int(log.Get<int32_t>(0));
}
void Version(const ApiLogRecord& log, Appender& out) {
    if (log.Result() != 0) return;
    out.Text(u"v").Int(log.Get<int32_t>(0)).Text(u".").Int(log.Get<int32_t>(4));
    out.Text(u".").Int(log.Get<int32_t>(8)).Text(u".").Int(log.Get<int32_t>(12));
}
void EStop(const ApiLogRecord& log, Appender& out) {
    out.Text(u"E-Stop level: ").Int(log.Get<int32_t>(0));
}
void ServoOn(const ApiLogRecord& log, Appender& out) {
    out.Text(log.Get<uint8_t>(kAxisMaskSize) ? u"Servo ON: axes: " : u"Servo OFF: axes: ");
    AxisMask({log, 0}, out);
}
void MaskOnly(const ApiLogRecord& log, Appender& out) {
    out.Text(u"axes: ");
    AxisMask({log, 0}, out);
}
void SetMode(const ApiLogRecord& log, Appender& out) {
    out.Text(u"mode: ").Text(Word(kModes, std::size(kModes), log.Get<int32_t>(kAxisMaskSize)));
    out.Text(u", axes: ");
    AxisMask({log, 0}, out);
}
void ModeAnswer(const ApiLogRecord& log, Appender& out) {
    out.Text(Word(kModes, std::size(kModes), log.Get<int32_t>(0))).Text(u" ");
}
void Decs(const ApiLogRecord& log, Appender& out) { AxisValues(log, u"dec", out); }
void Times(const ApiLogRecord& log, Appender& out) { AxisValues(log, u"time", out); }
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
    {u"SetSyncMasterSlave: ", nullptr, nullptr},
    {u"SetSyncCombine: ", nullptr, nullptr},
    {u"SetSyncPhase: ", nullptr, nullptr},
    {u"SetSyncGearRatio: ", nullptr, nullptr},
    {u"SetSyncGearRatio: ", nullptr, nullptr},
    {u"SyncToJog: ", nullptr, nullptr},
    {u"SyncToJog: ", OneAxis, nullptr},
    {u"ResolveSync: ", OneAxis, nullptr},
    {u"SetSyncGroup: ", nullptr, nullptr},
    /*20*/ {u"GetSyncGroup: ", nullptr, nullptr},
    {u"AddAxisToSyncGroup: ", nullptr, nullptr},
    {u"RemoveAxisFromSyncGroup: ", nullptr, nullptr},
    {u"EnableSyncGroup: ", nullptr, nullptr},
    {u"GetSyncGroupStatus: ", nullptr, nullptr},
    {u"ClearSyncGroupError: ", nullptr, nullptr},
    {u"SetGearRatio: ", nullptr, nullptr},
    {u"SetSingleTurn: ", nullptr, nullptr},
    {u"SetMovingAverageProfileTime: ", nullptr, nullptr},
    {u"SetAxisUnit: ", nullptr, nullptr},
    /*30*/ {u"SetVelocityFeedforwardGain: ", nullptr, nullptr},
    {u"SetAxisPolarity: ", nullptr, nullptr},
    {u"SetAbsoluteEncoderMode: ", nullptr, nullptr},
    {u"SetAbsoluteEncoderHomeOffset: ", nullptr, nullptr},
    {u"SetEncoderRange: ", nullptr, nullptr},
    {u"GetGearRatio: ", OneAxis, nullptr},
    {u"GetSingleTurn: ", OneAxis, nullptr},
    {u"GetMovingAverageProfileTime: ", OneAxis, nullptr},
    {u"GetAxisUnit: ", OneAxis, nullptr},
    {u"GetVelocityFeedforwardGain: ", OneAxis, nullptr},
    /*40*/ {u"GetAxisPolarity: ", OneAxis, nullptr},
    {u"GetAbsoluteEncoderMode: ", OneAxis, nullptr},
    {u"GetAbsoluteEncoderHomeOffset: ", OneAxis, nullptr},
    {u"GetEncoderRange: ", OneAxis, nullptr},
    {u"SetFeedbackParam: ", nullptr, nullptr},
    {u"SetHomeParam: ", nullptr, nullptr},
    {u"SetLimitParam: ", nullptr, nullptr},
    {u"SetMotionParam: ", nullptr, nullptr},
    {u"SetAlarmParam: ", nullptr, nullptr},
    {u"SetSyncParam: ", nullptr, nullptr},
    /*50*/ {u"GetFeedbackParam: ", OneAxis, nullptr},
    {u"GetHomeParam: ", OneAxis, nullptr},
    {u"GetLimitParam: ", OneAxis, nullptr},
    {u"GetMotionParam: ", OneAxis, nullptr},
    {u"GetAlarmParam: ", OneAxis, nullptr},
    {u"GetSyncParam: ", OneAxis, nullptr},
    {u"SetParam: ", nullptr, nullptr},
    {u"ImportAndSetAll: ", nullptr, nullptr},
    {u"SetFlightRecorderParam: ", nullptr, nullptr},
    {u"SetFlightRecorderPath: ", nullptr, nullptr},
    /*60*/ {u"SetEmergencyStopParam: ", nullptr, nullptr},
    {u"SetParam: ", nullptr, nullptr},
    {u"SetAxisParam: ", nullptr, nullptr},
    {u"SetAxisParam: ", nullptr, nullptr},
    {u"GetParam: ", nullptr, nullptr},
    {u"GetAndExportAll/ImportAndSetAll: ", nullptr, nullptr},
    {u"GetFlightRecorderParam: ", nullptr, nullptr},
    {u"GetEmergencyStopParam: ", nullptr, nullptr},
    {u"GetParam: ", OneAxis, nullptr},
    {u"GetAxisParam: ", nullptr, nullptr},
    /*70*/ {u"GetAxisParam: ", OneAxis, nullptr},
    {u"GetDefaultParam: ", nullptr, nullptr},
    {u"GetDefaultAxisParam: ", nullptr, nullptr},
    {u"StartHome: ", Axes, nullptr},
    {u"Continue: ", Axes, nullptr},
    {u"Cancel: ", Axes, nullptr},
    {u"SetCommandPos: ", nullptr, nullptr},
    {u"SetFeedbackPos: ", nullptr, nullptr},
    {u"SetHomeDone: ", nullptr, nullptr},
    {u"SetCommandPosToFeedbackPos: ", OneAxis, nullptr},
    /*80*/ {u"GetHomeData: ", nullptr, nullptr},
    {u"StartVel: ", EntriesOf<kStartVel>, nullptr, nullptr, true},
    {u"StartPosToVel: ", EntriesOf<kPosToVel>, nullptr, nullptr, true},
    {u"StartTrqToVel: ", EntriesOf<kTrqToVel>, nullptr, nullptr, true},
    {u"Stop(Velocity): ", Axes, nullptr},
    {u"ExecQuickStop(Velocity): ", Axes, nullptr},
    {u"ExecTimedStop(Velocity): ", Times, nullptr},
    {u"SetMaxMotorSpeed: ", nullptr, nullptr},
    {u"GetMaxMotorSpeed: ", OneAxis, nullptr},
    {u"SetMaxTrqLimit: ", nullptr, nullptr},
    /*90*/ {u"GetMaxTrqLimit: ", OneAxis, nullptr},
    {u"SetPositiveTrqLimit: ", nullptr, nullptr},
    {u"GetPositiveTrqLimit: ", OneAxis, nullptr},
    {u"SetNegativeTrqLimit: ", nullptr, nullptr},
    {u"GetNegativeTrqLimit: ", OneAxis, nullptr},
    {u"StartTrq|StartRampTimeTrq|StartRampRateTrq: ", nullptr, nullptr, nullptr, true},
    {u"StopTrq: ", Axes, nullptr},
    {u"StartPosToTrq|StartPosToRampTimeTrq|StartPosToRampRateTrq: ", nullptr, nullptr, nullptr,
     true},
    {u"StartVelToTrq|StartVelToRampTimeTrq|StartVelToRampRateTrq: ", nullptr, nullptr, nullptr,
     true},
    {u"StartPos|StartMov: ", EntriesOf<kStartPos>, nullptr, nullptr, true},
    /*100*/ {u"StartLinearIntplPos|StartLinearIntplMov: ", nullptr, nullptr},
    {u"StartCircularIntplPos|StartCircularIntplMov: ", nullptr, nullptr},
    {u"StartHelicalIntplPos|StartHelicalIntplMov: ", nullptr, nullptr},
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
    /*120*/ {u"SimulatePos: ", nullptr, nullptr},
    {u"SimulateLinearIntplPos: ", nullptr, nullptr},
    {u"SimulatePosAtTime: ", nullptr, nullptr},
    {u"SimulatePosAtTime: ", nullptr, nullptr},
    {u"SimulateTimeAtPos: ", nullptr, nullptr},
    {u"SimulateTimeAtDist: ", nullptr, nullptr},
    {u"CreatePVTBuffer: ", nullptr, nullptr},
    {u"FreePVTBuffer: ", OneAxis, nullptr},
    {u"GetPVTBufferPoints: ", OneAxis, nullptr},
    {u"GetPVTBytesPerPoint: ", nullptr, nullptr},
    /*130*/ {u"StartPVT: ", nullptr, nullptr},
    {u"", nullptr, nullptr},
    {nullptr, nullptr, nullptr},
    {u"StartPVT: ", nullptr, nullptr},
    {u"", nullptr, nullptr},
    {nullptr, nullptr, nullptr},
};

}  // namespace

}  // namespace coremotion

int32_t CoreMotion::ApiLogToString(const uint8_t* record, uint32_t length, char16_t* buffer,
                                   uint32_t size) {
    using namespace coremotion;
    if (!record || !buffer) return ErrorCode::ArgumentIsNull;
    if (length < text::ApiLogRecord::kHeaderSize || size < 1) return ErrorCode::ArgumentOutOfRange;
    uint32_t payload = wire::LoadLE<uint32_t>(record + 12);
    if (payload > length - text::ApiLogRecord::kHeaderSize) return ErrorCode::ArgumentOutOfRange;
    if (record[3] != 3 || record[4] != 6 || record[5] != 0) return ErrorCode::ModuleVersionMismatch;
    if (record[6] != kModuleId) return ErrorCode::InvalidModuleId;

    text::ApiLogRecord log(record, payload);
    text::Appender out(buffer, size);
    const uint16_t id = log.CommandId();
    const bool response = log.IsResponse();
    if (id > kLastId) {
        out.Text(u"CoreMotion unknown API(").Int(id).Text(response ? u"): " : u")");
    } else {
        const Row& row = kRows[id];
        if (!response) {
            // The entry commands write only their entries; id 0's request has no colon.
            if (id == 0) out.Text(u"GetVersion");
            else if (row.name && !row.entries) out.Text(row.name);
            if (row.request) row.request(log, out);
        } else {
            if (row.name) out.Text(row.responseName ? row.responseName : row.name);
            if (row.response) row.response(log, out);
        }
    }
    if (out.Overflowed()) return ErrorCode::BufferTooSmall;
    // Every response ends with its result's text, GetVersion's only when not 0.
    if (record[7] == 1 && (log.Result() != 0 || id != 0)) {
        size_t used = out.Length();
        if (used + 1 < size)
            ErrorToString(MapCoreMotionResult(log.Result()), buffer + used,
                          static_cast<uint32_t>(size - used));
    }
    return 0;
}

int32_t CoreMotion::ApiLogToString(const uint8_t* record, uint32_t length, char* buffer,
                                   uint32_t size) {
    return text::ApiLogToString(
        [](const uint8_t* r, uint32_t l, char16_t* b, uint32_t s) {
            return CoreMotion::ApiLogToString(r, l, b, s);
        },
        record, length, buffer, size, coremotion::kWorkChars);
}

}  // namespace zyraApi

// Module 10's parameter store (see params.h).
#include "params.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "le.h"

namespace zyra::engine::coremotion {

namespace {

using namespace prm;

// Value returned by every setter below when any check fails. Success returns 0, and nothing is
// stored on failure.
constexpr int32_t kInvalid = 65536;  // "Parameter settings invalid."

// What a field must hold.
enum class Rule : uint8_t {
    Finite,    // a finite double
    NonNeg,    // a finite double >= 0
    Positive,  // a finite double > 0
    Enum,      // 0..max (32-bit)
    Flag,      // one byte, 0 or 1
    Bit,       // one byte, 0..7
    Percent,   // unsigned 32-bit, 0..100
    Polarity,  // one byte, 0 (normal) or 1 (reversed)
};

// One rule applied at byte offset `at` of a record. `max` is read only by Rule::Enum, as its
// inclusive upper bound, so it stays 0 for every other rule.
struct Check {
    uint16_t at;
    Rule rule;
    uint8_t max = 0;
};

// Short aliases so the tables fit. Rule::Bit, Rule::Percent and Rule::Polarity are written out
// where they are used.
constexpr Rule F = Rule::Finite, N = Rule::NonNeg, P = Rule::Positive, E = Rule::Enum, B = Rule::Flag;

// Each table lists byte offsets within one axis's record of a group, and offsets that are not
// listed are never checked. For example, {40, E, 1} requires the signed 32-bit value at byte 40 to
// be 0 or 1.
const Check kFeedbackChecks[] = {{0, N}, {8, N}, {16, N}, {24, N}, {32, N}, {40, E, 1}, {48, N}, {56, N}, {64, N}};
const Check kHomeChecks[] = {
    {0, E, 20}, {4, E, 1}, {8, N}, {16, N}, {24, N}, {32, N}, {40, N}, {48, N}, {56, N}, {64, N},
    {72, N}, {80, N}, {88, F}, {96, B}, {104, B}, {105, B}, {112, N}, {120, N}, {136, F},
    {144, B}, {145, B}, {146, B}, {147, B}, {148, B}, {149, B}, {150, B}, {152, N}, {160, N},
    {168, B}, {176, N}, {184, N}, {192, B}, {193, B}, {194, B},
};
const Check kLimitChecks[] = {
    {0, E, 6}, {4, E, 6}, {8, E, 6}, {12, B}, {13, B}, {16, E, 6}, {20, E, 6}, {24, E, 6},
    {36, B}, {48, B}, {52, E, 6}, {56, E, 6}, {60, E, 6}, {72, B}, {84, B}, {88, E, 6},
    {92, E, 6}, {96, E, 6}, {104, F}, {112, F}, {120, P}, {128, P}, {136, B}, {140, E, 1},
};
const Check kMotionChecks[] = {
    {0, P}, {8, E, 2}, {12, E, 2}, {16, Rule::Percent}, {20, E, 1}, {24, B}, {25, B}, {26, B},
    {32, N}, {40, B}, {48, N}, {56, B}, {64, N}, {72, B}, {80, N}, {88, B}, {92, E, 2},
};
const Check kAlarmChecks[] = {{0, N}, {8, N}, {16, E, 1}, {24, N}, {32, N}, {40, N}, {48, N}, {56, E, 2}, {60, B}};
const Check kSyncChecks[] = {{8, N}, {16, E, 2}, {20, E, 3}, {24, N}, {32, E, 2}, {40, N}, {48, B}};
// Offsets are relative to the emergency-stop record. Its first 1024 bytes hold the 128 per-axis
// decelerations (8 bytes each) that checkEmergencyStop checks separately, so these global fields
// start at 1024.
const Check kEStopGlobals[] = {
    {1024, B}, {1028, E, 2}, {1032, E, 1}, {1036, B}, {1044, Rule::Bit}, {1045, B}, {1048, E, 1},
    {1052, B}, {1060, Rule::Bit}, {1064, E, 1},
};

struct GroupChecks {
    const Check* rows;
    size_t count;
};
// A row's position is the group index that checkGroup receives, so the order must follow the group
// constants used with kGroup.
const GroupChecks kChecks[kGroups] = {
    {kFeedbackChecks, std::size(kFeedbackChecks)}, {kHomeChecks, std::size(kHomeChecks)},
    {kLimitChecks, std::size(kLimitChecks)},       {kMotionChecks, std::size(kMotionChecks)},
    {kAlarmChecks, std::size(kAlarmChecks)},       {kSyncChecks, std::size(kSyncChecks)},
};

// One field of AxisParam: its place in the slice and in the image.
struct AxisRow {
    // `slice` is the field's offset in one axis's packed slice, `image` is where axis 0's copy
    // sits in the AxisParam image, and `size` is both the field width and the per-axis stride.
    uint16_t slice, image, size;
    Rule rule;
    uint8_t max;
    // False for fields that are copied but never validated: singleTurnCount, rangeLow and
    // rangeHigh.
    bool checked;
};
// The AxisParam image keeps each field as an array over all axes, while a slice packs one axis's
// fields together. This table maps between the two; for example, gearNumerator is slice byte 8 and
// image byte axp::gearNumerator + 8*i.
const AxisRow kAxisRows[] = {
    {0, axp::commandMode, 4, E, 2, true},       {8, axp::gearNumerator, 8, P, 0, true},
    {16, axp::gearDenominator, 8, P, 0, true},  {24, axp::singleTurnMode, 1, B, 0, true},
    {28, axp::singleTurnCount, 4, F, 0, false}, {32, axp::maxTrq, 8, N, 0, true},
    {40, axp::negativeTrq, 8, N, 0, true},      {48, axp::positiveTrq, 8, N, 0, true},
    {56, axp::axisUnit, 8, P, 0, true},         {64, axp::feedforward, 8, N, 0, true},
    {72, axp::polarity, 1, Rule::Polarity, 0, true}, {80, axp::maxMotorSpeed, 8, N, 0, true},
    {88, axp::absoluteMode, 1, B, 0, true},     {96, axp::absoluteHomeOffset, 8, F, 0, true},
    {104, axp::rangeMode, 1, B, 0, true},       {108, axp::rangeLow, 4, F, 0, false},
    {112, axp::rangeHigh, 4, F, 0, false},
};

// Reads the field at p as the rule's type and tests it. NaN and infinity fail every double rule,
// Enum reads a signed value so negatives fail, and an Enum with max 0 admits only 0.
bool passes(Rule rule, uint8_t max, const uint8_t* p) {
    switch (rule) {
    case Rule::Finite:
        return std::isfinite(le::getF64(p));
    case Rule::NonNeg:
        return std::isfinite(le::getF64(p)) && le::getF64(p) >= 0;
    case Rule::Positive:
        return std::isfinite(le::getF64(p)) && le::getF64(p) > 0;
    case Rule::Enum:
        return le::getI32(p) >= 0 && le::getI32(p) <= max;
    case Rule::Flag:
        return p[0] <= 1;
    case Rule::Bit:
        return p[0] <= 7;
    case Rule::Percent:
        return le::getU32(p) <= 100;
    case Rule::Polarity:
        return p[0] <= 1;
    }
    // Reached only if `rule` holds a value outside the enumerators.
    return false;
}

// Marks a refused field: a double 1.0, anything else 1.
void mark(Rule rule, uint8_t* err) {
    // A null err means check only, with no marks written.
    if (!err) return;
    // The mark has the same width as the field: 8 bytes for doubles, 1 for byte rules, and 4 for
    // Enum and Percent.
    if (rule == Rule::Finite || rule == Rule::NonNeg || rule == Rule::Positive) {
        le::putF64(err, 1.0);
    } else if (rule == Rule::Flag || rule == Rule::Bit || rule == Rule::Polarity) {
        err[0] = 1;
    } else {
        le::putI32(err, 1);
    }
}

// Every row is tested rather than stopping at the first refusal, so err gets a mark for each bad
// field. rec and err share offsets.
bool checkRows(const Check* rows, size_t count, const uint8_t* rec, uint8_t* err) {
    bool ok = true;
    for (size_t k = 0; k < count; ++k) {
        if (passes(rows[k].rule, rows[k].max, rec + rows[k].at)) continue;
        ok = false;
        mark(rows[k].rule, err ? err + rows[k].at : nullptr);
    }
    return ok;
}

// True when the limit record's soft-limit type is anything but 0.
bool anySoftLimit(const uint8_t* limit) {
    return le::getI32(limit + lim::softLimitType) != 0;
}

// The image's axis i of an AxisParam field.
uint8_t* axisField(std::vector<uint8_t>& image, const AxisRow& row, uint32_t i) {
    // For example, the axisUnit row (size 8) for axis 3 resolves to axp::axisUnit + 24.
    return image.data() + row.image + size_t{row.size} * i;
}

// Starts from an all-zero image and fills in nonzero defaults for each of the 128 axes. Any field
// not written here defaults to 0.
std::vector<uint8_t> makeDefaultSystem() {
    std::vector<uint8_t> s(kSystemImage, 0);
    for (uint32_t i = 0; i < 128; ++i) {
        uint8_t* f = s.data() + kGroup[kFeedback].imageBase + kGroup[kFeedback].size * i;
        // Sets the first five doubles of the feedback record to 1e-6.
        for (size_t k = 0; k < 5; ++k) le::putF64(f + 8 * k, 1e-6);
        le::putF64(f + fb::posSetWidth, 1e-6);
        le::putF64(f + fb::delayedPosSetWidth, 1e-6);
        uint8_t* h = s.data() + kGroup[kHome].imageBase + kGroup[kHome].size * i;
        le::putF64(h + 8, 10);      // homingVelocitySlow
        le::putF64(h + 16, 1000);   // its acc
        le::putF64(h + 24, 1000);   // its dec
        le::putF64(h + 32, 100);    // homingVelocityFast
        le::putF64(h + 40, 10000);  // its acc
        le::putF64(h + 48, 10000);  // its dec
        le::putF64(h + 64, 10);     // homeShiftVelocity
        le::putF64(h + 72, 1000);
        le::putF64(h + 80, 1000);
        uint8_t* l = s.data() + kGroup[kLimit].imageBase + kGroup[kLimit].size * i;
        le::putF64(l + lim::lsDec, 10000);
        le::putF64(l + lim::lsSlowDec, 1000);
        uint8_t* m = s.data() + kGroup[kMotion].imageBase + kGroup[kMotion].size * i;
        le::putF64(m + mot::quickStopDec, 100000);
        // The per-axis emergency-stop deceleration occupies 8 bytes per axis at the start of the
        // emergency-stop record.
        le::putF64(s.data() + kEmergencyStopBase + 8 * i, 100000);
    }
    return s;
}

// Axis defaults are a 1:1 gear, axis unit 1, torque limits 300 and maximum speed 5000. All byte
// fields, such as polarity and command mode, stay 0.
std::vector<uint8_t> makeDefaultAxis() {
    std::vector<uint8_t> a(kAxisImage, 0);
    for (uint32_t i = 0; i < 128; ++i) {
        le::putF64(a.data() + axp::gearNumerator + 8 * i, 1);
        le::putF64(a.data() + axp::gearDenominator + 8 * i, 1);
        le::putF64(a.data() + axp::maxTrq + 8 * i, 300);
        le::putF64(a.data() + axp::negativeTrq + 8 * i, 300);
        le::putF64(a.data() + axp::positiveTrq + 8 * i, 300);
        le::putF64(a.data() + axp::axisUnit + 8 * i, 1);
        le::putF64(a.data() + axp::maxMotorSpeed + 8 * i, 5000);
    }
    return a;
}

}  // namespace

// Applies the group's table, then one cross-field rule for the limit group. With soft limits
// enabled, negative 50 against positive 10 fails and marks both fields. Equal positions pass, and
// with soft-limit type 0 the positions are not compared.
bool checkGroup(size_t group, const uint8_t* rec, uint8_t* err) {
    bool ok = checkRows(kChecks[group].rows, kChecks[group].count, rec, err);
    if (group == kLimit && anySoftLimit(rec) &&
        le::getF64(rec + lim::softLimitNegativePos) > le::getF64(rec + lim::softLimitPositivePos)) {
        // The negative limit above the positive one leaves no place to move.
        ok = false;
        // Both positions are marked, since either one could be the wrong value.
        mark(Rule::Finite, err ? err + lim::softLimitPositivePos : nullptr);
        mark(Rule::Finite, err ? err + lim::softLimitNegativePos : nullptr);
    }
    return ok;
}

// Every byte of the flight-recorder record must be 0 or 1. A one-row Check per byte keeps each
// mark at the same offset as its byte.
bool checkFlightRecorder(const uint8_t* rec, uint8_t* err) {
    bool ok = true;
    for (uint16_t at = 0; at < kFlightRecorder; ++at) {
        const Check c{at, B};
        // Calling checkRows before `&& ok` keeps later bytes checked and marked after an earlier
        // failure. The reverse order would short-circuit.
        ok = checkRows(&c, 1, rec, err) && ok;
    }
    return ok;
}

// Checks the global fields, then requires each axis's deceleration at 8*i to be finite and above
// 0.
bool checkEmergencyStop(const uint8_t* rec, uint8_t* err) {
    bool ok = checkRows(kEStopGlobals, std::size(kEStopGlobals), rec, err);
    for (uint16_t i = 0; i < 128; ++i) {
        const Check c{static_cast<uint16_t>(8 * i), P};
        ok = checkRows(&c, 1, rec, err) && ok;
    }
    return ok;
}

// Marks are written at slice offsets, and unchecked rows are skipped entirely.
bool checkAxisSlice(const uint8_t* slice, uint8_t* err) {
    bool ok = true;
    for (const AxisRow& row : kAxisRows) {
        if (!row.checked || passes(row.rule, row.max, slice + row.slice)) continue;
        ok = false;
        mark(row.rule, err ? err + row.slice : nullptr);
    }
    return ok;
}

// Built once on the first call and shared by every ParamStore. The constructor copies it, so
// stores never write into it.
const std::vector<uint8_t>& ParamStore::defaultSystem() {
    static const std::vector<uint8_t> image = makeDefaultSystem();
    return image;
}

const std::vector<uint8_t>& ParamStore::defaultAxis() {
    static const std::vector<uint8_t> image = makeDefaultAxis();
    return image;
}

// settings_ holds one AxisSettings per axis, and refreshAll fills them from the default images.
ParamStore::ParamStore() : system(defaultSystem()), axis(defaultAxis()), settings_(128) { refreshAll(); }

// group and i index the image directly, so callers must keep them in range (i below 128). On
// failure the stored record is untouched and err holds the marks.
int32_t ParamStore::setGroup(size_t group, uint32_t i, const uint8_t* rec, uint8_t* err) {
    if (!checkGroup(group, rec, err)) return kInvalid;
    std::memcpy(system.data() + kGroup[group].imageBase + kGroup[group].size * i, rec, kGroup[group].size);
    refresh(i);
    return 0;
}

// All-or-nothing: every group record of every axis, plus the flight-recorder and emergency-stop
// regions, is checked before anything is copied. err uses the same offsets as the image.
int32_t ParamStore::setSystem(const uint8_t* image, uint8_t* err) {
    bool ok = true;
    for (size_t g = 0; g < kGroups; ++g)
        for (uint32_t i = 0; i < 128; ++i) {
            const size_t at = kGroup[g].imageBase + kGroup[g].size * i;
            ok = checkGroup(g, image + at, err ? err + at : nullptr) && ok;
        }
    ok = checkFlightRecorder(image + kFlightRecorderBase, err ? err + kFlightRecorderBase : nullptr) && ok;
    ok = checkEmergencyStop(image + kEmergencyStopBase, err ? err + kEmergencyStopBase : nullptr) && ok;
    if (!ok) return kInvalid;
    std::memcpy(system.data(), image, kSystemImage);
    refreshAll();
    return 0;
}

// A system slice holds one axis's record of each group at that group's sliceBase, plus its collect
// flag and emergency-stop deceleration. After all checks pass, each piece is scattered to its
// place in the image.
int32_t ParamStore::setSystemSlice(uint32_t i, const uint8_t* slice, uint8_t* err) {
    bool ok = true;
    for (size_t g = 0; g < kGroups; ++g)
        ok = checkGroup(g, slice + kGroup[g].sliceBase, err ? err + kGroup[g].sliceBase : nullptr) && ok;
    const Check collect{static_cast<uint16_t>(kSliceCollect), B};
    const Check dec{static_cast<uint16_t>(kSliceEStopDec), P};
    ok = checkRows(&collect, 1, slice, err) && ok;
    ok = checkRows(&dec, 1, slice, err) && ok;
    if (!ok) return kInvalid;
    for (size_t g = 0; g < kGroups; ++g)
        std::memcpy(system.data() + kGroup[g].imageBase + kGroup[g].size * i, slice + kGroup[g].sliceBase,
                    kGroup[g].size);
    // Axis i's collect flag is byte 2 + i of the flight-recorder record; axis 0 is at byte 2.
    system[kFlightRecorderBase + 2 + i] = slice[kSliceCollect];
    std::memcpy(system.data() + kEmergencyStopBase + 8 * i, slice + kSliceEStopDec, 8);
    refresh(i);
    return 0;
}

// The image is gathered axis by axis into slice layout so checkAxisSlice can be reused. Marks are
// then scattered back to image offsets; for example, axis 5's axisUnit mark lands at err +
// axp::axisUnit + 40.
int32_t ParamStore::setAxis(const uint8_t* image, uint8_t* err) {
    bool ok = true;
    uint8_t slice[kAxisSlice], marks[kAxisSlice];
    for (uint32_t i = 0; i < 128; ++i) {
        for (const AxisRow& row : kAxisRows) std::memcpy(slice + row.slice, image + row.image + row.size * i, row.size);
        // Cleared for each axis so an earlier axis's marks never carry over. For a failing axis,
        // all its fields in err are written, with 0 for fields that passed.
        std::memset(marks, 0, sizeof marks);
        if (checkAxisSlice(slice, marks)) continue;
        ok = false;
        if (err)
            for (const AxisRow& row : kAxisRows)
                std::memcpy(err + row.image + row.size * i, marks + row.slice, row.size);
    }
    if (!ok) return kInvalid;
    std::memcpy(axis.data(), image, kAxisImage);
    refreshAll();
    return 0;
}

// Checks and writes the fields of axis i only, then rebuilds that axis's cached settings.
int32_t ParamStore::setAxisSlice(uint32_t i, const uint8_t* slice, uint8_t* err) {
    if (!checkAxisSlice(slice, err)) return kInvalid;
    for (const AxisRow& row : kAxisRows) std::memcpy(axisField(axis, row, i), slice + row.slice, row.size);
    refresh(i);
    return 0;
}

// No refresh is needed, since refresh reads nothing from the flight-recorder record.
int32_t ParamStore::setFlightRecorder(const uint8_t* rec, uint8_t* err) {
    if (!checkFlightRecorder(rec, err)) return kInvalid;
    std::memcpy(system.data() + kFlightRecorderBase, rec, kFlightRecorder);
    return 0;
}

// Every axis caches its eStopDec, so all of them are refreshed.
int32_t ParamStore::setEmergencyStop(const uint8_t* rec, uint8_t* err) {
    if (!checkEmergencyStop(rec, err)) return kInvalid;
    std::memcpy(system.data() + kEmergencyStopBase, rec, kEmergencyStop);
    refreshAll();
    return 0;
}

// `images` holds the system image followed by the axis image, and err uses the same layout. Both
// setters run even when the first fails, so err collects marks from both.
int32_t ParamStore::setAll(const uint8_t* images, uint8_t* err) {
    // Both images checked (and marked) before either is taken.
    std::vector<uint8_t> savedSystem = system, savedAxis = axis;
    const int32_t s = setSystem(images, err);
    const int32_t a = setAxis(images + kSystemImage, err ? err + kSystemImage : nullptr);
    // Either half may already have been copied when the other half fails. Restoring both saved
    // copies and calling refreshAll returns the store and its cache to their prior state.
    if (s == 0 && a == 0) return 0;
    system = std::move(savedSystem);
    axis = std::move(savedAxis);
    refreshAll();
    return kInvalid;
}

// Copies the raw stored record without checking anything.
void ParamStore::getGroup(size_t group, uint32_t i, uint8_t* rec) const {
    std::memcpy(rec, system.data() + kGroup[group].imageBase + kGroup[group].size * i, kGroup[group].size);
}

void ParamStore::getSystemSlice(uint32_t i, uint8_t* slice) const {
    for (size_t g = 0; g < kGroups; ++g) getGroup(g, i, slice + kGroup[g].sliceBase);
    slice[kSliceCollect] = system[kFlightRecorderBase + 2 + i];
    std::memcpy(slice + kSliceEStopDec, system.data() + kEmergencyStopBase + 8 * i, 8);
}

void ParamStore::getAxisSlice(uint32_t i, uint8_t* slice) const {
    for (const AxisRow& row : kAxisRows)
        std::memcpy(slice + row.slice, axis.data() + row.image + size_t{row.size} * i, row.size);
}

void ParamStore::refreshAll() {
    for (uint32_t i = 0; i < 128; ++i) refresh(i);
}

// Rebuilds axis i's cached AxisSettings from both images. Every write that touches these fields
// must be followed by this call, or settings_ goes stale.
void ParamStore::refresh(uint32_t i) {
    AxisSettings& s = settings_[i];
    const uint8_t* f = system.data() + kGroup[kFeedback].imageBase + kGroup[kFeedback].size * i;
    for (size_t k = 0; k < 5; ++k) s.inPosWidth[k] = le::getF64(f + fb::inPosWidth + 8 * k);
    s.posSetWidth = le::getF64(f + fb::posSetWidth);
    s.delayedPosSetWidth = le::getF64(f + fb::delayedPosSetWidth);

    const uint8_t* l = system.data() + kGroup[kLimit].imageBase + kGroup[kLimit].size * i;
    // A group's own type acts on both sides unless it is "separate", when
    // each side has its own.
    auto sides = [l](size_t type, size_t positive, size_t negative, int32_t* pos, int32_t* neg) {
        const int32_t t = le::getI32(l + type);
        *pos = t == kLimitSeparate ? le::getI32(l + positive) : t;
        *neg = t == kLimitSeparate ? le::getI32(l + negative) : t;
        if (*pos == kLimitSeparate) *pos = kLimitNone;
        if (*neg == kLimitSeparate) *neg = kLimitNone;
    };
    sides(lim::lsType, lim::positiveLSType, lim::negativeLSType, &s.positiveLS, &s.negativeLS);
    sides(lim::softLimitType, lim::positiveSoftLimitType, lim::negativeSoftLimitType, &s.positiveSoft,
          &s.negativeSoft);
    s.invertPositiveLS = l[lim::invertPositiveLSPolarity] != 0;
    s.invertNegativeLS = l[lim::invertNegativeLSPolarity] != 0;
    s.softPositive = le::getF64(l + lim::softLimitPositivePos);
    s.softNegative = le::getF64(l + lim::softLimitNegativePos);
    s.lsDec = le::getF64(l + lim::lsDec);
    s.lsSlowDec = le::getF64(l + lim::lsSlowDec);

    const uint8_t* m = system.data() + kGroup[kMotion].imageBase + kGroup[kMotion].size * i;
    s.quickStopDec = le::getF64(m + mot::quickStopDec);
    s.eStopDec = le::getF64(system.data() + kEmergencyStopBase + 8 * i);

    const uint8_t* a = system.data() + kGroup[kAlarm].imageBase + kGroup[kAlarm].size * i;
    s.followingErrorStopped = le::getF64(a + alm::followingErrorStopped);
    s.followingErrorMoving = le::getF64(a + alm::followingErrorMoving);
    s.followingErrorType = le::getI32(a + alm::followingErrorType);

    s.gearNumerator = le::getF64(axis.data() + axp::gearNumerator + 8 * i);
    s.gearDenominator = le::getF64(axis.data() + axp::gearDenominator + 8 * i);
    s.axisUnit = le::getF64(axis.data() + axp::axisUnit + 8 * i);
    // Byte-wide AxisParam arrays are indexed by the axis number itself.
    s.polarity = axis[axp::polarity + i];
    s.singleTurn = axis[axp::singleTurnMode + i] != 0;
    // The count is cached unchecked, matching its unchecked row in kAxisRows.
    s.singleTurnCount = le::getU32(axis.data() + axp::singleTurnCount + 4 * i);
}

// Sets a single field chosen by command, applying the same rule as kAxisRows (or the motion
// group's check) inline, then refreshes the axis. An unknown command returns kInvalid and changes
// nothing.
int32_t ParamStore::setAxisValue(uint32_t command, uint32_t i, const uint8_t* v) {
    auto f64 = [](const uint8_t* p) { return le::getF64(p); };
    switch (command) {
    case 26: {  // gear ratio: numerator, denominator, both > 0
        const double n = f64(v), d = f64(v + 8);
        // Both values are tested before either is written, so a bad denominator leaves the
        // numerator as it was.
        if (!(std::isfinite(n) && n > 0 && std::isfinite(d) && d > 0)) return kInvalid;
        le::putF64(axis.data() + axp::gearNumerator + 8 * i, n);
        le::putF64(axis.data() + axp::gearDenominator + 8 * i, d);
        break;
    }
    case 27:  // single turn: flag, encoder count
        if (v[0] > 1) return kInvalid;
        axis[axp::singleTurnMode + i] = v[0];
        // Only the flag is checked. The 4 count bytes that follow it are stored as given.
        std::memcpy(axis.data() + axp::singleTurnCount + 4 * i, v + 1, 4);
        break;
    case 28: {  // moving-average profile time [ms], the motion group's global one
        if (!(std::isfinite(f64(v)) && f64(v) >= 0)) return kInvalid;
        uint8_t* m = system.data() + kGroup[kMotion].imageBase + kGroup[kMotion].size * i;
        le::putF64(m + mot::globalMovingAverageMs, f64(v));
        break;
    }
    case 29:
        if (!(std::isfinite(f64(v)) && f64(v) > 0)) return kInvalid;
        le::putF64(axis.data() + axp::axisUnit + 8 * i, f64(v));
        break;
    case 30:
        if (!(std::isfinite(f64(v)) && f64(v) >= 0)) return kInvalid;
        le::putF64(axis.data() + axp::feedforward + 8 * i, f64(v));
        break;
    case 31:
        if (v[0] > 1) return kInvalid;
        axis[axp::polarity + i] = v[0];
        break;
    case 32:
        if (v[0] > 1) return kInvalid;
        axis[axp::absoluteMode + i] = v[0];
        break;
    case 33:
        if (!std::isfinite(f64(v))) return kInvalid;
        le::putF64(axis.data() + axp::absoluteHomeOffset + 8 * i, f64(v));
        break;
    default:
        return kInvalid;
    }
    refresh(i);
    return 0;
}

// Read counterparts of setAxisValue: commands 35 to 42 return the fields set by 26 to 33, in the
// same byte layout. An unknown command leaves out untouched.
void ParamStore::getAxisValue(uint32_t command, uint32_t i, uint8_t* out) const {
    switch (command) {
    case 35:
        std::memcpy(out, axis.data() + axp::gearNumerator + 8 * i, 8);
        std::memcpy(out + 8, axis.data() + axp::gearDenominator + 8 * i, 8);
        break;
    case 36:
        out[0] = axis[axp::singleTurnMode + i];
        std::memcpy(out + 1, axis.data() + axp::singleTurnCount + 4 * i, 4);
        break;
    case 37:
        std::memcpy(out, system.data() + kGroup[kMotion].imageBase + kGroup[kMotion].size * i + mot::globalMovingAverageMs, 8);
        break;
    case 38:
        std::memcpy(out, axis.data() + axp::axisUnit + 8 * i, 8);
        break;
    case 39:
        std::memcpy(out, axis.data() + axp::feedforward + 8 * i, 8);
        break;
    case 40:
        out[0] = axis[axp::polarity + i];
        break;
    case 41:
        out[0] = axis[axp::absoluteMode + i];
        break;
    case 42:
        std::memcpy(out, axis.data() + axp::absoluteHomeOffset + 8 * i, 8);
        break;
    default:
        break;
    }
}

}  // namespace zyra::engine::coremotion

// Command records of module 10 built by hand from the documented offsets, and
// readers of its status image and acyclic region, for the engine tests.
// Deliberately independent of the engine's layout constants.
#ifndef ZYRA_TESTS_PLATFORM_COREMOTION_RECORDS_H
#define ZYRA_TESTS_PLATFORM_COREMOTION_RECORDS_H

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "le.h"

namespace zyra::test::cm {

using Bytes = std::vector<uint8_t>;

// Motion profile in the field order of the wire form that putProfile writes.
struct Prof {
    int32_t type = 0;
    double velocity = 0, acc = 0, dec = 0, jerkAcc = 0, jerkDec = 0, jerkAccRatio = 0,
           jerkDecRatio = 0, accTimeMs = 0, decTimeMs = 0, startVel = 0, endVel = 0,
           secondVel = 0, matMs = 0;
};

// Only velocity, acc and dec are set; type and every other field stay 0.
inline Prof trapezoid(double v, double acc, double dec) {
    Prof p;
    p.velocity = v;
    p.acc = acc;
    p.dec = dec;
    return p;
}

/* The 120-byte profile at p. */
inline void putProfile(uint8_t* p, const Prof& f) {
    // Layout: type at 0, eleven doubles at 8 to 95, secondVel at 104 and matMs at 112, 120 bytes
    // in all; bytes 4 to 7 and 96 to 103 are not written, so they rely on the caller's zeroed
    // buffer.
    le::putI32(p + 0, f.type);
    const double v[11] = {f.velocity,     f.acc,       f.dec,       f.jerkAcc,
                          f.jerkDec,      f.jerkAccRatio, f.jerkDecRatio, f.accTimeMs,
                          f.decTimeMs,    f.startVel,  f.endVel};
    for (int i = 0; i < 11; ++i) le::putF64(p + 8 + 8 * i, v[i]);
    le::putF64(p + 104, f.secondVel);
    le::putF64(p + 112, f.matMs);
}

// Target position of one axis with its profile; kind goes to offset 0 of the entry.
struct PosEntry {
    uint32_t axis;
    double target;
    Prof profile;
    uint32_t kind = 0;  // 0 absolute, 1 relative (override kinds for 116)
};

// Trigger in its 16-byte wire form: axis at 0, type at 4, value at 8.
struct Trig {
    int32_t axis, type;
    double value;
};

/* count + 144-byte entries [+ triggers] (trigger kind 0 or 1). */
inline Bytes posRecord(const std::vector<PosEntry>& entries, const std::vector<Trig>& triggers = {}) {
    // Layout: u32 count, n entries of 144 bytes (kind 0, trigger flag 4, profile 8, axis 128,
    // target 136), then the triggers. The flag is 1 in every entry when any trigger is given; e.g.
    // 2 entries and 1 trigger make 4 + 288 + 16 = 308 bytes.
    const size_t n = entries.size();
    Bytes r(4 + 144 * n + 16 * triggers.size(), 0);
    le::putU32(r.data(), static_cast<uint32_t>(n));
    for (size_t i = 0; i < n; ++i) {
        uint8_t* e = r.data() + 4 + 144 * i;
        le::putU32(e + 0, entries[i].kind);
        le::putU32(e + 4, triggers.empty() ? 0 : 1);
        putProfile(e + 8, entries[i].profile);
        le::putU32(e + 128, entries[i].axis);
        le::putF64(e + 136, entries[i].target);
    }
    for (size_t i = 0; i < triggers.size(); ++i) {
        uint8_t* t = r.data() + 4 + 144 * n + 16 * i;
        le::putI32(t + 0, triggers[i].axis);
        le::putI32(t + 4, triggers[i].type);
        le::putF64(t + 8, triggers[i].value);
    }
    return r;
}

/* count + 144-byte entries (trigger kind 2) + the 712-byte events block with
 * one event of the given input function on axis, value. */
inline Bytes posRecordWithEvent(const std::vector<PosEntry>& entries, uint32_t numEvents,
                                int32_t inputFunction, uint32_t axis, double value) {
    // The entries are built without triggers, then their trigger kind is overwritten with 2. The
    // block is 8 + 8 × 88 bytes, room for eight events; numEvents is written as given, while only
    // the first event is filled.
    const size_t n = entries.size();
    Bytes r = posRecord(entries);
    for (size_t i = 0; i < n; ++i) le::putU32(r.data() + 4 + 144 * i + 4, 2);
    Bytes ev(712, 0);
    le::putU32(ev.data(), numEvents);
    le::putI32(ev.data() + 8 + 0, inputFunction);
    le::putU32(ev.data() + 8 + 44, axis);
    le::putF64(ev.data() + 8 + 48, value);
    r.insert(r.end(), ev.begin(), ev.end());
    return r;
}

/* One trigger event of the 88-byte wire form: input function at 0, axis at
 * 44, value at 48, disable positive / negative direction at 56 / 57, use
 * feedback at 58, invert at 60, enable tolerance at 62, tolerance at 64,
 * enable unsigned at 72, output function at 76 (0: start the motion). */
struct Event {
    // Field names follow the offsets above; use feedback (58) and output function (76) have no
    // field and stay 0.
    int32_t fn;
    uint32_t axis;
    double value = 0;
    bool invert = false, disablePositive = false, disableNegative = false;
    bool enableTolerance = false;
    double tolerance = 0;
    bool enableUnsigned = false;
};

/* count + 144-byte entries (trigger kind 2) + the 712-byte events block. */
inline Bytes posRecordWithEvents(const std::vector<PosEntry>& entries, const std::vector<Event>& events) {
    // The count records events.size(), while only the first eight events are written into the
    // block.
    Bytes r = posRecord(entries);
    for (size_t i = 0; i < entries.size(); ++i) le::putU32(r.data() + 4 + 144 * i + 4, 2);
    Bytes block(712, 0);
    le::putU32(block.data(), static_cast<uint32_t>(events.size()));
    for (size_t i = 0; i < events.size() && i < 8; ++i) {
        const Event& x = events[i];
        uint8_t* e = block.data() + 8 + 88 * i;
        le::putI32(e + 0, x.fn);
        le::putU32(e + 44, x.axis);
        le::putF64(e + 48, x.value);
        // Each flag is stored as one byte, 0 or 1.
        e[56] = x.disablePositive;
        e[57] = x.disableNegative;
        e[60] = x.invert;
        e[62] = x.enableTolerance;
        le::putF64(e + 64, x.tolerance);
        e[72] = x.enableUnsigned;
    }
    r.insert(r.end(), block.begin(), block.end());
    return r;
}

// One axis of a jog record; the profile's velocity and acceleration apply to the jog.
struct JogEntry {
    uint32_t axis;
    Prof profile;
    double runTimeMs = 0;  // > 0: timed
};

inline Bytes jogRecord(const std::vector<JogEntry>& entries) {
    // Layout: u32 count, then 160-byte entries with the timed flag at 0 (1 when runTimeMs > 0),
    // profile at 8, axis at 128, run time at 136; bytes 144 to 159 stay zero.
    Bytes r(4 + 160 * entries.size(), 0);
    le::putU32(r.data(), static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        uint8_t* e = r.data() + 4 + 160 * i;
        le::putU32(e + 0, entries[i].runTimeMs > 0 ? 1 : 0);
        putProfile(e + 8, entries[i].profile);
        le::putU32(e + 128, entries[i].axis);
        le::putF64(e + 136, entries[i].runTimeMs);
    }
    return r;
}

struct PosToJogEntry {
    uint32_t axis;
    double target;
    Prof posProfile, jogProfile;
    // Trigger defaults to all zeros.
    Trig trigger{0, 0, 0};  // at 304 of the entry; all zero when not given
    uint32_t kind = 0;      // 0 absolute, 1 relative
};

/* count + 328-byte position-to-jog entries: 0 kind, 8 position profile,
 * 128 axis, 136 target, 144 a jog entry (profile at 152, axis at 272),
 * 304 the trigger. */
inline Bytes posToJogRecord(const std::vector<PosToJogEntry>& entries) {
    // One entry makes 4 + 328 = 332 bytes; the axis is written twice, at 128 for the position part
    // and at 272 for the jog part.
    Bytes r(4 + 328 * entries.size(), 0);
    le::putU32(r.data(), static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const PosToJogEntry& x = entries[i];
        uint8_t* e = r.data() + 4 + 328 * i;
        le::putU32(e + 0, x.kind);
        putProfile(e + 8, x.posProfile);
        le::putU32(e + 128, x.axis);
        le::putF64(e + 136, x.target);
        putProfile(e + 152, x.jogProfile);
        le::putU32(e + 272, x.axis);
        le::putI32(e + 304, x.trigger.axis);
        le::putI32(e + 308, x.trigger.type);
        le::putF64(e + 312, x.trigger.value);
    }
    return r;
}

// 16-byte bit mask for 128 axes: axis a sets bit a % 8 of byte a / 8, e.g. axis 10 sets 0x04 in
// byte 1. extra appends zero bytes to lengthen the record.
inline Bytes mask(std::initializer_list<uint32_t> axes, int extra = 0) {
    Bytes r(16 + extra, 0);
    for (uint32_t a : axes) r[a / 8] |= static_cast<uint8_t>(1u << (a % 8));
    return r;
}

// 258 bytes: u16 count, then up to 128 u16 axes. The 0xFFFF default means use axes.size(); any
// other count is written as given, so a count that disagrees with the list can be built.
inline Bytes axisList(const std::vector<uint32_t>& axes, uint16_t count = 0xFFFF) {
    Bytes r(258, 0);
    le::putU16(r.data(), count == 0xFFFF ? static_cast<uint16_t>(axes.size()) : count);
    for (size_t i = 0; i < axes.size() && i < 128; ++i) {
        le::putU16(r.data() + 2 + 2 * i, static_cast<uint16_t>(axes[i]));
    }
    return r;
}

// The axis list padded to 262 bytes, with the device id at 258.
inline Bytes waitRecord(const std::vector<uint32_t>& axes, int32_t deviceId) {
    Bytes r = axisList(axes);
    r.resize(262, 0);
    le::putI32(r.data() + 258, deviceId);
    return r;
}

// 272 bytes: type at 0, u16 count at 4, axes from 6, device id at 268.
inline Bytes waitConditionRecord(int32_t type, const std::vector<uint32_t>& axes, int32_t deviceId) {
    Bytes r(272, 0);
    le::putI32(r.data(), type);
    le::putU16(r.data() + 4, static_cast<uint16_t>(axes.size()));
    for (size_t i = 0; i < axes.size(); ++i) le::putU16(r.data() + 6 + 2 * i, static_cast<uint16_t>(axes[i]));
    le::putI32(r.data() + 268, deviceId);
    return r;
}

// 2056 bytes: u32 count, which a nonzero count argument replaces, then 16-byte items from 8, each
// a u16 axis at +0 and a double at +8; 8 + 128 × 16 = 2056.
inline Bytes axisValueList(const std::vector<std::pair<uint32_t, double>>& items, uint32_t count = 0) {
    Bytes r(2056, 0);
    le::putU32(r.data(), count ? count : static_cast<uint32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        le::putU16(r.data() + 8 + 16 * i, static_cast<uint16_t>(items[i].first));
        le::putF64(r.data() + 8 + 16 * i + 8, items[i].second);
    }
    return r;
}

/* Status image: axis block i at 48 + 456 i; acyclic region: axis i at 8 + 56 i. */
struct AxisView {
    const uint8_t* img;
    const uint8_t* acy;
    bool servoOn() const { return img[0] != 0; }
    bool servoOffline() const { return img[1] != 0; }
    bool ampAlarm() const { return img[2] != 0; }
    int32_t ampAlarmCode() const { return le::getI32(img + 4); }
    double posCmd() const { return le::getF64(img + 16); }
    double actualPos() const { return le::getF64(img + 24); }
    double velocityCmd() const { return le::getF64(img + 80); }
    double actualVelocity() const { return le::getF64(img + 88); }
    int32_t commandModeFeedback() const { return le::getI32(img + 172); }
    double profileTotalMs() const { return le::getF64(img + 208); }
    double profileAccMs() const { return le::getF64(img + 216); }
    double profileCruiseMs() const { return le::getF64(img + 224); }
    double profileDecMs() const { return le::getF64(img + 232); }
    double profileRemainingMs() const { return le::getF64(img + 240); }
    double profileCompletedMs() const { return le::getF64(img + 248); }
    double profileTargetPos() const { return le::getF64(img + 256); }
    double profileTotalDistance() const { return le::getF64(img + 264); }
    double profileRemainingDistance() const { return le::getF64(img + 272); }
    double cmdAcc() const { return le::getF64(img + 304); }
    int32_t opState() const { return le::getI32(acy + 0); }
    int32_t detailOpState() const { return le::getI32(acy + 4); }
    bool commandReady() const { return acy[8] != 0; }
    bool waitingForTrigger() const { return acy[9] != 0; }
    bool motionPaused() const { return acy[10] != 0; }
    bool motionComplete() const { return acy[11] != 0; }
    bool execSuperimposedMotion() const { return acy[12] != 0; }
    bool inPos() const { return acy[13] != 0; }
    bool cmdDistributionEnd() const { return acy[18] != 0; }
    bool posSet() const { return acy[19] != 0; }
    bool accFlag() const { return acy[21] != 0; }
    bool decFlag() const { return acy[22] != 0; }
    int32_t commandMode() const { return le::getI32(acy + 24); }
};

}  // namespace zyra::test::cm

#endif

// Module 10's API-log text: records written byte by byte from the documented
// layouts (header, then the command's in or out record) and the exact texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ApiLogBytes.h"
#include "zyraApi/CoreMotion.h"

namespace {

using apilog_bytes::Bytes;
using zyraApi::CoreMotion;

Bytes Record(uint16_t id, bool response, int32_t result, const Bytes& payload) {
    return apilog_bytes::Record(10, id, response, result, payload);
}

std::string Decode(const Bytes& record, int32_t* result = nullptr, uint32_t size = 131072) {
    std::string text(size, '\0');
    int32_t r = CoreMotion::ApiLogToString(record.data(), static_cast<uint32_t>(record.size()),
                                           text.data(), size);
    if (result) *result = r;
    return r == 0 ? std::string(text.c_str()) : std::string();
}

void PutU16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void PutI32(Bytes& b, size_t at, int32_t v) { apilog_bytes::PutLE32(b, at, uint32_t(v)); }
void PutF64(Bytes& b, size_t at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) b[at + i] = uint8_t(bits >> (8 * i));
}

// An axis list: count (u16), then the axes (u16), 258 bytes.
Bytes AxisList(std::initializer_list<uint16_t> axes) {
    Bytes b(258, 0);
    PutU16(b, 0, uint16_t(axes.size()));
    size_t at = 2;
    for (uint16_t a : axes) PutU16(b, (at += 2) - 2, a);
    return b;
}

// A position entry (144): kind at 0, trigger kind at 4, profile from 8 (type
// at 8, velocity 16, acc 24, dec 32, jerkAcc 40, jerkDec 48, jerkAccRatio 56,
// jerkDecRatio 64, ..., startingVelocity 88, endVelocity 96), axis at 128,
// target at 136.
void PosEntry(Bytes& b, size_t at, uint32_t kind, uint32_t triggerKind, int32_t profileType,
              int32_t axis, double target) {
    PutI32(b, at + 0, int32_t(kind));
    PutI32(b, at + 4, int32_t(triggerKind));
    PutI32(b, at + 8, profileType);
    PutF64(b, at + 16, 100);
    PutF64(b, at + 24, 1000);
    PutF64(b, at + 32, 2000);
    PutF64(b, at + 56, 0.5);   // jerkAccRatio
    PutF64(b, at + 64, 0.25);  // jerkDecRatio
    PutI32(b, at + 128, axis);
    PutF64(b, at + 136, target);
}

TEST(CoreMotionApiLog, DocumentedTexts) {
    Bytes stop = AxisList({3, 5});
    EXPECT_EQ(Decode(Record(108, false, 0, stop)), "Stop: count: 2, axes: 3, 5");
    EXPECT_EQ(Decode(Record(108, true, 0, {})), "Stop: No error.");
    EXPECT_EQ(Decode(Record(99, false, 0, Bytes(4, 0))), "");  // no entries
    Bytes servo(17, 0);
    servo[0] = 0x01;  // axis 0
    servo[1] = 0x02;  // axis 9
    servo[16] = 1;
    EXPECT_EQ(Decode(Record(6, false, 0, servo)), "SetServoOn: Servo ON: axes: 0, 9");
    EXPECT_EQ(Decode(Record(200, false, 0, {})), "CoreMotion unknown API(200)");
    EXPECT_EQ(Decode(Record(200, true, 0, {})).rfind("CoreMotion unknown API(200): ", 0), 0u);
    Bytes version(16, 0);
    PutI32(version, 0, 3);
    PutI32(version, 4, 6);
    EXPECT_EQ(Decode(Record(0, false, 0, {})), "GetVersion");
    EXPECT_EQ(Decode(Record(0, true, 0, version)), "GetVersion: v3.6.0.0");
}

TEST(CoreMotionApiLog, EntriesWithProfilesAndTriggers) {
    // Two entries with a trigger each: count, 2 x 144, then 2 x 16 (axis, type, value).
    Bytes b(4 + 2 * 144 + 2 * 16, 0);
    PutI32(b, 0, 2);
    PosEntry(b, 4, 0, 1, 27, 3, 1.5);  // Cycle Time Independent Jerk Ratio
    PosEntry(b, 148, 1, 1, 50, 4, -2);
    PutI32(b, 292, 7);
    PutI32(b, 296, 1);  // RemainingDistance
    PutF64(b, 300, 0.125);
    PutI32(b, 308, 8);
    PutI32(b, 312, 9);  // no such type: nothing
    EXPECT_EQ(Decode(Record(99, false, 0, b)),
              "StartPos[0]: axis: 3, target: 1.500000, profile: Cycle Time Independent Jerk Ratio, "
              "vel: 100.000000, acc: 1000.000000, dec: 2000.000000, jerkAccRatio: 0.500000, "
              "jerkDecRatio: 0.250000Trigger: axis: 7, type: RemainingDistance, value: 0.125000\n"
              "StartMov[1]: axis: 4, target: -2.000000, profile: Unknown profile (50)"
              "Trigger: axis: 8, type: , value: 0.000000");
    // An entry of another kind writes only that.
    Bytes odd(4 + 144, 0);
    PutI32(odd, 0, 1);
    PosEntry(odd, 4, 5, 0, 0, 1, 1);
    EXPECT_EQ(Decode(Record(99, false, 0, odd)), "StartPos|StartMov[0]: Unknown Type 5");
}

TEST(CoreMotionApiLog, EventsAndWaitConditions) {
    // One entry with the events block: numEvents, then 88-byte events from 8.
    Bytes b(4 + 144 + 712, 0);
    PutI32(b, 0, 1);
    PosEntry(b, 4, 0, 2, 0, 0, 10);
    size_t ev = 4 + 144;
    PutI32(b, ev, 2);
    PutI32(b, ev + 8, 0);        // IOBit
    PutI32(b, ev + 8 + 4, 12);   // byte
    b[ev + 8 + 8] = 3;           // bit
    b[ev + 8 + 9] = 1;           // output
    PutI32(b, ev + 96, 24);      // EqualPos
    PutI32(b, ev + 96 + 44, 2);  // axis
    PutF64(b, ev + 96 + 48, 5);  // pos
    b[ev + 96 + 58] = 1;         // useFeedback
    b[ev + 96 + 62] = 1;         // enableTolerance
    PutF64(b, ev + 96 + 64, 0.01);
    PutI32(b, ev + 96 + 76, 1);  // SetReg
    PutI32(b, ev + 96 + 80, 7);
    EXPECT_EQ(Decode(Record(99, false, 0, b)),
              "StartPos[0]: axis: 0, target: 10.000000, profile: Trapezoidal, vel: 100.000000, "
              "acc: 1000.000000, dec: 2000.000000Trigger: Event[0]: (IOBit, ioSource: Output, "
              "byteAddress: 12, bitAddress: 3, TriggerMotion), Event[1]: (EqualPos, axis: 2, pos: "
              "5.000000, useFeedback: 1, enableTolerance: 1, tolerance: 0.010000, SetReg, "
              "regNumber: 7)");
    Bytes wait(272, 0);
    PutI32(wait, 0, 1);  // MotionStarted
    PutU16(wait, 4, 2);
    PutU16(wait, 6, 4);
    PutU16(wait, 8, 6);
    EXPECT_EQ(Decode(Record(115, false, 0, wait)),
              "Wait: type: MotionStarted, axisCount: 2, axis[0]: 4, axis[1]: 6");
    EXPECT_EQ(Decode(Record(115, true, 65616, {})),
              "Wait: CoreMotionApi Error: Wait operation timed out due to time out period "
              "elapsing.");
}

TEST(CoreMotionApiLog, RefusedRecordsAndShortPayloads) {
    int32_t result = 0;
    Bytes other = apilog_bytes::Record(11, 108, false, 0, AxisList({1}));
    Decode(other, &result);
    EXPECT_EQ(result, 302);
    Bytes old = Record(108, false, 0, AxisList({1}));
    old[4] = 5;
    Decode(old, &result);
    EXPECT_EQ(result, 310);
    Bytes cut = Record(108, false, 0, AxisList({1}));
    cut.resize(cut.size() - 1);  // shorter than its payload length says
    Decode(cut, &result);
    EXPECT_EQ(result, 1555);
    // A payload shorter than its record reads as zeros beyond its end: a
    // count that promises 128 entries in 4 bytes writes them from nothing.
    Bytes many(4, 0);
    PutI32(many, 0, 1000);
    std::string text = Decode(Record(99, false, 0, many), &result);
    EXPECT_EQ(result, 0);
    EXPECT_NE(text.find("StartPos[127]: axis: 0"), std::string::npos);
    EXPECT_EQ(text.find("StartPos[128]"), std::string::npos);
    // A text that does not fit: 1578.
    Decode(Record(108, false, 0, AxisList({3, 5})), &result, 8);
    EXPECT_EQ(result, 1578);
}

}  // namespace

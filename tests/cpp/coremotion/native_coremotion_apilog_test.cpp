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

// Fixes the module argument at 10. RefusedRecordsAndShortPayloads calls apilog_bytes::Record
// directly with 11 to build a record of another module, which the decoder refuses with 302.
Bytes Record(uint16_t id, bool response, int32_t result, const Bytes& payload) {
    return apilog_bytes::Record(10, id, response, result, payload);
}

// Decode gives ApiLogToString a zero-filled buffer of `size` characters and keeps the text only up
// to the first NUL. On any non-zero result it returns an empty string, so a refused record and an
// empty text both compare equal to "". Tests that must tell them apart pass `result`.
std::string Decode(const Bytes& record, int32_t* result = nullptr, uint32_t size = 131072) {
    std::string text(size, '\0');
    // `size` is the capacity handed to the decoder. Calls with 8, 24 and 1024 show that a text
    // longer than that capacity is refused with 1578 rather than cut.
    int32_t r = CoreMotion::ApiLogToString(record.data(), static_cast<uint32_t>(record.size()),
                                           text.data(), size);
    if (result) *result = r;
    // text.c_str() stops at the first NUL the decoder wrote, so the zeros left over in the buffer
    // never reach the compared string.
    return r == 0 ? std::string(text.c_str()) : std::string();
}

// Writes a 16-bit value low byte first: 7 becomes 07 00 and 0xFFFF becomes FF FF. The decoder
// reads some 16-bit fields as signed, so 0xFFFF can print as -1.
void PutU16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
// Casting to uint32_t keeps the two's-complement bits, so -1 is stored as FF FF FF FF and -7 as F9
// FF FF FF.
void PutI32(Bytes& b, size_t at, int32_t v) { apilog_bytes::PutLE32(b, at, uint32_t(v)); }
// Copies the double's bits with memcpy and writes them low byte first. For 1.0 the low four bytes
// are zero, which the circular-interpolation cases rely on.
void PutF64(Bytes& b, size_t at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) b[at + i] = uint8_t(bits >> (8 * i));
}

// An axis list: count (u16), then the axes (u16), 258 bytes.
Bytes AxisList(std::initializer_list<uint16_t> axes) {
    // The list always takes 258 bytes: a u16 count at 0, then room for 128 u16 axes from offset 2
    // (2 + 2 × 128 = 258). Unused slots stay zero.
    Bytes b(258, 0);
    PutU16(b, 0, uint16_t(axes.size()));
    size_t at = 2;
    // `(at += 2) - 2` writes at the old offset and then advances it, so for {3, 5} axis 3 lands at
    // 2 and axis 5 at 4.
    for (uint16_t a : axes) PutU16(b, (at += 2) - 2, a);
    return b;
}

// A position entry (144): kind at 0, trigger kind at 4, profile from 8 (type
// at 8, velocity 16, acc 24, dec 32, jerkAcc 40, jerkDec 48, jerkAccRatio 56,
// jerkDecRatio 64, ..., startingVelocity 88, endVelocity 96), axis at 128,
// target at 136.
void PosEntry(Bytes& b, size_t at, uint32_t kind, uint32_t triggerKind, int32_t profileType,
              int32_t axis, double target) {
    // Only these fields are written and the rest of the 144 bytes stay zero. Velocity, acc and dec
    // are fixed at 100, 1000 and 2000, so every expected profile text carries those numbers.
    PutI32(b, at + 0, int32_t(kind));
    PutI32(b, at + 4, int32_t(triggerKind));
    PutI32(b, at + 8, profileType);
    PutF64(b, at + 16, 100);
    PutF64(b, at + 24, 1000);
    PutF64(b, at + 32, 2000);
    // The two ratios are non-zero so that a profile type that prints them, such as 27 in
    // EntriesWithProfilesAndTriggers, shows 0.5 and 0.25 instead of zeros.
    PutF64(b, at + 56, 0.5);   // jerkAccRatio
    PutF64(b, at + 64, 0.25);  // jerkDecRatio
    PutI32(b, at + 128, axis);
    PutF64(b, at + 136, target);
}

// Each expectation pairs a hand-built request or response with its exact text, including the empty
// text written for a start record whose entry count is zero.
TEST(CoreMotionApiLog, DocumentedTexts) {
    Bytes stop = AxisList({3, 5});
    EXPECT_EQ(Decode(Record(108, false, 0, stop)), "Stop: count: 2, axes: 3, 5");
    EXPECT_EQ(Decode(Record(108, true, 0, {})), "Stop: No error.");
    EXPECT_EQ(Decode(Record(99, false, 0, Bytes(4, 0))), "");  // no entries
    // The servo record is a bit mask of axes, one bit per axis, followed by a flag at 16. Bit 0 of
    // byte 0 is axis 0 and bit 1 of byte 1 is axis 9 (8 + 1). The flag value 1 gives "Servo ON".
    Bytes servo(17, 0);
    servo[0] = 0x01;  // axis 0
    servo[1] = 0x02;  // axis 9
    servo[16] = 1;
    EXPECT_EQ(Decode(Record(6, false, 0, servo)), "SetServoOn: Servo ON: axes: 0, 9");
    EXPECT_EQ(Decode(Record(200, false, 0, {})), "CoreMotion unknown API(200)");
    // rfind(prefix, 0) == 0 checks only that the text starts with the prefix. The error text that
    // follows the colon is not pinned down.
    EXPECT_EQ(Decode(Record(200, true, 0, {})).rfind("CoreMotion unknown API(200): ", 0), 0u);
    Bytes version(16, 0);
    // Only the first two int32 fields are set, 3 and 6. The zero fields after them print as the
    // trailing ".0.0".
    PutI32(version, 0, 3);
    PutI32(version, 4, 6);
    EXPECT_EQ(Decode(Record(0, false, 0, {})), "GetVersion");
    EXPECT_EQ(Decode(Record(0, true, 0, version)), "GetVersion: v3.6.0.0");
}

// The triggers come after all the entries, in entry order. Each is 16 bytes: axis, type, then a
// double value. With two 144-byte entries the first trigger starts at 4 + 288 = 292 and the second
// at 308.
TEST(CoreMotionApiLog, EntriesWithProfilesAndTriggers) {
    // Two entries with a trigger each: count, 2 x 144, then 2 x 16 (axis, type, value).
    Bytes b(4 + 2 * 144 + 2 * 16, 0);
    PutI32(b, 0, 2);
    PosEntry(b, 4, 0, 1, 27, 3, 1.5);  // Cycle Time Independent Jerk Ratio
    // The second entry starts at 4 + 144 = 148. Kind 1 labels it StartMov, and profile type 50
    // prints "Unknown profile (50)" with none of the profile's numbers.
    PosEntry(b, 148, 1, 1, 50, 4, -2);
    PutI32(b, 292, 7);
    PutI32(b, 296, 1);  // RemainingDistance
    PutF64(b, 300, 0.125);
    PutI32(b, 308, 8);
    // Trigger type 9 has no name, so the text shows an empty type. Its value was never written and
    // reads as 0.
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
    // An unknown kind writes only the combined label and the kind number. The axis, target and
    // profile of that entry are left out.
    PosEntry(odd, 4, 5, 0, 0, 1, 1);
    EXPECT_EQ(Decode(Record(99, false, 0, odd)), "StartPos|StartMov[0]: Unknown Type 5");
}

// Trigger kind 2 selects an events block after the entry instead of a 16-byte trigger. The block
// holds numEvents, then 88-byte events from offset 8; 712 bytes is 8 + 8 × 88.
TEST(CoreMotionApiLog, EventsAndWaitConditions) {
    // One entry with the events block: numEvents, then 88-byte events from 8.
    Bytes b(4 + 144 + 712, 0);
    PutI32(b, 0, 1);
    PosEntry(b, 4, 0, 2, 0, 0, 10);
    size_t ev = 4 + 144;
    // Two events are declared, so both slots are read. The first is at ev + 8 and the second at ev
    // + 8 + 88 = ev + 96.
    PutI32(b, ev, 2);
    PutI32(b, ev + 8, 0);        // IOBit
    PutI32(b, ev + 8 + 4, 12);   // byte
    b[ev + 8 + 8] = 3;           // bit
    // An output byte of 1 prints "ioSource: Output".
    b[ev + 8 + 9] = 1;           // output
    PutI32(b, ev + 96, 24);      // EqualPos
    PutI32(b, ev + 96 + 44, 2);  // axis
    PutF64(b, ev + 96 + 48, 5);  // pos
    b[ev + 96 + 58] = 1;         // useFeedback
    b[ev + 96 + 62] = 1;         // enableTolerance
    PutF64(b, ev + 96 + 64, 0.01);
    // The event's action is at +76. The first event leaves it 0 and prints TriggerMotion; 1 prints
    // SetReg followed by the register number at +80.
    PutI32(b, ev + 96 + 76, 1);  // SetReg
    PutI32(b, ev + 96 + 80, 7);
    EXPECT_EQ(Decode(Record(99, false, 0, b)),
              "StartPos[0]: axis: 0, target: 10.000000, profile: Trapezoidal, vel: 100.000000, "
              "acc: 1000.000000, dec: 2000.000000Trigger: Event[0]: (IOBit, ioSource: Output, "
              "byteAddress: 12, bitAddress: 3, TriggerMotion), Event[1]: (EqualPos, axis: 2, pos: "
              "5.000000, useFeedback: 1, enableTolerance: 1, tolerance: 0.010000, SetReg, "
              "regNumber: 7)");
    // Wait record: the type at 0 (1 is MotionStarted), a u16 axis count at 4, then u16 axes from
    // 6.
    Bytes wait(272, 0);
    PutI32(wait, 0, 1);  // MotionStarted
    PutU16(wait, 4, 2);
    PutU16(wait, 6, 4);
    PutU16(wait, 8, 6);
    EXPECT_EQ(Decode(Record(115, false, 0, wait)),
              "Wait: type: MotionStarted, axisCount: 2, axis[0]: 4, axis[1]: 6");
    // A response with result 65616 and no payload writes the command name and that result's
    // message.
    EXPECT_EQ(Decode(Record(115, true, 65616, {})),
              "Wait: CoreMotionApi Error: Wait operation timed out due to time out period "
              "elapsing.");
}

// Each refusal leaves the decoder's result in `result`, and Decode returns an empty string for all
// of them.
TEST(CoreMotionApiLog, RefusedRecordsAndShortPayloads) {
    int32_t result = 0;
    Bytes other = apilog_bytes::Record(11, 108, false, 0, AxisList({1}));
    Decode(other, &result);
    EXPECT_EQ(result, 302);
    Bytes old = Record(108, false, 0, AxisList({1}));
    // Changing header byte 4 to 5 alone makes the decoder refuse the record with 310.
    old[4] = 5;
    Decode(old, &result);
    EXPECT_EQ(result, 310);
    Bytes cut = Record(108, false, 0, AxisList({1}));
    // Dropping one byte leaves the record shorter than the payload length in its header, so it is
    // refused with 1555 instead of being read.
    cut.resize(cut.size() - 1);  // shorter than its payload length says
    Decode(cut, &result);
    EXPECT_EQ(result, 1555);
    // A payload shorter than its record reads as zeros beyond its end: a
    // count that promises 128 entries in 4 bytes writes them from nothing.
    Bytes many(4, 0);
    PutI32(many, 0, 1000);
    // The count of 1000 is accepted and the text still decodes with result 0. Entries past the 4
    // given bytes read as zeros, and the output stops after entry 127, as the two checks below
    // show.
    std::string text = Decode(Record(99, false, 0, many), &result);
    EXPECT_EQ(result, 0);
    EXPECT_NE(text.find("StartPos[127]: axis: 0"), std::string::npos);
    EXPECT_EQ(text.find("StartPos[128]"), std::string::npos);
    // A text that does not fit: 1578.
    Decode(Record(108, false, 0, AxisList({3, 5})), &result, 8);
    EXPECT_EQ(result, 1578);
}

// ---- axis settings and parameter records ----

bool EndsWith(const std::string& text, const std::string& end) {
    // The size test comes first, so compare() never gets a start position below zero on a short
    // text.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// These cases carry no result field; AxisSettings always builds its records with result 0.
struct Case {
    uint16_t id;
    bool response;
    Bytes payload;
    const char* text;
};

// The doubles are written first, then the ints, then the bytes, so where offsets overlap the later
// group wins. No alignment is required, which lets a case put an int32 at offset 5.
Bytes Payload(size_t size, std::initializer_list<std::pair<size_t, double>> doubles,
              std::initializer_list<std::pair<size_t, int32_t>> ints = {},
              std::initializer_list<std::pair<size_t, uint8_t>> bytes = {}) {
    Bytes b(size, 0);
    for (auto [at, v] : doubles) PutF64(b, at, v);
    for (auto [at, v] : ints) PutI32(b, at, v);
    for (auto [at, v] : bytes) b[at] = v;
    return b;
}

TEST(CoreMotionApiLog, AxisSettings) {
    // Several records are packed: a u32 right after a one-byte flag, or an int after a leading
    // byte. For the path case each int32 holds two UTF-16 units, low unit first, and the zero
    // bytes after them end the path.
    const Case cases[] = {
        {26, false, Payload(20, {{4, 3}, {12, 0.5}}, {{0, 7}}),
         "SetGearRatio: axis: 7, numerator: 3.000000, denominator: 0.500000"},
        // enable at 4, encoder count (u32) at 5: packed, unaligned
        {27, false, Payload(9, {}, {{0, 2}, {5, 70000}}, {{4, 1}}),
         "SetSingleTurn: axis: 2, enable: 1, encoderCount: 70000"},
        {28, false, Payload(12, {{4, 12.5}}, {{0, 1}}),
         "SetMovingAverageProfileTime: axis: 1, time: 12.500000"},
        {31, false, Payload(5, {}, {{0, 4}}, {{4, 0xFF}}), "SetAxisPolarity: axis: 4, polarity: -1"},
        {32, false, Payload(5, {}, {{0, 4}}, {{4, 1}}), "SetAbsoluteEncoderMode: axis: 4, enable: 1"},
        {33, false, Payload(12, {{4, -1}}, {{0, 0}}),
         "SetAbsoluteEncoderHomeOffset: axis: 0, offset: -1.000000"},
        {35, true, Payload(16, {{0, 2}, {8, 4}}),
         "GetGearRatio: numerator: 2.000000, denominator: 4.000000No error."},
        {36, true, Payload(5, {}, {{1, 4096}}, {{0, 1}}),
         "GetSingleTurn: enable: 1, encoderCount: 4096No error."},
        {38, true, Payload(8, {{0, 0.001}}), "GetAxisUnit: unit: 0.001000No error."},
        {40, true, Payload(1, {}, {}, {{0, 0xFF}}), "GetAxisPolarity: polarity: -1No error."},
        {41, true, Payload(1, {}, {}, {{0, 1}}), "GetAbsoluteEncoderMode: enable: 1No error."},
        {43, true, Payload(9, {}, {{1, -5}, {5, 9}}, {{0, 1}}),
         "GetEncoderRange: enable: 1, encoderRangeLow: -5, encoderRangeHigh: 9No error."},
        // the path: UTF-16 units up to the first zero
        {59, false, Payload(520, {}, {{0, 0x0074002F}, {4, 0x0070006D}}), "SetFlightRecorderPath: path: /tmp"},
        // the error record of a setter has no text of its own
        {44, true, Payload(72, {{0, 1}}), "SetFeedbackParam: No error."},
    };
    // Each case reports its id on failure, because the table mixes request and response records.
    for (const Case& c : cases)
        EXPECT_EQ(Decode(Record(c.id, c.response, 0, c.payload)), c.text) << c.id;
}

// In parameter records the text of the record follows "axis: N" with no separator, and every field
// ends with ", ". The sync text therefore ends in ", " and its unnamed slaveDesyncType value 9
// prints as empty.
TEST(CoreMotionApiLog, ParameterRecords) {
    // SetSyncParam: the axis at 0, the record (56) at 4.
    Bytes sync(60, 0);
    PutI32(sync, 0, 3);
    PutI32(sync, 4 + 0, -4);   // inSyncWidth
    PutI32(sync, 4 + 20, 3);   // masterDesyncType: Dec
    PutF64(sync, 4 + 24, 2.5);  // masterDesyncDec
    PutI32(sync, 4 + 32, 9);   // slaveDesyncType: no such member
    sync[4 + 48] = 1;          // matchPos
    EXPECT_EQ(Decode(Record(49, false, 0, sync)),
              "SetSyncParam: axis: 3inSyncWidth: -4, syncGain: 0.000000, syncCompensationMode: "
              "None, masterDesyncType: Dec, masterDesyncDec: 2.500000, slaveDesyncType: , "
              "slaveDesyncDec: 0.000000, matchPos: 1, ");

    // GetFeedbackParam answers the axis, then the record (72) at 4.
    Bytes feedback(76, 0);
    // The response's first four bytes, the axis, are not printed; the 72-byte record starts at 4.
    // The value 1 at +40 prints as CalculateFromPositionFeedback.
    PutF64(feedback, 4 + 0, 0.5);
    PutI32(feedback, 4 + 40, 1);
    PutF64(feedback, 4 + 64, 10);
    EXPECT_EQ(Decode(Record(50, true, 0, feedback)),
              "GetFeedbackParam: inPosWidth: 0.500000, inPosWidth2: 0.000000, inPosWidth3: "
              "0.000000, inPosWidth4: 0.000000, inPosWidth5: 0.000000, velocityMonitorSource: "
              "CalculateFromPositionFeedback, posSetWidth: 0.000000, delayedPosSetWidth: "
              "0.000000, delayedPosSetMilliseconds: 10.000000No error.");

    // Home parameters: from homingVelocityFast on, "name value".
    Bytes home(204, 0);
    PutI32(home, 4 + 0, 20);
    PutI32(home, 4 + 4, 1);
    PutF64(home, 4 + 24, 3);     // homingVelocitySlowDec
    PutF64(home, 4 + 32, 1.5);   // homingVelocityFast
    PutI32(home, 4 + 100, 2);    // multipleZPulse
    home[4 + 150] = 1;           // immediateStopAtLS
    home[4 + 194] = 1;           // clearHomeDoneOnCommStop
    // The home text changes style part-way through: fields up to homingVelocitySlowDec are "name:
    // value", and from homingVelocityFast on they are "name value". The checks below cover both
    // sides of that change.
    std::string text = Decode(Record(45, false, 0, home));
    EXPECT_EQ(text.rfind("SetHomeParam: axis: 0homeType: MechanicalEndDetectionReverseZPulse, "
                         "homeDirection: Negative, homingVelocitySlow: 0.000000, "
                         "homingVelocitySlowAcc: 0.000000, homingVelocitySlowDec: 3.000000, "
                         "homingVelocityFast 1.500000, homingVelocityFastAcc 0.000000, ",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find(", multipleZPulse 2, "), std::string::npos);
    EXPECT_NE(text.find(", immediateStopAtLS 1, mechanicalEndDetectionPosDiff 0.000000, "),
              std::string::npos);
    EXPECT_TRUE(EndsWith(text, "openLoopHoming 0, clearHomeDoneOnServoOff 0, clearHomeDoneOnCommStop 1")) << text;

    // Limit parameters in record order, with their member names.
    Bytes limit(148, 0);
    PutI32(limit, 4 + 0, 6);     // SeparatePositiveLSNegativeLS
    PutI32(limit, 4 + 4, 3);     // Dec
    PutI32(limit, 4 + 28, -1);   // nearPositiveLSByte
    PutF64(limit, 4 + 120, 50);  // lsDec
    PutI32(limit, 4 + 140, 1);   // Reverse
    text = Decode(Record(52, true, 0, limit));
    EXPECT_EQ(text.rfind("GetLimitParam: lsType: SeparatePositiveLSNegativeLS, positiveLSType: Dec, "
                         "negativeLSType: None, invertPositiveLSPolarity: 0, ",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find(", nearNegativeLSType: None, nearPositiveLSByte: -1, nearPositiveLSBit: 0, "),
              std::string::npos);
    EXPECT_NE(text.find(", softLimitNegativePos: 0.000000, lsDec: 50.000000, lsSlowDec: 0.000000, "
                        "allLSDuringHoming: 0, lsDirection: ReverseNo error."),
              std::string::npos)
        << text;
}

TEST(CoreMotionApiLog, ParameterImages) {
    // The one-axis axis parameters (120-byte slice after the axis): every
    // field followed by ", ".
    Bytes axis(124, 0);
    PutI32(axis, 0, 5);
    PutI32(axis, 4 + 0, 2);  // Torque
    PutF64(axis, 4 + 8, 1);
    axis[4 + 72] = 0xFF;     // axisPolarity
    PutI32(axis, 4 + 112, 1000);
    EXPECT_EQ(Decode(Record(63, false, 0, axis)),
              "SetAxisParam: axis: 5axisCommandMode: Torque, gearRatioNumerator: 1.000000, "
              "gearRatioDenominator: 0.000000, singleTurnMode: 0, singleTurnEncoderCount: 0, "
              "maxTrqLimit: 0.000000, negativeTrqLimit: 0.000000, positiveTrqLimit: 0.000000, "
              "axisUnit: 0.000000, velocityFeedforwardGain: 0.000000, axisPolarity: -1, "
              "maxMotorSpeed: 0.000000, absoluteEncoderMode: 0, absoluteEncoderHomeOffset: "
              "0.000000, encoderRangeMode: 0, encoderRangeLow: 0, encoderRangeHigh: 1000, ");

    // The whole AxisParam image: axis i of each array at its documented offset.
    Bytes image(11776, 0);
    // The image keeps one 128-element array per field. axisCommandMode (int32) takes 0 to 512,
    // gearRatioNumerator starts at 512, axisPolarity bytes at 8320, and encoderRangeHigh at 11264,
    // ending at 11264 + 4 × 128 = 11776.
    PutI32(image, 4 * 3, 1);         // axisCommandMode[3]: Velocity
    PutF64(image, 512 + 8 * 3, 2);   // gearRatioNumerator[3]
    image[8320 + 127] = 0xFE;        // axisPolarity[127]
    PutI32(image, 11264 + 4 * 127, -7);  // encoderRangeHigh[127]
    std::string text = Decode(Record(69, true, 0, image));
    // All fields of axis 2 are written before any field of axis 3. The text runs axis by axis, not
    // array by array.
    EXPECT_NE(text.find("encoderRangeHigh[2]: 0, axisCommandMode[3]: Velocity, "
                        "gearRatioNumerator[3]: 2.000000, "),
              std::string::npos);
    EXPECT_NE(text.find(", axisPolarity[127]: -2, "), std::string::npos);
    EXPECT_TRUE(EndsWith(text, "encoderRangeHigh[127]: -7, No error."));

    // The SystemParam image: six lines per axis, then the two global records.
    Bytes system(83128, 0);
    PutI32(system, 74752 + 56 * 127 + 20, 3);  // syncParam[127].masterDesyncType
    system[81920 + 2 + 127] = 1;               // collectAxisFlightRecorderData[127]
    PutF64(system, 82056 + 8 * 1, 4.5);        // eStopDec[1]
    PutI32(system, 82056 + 1032, 1);           // eStopSignalLevel: Level1
    // Longer than the narrow form's work buffer: the wide form writes it.
    int32_t result = 0;
    // The narrow form refuses this image with 1578 even with the 131072-character buffer. The wide
    // form below, given 1 << 20 units, writes it with result 0.
    Decode(Record(64, true, 0, system), &result);
    EXPECT_EQ(result, 1578);
    Bytes record = Record(64, true, 0, system);
    std::u16string wide(1 << 20, u'\0');
    ASSERT_EQ(CoreMotion::ApiLogToString(record.data(), uint32_t(record.size()), wide.data(),
                                         uint32_t(wide.size())),
              0);
    text.clear();
    // Copies the UTF-16 units up to the first zero and narrows each one to char. The texts checked
    // here contain only characters that narrow unchanged.
    for (char16_t c : wide) {
        if (!c) break;
        text += char(c);
    }
    EXPECT_EQ(text.rfind("GetParam: feedbackParam[0]: inPosWidth: 0.000000, ", 0), 0u);
    EXPECT_NE(text.find("\nsyncParam[127]: inSyncWidth: 0, syncGain: 0.000000, "
                        "syncCompensationMode: None, masterDesyncType: Dec, "),
              std::string::npos);
    EXPECT_NE(text.find("matchPos: 0, \nflightRecorderParam: enableFlightRecorder: 0, "),
              std::string::npos);
    EXPECT_NE(text.find("collectAxisFlightRecorderData[127]: 1, triggerFlightRecorderOnAmpAlarm: 0, "
                        "\nemergencyStopParam: eStopDec[0]: 0.000000, eStopDec[1]: 4.500000, "),
              std::string::npos);
    EXPECT_NE(text.find("eStopSignalSource: Input, eStopSignalLevel: Level1, "), std::string::npos);
    EXPECT_TRUE(EndsWith(text, "eStopLevel1Type: DecNo error."));
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    // Six newlines per axis for 128 axes, plus one before the emergency-stop record: 769 in all.
    // The text before the first axis and the final text add none.
    EXPECT_EQ(lines, 6u * 128u + 1u);

    // One axis of it (656 bytes after the axis).
    Bytes slice(660, 0);
    PutI32(slice, 0, 9);
    slice[4 + 640] = 1;
    PutF64(slice, 4 + 648, 7);
    PutI32(slice, 4 + 584 + 20, 3);  // syncParam.masterDesyncType
    text = Decode(Record(61, false, 0, slice));
    EXPECT_EQ(text.rfind("SetParam: axis: 9feedbackParam: inPosWidth: 0.000000, ", 0), 0u);
    EXPECT_NE(text.find("\nsyncParam: inSyncWidth: 0, syncGain: 0.000000, syncCompensationMode: "
                        "None, masterDesyncType: Dec, "),
              std::string::npos);
    EXPECT_TRUE(EndsWith(text, "matchPos: 0, \nflightRecorderParam: collectAxisFlightRecorderData: 1\n"
                               "emergencyStopParam: eStopDec: 7.000000"));

    // Too long for the adapter's 1024-byte buffer: 1578.
    Decode(Record(61, false, 0, slice), &result, 1024);
    EXPECT_EQ(result, 1578);
}

// ---- interpolation, simulation, point tables ----

// A profile (120) at `at`: Trapezoidal, vel 100, acc 1000, dec 2000.
void Trapezoidal(Bytes& b, size_t at) {
    // Profile type 0 prints as Trapezoidal; only the first three doubles after the type are set.
    PutI32(b, at, 0);
    PutF64(b, at + 8, 100);
    PutF64(b, at + 16, 1000);
    PutF64(b, at + 24, 2000);
}
constexpr const char* kTrapezoidal =
    "Trapezoidal, vel: 100.000000, acc: 1000.000000, dec: 2000.000000";

TEST(CoreMotionApiLog, Interpolation) {
    // Linear, Mov, two axes, a trigger after them at 136 + 2 * 56.
    Bytes linear(136 + 2 * 56 + 16, 0);
    PutI32(linear, 0, 1);
    PutI32(linear, 4, 1);
    Trapezoidal(linear, 8);
    PutI32(linear, 128, 2);
    PutI32(linear, 136, 4);
    PutF64(linear, 136 + 8, 10);
    // Here only the optional fields given a value appear after the target: axis 4 shows maxAcc and
    // axis 6 shows maxJerkDec.
    PutF64(linear, 136 + 24, 5);  // maxAcc
    PutI32(linear, 192, 6);
    PutF64(linear, 192 + 8, -10);
    PutF64(linear, 192 + 48, 7);  // maxJerkDec
    PutI32(linear, 248, 6);
    PutI32(linear, 252, 0);  // RemainingTime
    PutF64(linear, 256, 0.5);
    EXPECT_EQ(Decode(Record(100, false, 0, linear)),
              std::string("StartLinearIntplMov: axisCount: 2, profile: ") + kTrapezoidal +
                  "\naxis: 4, target: 10.000000, maxAcc: 5.000000"
                  "\naxis: 6, target: -10.000000, maxJerkDec: 7.000000"
                  "Trigger: axis: 6, type: RemainingTime, value: 0.500000");
    // Rewriting only the type to 5 turns the whole text into the combined label with "Unknown Type
    // 5".
    PutI32(linear, 0, 5);
    EXPECT_EQ(Decode(Record(100, false, 0, linear)),
              "StartLinearIntplPos|StartLinearIntplMov: Unknown Type 5");
    EXPECT_EQ(Decode(Record(100, true, 0, {})),
              "StartLinearIntplPos|StartLinearIntplMov: No error.");

    const struct {
        int32_t type;
        const char* text;
    } circles[] = {
        {0, "StartCircularIntplPos: axis[0]: 1, axis[1]: 2, centerPos[0]: 1.000000, centerPos[1]: "
            "2.000000, arcLengthDegree: 3.000000, clockwise: 0"},
        {3, "StartCircularIntplMov: axis[0]: 1, axis[1]: 2, centerPos[0]: 1.000000, centerPos[1]: "
            "2.000000, endPos[0]: 3.000000, endPos[1]: 4.000000, clockwise: 1"},
        {9, "StartCircularIntplMov: axis[0]: 1, axis[1]: 2, radius: 1.000000, clockwise: 2, "
            "endPos[0]: 3.000000, endPos[1]: 4.000000"},
        {10, "StartCircularIntplPos: axis[0]: 1, axis[1]: 2, axis[2]: 0, throughPos[0]: "
             "2.000000, throughPos[1]: 3.000000, throughPos[2]: 4.000000, endPos[0]: 5.000000, "
             "endPos[1]: 6.000000, endPos[2]: 7.000000"},
        {12, ""},
    };
    // The type decides which slots are read and under which names, so the same bytes print
    // differently. Type 12 writes nothing.
    for (const auto& c : circles) {
        // axes at 128, 132, doubles 1..7 at 136..184 (whose first bytes are 0);
        // a clockwise byte set where types 3 and 9 have theirs.
        Bytes b(192, 0);
        PutI32(b, 0, c.type);
        Trapezoidal(b, 8);
        PutI32(b, 128, 1);
        PutI32(b, 132, 2);
        // The doubles 1 to 7 fill 136 to 191. For type 10 the third axis is read as an int32 at
        // 136, where the low four bytes of 1.0 are zero, so it prints "axis[2]: 0".
        for (int i = 0; i < 7; ++i) PutF64(b, 136 + 8 * size_t(i), 1 + i);
        if (c.type == 3) b[168] = 1;
        // Offsets 168 and 144 fall inside the doubles 5.0 and 2.0. Setting one low byte there
        // gives types 3 and 9 their clockwise values while the printed doubles stay 1.000000.
        if (c.type == 9) b[144] = 2;
        EXPECT_EQ(Decode(Record(101, false, 0, b)), c.text) << c.type;
    }

    // Helical, Pos, Circular, with the events block at 192 (no events).
    Bytes helical(192 + 712, 0);
    // The value 2 at 4 matches the trigger kind that selects an events block in the position
    // entries. The block starts at 192 with numEvents zero, so "Trigger: " is written with nothing
    // after it.
    PutI32(helical, 4, 2);
    PutI32(helical, 8, 1);
    Trapezoidal(helical, 16);
    PutI32(helical, 136, 0);
    PutI32(helical, 140, 1);
    PutI32(helical, 144, 2);
    PutF64(helical, 152, 1);
    PutF64(helical, 160, 2);
    PutF64(helical, 168, 3);
    PutF64(helical, 176, 360);
    helical[184] = 1;
    EXPECT_EQ(Decode(Record(102, false, 0, helical)),
              "StartHelicalIntplPos: helicalProfileType: Circular, axis[0]: 0, axis[1]: 1, zAxis: "
              "2, centerPos[0]: 1.000000, centerPos[1]: 2.000000, zEndPos: 3.000000, "
              "arcLengthDegree: 360.000000, clockwise: 1Trigger: ");
}

TEST(CoreMotionApiLog, Simulation) {
    // 122: the position entry (144), setStartPos at 144, startPos at 152,
    // return type at 160, time at 164 (unaligned).
    Bytes pos(172, 0);
    Trapezoidal(pos, 8);
    PutI32(pos, 128, 2);
    PutF64(pos, 136, 50);
    pos[144] = 1;
    PutF64(pos, 152, 5);
    PutI32(pos, 160, 1);
    // The time at 164 sits on a four-byte boundary, not an eight-byte one, so the record is
    // packed.
    PutF64(pos, 164, 250);
    EXPECT_EQ(Decode(Record(122, false, 0, pos)),
              std::string("SimulatePosAtTime: axis: 2, target: 50.000000, profile: ") +
                  kTrapezoidal + ", startPos: 5.000000, returnType: 1, timeMilliseconds: 250.000000");
    pos[144] = 0;
    // For 124 the record is cut to 168 bytes and the double at 160 is the position asked for. It
    // overwrites the return type written for 122, and pos[144] was cleared first.
    PutF64(pos, 160, 42);  // 124: the position asked for at 160
    EXPECT_EQ(Decode(Record(124, false, 0, Bytes(pos.begin(), pos.begin() + 168))),
              std::string("SimulateTimeAtPos: axis: 2, target: 50.000000, profile: ") +
                  kTrapezoidal + ", specificPos: 42.000000");

    // 125: the linear part with all 128 slots, start flags at 7304, start
    // positions at 7432, the distance at 8456.
    Bytes linear(8464, 0);
    Trapezoidal(linear, 8);
    PutI32(linear, 128, 2);
    PutI32(linear, 136, 1);
    PutF64(linear, 136 + 8, 1);
    PutI32(linear, 192, 3);
    PutF64(linear, 192 + 8, 2);
    linear[7304 + 1] = 1;
    PutF64(linear, 7432 + 8, -1);
    // The flag for slot 2 is set but the axis count is 2, so only slot 1 prints a startPos.
    linear[7304 + 2] = 1;  // beyond the axis count: not written
    PutF64(linear, 8456, 0.75);
    EXPECT_EQ(Decode(Record(125, false, 0, linear)),
              std::string("SimulateTimeAtDist: axisCount: 2, profile: ") + kTrapezoidal +
                  "\naxis: 1, target: 1.000000\naxis: 3, target: 2.000000, startPos: -1.000000"
                  ", specificDistance: 0.750000");

    Bytes answer = Payload(40, {{0, 1}, {8, 2}, {16, 3}, {24, 4}, {32, 5}});
    EXPECT_EQ(Decode(Record(121, true, 0, answer)),
              "SimulateLinearIntplPos: peakVelocity: 1.000000, totalTimeMilliseconds: 2.000000, "
              "accelerationTimeMilliseconds: 3.000000, cruiseTimeMilliseconds: 4.000000, "
              "pDecelerationTimeMilliseconds: 5.000000No error.");
    // 123 answers three distances, a count at 24 and positions from 28.
    Bytes distances = Payload(1052, {{0, 1}, {8, 2}, {16, 3}, {28, 4}, {36, 5}}, {{24, 2}});
    EXPECT_EQ(Decode(Record(123, true, 0, distances)),
              "SimulatePosAtTime: moveDistance: 1.000000, remainDistance: 2.000000, "
              "totalDistance: 3.000000, pos[0]: 4.000000, pos[1]: 5.000000No error.");
    EXPECT_EQ(Decode(Record(125, true, 0, Payload(24, {{0, 1}, {8, 2}, {16, 3}}))),
              "SimulateTimeAtDist: moveTimeMilliseconds: 1.000000, remainTimeMilliseconds: "
              "2.000000, totalTimeMilliseconds: 3.000000No error.");
}

TEST(CoreMotionApiLog, PointTables) {
    EXPECT_EQ(Decode(Record(126, false, 0, Payload(8, {}, {{0, 3}, {4, 4096}}))),
              "CreatePVTBuffer: axis: 3, points: 4096");
    EXPECT_EQ(Decode(Record(129, true, 0, Payload(4, {}, {{0, 24}}))),
              "GetPVTBytesPerPoint: bytes: 24No error.");
    // Single-axis header (752): type 0, axis (u16) at 4, count at 8, sent earlier at 16.
    Bytes header(752, 0);
    // The axis is 16-bit and prints signed, so 0xFFFF shows as -1.
    PutU16(header, 4, 0xFFFF);
    PutI32(header, 8, 2);
    EXPECT_EQ(Decode(Record(130, false, 0, header)), "StartPVT: axis: -1, pointCount: 2");
    // 131, PT: points of 16 bytes from 752, numbered from the sent-earlier count.
    Bytes pt = header;
    // Type 1 makes points 16 bytes (pos, time). Points are numbered from the sent-earlier count at
    // 16, so the first point here is 4096.
    PutI32(pt, 0, 1);
    PutI32(pt, 16, 4096);
    pt.resize(752 + 32, 0);
    PutF64(pt, 752, 1);
    PutF64(pt, 760, 10);
    PutF64(pt, 768, 2);
    PutF64(pt, 776, 20);
    EXPECT_EQ(Decode(Record(131, false, 0, pt)),
              "point[4096]: pos: 1.000000, timeMilliseconds: 10.000000\n"
              "point[4097]: pos: 2.000000, timeMilliseconds: 20.000000");
    // PVT: 24 bytes a point.
    PutI32(pt, 0, 0);
    PutI32(pt, 8, 1);
    EXPECT_EQ(Decode(Record(131, false, 0, pt)),
              "point[4096]: pos: 1.000000, velocity: 10.000000, timeMilliseconds: 2.000000");
    // With a point count of 0 nothing is written; id 132 below writes nothing for this header
    // either.
    PutI32(pt, 8, 0);
    EXPECT_EQ(Decode(Record(131, false, 0, pt)), "");
    EXPECT_EQ(Decode(Record(132, false, 0, header)), "");

    // Multi-axis header (848): count, axes (u16) from 4, record points from
    // 20, message points from 52, sent earlier from 84; rows of 192 from 848.
    Bytes multi(848 + 2 * 192, 0);
    // Two axes, 7 and 9. Both point counts are 2 for axis 0 and 1 for axis 1, and axis 1 was sent
    // 5 points earlier, so its single point is numbered 5.
    PutI32(multi, 0, 2);
    PutU16(multi, 4, 7);
    PutU16(multi, 6, 9);
    PutI32(multi, 20, 2);
    PutI32(multi, 24, 1);
    PutI32(multi, 52, 2);
    PutI32(multi, 56, 1);
    PutI32(multi, 88, 5);
    for (size_t k = 0; k < 2; ++k)
        for (size_t j = 0; j < 2; ++j) {
            // Row k holds point k of every axis: pos at 8j, velocity at 64 + 8j, time at 128 + 8j.
            // Row 1 of axis 0 has pos 10 × 1 + 0 = 10 and time 100 × 2 = 200.
            PutF64(multi, 848 + 192 * k + 8 * j, 10.0 * double(k) + double(j));
            PutF64(multi, 848 + 192 * k + 64 + 8 * j, 0.5);
            PutF64(multi, 848 + 192 * k + 128 + 8 * j, 100.0 * double(k + 1));
        }
    EXPECT_EQ(Decode(Record(133, false, 0, multi)),
              "StartPVT: axisCount: 2, axis[0]: 7, numPoints[0]: 2, axis[1]: 9, numPoints[1]: 1");
    EXPECT_EQ(Decode(Record(134, false, 0, multi)),
              "axis[0]: 7, \n"
              "point[0]: pos[0]: 0.000000, velocity[0]: 0.500000, timeMilliseconds[0]: 100.000000\n"
              "point[1]: pos[0]: 10.000000, velocity[0]: 0.500000, timeMilliseconds[0]: 200.000000\n"
              "axis[1]: 9, \n"
              "point[5]: pos[1]: 1.000000, velocity[1]: 0.500000, timeMilliseconds[1]: 100.000000");
}

}  // namespace

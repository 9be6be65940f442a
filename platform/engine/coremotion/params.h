/*
 * Module 10's parameter store: per axis the feedback, home, limit, motion,
 * alarm and sync groups and the axis settings, and the system-wide
 * flight-recorder and emergency-stop records (commands 26-72).
 *
 * The store keeps the parameters as their wire images (the SystemParam
 * image of 83 128 bytes and the AxisParam image of 11 776 bytes): a set
 * checks the record it is given, field by field, and only when every field
 * passed copies it in; a get copies out. A record with a refused field
 * changes nothing and is answered 65536, with each refused field marked in
 * the error record (a double 1.0, an integer or byte 1; every other field 0).
 *
 * What acts on the simulated axes is read from the store into AxisSettings
 * (one per axis) after every change; State reads only those.
 *
 * Plain data: no lock (the module holds the machine's lock around it).
 */
#ifndef ZYRA_PLATFORM_ENGINE_COREMOTION_PARAMS_H
#define ZYRA_PLATFORM_ENGINE_COREMOTION_PARAMS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zyra::engine::coremotion {

namespace prm {
// Wire sizes and places [bytes].
constexpr size_t kSystemImage = 83128;
constexpr size_t kAxisImage = 11776;
constexpr size_t kAllImages = kSystemImage + kAxisImage;  // 94 904 (57, 65)
constexpr size_t kSystemSlice = 656;
constexpr size_t kAxisSlice = 120;
constexpr size_t kFlightRecorder = 131;
constexpr size_t kEmergencyStop = 1072;
constexpr size_t kFlightRecorderBase = 81920;
constexpr size_t kEmergencyStopBase = 82056;
constexpr size_t kSliceCollect = 640;
constexpr size_t kSliceEStopDec = 648;
constexpr size_t kPathUnits = 260;

// The six per-axis groups.
enum Group : size_t { kFeedback, kHome, kLimit, kMotion, kAlarm, kSync, kGroups };
struct GroupPlace {
    size_t size, imageBase, sliceBase;
};
constexpr GroupPlace kGroup[kGroups] = {
    {72, 0, 0}, {200, 9216, 72}, {144, 34816, 272}, {96, 53248, 416}, {72, 65536, 512}, {56, 74752, 584},
};

// Offsets inside the group records that the simulation reads.
namespace fb { constexpr size_t inPosWidth = 0, posSetWidth = 48, delayedPosSetWidth = 56; }
namespace lim {
constexpr size_t lsType = 0, positiveLSType = 4, negativeLSType = 8;
constexpr size_t invertPositiveLSPolarity = 12, invertNegativeLSPolarity = 13;
constexpr size_t softLimitType = 88, positiveSoftLimitType = 92, negativeSoftLimitType = 96;
constexpr size_t softLimitPositivePos = 104, softLimitNegativePos = 112, lsDec = 120, lsSlowDec = 128;
}  // namespace lim
namespace mot { constexpr size_t quickStopDec = 0, globalMovingAverageMs = 80; }
namespace alm { constexpr size_t followingErrorStopped = 0, followingErrorMoving = 8, followingErrorType = 16; }
// AxisParam image: the arrays of 128.
namespace axp {
constexpr size_t commandMode = 0, gearNumerator = 512, gearDenominator = 1536, singleTurnMode = 2560;
constexpr size_t singleTurnCount = 2688, maxTrq = 3200, negativeTrq = 4224, positiveTrq = 5248;
constexpr size_t axisUnit = 6272, feedforward = 7296, polarity = 8320, maxMotorSpeed = 8448;
constexpr size_t absoluteMode = 9472, absoluteHomeOffset = 9600, rangeMode = 10624;
constexpr size_t rangeLow = 10752, rangeHigh = 11264;
}  // namespace axp
}  // namespace prm

// How a limit (switch or soft limit) stops the axis: LimitSwitchType.
enum LimitReaction : int32_t {
    kLimitNone = 0,
    kLimitServoOff = 1,
    kLimitDecServoOff = 2,
    kLimitDec = 3,
    kLimitSlowDecServoOff = 4,
    kLimitSlowDec = 5,
    kLimitSeparate = 6,
};

/* What the simulated axis takes from the parameters. */
struct AxisSettings {
    double inPosWidth[5] = {1e-6, 1e-6, 1e-6, 1e-6, 1e-6};  // [u]
    double posSetWidth = 1e-6, delayedPosSetWidth = 1e-6;    // [u]
    int32_t positiveLS = kLimitNone, negativeLS = kLimitNone;  // reaction of each switch
    bool invertPositiveLS = false, invertNegativeLS = false;
    int32_t positiveSoft = kLimitNone, negativeSoft = kLimitNone;
    double softPositive = 0, softNegative = 0;  // [u]
    double lsDec = 10000, lsSlowDec = 1000;     // [u/s^2]
    double quickStopDec = 100000;               // [u/s^2]
    double eStopDec = 100000;                   // [u/s^2]
    double followingErrorStopped = 0, followingErrorMoving = 0;  // [u]; 0: no check
    int32_t followingErrorType = 0;             // 0 no action, 1 quick stop
    // Encoder counts of the status: pos / axisUnit * numerator / denominator,
    // negated with polarity 1, wrapped to the turn in single-turn mode.
    double gearNumerator = 1, gearDenominator = 1, axisUnit = 1;
    int32_t polarity = 0;
    bool singleTurn = false;
    uint32_t singleTurnCount = 0;
};

/* What the limits show of an axis this cycle (status flags), and a servo-off
 * that waits for the limit stop to end. */
struct LimitStatus {
    bool positiveLS = false, negativeLS = false;
    bool positiveSoft = false, negativeSoft = false;
    bool servoOffAtRest = false;
};

class ParamStore {
public:
    ParamStore();

    /* The defaults of 71 and 72 (the store starts with them). */
    static const std::vector<uint8_t>& defaultSystem();
    static const std::vector<uint8_t>& defaultAxis();

    /* ---- sets: 0 or 65536 (error marks in err, which holds the record's size) ---- */
    int32_t setGroup(size_t group, uint32_t axis, const uint8_t* rec, uint8_t* err);
    int32_t setSystem(const uint8_t* image, uint8_t* err);
    int32_t setSystemSlice(uint32_t axis, const uint8_t* slice, uint8_t* err);
    int32_t setAxis(const uint8_t* image, uint8_t* err);
    int32_t setAxisSlice(uint32_t axis, const uint8_t* slice, uint8_t* err);
    int32_t setFlightRecorder(const uint8_t* rec, uint8_t* err);
    int32_t setEmergencyStop(const uint8_t* rec, uint8_t* err);
    /* 57: both images (err: both error images). */
    int32_t setAll(const uint8_t* images, uint8_t* err);
    /* 26-33: one value of an axis (no error record). */
    int32_t setAxisValue(uint32_t command, uint32_t axis, const uint8_t* value);

    /* ---- gets ---- */
    void getGroup(size_t group, uint32_t axis, uint8_t* rec) const;
    void getSystemSlice(uint32_t axis, uint8_t* slice) const;
    void getAxisSlice(uint32_t axis, uint8_t* slice) const;
    /* 35-42: the answer (outSize bytes at most). */
    void getAxisValue(uint32_t command, uint32_t axis, uint8_t* out) const;

    /* The settings of axis i (refreshed by every set). */
    const AxisSettings& settings(uint32_t axis) const { return settings_[axis]; }

    std::vector<uint8_t> system;  // the SystemParam image
    std::vector<uint8_t> axis;    // the AxisParam image
    std::u16string flightRecorderPath;

private:
    void refresh(uint32_t axis);
    void refreshAll();
    std::vector<AxisSettings> settings_;
};

class State;
/* The status of what the parameters and limits show in axis block b of the
 * channel image: the eight limit flags and the encoder counts of the
 * command and feedback positions (limits.cpp). */
void publishParams(const State& state, uint32_t axis, double cmdPos, double fbPos, uint8_t* b);

/* ---- checks: true when the record passes; marks refused fields in err ---- */
bool checkGroup(size_t group, const uint8_t* rec, uint8_t* err);
bool checkFlightRecorder(const uint8_t* rec, uint8_t* err);
bool checkEmergencyStop(const uint8_t* rec, uint8_t* err);
/* One axis of the AxisParam image at stride (image: element i at
 * field + i * size; slice: stride 0, the slice's offsets). */
bool checkAxisSlice(const uint8_t* slice, uint8_t* err);

}  // namespace zyra::engine::coremotion

#endif

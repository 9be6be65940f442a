// The parameter records as tables (see ConfigTables.h), and the conversions
// between native records and wire images that they drive.
#include "ConfigTables.h"

#include <cstring>
#include <iterator>

#include "Wire.h"

namespace zyraApi::coremotion::params {

namespace {

using C = Config;
// Short names for the kinds keep each table row on one line. Kind::I8 and Kind::U8 are written out
// where they are used.
constexpr Kind F = Kind::F64, I = Kind::I32, U = Kind::U32, E = Kind::Enum, B = Kind::Flag;

// ROW builds an ungated Field for record type C::Rec. offsetof gives the native offset, narrowed
// to 16 bits. The wire offset, kind and enum maximum are written by hand and must agree with the
// wire layout.
#define ROW(Rec, field, name, wire, kind, max) \
    Field{name, static_cast<uint16_t>(offsetof(C::Rec, field)), wire, kind, max, kNoGate}
// SUB builds an Enum sub-type row with maximum 6. Its gate is the native offset of gateField in
// the same record, so PutValue writes the sub-type only when that group-type field holds 6.
#define SUB(Rec, field, name, wire, gateField)                                                   \
    Field{name, static_cast<uint16_t>(offsetof(C::Rec, field)), wire, E, 6,                      \
          static_cast<uint16_t>(offsetof(C::Rec, gateField))}

// Rows follow the element order of the parameter file, and each row carries its own wire offset,
// so the row order does not decide where bytes land. The last F64, at wire 64, ends at 72, which
// is this group's wire size in kGroups.
const Field kFeedback[] = {
    ROW(FeedbackParam, inPosWidth, "InPosWidth", 0, F, 0),
    ROW(FeedbackParam, inPosWidth2, "InPosWidth2", 8, F, 0),
    ROW(FeedbackParam, inPosWidth3, "InPosWidth3", 16, F, 0),
    ROW(FeedbackParam, inPosWidth4, "InPosWidth4", 24, F, 0),
    ROW(FeedbackParam, inPosWidth5, "InPosWidth5", 32, F, 0),
    ROW(FeedbackParam, velocityMonitorSource, "VelMonitorSource", 40, E, 1),
    ROW(FeedbackParam, posSetWidth, "PosSetWidth", 48, F, 0),
    ROW(FeedbackParam, delayedPosSetWidth, "DelayedPosSetWidth", 56, F, 0),
    ROW(FeedbackParam, delayedPosSetMilliseconds, "DelayedPosSetMilliseconds", 64, F, 0),
};

// Wire offsets leave gaps where a smaller kind is followed by an 8-byte one. For example,
// MultipleZPulse at 100 and the flags at 104 and 105 come before the next double at 112. The last
// flag, at 194, fits inside the 200-byte record.
const Field kHome[] = {
    ROW(HomeParam, homeType, "HomeType", 0, E, 20),
    ROW(HomeParam, homeDirection, "HomeDir", 4, E, 1),
    ROW(HomeParam, homingVelocitySlow, "HomingVelSlow", 8, F, 0),
    ROW(HomeParam, homingVelocitySlowAcc, "HomingVelSlowAcc", 16, F, 0),
    ROW(HomeParam, homingVelocitySlowDec, "HomingVelSlowDec", 24, F, 0),
    ROW(HomeParam, homingVelocityFast, "HomingVelFast", 32, F, 0),
    ROW(HomeParam, homingVelocityFastAcc, "HomingVelFastAcc", 40, F, 0),
    ROW(HomeParam, homingVelocityFastDec, "HomingVelFastDec", 48, F, 0),
    ROW(HomeParam, homingReverseDistance, "HomingReverseDistance", 56, F, 0),
    ROW(HomeParam, homeShiftVelocity, "HomeShiftVel", 64, F, 0),
    ROW(HomeParam, homeShiftAcc, "HomeShiftAcc", 72, F, 0),
    ROW(HomeParam, homeShiftDec, "HomeShiftDec", 80, F, 0),
    ROW(HomeParam, homeShiftDistance, "HomeShiftDistance", 88, F, 0),
    ROW(HomeParam, invertHSPolarity, "InvertHSPolarity", 96, B, 0),
    ROW(HomeParam, multipleZPulse, "MultipleZPulse", 100, U, 0),
    ROW(HomeParam, roundPosCmdAfterHoming, "RoundPosCmdAfterHoming", 104, B, 0),
    ROW(HomeParam, pauseMode, "PauseMode", 105, B, 0),
    ROW(HomeParam, maxHSOnAtStartReverseDistance, "MaxHSOnAtStartReverseDistance", 112, F, 0),
    ROW(HomeParam, maxLSReverseDistance, "MaxLSReverseDistance", 120, F, 0),
    ROW(HomeParam, zPulseDistanceCheck, "ZPulseDistanceCheck", 128, U, 0),
    ROW(HomeParam, homePosition, "HomePosition", 136, F, 0),
    ROW(HomeParam, gantryHomingUseSlaveHS, "GantryHomingUseSlaveHS", 144, B, 0),
    ROW(HomeParam, gantryHomingUseSlaveLS, "GantryHomingUseSlaveLS", 145, B, 0),
    ROW(HomeParam, gantryHomingUseSlaveZPulse, "GantryHomingUseSlaveZPulse", 146, B, 0),
    ROW(HomeParam, gantryHomingUseSlaveTouchProbe, "GantryHomingUseSlaveTouchProbe", 147, B, 0),
    ROW(HomeParam, gantryHomingUseSlaveMechanicalEnd, "GantryHomingUseSlaveMechanicalEnd", 148, B, 0),
    ROW(HomeParam, gantryHomingRetainSyncOffset, "GantryHomingRetainSyncOffset", 149, B, 0),
    ROW(HomeParam, immediateStopAtLS, "ImmediateStopAtLS", 150, B, 0),
    ROW(HomeParam, mechanicalEndDetectionPosDiff, "MechanicalEndDetectionPosDiff", 152, F, 0),
    ROW(HomeParam, mechanicalEndDetectionTimeMilliseconds, "MechanicalEndDetectionTimeMilliseconds", 160, F, 0),
    ROW(HomeParam, mechanicalEndDetectionIgnoreLS, "MechanicalEndDetectionIgnoreLS", 168, B, 0),
    ROW(HomeParam, mechanicalEndDetectionFirstTorqueLimit, "MechanicalEndDetectionFirstTorqueLimit", 176, F, 0),
    ROW(HomeParam, mechanicalEndDetectionSecondTorqueLimit, "MechanicalEndDetectionSecondTorqueLimit", 184, F, 0),
    ROW(HomeParam, openLoopHoming, "OpenLoopHoming", 192, B, 0),
    ROW(HomeParam, clearHomeDoneOnServoOff, "ClearHomeDoneOnServoOff", 193, B, 0),
    ROW(HomeParam, clearHomeDoneOnCommStop, "ClearHomeDoneOnCommStop", 194, B, 0),
};

// Row order differs from wire order here: LSDec at 120 comes before SoftLimitType at 88. This does
// no harm, because each conversion indexes by the row's own wire offset. Each group-type row is
// followed by its two SUB rows gated on it.
const Field kLimit[] = {
    ROW(LimitParam, lsType, "LSType", 0, E, 6),
    SUB(LimitParam, positiveLSType, "PositiveLSType", 4, lsType),
    SUB(LimitParam, negativeLSType, "NegativeLSType", 8, lsType),
    ROW(LimitParam, invertPositiveLSPolarity, "InvertPositiveLSPolarity", 12, B, 0),
    ROW(LimitParam, invertNegativeLSPolarity, "InvertNegativeLSPolarity", 13, B, 0),
    ROW(LimitParam, lsDec, "LSDec", 120, F, 0),
    ROW(LimitParam, lsSlowDec, "LSSlowDec", 128, F, 0),
    ROW(LimitParam, softLimitType, "SoftLimitType", 88, E, 6),
    SUB(LimitParam, positiveSoftLimitType, "PositiveSoftLimitType", 92, softLimitType),
    SUB(LimitParam, negativeSoftLimitType, "NegativeSoftLimitType", 96, softLimitType),
    ROW(LimitParam, softLimitPositivePos, "SoftLimitPositivePos", 104, F, 0),
    ROW(LimitParam, softLimitNegativePos, "SoftLimitNegativePos", 112, F, 0),
    ROW(LimitParam, allLSDuringHoming, "AllLSDuringHoming", 136, B, 0),
    ROW(LimitParam, nearLSType, "NearLSType", 16, E, 6),
    SUB(LimitParam, nearPositiveLSType, "NearPositiveLSType", 20, nearLSType),
    SUB(LimitParam, nearNegativeLSType, "NearNegativeLSType", 24, nearLSType),
    ROW(LimitParam, invertNearPositiveLSPolarity, "InvertNearPositiveLSPolarity", 36, B, 0),
    ROW(LimitParam, nearPositiveLSByte, "NearPositiveLSByte", 28, I, 0),
    ROW(LimitParam, nearPositiveLSBit, "NearPositiveLSBit", 32, I, 0),
    ROW(LimitParam, invertNearNegativeLSPolarity, "InvertNearNegativeLSPolarity", 48, B, 0),
    ROW(LimitParam, nearNegativeLSByte, "NearNegativeLSByte", 40, I, 0),
    ROW(LimitParam, nearNegativeLSBit, "NearNegativeLSBit", 44, I, 0),
    ROW(LimitParam, externalLSType, "ExternalLSType", 52, E, 6),
    SUB(LimitParam, externalPositiveLSType, "ExternalPositiveLSType", 56, externalLSType),
    SUB(LimitParam, externalNegativeLSType, "ExternalNegativeLSType", 60, externalLSType),
    ROW(LimitParam, invertExternalPositiveLSPolarity, "InvertExternalPositiveLSPolarity", 72, B, 0),
    ROW(LimitParam, externalPositiveLSByte, "ExternalPositiveLSByte", 64, I, 0),
    ROW(LimitParam, externalPositiveLSBit, "ExternalPositiveLSBit", 68, I, 0),
    ROW(LimitParam, invertExternalNegativeLSPolarity, "InvertExternalNegativeLSPolarity", 84, B, 0),
    ROW(LimitParam, externalNegativeLSByte, "ExternalNegativeLSByte", 76, I, 0),
    ROW(LimitParam, externalNegativeLSBit, "ExternalNegativeLSBit", 80, I, 0),
    ROW(LimitParam, lsDirection, "LSDirection", 140, E, 1),
};

// The three flags at 24, 25 and 26 share one 8-byte slot before the double at 32. The last enum,
// at 92, ends at 96, the wire size given in kGroups.
const Field kMotion[] = {
    ROW(MotionParam, quickStopDec, "QuickStopDec", 0, F, 0),
    ROW(MotionParam, prohibitOvertravel, "ProhibitOvertravel", 8, E, 2),
    ROW(MotionParam, linearIntplOverrideType, "LinearIntplOverrideType", 12, E, 2),
    ROW(MotionParam, linearIntplOverrideSmoothPercent, "LinearIntplOverrideSmoothPercent", 16, U, 0),
    ROW(MotionParam, circularIntplOverrideType, "CircularIntplOverrideType", 20, E, 1),
    ROW(MotionParam, interruptedIntplUseQuickStop, "InterruptedIntplUseQuickStop", 24, B, 0),
    ROW(MotionParam, singleTurnReduceToHalfTurn, "SingleTurnReduceToHalfTurn", 25, B, 0),
    ROW(MotionParam, enableGlobalStartingVelocity, "EnableGlobalStartingVelocity", 26, B, 0),
    ROW(MotionParam, globalStartingVelocity, "GlobalStartingVelocity", 32, F, 0),
    ROW(MotionParam, enableGlobalEndVelocity, "EnableGlobalEndVelocity", 40, B, 0),
    ROW(MotionParam, globalEndVelocity, "GlobalEndVelocity", 48, F, 0),
    ROW(MotionParam, enableGlobalMinVelocity, "EnableGlobalMinVelocity", 56, B, 0),
    ROW(MotionParam, globalMinVelocity, "GlobalMinVelocity", 64, F, 0),
    ROW(MotionParam, enableGlobalMovingAverageProfileTimeMilliseconds,
        "EnableGlobalMovingAverageProfileTimeMilliseconds", 72, B, 0),
    ROW(MotionParam, globalMovingAverageProfileTimeMilliseconds,
        "GlobalMovingAverageProfileTimeMilliseconds", 80, F, 0),
    ROW(MotionParam, apiWaitUntilMotionStart, "APIWaitUntilMotionStart", 88, B, 0),
    ROW(MotionParam, linearIntplProfileCalcMode, "LinearIntplProfileCalcMode", 92, E, 2),
};

// FollowingErrorType is listed first but sits at wire 16, after the two doubles at 0 and 8.
const Field kAlarm[] = {
    ROW(AlarmParam, followingErrorType, "FollowingErrorType", 16, E, 1),
    ROW(AlarmParam, followingErrorStopped, "FollowingErrorStopped", 0, F, 0),
    ROW(AlarmParam, followingErrorMoving, "FollowingErrorMoving", 8, F, 0),
    ROW(AlarmParam, velocityFollowingErrorType, "VelFollowingErrorType", 56, E, 2),
    ROW(AlarmParam, velocityFollowingErrorStopped, "VelFollowingErrorStopped", 24, F, 0),
    ROW(AlarmParam, velocityFollowingErrorStoppedMilliseconds, "VelFollowingErrorStoppedMilliseconds", 32, F, 0),
    ROW(AlarmParam, velocityFollowingErrorMoving, "VelFollowingErrorMoving", 40, F, 0),
    ROW(AlarmParam, velocityFollowingErrorMovingMilliseconds, "VelFollowingErrorMovingMilliseconds", 48, F, 0),
    ROW(AlarmParam, servoOffDuringAmpAlarm, "ServoOffDuringAmpAlarm", 60, B, 0),
    ROW(AlarmParam, servoOnFollowingError, "ServoOnFollowingError", 64, I, 0),
};

// The MatchPos flag at 48 is the last value, so the 56-byte wire record ends in padding.
const Field kSync[] = {
    ROW(SyncParam, inSyncWidth, "InSyncWidth", 0, I, 0),
    ROW(SyncParam, syncGain, "SyncGain", 8, F, 0),
    ROW(SyncParam, syncCompensationMode, "SyncCompensationMode", 16, E, 2),
    ROW(SyncParam, masterDesyncType, "MasterDesyncType", 20, E, 3),
    ROW(SyncParam, masterDesyncDec, "MasterDesyncDec", 24, F, 0),
    ROW(SyncParam, slaveDesyncType, "SlaveDesyncType", 32, E, 2),
    ROW(SyncParam, slaveDesyncDec, "SlaveDesyncDec", 40, F, 0),
    ROW(SyncParam, matchPos, "MatchPos", 48, B, 0),
};

// Only the global fields are listed here; the per-axis flags starting at wire 2 go through
// kCollectFlag. TriggerFlightRecorderOnAmpAlarm at 130 is the last byte of the 131-byte block.
const Field kFlightRecorderGlobals[] = {
    ROW(FlightRecorderParam, enableFlightRecorder, "EnableFlightRecorder", 0, B, 0),
    ROW(FlightRecorderParam, flightRecorderTimeStamp, "FlightRecorderTimeStamp", 1, B, 0),
    ROW(FlightRecorderParam, triggerFlightRecorderOnAmpAlarm, "TriggerFlightRecorderOnAmpAlarm", 130, B, 0),
};

// The globals start at wire 1024, after the per-axis EStopDec doubles that are written from wire 0
// at 8 bytes each. The last enum, at 1064, ends at 1072, which is kEmergencyStopSize.
const Field kEmergencyStopGlobals[] = {
    ROW(EmergencyStopParam, enableEStopSignal, "EnableEStopSignal", 1024, B, 0),
    ROW(EmergencyStopParam, eStopSignalSource, "EStopSignalSource", 1028, E, 2),
    ROW(EmergencyStopParam, eStopSignalLevel, "EStopSignalLevel", 1032, E, 1),
    ROW(EmergencyStopParam, invertEStopSignalPolarity, "InvertEStopSignalPolarity", 1036, B, 0),
    ROW(EmergencyStopParam, eStopSignalByteAddress, "EStopSignalByteAddress", 1040, U, 0),
    ROW(EmergencyStopParam, eStopSignalBitAddress, "EStopSignalBitAddress", 1044, Kind::U8, 0),
    ROW(EmergencyStopParam, enableEStopStatusSignal, "EnableEStopStatusSignal", 1045, B, 0),
    ROW(EmergencyStopParam, eStopStatusSignalDestination, "EStopStatusSignalDestination", 1048, E, 1),
    ROW(EmergencyStopParam, invertEStopStatusSignalPolarity, "InvertEStopStatusSignalPolarity", 1052, B, 0),
    ROW(EmergencyStopParam, eStopStatusSignalByteAddress, "EStopStatusSignalByteAddress", 1056, U, 0),
    ROW(EmergencyStopParam, eStopStatusSignalBitAddress, "EStopStatusSignalBitAddress", 1060, Kind::U8, 0),
    ROW(EmergencyStopParam, eStopLevel1Type, "EStopLevel1Type", 1064, E, 1),
};

// AXIS records three offsets: the native offset of the whole array in AxisParam, the offset of the
// array in the full image, and the offset of one axis's value in a slice.
#define AXIS(field, name, image, slice, kind, max) \
    AxisField{name, static_cast<uint16_t>(offsetof(C::AxisParam, field)), image, slice, kind, max}

// In the image each field is a packed array, so the next field starts one array later. The 4-byte
// AxisCommandMode array ends at 512 = 4 × 128, and the 8-byte GearRatioNumerator array ends at 512
// + 1024 = 1536. Slice offsets keep 8-byte values on multiples of 8; for example, the U32 at 28 is
// followed by a double at 32.
const AxisField kAxisFields[] = {
    AXIS(axisCommandMode, "AxisCommandMode", 0, 0, E, 2),
    AXIS(gearRatioNumerator, "AxisGearRatioNumerator", 512, 8, F, 0),
    AXIS(gearRatioDenominator, "AxisGearRatioDenominator", 1536, 16, F, 0),
    AXIS(singleTurnMode, "SingleTurnMode", 2560, 24, B, 0),
    AXIS(singleTurnEncoderCount, "SingleTurnEncoderCount", 2688, 28, U, 0),
    AXIS(maxTrqLimit, "MaxTrqLimit", 3200, 32, F, 0),
    AXIS(negativeTrqLimit, "NegativeTrqLimit", 4224, 40, F, 0),
    AXIS(positiveTrqLimit, "PositiveTrqLimit", 5248, 48, F, 0),
    AXIS(axisUnit, "AxisUnit", 6272, 56, F, 0),
    AXIS(velocityFeedforwardGain, "VelocityFeedforwardGain", 7296, 64, F, 0),
    AXIS(axisPolarity, "AxisPolarity", 8320, 72, Kind::I8, 0),
    AXIS(maxMotorSpeed, "MaxMotorSpeed", 8448, 80, F, 0),
    AXIS(absoluteEncoderMode, "AbsoluteEncoderMode", 9472, 88, B, 0),
    AXIS(absoluteEncoderHomeOffset, "AbsoluteEncoderHomeOffset", 9600, 96, F, 0),
    AXIS(encoderRangeMode, "EncoderRangeMode", 10624, 104, B, 0),
    AXIS(encoderRangeLow, "EncoderRangeLow", 10752, 108, I, 0),
    AXIS(encoderRangeHigh, "EncoderRangeHigh", 11264, 112, I, 0),
};

// GROUP takes count from the table's length, so rows can be added without editing a count. It also
// stores the native array offset in SystemParam and sizeof the native record, which GroupRecord
// uses as the stride between axes. bytes is the wire stride, which may differ from the native
// stride.
#define GROUP(Rec, member, name, table, bytes, image, slice)                                   \
    Group{name, table, std::size(table), bytes, image, slice, offsetof(C::SystemParam, member), \
          sizeof(C::Rec)}

// Each image base is the running sum of the earlier groups' wire sizes times 128, e.g. 9216 = 72 ×
// 128 and 34816 = 9216 + 200 × 128. Slice bases are running sums of single records: 0, 72, 272,
// 416, 512, 584, and 584 + 56 = 640 is kSliceCollectFlag. The order must match GroupIndex in the
// header.
const Group kGroups[kGroupCount] = {
    GROUP(FeedbackParam, feedbackParam, "FeedbackParam", kFeedback, 72, 0, 0),
    GROUP(HomeParam, homeParam, "HomeParam", kHome, 200, 9216, 72),
    GROUP(LimitParam, limitParam, "LimitParam", kLimit, 144, 34816, 272),
    GROUP(MotionParam, motionParam, "MotionParam", kMotion, 96, 53248, 416),
    GROUP(AlarmParam, alarmParam, "AlarmParam", kAlarm, 72, 65536, 512),
    GROUP(SyncParam, syncParam, "SyncParam", kSync, 56, 74752, 584),
};

// Reading the four bytes through memcpy accepts any alignment of p and avoids reading them through
// a pointer of another type.
int32_t Load32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// One value of a kind, native bytes -> wire bytes.
void PutKind(Kind kind, uint8_t max, const uint8_t* value, uint8_t* wire) {
    // Native values are read as they lie in host memory. The F64 and 32-bit kinds go out through
    // wire::StoreLE, while the byte kinds are written directly.
    switch (kind) {
    case Kind::F64: {
        double v;
        std::memcpy(&v, value, 8);
        wire::StoreLE<double>(wire, v);
        break;
    }
    case Kind::I32:
        wire::StoreLE<int32_t>(wire, Load32(value));
        break;
    case Kind::U32:
        // U32 uses the same signed load and then converts, which leaves the 32-bit pattern
        // unchanged.
        wire::StoreLE<uint32_t>(wire, static_cast<uint32_t>(Load32(value)));
        break;
    case Kind::Enum: {
        const int32_t v = Load32(value);
        // An enum outside 0..max is sent as 0. With HomeType's max of 20, a native 21 or -1 goes
        // out as 0, while 20 goes out unchanged.
        wire::StoreLE<int32_t>(wire, v >= 0 && v <= max ? v : 0);
        break;
    }
    case Kind::Flag:
        *wire = *value != 0 ? 1 : 0;
        break;
    // Byte kinds are copied as they are, with no range check.
    case Kind::I8:
    case Kind::U8:
        *wire = *value;
        break;
    }
}

}  // namespace

// Returns the six groups in file order. The count is the constant kGroupCount, so there is no
// out-parameter.
const Group* Groups() { return kGroups; }

// count receives the number of rows, 3 here. The per-axis flag kCollectFlag is not among them.
const Field* FlightRecorderGlobals(size_t* count) {
    *count = std::size(kFlightRecorderGlobals);
    return kFlightRecorderGlobals;
}

// count receives 12 rows. The per-axis kEStopDec is not among them.
const Field* EmergencyStopGlobals(size_t* count) {
    *count = std::size(kEmergencyStopGlobals);
    return kEmergencyStopGlobals;
}

// This row describes element 0 of the per-axis flag array. Because a flag is one byte, element i
// lies at native + i and at wire 2 + i.
const Field kCollectFlag =
    ROW(FlightRecorderParam, collectAxisFlightRecorderData, "CollectAxisFlightRecorderData", 2, B, 0);
// This row describes element 0 of the per-axis decelerations. Element i lies at native + 8 × i and
// at wire 8 × i.
const Field kEStopDec = ROW(EmergencyStopParam, eStopDec, "EStopDec", 0, F, 0);

// count receives the number of rows, 17 here.
const AxisField* AxisFields(size_t* count) {
    *count = std::size(kAxisFields);
    return kAxisFields;
}

// record and value are passed separately so that value can point at one element of an array field
// while the gate is still read relative to the record start.
void PutValue(const Field& f, const uint8_t* record, const uint8_t* value, uint8_t* wire) {
    // A gated sub-type is written only when its gate field holds 6. Otherwise the wire bytes are
    // not touched, so they are zero only if the caller zeroed the buffer.
    if (f.gate != kNoGate && Load32(record + f.gate) != 6) return;  // left zero
    PutKind(f.kind, f.max, value, wire);
}

// This is the reverse of PutKind. It takes a kind and max rather than a Field, so reading applies
// no gate: a sub-type is stored whatever its group type.
void GetValue(Kind kind, uint8_t max, const uint8_t* wire, uint8_t* value) {
    switch (kind) {
    case Kind::F64: {
        const double v = wire::LoadLE<double>(wire);
        std::memcpy(value, &v, 8);
        break;
    }
    case Kind::I32:
    case Kind::U32: {
        // I32 and U32 share the signed load, and the four bytes are stored unchanged either way.
        const int32_t v = wire::LoadLE<int32_t>(wire);
        std::memcpy(value, &v, 4);
        break;
    }
    case Kind::Enum: {
        int32_t v = wire::LoadLE<int32_t>(wire);
        // This is the same clamp as on the way out: a wire 7 for a field with max 6 is stored as
        // 0.
        if (v < 0 || v > max) v = 0;
        std::memcpy(value, &v, 4);
        break;
    }
    case Kind::Flag:
        *value = *wire != 0 ? 1 : 0;
        break;
    case Kind::I8:
    case Kind::U8:
        *value = *wire;
        break;
    }
}

// Each row's value is taken at record + native and written at wire + the row's wire offset. The
// record start is passed along so PutValue can read the gate.
void PutRecord(const Group& g, const void* record, uint8_t* wire) {
    const auto* r = static_cast<const uint8_t*>(record);
    for (size_t k = 0; k < g.count; ++k) PutValue(g.fields[k], r, r + g.fields[k].native, wire + g.fields[k].wire);
}

// Each row is read from its wire offset into the native record. Native bytes that no row covers
// keep their previous contents.
void GetRecord(const Group& g, const uint8_t* wire, void* record) {
    auto* r = static_cast<uint8_t*>(record);
    for (size_t k = 0; k < g.count; ++k)
        GetValue(g.fields[k].kind, g.fields[k].max, wire + g.fields[k].wire, r + g.fields[k].native);
}

// The globals come first, then one flag per axis, reusing kCollectFlag with both offsets shifted
// by i. For example, axis 5 is read at native + 5 and written at wire 7.
void PutFlightRecorder(const Config::FlightRecorderParam& p, uint8_t* wire) {
    const auto* r = reinterpret_cast<const uint8_t*>(&p);
    for (const Field& f : kFlightRecorderGlobals) PutValue(f, r, r + f.native, wire + f.wire);
    for (size_t i = 0; i < Config::kAxes; ++i)
        PutValue(kCollectFlag, r, r + kCollectFlag.native + i, wire + kCollectFlag.wire + i);
}

// The per-axis flags are read as Kind::Flag with max 0, which matches kCollectFlag's own kind.
void GetFlightRecorder(const uint8_t* wire, Config::FlightRecorderParam* p) {
    auto* r = reinterpret_cast<uint8_t*>(p);
    for (const Field& f : kFlightRecorderGlobals) GetValue(f.kind, f.max, wire + f.wire, r + f.native);
    for (size_t i = 0; i < Config::kAxes; ++i)
        GetValue(Kind::Flag, 0, wire + kCollectFlag.wire + i, r + kCollectFlag.native + i);
}

// Axis i's deceleration goes to wire 8 × i, which equals kEStopDec.wire + 8 × i because that
// offset is 0. For example, axis 3 lands at wire 24.
void PutEmergencyStop(const Config::EmergencyStopParam& p, uint8_t* wire) {
    const auto* r = reinterpret_cast<const uint8_t*>(&p);
    for (const Field& f : kEmergencyStopGlobals) PutValue(f, r, r + f.native, wire + f.wire);
    for (size_t i = 0; i < Config::kAxes; ++i)
        PutValue(kEStopDec, r, r + kEStopDec.native + 8 * i, wire + 8 * i);
}

// The globals are read first, then each axis's double from wire 8 × i into native + 8 × i.
void GetEmergencyStop(const uint8_t* wire, Config::EmergencyStopParam* p) {
    auto* r = reinterpret_cast<uint8_t*>(p);
    for (const Field& f : kEmergencyStopGlobals) GetValue(f.kind, f.max, wire + f.wire, r + f.native);
    for (size_t i = 0; i < Config::kAxes; ++i)
        GetValue(Kind::F64, 0, wire + 8 * i, r + kEStopDec.native + 8 * i);
}

// Each group is written as a packed array of per-axis records starting at its imageBase, striding
// by the wire size g.size. On the native side GroupRecord strides by nativeSize. For example,
// HomeParam of axis 3 goes to 9216 + 3 × 200 = 9816.
void PutSystem(const Config::SystemParam& p, uint8_t* image) {
    for (const Group& g : kGroups)
        for (size_t i = 0; i < Config::kAxes; ++i)
            PutRecord(g, GroupRecord(g, &p, i), image + g.imageBase + i * g.size);
    // The flight-recorder block ends at 81920 + 131 = 82051. The bytes up to 82056 are not written
    // here.
    PutFlightRecorder(p.flightRecorderParam, image + kFlightRecorderBase);
    // The emergency-stop block runs from 82056 to 82056 + 1072 = 83128, which is kSystemImageSize.
    PutEmergencyStop(p.emergencyStopParam, image + kEmergencyStopBase);
}

// This mirrors PutSystem with the same offsets. The unused bytes between 82051 and 82056 are never
// read.
void GetSystem(const uint8_t* image, Config::SystemParam* p) {
    for (const Group& g : kGroups)
        for (size_t i = 0; i < Config::kAxes; ++i)
            GetRecord(g, image + g.imageBase + i * g.size, GroupRecord(g, p, i));
    GetFlightRecorder(image + kFlightRecorderBase, &p->flightRecorderParam);
    GetEmergencyStop(image + kEmergencyStopBase, &p->emergencyStopParam);
}

// A slice holds one axis: each group record at its sliceBase, then that axis's collect flag at 640
// and its deceleration at 648, ending at 656 = kSystemSliceSize. No global field of either block
// goes into a slice.
void PutSystemSlice(const Config::SystemParam& p, size_t axis, uint8_t* slice) {
    for (const Group& g : kGroups) PutRecord(g, GroupRecord(g, &p, axis), slice + g.sliceBase);
    const auto* fr = reinterpret_cast<const uint8_t*>(&p.flightRecorderParam);
    // fr is the block start, for the gate check. native + axis picks this axis's flag.
    PutValue(kCollectFlag, fr, fr + kCollectFlag.native + axis, slice + kSliceCollectFlag);
    const auto* es = reinterpret_cast<const uint8_t*>(&p.emergencyStopParam);
    // es is the block start. native + 8 × axis picks this axis's double.
    PutValue(kEStopDec, es, es + kEStopDec.native + 8 * axis, slice + kSliceEStopDec);
}

// Only the given axis's records, flag and deceleration in p are overwritten; all other values in p
// are left unchanged.
void GetSystemSlice(const uint8_t* slice, size_t axis, Config::SystemParam* p) {
    for (const Group& g : kGroups) GetRecord(g, slice + g.sliceBase, GroupRecord(g, p, axis));
    auto* fr = reinterpret_cast<uint8_t*>(&p->flightRecorderParam);
    GetValue(Kind::Flag, 0, slice + kSliceCollectFlag, fr + kCollectFlag.native + axis);
    auto* es = reinterpret_cast<uint8_t*>(&p->emergencyStopParam);
    GetValue(Kind::F64, 0, slice + kSliceEStopDec, es + kEStopDec.native + 8 * axis);
}

// Both layouts store each field as a packed array of n-byte elements with the same stride, so
// element i sits at native + n × i and at image + n × i. For example, maxTrqLimit of axis 2 goes
// to 3200 + 16 = 3216. Axis fields have no gate, so PutKind is called directly.
void PutAxis(const Config::AxisParam& p, uint8_t* image) {
    const auto* r = reinterpret_cast<const uint8_t*>(&p);
    for (const AxisField& f : kAxisFields) {
        // n must equal the element size of the native array, e.g. 1 for the I8 AxisPolarity and 8
        // for an F64.
        const size_t n = kKindSize(f.kind);
        for (size_t i = 0; i < Config::kAxes; ++i)
            PutKind(f.kind, f.max, r + f.native + n * i, image + f.image + n * i);
    }
}

// This mirrors PutAxis: each field's element i is read from image + n × i into native + n × i.
void GetAxis(const uint8_t* image, Config::AxisParam* p) {
    auto* r = reinterpret_cast<uint8_t*>(p);
    for (const AxisField& f : kAxisFields) {
        const size_t n = kKindSize(f.kind);
        for (size_t i = 0; i < Config::kAxes; ++i)
            GetValue(f.kind, f.max, image + f.image + n * i, r + f.native + n * i);
    }
}

// The slice holds one value per field. This axis's element is read at native + n × axis and
// written at the field's fixed slice offset.
void PutAxisSlice(const Config::AxisParam& p, size_t axis, uint8_t* slice) {
    const auto* r = reinterpret_cast<const uint8_t*>(&p);
    for (const AxisField& f : kAxisFields)
        PutKind(f.kind, f.max, r + f.native + kKindSize(f.kind) * axis, slice + f.slice);
}

// Only this axis's element of each array in p changes.
void GetAxisSlice(const uint8_t* slice, size_t axis, Config::AxisParam* p) {
    auto* r = reinterpret_cast<uint8_t*>(p);
    for (const AxisField& f : kAxisFields)
        GetValue(f.kind, f.max, slice + f.slice, r + f.native + kKindSize(f.kind) * axis);
}

}  // namespace zyraApi::coremotion::params

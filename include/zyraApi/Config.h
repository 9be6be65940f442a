// Axis and system parameters of module 10 and the XML parameter file.
// Member object `config` of CoreMotion.
//
// Parameters travel as whole records; a setter can return, in a second
// record of the same type, the engine's report of the values it refused.
// One-byte flags are held as bytes (uint8_t): a parameter file may give them
// any value of a byte, and a byte holds it without undefined behaviour.
#ifndef ZYRA_NATIVE_CONFIG_H
#define ZYRA_NATIVE_CONFIG_H

#include <cstdint>

#include "zyraApi/AxisSelection.h"
#include "zyraApi/CommonEnums.h"
#include "zyraApi/CoreMotionEnums.h"

namespace zyraApi {

// Only a pointer to CoreMotion is stored below, so the incomplete type declared here is enough and
// this header need not include CoreMotion.h.
class CoreMotion;

// Each call passes whole parameter records by pointer. Config keeps no parameter values of its
// own, only the pointer to its CoreMotion. It cannot be copied, so it stays tied to the CoreMotion
// it was built with.
class Config {
public:
    using VelocityMonitorSource = Config_VelocityMonitorSource;
    using HomeType = Config_HomeType;
    using HomeDirection = Config_HomeDirection;
    using LimitSwitchType = Config_LimitSwitchType;
    using LimitSwitchDirection = Config_LimitSwitchDirection;
    using ProhibitOvertravelType = Config_ProhibitOvertravelType;
    using LinearIntplOverrideType = Config_LinearIntplOverrideType;
    using CircularIntplOverrideType = Config_CircularIntplOverrideType;
    using LinearIntplProfileCalcMode = Config_LinearIntplProfileCalcMode;
    using FollowingErrorAlarmType = Config_FollowingErrorAlarmType;
    using VelocityFollowingErrorAlarmType = Config_VelocityFollowingErrorAlarmType;
    using SyncCompensationMode = Config_SyncCompensationMode;
    using MasterDesyncType = Config_MasterDesyncType;
    using SlaveDesyncType = Config_SlaveDesyncType;
    using EStopSignalSource = Config_EStopSignalSource;
    using EStopStatusSignalDestination = Config_EStopStatusSignalDestination;
    using EStopLevel1Type = Config_EStopLevel1Type;

    // Length of every per-axis array in these records, covering the axis numbers 0..127 that
    // AxisSelection allows. An array is indexed by the axis number itself, so axis 7 is entry 7.
    static constexpr int kAxes = 128;

    // Settings of one axis. SystemParam keeps one per axis in feedbackParam, and SetFeedbackParam
    // sends a single record for the axis it is given.
    struct FeedbackParam {
        // Five separate in-position widths, all zero in a freshly built record.
        double inPosWidth = 0, inPosWidth2 = 0, inPosWidth3 = 0, inPosWidth4 = 0, inPosWidth5 = 0;  // [unit]
        VelocityMonitorSource::T velocityMonitorSource = VelocityMonitorSource::UseVelocityFeedback;
        double posSetWidth = 0;                // [unit]
        double delayedPosSetWidth = 0;         // [unit]
        double delayedPosSetMilliseconds = 0;  // [ms]
    };

    // Homing settings of one axis. The setter takes the record whole, so a field left at its
    // default zero is sent as zero. To change one field, read the record with GetHomeParam, edit
    // that field and send the record back.
    struct HomeParam {
        HomeType::T homeType = HomeType::CurrentPos;
        HomeDirection::T homeDirection = HomeDirection::Positive;
        double homingVelocitySlow = 0, homingVelocitySlowAcc = 0, homingVelocitySlowDec = 0;
        double homingVelocityFast = 0, homingVelocityFastAcc = 0, homingVelocityFastDec = 0;
        double homingReverseDistance = 0;
        double homeShiftVelocity = 0, homeShiftAcc = 0, homeShiftDec = 0, homeShiftDistance = 0;
        uint8_t invertHSPolarity = 0;
        uint32_t multipleZPulse = 0;
        uint8_t roundPosCmdAfterHoming = 0;
        uint8_t pauseMode = 0;
        double maxHSOnAtStartReverseDistance = 0;
        double maxLSReverseDistance = 0;
        uint32_t zPulseDistanceCheck = 0;
        double homePosition = 0;
        uint8_t gantryHomingUseSlaveHS = 0, gantryHomingUseSlaveLS = 0, gantryHomingUseSlaveZPulse = 0;
        uint8_t gantryHomingUseSlaveTouchProbe = 0, gantryHomingUseSlaveMechanicalEnd = 0;
        uint8_t gantryHomingRetainSyncOffset = 0, immediateStopAtLS = 0;
        double mechanicalEndDetectionPosDiff = 0;
        double mechanicalEndDetectionTimeMilliseconds = 0;
        uint8_t mechanicalEndDetectionIgnoreLS = 0;
        double mechanicalEndDetectionFirstTorqueLimit = 0;
        double mechanicalEndDetectionSecondTorqueLimit = 0;
        uint8_t openLoopHoming = 0, clearHomeDoneOnServoOff = 0, clearHomeDoneOnCommStop = 0;
    };

    // Limit switch settings of one axis, in four groups: limit switches, near switches, external
    // switches and soft limits. Each group has a combined type plus a positive and a negative
    // type, all defaulting to LimitSwitchType::None.
    struct LimitParam {
        LimitSwitchType::T lsType = LimitSwitchType::None;
        LimitSwitchType::T positiveLSType = LimitSwitchType::None;
        LimitSwitchType::T negativeLSType = LimitSwitchType::None;
        uint8_t invertPositiveLSPolarity = 0, invertNegativeLSPolarity = 0;
        LimitSwitchType::T nearLSType = LimitSwitchType::None;
        LimitSwitchType::T nearPositiveLSType = LimitSwitchType::None;
        LimitSwitchType::T nearNegativeLSType = LimitSwitchType::None;
        // The near positive switch is located by a byte number and a bit number. The near
        // negative, external positive and external negative switches below use the same byte and
        // bit pairs, each with its own polarity byte.
        int32_t nearPositiveLSByte = 0, nearPositiveLSBit = 0;
        uint8_t invertNearPositiveLSPolarity = 0;
        int32_t nearNegativeLSByte = 0, nearNegativeLSBit = 0;
        uint8_t invertNearNegativeLSPolarity = 0;
        LimitSwitchType::T externalLSType = LimitSwitchType::None;
        LimitSwitchType::T externalPositiveLSType = LimitSwitchType::None;
        LimitSwitchType::T externalNegativeLSType = LimitSwitchType::None;
        int32_t externalPositiveLSByte = 0, externalPositiveLSBit = 0;
        uint8_t invertExternalPositiveLSPolarity = 0;
        int32_t externalNegativeLSByte = 0, externalNegativeLSBit = 0;
        uint8_t invertExternalNegativeLSPolarity = 0;
        LimitSwitchType::T softLimitType = LimitSwitchType::None;
        LimitSwitchType::T positiveSoftLimitType = LimitSwitchType::None;
        LimitSwitchType::T negativeSoftLimitType = LimitSwitchType::None;
        double softLimitPositivePos = 0, softLimitNegativePos = 0;  // [unit]
        double lsDec = 0, lsSlowDec = 0;                            // [unit/s^2]
        uint8_t allLSDuringHoming = 0;
        LimitSwitchDirection::T lsDirection = LimitSwitchDirection::Normal;
    };

    // Motion settings of one axis. Each enableGlobal* byte sits next to the value it goes with, so
    // a flag and its value travel together in one SetMotionParam call.
    struct MotionParam {
        double quickStopDec = 0;  // [unit/s^2]
        ProhibitOvertravelType::T prohibitOvertravel = ProhibitOvertravelType::Disabled;
        LinearIntplOverrideType::T linearIntplOverrideType = LinearIntplOverrideType::Smoothing;
        uint32_t linearIntplOverrideSmoothPercent = 0;
        CircularIntplOverrideType::T circularIntplOverrideType = CircularIntplOverrideType::Blending;
        uint8_t interruptedIntplUseQuickStop = 0, singleTurnReduceToHalfTurn = 0;
        uint8_t enableGlobalStartingVelocity = 0;
        double globalStartingVelocity = 0;
        uint8_t enableGlobalEndVelocity = 0;
        double globalEndVelocity = 0;
        uint8_t enableGlobalMinVelocity = 0;
        double globalMinVelocity = 0;
        uint8_t enableGlobalMovingAverageProfileTimeMilliseconds = 0;
        double globalMovingAverageProfileTimeMilliseconds = 0;
        uint8_t apiWaitUntilMotionStart = 0;
        LinearIntplProfileCalcMode::T linearIntplProfileCalcMode = LinearIntplProfileCalcMode::AxisLimit;
    };

    // Alarm thresholds of one axis: following-error limits for the stopped and moving states, and
    // velocity following-error limits, each paired with a time in milliseconds.
    struct AlarmParam {
        double followingErrorStopped = 0, followingErrorMoving = 0;  // [unit]
        FollowingErrorAlarmType::T followingErrorType = FollowingErrorAlarmType::NoAction;
        double velocityFollowingErrorStopped = 0, velocityFollowingErrorStoppedMilliseconds = 0;
        double velocityFollowingErrorMoving = 0, velocityFollowingErrorMovingMilliseconds = 0;
        VelocityFollowingErrorAlarmType::T velocityFollowingErrorType = VelocityFollowingErrorAlarmType::NoAction;
        uint8_t servoOffDuringAmpAlarm = 0;
        int32_t servoOnFollowingError = 0;
    };

    // Synchronization settings of one axis. The master and slave desync types each come with a
    // deceleration of their own.
    struct SyncParam {
        int32_t inSyncWidth = 0;
        double syncGain = 0;
        SyncCompensationMode::T syncCompensationMode = SyncCompensationMode::None;
        MasterDesyncType::T masterDesyncType = MasterDesyncType::NoAction;
        double masterDesyncDec = 0;
        SlaveDesyncType::T slaveDesyncType = SlaveDesyncType::NoAction;
        double slaveDesyncDec = 0;
        uint8_t matchPos = 0;
    };

    // One record for the whole system rather than one per axis. It sits once in SystemParam and
    // also travels alone through SetFlightRecorderParam and GetFlightRecorderParam.
    struct FlightRecorderParam {
        uint8_t enableFlightRecorder = 0;
        uint8_t flightRecorderTimeStamp = 0;
        // One byte per axis, indexed by axis number.
        uint8_t collectAxisFlightRecorderData[kAxes] = {};
        uint8_t triggerFlightRecorderOnAmpAlarm = 0;
    };

    // Also system-wide, with only the decelerations kept per axis. It travels inside SystemParam,
    // or alone through SetEmergencyStopParam and GetEmergencyStopParam.
    struct EmergencyStopParam {
        double eStopDec[kAxes] = {};  // [unit/s^2]
        uint8_t enableEStopSignal = 0;
        EStopSignalSource::T eStopSignalSource = EStopSignalSource::Input;
        // Same EStopLevel type that CoreMotion::ExecEStop takes.
        EStopLevel::T eStopSignalLevel = EStopLevel::Final;
        uint8_t invertEStopSignalPolarity = 0;
        // The input signal is located by a 32-bit byte address and an 8-bit bit address. The
        // status signal below uses the same pair of fields.
        uint32_t eStopSignalByteAddress = 0;
        uint8_t eStopSignalBitAddress = 0;
        uint8_t enableEStopStatusSignal = 0;
        EStopStatusSignalDestination::T eStopStatusSignalDestination = EStopStatusSignalDestination::Output;
        uint8_t invertEStopStatusSignalPolarity = 0;
        uint32_t eStopStatusSignalByteAddress = 0;
        uint8_t eStopStatusSignalBitAddress = 0;
        EStopLevel1Type::T eStopLevel1Type = EStopLevel1Type::Dec;
    };

    // Laid out the other way round from SystemParam: one array per setting, each indexed by axis
    // number. One axis's values are therefore spread over every array, e.g. axisUnit[3] and
    // maxMotorSpeed[3] for axis 3.
    struct AxisParam {
        // Zero-initialized, so every axis starts at AxisCommandMode value 0. This is the same type
        // that AxisControl::SetAxisCommandMode takes.
        AxisCommandMode::T axisCommandMode[kAxes] = {};
        double gearRatioNumerator[kAxes] = {};
        double gearRatioDenominator[kAxes] = {};
        uint8_t singleTurnMode[kAxes] = {};
        uint32_t singleTurnEncoderCount[kAxes] = {};
        double maxTrqLimit[kAxes] = {};
        double negativeTrqLimit[kAxes] = {};
        double positiveTrqLimit[kAxes] = {};
        double axisUnit[kAxes] = {};
        double velocityFeedforwardGain[kAxes] = {};
        // Held as a signed byte, while SetAxisPolarity and GetAxisPolarity pass an int32_t.
        int8_t axisPolarity[kAxes] = {};
        double maxMotorSpeed[kAxes] = {};
        uint8_t absoluteEncoderMode[kAxes] = {};
        double absoluteEncoderHomeOffset[kAxes] = {};
        uint8_t encoderRangeMode[kAxes] = {};
        // Low and high bounds of the encoder range, next to encoderRangeMode above.
        int32_t encoderRangeLow[kAxes] = {};
        int32_t encoderRangeHigh[kAxes] = {};
    };

    // The per-axis groups hold kAxes records each, and the two system-wide records appear once.
    // With six arrays of 128 records, one SystemParam runs to many kilobytes, so a local instance
    // takes a large share of the stack.
    struct SystemParam {
        FeedbackParam feedbackParam[kAxes];
        HomeParam homeParam[kAxes];
        LimitParam limitParam[kAxes];
        MotionParam motionParam[kAxes];
        AlarmParam alarmParam[kAxes];
        SyncParam syncParam[kAxes];
        FlightRecorderParam flightRecorderParam;
        EmergencyStopParam emergencyStopParam;
    };

    // Keeps the pointer without owning it, so the CoreMotion must outlive this object.
    explicit Config(CoreMotion* core) : core_(core) {}
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    bool IsDeviceValid();

    // Group records of one axis (44-55). error may be null.
    int32_t SetFeedbackParam(int32_t axis, const FeedbackParam* param, FeedbackParam* error = nullptr);
    int32_t SetHomeParam(int32_t axis, const HomeParam* param, HomeParam* error = nullptr);
    int32_t SetLimitParam(int32_t axis, const LimitParam* param, LimitParam* error = nullptr);
    int32_t SetMotionParam(int32_t axis, const MotionParam* param, MotionParam* error = nullptr);
    int32_t SetAlarmParam(int32_t axis, const AlarmParam* param, AlarmParam* error = nullptr);
    int32_t SetSyncParam(int32_t axis, const SyncParam* param, SyncParam* error = nullptr);
    // Each getter fills the whole record of one axis. Together with the matching setter, it gives
    // the read, edit and write cycle needed to change single fields.
    int32_t GetFeedbackParam(int32_t axis, FeedbackParam* param);
    int32_t GetHomeParam(int32_t axis, HomeParam* param);
    int32_t GetLimitParam(int32_t axis, LimitParam* param);
    int32_t GetMotionParam(int32_t axis, MotionParam* param);
    int32_t GetAlarmParam(int32_t axis, AlarmParam* param);
    int32_t GetSyncParam(int32_t axis, SyncParam* param);

    // Whole records, and one axis's slice of them.
    int32_t SetParam(const SystemParam* param, SystemParam* error = nullptr);
    // Takes a full SystemParam but uses one axis's slice of it. For axis 5 that is the entries at
    // index 5, such as feedbackParam[5] and homeParam[5]. The error record, when given, is a full
    // SystemParam too.
    int32_t SetParam(int32_t axis, const SystemParam* param, SystemParam* error = nullptr);
    int32_t GetParam(SystemParam* param);
    int32_t GetParam(int32_t axis, SystemParam* param);
    int32_t SetAxisParam(const AxisParam* param, AxisParam* error = nullptr);
    // Same slice rule over AxisParam's arrays. For axis 5 these are axisUnit[5],
    // gearRatioNumerator[5] and the other entries at index 5.
    int32_t SetAxisParam(int32_t axis, const AxisParam* param, AxisParam* error = nullptr);
    int32_t GetAxisParam(AxisParam* param);
    int32_t GetAxisParam(int32_t axis, AxisParam* param);
    int32_t GetDefaultParam(SystemParam* param);
    int32_t GetDefaultAxisParam(AxisParam* param);

    // The flight recorder and emergency stop records travel alone here, outside SystemParam, with
    // the same optional error record as the other setters.
    int32_t SetFlightRecorderParam(const FlightRecorderParam* param, FlightRecorderParam* error = nullptr);
    int32_t GetFlightRecorderParam(FlightRecorderParam* param);
    int32_t SetFlightRecorderPath(const char* path);
    int32_t SetEmergencyStopParam(const EmergencyStopParam* param, EmergencyStopParam* error = nullptr);
    int32_t GetEmergencyStopParam(EmergencyStopParam* param);

    // Single axis settings (26-42).
    int32_t SetGearRatio(int32_t axis, double numerator, double denominator);
    // Each single setting comes as a setter and getter pair for one axis. The getters return
    // through pointers, and the gear ratio comes back as a separate numerator and denominator.
    int32_t GetGearRatio(int32_t axis, double* numerator, double* denominator);
    int32_t SetSingleTurn(int32_t axis, bool enable, uint32_t encoderCount);
    int32_t GetSingleTurn(int32_t axis, bool* enable, uint32_t* encoderCount);
    int32_t SetMovingAverageProfileTime(int32_t axis, double milliseconds);
    int32_t GetMovingAverageProfileTime(int32_t axis, double* milliseconds);
    int32_t SetAxisUnit(int32_t axis, double unit);
    int32_t GetAxisUnit(int32_t axis, double* unit);
    int32_t SetVelocityFeedforwardGain(int32_t axis, double gain);
    int32_t GetVelocityFeedforwardGain(int32_t axis, double* gain);
    int32_t SetAxisPolarity(int32_t axis, int32_t polarity);
    int32_t GetAxisPolarity(int32_t axis, int32_t* polarity);
    int32_t SetAbsoluteEncoderMode(int32_t axis, bool enable);
    int32_t GetAbsoluteEncoderMode(int32_t axis, bool* enable);
    int32_t SetAbsoluteEncoderHomeOffset(int32_t axis, double offset);
    int32_t GetAbsoluteEncoderHomeOffset(int32_t axis, double* offset);

    // The XML parameter file (no device needed, except the two *All forms).
    int32_t Export(const char* path, const AxisParam* axisParam);
    // The Export overloads write an AxisParam, a SystemParam or both, and each has a form that
    // also takes an axis number.
    int32_t Export(const char* path, const AxisParam* axisParam, int32_t axis);
    int32_t Export(const char* path, const SystemParam* systemParam);
    int32_t Export(const char* path, const SystemParam* systemParam, int32_t axis);
    int32_t Export(const char* path, const SystemParam* systemParam, const AxisParam* axisParam);
    int32_t Export(const char* path, const SystemParam* systemParam, const AxisParam* axisParam,
                   int32_t axis);
    // Import mirrors Export and fills the records passed in. Its axis forms also take an
    // AxisSelection named also.
    int32_t Import(const char* path, AxisParam* axisParam);
    int32_t Import(const char* path, AxisParam* axisParam, int32_t axis, const AxisSelection* also);
    int32_t Import(const char* path, SystemParam* systemParam);
    int32_t Import(const char* path, SystemParam* systemParam, int32_t axis, const AxisSelection* also);
    int32_t Import(const char* path, SystemParam* systemParam, AxisParam* axisParam);
    int32_t Import(const char* path, SystemParam* systemParam, AxisParam* axisParam, int32_t axis,
                   const AxisSelection* also);
    int32_t GetAndExportAll(const char* path);
    // Both error records default to null, as in the setters, and have the types of the two records
    // the file holds.
    int32_t ImportAndSetAll(const char* path, SystemParam* systemError = nullptr,
                            AxisParam* axisError = nullptr);

private:
    // The only state of a Config, set once by the constructor and not owned.
    CoreMotion* core_;
};

}  // namespace zyraApi

#endif

// The status of the core-motion module: the engine's cycle and one record per
// axis, as CoreMotion::GetStatus assembles it from the two images the engine
// publishes.
#ifndef ZYRA_NATIVE_COREMOTIONSTATUS_H
#define ZYRA_NATIVE_COREMOTIONSTATUS_H

#include <cstdint>

#include "zyraApi/CommonEnums.h"
#include "zyraApi/CoreMotionEnums.h"

namespace zyraApi {

// Position corrections applied by the compensation module [unit].
struct AxisCompensation {
    double pitchErrorCompensation = 0;
    double pitchErrorCompensation2D = 0;
    double backlashCompensation = 0;
    double totalPosCompensation = 0;
};

// What the drive of an axis supports.
struct AxisSupportedFunction {
    // Pairs with the matching status value; for example, trqFeedbackSupport tells whether the
    // drive offers the feedback behind actualTorque.
    bool posFeedbackSupport = false;
    bool posCommandSupport = false;
    bool velocityFeedbackSupport = false;
    bool velocityCommandSupport = false;
    bool velocityOffsetSupport = false;
    bool trqFeedbackSupport = false;
    bool trqCommandSupport = false;
    bool maxTrqLimitSupport = false;
    bool positiveTrqLimitSupport = false;
    bool negativeTrqLimitSupport = false;
    bool maxMotorSpeedSupport = false;
};

// Positions in user units, velocities [unit/s], torques [%], times [ms].
struct CoreMotionAxisStatus {
    bool servoOn = false;
    bool servoOffline = false;  // the drive does not communicate: the rest reads 0
    bool ampAlarm = false;
    int32_t ampAlarmCode = 0;
    int32_t masterAxis = 0;
    int32_t secondMasterAxis = 0;
    double posCmd = 0;
    double actualPos = 0;
    double compPosCmd = 0;
    double compActualPos = 0;
    double syncPosCmd = 0;
    double syncActualPos = 0;
    // encoderCommand and encoderFeedback are 32-bit counts. accumulatedEncoderFeedback is 64-bit,
    // so it can go past 2147483647, the largest value encoderFeedback can hold.
    int32_t encoderCommand = 0;
    int32_t encoderFeedback = 0;
    int64_t accumulatedEncoderFeedback = 0;
    double velocityCmd = 0;
    double actualVelocity = 0;
    double velocityLag = 0;
    double torqueCmd = 0;
    double actualTorque = 0;
    double actualFollowingError = 0;
    AxisCompensation compensation;
    AxisSupportedFunction axisSupportedFunction;
    // Enums here. The log record CoreMotionAxisLogOutput carries opState, detailOpState and the
    // command modes as plain int32_t.
    OperationState::T opState = OperationState::Idle;
    DetailOperationState::T detailOpState = DetailOperationState::Idle;
    AxisCommandMode::T axisCommandMode = AxisCommandMode::Position;
    AxisCommandMode::T axisCommandModeFeedback = AxisCommandMode::Position;
    AxisSyncMode::T axisSyncMode = AxisSyncMode::NoSync;
    double syncOffset = 0;
    double syncPhaseOffset = 0;
    double syncGearRatio = 0;
    // Profile times are in milliseconds and profile distances and target position in user units,
    // as the unit note above the struct gives.
    double profileTotalMilliseconds = 0;
    double profileAccMilliseconds = 0;
    double profileCruiseMilliseconds = 0;
    double profileDecMilliseconds = 0;
    double profileRemainingMilliseconds = 0;
    double profileCompletedMilliseconds = 0;
    double profileTargetPos = 0;
    double profileTotalDistance = 0;
    double profileRemainingDistance = 0;
    double profileCompletedDistance = 0;
    double intplVelocity = 0;
    int32_t intplSegment = 0;
    bool followingErrorAlarm = false;
    bool commandReady = false;
    bool waitingForTrigger = false;
    bool motionPaused = false;
    bool motionComplete = false;
    bool execSuperimposedMotion = false;
    double cmdAcc = 0;
    bool accFlag = false;
    bool decFlag = false;
    bool inPos = false;
    bool inPos2 = false;
    bool inPos3 = false;
    bool inPos4 = false;
    bool inPos5 = false;
    bool cmdDistributionEnd = false;
    bool posSet = false;
    bool delayedPosSet = false;
    // Counts the gap between two flags, not a time. Multiply by the interrupt's
    // cycleTimeMilliseconds to get milliseconds.
    uint32_t cmdDistributionEndDelayedPosSetDiff = 0;  // [cycles]
    bool positiveLS = false;
    bool negativeLS = false;
    bool nearPositiveLS = false;
    bool nearNegativeLS = false;
    bool externalPositiveLS = false;
    bool externalNegativeLS = false;
    bool positiveSoftLimit = false;
    bool negativeSoftLimit = false;
    // An enum here, but int32_t homeState in the log output. homeError has no counterpart in the
    // log options.
    HomeState::T homeState = HomeState::Idle;
    HomeError::T homeError = HomeError::NoError;
    double homeOffset = 0;
    bool homeSwitch = false;
    bool homeDone = false;
    bool homePaused = false;
    bool cmdPosToFbPosFlag = false;
    uint32_t singleTurnCounter = 0;
    double userOffset = 0;
    double userOffsetPosCmd = 0;
    double userOffsetActualPos = 0;
    double userVelocityOffset = 0;
    double userTorqueOffset = 0;
    // Min, max and average triples for position, velocity and torque, in user units, unit/s and
    // percent.
    double vibrationPosMin = 0;
    double vibrationPosMax = 0;
    double vibrationPosAvg = 0;
    double vibrationVelMin = 0;
    double vibrationVelMax = 0;
    double vibrationVelAvg = 0;
    double vibrationTrqMin = 0;
    double vibrationTrqMax = 0;
    double vibrationTrqAvg = 0;
};

struct CoreMotionStatus {
    // Defaults to Idle until CoreMotion::GetStatus fills the record from the engine's images.
    EngineState::T engineState = EngineState::Idle;
    // Only entries 0..numOfInterrupts-1 of cycleTimeMilliseconds and cycleCounter belong to
    // running interrupts. With 2 interrupts, indices 0 and 1.
    int32_t numOfInterrupts = 0;                                 // at most maxInterrupts
    double cycleTimeMilliseconds[constants::maxInterrupts] = {};  // per interrupt [ms]
    // 64-bit cycle count per interrupt, paired by index with cycleTimeMilliseconds.
    int64_t cycleCounter[constants::maxInterrupts] = {};
    bool emergencyStop = false;
    EStopLevel::T emergencyStopLevel = EStopLevel::Final;
    // Indexed by axis number, so axis 9 is axesStatus[9]. This differs from
    // CoreMotionLogOutput::axisData, whose axis index is the position in the log's selection.
    CoreMotionAxisStatus axesStatus[constants::maxAxes];         // index = axis number
};

}  // namespace zyraApi

#endif

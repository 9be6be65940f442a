// Module 10 in events: a condition on one axis (CoreMotionEventInput, a
// 48-byte block): a position, velocity or torque compared with a value, an
// operation state, a command mode, position flags, time or distance of the
// running motion, the following error; and an action of module 10
// (CoreMotionEventOutput, a 912-byte block): stop, start, interpolate,
// quick stop, override, emergency stop, flight recorder.
#ifndef ZYRA_NATIVE_COREMOTIONEVENTIO_H
#define ZYRA_NATIVE_COREMOTIONEVENTIO_H

#include <cstdint>

#include "zyraApi/CommonEnums.h"
#include "zyraApi/EventInputs.h"

namespace zyraApi {

struct CoreMotionEventInputType {
    enum T : int {
        EqualPos = 0, GreaterPos = 1, LessPos = 2,
        EqualVelocity = 3, GreaterVelocity = 4, LessVelocity = 5,
        EqualTrq = 6, GreaterTrq = 7, LessTrq = 8,
        OpState = 9, AxisCmdMode = 10, InPos = 11,
        PosSET = 12, DelayedPosSET = 13, CommandDistributedEnd = 14,
        RemainingTime = 15, RemainingDistance = 16, CompletedTime = 17,
        CompletedDistance = 18, DistanceToTarget = 19, GreaterPositionError = 20,
    };
};

// The argument records; conditions of one shape share one.
struct CoreMotionEventInputFunctionArguments {
    struct Pos {  // EqualPos (the tolerance fields only there), GreaterPos, LessPos
        uint32_t axis;
        double pos;
        bool disablePositiveDirection, disableNegativeDirection, useFeedback, invert,
            enableTolerance;
        double tolerance;
    };
    struct Velocity {  // EqualVelocity (tolerance), GreaterVelocity, LessVelocity
        uint32_t axis;
        double velocity;
        bool useFeedback, invert, enableTolerance;
        double tolerance;
        bool enableUnsigned;
    };
    struct Trq {  // EqualTrq (tolerance), GreaterTrq, LessTrq
        uint32_t axis;
        double trq;
        bool invert, enableTolerance;
        double tolerance;
        bool enableUnsigned;
    };
    struct OpState {
        uint32_t axis;
        OperationState::T opState;
        bool invert;
    };
    struct AxisCmdMode {
        uint32_t axis;
        AxisCommandMode::T axisCommandMode;
        bool useFeedback, invert;
    };
    struct InPos {
        uint32_t axis;
        bool invert;
        uint32_t channel;
    };
    struct Flag {  // PosSET, DelayedPosSET, CommandDistributedEnd
        uint32_t axis;
        bool invert;
    };
    struct Time {  // RemainingTime, CompletedTime
        uint32_t axis;
        bool invert;
        double timeMilliseconds;
        bool disableIdleAxisTrigger;
    };
    struct Distance {  // RemainingDistance, CompletedDistance, DistanceToTarget
        uint32_t axis;
        bool invert;
        double distance;
        bool disableIdleAxisTrigger;
    };
    struct GreaterPositionError {
        uint32_t axis;
        bool invert;
        double posError;
        bool useActualFollowingError;
    };
};

class CoreMotionEventInput : public EventInput {
public:
    static constexpr int32_t kBlockSize = 48;
    CoreMotionEventInput();
    int32_t GetInputModuleId() override;
    int32_t GetInputData(uint8_t* buff, int32_t buffSize, int32_t* dataSize,
                         char* initialState) override;
    int32_t SetInputData(int32_t moduleId, const uint8_t* data, int32_t dataSize) override;

    using Args = CoreMotionEventInputFunctionArguments;
    CoreMotionEventInputType::T inputFunction;
    union {
        Args::Pos equalPos, greaterPos, lessPos;
        Args::Velocity equalVelocity, greaterVelocity, lessVelocity;
        Args::Trq equalTrq, greaterTrq, lessTrq;
        Args::OpState opState;
        Args::AxisCmdMode axisCmdMode;
        Args::InPos inPos;
        Args::Flag posSET, delayedPosSET, commandDistributedEnd;
        Args::Time remainingTime, completedTime;
        Args::Distance remainingDistance, completedDistance, distanceToTarget;
        Args::GreaterPositionError greaterPositionError;
    };
};

struct CoreMotionEventOutputType {
    enum T : int {
        StopSingleAxis = 0, StartSinglePos = 1, StartSingleMov = 2,
        StartMultiplePos = 3, StartMultipleMov = 4, LinearIntplPos = 5, LinearIntplMov = 6,
        ExecQuickStopSingleAxis = 7, OverrideVelSingleAxis = 8, ExecEStop = 9,
        TriggerFlightRecorder = 10, ResetFlightRecorder = 11,
    };
};

// The profile of an event output (no moving-average time).
struct CoreMotionEventProfile {
    ProfileType::T type;
    double velocity, acc, dec, jerkAcc, jerkDec, jerkAccRatio, jerkDecRatio, accTime, decTime,
        startingVelocity, endVelocity, secondVelocity;
};

struct CoreMotionEventOutputFunctionArguments {
    static constexpr int kAxes = 8;  // constants::maxEventInterpolationAxes
    struct Axis {  // StopSingleAxis, ExecQuickStopSingleAxis
        uint32_t axis;
    };
    struct StartSingle {  // StartSinglePos, StartSingleMov
        uint32_t axis;
        double target;
        CoreMotionEventProfile profile;
    };
    struct StartMultiple {  // StartMultiplePos, StartMultipleMov: per axis a profile
        uint32_t axisCount;
        uint32_t axis[kAxes];
        double target[kAxes];
        CoreMotionEventProfile profile[kAxes];
    };
    struct LinearIntpl {  // LinearIntplPos, LinearIntplMov: one profile
        uint32_t axisCount;
        uint32_t axis[kAxes];
        double target[kAxes], maxVelocity[kAxes], maxAcc[kAxes], maxDec[kAxes],
            maxJerkAcc[kAxes], maxJerkDec[kAxes];
        CoreMotionEventProfile profile;
    };
    struct OverrideVel {
        uint32_t axis;
        double velocity;
    };
    struct EStop {
        EStopLevel::T eStopLevel;
    };
};

class CoreMotionEventOutput : public EventOutput {
public:
    static constexpr int32_t kBlockSize = 912;
    CoreMotionEventOutput();
    int32_t GetOutputModuleId() override;
    int32_t GetOutputData(uint8_t* buff, int32_t buffSize, int32_t* dataSize) override;
    int32_t SetOutputData(int32_t moduleId, const uint8_t* data, int32_t dataSize) override;

    using Args = CoreMotionEventOutputFunctionArguments;
    CoreMotionEventOutputType::T type;
    // One record per kind (not a union: the multi-axis records are large
    // and a type's fields stay as they were when the type changes).
    Args::Axis stopSingleAxis, execQuickStopSingleAxis;
    Args::StartSingle startSinglePos, startSingleMov;
    Args::StartMultiple startMultiplePos, startMultipleMov;
    Args::LinearIntpl linearIntplPos, linearIntplMov;
    Args::OverrideVel overrideVelSingleAxis;
    Args::EStop execEStop;
};

}  // namespace zyraApi

#endif

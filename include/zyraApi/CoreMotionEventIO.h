// Module 10 in events: a condition on one axis (CoreMotionEventInput, a
// 48-byte block): a position, velocity or torque compared with a value, an
// operation state, a command mode, position flags, time or distance of the
// running motion, the following error.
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

}  // namespace zyraApi

#endif

// The records most motion commands carry: the motion profile, the trigger
// that starts a queued command, and the trigger events.
#ifndef ZYRA_NATIVE_PROFILE_H
#define ZYRA_NATIVE_PROFILE_H

#include <cstdint>
#include <cstring>

#include "zyraApi/CommonEnums.h"
#include "zyraApi/CoreMotionEnums.h"

namespace zyraApi {

// How an axis accelerates, cruises and decelerates. Units are the axis's
// user units (velocity [unit/s], acc/dec [unit/s^2], jerk [unit/s^3]).
// Types 25..44 (no names) are passed on to the engine as they are.
struct Profile {
    // Defaults to Trapezoidal with every value 0. Each Setup helper sets type to its own kind: for
    // example, SetupTrapezoidal(100, 1000, 500) gives Trapezoidal, velocity 100, acc 1000, dec 500
    // and every other field 0.
    ProfileType::T type = ProfileType::Trapezoidal;
    // Left 0 only by SetupConstantDec and SetupParabolicVelocity, the two helpers that take no
    // velocity.
    double velocity = 0;
    // acc and dec stay 0 in the TimeAcc helpers, SetupConstantDec and SetupParabolicVelocity,
    // because none of them takes acc or dec.
    double acc = 0;
    double dec = 0;
    // jerkAcc and jerkDec are set only by the five JerkLimited helpers, as absolute jerk in
    // [unit/s^3].
    double jerkAcc = 0;
    double jerkDec = 0;
    // A ratio instead of an absolute jerk. It is taken by the JerkRatio, AdvancedS,
    // TwoVelocityJerkRatio, TimeAccJerkRatio, TimeAccAdvancedS, JerkRatioFixedVelocity and
    // ParabolicVelocity helpers.
    double jerkAccRatio = 0;                   // 0..1
    double jerkDecRatio = 0;                   // 0..1
    // Set by the TimeAcc helpers and SetupParabolicVelocity, which take ramp times where the
    // others take acc and dec.
    double accTimeMilliseconds = 0;            // [ms]
    double decTimeMilliseconds = 0;            // [ms]
    // Every helper defaults startingVelocity and endVelocity to 0; SetupConstantDec takes only
    // these two.
    double startingVelocity = 0;
    double endVelocity = 0;
    // Set only by the three TwoVelocity helpers.
    double secondVelocity = 0;
    // Set only by SetupTrapezoidalMAT.
    double movingAverageTimeMilliseconds = 0;  // [ms]

    // Each returns a profile of its type with the named fields set and every
    // other field 0.
    static Profile SetupTrapezoidal(double velocity, double acc, double dec,
                                    double startingVelocity = 0, double endVelocity = 0);
    static Profile SetupSCurve(double velocity, double acc, double dec,
                               double startingVelocity = 0, double endVelocity = 0);
    static Profile SetupJerkRatio(double velocity, double acc, double dec, double jerkAccRatio,
                                  double jerkDecRatio, double startingVelocity = 0,
                                  double endVelocity = 0);
    static Profile SetupParabolic(double velocity, double acc, double dec,
                                  double startingVelocity = 0, double endVelocity = 0);
    static Profile SetupSin(double velocity, double acc, double dec, double startingVelocity = 0,
                            double endVelocity = 0);
    static Profile SetupAdvancedS(double velocity, double acc, double dec, double jerkAccRatio,
                                  double jerkDecRatio, double startingVelocity = 0,
                                  double endVelocity = 0);
    // The moving-average time comes fourth, before the two optional velocities.
    static Profile SetupTrapezoidalMAT(double velocity, double acc, double dec,
                                       double movingAverageTimeMilliseconds,
                                       double startingVelocity = 0, double endVelocity = 0);
    static Profile SetupJerkLimited(double velocity, double acc, double dec, double jerkAcc,
                                    double jerkDec, double startingVelocity = 0,
                                    double endVelocity = 0);
    static Profile SetupJerkLimitedSCurve(double velocity, double acc, double dec, double jerkAcc,
                                          double jerkDec, double startingVelocity = 0,
                                          double endVelocity = 0);
    static Profile SetupJerkLimitedAdvancedS(double velocity, double acc, double dec,
                                             double jerkAcc, double jerkDec,
                                             double startingVelocity = 0, double endVelocity = 0);
    // secondVelocity comes after the ramp values and before the optional start and end velocities,
    // so positional calls must keep that order.
    static Profile SetupTwoVelocityTrapezoidal(double velocity, double acc, double dec,
                                               double secondVelocity, double startingVelocity = 0,
                                               double endVelocity = 0);
    static Profile SetupTwoVelocitySCurve(double velocity, double acc, double dec,
                                          double secondVelocity, double startingVelocity = 0,
                                          double endVelocity = 0);
    static Profile SetupTwoVelocityJerkRatio(double velocity, double acc, double dec,
                                             double jerkAccRatio, double jerkDecRatio,
                                             double secondVelocity, double startingVelocity = 0,
                                             double endVelocity = 0);
    // Ramps are given as times in ms. For example, SetupTimeAccTrapezoidal(100, 200, 200) sets
    // velocity 100, accTimeMilliseconds 200 and decTimeMilliseconds 200, and leaves acc and dec 0.
    static Profile SetupTimeAccTrapezoidal(double velocity, double accTimeMilliseconds,
                                           double decTimeMilliseconds, double startingVelocity = 0,
                                           double endVelocity = 0);
    static Profile SetupTimeAccSCurve(double velocity, double accTimeMilliseconds,
                                      double decTimeMilliseconds, double startingVelocity = 0,
                                      double endVelocity = 0);
    static Profile SetupTimeAccJerkRatio(double velocity, double accTimeMilliseconds,
                                         double decTimeMilliseconds, double jerkAccRatio,
                                         double jerkDecRatio, double startingVelocity = 0,
                                         double endVelocity = 0);
    static Profile SetupTimeAccParabolic(double velocity, double accTimeMilliseconds,
                                         double decTimeMilliseconds, double startingVelocity = 0,
                                         double endVelocity = 0);
    static Profile SetupTimeAccSin(double velocity, double accTimeMilliseconds,
                                   double decTimeMilliseconds, double startingVelocity = 0,
                                   double endVelocity = 0);
    static Profile SetupTimeAccAdvancedS(double velocity, double accTimeMilliseconds,
                                         double decTimeMilliseconds, double jerkAccRatio,
                                         double jerkDecRatio, double startingVelocity = 0,
                                         double endVelocity = 0);
    // With only two velocities given, velocity, acc and dec all stay 0.
    static Profile SetupConstantDec(double startingVelocity, double endVelocity);
    static Profile SetupJerkRatioFixedVelocityT(double velocity, double acc, double dec,
                                                double jerkAccRatio, double jerkDecRatio,
                                                double startingVelocity = 0,
                                                double endVelocity = 0);
    static Profile SetupJerkRatioFixedVelocityS(double velocity, double acc, double dec,
                                                double jerkAccRatio, double jerkDecRatio,
                                                double startingVelocity = 0,
                                                double endVelocity = 0);
    static Profile SetupJerkLimitedFixedVelocityT(double velocity, double acc, double dec,
                                                  double jerkAcc, double jerkDec,
                                                  double startingVelocity = 0,
                                                  double endVelocity = 0);
    static Profile SetupJerkLimitedFixedVelocityS(double velocity, double acc, double dec,
                                                  double jerkAcc, double jerkDec,
                                                  double startingVelocity = 0,
                                                  double endVelocity = 0);
    // The only helper whose first argument is not a velocity; velocity, acc and dec stay 0.
    static Profile SetupParabolicVelocity(double jerkAccRatio, double jerkDecRatio,
                                          double accTimeMilliseconds, double decTimeMilliseconds,
                                          double startingVelocity = 0, double endVelocity = 0);
};

// Starts a queued command when another axis reaches a point of its motion.
struct Trigger {
    // The axis that is watched, not the axis whose command is started.
    int32_t triggerAxis = 0;
    // Defaults to RemainingTime with triggerValue 0.
    TriggerType::T triggerType = TriggerType::RemainingTime;
    double triggerValue = 0;  // [ms] or [unit], by type
};

// The argument record of each trigger-event input function. The two-input
// forms (Or, And, Xor, Nand, Nor, Xnor) hold index 0 and 1 of each field.
// IO bits address the process image, M bits the user memory, registers the
// engine's event registers.
struct TriggerEventInputFunctionArguments {
    // One bit of the process image or, by ioSourceType, of its other source. For example,
    // byteAddress 3 and bitAddress 5 name bit 5 of byte 3.
    struct IOBit {
        uint32_t byteAddress = 0;
        uint8_t bitAddress = 0;  // 0..7
        bool invert = false;
        IOSourceType::T ioSourceType = IOSourceType::Input;
    };
    // Operands 0 and 1 of the two-input IO functions. Each side has its own address, inversion and
    // source.
    struct TwoIOBits {
        uint32_t byteAddress[2] = {};
        uint8_t bitAddress[2] = {};
        bool invert[2] = {};
        IOSourceType::T ioSourceType[2] = {};
    };
    // Like IOBit but in user memory, so it has no source type.
    struct MBit {
        uint32_t byteAddress = 0;
        uint8_t bitAddress = 0;
        bool invert = false;
    };
    struct TwoMBits {
        uint32_t byteAddress[2] = {};
        uint8_t bitAddress[2] = {};
        bool invert[2] = {};
    };
    // One engine event register, optionally inverted.
    struct Reg {
        uint32_t regNumber = 0;
        bool invert = false;
    };
    struct TwoRegs {
        uint32_t regNumber[2] = {};
        bool invert[2] = {};
    };
    // Has tolerance fields that GreaterPos and LessPos (ComparePos) lack. The direction flags and
    // useFeedback appear in both.
    struct EqualPos {
        uint32_t axis = 0;
        double pos = 0;
        bool disablePositiveDirection = false;
        bool disableNegativeDirection = false;
        bool useFeedback = false;
        bool invert = false;
        bool enableTolerance = false;
        double tolerance = 0;
    };
    struct ComparePos {
        uint32_t axis = 0;
        double pos = 0;
        bool disablePositiveDirection = false;
        bool disableNegativeDirection = false;
        bool useFeedback = false;
        bool invert = false;
    };
    // Adds tolerance fields to what GreaterVelocity and LessVelocity carry; enableUnsigned appears
    // in both.
    struct EqualVelocity {
        uint32_t axis = 0;
        double velocity = 0;
        bool useFeedback = false;
        bool invert = false;
        bool enableTolerance = false;
        double tolerance = 0;
        bool enableUnsigned = false;
    };
    struct CompareVelocity {
        uint32_t axis = 0;
        double velocity = 0;
        bool useFeedback = false;
        bool invert = false;
        bool enableUnsigned = false;
    };
    // The torque records carry no useFeedback field, unlike the position and velocity records.
    struct EqualTrq {
        uint32_t axis = 0;
        double trq = 0;
        bool invert = false;
        bool enableTolerance = false;
        double tolerance = 0;
        bool enableUnsigned = false;
    };
    struct CompareTrq {
        uint32_t axis = 0;
        double trq = 0;
        bool invert = false;
        bool enableUnsigned = false;
    };
    // Watches one axis against a threshold in ms; RemainingDistance does the same in user units.
    struct RemainingTime {
        uint32_t axis = 0;
        bool invert = false;
        double timeMilliseconds = 0;
    };
    struct RemainingDistance {
        uint32_t axis = 0;
        bool invert = false;
        double distance = 0;
    };
    // Holds only an axis, with no threshold and no invert flag.
    struct SameTimeCompletion {
        uint32_t axis = 0;
    };
    struct CompletedTime {
        uint32_t axis = 0;
        bool invert = false;
        double timeMilliSeconds = 0;
    };
    struct CompletedDistance {
        uint32_t axis = 0;
        bool invert = false;
        double distance = 0;
    };
    // The staggered completions have a threshold but no invert flag.
    struct StaggeredTimeCompletion {
        uint32_t axis = 0;
        double timeMilliseconds = 0;
    };
    struct StaggeredDistanceCompletion {
        uint32_t axis = 0;
        double distance = 0;
    };
    struct DistanceToTarget {
        uint32_t axis = 0;
        bool invert = false;
        double distance = 0;
    };
    struct AxisIdle {
        uint32_t axis = 0;
        bool invert = false;
    };
    // Compares against posError; useActualFollowingError chooses which error is compared.
    struct GreaterPositionError {
        uint32_t axis = 0;
        bool invert = false;
        double posError = 0;
        bool useActualFollowingError = false;
    };

    using NotIOBit = IOBit;
    using OrIOBit = TwoIOBits;
    using AndIOBit = TwoIOBits;
    using XorIOBit = TwoIOBits;
    using NandIOBit = TwoIOBits;
    using NorIOBit = TwoIOBits;
    using XnorIOBit = TwoIOBits;
    using NotMBit = MBit;
    using OrMBit = TwoMBits;
    using AndMBit = TwoMBits;
    using XorMBit = TwoMBits;
    using NandMBit = TwoMBits;
    using NorMBit = TwoMBits;
    using XnorMBit = TwoMBits;
    using NotReg = Reg;
    using OrReg = TwoRegs;
    using AndReg = TwoRegs;
    using XorReg = TwoRegs;
    using NandReg = TwoRegs;
    using NorReg = TwoRegs;
    using XnorReg = TwoRegs;
    using GreaterPos = ComparePos;
    using LessPos = ComparePos;
    using GreaterVelocity = CompareVelocity;
    using LessVelocity = CompareVelocity;
    using GreaterTrq = CompareTrq;
    using LessTrq = CompareTrq;
};

// Argument records exist for two output kinds: TriggerMotion, whose one field is reserved, and
// SetReg, which names a register.
struct TriggerEventOutputFunctionArguments {
    struct TriggerMotion {
        uint32_t reserved = 0;
    };
    struct SetReg {
        uint32_t regNumber = 0;
    };
};

// One trigger event: an input function with its arguments, and what happens
// when it becomes true. Only the union member of inputFunction is used.
struct TriggerEvent {
    using In = TriggerEventInputFunctionArguments;
    using Out = TriggerEventOutputFunctionArguments;

    // Picks which member of input is read; defaults to IOBit.
    TriggerEventInputFunction::T inputFunction = TriggerEventInputFunction::IOBit;
    // The member structs have default member initializers, which deletes the union's implicit
    // default constructor, so one is written here. The memset zeroes every byte of the union,
    // which is as large as its largest member. Whichever member is read first is therefore all 0
    // and false.
    union Input {
        Input() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
        In::IOBit ioBit;
        In::NotIOBit notIOBit;
        In::OrIOBit orIOBit;
        In::AndIOBit andIOBit;
        In::XorIOBit xorIOBit;
        In::NandIOBit nandIOBit;
        In::NorIOBit norIOBit;
        In::XnorIOBit xnorIOBit;
        In::MBit mBit;
        In::NotMBit notMBit;
        In::OrMBit orMBit;
        In::AndMBit andMBit;
        In::XorMBit xorMBit;
        In::NandMBit nandMBit;
        In::NorMBit norMBit;
        In::XnorMBit xnorMBit;
        In::Reg reg;
        In::NotReg notReg;
        In::OrReg orReg;
        In::AndReg andReg;
        In::XorReg xorReg;
        In::NandReg nandReg;
        In::NorReg norReg;
        In::XnorReg xnorReg;
        In::EqualPos equalPos;
        In::GreaterPos greaterPos;
        In::LessPos lessPos;
        In::EqualVelocity equalVelocity;
        In::GreaterVelocity greaterVelocity;
        In::LessVelocity lessVelocity;
        In::EqualTrq equalTrq;
        In::GreaterTrq greaterTrq;
        In::LessTrq lessTrq;
        In::RemainingTime remainingTime;
        In::RemainingDistance remainingDistance;
        In::SameTimeCompletion sameTimeCompletion;
        In::CompletedTime completedTime;
        In::CompletedDistance completedDistance;
        In::StaggeredTimeCompletion staggeredTimeCompletion;
        In::StaggeredDistanceCompletion staggeredDistanceCompletion;
        In::DistanceToTarget distanceToTarget;
        In::AxisIdle axisIdle;
        In::GreaterPositionError greaterPositionError;
    } input;
    // Picks which member of output is read; defaults to TriggerMotion.
    TriggerEventOutputFunction::T outputFunction = TriggerEventOutputFunction::TriggerMotion;
    union Output {
        // Zeroes every byte for the same reason as Input.
        Output() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
        Out::TriggerMotion triggerMotion;
        Out::SetReg setReg;
    } output;
};

// Up to eight events that start a command together.
struct TriggerEvents {
    uint32_t numEvents = 0;  // events in use; the engine refuses more than 8
    // All constants::maxTriggerEvents entries exist and are zeroed on construction, whatever
    // numEvents says.
    TriggerEvent event[constants::maxTriggerEvents];
};

}  // namespace zyraApi

#endif

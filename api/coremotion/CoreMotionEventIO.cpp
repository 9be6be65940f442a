// Module 10's event condition block, 48 bytes (see CoreMotionEventIO.h).
#include <algorithm>
#include <cstring>

#include "Wire.h"
#include "zyraApi/CoreMotionEventIO.h"

namespace zyraApi {

namespace {

// Same number as kModuleId in CoreMotionCommands.h. GetInputModuleId returns it, while
// GetOutputModuleId returns the literal 10.
constexpr int32_t kCoreMotionId = 10;
using T = CoreMotionEventInputType;

// Out-of-range values become 0 rather than the nearest bound: -1 gives 0, 16 gives 0, and 7 stays
// 7. It is applied on both write and read, so a bad op state always ends up as 0.
uint32_t OpStateValue(int32_t v) { return v >= 0 && v <= 15 ? static_cast<uint32_t>(v) : 0; }
// Same rule for command modes, which are limited to 0..2: 3 gives 0.
uint32_t ModeValue(int32_t v) { return v >= 0 && v <= 2 ? static_cast<uint32_t>(v) : 0; }

// Every multi-byte field of both blocks goes through this pair, which calls wire's StoreLE and
// LoadLE at a raw byte offset, so the byte order is settled in one place.
template <typename V>
void Put(uint8_t* at, V value) {
    wire::StoreLE<V>(at, value);
}
template <typename V>
V Get(const uint8_t* at) {
    return wire::LoadLE<V>(at);
}

}  // namespace

// The whole union: its members all start where equalPos does.
constexpr size_t kArgsSize = std::max(
    {sizeof(CoreMotionEventInputFunctionArguments::Pos), sizeof(CoreMotionEventInputFunctionArguments::Velocity),
     sizeof(CoreMotionEventInputFunctionArguments::Trq), sizeof(CoreMotionEventInputFunctionArguments::OpState),
     sizeof(CoreMotionEventInputFunctionArguments::AxisCmdMode), sizeof(CoreMotionEventInputFunctionArguments::InPos),
     sizeof(CoreMotionEventInputFunctionArguments::Time), sizeof(CoreMotionEventInputFunctionArguments::Distance),
     sizeof(CoreMotionEventInputFunctionArguments::GreaterPositionError)});

// The memset covers kArgsSize, the largest union member, so whichever member is read later sees
// zeros rather than leftover bytes.
CoreMotionEventInput::CoreMotionEventInput() : inputFunction(T::EqualPos) {
    std::memset(static_cast<void*>(&equalPos), 0, kArgsSize);
}

int32_t CoreMotionEventInput::GetInputModuleId() { return kCoreMotionId; }

// Fills b in one pass: checks, then clears, then writes the payload for the active type, then
// writes the type id into bytes 0..3 last. Returns 0 on success or an ErrorCode value on failure.
int32_t CoreMotionEventInput::GetInputData(uint8_t* b, int32_t buffSize, int32_t* dataSize,
                                           char* initialState) {
    // Both checks run before anything is written, so on these errors b and *dataSize are left
    // untouched. A buffer larger than kBlockSize is accepted.
    if (!b) return ErrorCode::ArgumentIsNull;
    if (buffSize < kBlockSize) return ErrorCode::ArgumentOutOfRange;
    // Zeroed early so that the unknown-type path below leaves it at 0.
    if (dataSize) *dataSize = 0;
    // The whole buffSize is cleared, not just the block, so bytes a type does not use read as
    // zero. For GreaterPos, that means bytes 28..39.
    std::memset(b, 0, static_cast<size_t>(buffSize));
    // Copied into a plain int32 so that the default case also catches values outside the listed
    // enumerators.
    const int32_t type = inputFunction;
    switch (type) {
        case T::EqualPos:
        case T::GreaterPos:
        case T::LessPos: {
            // All three position types read from equalPos. The axis goes at 8, the position double
            // at 16, and four flag bytes at 24..27.
            const Args::Pos& a = equalPos;
            Put<uint32_t>(b + 8, a.axis);
            Put<double>(b + 16, a.pos);
            b[24] = a.disablePositiveDirection;
            b[25] = a.disableNegativeDirection;
            b[26] = a.useFeedback;
            b[27] = a.invert;
            // Only EqualPos carries a tolerance. For GreaterPos and LessPos, byte 28 and the
            // double at 32 stay zero.
            if (type == T::EqualPos) {
                b[28] = a.enableTolerance;
                Put<double>(b + 32, a.tolerance);
            }
            break;
        }
        // The equal form inserts enableTolerance at 26 and the tolerance double at 32, which
        // pushes enableUnsigned out to 40. The greater and less forms below keep enableUnsigned at
        // 26.
        case T::EqualVelocity: {
            const Args::Velocity& a = equalVelocity;
            Put<uint32_t>(b + 8, a.axis);
            Put<double>(b + 16, a.velocity);
            b[24] = a.useFeedback;
            b[25] = a.invert;
            b[26] = a.enableTolerance;
            Put<double>(b + 32, a.tolerance);
            b[40] = a.enableUnsigned;
            break;
        }
        case T::GreaterVelocity:
        case T::LessVelocity: {
            const Args::Velocity& a = greaterVelocity;
            Put<uint32_t>(b + 8, a.axis);
            Put<double>(b + 16, a.velocity);
            b[24] = a.useFeedback;
            b[25] = a.invert;
            b[26] = a.enableUnsigned;
            break;
        }
        // Same shape as velocity but with no useFeedback byte, so each flag sits one byte earlier:
        // invert 24, enableTolerance 25, tolerance at 32, enableUnsigned 40.
        case T::EqualTrq: {
            const Args::Trq& a = equalTrq;
            Put<uint32_t>(b + 8, a.axis);
            Put<double>(b + 16, a.trq);
            b[24] = a.invert;
            b[25] = a.enableTolerance;
            Put<double>(b + 32, a.tolerance);
            b[40] = a.enableUnsigned;
            break;
        }
        // Without a tolerance, enableUnsigned moves up to byte 25.
        case T::GreaterTrq:
        case T::LessTrq: {
            const Args::Trq& a = greaterTrq;
            Put<uint32_t>(b + 8, a.axis);
            Put<double>(b + 16, a.trq);
            b[24] = a.invert;
            b[25] = a.enableUnsigned;
            break;
        }
        // The state is passed through OpStateValue, so an op state outside 0..15 is sent as 0.
        case T::OpState:
            Put<uint32_t>(b + 8, opState.axis);
            Put<uint32_t>(b + 12, OpStateValue(opState.opState));
            b[16] = opState.invert;
            break;
        case T::AxisCmdMode:
            Put<uint32_t>(b + 8, axisCmdMode.axis);
            Put<uint32_t>(b + 12, ModeValue(axisCmdMode.axisCommandMode));
            b[16] = axisCmdMode.useFeedback;
            b[17] = axisCmdMode.invert;
            break;
        // Here the invert byte at 12 comes before the channel at 16.
        case T::InPos:
            Put<uint32_t>(b + 8, inPos.axis);
            b[12] = inPos.invert;
            Put<uint32_t>(b + 16, inPos.channel);
            break;
        // These three types carry only an axis and an invert flag, both taken from posSET.
        case T::PosSET:
        case T::DelayedPosSET:
        case T::CommandDistributedEnd:
            Put<uint32_t>(b + 8, posSET.axis);
            b[12] = posSET.invert;
            break;
        // Both time types read remainingTime: milliseconds as a double at 16, and the idle-axis
        // flag at 24.
        case T::RemainingTime:
        case T::CompletedTime:
            Put<uint32_t>(b + 8, remainingTime.axis);
            b[12] = remainingTime.invert;
            Put<double>(b + 16, remainingTime.timeMilliseconds);
            b[24] = remainingTime.disableIdleAxisTrigger;
            break;
        case T::RemainingDistance:
        case T::CompletedDistance:
        case T::DistanceToTarget:
            Put<uint32_t>(b + 8, remainingDistance.axis);
            b[12] = remainingDistance.invert;
            Put<double>(b + 16, remainingDistance.distance);
            b[24] = remainingDistance.disableIdleAxisTrigger;
            break;
        case T::GreaterPositionError:
            Put<uint32_t>(b + 8, greaterPositionError.axis);
            b[12] = greaterPositionError.invert;
            Put<double>(b + 16, greaterPositionError.posError);
            b[24] = greaterPositionError.useActualFollowingError;
            break;
        // An unknown type leaves the buffer all zero and *dataSize at 0.
        default:
            std::memset(b, 0, static_cast<size_t>(buffSize));
            return ErrorCode::ArgumentOutOfRange;
    }
    // The type id is written only after a case has accepted it. Bytes 4..7 are never written and
    // stay zero.
    Put<uint32_t>(b, static_cast<uint32_t>(type));
    if (dataSize) *dataSize = kBlockSize;
    // Set to 255 on every success, whatever the type.
    if (initialState) *initialState = static_cast<char>(255);
    return 0;
}

// Unlike GetInputData, this requires the size to equal kBlockSize exactly. The first argument is
// not used.
int32_t CoreMotionEventInput::SetInputData(int32_t, const uint8_t* d, int32_t dataSize) {
    if (!d) return ErrorCode::ArgumentIsNull;
    if (dataSize != kBlockSize) return ErrorCode::ArgumentOutOfRange;
    const uint32_t type = Get<uint32_t>(d);
    // This range check is the only filter. Any in-range type that no case names falls to default
    // and is read as GreaterPositionError. A rejected block leaves the previous condition
    // untouched.
    if (type > static_cast<uint32_t>(T::GreaterPositionError)) return ErrorCode::ArgumentOutOfRange;
    // The union is cleared before filling, so fields the new type lacks are zero rather than left
    // over from the previous type. For example, the tolerance is zero after a GreaterPos block.
    std::memset(static_cast<void*>(&equalPos), 0, kArgsSize);
    // Every type keeps its axis at byte 8, so it is read once here.
    const uint32_t axis = Get<uint32_t>(d + 8);
    switch (type) {
        case T::EqualPos:
        case T::GreaterPos:
        case T::LessPos:
            equalPos.axis = axis;
            equalPos.pos = Get<double>(d + 16);
            // Any nonzero byte counts as true, and writing the value back stores 1. A flag byte of
            // 0x05 therefore returns as 0x01.
            equalPos.disablePositiveDirection = d[24] != 0;
            equalPos.disableNegativeDirection = d[25] != 0;
            equalPos.useFeedback = d[26] != 0;
            equalPos.invert = d[27] != 0;
            if (type == T::EqualPos) {
                equalPos.enableTolerance = d[28] != 0;
                equalPos.tolerance = Get<double>(d + 32);
            }
            break;
        case T::EqualVelocity:
            equalVelocity.axis = axis;
            equalVelocity.velocity = Get<double>(d + 16);
            equalVelocity.useFeedback = d[24] != 0;
            equalVelocity.invert = d[25] != 0;
            equalVelocity.enableTolerance = d[26] != 0;
            equalVelocity.tolerance = Get<double>(d + 32);
            equalVelocity.enableUnsigned = d[40] != 0;
            break;
        case T::GreaterVelocity:
        case T::LessVelocity:
            greaterVelocity.axis = axis;
            greaterVelocity.velocity = Get<double>(d + 16);
            greaterVelocity.useFeedback = d[24] != 0;
            greaterVelocity.invert = d[25] != 0;
            greaterVelocity.enableUnsigned = d[26] != 0;
            break;
        case T::EqualTrq:
            equalTrq.axis = axis;
            equalTrq.trq = Get<double>(d + 16);
            equalTrq.invert = d[24] != 0;
            equalTrq.enableTolerance = d[25] != 0;
            equalTrq.tolerance = Get<double>(d + 32);
            equalTrq.enableUnsigned = d[40] != 0;
            break;
        case T::GreaterTrq:
        case T::LessTrq:
            greaterTrq.axis = axis;
            greaterTrq.trq = Get<double>(d + 16);
            greaterTrq.invert = d[24] != 0;
            greaterTrq.enableUnsigned = d[25] != 0;
            break;
        case T::OpState:
            opState.axis = axis;
            // Read as signed and then mapped, so bytes FF FF FF FF give -1, which becomes 0.
            opState.opState = static_cast<OperationState::T>(OpStateValue(Get<int32_t>(d + 12)));
            opState.invert = d[16] != 0;
            break;
        case T::AxisCmdMode:
            axisCmdMode.axis = axis;
            axisCmdMode.axisCommandMode = static_cast<AxisCommandMode::T>(ModeValue(Get<int32_t>(d + 12)));
            axisCmdMode.useFeedback = d[16] != 0;
            axisCmdMode.invert = d[17] != 0;
            break;
        case T::InPos:
            inPos.axis = axis;
            inPos.invert = d[12] != 0;
            inPos.channel = Get<uint32_t>(d + 16);
            break;
        case T::PosSET:
        case T::DelayedPosSET:
        case T::CommandDistributedEnd:
            posSET.axis = axis;
            posSET.invert = d[12] != 0;
            break;
        case T::RemainingTime:
        case T::CompletedTime:
            remainingTime.axis = axis;
            remainingTime.invert = d[12] != 0;
            remainingTime.timeMilliseconds = Get<double>(d + 16);
            remainingTime.disableIdleAxisTrigger = d[24] != 0;
            break;
        case T::RemainingDistance:
        case T::CompletedDistance:
        case T::DistanceToTarget:
            remainingDistance.axis = axis;
            remainingDistance.invert = d[12] != 0;
            remainingDistance.distance = Get<double>(d + 16);
            remainingDistance.disableIdleAxisTrigger = d[24] != 0;
            break;
        default:  // GreaterPositionError
            greaterPositionError.axis = axis;
            greaterPositionError.invert = d[12] != 0;
            greaterPositionError.posError = Get<double>(d + 16);
            greaterPositionError.useActualFollowingError = d[24] != 0;
            break;
    }
    // The type is switched only after its fields are filled, and only on success.
    inputFunction = static_cast<T::T>(type);
    return 0;
}

}  // namespace zyraApi

// ---- CoreMotionEventOutput ---------------------------------------------------------

namespace zyraApi {

namespace {

using O = CoreMotionEventOutputType;
// The block leaves room for 8 entries per array: double rows are 64 bytes apart, and profile types
// fill 112..143. Entries caps the loops at kAxes.
constexpr int kAxes = CoreMotionEventOutputFunctionArguments::kAxes;

// Profile types 0..44 go out as they are, any other as 0.
uint32_t ProfileTypeValue(int32_t v) { return v >= 0 && v <= 44 ? static_cast<uint32_t>(v) : 0; }

// The twelve doubles of a profile, in block order.
double CoreMotionEventProfile::*const kProfileDoubles[12] = {
    &CoreMotionEventProfile::velocity, &CoreMotionEventProfile::acc,
    &CoreMotionEventProfile::dec, &CoreMotionEventProfile::jerkAcc,
    &CoreMotionEventProfile::jerkDec, &CoreMotionEventProfile::jerkAccRatio,
    &CoreMotionEventProfile::jerkDecRatio, &CoreMotionEventProfile::accTime,
    &CoreMotionEventProfile::decTime, &CoreMotionEventProfile::startingVelocity,
    &CoreMotionEventProfile::endVelocity, &CoreMotionEventProfile::secondVelocity};

// A profile as type at `typeAt` and the doubles from `at`, 8 apart.
void PutProfile(uint8_t* b, size_t typeAt, size_t at, const CoreMotionEventProfile& p) {
    // The type and the doubles take separate offsets because their positions differ by layout. In
    // the single-axis layout the type is at 24 and velocity at 32, which puts secondVelocity at
    // 32+8*11=120.
    wire::StoreLE<uint32_t>(b + typeAt, ProfileTypeValue(p.type));
    for (size_t k = 0; k < 12; ++k) wire::StoreLE<double>(b + at + 8 * k, p.*kProfileDoubles[k]);
}
void GetProfile(const uint8_t* b, size_t typeAt, size_t at, CoreMotionEventProfile* p) {
    // A type outside 0..44 in the block, such as 45, is read as 0.
    p->type = static_cast<ProfileType::T>(ProfileTypeValue(wire::LoadLE<int32_t>(b + typeAt)));
    for (size_t k = 0; k < 12; ++k) p->*kProfileDoubles[k] = wire::LoadLE<double>(b + at + 8 * k);
}

// Entries caps the loop at kAxes, while the raw axisCount is still stored as given. A count of 0
// writes no entries.
uint32_t Entries(uint32_t count) { return count < kAxes ? count : kAxes; }

// Multi-axis offsets.
constexpr size_t kMCount = 8, kMAxes = 12, kMTargets = 48, kMTypes = 112, kMDoubles = 144;
// Five limit rows of 64 bytes run from 112 to 431. The shared profile type follows at 432, and its
// twelve doubles occupy 440..535.
constexpr size_t kLMax = 112, kLProfileType = 432, kLProfile = 440;

}  // namespace

// The Pos/Mov twins are zeroed by copying the zeroed Pos member, so both start equal.
CoreMotionEventOutput::CoreMotionEventOutput() : type(O::StopSingleAxis) {
    // Plain records: zero them all.
    std::memset(static_cast<void*>(&stopSingleAxis), 0, sizeof stopSingleAxis);
    execQuickStopSingleAxis = stopSingleAxis;
    std::memset(static_cast<void*>(&startSinglePos), 0, sizeof startSinglePos);
    startSingleMov = startSinglePos;
    std::memset(static_cast<void*>(&startMultiplePos), 0, sizeof startMultiplePos);
    startMultipleMov = startMultiplePos;
    std::memset(static_cast<void*>(&linearIntplPos), 0, sizeof linearIntplPos);
    linearIntplMov = linearIntplPos;
    std::memset(static_cast<void*>(&overrideVelSingleAxis), 0, sizeof overrideVelSingleAxis);
    // Final is sent as 0 by GetOutputData.
    execEStop.eStopLevel = EStopLevel::Final;
}

int32_t CoreMotionEventOutput::GetOutputModuleId() { return 10; }

// Follows the same check, clear, switch, then type-last sequence as GetInputData. In each Pos/Mov
// pair the two types share one layout and differ only in the member read and the id at byte 0.
int32_t CoreMotionEventOutput::GetOutputData(uint8_t* b, int32_t buffSize, int32_t* dataSize) {
    if (!b) return ErrorCode::ArgumentIsNull;
    if (buffSize < kBlockSize) return ErrorCode::ArgumentOutOfRange;
    if (dataSize) *dataSize = 0;
    std::memset(b, 0, static_cast<size_t>(buffSize));
    const int32_t t = type;
    switch (t) {
        case O::StopSingleAxis:
        case O::ExecQuickStopSingleAxis:
            Put<uint32_t>(b + 8, (t == O::StopSingleAxis ? stopSingleAxis : execQuickStopSingleAxis).axis);
            break;
        case O::StartSinglePos:
        case O::StartSingleMov: {
            const Args::StartSingle& a = t == O::StartSinglePos ? startSinglePos : startSingleMov;
            Put<uint32_t>(b + 8, a.axis);
            Put<double>(b + 16, a.target);
            // Axis at 8, target at 16, profile type at 24, and doubles at 32..127.
            PutProfile(b, 24, 32, a.profile);
            break;
        }
        case O::StartMultiplePos:
        case O::StartMultipleMov: {
            const Args::StartMultiple& a = t == O::StartMultiplePos ? startMultiplePos : startMultipleMov;
            // Per-axis doubles are grouped by field, not by axis: field k of entry i sits at
            // 144+64k+8i. For example, acc (k=1) of entry 2 is at 144+64+16=224.
            Put<uint32_t>(b + kMCount, a.axisCount);
            for (uint32_t i = 0; i < Entries(a.axisCount); ++i) {
                Put<uint32_t>(b + kMAxes + 4 * i, a.axis[i]);
                Put<double>(b + kMTargets + 8 * i, a.target[i]);
                Put<uint32_t>(b + kMTypes + 4 * i, ProfileTypeValue(a.profile[i].type));
                for (size_t k = 0; k < 12; ++k)
                    Put<double>(b + kMDoubles + 64 * k + 8 * i, a.profile[i].*kProfileDoubles[k]);
            }
            break;
        }
        case O::LinearIntplPos:
        case O::LinearIntplMov: {
            const Args::LinearIntpl& a = t == O::LinearIntplPos ? linearIntplPos : linearIntplMov;
            Put<uint32_t>(b + kMCount, a.axisCount);
            // The limit arrays are grouped by field like the profile doubles: maxDec (k=2) of
            // entry 1 is at 112+128+8=248. One profile, written after the loop, serves all axes.
            const double* arrays[5] = {a.maxVelocity, a.maxAcc, a.maxDec, a.maxJerkAcc, a.maxJerkDec};
            for (uint32_t i = 0; i < Entries(a.axisCount); ++i) {
                Put<uint32_t>(b + kMAxes + 4 * i, a.axis[i]);
                Put<double>(b + kMTargets + 8 * i, a.target[i]);
                for (size_t k = 0; k < 5; ++k) Put<double>(b + kLMax + 64 * k + 8 * i, arrays[k][i]);
            }
            PutProfile(b, kLProfileType, kLProfile, a.profile);
            break;
        }
        case O::OverrideVelSingleAxis:
            Put<uint32_t>(b + 8, overrideVelSingleAxis.axis);
            Put<double>(b + 16, overrideVelSingleAxis.velocity);
            break;
        case O::ExecEStop:
            // Only Level1 is sent as 1; every other level is sent as 0.
            Put<uint32_t>(b + 8, execEStop.eStopLevel == EStopLevel::Level1 ? 1u : 0u);
            break;
        // These two types carry no fields, only the type id.
        case O::TriggerFlightRecorder:
        case O::ResetFlightRecorder:
            break;
        default:
            std::memset(b, 0, static_cast<size_t>(buffSize));
            return ErrorCode::ArgumentOutOfRange;
    }
    Put<uint32_t>(b, static_cast<uint32_t>(t));
    if (dataSize) *dataSize = kBlockSize;
    return 0;
}

// Unlike SetInputData, nothing is cleared first and only the member named by the type is written.
// Other members, and entries beyond Entries(axisCount), keep their previous values.
int32_t CoreMotionEventOutput::SetOutputData(int32_t, const uint8_t* d, int32_t dataSize) {
    if (!d) return ErrorCode::ArgumentIsNull;
    if (dataSize != kBlockSize) return ErrorCode::ArgumentOutOfRange;
    const uint32_t t = Get<uint32_t>(d);
    switch (t) {
        case O::StopSingleAxis: stopSingleAxis.axis = Get<uint32_t>(d + 8); break;
        case O::ExecQuickStopSingleAxis: execQuickStopSingleAxis.axis = Get<uint32_t>(d + 8); break;
        case O::StartSinglePos:
        case O::StartSingleMov: {
            Args::StartSingle& a = t == O::StartSinglePos ? startSinglePos : startSingleMov;
            a.axis = Get<uint32_t>(d + 8);
            a.target = Get<double>(d + 16);
            GetProfile(d, 24, 32, &a.profile);
            break;
        }
        case O::StartMultiplePos:
        case O::StartMultipleMov: {
            Args::StartMultiple& a = t == O::StartMultiplePos ? startMultiplePos : startMultipleMov;
            // axisCount is stored as read even if it exceeds kAxes, but the loop below is still
            // capped by Entries.
            a.axisCount = Get<uint32_t>(d + kMCount);
            for (uint32_t i = 0; i < Entries(a.axisCount); ++i) {
                a.axis[i] = Get<uint32_t>(d + kMAxes + 4 * i);
                a.target[i] = Get<double>(d + kMTargets + 8 * i);
                a.profile[i].type = static_cast<ProfileType::T>(
                    ProfileTypeValue(Get<int32_t>(d + kMTypes + 4 * i)));
                for (size_t k = 0; k < 12; ++k)
                    a.profile[i].*kProfileDoubles[k] = Get<double>(d + kMDoubles + 64 * k + 8 * i);
            }
            break;
        }
        case O::LinearIntplPos:
        case O::LinearIntplMov: {
            Args::LinearIntpl& a = t == O::LinearIntplPos ? linearIntplPos : linearIntplMov;
            a.axisCount = Get<uint32_t>(d + kMCount);
            double* arrays[5] = {a.maxVelocity, a.maxAcc, a.maxDec, a.maxJerkAcc, a.maxJerkDec};
            for (uint32_t i = 0; i < Entries(a.axisCount); ++i) {
                a.axis[i] = Get<uint32_t>(d + kMAxes + 4 * i);
                a.target[i] = Get<double>(d + kMTargets + 8 * i);
                for (size_t k = 0; k < 5; ++k) arrays[k][i] = Get<double>(d + kLMax + 64 * k + 8 * i);
            }
            GetProfile(d, kLProfileType, kLProfile, &a.profile);
            break;
        }
        case O::OverrideVelSingleAxis:
            overrideVelSingleAxis.axis = Get<uint32_t>(d + 8);
            overrideVelSingleAxis.velocity = Get<double>(d + 16);
            break;
        case O::ExecEStop:
            // Any value other than 1 reads as Final, so both 0 and 7 give Final.
            execEStop.eStopLevel = Get<uint32_t>(d + 8) == 1 ? EStopLevel::Level1 : EStopLevel::Final;
            break;
        case O::TriggerFlightRecorder:
        case O::ResetFlightRecorder:
            break;
        default:
            return ErrorCode::ArgumentOutOfRange;
    }
    // The type changes only after a block has been fully read; a rejected type leaves it as it
    // was.
    type = static_cast<O::T>(t);
    return 0;
}

}  // namespace zyraApi

/*
 * Writes the core-motion records into a zero-filled wire::Record at offsets the caller picks,
 * putting at each fixed offset inside a form only the bytes that form names. Enum values outside
 * their accepted range go out as 0, except input functions, which fall back to NotIOBit. Each
 * trigger event is written through an EventWriter that adds the event's base offset to every field
 * offset. PutInput picks an argument record by comparing the input function against the last
 * member of each row, so the order of the TriggerEventInputFunction enumerators matters. The
 * larger entries reuse PutProfile, PutTrigger and PutJogEntry at nested offsets.
 */
#include "CoreMotionWire.h"

#include <iterator>

namespace zyraApi::coremotion {

namespace {

// Offsets inside one 88-byte trigger event.
enum EventOffset : size_t {
    // Layout of one 88-byte event: input function at 0, first and second IO operands at 4..11 and
    // 12..19, M-bit operands at 20..35, registers at 36..43, axis at 44, the shared double at 48,
    // byte flags at 56..62, tolerance at 64, unsigned flag at 72, output function and register at
    // 76 and 80.
    kEvInputFunction = 0,
    kEvIoByte0 = 4,
    kEvIoBit0 = 8,
    kEvIoSource0 = 9,
    kEvIoByte1 = 12,
    kEvIoBit1 = 16,
    kEvIoSource1 = 17,
    kEvMByte0 = 20,
    kEvMBit0 = 24,
    kEvMByte1 = 28,
    kEvMBit1 = 32,
    kEvReg0 = 36,
    kEvReg1 = 40,
    kEvAxis = 44,
    kEvValue = 48,  // pos, velocity, trq, time, distance or posError
    kEvDisablePositive = 56,
    kEvDisableNegative = 57,
    kEvUseFeedback = 58,
    kEvUseActualFollowingError = 59,
    kEvInvert0 = 60,
    kEvInvert1 = 61,
    kEvEnableTolerance = 62,
    kEvTolerance = 64,
    kEvEnableUnsigned = 72,
    kEvOutputFunction = 76,
    kEvOutputReg = 80,
};

// The engine reads the IO source as 1 for outputs and 0 otherwise.
uint8_t IoSource(IOSourceType::T type) { return static_cast<int32_t>(type) == 1 ? 1 : 0; }

// Adds the event's base offset to each field offset. Flag writes bools as exactly 0 or 1, and
// Value always targets the double at 48. Tolerance has no helper, so it is put through record
// directly.
struct EventWriter {
    wire::Record& record;
    size_t at;
    void U32(size_t offset, uint32_t v) { record.put<uint32_t>(at + offset, v); }
    void U8(size_t offset, uint8_t v) { record.put<uint8_t>(at + offset, v); }
    void Flag(size_t offset, bool v) { record.put<uint8_t>(at + offset, v ? 1 : 0); }
    void Value(double v) { record.put<double>(at + kEvValue, v); }
};

// The fields of one input function's argument record. Functions of one row
// share their record type, so the first member of the row reads them all.
void PutInput(EventWriter& w, int32_t function, const TriggerEvent::Input& in) {
    using F = TriggerEventInputFunction;
    // Each band test catches every function up to the last member of its row, so these tests
    // depend on the enumerator order and only work in this sequence. The caller has already
    // limited function to 0..GreaterPositionError.
    if (function <= F::NotIOBit) {
        const auto& a = in.ioBit;
        w.U32(kEvIoByte0, a.byteAddress);
        w.U8(kEvIoBit0, a.bitAddress);
        w.U8(kEvIoSource0, IoSource(a.ioSourceType));
        w.Flag(kEvInvert0, a.invert);
    } else if (function <= F::XnorIOBit) {
        const auto& a = in.orIOBit;
        w.U32(kEvIoByte0, a.byteAddress[0]);
        w.U8(kEvIoBit0, a.bitAddress[0]);
        w.U8(kEvIoSource0, IoSource(a.ioSourceType[0]));
        w.U32(kEvIoByte1, a.byteAddress[1]);
        w.U8(kEvIoBit1, a.bitAddress[1]);
        w.U8(kEvIoSource1, IoSource(a.ioSourceType[1]));
        w.Flag(kEvInvert0, a.invert[0]);
        w.Flag(kEvInvert1, a.invert[1]);
    } else if (function <= F::NotMBit) {
        const auto& a = in.mBit;
        w.U32(kEvMByte0, a.byteAddress);
        w.U8(kEvMBit0, a.bitAddress);
        w.Flag(kEvInvert0, a.invert);
    } else if (function <= F::XnorMBit) {
        const auto& a = in.orMBit;
        w.U32(kEvMByte0, a.byteAddress[0]);
        w.U8(kEvMBit0, a.bitAddress[0]);
        w.U32(kEvMByte1, a.byteAddress[1]);
        w.U8(kEvMBit1, a.bitAddress[1]);
        w.Flag(kEvInvert0, a.invert[0]);
        w.Flag(kEvInvert1, a.invert[1]);
    } else if (function <= F::NotReg) {
        w.U32(kEvReg0, in.reg.regNumber);
        w.Flag(kEvInvert0, in.reg.invert);
    } else if (function <= F::XnorReg) {
        w.U32(kEvReg0, in.orReg.regNumber[0]);
        w.U32(kEvReg1, in.orReg.regNumber[1]);
        w.Flag(kEvInvert0, in.orReg.invert[0]);
        w.Flag(kEvInvert1, in.orReg.invert[1]);
    } else if (function == F::EqualPos || function == F::GreaterPos || function == F::LessPos) {
        const auto& a = in.greaterPos;  // EqualPos starts with the same fields
        w.U32(kEvAxis, a.axis);
        w.Value(a.pos);
        w.Flag(kEvDisablePositive, a.disablePositiveDirection);
        w.Flag(kEvDisableNegative, a.disableNegativeDirection);
        w.Flag(kEvUseFeedback, a.useFeedback);
        w.Flag(kEvInvert0, a.invert);
        if (function == F::EqualPos) {
            w.Flag(kEvEnableTolerance, in.equalPos.enableTolerance);
            w.record.put<double>(w.at + kEvTolerance, in.equalPos.tolerance);
        }
    } else if (function == F::EqualVelocity) {
        const auto& a = in.equalVelocity;
        w.U32(kEvAxis, a.axis);
        w.Value(a.velocity);
        w.Flag(kEvUseFeedback, a.useFeedback);
        w.Flag(kEvInvert0, a.invert);
        w.Flag(kEvEnableTolerance, a.enableTolerance);
        w.record.put<double>(w.at + kEvTolerance, a.tolerance);
        w.Flag(kEvEnableUnsigned, a.enableUnsigned);
    } else if (function <= F::LessVelocity) {
        const auto& a = in.greaterVelocity;
        w.U32(kEvAxis, a.axis);
        w.Value(a.velocity);
        w.Flag(kEvUseFeedback, a.useFeedback);
        w.Flag(kEvInvert0, a.invert);
        w.Flag(kEvEnableUnsigned, a.enableUnsigned);
    } else if (function == F::EqualTrq) {
        const auto& a = in.equalTrq;
        w.U32(kEvAxis, a.axis);
        w.Value(a.trq);
        w.Flag(kEvInvert0, a.invert);
        w.Flag(kEvEnableTolerance, a.enableTolerance);
        w.record.put<double>(w.at + kEvTolerance, a.tolerance);
        w.Flag(kEvEnableUnsigned, a.enableUnsigned);
    } else if (function <= F::LessTrq) {
        const auto& a = in.greaterTrq;
        w.U32(kEvAxis, a.axis);
        w.Value(a.trq);
        w.Flag(kEvInvert0, a.invert);
        w.Flag(kEvEnableUnsigned, a.enableUnsigned);
    } else {
        switch (function) {
            case F::RemainingTime:
                w.U32(kEvAxis, in.remainingTime.axis);
                w.Flag(kEvInvert0, in.remainingTime.invert);
                w.Value(in.remainingTime.timeMilliseconds);
                break;
            case F::RemainingDistance:
                w.U32(kEvAxis, in.remainingDistance.axis);
                w.Flag(kEvInvert0, in.remainingDistance.invert);
                w.Value(in.remainingDistance.distance);
                break;
            case F::SameTimeCompletion:
                w.U32(kEvAxis, in.sameTimeCompletion.axis);
                break;
            case F::CompletedTime:
                w.U32(kEvAxis, in.completedTime.axis);
                w.Flag(kEvInvert0, in.completedTime.invert);
                w.Value(in.completedTime.timeMilliSeconds);
                break;
            case F::CompletedDistance:
                w.U32(kEvAxis, in.completedDistance.axis);
                w.Flag(kEvInvert0, in.completedDistance.invert);
                w.Value(in.completedDistance.distance);
                break;
            case F::StaggeredTimeCompletion:
                w.U32(kEvAxis, in.staggeredTimeCompletion.axis);
                w.Value(in.staggeredTimeCompletion.timeMilliseconds);
                break;
            case F::StaggeredDistanceCompletion:
                w.U32(kEvAxis, in.staggeredDistanceCompletion.axis);
                w.Value(in.staggeredDistanceCompletion.distance);
                break;
            case F::DistanceToTarget:
                w.U32(kEvAxis, in.distanceToTarget.axis);
                w.Flag(kEvInvert0, in.distanceToTarget.invert);
                w.Value(in.distanceToTarget.distance);
                break;
            case F::AxisIdle:
                w.U32(kEvAxis, in.axisIdle.axis);
                w.Flag(kEvInvert0, in.axisIdle.invert);
                break;
            case F::GreaterPositionError:
                w.U32(kEvAxis, in.greaterPositionError.axis);
                w.Flag(kEvInvert0, in.greaterPositionError.invert);
                w.Value(in.greaterPositionError.posError);
                w.Flag(kEvUseActualFollowingError,
                       in.greaterPositionError.useActualFollowingError);
                break;
            // An unlisted function writes no arguments, so those bytes keep the zeros of the
            // zero-filled record.
            default:
                break;
        }
    }
}

}  // namespace

// The 120-byte profile holds the type at 0, eleven doubles at 8 + 8 i (endVelocity, i = 10, fills
// 88..95), then the second velocity at 104 and the moving-average time at 112.
void PutProfile(wire::Record& record, size_t at, const Profile& p) {
    int32_t type = static_cast<int32_t>(p.type);
    // Types 1..44 go out as they are, while e.g. 45 or -1 become 0.
    record.put<int32_t>(at + 0, type >= 1 && type <= 44 ? type : 0);
    const double values[] = {p.velocity,         p.acc,
                             p.dec,              p.jerkAcc,
                             p.jerkDec,          p.jerkAccRatio,
                             p.jerkDecRatio,     p.accTimeMilliseconds,
                             p.decTimeMilliseconds, p.startingVelocity,
                             p.endVelocity};
    for (size_t i = 0; i < std::size(values); ++i) record.put<double>(at + 8 + 8 * i, values[i]);
    // 96..103 stay zero.
    record.put<double>(at + 104, p.secondVelocity);
    record.put<double>(at + 112, p.movingAverageTimeMilliseconds);
}

void PutTrigger(wire::Record& record, size_t at, const Trigger& t) {
    int32_t type = static_cast<int32_t>(t.triggerType);
    // The axis goes out unchecked, and only the type is clamped to 1..8.
    record.put<int32_t>(at + 0, t.triggerAxis);
    record.put<int32_t>(at + 4, type >= 1 && type <= 8 ? type : 0);
    record.put<double>(at + 8, t.triggerValue);
}

// The count goes at 0 and event i at 8 + 88 i, e.g. event 2 at at + 184.
void PutTriggerEvents(wire::Record& record, size_t at, const TriggerEvents& events) {
    record.put<uint32_t>(at + 0, events.numEvents);
    // The count goes out as given even above maxTriggerEvents, but only the first maxTriggerEvents
    // events are written.
    for (uint32_t i = 0; i < events.numEvents && i < constants::maxTriggerEvents; ++i) {
        const TriggerEvent& event = events.event[i];
        EventWriter w{record, at + 8 + kTriggerEventWireSize * i};
        int32_t function = static_cast<int32_t>(event.inputFunction);
        // An out-of-range input function is sent as NotIOBit, and its ioBit arguments are written.
        if (function < 0 || function > TriggerEventInputFunction::GreaterPositionError)
            function = TriggerEventInputFunction::NotIOBit;
        w.U32(kEvInputFunction, static_cast<uint32_t>(function));
        PutInput(w, function, event.input);
        // Only SetReg goes out as 1, together with its register; any other output function goes
        // out as 0 with no register.
        bool setReg = static_cast<int32_t>(event.outputFunction) == TriggerEventOutputFunction::SetReg;
        w.U32(kEvOutputFunction, setReg ? 1 : 0);
        if (setReg) w.U32(kEvOutputReg, event.output.setReg.regNumber);
    }
}

// Axis 10 sets bit 2 of byte at + 1. The byte is read and then OR-ed, so bits set by earlier calls
// stay.
void SetAxisMaskBit(wire::Record& record, size_t at, int32_t axis) {
    size_t byte = at + static_cast<size_t>(axis) / 8;
    record.put<uint8_t>(byte, static_cast<uint8_t>(record.get<uint8_t>(byte) | (1u << (axis % 8))));
}

// The u16 count sits at at and axis k at at + 2 + 2 k. Each axis is cut to 16 bits, which is why
// callers check FitsWireAxis first.
void PutAxisList(wire::Record& record, size_t at, const int32_t* axes, uint16_t count) {
    record.put<uint16_t>(at, count);
    for (uint16_t i = 0; i < count; ++i)
        record.put<uint16_t>(at + 2 + 2 * size_t{i}, static_cast<uint16_t>(axes[i]));
}

// The count always goes to byte 0 of the record, so the axis-value list has to start the record.
void PutAxisValueCount(wire::Record& record, uint32_t count) { record.put<uint32_t>(0, count); }

void PutAxisValue(wire::Record& record, size_t index, int32_t axis, double value) {
    // Entry 1 starts at 24: the axis fills 24..25 and the value 32..39, and bytes 26..31 are not
    // written.
    size_t at = 8 + 16 * index;
    record.put<uint16_t>(at, static_cast<uint16_t>(axis));
    record.put<double>(at + 8, value);
}

// Kind at 0, trigger kind at 4, profile at 8..127, axis at 128 and target at 136 fill the 144
// bytes.
void PutPosEntry(wire::Record& record, size_t at, uint32_t kind, TriggerKind triggerKind,
                 const Profile& profile, int32_t axis, double target) {
    record.put<uint32_t>(at + 0, kind);
    record.put<uint32_t>(at + 4, triggerKind);
    PutProfile(record, at + 8, profile);
    record.put<int32_t>(at + 128, axis);
    record.put<double>(at + 136, target);
}

// The first 136 bytes match the position entry; then come the run time at 136, the torque-limit
// flag byte at 144 and the limit at 152, ending at 160.
void PutJogEntry(wire::Record& record, size_t at, uint32_t kind, TriggerKind triggerKind,
                 const Profile& profile, int32_t axis, double runTimeMilliseconds,
                 bool maxTorqueLimited, double maxTorqueLimit) {
    record.put<uint32_t>(at + 0, kind);
    record.put<uint32_t>(at + 4, triggerKind);
    PutProfile(record, at + 8, profile);
    record.put<int32_t>(at + 128, axis);
    record.put<double>(at + 136, runTimeMilliseconds);
    record.put<uint8_t>(at + 144, maxTorqueLimited ? 1 : 0);
    record.put<double>(at + 152, maxTorqueLimit);
}

// The position part keeps the position-entry layout but writes no trigger kind at 4.
void PutPosToJogEntry(wire::Record& record, size_t at, uint32_t kind,
                      const Motion::PosToJogCommand& command) {
    record.put<uint32_t>(at + 0, kind);
    PutProfile(record, at + 8, command.posProfile);
    record.put<int32_t>(at + 128, command.axis);
    record.put<double>(at + 136, command.target);
    // The nested jog entry fills 144..303 with kind 0, no trigger, the same axis and run time 0,
    // so the trigger goes at 304 and the unsigned flag at 320.
    PutJogEntry(record, at + 144, 0, kNoTrigger, command.jogProfile, command.axis, 0);
    PutTrigger(record, at + 304, command.trigger);
    record.put<uint8_t>(at + 320, command.unsignedVelocity ? 1 : 0);
}

// Values 1..3 go out as they are; 0, negatives and anything above 3 go out as 0.
uint32_t WireWaitConditionType(int32_t type) {
    return type >= 1 && type <= 3 ? static_cast<uint32_t>(type) : 0;
}

void PutWaitCondition(wire::Record& record, size_t at, const Motion::WaitCondition& condition,
                      int32_t deviceId) {
    uint32_t type = WireWaitConditionType(condition.waitConditionType);
    record.put<uint32_t>(at + 0, type);
    // The event type writes only its id at 264. Other types write the axis list at 4, which can
    // span up to 258 bytes (4..261).
    if (type == Motion::WaitConditionType::Event) {
        record.put<uint32_t>(at + 264, condition.eventID);
    } else {
        int32_t count = condition.axisCount;
        // The count is clamped to 0..maxAxes, e.g. 200 becomes 128, and a negative count sends an
        // empty list.
        if (count < 0) count = 0;
        if (count > constants::maxAxes) count = constants::maxAxes;
        PutAxisList(record, at + 4, condition.axis, static_cast<uint16_t>(count));
    }
    record.put<int32_t>(at + 268, deviceId);
}

}  // namespace zyraApi::coremotion

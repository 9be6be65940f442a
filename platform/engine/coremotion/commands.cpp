// Module 10's command table and record decoders (see commands.h).
#include "commands.h"

#include <cmath>

#include "le.h"
#include "module.h"
#include "result_codes.h"
#include "homing.h"
#include "switches.h"
#include "sync.h"
#include "torque.h"
#include "velocity.h"

namespace zyra::engine::coremotion {

namespace L = layout;

namespace {


// Rejects NaN and both infinities.
bool finite(double v) { return std::isfinite(v); }

// The I/O-bit (0-7), M-bit (8-15) and register (16-23) inputs: 1550 for an
// I/O bit outside the image, 1573 outside user memory, 1555 for a register
// number the machine does not have.
int32_t decodeBitInput(const uint8_t* e, EventSpec* s) {
    // Functions in the second half of each group of 8 take two inputs. Example: fn 9 (9 % 8 = 1)
    // reads one M bit, and fn 18 (18 % 8 = 2) reads two registers.
    const bool two = s->fn % 8 >= 2;
    for (uint32_t k = 0; k < (two ? 2u : 1u); ++k) {
        if (s->fn < 8) {
            s->byteAddr[k] = le::getU32(e + L::ev::ioByte[k]);
            s->bitAddr[k] = e[L::ev::ioBit[k]];
            // Only a source byte of exactly 1 reads the outputs; any other value reads the inputs.
            s->fromOutputs[k] = e[L::ev::ioSource[k]] == 1;
            // The byte address is checked against the input image size even when the bit comes
            // from the outputs.
            if (s->byteAddr[k] >= Machine::kInputBytes || s->bitAddr[k] > 7)
                return code::kIoAddressOutOfRange;
        } else if (s->fn < 16) {
            s->byteAddr[k] = le::getU32(e + L::ev::mByte[k]);
            s->bitAddr[k] = e[L::ev::mBit[k]];
            if (s->byteAddr[k] >= Machine::kUserMemoryBytes || s->bitAddr[k] > 7)
                return code::kUserMemoryAddressOutOfRange;
        } else {
            s->byteAddr[k] = le::getU32(e + L::ev::reg[k]);
            // The register number is kept in byteAddr; a number out of range is answered with the
            // wrong-in-size code, not an address code.
            if (s->byteAddr[k] >= Machine::kRegisters) return rc::kWrongInSize;
        }
    }
    // invert2 is decoded for single-input functions too.
    s->invert2 = e[L::ev::invert2] != 0;
    return rc::kOk;
}

// Reads n entries at a fixed stride; bounds come from the count check and from the caller, which
// has checked the block's length. Entries decoded before an error stay in events.
int32_t decodeEvents(const uint8_t* block, std::vector<EventSpec>* events) {
    const uint32_t n = le::getU32(block + L::kEventsCount);
    if (n == 0 || n > L::kMaxEvents) return code::kNumEvents;
    for (uint32_t k = 0; k < n; ++k) {
        // Computing the offset in size_t keeps k * kEventSize from overflowing 32 bits.
        const uint8_t* e = block + L::kEventsFirst + size_t{L::kEventSize} * k;
        EventSpec s;
        s.fn = le::getI32(e + L::ev::inputFunction);
        s.axis = le::getU32(e + L::ev::axis);
        s.value = le::getF64(e + L::ev::value);
        s.disablePositive = e[L::ev::disablePositive] != 0;
        s.disableNegative = e[L::ev::disableNegative] != 0;
        s.useFeedback = e[L::ev::useFeedback] != 0;
        s.invert = e[L::ev::invert] != 0;
        s.enableTolerance = e[L::ev::enableTolerance] != 0;
        s.tolerance = le::getF64(e + L::ev::tolerance);
        s.enableUnsigned = e[L::ev::enableUnsigned] != 0;
        const uint32_t output = le::getU32(e + L::ev::outputFunction);
        // The register output waits for the event module.
        if (s.fn < 0 || s.fn > 42 || output != 0) return code::kTriggerTypeNotSupported;
        if (s.fn < 24) {
            if (int32_t r = decodeBitInput(e, &s)) return r;
        } else if (s.axis >= kAxes) {
            return code::kAxisArgument;
        }
        // This check comes after the input decode, so an address error is reported before a
        // non-finite value or tolerance.
        if (!finite(s.value) || !finite(s.tolerance)) return code::kTriggerValue;
        events->push_back(s);
    }
    return rc::kOk;
}

// Copies the trigger fields without checking them; callers decide what a type or axis value means.
void decodeTrigger(const uint8_t* t, Entry* x) {
    x->trigAxis = le::getI32(t + L::trg::axis);
    x->trigType = le::getI32(t + L::trg::type);
    x->trigValue = le::getF64(t + L::trg::value);
}

}  // namespace

int32_t decodeTriggerEvents(const uint8_t* block, std::vector<EventSpec>* events) {
    return decodeEvents(block, events);
}

// Copies every field unchecked and stamps the caller's cycle time; validation is left to the
// motion code.
motion::Profile decodeProfile(const uint8_t* p, double cycleSeconds) {
    namespace P = L::prof;
    motion::Profile r;
    r.type = le::getI32(p + P::type);
    r.velocity = le::getF64(p + P::velocity);
    r.acc = le::getF64(p + P::acc);
    r.dec = le::getF64(p + P::dec);
    r.jerkAcc = le::getF64(p + P::jerkAcc);
    r.jerkDec = le::getF64(p + P::jerkDec);
    r.jerkAccRatio = le::getF64(p + P::jerkAccRatio);
    r.jerkDecRatio = le::getF64(p + P::jerkDecRatio);
    r.accTimeMilliseconds = le::getF64(p + P::accTimeMs);
    r.decTimeMilliseconds = le::getF64(p + P::decTimeMs);
    r.startingVelocity = le::getF64(p + P::startingVelocity);
    r.endVelocity = le::getF64(p + P::endVelocity);
    r.secondVelocity = le::getF64(p + P::secondVelocity);
    r.movingAverageTimeMilliseconds = le::getF64(p + P::movingAverageTimeMs);
    r.cycleTime = cycleSeconds;
    return r;
}

AxisMask decodeMask(const uint8_t* p) {
    AxisMask m;
    for (uint32_t i = 0; i < L::kMaskSize; ++i) m.bits[i] = p[i];
    return m;
}

// The count is checked before axes is cleared, so a bad count leaves the vector untouched, while a
// bad axis leaves the axes decoded so far.
int32_t decodeAxisList(const uint8_t* p, bool allowEmpty, std::vector<uint32_t>* axes) {
    const uint32_t count = le::getU16(p + L::kAlCount);
    if (count > kAxes || (count == 0 && !allowEmpty)) return code::kAxisCount;
    axes->clear();
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t axis = le::getU16(p + L::kAlAxes + 2 * k);
        if (axis >= kAxes) return code::kAxisArgument;
        axes->push_back(axis);
    }
    return rc::kOk;
}

int32_t decodeAxisValues(uint32_t commandId, const uint8_t* p, std::vector<AxisValue>* items) {
    const uint32_t count = le::getU32(p + L::kAvCount);
    if (count == 0 || count > kAxes) return code::kAxisCount;
    items->clear();
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* e = p + L::kAvFirst + size_t{L::kAvEntry} * k;
        const uint32_t axis = le::getU16(e + L::kAvAxis);
        const double v = le::getF64(e + L::kAvValue);
        if (axis >= kAxes) return code::kAxisArgument;
        if (!(finite(v) && v > 0)) {
            return commandId == kStopDec ? code::kDecArgument : code::kTimeArgument;
        }
        items->emplace_back(axis, v);
    }
    return rc::kOk;
}

int32_t decodeStartEntries(const uint8_t* in, uint32_t inSize, uint32_t entrySize,
                           double cycleSeconds, StartEntries* out) {
    // Reading the count needs at least its own bytes.
    if (inSize < L::kCountSize) return rc::kWrongInSize;
    const uint32_t count = le::getU32(in);
    if (count == 0 || count > kAxes) return code::kAxisCount;
    // The size is computed in 64 bits so a large count cannot wrap. Because count is at least 1,
    // body covers the first entry, which makes reading its trigger kind below stay in bounds.
    const uint64_t body = uint64_t{L::kCountSize} + uint64_t{entrySize} * count;
    if (inSize < body) return rc::kWrongInSize;  // the count promises more than the record holds
    // The first entry's trigger kind fixes the layout of the whole record, and every other entry
    // must repeat it.
    const uint32_t kind = le::getU32(in + L::kCountSize + L::kEntryTriggerKind);
    uint64_t expected = body;
    // Example: with count 2 and kind 1, the expected size is kCountSize + 2 * entrySize + 2 *
    // kTriggerSize; kind 2 adds one events block whatever the count.
    if (kind == 1) expected += uint64_t{L::kTriggerSize} * count;
    if (kind == 2) expected += L::kEventsSize;
    // An unknown kind is refused before the size comparison, so it gets the trigger-type code
    // rather than wrong-in-size.
    if (kind > 2) return code::kTriggerType;
    if (inSize != expected) return rc::kWrongInSize;
    out->triggerKind = kind;
    out->entries.assign(count, Entry{});
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* e = in + L::kCountSize + size_t{entrySize} * k;
        if (le::getU32(e + L::kEntryTriggerKind) != kind) return code::kTriggerType;
        Entry& x = out->entries[k];
        x.kind = le::getU32(e + L::kEntryKind);
        x.profile = decodeProfile(e + L::kEntryProfile, cycleSeconds);
        x.axis = le::getU32(e + L::kEntryAxis);
        x.value = le::getF64(e + L::kEntryValue);
        // The triggers form one array after all the entries, and trigger k belongs to entry k.
        if (kind == 1) decodeTrigger(in + body + size_t{L::kTriggerSize} * k, &x);
    }
    out->events.clear();
    // The events block begins right after the entries, at body.
    if (kind == 2) return decodeEvents(in + body, &out->events);
    return rc::kOk;
}

int32_t decodeUntriggeredEntries(const uint8_t* in, uint32_t inSize, double cycleSeconds,
                                 StartEntries* out) {
    // Trigger kind 0 is the only one accepted here, and one axis may not appear in two entries.
    int32_t r = decodeStartEntries(in, inSize, L::kPosEntry, cycleSeconds, out);
    if (r) return r;
    if (out->triggerKind != 0) return code::kTriggerType;
    return checkDuplicates(axesOf(out->entries));
}

namespace {

// The trigger of a position-to-jog entry. The entry always carries one (the
// client zero-fills what it is not given), so a trigger that asks for nothing
// means "start at once": one on the entry's own axis (an axis cannot wait for
// its own motion), or the all-zero form, remaining time 0 (type 0, value 0)
// on any axis. "When that axis has ended its move" is remaining distance 0.
bool posToJogTriggered(const Entry& e) {
    // Both sides are widened to int64 so that a negative trigAxis stays negative instead of
    // matching a large unsigned axis. Example: trigAxis 3 on axis 3 is untriggered; trigAxis 1 on
    // axis 3 with type 0 and value 0 is untriggered; with value 5 it is triggered.
    if (static_cast<int64_t>(e.trigAxis) == static_cast<int64_t>(e.axis)) return false;
    return !(e.trigType == 0 && e.trigValue == 0.0);
}

}  // namespace

int32_t decodePosToJogEntries(const uint8_t* in, uint32_t inSize, double cycleSeconds,
                              PosToJogEntries* out) {
    if (inSize < L::kCountSize) return rc::kWrongInSize;
    const uint32_t count = le::getU32(in);
    if (count == 0 || count > kAxes) return code::kAxisCount;
    // Each entry carries its own jog profile and trigger at a fixed stride, so the size must match
    // the count exactly.
    if (inSize != uint64_t{L::kCountSize} + uint64_t{L::kPosToJogEntry} * count) {
        return rc::kWrongInSize;
    }
    out->entries.assign(count, Entry{});
    out->triggered.assign(count, false);
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* e = in + L::kCountSize + size_t{L::kPosToJogEntry} * k;
        Entry& x = out->entries[k];
        x.kind = le::getU32(e + L::kEntryKind);
        x.profile = decodeProfile(e + L::kEntryProfile, cycleSeconds);
        x.axis = le::getU32(e + L::kEntryAxis);
        x.value = le::getF64(e + L::kEntryValue);
        x.jogProfile = decodeProfile(e + L::kPosToJogJogProfile, cycleSeconds);
        decodeTrigger(e + L::kPosToJogTrigger, &x);
        // The kind is checked after the entry is decoded, so out holds partly filled entries when
        // this fails.
        if (x.kind > 1) return rc::kWrongInSize;
        out->triggered[k] = posToJogTriggered(x);
    }
    // No axis may appear in two entries, whether or not they are triggered.
    return checkDuplicates(axesOf(out->entries));
}

int32_t decodeWaitAxes(const uint8_t* in, WaitRequest* out) {
    int32_t r = decodeAxisList(in, false, &out->axes);
    if (r) return r;
    // Type 0 means waiting on the listed axes; decodeWaitCondition sets the other types.
    out->type = 0;
    out->deviceId = le::getI32(in + L::kWaDevice);
    return rc::kOk;
}

int32_t decodeWaitCondition(const uint8_t* in, WaitRequest* out) {
    out->type = le::getI32(in + L::kWcType);
    // A type outside 0 to 3 is answered wrong-in-size; type 3 is refused separately as not
    // supported.
    if (out->type < 0 || out->type > 3) return rc::kWrongInSize;
    if (out->type == 3) return code::kTriggerTypeNotSupported;  // no event module yet
    const uint32_t count = le::getU16(in + L::kWcCount);
    // Unlike decodeAxisList, an empty list is always refused here, and the count is read from the
    // condition record's own offset.
    if (count == 0 || count > kAxes) return code::kAxisCount;
    out->axes.clear();
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t axis = le::getU16(in + L::kWcAxes + 2 * k);
        if (axis >= kAxes) return code::kAxisArgument;
        out->axes.push_back(axis);
    }
    out->deviceId = le::getI32(in + L::kWcDevice);
    return rc::kOk;
}

// Decodes without checks; the hook handler decides what op, axis and value mean.
TestHookRequest decodeTestHook(const uint8_t* in) {
    TestHookRequest h;
    h.op = le::getU32(in + L::kThOp);
    h.axis = le::getU32(in + L::kThAxis);
    h.value = le::getI32(in + L::kThValue);
    return h;
}

// Checks run in list order, so the first fault wins. Example: [2, 5, 2] gives the duplicate code
// at the third entry, and [2, 99, 2] gives the axis code at the second.
int32_t checkDuplicates(const std::vector<uint32_t>& axes) {
    bool seen[kAxes] = {};
    for (uint32_t a : axes) {
        if (a >= kAxes) return code::kAxisArgument;
        if (seen[a]) return code::kDuplicateAxis;
        seen[a] = true;
    }
    return rc::kOk;
}

// Keeps the entries' order, so checkDuplicates reports faults in entry order.
std::vector<uint32_t> axesOf(const std::vector<Entry>& entries) {
    std::vector<uint32_t> axes;
    axes.reserve(entries.size());
    for (const auto& e : entries) axes.push_back(e.axis);
    return axes;
}

}  // namespace zyra::engine::coremotion

namespace zyra::engine {

// The command table: id, name, in-record size rule, handler (module.cpp).
const CommandTable& CoreMotionModule::commands() const {
    using M = CoreMotionModule;
    using namespace coremotion;
    namespace L = coremotion::layout;
    // These rules are rebuilt on every call, but the static table below copies them only on its
    // first initialisation.
    const SizeRule none = SizeRule::none();
    // Entry lists: at least their count; the count says how much follows.
    const SizeRule entries = SizeRule::atLeast(L::kCountSize);
    // Axis lists, masks and axis-value lists use a fixed-size record whatever the count inside
    // them.
    const SizeRule axisList = SizeRule::exact(L::kAxisListSize);
    const SizeRule mask = SizeRule::exact(L::kMaskSize);
    const SizeRule axisValues = SizeRule::exact(L::kAxisValueListSize);
    // Built once, on the first call: the constructor sorts the entries by id and aborts on a
    // duplicate. Several ids share a handler, such as StartPos, StartVelToPos and StartTrqToPos,
    // so a handler must tell them apart by the command id in the request.
    static const CommandTable table{
        {kGetVersion, "GetVersion", none, &served<&M::getVersion>},
        {kClearVibrationStatus, "ClearVibrationStatus", axisList, &served<&M::clearVibrationStatus>},
        {kExecEStop, "ExecEStop", SizeRule::exact(L::kEStopSize), &served<&M::execEStop>},
        {kReleaseEStop, "ReleaseEStop", none, &served<&M::releaseEStop>},
        {kTriggerFlightRecorder, "TriggerFlightRecorder", none, &served<&M::accept>},
        {kResetFlightRecorder, "ResetFlightRecorder", none, &served<&M::accept>},
        {kSetServoOn, "SetServoOn", SizeRule::exact(L::kServoOnSize), &served<&M::servoOn>},
        {kClearAmpAlarm, "ClearAmpAlarm", mask, &served<&M::clearAlarm>},
        {kClearAxisAlarm, "ClearAxisAlarm", mask, &served<&M::clearAlarm>},
        {kSetAxisCommandMode, "SetAxisCommandMode", SizeRule::exact(L::kCommandModeSize),
         &served<&M::setCommandMode>},
        {kGetAxisCommandMode, "GetAxisCommandMode", SizeRule::exact(L::kAxisIdSize),
         &served<&M::getCommandMode>},
        {kStartPos, "StartPos", entries, &served<&M::startPos>},
        {kStartVelToPos, "StartVelToPos", entries, &served<&M::startPos>},
        {kStartTrqToPos, "StartTrqToPos", entries, &served<&M::startPos>},
        {kStartJog, "StartJog", entries, &served<&M::startJog>},
        {kStartPosToJogTrigger, "StartJogTrigger", entries, &served<&M::startJog>},
        {kStartPosToJog, "StartPosToJog", entries, &served<&M::startPosToJog>},
        {kStop, "Stop", axisList, &served<&M::stop>},
        {kStopDec, "StopDec", axisValues, &served<&M::stopWith>},
        {kQuickStop, "ExecQuickStop", axisList, &served<&M::stop>},
        {kTimedStop, "ExecTimedStop", axisValues, &served<&M::stopWith>},
        {kPause, "Pause", axisList, &served<&M::pauseResume>},
        {kResume, "Resume", axisList, &served<&M::pauseResume>},
        {kWaitAxes, "Wait", SizeRule::exact(L::kWaitAxesSize), &served<&M::wait>},
        {kWaitCondition, "WaitCondition", SizeRule::exact(L::kWaitConditionSize), &served<&M::wait>},
        {kOverride, "Override", entries, &served<&M::override>},
        {kStopJogAtPos, "StopJogAtPos", entries, &served<&M::stopJogAtPos>},
        {kSuperimposeMov, "SuperimposeMov", entries, &served<&M::superimpose>},
        {kStopSuperimpose, "StopSuperimpose", axisList, &served<&M::stopSuperimpose>},
        // Interpolated motion: at least the fixed part; the decoder checks the rest.
        {kStartLinearIntpl, "StartLinearIntpl", SizeRule::atLeast(L::ip::linFirst), &served<&M::startPath>},
        {kStartCircularIntpl, "StartCircularIntpl", SizeRule::atLeast(L::ip::circSize), &served<&M::startPath>},
        {kStartHelicalIntpl, "StartHelicalIntpl", SizeRule::atLeast(L::ip::helSize), &served<&M::startPath>},
        {kSimulatePos, "SimulatePos", SizeRule::exact(L::ip::simPosSize), &served<&M::simulate>},
        {kSimulateLinearIntplPos, "SimulateLinearIntplPos", SizeRule::exact(L::ip::simLinSize), &served<&M::simulate>},
        {kSimulatePosAtTime, "SimulatePosAtTime", SizeRule::exact(L::ip::simPosAtTimeSize), &served<&M::simulate>},
        {kSimulateLinearIntplPosAtTime, "SimulateLinearIntplPosAtTime", SizeRule::exact(L::ip::simLinQuerySize), &served<&M::simulate>},
        {kSimulateTimeAtPos, "SimulateTimeAtPos", SizeRule::exact(L::ip::simTimeAtPosSize), &served<&M::simulate>},
        {kSimulateLinearIntplTimeAtDist, "SimulateLinearIntplTimeAtDist", SizeRule::exact(L::ip::simLinQuerySize), &served<&M::simulate>},
        // Point tables: appends carry at least their header; the decoder checks the rest.
        {kCreatePVTBuffer, "CreatePVTBuffer", SizeRule::exact(L::pt::createSize), &served<&M::pointTable>},
        {kFreePVTBuffer, "FreePVTBuffer", SizeRule::exact(L::pt::axisSize), &served<&M::pointTable>},
        {kGetPVTBufferPoints, "GetPVTBufferPoints", SizeRule::exact(L::pt::axisSize), &served<&M::pointTable>},
        {kGetPVTBytesPerPoint, "GetPVTBytesPerPoint", none, &served<&M::pointTable>},
        {kPointTableBegin, "PointTableBegin", SizeRule::exact(L::pt::header), &served<&M::pointTable>},
        {kPointTableAppend, "PointTableAppend", SizeRule::atLeast(L::pt::header), &served<&M::pointTable>},
        {kPointTableStart, "PointTableStart", SizeRule::exact(L::pt::header), &served<&M::pointTable>},
        {kIntplPVTBegin, "IntplPVTBegin", SizeRule::exact(L::pt::groupHeader), &served<&M::pointTable>},
        {kIntplPVTAppend, "IntplPVTAppend", SizeRule::atLeast(L::pt::groupHeader), &served<&M::pointTable>},
        {kIntplPVTStart, "IntplPVTStart", SizeRule::exact(L::pt::groupHeader), &served<&M::pointTable>},
        {kTestHook, "TestHook", SizeRule::exact(L::kTestHookSize), &served<&M::testHook>, none,
         CommandKind::TestHook},
        // Velocity control and synchronisation (velocity.h, sync.h; handlers in
        // velsync_commands.cpp).
        {kStartVel, "StartVel", entries, &served<&M::startVel>},
        {kStartPosToVel, "StartPosToVel", entries, &served<&M::startSwitchToVel>},
        {kStartTrqToVel, "StartTrqToVel", entries, &served<&M::startSwitchToVel>},
        {kVelStop, "VelocityStop", axisList, &served<&M::velStop>},
        {kVelQuickStop, "VelocityExecQuickStop", axisList, &served<&M::velStop>},
        {kVelTimedStop, "VelocityExecTimedStop", axisValues, &served<&M::velTimedStop>},
        {kSetMaxMotorSpeed, "SetMaxMotorSpeed", SizeRule::exact(kAxisValueSize), &served<&M::maxMotorSpeed>},
        {kGetMaxMotorSpeed, "GetMaxMotorSpeed", SizeRule::exact(L::kAxisIdSize), &served<&M::maxMotorSpeed>},
        {kStartHome, "StartHome", axisList, &served<&M::home>},
        {kHomeContinue, "HomeContinue", axisList, &served<&M::home>},
        {kHomeCancel, "HomeCancel", axisList, &served<&M::home>},
        {kSetCommandPos, "SetCommandPos", SizeRule::exact(kAxisValueSize), &served<&M::home>},
        {kSetFeedbackPos, "SetFeedbackPos", SizeRule::exact(kAxisValueSize), &served<&M::home>},
        {kSetHomeDone, "SetHomeDone", SizeRule::exact(5), &served<&M::home>},
        {kSetCommandPosToFeedbackPos, "SetCommandPosToFeedbackPos", SizeRule::exact(kAxisValueSize), &served<&M::home>},
        {kGetHomeData, "GetHomeData", none, &served<&M::home>},
        {kSetMaxTrqLimit, "SetMaxTrqLimit", SizeRule::exact(kAxisValueSize), &served<&M::torque>},
        {kGetMaxTrqLimit, "GetMaxTrqLimit", SizeRule::exact(L::kAxisIdSize), &served<&M::torque>},
        {kSetPositiveTrqLimit, "SetPositiveTrqLimit", SizeRule::exact(kAxisValueSize), &served<&M::torque>},
        {kGetPositiveTrqLimit, "GetPositiveTrqLimit", SizeRule::exact(L::kAxisIdSize), &served<&M::torque>},
        {kSetNegativeTrqLimit, "SetNegativeTrqLimit", SizeRule::exact(kAxisValueSize), &served<&M::torque>},
        {kGetNegativeTrqLimit, "GetNegativeTrqLimit", SizeRule::exact(L::kAxisIdSize), &served<&M::torque>},
        {kStartTrq, "StartTrq", entries, &served<&M::torque>},
        {kStartPosToTrq, "StartPosToTrq", entries, &served<&M::torque>},
        {kStartVelToTrq, "StartVelToTrq", entries, &served<&M::torque>},
        {kStopTrq, "StopTrq", axisList, &served<&M::torque>},
        {kSetSyncMasterSlave, "SetSyncMasterSlave", SizeRule::exact(syncrec::masterSlaveSize), &served<&M::syncCouple>},
        {kSetSyncCombine, "SetSyncCombine", SizeRule::exact(syncrec::combineSize), &served<&M::syncCouple>},
        {kSetSyncPhase, "SetSyncPhase", SizeRule::exact(syncrec::phaseSize), &served<&M::syncShift>},
        {kSetSyncGearRatio, "SetSyncGearRatio", SizeRule::exact(syncrec::gearSize), &served<&M::syncShift>},
        {kSetSyncGearRatioMaster, "SetSyncGearRatioMaster", SizeRule::exact(syncrec::gearMasterSize), &served<&M::syncShift>},
        {kSyncToJogProfile, "SyncToJogProfile", SizeRule::exact(syncrec::toJogProfileSize), &served<&M::syncLeave>},
        {kSyncToJog, "SyncToJog", SizeRule::exact(syncrec::axisSize), &served<&M::syncLeave>},
        {kResolveSync, "ResolveSync", SizeRule::exact(syncrec::axisSize), &served<&M::syncLeave>},
        {kSetSyncGroup, "SetSyncGroup", SizeRule::exact(syncrec::setGroupSize), &served<&M::syncGroup>},
        {kGetSyncGroup, "GetSyncGroup", SizeRule::exact(syncrec::axisSize), &served<&M::syncGroup>},
        {kAddAxisToSyncGroup, "AddAxisToSyncGroup", SizeRule::exact(syncrec::addAxisSize), &served<&M::syncGroup>},
        {kRemoveAxisFromSyncGroup, "RemoveAxisFromSyncGroup", SizeRule::exact(syncrec::removeAxisSize), &served<&M::syncGroup>},
        {kEnableSyncGroup, "EnableSyncGroup", SizeRule::exact(syncrec::enableSize), &served<&M::syncGroup>},
        {kGetSyncGroupStatus, "GetSyncGroupStatus", SizeRule::exact(syncrec::axisSize), &served<&M::syncGroup>},
        {kClearSyncGroupError, "ClearSyncGroupError", SizeRule::exact(syncrec::axisSize), &served<&M::syncGroup>},
        // Parameters (params.h, handlers in params_commands.cpp).
        {26, "SetGearRatio", SizeRule::exact(20), &served<&M::setAxisValue>},
        {27, "SetSingleTurn", SizeRule::exact(9), &served<&M::setAxisValue>},
        {28, "SetMovingAverageProfileTime", SizeRule::exact(12), &served<&M::setAxisValue>},
        {29, "SetAxisUnit", SizeRule::exact(12), &served<&M::setAxisValue>},
        {30, "SetVelocityFeedforwardGain", SizeRule::exact(12), &served<&M::setAxisValue>},
        {31, "SetAxisPolarity", SizeRule::exact(5), &served<&M::setAxisValue>},
        {32, "SetAbsoluteEncoderMode", SizeRule::exact(5), &served<&M::setAxisValue>},
        {33, "SetAbsoluteEncoderHomeOffset", SizeRule::exact(12), &served<&M::setAxisValue>},
        {35, "GetGearRatio", SizeRule::exact(4), &served<&M::getAxisValue>},
        {36, "GetSingleTurn", SizeRule::exact(4), &served<&M::getAxisValue>},
        {37, "GetMovingAverageProfileTime", SizeRule::exact(4), &served<&M::getAxisValue>},
        {38, "GetAxisUnit", SizeRule::exact(4), &served<&M::getAxisValue>},
        {39, "GetVelocityFeedforwardGain", SizeRule::exact(4), &served<&M::getAxisValue>},
        {40, "GetAxisPolarity", SizeRule::exact(4), &served<&M::getAxisValue>},
        {41, "GetAbsoluteEncoderMode", SizeRule::exact(4), &served<&M::getAxisValue>},
        {42, "GetAbsoluteEncoderHomeOffset", SizeRule::exact(4), &served<&M::getAxisValue>},
        {44, "SetFeedbackParam", SizeRule::exact(4 + 72), &served<&M::setGroupParam>},
        {45, "SetHomeParam", SizeRule::exact(4 + 200), &served<&M::setGroupParam>},
        {46, "SetLimitParam", SizeRule::exact(4 + 144), &served<&M::setGroupParam>},
        {47, "SetMotionParam", SizeRule::exact(4 + 96), &served<&M::setGroupParam>},
        {48, "SetAlarmParam", SizeRule::exact(4 + 72), &served<&M::setGroupParam>},
        {49, "SetSyncParam", SizeRule::exact(4 + 56), &served<&M::setGroupParam>},
        {50, "GetFeedbackParam", SizeRule::exact(4 + 72), &served<&M::getGroupParam>},
        {51, "GetHomeParam", SizeRule::exact(4 + 200), &served<&M::getGroupParam>},
        {52, "GetLimitParam", SizeRule::exact(4 + 144), &served<&M::getGroupParam>},
        {53, "GetMotionParam", SizeRule::exact(4 + 96), &served<&M::getGroupParam>},
        {54, "GetAlarmParam", SizeRule::exact(4 + 72), &served<&M::getGroupParam>},
        {55, "GetSyncParam", SizeRule::exact(4 + 56), &served<&M::getGroupParam>},
        {kSetParamAll, "SetParam", SizeRule::exact(83128), &served<&M::setParamRecord>},
        {kImportAndSetAll, "ImportAndSetAll", SizeRule::exact(94904), &served<&M::setParamRecord>},
        {kSetFlightRecorderParam, "SetFlightRecorderParam", SizeRule::exact(131), &served<&M::setParamRecord>},
        {kSetFlightRecorderPath, "SetFlightRecorderPath", SizeRule::exact(520), &served<&M::setFlightRecorderPath>},
        {kSetEmergencyStopParam, "SetEmergencyStopParam", SizeRule::exact(1072), &served<&M::setParamRecord>},
        {kSetParamOneAxis, "SetParamOneAxis", SizeRule::exact(660), &served<&M::setParamRecord>},
        {kSetAxisParamAll, "SetAxisParam", SizeRule::exact(11776), &served<&M::setParamRecord>},
        {kSetAxisParamOneAxis, "SetAxisParamOneAxis", SizeRule::exact(660), &served<&M::setParamRecord>},
        {kGetParamAll, "GetParam", none, &served<&M::getParamRecord>},
        {kGetAllParams, "GetAllParams", none, &served<&M::getParamRecord>},
        {kGetFlightRecorderParam, "GetFlightRecorderParam", none, &served<&M::getParamRecord>},
        {kGetEmergencyStopParam, "GetEmergencyStopParam", none, &served<&M::getParamRecord>},
        {kGetParamOneAxis, "GetParamOneAxis", SizeRule::exact(4), &served<&M::getParamRecord>},
        {kGetAxisParamAll, "GetAxisParam", none, &served<&M::getParamRecord>},
        {kGetAxisParamOneAxis, "GetAxisParamOneAxis", SizeRule::exact(4), &served<&M::getParamRecord>},
        {kGetDefaultParam, "GetDefaultParam", none, &served<&M::getParamRecord>},
        {kGetDefaultAxisParam, "GetDefaultAxisParam", none, &served<&M::getParamRecord>},
    };
    // Every call returns the same sorted table, which dispatch searches by binary search.
    return table;
}

}  // namespace zyra::engine

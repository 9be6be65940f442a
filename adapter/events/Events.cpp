// The event input/output family as Python sees it (zyraApiPython/Events.h).
#include "zyraApiPython/Events.h"

#include <algorithm>
#include <vector>

#include "zyraApi/CoreMotionEventIO.h"
#include "zyraApi/EventInputs.h"
#include "zyraApi/IoEventIO.h"
#include "zyraApi/UserMemoryEventIO.h"

namespace zyraApiPython {

namespace {

// No block is larger than this (the event module's limit); a larger buffer
// is asked for as this many bytes, which gives the same result.
constexpr int kMaxBlock = constants::maxEventInputDataSize;

// Runs a native getter on a zeroed buffer of buffSize bytes; the size goes
// to the native class as given (it answers 1555 for one too small).
template <typename Get>
int RunGet(int buffSize, std::vector<uint8_t>* buff, int32_t* dataSize, Get get) {
    // The buffer always holds at least one byte and at most kMaxBlock, so data() is never null. A
    // buffSize of 0 or -5 gives a one-byte buffer, and one above kMaxBlock gives kMaxBlock bytes.
    buff->assign(static_cast<size_t>(std::clamp(buffSize, 1, kMaxBlock)), 0);
    // The size passed on is capped from above only: 0 or -5 reaches the native getter unchanged so
    // its own size checks answer, while a request above kMaxBlock is lowered to the buffer size.
    int result = get(buff->data(), std::min(buffSize, kMaxBlock), dataSize);
    // A reported length outside 0..buff->size() is turned into ArgumentOutOfRange, so the bytes
    // object built later never reads past the vector. For example, a length of 10 in an 8-byte
    // buffer is refused.
    if (result == 0 && (*dataSize < 0 || static_cast<size_t>(*dataSize) > buff->size()))
        result = ErrorCode::ArgumentOutOfRange;
    // On any failure the length is zeroed, so callers build an empty bytes object alongside the
    // error code.
    if (result != 0) *dataSize = 0;
    return result;
}

// Returns a Python tuple of (result, data bytes, initial state) from the native input's encoded
// data. initialState stays 0 if the getter does not set it.
PyObject* InputData(zyraApi::EventInput* native, int buffSize) {
    std::vector<uint8_t> buff;
    int32_t dataSize = 0;
    char initialState = 0;
    int result = RunGet(buffSize, &buff, &dataSize, [&](uint8_t* b, int32_t size, int32_t* n) {
        return native->GetInputData(b, size, n, &initialState);
    });
    // The initial state goes through unsigned char so it arrives as 0..255: a char holding -1 is
    // returned as 255, not -1.
    return Py_BuildValue("(iy#i)", result, reinterpret_cast<const char*>(buff.data()),
                         static_cast<Py_ssize_t>(dataSize),
                         static_cast<int>(static_cast<unsigned char>(initialState)));
}

// Same as InputData without the initial state; the tuple is (result, data bytes).
PyObject* OutputData(zyraApi::EventOutput* native, int buffSize) {
    std::vector<uint8_t> buff;
    int32_t dataSize = 0;
    int result = RunGet(buffSize, &buff, &dataSize, [&](uint8_t* b, int32_t size, int32_t* n) {
        return native->GetOutputData(b, size, n);
    });
    return Py_BuildValue("(iy#)", result, reinterpret_cast<const char*>(buff.data()),
                         static_cast<Py_ssize_t>(dataSize));
}

// The bytes of a bytes-like object: 0, 1556 for None, 1555 for any other object.
int ReadBlock(PyObject* object, std::vector<uint8_t>* bytes) {
    // None and a missing object both count as null. Any object without the buffer protocol, such
    // as an int, gives ArgumentOutOfRange.
    if (!object || object == Py_None) return ErrorCode::ArgumentIsNull;
    Py_buffer view;
    if (PyObject_GetBuffer(object, &view, PyBUF_SIMPLE) != 0) {
        // The failed buffer request leaves a Python exception set. It is cleared so the int code
        // is the only report and the caller can return normally.
        PyErr_Clear();
        return ErrorCode::ArgumentOutOfRange;
    }
    const uint8_t* at = static_cast<const uint8_t*>(view.buf);
    // The bytes are copied out before the release, because the view's memory is only guaranteed
    // while the buffer is held.
    bytes->assign(at, at + view.len);
    PyBuffer_Release(&view);
    return 0;
}

// Runs a native setter on the block; its size beyond 32 bits is refused.
template <typename Set>
int RunSet(PyObject* data, Set set) {
    std::vector<uint8_t> bytes;
    if (int result = ReadBlock(data, &bytes)) return result;
    // A block of 2^31 bytes or more would wrap when narrowed to int32_t, so it is refused before
    // the setter runs.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return ErrorCode::ArgumentOutOfRange;
    static const uint8_t kNone = 0;
    // An empty bytes object has no usable data pointer, so the setter gets the address of a static
    // zero byte with size 0 instead.
    return set(bytes.empty() ? &kNone : bytes.data(), static_cast<int32_t>(bytes.size()));
}

}  // namespace

// ---- the argument classes with fields of their own -----------------------------------

CoreMotionEventInputFunctionArguments_EqualPos::CoreMotionEventInputFunctionArguments_EqualPos()
    : enableTolerance(0), tolerance(0) {}
// Writes the adapter record into the native one: base position fields first, then the tolerance
// pair. A null target is ignored, and any non-zero enableTolerance, such as 2, becomes true.
void CoreMotionEventInputFunctionArguments_EqualPos::GetData(
    zyraApi::CoreMotionEventInputFunctionArguments::Pos* data) {
    if (!data) return;
    BaseCoreMotionEventInputFunctionArguments_Pos::GetData(data);
    data->enableTolerance = enableTolerance != 0;
    data->tolerance = tolerance;
}
// Reads the native record back; the bool flag is stored as 0 or 1 so the Python side sees an int.
void CoreMotionEventInputFunctionArguments_EqualPos::SetData(
    zyraApi::CoreMotionEventInputFunctionArguments::Pos* data) {
    if (!data) return;
    BaseCoreMotionEventInputFunctionArguments_Pos::SetData(data);
    enableTolerance = data->enableTolerance ? 1 : 0;
    tolerance = data->tolerance;
}

// Velocity counterpart of EqualPos, with the same base-then-tolerance order in both directions.
CoreMotionEventInputFunctionArguments_EqualVelocity::CoreMotionEventInputFunctionArguments_EqualVelocity()
    : enableTolerance(0), tolerance(0) {}
void CoreMotionEventInputFunctionArguments_EqualVelocity::GetData(
    zyraApi::CoreMotionEventInputFunctionArguments::Velocity* data) {
    if (!data) return;
    BaseCoreMotionEventInputFunctionArguments_Velocity::GetData(data);
    data->enableTolerance = enableTolerance != 0;
    data->tolerance = tolerance;
}
void CoreMotionEventInputFunctionArguments_EqualVelocity::SetData(
    zyraApi::CoreMotionEventInputFunctionArguments::Velocity* data) {
    if (!data) return;
    BaseCoreMotionEventInputFunctionArguments_Velocity::SetData(data);
    enableTolerance = data->enableTolerance ? 1 : 0;
    tolerance = data->tolerance;
}

// Torque counterpart of EqualPos, with the same flag conversion.
CoreMotionEventInputFunctionArguments_EqualTrq::CoreMotionEventInputFunctionArguments_EqualTrq()
    : enableTolerance(0), tolerance(0) {}
void CoreMotionEventInputFunctionArguments_EqualTrq::GetData(
    zyraApi::CoreMotionEventInputFunctionArguments::Trq* data) {
    if (!data) return;
    BaseCoreMotionEventInputFunctionArguments_Trq::GetData(data);
    data->enableTolerance = enableTolerance != 0;
    data->tolerance = tolerance;
}
void CoreMotionEventInputFunctionArguments_EqualTrq::SetData(
    zyraApi::CoreMotionEventInputFunctionArguments::Trq* data) {
    if (!data) return;
    BaseCoreMotionEventInputFunctionArguments_Trq::SetData(data);
    enableTolerance = data->enableTolerance ? 1 : 0;
    tolerance = data->tolerance;
}

// Adds delayTime on top of the single-bit IO fields; it is copied unchanged each way after the
// base part.
IoEventInputFunctionArguments_DelayIOBit::IoEventInputFunctionArguments_DelayIOBit() : delayTime(0) {}
void IoEventInputFunctionArguments_DelayIOBit::GetData(
    zyraApi::IoEventInputFunctionArguments::DelayIOBit* data) {
    if (!data) return;
    BaseIoEventInputFunctionArguments_IOSingle::GetData(data);
    data->delayTime = delayTime;
}
void IoEventInputFunctionArguments_DelayIOBit::SetData(
    zyraApi::IoEventInputFunctionArguments::DelayIOBit* data) {
    if (!data) return;
    BaseIoEventInputFunctionArguments_IOSingle::SetData(data);
    delayTime = data->delayTime;
}

// isSigned is copied as it stands in both directions, not reduced to 0 or 1 as enableTolerance is.
IoEventInputFunctionArguments_GreaterIOBytes::IoEventInputFunctionArguments_GreaterIOBytes()
    : isSigned(0) {}
void IoEventInputFunctionArguments_GreaterIOBytes::GetData(
    zyraApi::IoEventInputFunctionArguments::SignedIOBytes* data) {
    if (!data) return;
    BaseIoEventInputFunctionArguments_IOBytes::GetData(data);
    data->isSigned = isSigned;
}
void IoEventInputFunctionArguments_GreaterIOBytes::SetData(
    zyraApi::IoEventInputFunctionArguments::SignedIOBytes* data) {
    if (!data) return;
    BaseIoEventInputFunctionArguments_IOBytes::SetData(data);
    isSigned = data->isSigned;
}

// User-memory counterpart of DelayIOBit: base single-bit fields, then delayTime.
UserMemoryEventInputFunctionArguments_DelayMBit::UserMemoryEventInputFunctionArguments_DelayMBit()
    : delayTime(0) {}
void UserMemoryEventInputFunctionArguments_DelayMBit::GetData(
    zyraApi::UserMemoryEventInputFunctionArguments::DelayMBit* data) {
    if (!data) return;
    BaseUserMemoryEventInputFunctionArguments_MSingle::GetData(data);
    data->delayTime = delayTime;
}
void UserMemoryEventInputFunctionArguments_DelayMBit::SetData(
    zyraApi::UserMemoryEventInputFunctionArguments::DelayMBit* data) {
    if (!data) return;
    BaseUserMemoryEventInputFunctionArguments_MSingle::SetData(data);
    delayTime = data->delayTime;
}

// User-memory counterpart of GreaterIOBytes; isSigned again passes through unchanged.
UserMemoryEventInputFunctionArguments_GreaterMBytes::UserMemoryEventInputFunctionArguments_GreaterMBytes()
    : isSigned(0) {}
void UserMemoryEventInputFunctionArguments_GreaterMBytes::GetData(
    zyraApi::UserMemoryEventInputFunctionArguments::SignedMBytes* data) {
    if (!data) return;
    BaseUserMemoryEventInputFunctionArguments_MBytes::GetData(data);
    data->isSigned = isSigned;
}
void UserMemoryEventInputFunctionArguments_GreaterMBytes::SetData(
    zyraApi::UserMemoryEventInputFunctionArguments::SignedMBytes* data) {
    if (!data) return;
    BaseUserMemoryEventInputFunctionArguments_MBytes::SetData(data);
    isSigned = data->isSigned;
}

// ---- what every concrete class does the same way ---------------------------------------

#define ZYRA_EVENT_INPUT_COMMON(CLASS)                                                       \
    CLASS::~CLASS() { delete native_; }                                                      \
    int CLASS::GetInputModuleId() { return native_->GetInputModuleId(); }                    \
    PyObject* CLASS::GetInputData(int buffSize) { return InputData(GetEventInput(), buffSize); } \
    int CLASS::SetInputData(int moduleId, PyObject* data) {                                  \
        int result = RunSet(data, [&](const uint8_t* d, int32_t n) {                         \
            return native_->SetInputData(moduleId, d, n);                                    \
        });                                                                                  \
        if (result == 0) TakeEventInput();                                                   \
        return result;                                                                       \
    }

// Like the input macro above, each concrete class owns native_ and deletes it in its destructor.
// GetOutputData first pushes the Python fields into native_ through GetEventOutput, so the bytes
// reflect the current fields. SetOutputData decodes into native_ and pulls the fields back only
// when the setter returns 0, so on failure the Python fields keep their values.
#define ZYRA_EVENT_OUTPUT_COMMON(CLASS)                                                      \
    CLASS::~CLASS() { delete native_; }                                                      \
    int CLASS::GetOutputModuleId() { return native_->GetOutputModuleId(); }                  \
    PyObject* CLASS::GetOutputData(int buffSize) { return OutputData(GetEventOutput(), buffSize); } \
    int CLASS::SetOutputData(int moduleId, PyObject* data) {                                 \
        int result = RunSet(data, [&](const uint8_t* d, int32_t n) {                         \
            return native_->SetOutputData(moduleId, d, n);                                   \
        });                                                                                  \
        if (result == 0) TakeEventOutput();                                                  \
        return result;                                                                       \
    }

// One case of a type switch: the argument record of the type to or from the native one.
#define ZYRA_TO_NATIVE(HOLDER, TYPE, MEMBER) \
    case HOLDER::TYPE: MEMBER.GetData(&native_->MEMBER); break;
// ZYRA_TO_NATIVE calls the member's GetData, which fills the same-named native member;
// ZYRA_FROM_NATIVE calls SetData, which refills the adapter member from it. Each list macro below
// expands one case per type with one of these.
#define ZYRA_FROM_NATIVE(HOLDER, TYPE, MEMBER) \
    case HOLDER::TYPE: MEMBER.SetData(&native_->MEMBER); break;

// Converts between the adapter and native enum types through int. It keeps the numeric value, so
// it depends on both enums numbering their entries alike.
template <typename To, typename From>
To Cast(From value) {
    return static_cast<To>(static_cast<int>(value));
}

// ---- EventApiEventInput -------------------------------------------------------------

EventApiEventInput::EventApiEventInput()
    : inputFunction(EventApiEventInputType::None), native_(new zyraApi::EventApiEventInput()) {}
// Gives EventApiEventInput its destructor, module id, and byte get and set through native_.
ZYRA_EVENT_INPUT_COMMON(EventApiEventInput)

// The native records share one union: only the active one is copied.
#define ZYRA_EVENTAPI_INPUTS(X)                     \
    X(EventApiEventInputType, AnotherEvent, anotherEvent)           \
    X(EventApiEventInputType, DelayAnotherEvent, delayAnotherEvent) \
    X(EventApiEventInputType, OrEvent, orEvent)                     \
    X(EventApiEventInputType, AndEvent, andEvent)                   \
    X(EventApiEventInputType, XorEvent, xorEvent)                   \
    X(EventApiEventInputType, DeviceCloseEvent, deviceCloseEvent)   \
    X(EventApiEventInputType, DeviceTimeoutEvent, deviceTimeoutEvent)

zyraApi::EventInput* EventApiEventInput::GetEventInput() {
    // The type is written before the switch, so native_ carries the current function even for None
    // or any unlisted type. Those fall to default and copy no record.
    native_->inputFunction = Cast<zyraApi::EventApiEventInputType::T>(inputFunction);
    switch (inputFunction) {
        ZYRA_EVENTAPI_INPUTS(ZYRA_TO_NATIVE)
        default: break;
    }
    // Returns the owned native_; callers get a borrowed pointer that lives as long as this object.
    return native_;
}

void EventApiEventInput::TakeEventInput() {
    // Runs after a successful SetInputData. The type comes from the decoded record, and only the
    // matching member is refreshed, so members of other types keep their earlier values.
    inputFunction = Cast<EventApiEventInputType::T>(native_->inputFunction);
    switch (inputFunction) {
        ZYRA_EVENTAPI_INPUTS(ZYRA_FROM_NATIVE)
        default: break;
    }
}

// ---- EventApiEventOutput / ApiBufferEventOutput ----------------------------------------

EventApiEventOutput::EventApiEventOutput()
    : outputFunction(EventApiEventOutputType::None), native_(new zyraApi::EventApiEventOutput()) {}
// Gives EventApiEventOutput the shared destructor, module id, and byte get and set.
ZYRA_EVENT_OUTPUT_COMMON(EventApiEventOutput)

zyraApi::EventOutput* EventApiEventOutput::GetEventOutput() {
    native_->outputFunction = Cast<zyraApi::EventApiEventOutputType::T>(outputFunction);
    // enableAnotherEvent is written whatever outputFunction holds, while reading back refreshes it
    // only for the EnableAnotherEvent type.
    enableAnotherEvent.GetData(&native_->enableAnotherEvent);
    return native_;
}

void EventApiEventOutput::TakeEventOutput() {
    outputFunction = Cast<EventApiEventOutputType::T>(native_->outputFunction);
    if (outputFunction == EventApiEventOutputType::EnableAnotherEvent)
        enableAnotherEvent.SetData(&native_->enableAnotherEvent);
}

// Defaults to StartAPIBuffer; the native record is created here and owned until destruction.
ApiBufferEventOutput::ApiBufferEventOutput()
    : type(ApiBufferEventOutputType::StartAPIBuffer), native_(new zyraApi::ApiBufferEventOutput()) {}
ZYRA_EVENT_OUTPUT_COMMON(ApiBufferEventOutput)

zyraApi::EventOutput* ApiBufferEventOutput::GetEventOutput() {
    native_->type = Cast<zyraApi::ApiBufferEventOutputType::T>(type);
    // Only HaltAPIBuffer uses the halt record; every other value, StartAPIBuffer included, goes
    // through startAPIBuffer.
    if (type == ApiBufferEventOutputType::HaltAPIBuffer)
        haltAPIBuffer.GetData(&native_->haltAPIBuffer);
    else
        startAPIBuffer.GetData(&native_->startAPIBuffer);
    return native_;
}

void ApiBufferEventOutput::TakeEventOutput() {
    // Makes the same two-way choice as GetEventOutput, on the type just decoded.
    type = Cast<ApiBufferEventOutputType::T>(native_->type);
    if (type == ApiBufferEventOutputType::HaltAPIBuffer)
        haltAPIBuffer.SetData(&native_->haltAPIBuffer);
    else
        startAPIBuffer.SetData(&native_->startAPIBuffer);
}

// ---- CoreMotionEventInput -------------------------------------------------------------

CoreMotionEventInput::CoreMotionEventInput()
    : inputFunction(CoreMotionEventInputType::EqualPos), native_(new zyraApi::CoreMotionEventInput()) {}
// Shared destructor, module id, and byte get and set for CoreMotionEventInput.
ZYRA_EVENT_INPUT_COMMON(CoreMotionEventInput)

#define ZYRA_COREMOTION_INPUTS(X)                                              \
    X(CoreMotionEventInputType, EqualPos, equalPos)                            \
    X(CoreMotionEventInputType, GreaterPos, greaterPos)                        \
    X(CoreMotionEventInputType, LessPos, lessPos)                              \
    X(CoreMotionEventInputType, EqualVelocity, equalVelocity)                  \
    X(CoreMotionEventInputType, GreaterVelocity, greaterVelocity)              \
    X(CoreMotionEventInputType, LessVelocity, lessVelocity)                    \
    X(CoreMotionEventInputType, EqualTrq, equalTrq)                            \
    X(CoreMotionEventInputType, GreaterTrq, greaterTrq)                        \
    X(CoreMotionEventInputType, LessTrq, lessTrq)                              \
    X(CoreMotionEventInputType, OpState, opState)                              \
    X(CoreMotionEventInputType, AxisCmdMode, axisCmdMode)                      \
    X(CoreMotionEventInputType, InPos, inPos)                                  \
    X(CoreMotionEventInputType, PosSET, posSET)                                \
    X(CoreMotionEventInputType, DelayedPosSET, delayedPosSET)                  \
    X(CoreMotionEventInputType, CommandDistributedEnd, commandDistributedEnd)  \
    X(CoreMotionEventInputType, RemainingTime, remainingTime)                  \
    X(CoreMotionEventInputType, RemainingDistance, remainingDistance)          \
    X(CoreMotionEventInputType, CompletedTime, completedTime)                  \
    X(CoreMotionEventInputType, CompletedDistance, completedDistance)          \
    X(CoreMotionEventInputType, DistanceToTarget, distanceToTarget)            \
    X(CoreMotionEventInputType, GreaterPositionError, greaterPositionError)

zyraApi::EventInput* CoreMotionEventInput::GetEventInput() {
    // Sets the native type, then copies the one argument record the list macro pairs with it;
    // types outside the list copy nothing.
    native_->inputFunction = Cast<zyraApi::CoreMotionEventInputType::T>(inputFunction);
    switch (inputFunction) {
        ZYRA_COREMOTION_INPUTS(ZYRA_TO_NATIVE)
        default: break;
    }
    return native_;
}

void CoreMotionEventInput::TakeEventInput() {
    // After a successful SetInputData, reads the decoded type and refreshes only that member.
    inputFunction = Cast<CoreMotionEventInputType::T>(native_->inputFunction);
    switch (inputFunction) {
        ZYRA_COREMOTION_INPUTS(ZYRA_FROM_NATIVE)
        default: break;
    }
}

// ---- CoreMotionEventOutput ------------------------------------------------------------

namespace {

// The per-axis profiles of a multi-axis start: the flat record Python sees
// <-> the native record (one profile record per axis).
void ToNative(const StartMultipleFlat& f, zyraApi::CoreMotionEventOutputFunctionArguments::StartMultiple* n) {
    // axisCount is copied as given. The loop still covers all kAxes slots, so slots beyond
    // axisCount travel too and round-trip unchanged.
    n->axisCount = f.axisCount;
    for (int i = 0; i < StartMultipleFlat::kAxes; ++i) {
        n->axis[i] = f.axis[i];
        n->target[i] = f.target[i];
        // Writes through a reference into the native per-axis profile, so the thirteen profile
        // fields of slot i come from the flat arrays at index i.
        zyraApi::CoreMotionEventProfile& p = n->profile[i];
        p.type = f.type[i];
        p.velocity = f.velocity[i];
        p.acc = f.acc[i];
        p.dec = f.dec[i];
        p.jerkAcc = f.jerkAcc[i];
        p.jerkDec = f.jerkDec[i];
        p.jerkAccRatio = f.jerkAccRatio[i];
        p.jerkDecRatio = f.jerkDecRatio[i];
        p.accTime = f.accTime[i];
        p.decTime = f.decTime[i];
        p.startingVelocity = f.startingVelocity[i];
        p.endVelocity = f.endVelocity[i];
        p.secondVelocity = f.secondVelocity[i];
    }
}

// Inverse of ToNative: each native profile slot is spread back into the flat arrays at the same
// index.
void FromNative(const zyraApi::CoreMotionEventOutputFunctionArguments::StartMultiple& n, StartMultipleFlat* f) {
    f->axisCount = n.axisCount;
    for (int i = 0; i < StartMultipleFlat::kAxes; ++i) {
        f->axis[i] = n.axis[i];
        f->target[i] = n.target[i];
        const zyraApi::CoreMotionEventProfile& p = n.profile[i];
        f->type[i] = p.type;
        f->velocity[i] = p.velocity;
        f->acc[i] = p.acc;
        f->dec[i] = p.dec;
        f->jerkAcc[i] = p.jerkAcc;
        f->jerkDec[i] = p.jerkDec;
        f->jerkAccRatio[i] = p.jerkAccRatio;
        f->jerkDecRatio[i] = p.jerkDecRatio;
        f->accTime[i] = p.accTime;
        f->decTime[i] = p.decTime;
        f->startingVelocity[i] = p.startingVelocity;
        f->endVelocity[i] = p.endVelocity;
        f->secondVelocity[i] = p.secondVelocity;
    }
}

void MultipleToNative(BaseCoreMotionEventOutputFunctionArguments_StartMultiple& a,
                      zyraApi::CoreMotionEventOutputFunctionArguments::StartMultiple* n) {
    // The flat record is value-initialised, so any field GetData leaves unset is zero rather than
    // indeterminate when ToNative copies it.
    StartMultipleFlat flat{};
    a.GetData(&flat);
    ToNative(flat, n);
}

void MultipleFromNative(BaseCoreMotionEventOutputFunctionArguments_StartMultiple& a,
                        const zyraApi::CoreMotionEventOutputFunctionArguments::StartMultiple& n) {
    // Filled completely by FromNative before SetData hands it to the adapter record.
    StartMultipleFlat flat{};
    FromNative(n, &flat);
    a.SetData(&flat);
}

}  // namespace

// Defaults to StopSingleAxis, which is also the first case in the output list.
CoreMotionEventOutput::CoreMotionEventOutput()
    : type(CoreMotionEventOutputType::StopSingleAxis), native_(new zyraApi::CoreMotionEventOutput()) {}
ZYRA_EVENT_OUTPUT_COMMON(CoreMotionEventOutput)

#define ZYRA_COREMOTION_OUTPUTS(X)                                                \
    X(CoreMotionEventOutputType, StopSingleAxis, stopSingleAxis)                  \
    X(CoreMotionEventOutputType, StartSinglePos, startSinglePos)                  \
    X(CoreMotionEventOutputType, StartSingleMov, startSingleMov)                  \
    X(CoreMotionEventOutputType, LinearIntplPos, linearIntplPos)                  \
    X(CoreMotionEventOutputType, LinearIntplMov, linearIntplMov)                  \
    X(CoreMotionEventOutputType, ExecQuickStopSingleAxis, execQuickStopSingleAxis) \
    X(CoreMotionEventOutputType, OverrideVelSingleAxis, overrideVelSingleAxis)    \
    X(CoreMotionEventOutputType, ExecEStop, execEStop)

zyraApi::EventOutput* CoreMotionEventOutput::GetEventOutput() {
    // The two multi-axis starts are written out by hand because their Python record is the flat
    // array form, which needs the conversion through StartMultipleFlat.
    native_->type = Cast<zyraApi::CoreMotionEventOutputType::T>(type);
    switch (type) {
        ZYRA_COREMOTION_OUTPUTS(ZYRA_TO_NATIVE)
        case CoreMotionEventOutputType::StartMultiplePos:
            MultipleToNative(startMultiplePos, &native_->startMultiplePos);
            break;
        case CoreMotionEventOutputType::StartMultipleMov:
            MultipleToNative(startMultipleMov, &native_->startMultipleMov);
            break;
        default: break;  // the flight recorder's actions carry nothing
    }
    return native_;
}

void CoreMotionEventOutput::TakeEventOutput() {
    // Reads the decoded type back and refreshes only the matching record, converting the
    // multi-axis ones from per-axis profiles to flat arrays.
    type = Cast<CoreMotionEventOutputType::T>(native_->type);
    switch (type) {
        ZYRA_COREMOTION_OUTPUTS(ZYRA_FROM_NATIVE)
        case CoreMotionEventOutputType::StartMultiplePos:
            MultipleFromNative(startMultiplePos, native_->startMultiplePos);
            break;
        case CoreMotionEventOutputType::StartMultipleMov:
            MultipleFromNative(startMultipleMov, native_->startMultipleMov);
            break;
        default: break;
    }
}

// ---- IoEventInput / IoEventOutput -----------------------------------------------------

IoEventInput::IoEventInput() : type(IoEventInputType::IOBit), native_(new zyraApi::IoEventInput()) {}
// Shared destructor, module id, and byte get and set for IoEventInput.
ZYRA_EVENT_INPUT_COMMON(IoEventInput)

#define ZYRA_IO_INPUTS(X)                                 \
    X(IoEventInputType, IOBit, ioBit)                     \
    X(IoEventInputType, NotIOBit, notIOBit)               \
    X(IoEventInputType, OrIOBit, orIOBit)                 \
    X(IoEventInputType, AndIOBit, andIOBit)               \
    X(IoEventInputType, XorIOBit, xorIOBit)               \
    X(IoEventInputType, NandIOBit, nandIOBit)             \
    X(IoEventInputType, NorIOBit, norIOBit)               \
    X(IoEventInputType, XnorIOBit, xnorIOBit)             \
    X(IoEventInputType, DelayIOBit, delayIOBit)           \
    X(IoEventInputType, EqualIOBytes, equalIOBytes)       \
    X(IoEventInputType, GreaterIOBytes, greaterIOBytes)   \
    X(IoEventInputType, LessIOBytes, lessIOBytes)

zyraApi::EventInput* IoEventInput::GetEventInput() {
    // Sets the type, then copies only the argument record of that IO input; other records in
    // native_ are left as they were.
    native_->type = Cast<zyraApi::IoEventInputType::T>(type);
    switch (type) {
        ZYRA_IO_INPUTS(ZYRA_TO_NATIVE)
        default: break;
    }
    return native_;
}

void IoEventInput::TakeEventInput() {
    // Refreshes the type and its one record after a successful decode.
    type = Cast<IoEventInputType::T>(native_->type);
    switch (type) {
        ZYRA_IO_INPUTS(ZYRA_FROM_NATIVE)
        default: break;
    }
}

// Defaults to SetIOOutBit; the output side has a single argument record.
IoEventOutput::IoEventOutput()
    : type(IoEventOutputType::SetIOOutBit), native_(new zyraApi::IoEventOutput()) {}
ZYRA_EVENT_OUTPUT_COMMON(IoEventOutput)

zyraApi::EventOutput* IoEventOutput::GetEventOutput() {
    native_->type = Cast<zyraApi::IoEventOutputType::T>(type);
    // setIOOutBit is copied for every type, since it is the only record this output carries.
    setIOOutBit.GetData(&native_->setIOOutBit);
    return native_;
}

void IoEventOutput::TakeEventOutput() {
    type = Cast<IoEventOutputType::T>(native_->type);
    // Reading back likewise refreshes setIOOutBit whatever type was decoded.
    setIOOutBit.SetData(&native_->setIOOutBit);
}

// ---- UserMemoryEventInput / UserMemoryEventOutput ---------------------------------------

UserMemoryEventInput::UserMemoryEventInput()
    : type(UserMemoryEventInputType::MBit), native_(new zyraApi::UserMemoryEventInput()) {}
// Shared destructor, module id, and byte get and set for UserMemoryEventInput.
ZYRA_EVENT_INPUT_COMMON(UserMemoryEventInput)

#define ZYRA_USERMEMORY_INPUTS(X)                                 \
    X(UserMemoryEventInputType, MBit, mBit)                       \
    X(UserMemoryEventInputType, NotMBit, notMBit)                 \
    X(UserMemoryEventInputType, OrMBit, orMBit)                   \
    X(UserMemoryEventInputType, AndMBit, andMBit)                 \
    X(UserMemoryEventInputType, XorMBit, xorMBit)                 \
    X(UserMemoryEventInputType, NandMBit, nandMBit)               \
    X(UserMemoryEventInputType, NorMBit, norMBit)                 \
    X(UserMemoryEventInputType, XnorMBit, xnorMBit)               \
    X(UserMemoryEventInputType, DelayMBit, delayMBit)             \
    X(UserMemoryEventInputType, EqualMBytes, equalMBytes)         \
    X(UserMemoryEventInputType, GreaterMBytes, greaterMBytes)     \
    X(UserMemoryEventInputType, LessMBytes, lessMBytes)

zyraApi::EventInput* UserMemoryEventInput::GetEventInput() {
    // Same scheme as IoEventInput: the type first, then the single matching record.
    native_->type = Cast<zyraApi::UserMemoryEventInputType::T>(type);
    switch (type) {
        ZYRA_USERMEMORY_INPUTS(ZYRA_TO_NATIVE)
        default: break;
    }
    return native_;
}

void UserMemoryEventInput::TakeEventInput() {
    // After a successful decode, the type and its record are read back.
    type = Cast<UserMemoryEventInputType::T>(native_->type);
    switch (type) {
        ZYRA_USERMEMORY_INPUTS(ZYRA_FROM_NATIVE)
        default: break;
    }
}

// Defaults to SetMBit; as with IoEventOutput, there is one record.
UserMemoryEventOutput::UserMemoryEventOutput()
    : type(UserMemoryEventOutputType::SetMBit), native_(new zyraApi::UserMemoryEventOutput()) {}
ZYRA_EVENT_OUTPUT_COMMON(UserMemoryEventOutput)

zyraApi::EventOutput* UserMemoryEventOutput::GetEventOutput() {
    native_->type = Cast<zyraApi::UserMemoryEventOutputType::T>(type);
    // setMBit is copied whatever the type.
    setMBit.GetData(&native_->setMBit);
    return native_;
}

void UserMemoryEventOutput::TakeEventOutput() {
    type = Cast<UserMemoryEventOutputType::T>(native_->type);
    // setMBit is refreshed on every read-back.
    setMBit.SetData(&native_->setMBit);
}

}  // namespace zyraApiPython

// The event input/output family as Python sees it: the abstract EventInput
// and EventOutput (an event's condition and action, as the event module's
// SetEvent takes them), and the concrete classes of the event module (16), the
// API buffer (12), core motion (10), process I/O (14) and user memory (18).
//
// The bases cannot be created. Each concrete object owns one native object;
// its fields are copied into it before every native call and back after a
// block was loaded. Every call runs the native operation of the object's
// concrete class (no directors: a Python subclass does not replace it).
// Data blocks cross as bytes: GetInputData(buffSize) gives (result, block,
// initialState), GetOutputData(buffSize) gives (result, block), the block
// empty unless the result is 0; SetInputData/SetOutputData take the block
// as bytes (None: 1556; an object that is not bytes-like: 1555).
#ifndef ZYRA_ADAPTER_EVENTS_H
#define ZYRA_ADAPTER_EVENTS_H

#include "zyraApiPython/CommonEnums.h"
#include "zyraApiPython/EventRecords.h"
#include "zyraApiPython/IoEnums.h"
#include "zyraApiPython/Python.h"
#include "zyraApiPython/UserMemoryEnums.h"

namespace zyraApi {
// Only declared here, so this header builds without the native headers. Each concrete class below
// holds one of these by pointer (native_), and the two bases are what GetEventInput and
// GetEventOutput return.
class EventInput;
class EventOutput;
class EventApiEventInput;
class EventApiEventOutput;
class ApiBufferEventOutput;
class CoreMotionEventInput;
class CoreMotionEventOutput;
class IoEventInput;
class IoEventOutput;
class UserMemoryEventInput;
class UserMemoryEventOutput;
}  // namespace zyraApi

namespace zyraApiPython {

// ---- the type holders of the classes whose native types are written by hand ----

struct EventApiEventInputType {
    // Explicit values with int as the fixed type, so the numbers stay the same if the list is
    // reordered. None is 0, and 1 to 7 each match one argument field of EventApiEventInput by
    // name.
    enum T : int {
        None = 0, AnotherEvent = 1, DelayAnotherEvent = 2, OrEvent = 3, AndEvent = 4,
        XorEvent = 5, DeviceCloseEvent = 6, DeviceTimeoutEvent = 7,
    };
};

// There is only one action besides None, and EventApiEventOutput carries only the matching
// enableAnotherEvent record.
struct EventApiEventOutputType {
    enum T : int { None = 0, EnableAnotherEvent = 1 };
};

// There is no None here: 0 is StartAPIBuffer, so a type left at zero names the start action, and
// HaltAPIBuffer is 1.
struct ApiBufferEventOutputType {
    enum T : int { StartAPIBuffer = 0, HaltAPIBuffer = 1 };
};

// 21 values, 0 to 20, with no None: 0 is EqualPos. The first nine come in Equal, Greater, Less
// triples for position, velocity and torque. The fields of CoreMotionEventInput follow the same
// order.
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

// 12 values, 0 to 11, where 0 is StopSingleAxis. Each Pos/Mov pair takes adjacent numbers with Pos
// first. The last two are the flight-recorder actions, whose argument classes carry nothing.
struct CoreMotionEventOutputType {
    enum T : int {
        StopSingleAxis = 0, StartSinglePos = 1, StartSingleMov = 2,
        StartMultiplePos = 3, StartMultipleMov = 4, LinearIntplPos = 5, LinearIntplMov = 6,
        ExecQuickStopSingleAxis = 7, OverrideVelSingleAxis = 8, ExecEStop = 9,
        TriggerFlightRecorder = 10, ResetFlightRecorder = 11,
    };
};

// ---- the per-type argument classes built on the shared records ----------------
// Those with fields of their own copy the base's and then theirs.

struct EventApiEventInputFunctionArguments_OrEvent : BaseEventApiEventInputFunctionArguments_Multi {};
// Empty subclasses: And and Xor take exactly the Multi fields, like OrEvent, but under a name of
// their own so each event type has its own class.
struct EventApiEventInputFunctionArguments_AndEvent : BaseEventApiEventInputFunctionArguments_Multi {};
struct EventApiEventInputFunctionArguments_XorEvent : BaseEventApiEventInputFunctionArguments_Multi {};

// Only the equality test carries a tolerance; GreaterPos and LessPos below get none. GetData and
// SetData are declared on the native Pos record, so a field added here has to be handled in both
// of them.
struct CoreMotionEventInputFunctionArguments_EqualPos : BaseCoreMotionEventInputFunctionArguments_Pos {
    int enableTolerance;
    double tolerance;

    CoreMotionEventInputFunctionArguments_EqualPos();
    void GetData(zyraApi::CoreMotionEventInputFunctionArguments::Pos* data);
    void SetData(zyraApi::CoreMotionEventInputFunctionArguments::Pos* data);
};
struct CoreMotionEventInputFunctionArguments_GreaterPos : BaseCoreMotionEventInputFunctionArguments_Pos {};
struct CoreMotionEventInputFunctionArguments_LessPos : BaseCoreMotionEventInputFunctionArguments_Pos {};

// Same shape as EqualPos, over the Velocity base. It adds a tolerance for the equality test only
// and copies through the native Velocity record.
struct CoreMotionEventInputFunctionArguments_EqualVelocity
    : BaseCoreMotionEventInputFunctionArguments_Velocity {
    int enableTolerance;
    double tolerance;

    CoreMotionEventInputFunctionArguments_EqualVelocity();
    void GetData(zyraApi::CoreMotionEventInputFunctionArguments::Velocity* data);
    void SetData(zyraApi::CoreMotionEventInputFunctionArguments::Velocity* data);
};
struct CoreMotionEventInputFunctionArguments_GreaterVelocity
    : BaseCoreMotionEventInputFunctionArguments_Velocity {};
struct CoreMotionEventInputFunctionArguments_LessVelocity
    : BaseCoreMotionEventInputFunctionArguments_Velocity {};

// The torque counterpart, with the same two tolerance fields and copy methods over the native Trq
// record.
struct CoreMotionEventInputFunctionArguments_EqualTrq : BaseCoreMotionEventInputFunctionArguments_Trq {
    int enableTolerance;
    double tolerance;

    CoreMotionEventInputFunctionArguments_EqualTrq();
    void GetData(zyraApi::CoreMotionEventInputFunctionArguments::Trq* data);
    void SetData(zyraApi::CoreMotionEventInputFunctionArguments::Trq* data);
};
struct CoreMotionEventInputFunctionArguments_GreaterTrq : BaseCoreMotionEventInputFunctionArguments_Trq {};
struct CoreMotionEventInputFunctionArguments_LessTrq : BaseCoreMotionEventInputFunctionArguments_Trq {};

// The Pos and Mov pairs below differ only in their name. Each pair shares one base record and
// takes one adjacent number pair in CoreMotionEventOutputType.
struct CoreMotionEventOutputFunctionArguments_StartSinglePos
    : BaseCoreMotionEventOutputFunctionArguments_StartSingle {};
struct CoreMotionEventOutputFunctionArguments_StartSingleMov
    : BaseCoreMotionEventOutputFunctionArguments_StartSingle {};
// The StartMultiple base holds per-axis profiles as arrays of fields, the shape StartMultipleFlat
// in EventFlat.h lays out, with kAxes (8) slots per array.
struct CoreMotionEventOutputFunctionArguments_StartMultiplePos
    : BaseCoreMotionEventOutputFunctionArguments_StartMultiple {};
struct CoreMotionEventOutputFunctionArguments_StartMultipleMov
    : BaseCoreMotionEventOutputFunctionArguments_StartMultiple {};
// Linear interpolation shares one base between its two forms, like the start pairs above.
struct CoreMotionEventOutputFunctionArguments_LinearIntplPos
    : BaseCoreMotionEventOutputFunctionArguments_LinearIntpl {};
struct CoreMotionEventOutputFunctionArguments_LinearIntplMov
    : BaseCoreMotionEventOutputFunctionArguments_LinearIntpl {};
// The flight-recorder actions carry nothing; reserved is not sent.
struct CoreMotionEventOutputFunctionArguments_TriggerFlightRecorder {
    unsigned int reserved;
    // Zeroed in the constructor, so the field holds a defined value whenever Python reads it.
    CoreMotionEventOutputFunctionArguments_TriggerFlightRecorder() : reserved(0) {}
};
// Has the same single reserved field as TriggerFlightRecorder, but is kept as a separate type so
// each action has its own record class.
struct CoreMotionEventOutputFunctionArguments_ResetFlightRecorder {
    unsigned int reserved;
    CoreMotionEventOutputFunctionArguments_ResetFlightRecorder() : reserved(0) {}
};

// Bit conditions: the one-bit forms (IOBit, NotIOBit and DelayIOBit) build on IOSingle, and the
// six combining forms build on IOMulti.
struct IoEventInputFunctionArguments_IOBit : BaseIoEventInputFunctionArguments_IOSingle {};
struct IoEventInputFunctionArguments_NotIOBit : BaseIoEventInputFunctionArguments_IOSingle {};
struct IoEventInputFunctionArguments_OrIOBit : BaseIoEventInputFunctionArguments_IOMulti {};
struct IoEventInputFunctionArguments_AndIOBit : BaseIoEventInputFunctionArguments_IOMulti {};
struct IoEventInputFunctionArguments_XorIOBit : BaseIoEventInputFunctionArguments_IOMulti {};
struct IoEventInputFunctionArguments_NandIOBit : BaseIoEventInputFunctionArguments_IOMulti {};
struct IoEventInputFunctionArguments_NorIOBit : BaseIoEventInputFunctionArguments_IOMulti {};
struct IoEventInputFunctionArguments_XnorIOBit : BaseIoEventInputFunctionArguments_IOMulti {};
// Adds a delay to the one-bit record. The copy methods work on the native DelayIOBit record
// instead of a single-bit one.
struct IoEventInputFunctionArguments_DelayIOBit : BaseIoEventInputFunctionArguments_IOSingle {
    unsigned int delayTime;  // [ms]

    IoEventInputFunctionArguments_DelayIOBit();
    void GetData(zyraApi::IoEventInputFunctionArguments::DelayIOBit* data);
    void SetData(zyraApi::IoEventInputFunctionArguments::DelayIOBit* data);
};
// Equality on bytes has no sign flag; GreaterIOBytes adds one.
struct IoEventInputFunctionArguments_EqualIOBytes : BaseIoEventInputFunctionArguments_IOBytes {};
// The copy methods use the native SignedIOBytes record rather than the plain bytes one, because
// this class adds the sign flag.
struct IoEventInputFunctionArguments_GreaterIOBytes : BaseIoEventInputFunctionArguments_IOBytes {
    unsigned char isSigned;

    IoEventInputFunctionArguments_GreaterIOBytes();
    void GetData(zyraApi::IoEventInputFunctionArguments::SignedIOBytes* data);
    void SetData(zyraApi::IoEventInputFunctionArguments::SignedIOBytes* data);
};
// Built on GreaterIOBytes, not on the bytes base, so LessIOBytes inherits isSigned, the
// constructor's work on it and the SignedIOBytes copy methods. A change to GreaterIOBytes changes
// this class too.
struct IoEventInputFunctionArguments_LessIOBytes : IoEventInputFunctionArguments_GreaterIOBytes {};

// The user-memory conditions mirror the I/O ones above name for name, with M in place of IO, on
// the MSingle, MMulti and MBytes bases.
struct UserMemoryEventInputFunctionArguments_MBit : BaseUserMemoryEventInputFunctionArguments_MSingle {};
struct UserMemoryEventInputFunctionArguments_NotMBit : BaseUserMemoryEventInputFunctionArguments_MSingle {};
struct UserMemoryEventInputFunctionArguments_OrMBit : BaseUserMemoryEventInputFunctionArguments_MMulti {};
struct UserMemoryEventInputFunctionArguments_AndMBit : BaseUserMemoryEventInputFunctionArguments_MMulti {};
struct UserMemoryEventInputFunctionArguments_XorMBit : BaseUserMemoryEventInputFunctionArguments_MMulti {};
struct UserMemoryEventInputFunctionArguments_NandMBit : BaseUserMemoryEventInputFunctionArguments_MMulti {};
struct UserMemoryEventInputFunctionArguments_NorMBit : BaseUserMemoryEventInputFunctionArguments_MMulti {};
struct UserMemoryEventInputFunctionArguments_XnorMBit : BaseUserMemoryEventInputFunctionArguments_MMulti {};
// The delayed one-bit condition, copied through the native DelayMBit record.
struct UserMemoryEventInputFunctionArguments_DelayMBit : BaseUserMemoryEventInputFunctionArguments_MSingle {
    unsigned int delayTime;  // [ms]

    UserMemoryEventInputFunctionArguments_DelayMBit();
    void GetData(zyraApi::UserMemoryEventInputFunctionArguments::DelayMBit* data);
    void SetData(zyraApi::UserMemoryEventInputFunctionArguments::DelayMBit* data);
};
struct UserMemoryEventInputFunctionArguments_EqualMBytes : BaseUserMemoryEventInputFunctionArguments_MBytes {};
// As with GreaterIOBytes, this adds isSigned and copies through the native SignedMBytes record.
struct UserMemoryEventInputFunctionArguments_GreaterMBytes : BaseUserMemoryEventInputFunctionArguments_MBytes {
    unsigned char isSigned;

    UserMemoryEventInputFunctionArguments_GreaterMBytes();
    void GetData(zyraApi::UserMemoryEventInputFunctionArguments::SignedMBytes* data);
    void SetData(zyraApi::UserMemoryEventInputFunctionArguments::SignedMBytes* data);
};
// Inherits from GreaterMBytes for the same reason as LessIOBytes, taking its sign flag and copy
// methods.
struct UserMemoryEventInputFunctionArguments_LessMBytes : UserMemoryEventInputFunctionArguments_GreaterMBytes {};

#ifdef SWIG
// Each of the 44 argument classes declared above has a line here, in the same order. The block is
// read only when SWIG processes the header.
ZYRA_RECORD(zyraApiPython::EventApiEventInputFunctionArguments_OrEvent)
ZYRA_RECORD(zyraApiPython::EventApiEventInputFunctionArguments_AndEvent)
ZYRA_RECORD(zyraApiPython::EventApiEventInputFunctionArguments_XorEvent)
ZYRA_RECORD(zyraApiPython::CoreMotionEventInputFunctionArguments_EqualPos)
ZYRA_RECORD(zyraApiPython::CoreMotionEventInputFunctionArguments_GreaterPos)
ZYRA_RECORD(zyraApiPython::CoreMotionEventInputFunctionArguments_LessPos)
ZYRA_RECORD(zyraApiPython::CoreMotionEventInputFunctionArguments_EqualVelocity)
ZYRA_RECORD(zyraApiPython::CoreMotionEventInputFunctionArguments_GreaterVelocity)
ZYRA_RECORD(zyraApiPython::CoreMotionEventInputFunctionArguments_LessVelocity)
ZYRA_RECORD(zyraApiPython::CoreMotionEventInputFunctionArguments_EqualTrq)
ZYRA_RECORD(zyraApiPython::CoreMotionEventInputFunctionArguments_GreaterTrq)
ZYRA_RECORD(zyraApiPython::CoreMotionEventInputFunctionArguments_LessTrq)
ZYRA_RECORD(zyraApiPython::CoreMotionEventOutputFunctionArguments_StartSinglePos)
ZYRA_RECORD(zyraApiPython::CoreMotionEventOutputFunctionArguments_StartSingleMov)
ZYRA_RECORD(zyraApiPython::CoreMotionEventOutputFunctionArguments_StartMultiplePos)
ZYRA_RECORD(zyraApiPython::CoreMotionEventOutputFunctionArguments_StartMultipleMov)
ZYRA_RECORD(zyraApiPython::CoreMotionEventOutputFunctionArguments_LinearIntplPos)
ZYRA_RECORD(zyraApiPython::CoreMotionEventOutputFunctionArguments_LinearIntplMov)
ZYRA_RECORD(zyraApiPython::CoreMotionEventOutputFunctionArguments_TriggerFlightRecorder)
ZYRA_RECORD(zyraApiPython::CoreMotionEventOutputFunctionArguments_ResetFlightRecorder)
ZYRA_RECORD(zyraApiPython::IoEventInputFunctionArguments_IOBit)
ZYRA_RECORD(zyraApiPython::IoEventInputFunctionArguments_NotIOBit)
ZYRA_RECORD(zyraApiPython::IoEventInputFunctionArguments_OrIOBit)
ZYRA_RECORD(zyraApiPython::IoEventInputFunctionArguments_AndIOBit)
ZYRA_RECORD(zyraApiPython::IoEventInputFunctionArguments_XorIOBit)
ZYRA_RECORD(zyraApiPython::IoEventInputFunctionArguments_NandIOBit)
ZYRA_RECORD(zyraApiPython::IoEventInputFunctionArguments_NorIOBit)
ZYRA_RECORD(zyraApiPython::IoEventInputFunctionArguments_XnorIOBit)
ZYRA_RECORD(zyraApiPython::IoEventInputFunctionArguments_DelayIOBit)
ZYRA_RECORD(zyraApiPython::IoEventInputFunctionArguments_EqualIOBytes)
ZYRA_RECORD(zyraApiPython::IoEventInputFunctionArguments_GreaterIOBytes)
ZYRA_RECORD(zyraApiPython::IoEventInputFunctionArguments_LessIOBytes)
ZYRA_RECORD(zyraApiPython::UserMemoryEventInputFunctionArguments_MBit)
ZYRA_RECORD(zyraApiPython::UserMemoryEventInputFunctionArguments_NotMBit)
ZYRA_RECORD(zyraApiPython::UserMemoryEventInputFunctionArguments_OrMBit)
ZYRA_RECORD(zyraApiPython::UserMemoryEventInputFunctionArguments_AndMBit)
ZYRA_RECORD(zyraApiPython::UserMemoryEventInputFunctionArguments_XorMBit)
ZYRA_RECORD(zyraApiPython::UserMemoryEventInputFunctionArguments_NandMBit)
ZYRA_RECORD(zyraApiPython::UserMemoryEventInputFunctionArguments_NorMBit)
ZYRA_RECORD(zyraApiPython::UserMemoryEventInputFunctionArguments_XnorMBit)
ZYRA_RECORD(zyraApiPython::UserMemoryEventInputFunctionArguments_DelayMBit)
ZYRA_RECORD(zyraApiPython::UserMemoryEventInputFunctionArguments_EqualMBytes)
ZYRA_RECORD(zyraApiPython::UserMemoryEventInputFunctionArguments_GreaterMBytes)
ZYRA_RECORD(zyraApiPython::UserMemoryEventInputFunctionArguments_LessMBytes)
#endif

// ---- the abstract bases -----------------------------------------------------------

class EventInput {
public:
    // Virtual, so deleting a concrete object through an EventInput pointer runs that object's own
    // destructor.
    virtual ~EventInput() {}
    // Answers the module number of the concrete class. It is pure, as are the other operations, so
    // the base cannot be created.
    virtual int GetInputModuleId() = 0;
    // (result, block, initialState): the block written into a buffer of
    // buffSize bytes (empty unless the result is 0); initialState 255: none.
    virtual PyObject* GetInputData(int buffSize) = 0;
    // Loads the fields from a block (bytes); moduleId is not examined.
    virtual int SetInputData(int moduleId, PyObject* data) = 0;
#ifndef SWIG
    // The native object with the fields of this one (what the event module sends).
    virtual zyraApi::EventInput* GetEventInput() = 0;
    // Copies the native object's fields into this one (after a block was
    // loaded into the native object).
    virtual void TakeEventInput() = 0;
#endif
};

// The action side, with the same layout as EventInput: a module id, a block out, a block in and
// two native hooks.
class EventOutput {
public:
    virtual ~EventOutput() {}
    // Pure, like every member here, so only the concrete output classes can be created.
    virtual int GetOutputModuleId() = 0;
    // (result, block), as EventInput.GetInputData without an initial state.
    virtual PyObject* GetOutputData(int buffSize) = 0;
    // Takes a bytes block and loads the fields from it, as SetInputData does for a condition.
    virtual int SetOutputData(int moduleId, PyObject* data) = 0;
#ifndef SWIG
    // GetEventOutput hands back the native object with these fields in it. TakeEventOutput copies
    // the native fields back, so it has to follow any load into the native object, or the Python
    // fields keep their old values.
    virtual zyraApi::EventOutput* GetEventOutput() = 0;
    virtual void TakeEventOutput() = 0;
#endif
};

// The members every concrete class declares (SWIG reads them through the macro).
#define ZYRA_EVENT_INPUT_OPS(CLASS)                                 \
    CLASS();                                                        \
    ~CLASS() override;                                              \
    int GetInputModuleId() override;                                \
    PyObject* GetInputData(int buffSize) override;                  \
    int SetInputData(int moduleId, PyObject* data) override;

// Like the input macro: a default constructor, an overriding destructor and the three overrides,
// all in the public part where the macro is expanded.
#define ZYRA_EVENT_OUTPUT_OPS(CLASS)                                \
    CLASS();                                                        \
    ~CLASS() override;                                              \
    int GetOutputModuleId() override;                               \
    PyObject* GetOutputData(int buffSize) override;                 \
    int SetOutputData(int moduleId, PyObject* data) override;

#ifndef SWIG
// Copying is deleted because each object owns the raw pointer native_, and a copy would leave two
// objects holding the same native object. The macro ends in private:, so it has to be the last
// thing in a class.
#define ZYRA_EVENT_INPUT_NATIVE(CLASS)                              \
    CLASS(const CLASS&) = delete;                                   \
    CLASS& operator=(const CLASS&) = delete;                        \
    zyraApi::EventInput* GetEventInput() override;                  \
    void TakeEventInput() override;                                 \
                                                                    \
private:                                                            \
    zyraApi::CLASS* native_;

// The output counterpart, with the same two rules: no copies, and it is expanded last.
#define ZYRA_EVENT_OUTPUT_NATIVE(CLASS)                             \
    CLASS(const CLASS&) = delete;                                   \
    CLASS& operator=(const CLASS&) = delete;                        \
    zyraApi::EventOutput* GetEventOutput() override;                \
    void TakeEventOutput() override;                                \
                                                                    \
private:                                                            \
    zyraApi::CLASS* native_;
#endif

// ---- module 16 and module 12 ------------------------------------------------------

class EventApiEventInput : public EventInput {
public:
    // Expands to the constructor, destructor and three operations before any field, so they stay
    // public.
    ZYRA_EVENT_INPUT_OPS(EventApiEventInput)

    EventApiEventInputType::T inputFunction;
    // AnotherEvent, DelayAnotherEvent, DeviceCloseEvent and DeviceTimeoutEvent use records not
    // declared in this header, unchanged. Or, And and Xor use the empty subclasses above.
    EventApiEventInputFunctionArguments_AnotherEvent anotherEvent;
    EventApiEventInputFunctionArguments_DelayAnotherEvent delayAnotherEvent;
    EventApiEventInputFunctionArguments_OrEvent orEvent;
    EventApiEventInputFunctionArguments_AndEvent andEvent;
    EventApiEventInputFunctionArguments_XorEvent xorEvent;
    EventApiEventInputFunctionArguments_DeviceCloseEvent deviceCloseEvent;
    EventApiEventInputFunctionArguments_DeviceTimeoutEvent deviceTimeoutEvent;
#ifndef SWIG
    // Last in the class, because every member after it would be private.
    ZYRA_EVENT_INPUT_NATIVE(EventApiEventInput)
#endif
};

// Its only action besides None is enabling another event.
class EventApiEventOutput : public EventOutput {
public:
    ZYRA_EVENT_OUTPUT_OPS(EventApiEventOutput)

    EventApiEventOutputType::T outputFunction;
    EventApiEventOutputFunctionArguments_EnableAnotherEvent enableAnotherEvent;
#ifndef SWIG
    ZYRA_EVENT_OUTPUT_NATIVE(EventApiEventOutput)
#endif
};

// Starts or halts an API buffer. Its selector field is named type, as in the module-10 output and
// the module-14 and module-18 classes, while the event-module classes and the module-10 input use
// inputFunction or outputFunction.
class ApiBufferEventOutput : public EventOutput {
public:
    ZYRA_EVENT_OUTPUT_OPS(ApiBufferEventOutput)

    ApiBufferEventOutputType::T type;
    // One record per action, neither of them declared in this header.
    ApiBufferEventOutputFunctionArguments_StartAPIBuffer startAPIBuffer;
    ApiBufferEventOutputFunctionArguments_HaltAPIBuffer haltAPIBuffer;
#ifndef SWIG
    ZYRA_EVENT_OUTPUT_NATIVE(ApiBufferEventOutput)
#endif
};

// ---- module 10 ----------------------------------------------------------------------

// The axis of a condition is the one of its own argument record.
class CoreMotionEventInput : public EventInput {
public:
    ZYRA_EVENT_INPUT_OPS(CoreMotionEventInput)

    CoreMotionEventInputType::T inputFunction;
    // One record per condition type, in CoreMotionEventInputType order. EqualPos, EqualVelocity
    // and EqualTrq are the subclasses that carry a tolerance.
    CoreMotionEventInputFunctionArguments_EqualPos equalPos;
    CoreMotionEventInputFunctionArguments_GreaterPos greaterPos;
    CoreMotionEventInputFunctionArguments_LessPos lessPos;
    CoreMotionEventInputFunctionArguments_EqualVelocity equalVelocity;
    CoreMotionEventInputFunctionArguments_GreaterVelocity greaterVelocity;
    CoreMotionEventInputFunctionArguments_LessVelocity lessVelocity;
    CoreMotionEventInputFunctionArguments_EqualTrq equalTrq;
    CoreMotionEventInputFunctionArguments_GreaterTrq greaterTrq;
    CoreMotionEventInputFunctionArguments_LessTrq lessTrq;
    // From opState on, the records come unchanged from outside this header, one per remaining
    // condition type.
    CoreMotionEventInputFunctionArguments_OpState opState;
    CoreMotionEventInputFunctionArguments_AxisCmdMode axisCmdMode;
    CoreMotionEventInputFunctionArguments_InPos inPos;
    CoreMotionEventInputFunctionArguments_PosSET posSET;
    CoreMotionEventInputFunctionArguments_DelayedPosSET delayedPosSET;
    CoreMotionEventInputFunctionArguments_CommandDistributedEnd commandDistributedEnd;
    CoreMotionEventInputFunctionArguments_RemainingTime remainingTime;
    CoreMotionEventInputFunctionArguments_RemainingDistance remainingDistance;
    CoreMotionEventInputFunctionArguments_CompletedTime completedTime;
    CoreMotionEventInputFunctionArguments_CompletedDistance completedDistance;
    CoreMotionEventInputFunctionArguments_DistanceToTarget distanceToTarget;
    CoreMotionEventInputFunctionArguments_GreaterPositionError greaterPositionError;
#ifndef SWIG
    ZYRA_EVENT_INPUT_NATIVE(CoreMotionEventInput)
#endif
};

// The action of a module-10 event; its selector field, type, takes CoreMotionEventOutputType
// values.
class CoreMotionEventOutput : public EventOutput {
public:
    ZYRA_EVENT_OUTPUT_OPS(CoreMotionEventOutput)

    CoreMotionEventOutputType::T type;
    CoreMotionEventOutputFunctionArguments_StopSingleAxis stopSingleAxis;
    CoreMotionEventOutputFunctionArguments_StartSinglePos startSinglePos;
    CoreMotionEventOutputFunctionArguments_StartSingleMov startSingleMov;
    // The multi-axis starts hold their per-axis profiles in field arrays of kAxes entries each.
    CoreMotionEventOutputFunctionArguments_StartMultiplePos startMultiplePos;
    CoreMotionEventOutputFunctionArguments_StartMultipleMov startMultipleMov;
    CoreMotionEventOutputFunctionArguments_LinearIntplPos linearIntplPos;
    CoreMotionEventOutputFunctionArguments_LinearIntplMov linearIntplMov;
    CoreMotionEventOutputFunctionArguments_ExecQuickStopSingleAxis execQuickStopSingleAxis;
    CoreMotionEventOutputFunctionArguments_OverrideVelSingleAxis overrideVelSingleAxis;
    CoreMotionEventOutputFunctionArguments_ExecEStop execEStop;
    // These two carry only the reserved field, which is zeroed at construction.
    CoreMotionEventOutputFunctionArguments_TriggerFlightRecorder triggerFlightRecorder;
    CoreMotionEventOutputFunctionArguments_ResetFlightRecorder resetFlightRecorder;
#ifndef SWIG
    ZYRA_EVENT_OUTPUT_NATIVE(CoreMotionEventOutput)
#endif
};

// ---- module 14 ----------------------------------------------------------------------

class IoEventInput : public EventInput {
public:
    ZYRA_EVENT_INPUT_OPS(IoEventInput)

    IoEventInputType::T type;
    IoEventInputFunctionArguments_IOBit ioBit;
    IoEventInputFunctionArguments_NotIOBit notIOBit;
    IoEventInputFunctionArguments_OrIOBit orIOBit;
    IoEventInputFunctionArguments_AndIOBit andIOBit;
    IoEventInputFunctionArguments_XorIOBit xorIOBit;
    IoEventInputFunctionArguments_NandIOBit nandIOBit;
    IoEventInputFunctionArguments_NorIOBit norIOBit;
    IoEventInputFunctionArguments_XnorIOBit xnorIOBit;
    // The delay of delayIOBit is in milliseconds, and it is the only I/O condition with a time.
    IoEventInputFunctionArguments_DelayIOBit delayIOBit;
    IoEventInputFunctionArguments_EqualIOBytes equalIOBytes;
    // greaterIOBytes and lessIOBytes each carry their own isSigned, so setting one does not change
    // the other.
    IoEventInputFunctionArguments_GreaterIOBytes greaterIOBytes;
    IoEventInputFunctionArguments_LessIOBytes lessIOBytes;
#ifndef SWIG
    ZYRA_EVENT_INPUT_NATIVE(IoEventInput)
#endif
};

class IoEventOutput : public EventOutput {
public:
    ZYRA_EVENT_OUTPUT_OPS(IoEventOutput)

    IoEventOutputType::T type;
    // The only I/O action: setting an output bit.
    IoEventOutputFunctionArguments_SetIOOutBit setIOOutBit;
#ifndef SWIG
    ZYRA_EVENT_OUTPUT_NATIVE(IoEventOutput)
#endif
};

// ---- module 18 ----------------------------------------------------------------------

class UserMemoryEventInput : public EventInput {
public:
    ZYRA_EVENT_INPUT_OPS(UserMemoryEventInput)

    UserMemoryEventInputType::T type;
    // The same twelve conditions as IoEventInput, over user-memory bits and bytes.
    UserMemoryEventInputFunctionArguments_MBit mBit;
    UserMemoryEventInputFunctionArguments_NotMBit notMBit;
    UserMemoryEventInputFunctionArguments_OrMBit orMBit;
    UserMemoryEventInputFunctionArguments_AndMBit andMBit;
    UserMemoryEventInputFunctionArguments_XorMBit xorMBit;
    UserMemoryEventInputFunctionArguments_NandMBit nandMBit;
    UserMemoryEventInputFunctionArguments_NorMBit norMBit;
    UserMemoryEventInputFunctionArguments_XnorMBit xnorMBit;
    UserMemoryEventInputFunctionArguments_DelayMBit delayMBit;
    UserMemoryEventInputFunctionArguments_EqualMBytes equalMBytes;
    // As with the I/O pair, greaterMBytes and lessMBytes have separate sign flags.
    UserMemoryEventInputFunctionArguments_GreaterMBytes greaterMBytes;
    UserMemoryEventInputFunctionArguments_LessMBytes lessMBytes;
#ifndef SWIG
    ZYRA_EVENT_INPUT_NATIVE(UserMemoryEventInput)
#endif
};

class UserMemoryEventOutput : public EventOutput {
public:
    ZYRA_EVENT_OUTPUT_OPS(UserMemoryEventOutput)

    UserMemoryEventOutputType::T type;
    // The only user-memory action.
    UserMemoryEventOutputFunctionArguments_SetMBit setMBit;
#ifndef SWIG
    // Expanded last, as in every class here.
    ZYRA_EVENT_OUTPUT_NATIVE(UserMemoryEventOutput)
#endif
};

}  // namespace zyraApiPython

#endif

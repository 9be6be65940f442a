// The Motion adapter: each form converts its records (one, or a Python list)
// and calls the native form of the same shape.
#include "zyraApiPython/Motion.h"

#include <vector>

#include "zyraApi/CoreMotion.h"
#include "zyraApiPython/PyLists.h"

namespace zyraApiPython {

namespace {

// What a list of each record class is checked against.
template <typename Record>
struct ListOf;
#define ZYRA_LIST_OF(Record, NativeRecord)                                      \
    template <>                                                                 \
    struct ListOf<Record> {                                                     \
        using Native = NativeRecord;                                            \
        static constexpr const char* kClass = #Record;                          \
        static constexpr const char* kSwigType = "zyraApiPython::" #Record " *"; \
    };
ZYRA_LIST_OF(Motion_PosCommand, zyraApi::Motion::PosCommand)
ZYRA_LIST_OF(Motion_TriggerPosCommand, zyraApi::Motion::TriggerPosCommand)
ZYRA_LIST_OF(Motion_JogCommand, zyraApi::Motion::JogCommand)
ZYRA_LIST_OF(Motion_TimedJogCommand, zyraApi::Motion::TimedJogCommand)
ZYRA_LIST_OF(Motion_TriggerJogCommand, zyraApi::Motion::TriggerJogCommand)
ZYRA_LIST_OF(Motion_PosToJogCommand, zyraApi::Motion::PosToJogCommand)
ZYRA_LIST_OF(Motion_StopCommand, zyraApi::Motion::StopCommand)
ZYRA_LIST_OF(Motion_TimeCommand, zyraApi::Motion::TimeCommand)
#undef ZYRA_LIST_OF

zyraApi::Motion* NativeOf(CoreMotion* owner) {
    return owner && owner->Native() ? owner->Native()->motion : nullptr;
}

// call(native motion, native record): one record, null refused first.
template <typename Record, typename Call>
int One(CoreMotion* owner, Record* record, Call call) {
    if (!record) return ErrorCode::ArgumentIsNull;
    zyraApi::Motion* motion = NativeOf(owner);
    if (!motion) return ErrorCode::DeviceIsNull;
    typename ListOf<Record>::Native native;
    record->GetData(&native);
    return call(motion, &native);
}

// call(native motion, n, native records): a Python list of count records.
template <typename Record, typename Call>
int List(CoreMotion* owner, PyObject* list, int count, Call call) {
    std::vector<typename ListOf<Record>::Native> natives;
    int result = lists::ReadNative<Record>(list, count, ListOf<Record>::kClass,
                                           ListOf<Record>::kSwigType, &natives);
    if (result != 0) return result;
    zyraApi::Motion* motion = NativeOf(owner);
    if (!motion) return ErrorCode::DeviceIsNull;
    return call(motion, count, natives.data());
}

// The events of the event forms, converted (null refused first).
template <typename Call>
int WithEvents(TriggerEvents* events, Call call) {
    if (!events) return ErrorCode::ArgumentIsNull;
    zyraApi::TriggerEvents native;
    events->GetData(&native);
    return call(&native);
}

template <typename Call>
int WithSelection(CoreMotion* owner, AxisSelection* axes, Call call) {
    if (!axes) return ErrorCode::ArgumentIsNull;
    zyraApi::Motion* motion = NativeOf(owner);
    if (!motion) return ErrorCode::DeviceIsNull;
    zyraApi::AxisSelection selection;
    axes->GetData(&selection);
    return call(motion, &selection);
}

template <typename Call>
int Forward(CoreMotion* owner, Call call) {
    zyraApi::Motion* motion = NativeOf(owner);
    return motion ? call(motion) : ErrorCode::DeviceIsNull;
}

using NM = zyraApi::Motion;
using NE = zyraApi::TriggerEvents;

}  // namespace

// One record and the list form of a Python name, both sent by Native.
#define ZYRA_RECORD_FORMS(PyName, Record, Native)                                        \
    int Motion::PyName(Record* cmd) {                                                    \
        return One(owner_, cmd, [](NM* m, const auto* n) { return m->Native(n); });     \
    }                                                                                    \
    int Motion::PyName(int count, PyObject* cmds) {                                      \
        return List<Record>(owner_, cmds, count,                                         \
                            [](NM* m, int k, const auto* n) { return m->Native(k, n); }); \
    }
// The same with the trigger events after the records.
#define ZYRA_EVENT_FORMS(PyName, Record, Native)                                             \
    int Motion::PyName(Record* cmd, TriggerEvents* events) {                                 \
        return WithEvents(events, [&](const NE* e) {                                         \
            return One(owner_, cmd, [&](NM* m, const auto* n) { return m->Native(n, e); });  \
        });                                                                                  \
    }                                                                                        \
    int Motion::PyName(int count, PyObject* cmds, TriggerEvents* events) {                   \
        return WithEvents(events, [&](const NE* e) {                                         \
            return List<Record>(owner_, cmds, count, [&](NM* m, int k, const auto* n) {      \
                return m->Native(k, n, e);                                                   \
            });                                                                              \
        });                                                                                  \
    }
// An axis and a selection form.
#define ZYRA_AXIS_FORMS(PyName, SelectionName, Native)                                  \
    int Motion::PyName(int axis) {                                                      \
        return Forward(owner_, [&](NM* m) { return m->Native(axis); });                 \
    }                                                                                   \
    int Motion::SelectionName(AxisSelection* axes) {                                    \
        return WithSelection(owner_, axes, [](NM* m, const zyraApi::AxisSelection* s) { \
            return m->Native(s);                                                        \
        });                                                                             \
    }

ZYRA_RECORD_FORMS(StartPos, Motion_PosCommand, StartPos)
ZYRA_RECORD_FORMS(StartMov, Motion_PosCommand, StartMov)
ZYRA_RECORD_FORMS(StartPos_Trigger, Motion_TriggerPosCommand, StartPos)
ZYRA_RECORD_FORMS(StartMov_Trigger, Motion_TriggerPosCommand, StartMov)
ZYRA_EVENT_FORMS(StartPos_TriggerEvents, Motion_PosCommand, StartPos)
ZYRA_EVENT_FORMS(StartMov_TriggerEvents, Motion_PosCommand, StartMov)
ZYRA_RECORD_FORMS(StartVelToPos, Motion_TriggerPosCommand, StartVelToPos)
ZYRA_RECORD_FORMS(StartVelToMov, Motion_TriggerPosCommand, StartVelToMov)
ZYRA_EVENT_FORMS(StartVelToPos_TriggerEvents, Motion_PosCommand, StartVelToPos)
ZYRA_EVENT_FORMS(StartVelToMov_TriggerEvents, Motion_PosCommand, StartVelToMov)
ZYRA_RECORD_FORMS(StartTrqToPos, Motion_TriggerPosCommand, StartTrqToPos)
ZYRA_RECORD_FORMS(StartTrqToMov, Motion_TriggerPosCommand, StartTrqToMov)
ZYRA_EVENT_FORMS(StartTrqToPos_TriggerEvents, Motion_PosCommand, StartTrqToPos)
ZYRA_EVENT_FORMS(StartTrqToMov_TriggerEvents, Motion_PosCommand, StartTrqToMov)
ZYRA_RECORD_FORMS(StartJog, Motion_JogCommand, StartJog)
ZYRA_RECORD_FORMS(StartJog_TimedJog, Motion_TimedJogCommand, StartJog)
ZYRA_RECORD_FORMS(StartPosToJog_Trigger, Motion_TriggerJogCommand, StartPosToJog)
ZYRA_EVENT_FORMS(StartPosToJog_TriggerEvents, Motion_JogCommand, StartPosToJog)
ZYRA_RECORD_FORMS(StartPosToJog_PosToJog, Motion_PosToJogCommand, StartPosToJog)
ZYRA_RECORD_FORMS(StartMovToJog, Motion_PosToJogCommand, StartMovToJog)
ZYRA_RECORD_FORMS(OverridePos, Motion_PosCommand, OverridePos)
ZYRA_RECORD_FORMS(OverrideMov, Motion_PosCommand, OverrideMov)
ZYRA_RECORD_FORMS(OverrideVel, Motion_PosCommand, OverrideVel)
ZYRA_RECORD_FORMS(OverrideAcc, Motion_PosCommand, OverrideAcc)
ZYRA_RECORD_FORMS(OverrideDec, Motion_PosCommand, OverrideDec)
ZYRA_RECORD_FORMS(OverrideJerkAcc, Motion_PosCommand, OverrideJerkAcc)
ZYRA_RECORD_FORMS(OverrideJerkDec, Motion_PosCommand, OverrideJerkDec)
ZYRA_RECORD_FORMS(OverrideProfile, Motion_PosCommand, OverrideProfile)
ZYRA_RECORD_FORMS(StopJogAtPos, Motion_PosCommand, StopJogAtPos)
ZYRA_RECORD_FORMS(SuperimposeMov, Motion_PosCommand, SuperimposeMov)
ZYRA_AXIS_FORMS(Stop, Stop_AxisSel, Stop)
ZYRA_AXIS_FORMS(ExecQuickStop, ExecQuickStop_AxisSel, ExecQuickStop)
ZYRA_AXIS_FORMS(Pause, Pause_AxisSel, Pause)
ZYRA_AXIS_FORMS(Resume, Resume_AxisSel, Resume)
ZYRA_AXIS_FORMS(StopSuperimpose, StopSuperimpose_AxisSel, StopSuperimpose)
ZYRA_AXIS_FORMS(Wait, Wait_AxisSel, Wait)

#undef ZYRA_RECORD_FORMS
#undef ZYRA_EVENT_FORMS
#undef ZYRA_AXIS_FORMS

Motion::Motion(CoreMotion* coreMotion) : owner_(coreMotion) {}

bool Motion::IsDeviceValid() {
    zyraApi::Motion* motion = NativeOf(owner_);
    return motion && motion->IsDeviceValid();
}

int Motion::Stop_Dec(int axis, double dec) {
    return Forward(owner_, [&](NM* m) { return m->Stop(axis, dec); });
}

int Motion::Stop_StopCommand(int count, PyObject* cmds) {
    return List<Motion_StopCommand>(owner_, cmds, count,
                                    [](NM* m, int k, const NM::StopCommand* n) { return m->Stop(k, n); });
}

int Motion::ExecTimedStop_TimeMilli(int axis, double timeMilliseconds) {
    return Forward(owner_, [&](NM* m) { return m->ExecTimedStop(axis, timeMilliseconds); });
}

int Motion::ExecTimedStop_AxisSel(AxisSelection* axes, double timeMilliseconds) {
    return WithSelection(owner_, axes, [&](NM* m, const zyraApi::AxisSelection* s) {
        return m->ExecTimedStop(s, timeMilliseconds);
    });
}

int Motion::ExecTimedStop_TimeCmd(int count, PyObject* cmds) {
    return List<Motion_TimeCommand>(owner_, cmds, count, [](NM* m, int k, const NM::TimeCommand* n) {
        return m->ExecTimedStop(k, n);
    });
}

int Motion::Wait_TimeMilli(int axis, unsigned int timeoutMilliseconds) {
    return Forward(owner_, [&](NM* m) { return m->Wait(axis, timeoutMilliseconds); });
}

int Motion::Wait_AxisSel_TimeMilli(AxisSelection* axes, unsigned int timeoutMilliseconds) {
    return WithSelection(owner_, axes, [&](NM* m, const zyraApi::AxisSelection* s) {
        return m->Wait(s, timeoutMilliseconds);
    });
}

int Motion::Wait_WaitCondition(Motion_WaitCondition* condition) {
    if (!condition) return ErrorCode::ArgumentIsNull;
    NM::WaitCondition native;
    condition->GetData(&native);
    return Forward(owner_, [&](NM* m) { return m->Wait(&native); });
}

int Motion::Wait_WaitCondition_TimeMilli(Motion_WaitCondition* condition,
                                         unsigned int timeoutMilliseconds) {
    if (!condition) return ErrorCode::ArgumentIsNull;
    NM::WaitCondition native;
    condition->GetData(&native);
    return Forward(owner_, [&](NM* m) { return m->Wait(&native, timeoutMilliseconds); });
}

}  // namespace zyraApiPython

// Member object `motion` of CoreMotion: moves, jogs, overrides, superimposed
// moves, stopping, pausing, resuming and waiting.
//
// The list forms take a count and a Python list of that many records of the
// exact class (Motion_PosCommand, ...): 1556 for None, 1555 for a count of 0,
// a list of another length, or an item of another class; nothing is sent then.
// Python names that differ from the operation (StartPos_Trigger, Stop_AxisSel,
// ...) are methods of their own; forms of one name are overloads.
#ifndef ZYRA_ADAPTER_MOTION_H
#define ZYRA_ADAPTER_MOTION_H

#include "zyraApiPython/AxisSelectionRecord.h"
#include "zyraApiPython/CoreMotion.h"
#include "zyraApiPython/MotionRecords.h"
#include "zyraApiPython/Python.h"
#include "zyraApiPython/TriggerRecords.h"

namespace zyraApiPython {

class Motion {
public:
    Motion(CoreMotion* coreMotion);

    bool IsDeviceValid();

    int StartPos(Motion_PosCommand* cmd);
    int StartPos(int count, PyObject* cmds);
    int StartMov(Motion_PosCommand* cmd);
    int StartMov(int count, PyObject* cmds);
    int StartPos_Trigger(Motion_TriggerPosCommand* cmd);
    int StartPos_Trigger(int count, PyObject* cmds);
    int StartMov_Trigger(Motion_TriggerPosCommand* cmd);
    int StartMov_Trigger(int count, PyObject* cmds);
    int StartPos_TriggerEvents(Motion_PosCommand* cmd, TriggerEvents* events);
    int StartPos_TriggerEvents(int count, PyObject* cmds, TriggerEvents* events);
    int StartMov_TriggerEvents(Motion_PosCommand* cmd, TriggerEvents* events);
    int StartMov_TriggerEvents(int count, PyObject* cmds, TriggerEvents* events);

    int StartVelToPos(Motion_TriggerPosCommand* cmd);
    int StartVelToPos(int count, PyObject* cmds);
    int StartVelToMov(Motion_TriggerPosCommand* cmd);
    int StartVelToMov(int count, PyObject* cmds);
    int StartVelToPos_TriggerEvents(Motion_PosCommand* cmd, TriggerEvents* events);
    int StartVelToPos_TriggerEvents(int count, PyObject* cmds, TriggerEvents* events);
    int StartVelToMov_TriggerEvents(Motion_PosCommand* cmd, TriggerEvents* events);
    int StartVelToMov_TriggerEvents(int count, PyObject* cmds, TriggerEvents* events);
    int StartTrqToPos(Motion_TriggerPosCommand* cmd);
    int StartTrqToPos(int count, PyObject* cmds);
    int StartTrqToMov(Motion_TriggerPosCommand* cmd);
    int StartTrqToMov(int count, PyObject* cmds);
    int StartTrqToPos_TriggerEvents(Motion_PosCommand* cmd, TriggerEvents* events);
    int StartTrqToPos_TriggerEvents(int count, PyObject* cmds, TriggerEvents* events);
    int StartTrqToMov_TriggerEvents(Motion_PosCommand* cmd, TriggerEvents* events);
    int StartTrqToMov_TriggerEvents(int count, PyObject* cmds, TriggerEvents* events);

    int StartJog(Motion_JogCommand* cmd);
    int StartJog(int count, PyObject* cmds);
    int StartJog_TimedJog(Motion_TimedJogCommand* cmd);
    int StartJog_TimedJog(int count, PyObject* cmds);
    int StartPosToJog_Trigger(Motion_TriggerJogCommand* cmd);
    int StartPosToJog_Trigger(int count, PyObject* cmds);
    int StartPosToJog_TriggerEvents(Motion_JogCommand* cmd, TriggerEvents* events);
    int StartPosToJog_TriggerEvents(int count, PyObject* cmds, TriggerEvents* events);
    int StartPosToJog_PosToJog(Motion_PosToJogCommand* cmd);
    int StartPosToJog_PosToJog(int count, PyObject* cmds);
    int StartMovToJog(Motion_PosToJogCommand* cmd);
    int StartMovToJog(int count, PyObject* cmds);

    int Stop(int axis);
    int Stop_AxisSel(AxisSelection* axes);
    int Stop_Dec(int axis, double dec);
    int Stop_StopCommand(int count, PyObject* cmds);
    int ExecQuickStop(int axis);
    int ExecQuickStop_AxisSel(AxisSelection* axes);
    int ExecTimedStop_TimeMilli(int axis, double timeMilliseconds);
    int ExecTimedStop_AxisSel(AxisSelection* axes, double timeMilliseconds);
    int ExecTimedStop_TimeCmd(int count, PyObject* cmds);
    int Pause(int axis);
    int Pause_AxisSel(AxisSelection* axes);
    int Resume(int axis);
    int Resume_AxisSel(AxisSelection* axes);

    // Block until the engine reports the axes (the condition) done, or the
    // time-out [ms] passes: 65616.
    int Wait(int axis);
    int Wait_AxisSel(AxisSelection* axes);
    int Wait_TimeMilli(int axis, unsigned int timeoutMilliseconds);
    int Wait_AxisSel_TimeMilli(AxisSelection* axes, unsigned int timeoutMilliseconds);
    int Wait_WaitCondition(Motion_WaitCondition* condition);
    int Wait_WaitCondition_TimeMilli(Motion_WaitCondition* condition,
                                     unsigned int timeoutMilliseconds);

    int OverridePos(Motion_PosCommand* cmd);
    int OverridePos(int count, PyObject* cmds);
    int OverrideMov(Motion_PosCommand* cmd);
    int OverrideMov(int count, PyObject* cmds);
    int OverrideVel(Motion_PosCommand* cmd);
    int OverrideVel(int count, PyObject* cmds);
    int OverrideAcc(Motion_PosCommand* cmd);
    int OverrideAcc(int count, PyObject* cmds);
    int OverrideDec(Motion_PosCommand* cmd);
    int OverrideDec(int count, PyObject* cmds);
    int OverrideJerkAcc(Motion_PosCommand* cmd);
    int OverrideJerkAcc(int count, PyObject* cmds);
    int OverrideJerkDec(Motion_PosCommand* cmd);
    int OverrideJerkDec(int count, PyObject* cmds);
    int OverrideProfile(Motion_PosCommand* cmd);
    int OverrideProfile(int count, PyObject* cmds);

    int StopJogAtPos(Motion_PosCommand* cmd);
    int StopJogAtPos(int count, PyObject* cmds);
    int SuperimposeMov(Motion_PosCommand* cmd);
    int SuperimposeMov(int count, PyObject* cmds);
    int StopSuperimpose(int axis);
    int StopSuperimpose_AxisSel(AxisSelection* axes);

#ifndef SWIG
private:
    CoreMotion* owner_;
#endif
};

}  // namespace zyraApiPython

#endif

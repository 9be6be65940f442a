// Member object `axisControl` of CoreMotion: servo on/off, alarms, command
// modes and quick reads of command and feedback values.
#ifndef ZYRA_ADAPTER_AXISCONTROL_H
#define ZYRA_ADAPTER_AXISCONTROL_H

#include "zyraApiPython/AxisSelectionRecord.h"
#include "zyraApiPython/CommonEnums.h"
#include "zyraApiPython/CoreMotion.h"

namespace zyraApiPython {

class AxisControl {
public:
    AxisControl(CoreMotion* coreMotion);

    bool IsDeviceValid();
    // state: 0 switches off, any other value on.
    int SetServoOn(int axis, int state);
    int SetServoOn_AxisSel(AxisSelection* axes, int state);
    int ClearAmpAlarm(int axis);
    int ClearAmpAlarm_AxisSel(AxisSelection* axes);
    int ClearAxisAlarm(int axis);
    int ClearAxisAlarm_AxisSel(AxisSelection* axes);
    int SetAxisCommandMode(int axis, AxisCommandMode::T mode);
    int SetAxisCommandMode_AxisSel(AxisSelection* axes, AxisCommandMode::T mode);
    // The mode goes into an intp box.
    int GetAxisCommandMode(int axis, AxisCommandMode::T* mode);
    int GetPosCommand(int axis, double* value);
    int GetPosFeedback(int axis, double* value);
    int GetVelCommand(int axis, double* value);
    int GetVelFeedback(int axis, double* value);

#ifndef SWIG
private:
    CoreMotion* owner_;
#endif
};

}  // namespace zyraApiPython

#endif

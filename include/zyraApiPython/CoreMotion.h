// The core-motion module as Python sees it: owns one native zyraApi::CoreMotion
// and the seven member objects axisControl, motion, home, velocity, torque,
// sync and config.
#ifndef ZYRA_ADAPTER_COREMOTION_H
#define ZYRA_ADAPTER_COREMOTION_H

#include "zyraApiPython/AxisSelectionRecord.h"
#include "zyraApiPython/CommonEnums.h"
#include "zyraApiPython/CoreMotionEnums.h"
#include "zyraApiPython/CoreMotionModule.h"
#include "zyraApiPython/CoreMotionStatusRecords.h"
#include "zyraApiPython/Python.h"
#include "zyraApiPython/ZYRAApi.h"

namespace zyraApi {
class CoreMotion;
}

namespace zyraApiPython {

class CoreMotion {
public:
    // Creates and owns its own device on an engine that already runs.
    CoreMotion();
    // Works through the device of api, which must outlive this object.
    CoreMotion(ZYRAApi* api);
    ~CoreMotion();

    // The member objects, from the manifest api/coremotion/module.toml.
    ZYRA_PY_COREMOTION_MEMBERS()

    // (0, 3, 6, 0, 0): result, major, minor, revision, fix.
    static PyObject* GetLibVersion();
    bool IsDeviceValid();
    // (result, major, minor, revision, fix) of engine module 10.
    PyObject* GetVersion();
    // Fills status; a failed read leaves it all zero.
    int GetStatus(CoreMotionStatus* status);
    // "[0x%08x] : <message>", or "ErrorToString Failed :[%08x]".
    static const char* ErrorToString(int errorCode);
    // An API-log record of module 10 given as a list of `length` ints (bytes).
    static const char* ApiLogToString(PyObject* record, int length);

    int ClearVibrationStatus(int axis);
    int ClearVibrationStatus_AxisSel(AxisSelection* axes);
    int ExecEStop(EStopLevel::T level);
    int ReleaseEStop();
    int TriggerFlightRecorder();
    int ResetFlightRecorder();

#ifndef SWIG
    CoreMotion(const CoreMotion&) = delete;
    CoreMotion& operator=(const CoreMotion&) = delete;
    zyraApi::CoreMotion* Native() const { return native_; }

private:
    zyraApi::CoreMotion* native_;
    ZYRA_PY_COREMOTION_MEMBER_PLUMBING()
#endif
};

}  // namespace zyraApiPython

#endif

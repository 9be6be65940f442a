// The core-motion module as Python sees it: owns one native zyraApi::CoreMotion
// and the seven member objects axisControl, motion, home, velocity, torque,
// sync and config.
#ifndef ZYRA_ADAPTER_COREMOTION_H
#define ZYRA_ADAPTER_COREMOTION_H

#include "zyraApiPython/AxisSelectionRecord.h"
#include "zyraApiPython/CommonEnums.h"
#include "zyraApiPython/CoreMotionEnums.h"
#include "zyraApiPython/CoreMotionStatusRecords.h"
#include "zyraApiPython/Python.h"
#include "zyraApiPython/ZYRAApi.h"

#ifndef SWIG
#include <memory>
#endif

namespace zyraApi {
class CoreMotion;
}

namespace zyraApiPython {

class AxisControl;
class Motion;
class Home;
class Velocity;
class Torque;
class Sync;
class Config;

class CoreMotion {
public:
    // Creates and owns its own device on an engine that already runs.
    CoreMotion();
    // Works through the device of api, which must outlive this object.
    CoreMotion(ZYRAApi* api);
    ~CoreMotion();

    // Owned by this object (set from Python: the object given is taken over).
    AxisControl* axisControl;
    Motion* motion;
    Home* home;
    Velocity* velocity;
    Torque* torque;
    Sync* sync;
    Config* config;

    // (0, 3, 6, 0, 0): result, major, minor, revision, fix.
    static PyObject* GetLibVersion();
    bool IsDeviceValid();
    // (result, major, minor, revision, fix) of engine module 10.
    PyObject* GetVersion();
    // Fills status; a failed read leaves it all zero.
    int GetStatus(CoreMotionStatus* status);
    // "[0x%08x] : <message>", or "ErrorToString Failed :[%08x]".
    static const char* ErrorToString(int errorCode);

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
    void CreateMembers();
    zyraApi::CoreMotion* native_;
    struct Originals {
        std::unique_ptr<AxisControl> axisControl;
        std::unique_ptr<Motion> motion;
        std::unique_ptr<Home> home;
        std::unique_ptr<Velocity> velocity;
        std::unique_ptr<Torque> torque;
        std::unique_ptr<Sync> sync;
        std::unique_ptr<Config> config;
    } originals_;
#endif
};

}  // namespace zyraApiPython

#endif

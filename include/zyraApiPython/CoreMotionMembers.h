// The member objects of CoreMotion that have only the device check so far:
// home, velocity, torque, sync and config.
#ifndef ZYRA_ADAPTER_COREMOTIONMEMBERS_H
#define ZYRA_ADAPTER_COREMOTIONMEMBERS_H

#include "zyraApiPython/CoreMotion.h"

namespace zyraApiPython {

class Home {
public:
    Home(CoreMotion* coreMotion);
    // The device check of the owning CoreMotion.
    bool IsDeviceValid();

#ifndef SWIG
private:
    CoreMotion* owner_;
#endif
};

class Velocity {
public:
    Velocity(CoreMotion* coreMotion);
    // The device check of the owning CoreMotion.
    bool IsDeviceValid();

#ifndef SWIG
private:
    CoreMotion* owner_;
#endif
};

class Torque {
public:
    Torque(CoreMotion* coreMotion);
    // The device check of the owning CoreMotion.
    bool IsDeviceValid();

#ifndef SWIG
private:
    CoreMotion* owner_;
#endif
};

class Sync {
public:
    Sync(CoreMotion* coreMotion);
    // The device check of the owning CoreMotion.
    bool IsDeviceValid();

#ifndef SWIG
private:
    CoreMotion* owner_;
#endif
};

class Config {
public:
    Config(CoreMotion* coreMotion);
    // The device check of the owning CoreMotion.
    bool IsDeviceValid();

#ifndef SWIG
private:
    CoreMotion* owner_;
#endif
};

}  // namespace zyraApiPython

#endif

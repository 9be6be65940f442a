// Velocity control of the axes. Member object `velocity` of CoreMotion.
#ifndef ZYRA_NATIVE_VELOCITY_H
#define ZYRA_NATIVE_VELOCITY_H

namespace zyraApi {

class CoreMotion;

class Velocity {
public:
    explicit Velocity(CoreMotion* core) : core_(core) {}
    Velocity(const Velocity&) = delete;
    Velocity& operator=(const Velocity&) = delete;

    // The device check of the owning CoreMotion.
    bool IsDeviceValid();

private:
    CoreMotion* core_;
};

}  // namespace zyraApi

#endif

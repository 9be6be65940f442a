// Torque control of the axes. Member object `torque` of CoreMotion.
#ifndef ZYRA_NATIVE_TORQUE_H
#define ZYRA_NATIVE_TORQUE_H

namespace zyraApi {

class CoreMotion;

class Torque {
public:
    explicit Torque(CoreMotion* core) : core_(core) {}
    Torque(const Torque&) = delete;
    Torque& operator=(const Torque&) = delete;

    // The device check of the owning CoreMotion.
    bool IsDeviceValid();

private:
    CoreMotion* core_;
};

}  // namespace zyraApi

#endif

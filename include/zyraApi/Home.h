// Homing sequences of the axes, direct setting of command and feedback
// positions, and the data latched during homing. Member object `home` of
// CoreMotion.
#ifndef ZYRA_NATIVE_HOME_H
#define ZYRA_NATIVE_HOME_H

#include <cstdint>

#include "zyraApi/AxisSelection.h"
#include "zyraApi/CommonEnums.h"

namespace zyraApi {

class CoreMotion;

class Home {
public:
    // What the engine latched for one axis during its last homing [unit].
    struct AxisHomeData {
        double distHStoZPulse = 0;
        double distLStoZPulse = 0;
        double distMechanicalEndToZPulse = 0;
        double latchedZPulseEncoder = 0;
        double latchedLimitSwitchEncoder = 0;
        double latchedHomeSwitchEncoder = 0;
        double latchedFirstHomeSwitchEncoder = 0;
        double latchedTouchProbeEncoder = 0;
        double distZPulseToMasterZPulse = 0;
        double distLSToMasterLS = 0;
        double distHSToMasterHS = 0;
    };
    struct HomeData {
        AxisHomeData axesHomeData[constants::maxAxes];
    };

    explicit Home(CoreMotion* core) : core_(core) {}
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    bool IsDeviceValid();

    int32_t StartHome(int32_t axis);
    int32_t StartHome(const AxisSelection* axes);
    int32_t Continue(int32_t axis);
    int32_t Continue(const AxisSelection* axes);
    int32_t Cancel(int32_t axis);
    int32_t Cancel(const AxisSelection* axes);

    int32_t SetCommandPos(int32_t axis, double position);
    int32_t SetFeedbackPos(int32_t axis, double position);
    // value: 0 clears the axis's home-done flag, any other value sets it.
    int32_t SetHomeDone(int32_t axis, uint32_t value);
    // The command position walks to the feedback position by at most
    // posChangePerCycle per cycle (0: the engine's own step).
    int32_t SetCommandPosToFeedbackPos(int32_t axis, double posChangePerCycle = 0);
    // On failure data is left as it was.
    int32_t GetHomeData(HomeData* data);

private:
    CoreMotion* core_;
};

}  // namespace zyraApi

#endif

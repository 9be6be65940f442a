// Homing of the axes. Member object `home` of CoreMotion.
#ifndef ZYRA_NATIVE_HOME_H
#define ZYRA_NATIVE_HOME_H

namespace zyraApi {

class CoreMotion;

class Home {
public:
    explicit Home(CoreMotion* core) : core_(core) {}
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    // The device check of the owning CoreMotion.
    bool IsDeviceValid();

private:
    CoreMotion* core_;
};

}  // namespace zyraApi

#endif

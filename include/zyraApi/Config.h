// Axis and system parameters. Member object `config` of CoreMotion.
#ifndef ZYRA_NATIVE_CONFIG_H
#define ZYRA_NATIVE_CONFIG_H

namespace zyraApi {

class CoreMotion;

class Config {
public:
    explicit Config(CoreMotion* core) : core_(core) {}
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // The device check of the owning CoreMotion.
    bool IsDeviceValid();

private:
    CoreMotion* core_;
};

}  // namespace zyraApi

#endif

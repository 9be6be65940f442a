// Synchronisation of axes to master axes. Member object `sync` of CoreMotion.
#ifndef ZYRA_NATIVE_SYNC_H
#define ZYRA_NATIVE_SYNC_H

namespace zyraApi {

class CoreMotion;

class Sync {
public:
    explicit Sync(CoreMotion* core) : core_(core) {}
    Sync(const Sync&) = delete;
    Sync& operator=(const Sync&) = delete;

    // The device check of the owning CoreMotion.
    bool IsDeviceValid();

private:
    CoreMotion* core_;
};

}  // namespace zyraApi

#endif

// What every module object (CoreMotion, Io, Log, ...) shares: the device it
// works through, owned or borrowed, and the helpers for status channels,
// named shared memory and named mutexes.
#ifndef ZYRA_NATIVE_MODULEBASE_H
#define ZYRA_NATIVE_MODULEBASE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "zyraApi/ZYRAApi.h"

struct QxApiVersion;

namespace zyraApi {

class StatusChannel;

class ModuleBase {
public:
    ModuleBase(const ModuleBase&) = delete;
    ModuleBase& operator=(const ModuleBase&) = delete;

    ZYRAApi* GetDevice() const { return device_; }
    bool OwnsDevice() const { return ownsDevice_; }

protected:
    // Borrows device (may be null: every operation then answers 301).
    explicit ModuleBase(ZYRAApi* device);
    // Creates and owns a device on an engine that already runs (no engine
    // start, no wait). On failure the device stays null.
    ModuleBase();
    // Gives back every status channel, then closes and deletes an owned
    // device; a borrowed device stays open.
    virtual ~ModuleBase();

    // 0 when the device is live, else 301.
    int32_t CheckDevice() const;
    uint64_t Handle() const { return device_ ? device_->GetDeviceHandle() : 0; }

    // A status channel of this module object. The object keeps it and gives
    // it back when it is destroyed, whether it owns its device or borrows it:
    // a channel left behind stays taken in the engine until the device closes.
    StatusChannel& AddStatusChannel(uint32_t moduleId, uint32_t statusIndex, uint32_t imageSize,
                                    uint32_t updatePeriod, const QxApiVersion* version);
    // Gives every channel back now (a module whose teardown order puts this
    // before closing its regions calls it itself; doing it twice is harmless).
    void ReleaseStatusChannels();

    ZYRAApi* device_ = nullptr;
    bool ownsDevice_ = false;

private:
    std::vector<std::unique_ptr<StatusChannel>> channels_;
};

// A status channel on one of a module's status images.
class StatusChannel {
public:
    StatusChannel(uint32_t moduleId, uint32_t statusIndex, uint32_t imageSize,
                  uint32_t updatePeriod, const QxApiVersion* version);
    // Asks for a channel; the result is not looked at (a read asks again).
    void Request(uint64_t handle);
    // Points *image at the engine's image. A channel that is gone (282/283)
    // is asked for once more and read again; the failure of that request is
    // mapped with mapResult and returned. A read that succeeds without an
    // image answers 282.
    int32_t Read(uint64_t handle, const void** image, int32_t (*mapResult)(int32_t));
    // Gives the channel back (when one is held and the device still has a
    // handle; a closed device took its channels with it).
    void Release(uint64_t handle);
    int32_t Id() const { return id_; }

private:
    uint32_t moduleId_;
    uint32_t statusIndex_;
    uint32_t imageSize_;
    uint32_t updatePeriod_;
    const QxApiVersion* version_;
    int32_t id_ = -1;
};

// A named shared-memory region of the engine ("ZYRA..." names).
class SharedRegion {
public:
    SharedRegion() = default;
    ~SharedRegion();
    SharedRegion(const SharedRegion&) = delete;
    SharedRegion& operator=(const SharedRegion&) = delete;

    // 0, or 1564 for a name that does not convert; a region that could not be
    // opened leaves Handle() 0 (the module names the error).
    int32_t Open(const char* name, uint32_t access);
    int32_t Create(const char* name, uint32_t size, uint32_t access);
    // Closes the handle unless the platform asks to keep it (debugged 32-bit
    // real-time system).
    void Close();
    uint64_t Handle() const { return handle_; }
    void* Address() const { return address_; }

private:
    uint64_t handle_ = 0;
    void* address_ = nullptr;
};

// A named engine mutex that guards a shared-memory region.
class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    int32_t Open(const char* name);
    // Waits at most 10 ms; true when held.
    bool Lock();
    void Unlock();
    void Close();
    uint64_t Handle() const { return handle_; }

private:
    uint64_t handle_ = 0;
};

// Per-module result map: the module's own block [block, block + 0x1000) is
// returned as it is, everything else goes through MapCommonResult.
int32_t MapModuleResult(int32_t code, int32_t block);

}  // namespace zyraApi

#endif

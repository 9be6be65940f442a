// The client of engine module 10, the module that owns the servo axes.
//
// A CoreMotion works through one device (borrowed, or created and owned) and
// reaches the engine through its seven member objects: axisControl, motion,
// home, velocity, torque, sync and config.
#ifndef ZYRA_NATIVE_COREMOTION_H
#define ZYRA_NATIVE_COREMOTION_H

#include <cstdint>

#include "zyraApi/AxisSelection.h"
#include "zyraApi/CoreMotionEnums.h"
#include "zyraApi/CoreMotionModule.h"
#include "zyraApi/CoreMotionStatus.h"
#include "zyraApi/ModuleBase.h"
#include "zyraApi/Profile.h"

namespace zyraApi {

namespace coremotion {
class Access;
}

class CoreMotion : public ModuleBase {
public:
    // Borrows device (it must outlive this object; null: every operation
    // answers 301) and asks for the module's status channel.
    explicit CoreMotion(ZYRAApi* device);
    // Creates and owns a device on an engine that already runs.
    CoreMotion();
    ~CoreMotion() override;

    // 0 and the library version 3.6.0.0.
    static int32_t GetLibVersion(ApiVersion* version);
    bool IsDeviceValid();
    // Version of engine module 10; null outputs are allowed.
    int32_t GetVersion(int32_t* major, int32_t* minor, int32_t* revision, int32_t* fix);
    int32_t GetStatus(CoreMotionStatus* status);

    // Raw images for callers that decode the status themselves: the status
    // channel image (kStatusImageSize bytes) and the acyclic status region
    // (kAcyclicRegionSize bytes). Same checks and results as GetStatus.
    int32_t ReadStatusImages(const uint8_t** channelImage, const uint8_t** acyclicRegion);
    static constexpr uint32_t kStatusImageSize = 58416;
    static constexpr uint32_t kAcyclicRegionSize = 8 + 128 * 56;

    // Text of a result code. Wide: size in characters; narrow: bytes.
    static int32_t ErrorToString(int32_t errorCode, char16_t* text, uint32_t size);
    static int32_t ErrorToString(int32_t errorCode, char* text, uint32_t size);
    // One API-log record of module 10 (32-byte header, then the payload) as
    // text; size in characters (wide) or bytes (narrow, UTF-8).
    static int32_t ApiLogToString(const uint8_t* record, uint32_t length, char16_t* text,
                                  uint32_t size);
    static int32_t ApiLogToString(const uint8_t* record, uint32_t length, char* text,
                                  uint32_t size);

    // Module-wide operations.
    int32_t ClearVibrationStatus(int32_t axis);
    int32_t ClearVibrationStatus(const AxisSelection* axes);
    int32_t ExecEStop(EStopLevel::T level);
    int32_t ReleaseEStop();
    int32_t TriggerFlightRecorder();
    int32_t ResetFlightRecorder();

    // The member objects, from the manifest api/coremotion/module.toml.
    ZYRA_COREMOTION_MEMBERS()

private:
    // The member objects reach the engine through it.
    friend class coremotion::Access;

    ZYRA_COREMOTION_MEMBER_PLUMBING()
    void Construct();
    int32_t ReadImages(const uint8_t** channelImage, const uint8_t** acyclicRegion);

    StatusChannel* channel_ = nullptr;
    SharedRegion acyclic_;
};

// Result map of module 10: its own codes 0x10000..0x10081 stay, everything
// else goes through MapCommonResult.
int32_t MapCoreMotionResult(int32_t code);

}  // namespace zyraApi

#endif

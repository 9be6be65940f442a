// The CoreMotion object: construction, status, version and the module-wide
// operations.
#include "zyraApi/CoreMotion.h"

#include "CoreMotionAccess.h"
#include "CoreMotionCommands.h"
#include "CoreMotionWire.h"
#include "Platform.h"
#include "StatusDecoder.h"
#include "Wire.h"
#include "qxdll.h"

namespace zyraApi {

namespace coremotion {

// Each record becomes a pointer and a size. A null or empty record goes as nullptr and 0, so the
// library never gets a zero-sized buffer. The answer is written into out's own bytes. The raw
// library code goes through MapCoreMotionResult, which keeps this module's own codes and maps
// every other code the common way.
int32_t Access::Send(CoreMotion* core, uint32_t command, const wire::Record* in,
                     wire::Record* out) {
    bool hasIn = in && in->size() > 0;
    bool hasOut = out && out->size() > 0;
    int32_t result = qxdll_SendCommand(core->Handle(), kModuleId, command,
                                       hasIn ? in->data() : nullptr, hasIn ? in->size() : 0,
                                       hasOut ? out->data() : nullptr, hasOut ? out->size() : 0,
                                       0, &kApiVersion);
    return MapCoreMotionResult(result);
}

int32_t Access::ReadChannel(CoreMotion* core, const uint8_t** image) {
    // Starts null, so *image is null when Read does not set it. *image is written on every path,
    // whether the read succeeds or fails.
    const void* bytes = nullptr;
    int32_t result = core->channel_->Read(core->Handle(), &bytes, MapCoreMotionResult);
    *image = static_cast<const uint8_t*>(bytes);
    return result;
}

int32_t Access::SendAxisList(CoreMotion* core, uint32_t command, const int32_t* axes,
                             int32_t count) {
    wire::Record in(kAxisListSize);
    // The count is narrowed to 16 bits here. Callers pass either one axis or a list whose count
    // CheckAxisList has held to 1..128, so no bits are lost.
    PutAxisList(in, 0, axes, static_cast<uint16_t>(count));
    return Send(core, command, &in);
}

int32_t Access::DeviceId(CoreMotion* core) {
    // Preset to -1, which is what the caller gets when the library does not write the id.
    int32_t id = -1;
    qxdll_GetDeviceId(core->Handle(), &id);  // the result does not matter here
    return id;
}

}  // namespace coremotion

using namespace coremotion;

// The public sizes are the manifest's.
static_assert(CoreMotion::kStatusImageSize == coremotion::kStatusImageSize);
static_assert(CoreMotion::kAcyclicRegionSize == kAcyclicStatusRegionSize);

// Codes inside the module's own block, from ParameterSettingsInvalid through
// PointTimeNotIncreasing, come back unchanged. Any other value, 0 included, goes through
// MapCommonResult. The static_assert ties the start of the block to kErrorBlock.
int32_t MapCoreMotionResult(int32_t code) {
    static_assert(CoreMotionErrorCode::ParameterSettingsInvalid == kErrorBlock);
    if (code >= CoreMotionErrorCode::ParameterSettingsInvalid &&
        code <= CoreMotionErrorCode::PointTimeNotIncreasing)
        return code;
    return MapCommonResult(code);
}

CoreMotion::CoreMotion(ZYRAApi* device) : ModuleBase(device) { Construct(); }

CoreMotion::CoreMotion() : ModuleBase() { Construct(); }

// Shared by both constructors. The status channel is registered whether or not there is a device,
// but it is requested at once only when device_ is set.
void CoreMotion::Construct() {
    CreateMembers();
    channel_ = &AddStatusChannel(kModuleId, kStatusIndex, kStatusImageSize, kStatusUpdatePeriod,
                                 &kApiVersion);
    // A refused request leaves no channel; the first status read asks again.
    if (device_) channel_->Request(Handle());
    platform::AppendVersionLine("CoreMotionApi");
}

CoreMotion::~CoreMotion() {
    // Member objects go first, while the status channel and the acyclic region they can reach
    // through Access still exist.
    DeleteMembers();
    // The channel goes back before the region is closed and an owned device
    // is closed (by ModuleBase).
    ReleaseStatusChannels();
    acyclic_.Close();
}

int32_t CoreMotion::GetLibVersion(ApiVersion* version) {
    if (!version) return ErrorCode::ArgumentIsNull;
    version->major = kApiVersion.major;
    version->minor = kApiVersion.minor;
    version->revision = kApiVersion.revision;
    version->fix = kApiVersion.fix;
    return 0;
}

bool CoreMotion::IsDeviceValid() { return CheckDevice() == 0; }

// The 16-byte answer holds four int32 values at offsets 0, 4, 8 and 12. A null output pointer is
// skipped, and on any failure no output is written.
int32_t CoreMotion::GetVersion(int32_t* major, int32_t* minor, int32_t* revision, int32_t* fix) {
    if (int32_t result = CheckDevice()) return result;
    wire::Record answer(16);
    if (int32_t result = Access::Send(this, kGetVersion, nullptr, &answer)) return result;
    if (major) *major = answer.get<int32_t>(0);
    if (minor) *minor = answer.get<int32_t>(4);
    if (revision) *revision = answer.get<int32_t>(8);
    if (fix) *fix = answer.get<int32_t>(12);
    return 0;
}

// Callers have already checked the device and the output pointers. A region that opens without a
// usable address is closed again, so Handle() reads 0 and the next call retries the open. When the
// channel read fails, *acyclicRegion is left untouched.
int32_t CoreMotion::ReadImages(const uint8_t** channelImage, const uint8_t** acyclicRegion) {
    if (acyclic_.Handle() == 0) {
        // Opened on first use and kept; a region that is not there yet is
        // looked for again on the next read.
        acyclic_.Open(kAcyclicStatusRegionName, kAcyclicStatusRegionAccess);
        if (acyclic_.Handle() == 0 || !acyclic_.Address()) {
            acyclic_.Close();
            return CoreMotionErrorCode::AcyclicStatusError;
        }
    }
    if (int32_t result = Access::ReadChannel(this, channelImage)) return result;
    *acyclicRegion = static_cast<const uint8_t*>(acyclic_.Address());
    return 0;
}

int32_t CoreMotion::ReadStatusImages(const uint8_t** channelImage, const uint8_t** acyclicRegion) {
    // The device check comes first, so when there is no device even null arguments report the
    // device error.
    if (int32_t result = CheckDevice()) return result;
    if (!channelImage || !acyclicRegion) return ErrorCode::ArgumentIsNull;
    return ReadImages(channelImage, acyclicRegion);
}

int32_t CoreMotion::GetStatus(CoreMotionStatus* status) {
    if (int32_t result = CheckDevice()) return result;
    if (!status) return ErrorCode::ArgumentIsNull;
    const uint8_t* image = nullptr;
    const uint8_t* region = nullptr;
    if (int32_t result = ReadImages(&image, &region)) return result;
    DecodeStatus(image, region, status);
    return 0;
}

int32_t CoreMotion::ClearVibrationStatus(int32_t axis) {
    if (int32_t result = CheckDevice()) return result;
    // The axis is not range-checked here (the engine answers for it), but it
    // must survive the 16-bit wire field.
    if (!FitsWireAxis(axis)) return ErrorCode::AxisOutOfRange;
    return Access::SendAxisList(this, kClearVibrationStatus, &axis, 1);
}

int32_t CoreMotion::ClearVibrationStatus(const AxisSelection* axes) {
    if (int32_t result = CheckDevice()) return result;
    if (int32_t result = CheckAxisList(axes)) return result;
    return Access::SendAxisList(this, kClearVibrationStatus, axes->axis, axes->axisCount);
}

// The 4-byte record carries 1 for Level1 and 0 for any other value of level.
int32_t CoreMotion::ExecEStop(EStopLevel::T level) {
    if (int32_t result = CheckDevice()) return result;
    wire::Record in(4);
    in.put<int32_t>(0, static_cast<int32_t>(level) == EStopLevel::Level1 ? 1 : 0);
    return Access::Send(this, kExecEStop, &in);
}

int32_t CoreMotion::ReleaseEStop() {
    if (int32_t result = CheckDevice()) return result;
    return Access::Send(this, kReleaseEStop, nullptr);
}

int32_t CoreMotion::TriggerFlightRecorder() {
    if (int32_t result = CheckDevice()) return result;
    return Access::Send(this, kTriggerFlightRecorder, nullptr);
}

int32_t CoreMotion::ResetFlightRecorder() {
    if (int32_t result = CheckDevice()) return result;
    return Access::Send(this, kResetFlightRecorder, nullptr);
}

}  // namespace zyraApi

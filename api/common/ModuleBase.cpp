/*
 * Holds the qxdll-side resources a module class uses: a device, status channels, shared memory
 * regions and named mutexes. A ModuleBase either borrows a ZYRAApi device or creates and owns one.
 * It keeps every status channel it adds and releases them all before an owned device is closed. A
 * StatusChannel keeps its request parameters so a read can ask for the channel again after it
 * vanishes. SharedRegion and NamedMutex convert UTF-8 names to UTF-16 and close any earlier handle
 * before opening a new one.
 */
#include "zyraApi/ModuleBase.h"

#include "Text.h"
#include "qxdll.h"

namespace zyraApi {

namespace {
// Size of the UTF-16 name buffer shared by all three name users.
constexpr size_t kRegionNameChars = 256;

// A null name gives false, which callers report as StringConversionError.
bool ToWideName(const char* name, char16_t* wide) {
    return name && text::Utf8ToUtf16(name, wide, kRegionNameChars);
}

// A debugged 32-bit real-time system must keep its handles open.
bool KeepHandlesOpen() { return qxdll_IsBeingDebugged() && qxdll_Is32BitRTX(); }
}  // namespace

int32_t MapModuleResult(int32_t code, int32_t block) {
    // Codes in [block, block + 0x1000) are kept as they are. With block 0x3000, 0x3FFF is kept and
    // 0x4000 goes through MapCommonResult.
    if (code >= block && code < block + 0x1000) return code;
    return MapCommonResult(code);
}

ModuleBase::ModuleBase(ZYRAApi* device) : device_(device), ownsDevice_(false) {}

ModuleBase::ModuleBase() {
    auto* device = new ZYRAApi();
    // On failure the new device is deleted and device_ is not assigned.
    if (device->CreateDevice("", DeviceType::DeviceTypeNormal, 0) != 0) {
        delete device;
        return;
    }
    device_ = device;
    ownsDevice_ = true;
}

ModuleBase::~ModuleBase() {
    // Channels are released first, while Handle() still refers to the device. A borrowed device is
    // never closed or deleted.
    ReleaseStatusChannels();
    if (ownsDevice_ && device_) {
        device_->CloseDevice(true);
        delete device_;
    }
    device_ = nullptr;
}

int32_t ModuleBase::CheckDevice() const {
    if (!device_ || !device_->IsDeviceValid()) return ErrorCode::DeviceIsNull;
    return 0;
}

StatusChannel& ModuleBase::AddStatusChannel(uint32_t moduleId, uint32_t statusIndex,
                                            uint32_t imageSize, uint32_t updatePeriod,
                                            const QxApiVersion* version) {
    // unique_ptr keeps each channel at a fixed address, so returned references survive later
    // push_back calls.
    channels_.push_back(
        std::make_unique<StatusChannel>(moduleId, statusIndex, imageSize, updatePeriod, version));
    return *channels_.back();
}

void ModuleBase::ReleaseStatusChannels() {
    for (auto& channel : channels_) channel->Release(Handle());
}

StatusChannel::StatusChannel(uint32_t moduleId, uint32_t statusIndex, uint32_t imageSize,
                             uint32_t updatePeriod, const QxApiVersion* version)
    : moduleId_(moduleId),
      statusIndex_(statusIndex),
      imageSize_(imageSize),
      updatePeriod_(updatePeriod),
      version_(version) {}

// The result of the request is not checked here; Read recovers a missing channel.
void StatusChannel::Request(uint64_t handle) {
    qxdll_RequestStatusChannel(handle, moduleId_, statusIndex_, imageSize_, 4, updatePeriod_, &id_,
                               version_);
}

// *image is cleared first. If the channel is null or its id is stale, it is requested once more
// and read again; a second failure is not retried. Errors go through the caller's mapResult, and a
// zero result with a null image becomes StatusChannelNull.
int32_t StatusChannel::Read(uint64_t handle, const void** image, int32_t (*mapResult)(int32_t)) {
    *image = nullptr;
    int32_t result = qxdll_GetStatus(handle, id_, image, 0, version_);
    if (result == ErrorCode::StatusChannelNull || result == ErrorCode::StatusChannelIdError) {
        // The channel is gone (freed, or the engine restarted): ask once for a
        // new one and read again.
        int32_t requested = qxdll_RequestStatusChannel(handle, moduleId_, statusIndex_, imageSize_,
                                                       4, updatePeriod_, &id_, version_);
        if (requested != 0) return mapResult(requested);
        result = qxdll_GetStatus(handle, id_, image, 0, version_);
    }
    if (result != 0) return mapResult(result);
    if (!*image) return ErrorCode::StatusChannelNull;
    return 0;
}

void StatusChannel::Release(uint64_t handle) {
    // An id of -1 marks no channel. With handle 0 nothing is freed, but the id is still reset.
    if (id_ == -1) return;
    if (handle != 0) qxdll_FreeStatusChannelEx(handle, id_, 1);
    id_ = -1;
}

SharedRegion::~SharedRegion() { Close(); }

int32_t SharedRegion::Open(const char* name, uint32_t access) {
    char16_t wide[kRegionNameChars];
    // A bad name returns before the old handle is closed. A failed open still returns 0 and shows
    // as handle 0 with a null address.
    if (!ToWideName(name, wide)) return ErrorCode::StringConversionError;
    Close();
    handle_ = qxdll_RtOpenSharedMemory(access, wide, &address_);
    if (handle_ == 0) address_ = nullptr;
    return 0;
}

int32_t SharedRegion::Create(const char* name, uint32_t size, uint32_t access) {
    char16_t wide[kRegionNameChars];
    if (!ToWideName(name, wide)) return ErrorCode::StringConversionError;
    Close();
    handle_ = qxdll_RtCreateSharedMemory(access, size, wide, &address_);
    if (handle_ == 0) address_ = nullptr;
    return 0;
}

void SharedRegion::Close() {
    // When handles must stay open, the handle is not closed but is still forgotten.
    if (handle_ != 0 && !KeepHandlesOpen()) qxdll_RtCloseHandle(handle_);
    handle_ = 0;
    address_ = nullptr;
}

NamedMutex::~NamedMutex() { Close(); }

int32_t NamedMutex::Open(const char* name) {
    char16_t wide[kRegionNameChars];
    if (!ToWideName(name, wide)) return ErrorCode::StringConversionError;
    Close();
    handle_ = qxdll_RtOpenMutex(wide);
    return 0;
}

// Gives false when there is no handle or when the wait, with 10 passed as its timeout argument,
// returns anything but 0.
bool NamedMutex::Lock() { return handle_ != 0 && qxdll_RtWaitForSingleObject(handle_, 10) == 0; }

void NamedMutex::Unlock() {
    if (handle_ != 0) qxdll_RtReleaseMutex(handle_);
}

void NamedMutex::Close() {
    if (handle_ != 0) qxdll_RtCloseHandle(handle_);
    handle_ = 0;
}

}  // namespace zyraApi

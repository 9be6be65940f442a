/*
 * The transport between the device library (clients) and the engine.
 *
 * Objects, all POSIX shared memory, owner-only, named per engine namespace NS:
 *   /ZYRAEngine@NS              control block: engine identity and state, the
 *                               control channel, the device table
 *   /ZYRAEngine@NS:dev<id>      command channel of device id (0..255)
 *   /ZYRAEngine@NS:img<m>.<i>   status image <i> of module <m> (ImageHeader + bytes)
 *   /NAME@NS                    named regions and named mutexes
 * ':' never occurs in a namespace, so engine objects of one namespace cannot
 * be mistaken for those of another.
 *
 * Wake-ups: every channel has two sequence words (request, answer). The side
 * that posts bumps its word and does FUTEX_WAKE only when the other side has
 * said, with its sleeping flag, that it sleeps. Both sides spin briefly before
 * they sleep, and sleep in bounded slices.
 *
 * Only the engine writes the control block outside the control channel; a
 * client writes only the request part of a channel and the sequence words.
 * The engine copies what a client wrote before it checks it.
 */
#ifndef ZYRA_PLATFORM_COMMON_TRANSPORT_H
#define ZYRA_PLATFORM_COMMON_TRANSPORT_H

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zyra::transport {

constexpr char kEngineName[] = "ZYRAEngine";
constexpr char kNamespaceVariable[] = "ZYRA_ENGINE_NAMESPACE";

constexpr uint32_t kControlMagic = 0x4152595Au;  // "ZYRA"
constexpr uint32_t kChannelMagic = 0x4E48435Au;  // "ZCHN"
constexpr uint32_t kImageMagic = 0x474D495Au;    // "ZIMG"
constexpr uint32_t kMutexMagic = 0x58544D5Au;    // "ZMTX"
constexpr uint32_t kLayoutVersion = 1;

constexpr uint32_t kMaxDevices = 256;
constexpr uint32_t kMaxImages = 128;
constexpr uint32_t kMaxRegions = 32;
constexpr uint32_t kMaxStatusChannelsPerDevice = 64;
constexpr size_t kMaxNamespaceLength = 64;
constexpr size_t kMaxRegionNameLength = 200;
constexpr size_t kDeviceNameChars = 64;  // UTF-16 units, with the terminating 0

/* Data areas of a device channel [bytes]: in1+in2 and out1+out2 must fit. */
constexpr uint32_t kChannelInBytes = 2u << 20;
constexpr uint32_t kChannelOutBytes = 2u << 20;
constexpr size_t kChannelHeaderBytes = 4096;
constexpr size_t kChannelBytes = kChannelHeaderBytes + kChannelInBytes + kChannelOutBytes;
constexpr size_t kImageDataOffset = 64;

/* Spin budgets before a side sleeps [ns], and the sleep slice [ns]. */
constexpr uint64_t kClientSpinNs = 30000;
constexpr uint64_t kEngineSpinNs = 50000;
constexpr uint64_t kWaitSliceNs = 50000000;

enum class EngineState : uint32_t { Idle = 0, Running = 1, Communicating = 2, Shutdown = 3 };

/* ---- control block ------------------------------------------------------ */

enum class ControlOp : uint32_t {
    None = 0,
    CreateDevice = 1,     // args[0] type; name; client identity -> deviceId, generation
    CloseDevice = 2,      // deviceId, generation
    RequestStatus = 3,    // args: module, index, size, period -> channelId, imageSize
    FreeStatus = 4,       // args[0] channelId
    SetStatusPeriod = 5,  // args: channelId, period
};

struct ControlRequest {
    uint32_t op;
    int32_t clientPid;
    uint64_t clientStartTime;  // [clock ticks since boot]
    int32_t deviceId;
    uint32_t generation;
    uint32_t args[8];
    char16_t name[kDeviceNameChars];
};

struct ControlAnswer {
    int32_t result;
    int32_t deviceId;
    uint32_t generation;
    int32_t channelId;
    uint32_t values[4];
};

/* One device as the engine keeps it. Written by the engine only. The later
 * services (name, watchdog, property, statistics, wait event) live here. */
struct alignas(64) DeviceRecord {
    std::atomic<uint32_t> live;  // 1 while the device exists
    uint32_t generation;         // bumped at each creation in this slot
    int32_t id;
    int32_t type;
    int32_t clientPid;
    uint32_t reserved0;
    uint64_t clientStartTime;  // [clock ticks since boot]
    char16_t name[kDeviceNameChars];
    uint32_t watchdogMs;
    uint32_t watchdogCount;
    uint8_t property[16];
    uint8_t statistics[96];
    std::atomic<uint32_t> waitEventSet;  // futex word
    int32_t waitEventCode;
    int32_t deterMode;
    uint32_t statusChannels;  // live status channels
    uint32_t reserved[28];
};

struct ImageEntry {
    uint32_t live;
    uint32_t moduleId;
    uint32_t index;
    uint32_t size;  // [bytes]
};

struct RegionEntry {
    uint32_t live;
    char name[kMaxRegionNameLength + 4];
};

struct ControlBlock {
    uint32_t magic;  // kControlMagic, stored (release) once the fields below are set
    uint32_t layoutVersion;
    uint64_t blockSize;  // sizeof(ControlBlock)
    int32_t enginePid;
    uint32_t cycleUs;          // cycle period [us]
    uint64_t engineStartTime;  // [clock ticks since boot]
    uint64_t instance;         // differs for every engine run
    std::atomic<uint32_t> state;            // EngineState
    std::atomic<uint32_t> ready;            // 1 while serving devices
    std::atomic<uint32_t> shutdownRequest;  // a client asked the engine to quit
    uint32_t reserved0;
    alignas(64) std::atomic<uint64_t> cycleCounter;

    // Control channel: one request at a time, clients serialised by ctrlMutex.
    alignas(64) pthread_mutex_t ctrlMutex;  // robust, process-shared
    alignas(64) std::atomic<uint32_t> ctrlReqSeq;  // futex word, engine sleeps on it
    alignas(64) std::atomic<uint32_t> ctrlAnsSeq;  // futex word, clients sleep on it
    alignas(64) ControlRequest request;
    alignas(64) ControlAnswer answer;

    ImageEntry images[kMaxImages];
    RegionEntry regions[kMaxRegions];
    DeviceRecord devices[kMaxDevices];
};

/* ---- device command channel ------------------------------------------- */

struct CommandRequest {
    uint32_t moduleId;
    uint32_t commandId;
    uint32_t flag;
    uint32_t hasOptions;  // the Op forms
    uint32_t option0;
    uint32_t option1;
    uint32_t timeoutMs;  // [ms]
    uint32_t hasVersion;
    uint16_t version[4];  // major, minor, revision, fix
    uint32_t in1Size, in2Size, out1Size, out2Size;  // [bytes]
    uint32_t dbl;         // 1 for the two-block forms
};

struct CommandAnswer {
    int32_t result;
};

/* The in area follows the header at kChannelHeaderBytes (in1 then in2), the
 * out area follows the in area (out1 then out2). */
struct ChannelHeader {
    uint32_t magic;
    uint32_t layoutVersion;
    uint64_t instance;  // engine run that made the channel
    int32_t deviceId;
    uint32_t generation;
    uint32_t inCapacity;   // [bytes]
    uint32_t outCapacity;  // [bytes]
    alignas(64) std::atomic<uint32_t> reqSeq;          // bumped by the client; engine sleeps on it
    std::atomic<uint32_t> engineSleeping;              // the service thread sleeps
    std::atomic<uint32_t> closed;                      // the engine dropped the device
    alignas(64) std::atomic<uint32_t> ansSeq;          // = reqSeq once answered; client sleeps on it
    std::atomic<uint32_t> clientSleeping;
    alignas(64) CommandRequest request;
    alignas(64) CommandAnswer answer;
};
static_assert(sizeof(ChannelHeader) <= kChannelHeaderBytes, "channel header too large");

inline uint8_t* channelInArea(void* base) {
    return static_cast<uint8_t*>(base) + kChannelHeaderBytes;
}
inline uint8_t* channelOutArea(void* base) { return channelInArea(base) + kChannelInBytes; }

/* ---- status images ------------------------------------------------------- */

struct ImageHeader {
    uint32_t magic;
    uint32_t layoutVersion;
    uint64_t instance;
    uint32_t moduleId;
    uint32_t index;
    uint32_t size;               // [bytes] of image data at kImageDataOffset
    std::atomic<uint32_t> live;  // cleared when the engine withdraws the image
};
static_assert(sizeof(ImageHeader) <= kImageDataOffset, "image header too large");

/* ---- named mutexes ------------------------------------------------------ */

struct NamedMutexBlock {
    std::atomic<uint32_t> initState;  // 0 fresh, 1 being initialised, 2 ready
    uint32_t magic;
    alignas(16) pthread_mutex_t mutex;  // robust, process-shared, recursive
};

/* ---- names --------------------------------------------------------------- */

/* [A-Za-z0-9_.-]{1,64} */
bool validNamespace(std::string_view ns);
/* The namespace this process talks to: ZYRA_ENGINE_NAMESPACE, or u<uid> when
 * unset or empty. Nothing when the variable holds an invalid name. */
std::optional<std::string> currentNamespace();

std::string controlBlockName(const std::string& ns);
std::string channelName(const std::string& ns, int32_t deviceId);
std::string imageName(const std::string& ns, uint32_t moduleId, uint32_t index);
/* "/NAME@NS", or "" when name is not a valid region name: printable ASCII
 * without '/' or '@', 1..200 characters, not the engine's own name, and the
 * whole object name fits NAME_MAX. */
std::string regionObjectName(const std::string& name, const std::string& ns);

/* UTF-16 (0-terminated, at most maxUnits units before the 0) to UTF-8.
 * False on a missing terminator within maxUnits or a broken surrogate pair. */
bool utf16ToUtf8(const char16_t* text, size_t maxUnits, std::string* out);
/* Same, never failing: broken units become '?', the text is cut at maxUnits. */
std::string utf16ToUtf8Lossy(const char16_t* text, size_t maxUnits);
/* True when text equals the ASCII string ascii. */
bool utf16Equals(const char16_t* text, const char* ascii);

}  // namespace zyra::transport

#endif

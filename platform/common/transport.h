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
#include <thread>

namespace zyra::transport {

constexpr char kEngineName[] = "ZYRAEngine";
constexpr char kNamespaceVariable[] = "ZYRA_ENGINE_NAMESPACE";

constexpr uint32_t kControlMagic = 0x4152595Au;  // "ZYRA"
constexpr uint32_t kChannelMagic = 0x4E48435Au;  // "ZCHN"
constexpr uint32_t kImageMagic = 0x474D495Au;    // "ZIMG"
constexpr uint32_t kMutexMagic = 0x58544D5Au;    // "ZMTX"
// 4: the region table grew from 32 to kMaxRegions entries.
constexpr uint32_t kLayoutVersion = 5;

constexpr uint32_t kMaxDevices = 256;
constexpr uint32_t kMaxImages = 128;
/* Named regions of one engine. What the modules need at most:
 *    256  cyclic buffer: 2 per axis (128 axes)
 *     32  memory logs: info and log-module data of each of 16 channels
 *   1024  memory logs: one data region per module (64) and channel (16)
 *   1312  together; the rest (224) is for the modules' own regions (core
 *         motion's acyclic status, user memory, compensation tables, ...).
 * An entry is 208 bytes, so the table adds 312 KiB to the control block. */
constexpr uint32_t kMaxRegions = 1536;
constexpr uint32_t kMaxStatusChannelsPerDevice = 64;
constexpr size_t kMaxNamespaceLength = 64;
constexpr size_t kMaxRegionNameLength = 200;
constexpr size_t kDeviceNameChars = 64;  // UTF-16 units, with the terminating 0

/* Captured standard output of the engine [UTF-16 units]: the ring in the
 * control block, and the bulk answer area that hands it to a client. */
constexpr uint32_t kStdOutUnits = 65536;
constexpr uint32_t kControlBulkBytes = kStdOutUnits * 2;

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
    CreateDevice = 1,     // args[0] type; name (the engine's); client identity
                          // -> deviceId, generation
    CloseDevice = 2,      // deviceId, generation
    RequestStatus = 3,    // args: module, index, size, period -> channelId, imageSize
    FreeStatus = 4,       // args[0] channelId
    SetStatusPeriod = 5,  // args: channelId, period
    // Device settings: the device is the one of deviceId/generation.
    SetDeviceName = 6,      // name (0-terminated within kDeviceNameChars)
    SetDeviceProperty = 7,  // args: property, value
    SetWatchdog = 8,        // args: target deviceId, watchdog [ms] (0: off)
    ResetWatchdog = 9,      // re-arms the watchdog of the device
    SetWaitEvent = 10,      // args[0] error code
    ResetWaitEvent = 11,
    SetAutoQuit = 12,       // args[0] 0/1, engine-wide
    // Captured standard output; no device needed.
    TakeStdOut = 13,    // args[0] at most this many UTF-16 units -> bulk, bulkBytes
    ClearStdOut = 14,   // drops what is captured
    ReleaseStdOut = 15, // drops it and captures no more (for this engine run)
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
    uint32_t bulkBytes;  // [bytes] the engine put into ControlBlock::bulk
};

/* One device as the engine keeps it. Written by the engine only; clients
 * read it. A reader takes a field as valid while live is 1 and generation is
 * the one it knows, checked again after the read. The name is rewritten under
 * nameSeq (odd while the engine writes it); readers retry until they see the
 * same even value before and after their copy.
 *
 * The wait event is a manual-reset event: waitEventSet is 1 from a set until
 * a reset (a wait that succeeds does not clear it), and is the futex word
 * waiters sleep on; the engine wakes them all when it sets the event. */
struct alignas(64) DeviceRecord {
    std::atomic<uint32_t> live;        // 1 while the device exists
    std::atomic<uint32_t> generation;  // bumped at each creation in this slot
    int32_t id;
    std::atomic<int32_t> type;
    int32_t clientPid;
    uint32_t reserved0;
    uint64_t clientStartTime;  // [clock ticks since boot]
    std::atomic<uint32_t> nameSeq;
    char16_t name[kDeviceNameChars];  // 0-terminated
    std::atomic<uint32_t> watchdogMs;     // 0: off
    std::atomic<uint32_t> watchdogCount;  // expiries since the device was created
    std::atomic<uint32_t> interruptId;    // property 0 (the byte as given)
    std::atomic<int32_t> waitEventCode;   // stored before waitEventSet
    alignas(64) std::atomic<uint32_t> waitEventSet;  // futex word, 0/1
    int32_t deterMode;
    uint32_t statusChannels;  // live status channels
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
    std::atomic<uint32_t> autoQuit;         // quit when the last device closes
    alignas(64) std::atomic<uint64_t> cycleCounter;

    // Control channel: one request at a time, clients serialised by ctrlMutex.
    alignas(64) pthread_mutex_t ctrlMutex;  // robust, process-shared
    alignas(64) std::atomic<uint32_t> ctrlReqSeq;  // futex word, engine sleeps on it
    alignas(64) std::atomic<uint32_t> ctrlAnsSeq;  // futex word, clients sleep on it
    alignas(64) ControlRequest request;
    alignas(64) ControlAnswer answer;
    // The larger answers of the control channel (captured output); read by
    // the client that asked while it still holds ctrlMutex.
    alignas(64) uint8_t bulk[kControlBulkBytes];

    ImageEntry images[kMaxImages];
    RegionEntry regions[kMaxRegions];
    DeviceRecord devices[kMaxDevices];

    // Captured standard output: UTF-16 units, oldest first from the engine's
    // read position. The ring and its positions are the engine's alone (a
    // client takes text through ControlOp::TakeStdOut); stdOutUnits is what
    // waits, for clients to read.
    alignas(64) std::atomic<uint32_t> stdOutCapturing;  // 0 once released
    std::atomic<uint32_t> stdOutUnits;
    char16_t stdOutRing[kStdOutUnits];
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
    uint32_t timed;       // 1 while the client keeps statistics: the engine times the command
};

struct CommandAnswer {
    int32_t result;
    uint32_t rtTimeUs;    // [us] from pick-up of the request to its answer
    uint32_t procTimeUs;  // [us] inside the module handler
    uint32_t handled;     // 1 when a module handler ran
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
    // The client gave up the request of this sequence number (an interrupted
    // wait): a handler that sleeps or waits for it stops early.
    std::atomic<uint32_t> cancelSeq;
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

/* initState: 0 fresh, kMutexReady ready, any other value the pid of the
 * process that initialises it. An opener that finds the claimant dead claims
 * it in its place, so a client killed half-way through leaves no name that
 * every later opener waits on in vain. */
constexpr uint32_t kMutexReady = 0xFFFFFFFFu;

struct NamedMutexBlock {
    std::atomic<uint32_t> initState;  // 0, kMutexReady, or the claimant's pid
    uint32_t magic;
    alignas(16) pthread_mutex_t mutex;  // robust, process-shared, recursive
};

/* ---- device names in the device table ------------------------------------ */

/* The engine (one writer) stores name, units long (< kDeviceNameChars), and
 * zeroes the rest of the field. */
inline void storeDeviceName(DeviceRecord& record, const char16_t* name, size_t units) {
    uint32_t seq = record.nameSeq.load(std::memory_order_relaxed);
    record.nameSeq.store(seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (size_t i = 0; i < kDeviceNameChars; ++i) {
        char16_t unit = (i < units && i + 1 < kDeviceNameChars) ? name[i] : u'\0';
        __atomic_store_n(&record.name[i], unit, __ATOMIC_RELAXED);
    }
    record.nameSeq.store(seq + 2, std::memory_order_release);
}

/* A reader's copy of the name field (kDeviceNameChars units, the last always
 * 0). Consistent unless the engine died in the middle of a write: the reader
 * gives up after a bounded number of tries rather than hang on it. */
inline void loadDeviceName(const DeviceRecord& record, char16_t* out) {
    for (int attempt = 0; attempt < 10000; ++attempt) {
        uint32_t before = record.nameSeq.load(std::memory_order_acquire);
        for (size_t i = 0; i < kDeviceNameChars; ++i) {
            out[i] = __atomic_load_n(&record.name[i], __ATOMIC_RELAXED);
        }
        std::atomic_thread_fence(std::memory_order_acquire);
        uint32_t after = record.nameSeq.load(std::memory_order_relaxed);
        if (before == after && (before & 1u) == 0) break;
        std::this_thread::yield();
    }
    out[kDeviceNameChars - 1] = u'\0';
}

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

/*
 * Result codes that the device library and the engine answer.
 *
 * 0 is success. The 256-342 block belongs to the device library (transport,
 * handles, channels); 1280-1286 are the engine's own answers, and the
 * 1555/1578 pair is what engine modules answer for a record of the wrong
 * shape.
 */
#ifndef ZYRA_PLATFORM_COMMON_RESULT_CODES_H
#define ZYRA_PLATFORM_COMMON_RESULT_CODES_H

#include <cstdint>

namespace zyra::rc {

constexpr int32_t kOk = 0;

// The operating system refused: spawn failed, no usable CPU in the mask.
constexpr int32_t kStartFailed = 256;
// StartProcess: no path given.
constexpr int32_t kStartNull = 257;
// StartProcess: an engine of this namespace already runs.
constexpr int32_t kAlreadyRunning = 258;
// RtWaitForSingleObject: the mutex was not obtained in time.
constexpr int32_t kWaitTimeout = 258;
constexpr int32_t kOutOfMemory = 262;
// No engine in this namespace, the engine died, or it dropped the device.
constexpr int32_t kNoEngine = 263;
// The control channel lock could not be taken in time.
constexpr int32_t kControlLockFailed = 264;
// The command could not be executed (the handler failed).
constexpr int32_t kCommandFailed = 269;
// A command (or control request) got no answer in time.
constexpr int32_t kCommandTimeout = 270;
// Status channel refused: image not published, or its size differs.
constexpr int32_t kChannelRequestFailed = 277;
// A table (devices, status channels) is full.
constexpr int32_t kTableFull = 278;
constexpr int32_t kFreeChannelFailed = 279;
constexpr int32_t kCloseDeviceFailed = 281;
// The channel id is live but its image mapping is gone (engine restarted).
constexpr int32_t kChannelMappingGone = 282;
// The channel id is not a live channel of this device.
constexpr int32_t kNoSuchChannel = 283;
// Unknown, closed or foreign device handle.
constexpr int32_t kInvalidHandle = 301;
// No module handler registered under this module id.
constexpr int32_t kUnknownModule = 302;
constexpr int32_t kInvalidDeterMode = 303;
// The engine (or this build of the library) does not serve this function.
constexpr int32_t kNotSupported = 304;
// A null pointer where a value (or a record of non-zero size) is needed.
constexpr int32_t kNullPointer = 317;
// An invalid argument, e.g. an unknown Rt handle.
constexpr int32_t kInvalidArgument = 318;
// The in records do not fit the channel's in area.
constexpr int32_t kInTooLarge = 320;
// The lock is unusable (not the owner, not recoverable).
constexpr int32_t kLockFailed = 326;
// The out records do not fit the channel's out area.
constexpr int32_t kOutTooLarge = 329;
// A wait for a device wait event ended without the event set.
constexpr int32_t kWaitEventTimeout = 330;

// The engine's answers.
// The device id names no device of the engine (clients show it as "device
// not in use").
constexpr int32_t kDeviceNotInUse = 1283;

// Engine module answers.
constexpr int32_t kWrongInSize = 1555;  // the in record does not have the size of its command
constexpr int32_t kOutTooSmall = 1578;  // the out record is smaller than the answer

}  // namespace zyra::rc

#endif

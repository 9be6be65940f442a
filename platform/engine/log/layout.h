/*
 * Byte layout of the records module 11 decodes and answers. The engine's own
 * constants: the client keeps its own copy.
 */
#ifndef ZYRA_PLATFORM_ENGINE_LOG_LAYOUT_H
#define ZYRA_PLATFORM_ENGINE_LOG_LAYOUT_H

#include <cstdint>

namespace zyra::engine::logs::layout {

constexpr uint32_t kChannels = 16;
constexpr uint32_t kChannelSize = 4;  // u32 channel
constexpr uint32_t kVersionAnswerSize = 16;
constexpr uint32_t kPathUnits = 260;  // UTF-16 units of a path field, the 0 included

// SetLog (1), 824 bytes.
constexpr uint32_t kSetLogSize = 824;
constexpr uint32_t kSlCount = 4, kSlAxes = 6, kSlOptionBits = 268, kSlPath = 276;
constexpr uint32_t kSlTriggerOnCommandChange = 796, kSlTriggerOnEvent = 797;
constexpr uint32_t kSlTriggerEventId = 800;

// I/O and user-memory logs (2 .. 5): sizes only, their modules read them.
constexpr uint32_t kIoLogSize = 24568, kMLogSize = 18008, kMLogFormatSize = 1208;

// Set log input (18): 16-byte header, then the module's input data.
constexpr uint32_t kInputHeaderSize = 16;
constexpr uint32_t kIhChannel = 0, kIhModule = 4, kIhSize = 8, kIhType = 12;
constexpr uint32_t kMaxInputData = 32768;

// SetLogHeader (23): channel, 4096 bytes of text.
constexpr uint32_t kHeaderTextSize = 4096;
constexpr uint32_t kHeaderRecordSize = kChannelSize + kHeaderTextSize;

// Channel options (24 after the channel, 25 answer), 40 bytes.
constexpr uint32_t kOptionsSize = 40;
constexpr uint32_t kOpMaxFileSize = 0, kOpMaxFileCount = 4, kOpSamplingTime = 8;
constexpr uint32_t kOpRotate = 12, kOpStopOnOverflow = 13, kOpSamplingPeriod = 16;
constexpr uint32_t kOpPrecision = 20, kOpDelimInLastCol = 24, kOpDelimiter = 25;
constexpr uint32_t kOpDelimiterSize = 8;
constexpr uint32_t kOpTriggerOnCondition = 33, kOpTriggerOnEvent = 34, kOpTriggerEventId = 36;
constexpr uint32_t kMaxPrecision = 20;

// File path (26 after the channel, 27 answer): dir[260], name[260], UTF-16.
constexpr uint32_t kFilePathSize = 4 * kPathUnits;

// Status answer (22), 72 bytes.
constexpr uint32_t kStatusSize = 72;
constexpr uint32_t kStState = 0, kStOpened = 8, kStToCollect = 12, kStCollected = 16;
constexpr uint32_t kStMsToCollect = 24, kStMsCollected = 32, kStPeriod = 40;
constexpr uint32_t kStFileCount = 48, kStWrittenSize = 52, kStWritten = 56, kStMsWritten = 64;

// Module 10's log input data (272 bytes) as a source reads it.
constexpr uint32_t kMotionInputSize = 272;
constexpr uint32_t kMiCount = 0, kMiAxes = 2, kMiOptions = 264;
// Module 11's own input: u32 type (0 cycle counter, 1 time).
constexpr uint32_t kLogInputSize = 4;

}  // namespace zyra::engine::logs::layout

#endif

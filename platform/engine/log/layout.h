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

// Module 14's log input data (24564 bytes): the bit masks (engine-filled),
// address and format lists, present bytes.
constexpr uint32_t kIoInputSize = 24564;
constexpr uint32_t kIoImageBytes = 8000;  // per direction
constexpr uint32_t kIoInMask = 0, kIoOutMask = 8000;
constexpr uint32_t kIoInAddrCount = 16000, kIoOutAddrCount = 16004;
constexpr uint32_t kIoInAddr = 16008, kIoOutAddr = 19080;
constexpr uint32_t kIoInFmtCount = 22152, kIoOutFmtCount = 22156;
constexpr uint32_t kIoInFmt = 22160, kIoOutFmt = 23360;
constexpr uint32_t kIoAddrPresent = 24560, kIoFmtPresent = 24561;
constexpr uint32_t kIoMaxAddresses = 256;
// Module 18's log input data (26712 bytes): mask length, the user-memory
// byte of each masked byte (the engine's area), the mask (all three
// engine-filled), address and format lists.
constexpr uint32_t kUmInputSize = 26712;
constexpr uint32_t kUmMaskLength = 0, kUmBytes = 4, kUmMask = 6004, kUmMaskBytes = 1500;
constexpr uint32_t kUmAddrCount = 7504, kUmAddr = 7508;
constexpr uint32_t kUmFmtCount = 25508, kUmFmt = 25512;
constexpr uint32_t kUmMaxAddresses = 1500;
constexpr uint32_t kUserMemoryBytes = 2539520;
// Address entries {i32 byte, i32 bit, i32 size} and format entries {i32
// byte, i16 bit, 2 zero bytes, i32 type}, 12 bytes each.
constexpr uint32_t kEntrySize = 12;
constexpr uint32_t kMaxFormats = 100;

}  // namespace zyra::engine::logs::layout

#endif

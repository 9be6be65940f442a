// Wire records of module 11 (little-endian, zero where not written): offsets
// and sizes from the module's command table, and the writers and readers of
// the records that more than one operation sends or reads.
#ifndef ZYRA_API_LOG_LOGWIRE_H
#define ZYRA_API_LOG_LOGWIRE_H

#include <cstdint>

#include "Wire.h"
#include "zyraApi/Log.h"

namespace zyraApi::log {

constexpr uint32_t kChannelSize = 4;        // u32 channel: commands 19, 20, 21, 22, 25, 27
constexpr uint32_t kVersionAnswerSize = 16; // i32 major, minor, revision, fix
constexpr uint32_t kPathUnits = 260;        // wchar path fields

// SetLog (command 1), 824 bytes.
constexpr uint32_t kSetLogSize = 824;
constexpr uint32_t kSlCount = 4, kSlAxes = 6, kSlOptionBits = 268, kSlPath = 276;
constexpr uint32_t kSlTriggerOnCommandChange = 796, kSlTriggerOnEvent = 797;
constexpr uint32_t kSlTriggerEventId = 800;
constexpr uint32_t kSlArg9 = 804, kSlArg3 = 808, kSlArg4 = 812, kSlArg8 = 816, kSlArg7 = 820;

// I/O log input data (24564 bytes) behind the channel of commands 2 and 3.
constexpr uint32_t kIoLogDataSize = 24564;
constexpr uint32_t kIoLogSize = kChannelSize + kIoLogDataSize;
constexpr uint32_t kIoLogAddresses = 256;
constexpr uint32_t kIoInMask = 0, kIoOutMask = 8000;
constexpr uint32_t kIoInAddrCount = 16000, kIoOutAddrCount = 16004;
constexpr uint32_t kIoInAddr = 16008, kIoOutAddr = 19080;
constexpr uint32_t kIoInFmtCount = 22152, kIoOutFmtCount = 22156;
constexpr uint32_t kIoInFmt = 22160, kIoOutFmt = 23360;
constexpr uint32_t kIoAddrPresent = 24560, kIoFmtPresent = 24561;

constexpr uint32_t kLogFormats = 100;        // format entries of I/O and user memory
constexpr uint32_t kMLogAddresses = 1500;
constexpr uint32_t kMLogSize = 18008;        // channel, u32 count, 1500 x 12
constexpr uint32_t kMLogFormatSize = 1208;   // channel, u32 count, 100 x 12

constexpr uint32_t kLogDataSize = 32768;     // largest log input data
constexpr uint32_t kLogInputHeaderSize = 16; // command 18: channel, module, size, log type

constexpr uint32_t kHeaderTextSize = 4096;
constexpr uint32_t kHeaderRecordSize = kChannelSize + kHeaderTextSize;
constexpr uint32_t kHeaderLines = 2048;

// LogChannelOptions, 40 bytes.
constexpr uint32_t kOptionsSize = 40;
constexpr uint32_t kOpMaxFileSize = 0, kOpMaxFileCount = 4, kOpSamplingTime = 8;
constexpr uint32_t kOpRotate = 12, kOpStopOnOverflow = 13, kOpSamplingPeriod = 16;
constexpr uint32_t kOpPrecision = 20, kOpDelimInLastCol = 24, kOpDelimiter = 25;
constexpr uint32_t kOpTriggerOnCondition = 33, kOpTriggerOnEvent = 34, kOpTriggerEventId = 36;

constexpr uint32_t kFilePathRecordSize = kChannelSize + 4 * kPathUnits;  // 1044

// Answer of command 22, 72 bytes.
constexpr uint32_t kStatusAnswerSize = 72;

// One format entry (12 bytes): i32 byte, i16 bit, 2 bytes zero, i32 type
// (a type that is no FormatType member goes out as 0).
void PutFormat(wire::Record& r, size_t at, int32_t byte, int32_t bit, FormatType::T type);
// The address part (count and entries) of the I/O log input data at `base`,
// and its present byte.
void PutIoAddresses(wire::Record& r, size_t base, const IOAddress* in, uint32_t inCount,
                    const IOAddress* out, uint32_t outCount);
void PutIoFormats(wire::Record& r, size_t base, const IOLogFormat* in, uint32_t inCount,
                  const IOLogFormat* out, uint32_t outCount);
// The 4096-byte header text (zeroed by the caller): each line and "\n" while
// they fit in 4095 bytes, at most 2048 lines, up to a null line.
void PutHeaderText(uint8_t* text, const char* const* lines, uint32_t count);
void PutOptions(wire::Record& r, size_t at, const LogChannelOptions& options);
void GetOptions(const wire::Record& r, size_t at, LogChannelOptions* options);
void DecodeDetailStatus(const wire::Record& answer, DetailLogStatus* status);
// The summary of a detail status (Waiting and Running: Running; Pause, Stop
// and unknown states: Idle).
LogStatus SummaryOf(const DetailLogStatus& detail);

}  // namespace zyraApi::log

#endif

// Module 14 in logs: the 24564-byte I/O log input data and the packed bits
// of a 16000-byte memory-log sample.
#include "zyraApi/IoLogIO.h"

#include "LogBits.h"
#include "Wire.h"

namespace zyraApi {

namespace {

// IoLogInput turns its I/O address and format tables into one fixed record and back, and
// IoLogOutput uses that record's two 8000-byte mask images to pick bits out of a memory-log
// sample. GetInputData writes the four counts, the 12-byte entries and two presence bytes, and
// leaves the mask images at offsets 0 and 8000 as the caller's buffer holds them. SetInputData
// reads the counts and entries back and ignores the presence bytes. SetLogOutput packs the in-mask
// against the sample's first half and the out-mask against its second half, one row per output
// index.
constexpr int32_t kIoModuleId = 14;
constexpr uint32_t kImageBytes = 8000;  // per direction
constexpr uint32_t kInMask = 0, kOutMask = 8000;
constexpr uint32_t kInAddrCount = 16000, kOutAddrCount = 16004;
// The address tables are 3072 bytes apart, room for 256 entries of 12 bytes each; the format
// tables at 22160 and 23360 are 1200 bytes apart, room for 100 entries each.
constexpr uint32_t kInAddr = 16008, kOutAddr = 19080;
constexpr uint32_t kInFmtCount = 22152, kOutFmtCount = 22156;
constexpr uint32_t kInFmt = 22160, kOutFmt = 23360;
constexpr uint32_t kAddrPresent = 24560, kFmtPresent = 24561;
constexpr uint32_t kEntry = 12;  // address and format entries

// A type that is no FormatType member goes out as 0 and comes back as Char.
uint32_t FormatOut(FormatType::T type) {
    int32_t v = static_cast<int32_t>(type);
    return v >= FormatType::Char && v <= FormatType::Double ? static_cast<uint32_t>(v) : 0;
}
FormatType::T FormatIn(uint32_t v) {
    return v <= FormatType::Double ? static_cast<FormatType::T>(v) : FormatType::Char;
}

void PutAddresses(uint8_t* at, const IOAddress* entries, uint32_t count) {
    // Entry i starts 12 * i bytes in, with byte, bit and size as little-endian i32 at +0, +4 and
    // +8; GetAddresses reads the same layout back.
    for (uint32_t i = 0; i < count; ++i, at += kEntry) {
        wire::StoreLE<int32_t>(at, entries[i].byte);
        wire::StoreLE<int32_t>(at + 4, entries[i].bit);
        wire::StoreLE<int32_t>(at + 8, entries[i].size);
    }
}

void GetAddresses(const uint8_t* at, IOAddress* entries, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i, at += kEntry)
        entries[i] = {wire::LoadLE<int32_t>(at), wire::LoadLE<int32_t>(at + 4),
                      wire::LoadLE<int32_t>(at + 8)};
}

// Format entry: i32 byte, i16 bit, 2 bytes zero, i32 type.
void PutFormats(uint8_t* at, const IOLogFormat* entries, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i, at += kEntry) {
        wire::StoreLE<int32_t>(at, entries[i].byte);
        // Only the low 16 bits of the bit number are stored, and bytes 6 and 7 of the entry are
        // not written here.
        wire::StoreLE<int16_t>(at + 4, static_cast<int16_t>(entries[i].bit));
        wire::StoreLE<uint32_t>(at + 8, FormatOut(entries[i].ioFormatType));
    }
}

void GetFormats(const uint8_t* at, IOLogFormat* entries, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i, at += kEntry) {
        entries[i].byte = wire::LoadLE<int32_t>(at);
        entries[i].bit = wire::LoadLE<int16_t>(at + 4);
        entries[i].ioFormatType = FormatIn(wire::LoadLE<uint32_t>(at + 8));
    }
}

}  // namespace

int32_t IoLogInput::GetModuleId() { return kIoModuleId; }

int32_t IoLogInput::GetInputData(uint8_t* data, uint32_t size, uint32_t* dataSize) {
    if (!data || !dataSize) return ErrorCode::ArgumentIsNull;
    if (size < kInputDataSize) return ErrorCode::ArgumentOutOfRange;
    constexpr uint32_t kAddresses = constants::maxIoLogAddressSize;
    constexpr uint32_t kFormats = constants::maxIoLogFormatSize;
    // Address counts over the limit give IOAddressOutOfRange while format counts give
    // ArgumentOutOfRange, so the error code tells the two apart.
    if (inputSize > kAddresses || outputSize > kAddresses) return ErrorCode::IOAddressOutOfRange;
    if (inputIOFormatCount > kFormats || outputIOFormatCount > kFormats)
        return ErrorCode::ArgumentOutOfRange;
    // Counts and tables for both directions are written only when either count is non-zero; with
    // both zero, the count fields keep what the buffer held and only the presence byte records 0.
    const bool addresses = inputSize != 0 || outputSize != 0;
    if (addresses) {
        wire::StoreLE<uint32_t>(data + kInAddrCount, inputSize);
        wire::StoreLE<uint32_t>(data + kOutAddrCount, outputSize);
        PutAddresses(data + kInAddr, inputIOAddress, inputSize);
        PutAddresses(data + kOutAddr, outputIOAddress, outputSize);
    }
    data[kAddrPresent] = addresses ? 1 : 0;
    const bool formats = inputIOFormatCount != 0 || outputIOFormatCount != 0;
    if (formats) {
        wire::StoreLE<uint32_t>(data + kInFmtCount, inputIOFormatCount);
        wire::StoreLE<uint32_t>(data + kOutFmtCount, outputIOFormatCount);
        PutFormats(data + kInFmt, inputIOLogFormat, inputIOFormatCount);
        PutFormats(data + kOutFmt, outputIOLogFormat, outputIOFormatCount);
    }
    data[kFmtPresent] = formats ? 1 : 0;
    *dataSize = kInputDataSize;
    return 0;
}

int32_t IoLogInput::SetInputData(int32_t moduleId, const uint8_t* data, uint32_t dataSize) {
    if (!data) return ErrorCode::ArgumentIsNull;
    // The module id must be 14 and the size exactly the input size, so a record from another
    // module or a cut-short one is refused.
    if (moduleId != kIoModuleId || dataSize != kInputDataSize) return ErrorCode::ArgumentOutOfRange;
    const uint32_t in = wire::LoadLE<uint32_t>(data + kInAddrCount);
    const uint32_t out = wire::LoadLE<uint32_t>(data + kOutAddrCount);
    const uint32_t inFmt = wire::LoadLE<uint32_t>(data + kInFmtCount);
    const uint32_t outFmt = wire::LoadLE<uint32_t>(data + kOutFmtCount);
    // Every count is checked before anything changes.
    if (in > constants::maxIoLogAddressSize || out > constants::maxIoLogAddressSize ||
        inFmt > constants::maxIoLogFormatSize || outFmt > constants::maxIoLogFormatSize)
        return ErrorCode::ArgumentOutOfRange;
    // The counts are set before the entries are read, and entries past each new count keep their
    // earlier values.
    inputSize = in;
    outputSize = out;
    inputIOFormatCount = inFmt;
    outputIOFormatCount = outFmt;
    GetAddresses(data + kInAddr, inputIOAddress, in);
    GetAddresses(data + kOutAddr, outputIOAddress, out);
    GetFormats(data + kInFmt, inputIOLogFormat, inFmt);
    GetFormats(data + kOutFmt, outputIOLogFormat, outFmt);
    return 0;
}

int32_t IoLogOutput::GetModuleId() { return kIoModuleId; }

int32_t IoLogOutput::SetLogOutput(int32_t moduleId, const uint8_t* inputData,
                                  uint32_t inputDataSize, const uint8_t* dataRegion,
                                  uint32_t sampleSize, uint32_t sampleIndex, uint32_t outputIndex) {
    if (!inputData || !dataRegion) return ErrorCode::ArgumentIsNull;
    if (moduleId != kIoModuleId || inputDataSize != IoLogInput::kInputDataSize ||
        sampleSize != kSampleSize || sampleIndex >= kLogSampleSlots ||
        outputIndex >= constants::maxLogOutputDataSize)
        return ErrorCode::ArgumentOutOfRange;
    // The offset is computed in size_t so the product cannot wrap in 32 bits; sample i begins
    // kSampleSize * i bytes into the region.
    const uint8_t* sample = dataRegion + size_t{kSampleSize} * sampleIndex;
    // Example: mask byte 0 = 0x05 and sample byte 0 = 0x04 select bits 0 and 2. Bit 0 is clear and
    // bit 2 is set, so the row's first byte becomes 0x02.
    logbits::Pack(inputData + kInMask, sample, kImageBytes, input[outputIndex],
                  constants::maxLogOutputIoInputByteSize);
    logbits::Pack(inputData + kOutMask, sample + kImageBytes, kImageBytes, output[outputIndex],
                  constants::maxLogOutputIoOutputByteSize);
    return 0;
}

}  // namespace zyraApi

// Module 18 in logs: the 26712-byte user-memory log input data and the packed
// bits of a 2400-byte memory-log sample.
#include "zyraApi/UserMemoryLogIO.h"

#include "LogBits.h"
#include "Wire.h"

namespace zyraApi {

namespace {

constexpr int32_t kUserMemoryModuleId = 18;
// Offsets inside the kInputDataSize block. The mask length (u32) sits at 0 and the 1500-byte mask
// at 6004.
constexpr uint32_t kMaskLength = 0;  // u32 L, engine-filled
constexpr uint32_t kMask = 6004;     // u8[1500], engine-filled
constexpr uint32_t kMaskBytes = 1500;
// The address count sits at 7504 and its entries start at 7508, kEntry bytes apart. For example,
// entry 2 starts at 7508 + 24 = 7532.
constexpr uint32_t kAddrCount = 7504, kAddr = 7508;
// The format count sits at 25508 and its entries start at 25512, kEntry bytes apart.
constexpr uint32_t kFmtCount = 25508, kFmt = 25512;
// An address entry is byte, bit and size as three int32. A format entry is byte as int32 at 0, bit
// as int16 at 4 and format type as u32 at 8.
constexpr uint32_t kEntry = 12;

// A type outside Char..Double is written as 0.
uint32_t FormatOut(FormatType::T type) {
    int32_t v = static_cast<int32_t>(type);
    return v >= FormatType::Char && v <= FormatType::Double ? static_cast<uint32_t>(v) : 0;
}
FormatType::T FormatIn(uint32_t v) {
    // Any stored value above Double reads back as Char.
    return v <= FormatType::Double ? static_cast<FormatType::T>(v) : FormatType::Char;
}

}  // namespace

int32_t UserMemoryLogInput::GetModuleId() { return kUserMemoryModuleId; }

int32_t UserMemoryLogInput::GetInputData(uint8_t* data, uint32_t size, uint32_t* dataSize) {
    if (!data || !dataSize) return ErrorCode::ArgumentIsNull;
    // Both counts are checked before anything is written, so a refused call leaves data untouched.
    if (size < kInputDataSize || mAddressSize > constants::maxUserMemoryLogAddressSize ||
        mFormatCount > constants::maxUserMemoryLogFormatSize)
        return ErrorCode::ArgumentOutOfRange;
    // Only the counts and entries are written here; the mask length and mask at offsets 0 and 6004
    // stay as they are in data.
    wire::StoreLE<uint32_t>(data + kAddrCount, mAddressSize);
    for (uint32_t i = 0; i < mAddressSize; ++i) {
        uint8_t* at = data + kAddr + kEntry * i;
        wire::StoreLE<int32_t>(at, mAddress[i].byte);
        wire::StoreLE<int32_t>(at + 4, mAddress[i].bit);
        wire::StoreLE<int32_t>(at + 8, mAddress[i].size);
    }
    wire::StoreLE<uint32_t>(data + kFmtCount, mFormatCount);
    for (uint32_t i = 0; i < mFormatCount; ++i) {
        uint8_t* at = data + kFmt + kEntry * i;
        wire::StoreLE<int32_t>(at, mLogFormat[i].byte);
        // The bit is narrowed to int16, so a bit outside the int16 range does not survive a round
        // trip.
        wire::StoreLE<int16_t>(at + 4, static_cast<int16_t>(mLogFormat[i].bit));
        wire::StoreLE<uint32_t>(at + 8, FormatOut(mLogFormat[i].mFormatType));
    }
    *dataSize = kInputDataSize;
    return 0;
}

int32_t UserMemoryLogInput::SetInputData(int32_t moduleId, const uint8_t* data,
                                         uint32_t dataSize) {
    if (!data) return ErrorCode::ArgumentIsNull;
    if (moduleId != kUserMemoryModuleId || dataSize != kInputDataSize)
        return ErrorCode::ArgumentOutOfRange;
    const uint32_t count = wire::LoadLE<uint32_t>(data + kAddrCount);
    const uint32_t formats = wire::LoadLE<uint32_t>(data + kFmtCount);
    // The counts are checked before any member changes, so a refused block leaves the object as it
    // was.
    if (count > constants::maxUserMemoryLogAddressSize ||
        formats > constants::maxUserMemoryLogFormatSize)
        return ErrorCode::ArgumentOutOfRange;
    mAddressSize = count;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* at = data + kAddr + kEntry * i;
        mAddress[i] = {wire::LoadLE<int32_t>(at), wire::LoadLE<int32_t>(at + 4),
                       wire::LoadLE<int32_t>(at + 8)};
    }
    mFormatCount = formats;
    for (uint32_t i = 0; i < formats; ++i) {
        const uint8_t* at = data + kFmt + kEntry * i;
        mLogFormat[i].byte = wire::LoadLE<int32_t>(at);
        mLogFormat[i].bit = wire::LoadLE<int16_t>(at + 4);
        mLogFormat[i].mFormatType = FormatIn(wire::LoadLE<uint32_t>(at + 8));
    }
    return 0;
}

int32_t UserMemoryLogOutput::GetModuleId() { return kUserMemoryModuleId; }

int32_t UserMemoryLogOutput::SetLogOutput(int32_t moduleId, const uint8_t* inputData,
                                          uint32_t inputDataSize, const uint8_t* dataRegion,
                                          uint32_t sampleSize, uint32_t sampleIndex,
                                          uint32_t outputIndex) {
    if (!inputData || !dataRegion) return ErrorCode::ArgumentIsNull;
    // The checks on sampleIndex and outputIndex keep the sample read from dataRegion and the
    // data[outputIndex] write within their slots.
    if (moduleId != kUserMemoryModuleId || inputDataSize != UserMemoryLogInput::kInputDataSize ||
        sampleSize != kSampleSize || sampleIndex >= kLogSampleSlots ||
        outputIndex >= constants::maxLogOutputDataSize)
        return ErrorCode::ArgumentOutOfRange;
    // The mask holds 1500 bytes: a longer stored length is not data of this
    // module (read as it is, it would run past the mask and the sample).
    const uint32_t length = wire::LoadLE<uint32_t>(inputData + kMaskLength);
    if (length > kMaskBytes) return ErrorCode::ArgumentOutOfRange;
    // The sample offset is computed in size_t. For example, sampleIndex 3 reads from 3 *
    // kSampleSize. Pack takes length mask bytes from inputData and writes at most
    // maxLogOutputMDataByteSize bytes into data[outputIndex].
    logbits::Pack(inputData + kMask, dataRegion + size_t{kSampleSize} * sampleIndex, length,
                  data[outputIndex], constants::maxLogOutputMDataByteSize);
    return 0;
}

}  // namespace zyraApi

// The log module's own log input and output (module 11): the cycle counter.
#include "Wire.h"
#include "zyraApi/LogInputs.h"

namespace zyraApi {

namespace {
// The module id that every method here reports or checks; SetInputData and SetLogOutput reject any
// other id.
constexpr int32_t kLogModuleId = 11;
constexpr uint32_t kInputSize = 4;   // u32 type
constexpr uint32_t kSampleSize = 8;  // u64 cycle counter
}  // namespace

int32_t LogApiLogInput::GetModuleId() { return kLogModuleId; }

int32_t LogApiLogInput::GetInputData(uint8_t* data, uint32_t size, uint32_t* dataSize) {
    if (!data || !dataSize) return ErrorCode::ArgumentIsNull;
    // The buffer must hold the 4-byte type; a larger buffer is accepted, and only 4 bytes are
    // reported through dataSize.
    if (size < kInputSize) return ErrorCode::ArgumentOutOfRange;
    wire::StoreLE<uint32_t>(data, static_cast<uint32_t>(type));
    *dataSize = kInputSize;
    return 0;
}

int32_t LogApiLogInput::SetInputData(int32_t moduleId, const uint8_t* data, uint32_t dataSize) {
    if (!data) return ErrorCode::ArgumentIsNull;
    // The size must be exactly 4 bytes, unlike GetInputData, which accepts any buffer of at least
    // 4 bytes.
    if (moduleId != kLogModuleId || dataSize != kInputSize) return ErrorCode::ArgumentOutOfRange;
    type = static_cast<LogInputType::T>(wire::LoadLE<uint32_t>(data));
    return 0;
}

int32_t LogApiLogOutput::GetModuleId() { return kLogModuleId; }

int32_t LogApiLogOutput::SetLogOutput(int32_t moduleId, const uint8_t* inputData,
                                      uint32_t inputDataSize, const uint8_t* dataRegion,
                                      uint32_t sampleSize, uint32_t sampleIndex,
                                      uint32_t outputIndex) {
    if (!inputData || !dataRegion) return ErrorCode::ArgumentIsNull;
    // Only a cycle-counter input is accepted: the stored input data must read back as
    // CycleCounter, and both indexes must fall inside their tables.
    if (moduleId != kLogModuleId || inputDataSize != kInputSize || sampleSize != kSampleSize ||
        sampleIndex >= kLogSampleSlots || outputIndex >= constants::maxLogOutputDataSize ||
        wire::LoadLE<uint32_t>(inputData) != LogInputType::CycleCounter)
        return ErrorCode::ArgumentOutOfRange;
    // Sample sampleIndex starts 8 * sampleIndex bytes into the region, so index 3 reads bytes 24
    // to 31; the product is formed in size_t.
    cycleCounter[outputIndex] = wire::LoadLE<uint64_t>(dataRegion + size_t{kSampleSize} * sampleIndex);
    return 0;
}

}  // namespace zyraApi

// Module 18 in logs: which user-memory bits and values a log channel records
// (UserMemoryLogInput, 26712-byte input data) and the recorded bits of each
// memory-log sample, packed (UserMemoryLogOutput).
#ifndef ZYRA_NATIVE_USERMEMORYLOGIO_H
#define ZYRA_NATIVE_USERMEMORYLOGIO_H

#include <cstdint>

#include "zyraApi/LogInputs.h"
#include "zyraApi/LogTypes.h"

namespace zyraApi {

class UserMemoryLogInput : public LogInput {
public:
    static constexpr uint32_t kInputDataSize = 26712;
    int32_t GetModuleId() override;
    // 1556 null data or dataSize; 1555 size below 26712, more than 1500
    // addresses or 100 formats. The mask length, the engine area and the
    // mask stay as the caller zeroed them: the engine fills them.
    int32_t GetInputData(uint8_t* data, uint32_t size, uint32_t* dataSize) override;
    int32_t SetInputData(int32_t moduleId, const uint8_t* data, uint32_t dataSize) override;

    MAddress mAddress[constants::maxUserMemoryLogAddressSize];
    uint32_t mAddressSize = 0;
    MLogFormat mLogFormat[constants::maxUserMemoryLogFormatSize];
    uint32_t mFormatCount = 0;
};

class UserMemoryLogOutput : public LogOutput {
public:
    static constexpr uint32_t kSampleSize = 2400;
    int32_t GetModuleId() override;
    // Packs the bits the stored mask selects into row outputIndex of data
    // (cleared first); a row holds 1024 bits, selected bits beyond them are
    // not recorded. A stored mask length above 1500 bytes is refused (1555).
    int32_t SetLogOutput(int32_t moduleId, const uint8_t* inputData, uint32_t inputDataSize,
                         const uint8_t* dataRegion, uint32_t sampleSize, uint32_t sampleIndex,
                         uint32_t outputIndex) override;

    uint8_t data[constants::maxLogOutputDataSize][constants::maxLogOutputMDataByteSize] = {};
};

}  // namespace zyraApi

#endif

// Module 14 in logs: which input and output bits and values a log channel
// records (IoLogInput, the 24564-byte I/O log input data) and the recorded
// bits of each memory-log sample, packed (IoLogOutput).
#ifndef ZYRA_NATIVE_IOLOGIO_H
#define ZYRA_NATIVE_IOLOGIO_H

#include <cstdint>

#include "zyraApi/LogInputs.h"
#include "zyraApi/LogTypes.h"

namespace zyraApi {

class IoLogInput : public LogInput {
public:
    static constexpr uint32_t kInputDataSize = 24564;
    int32_t GetModuleId() override;
    // 1556 null data or dataSize; 1555 size below 24564 or a format count
    // above 100; 1550 an address count above 256. The bit masks (the first
    // 16000 bytes) stay as the caller zeroed them: the engine fills them.
    int32_t GetInputData(uint8_t* data, uint32_t size, uint32_t* dataSize) override;
    int32_t SetInputData(int32_t moduleId, const uint8_t* data, uint32_t dataSize) override;

    IOAddress inputIOAddress[constants::maxIoLogAddressSize];
    uint32_t inputSize = 0;
    IOAddress outputIOAddress[constants::maxIoLogAddressSize];
    uint32_t outputSize = 0;
    IOLogFormat inputIOLogFormat[constants::maxIoLogFormatSize];
    uint32_t inputIOFormatCount = 0;
    IOLogFormat outputIOLogFormat[constants::maxIoLogFormatSize];
    uint32_t outputIOFormatCount = 0;
};

class IoLogOutput : public LogOutput {
public:
    static constexpr uint32_t kSampleSize = 16000;  // 8000 input bytes, then 8000 output bytes
    int32_t GetModuleId() override;
    // Packs the bits the stored masks select into row outputIndex of input
    // and output (the row is cleared first); a row holds 1024 bits, and
    // selected bits beyond them are not recorded.
    int32_t SetLogOutput(int32_t moduleId, const uint8_t* inputData, uint32_t inputDataSize,
                         const uint8_t* dataRegion, uint32_t sampleSize, uint32_t sampleIndex,
                         uint32_t outputIndex) override;

    uint8_t input[constants::maxLogOutputDataSize][constants::maxLogOutputIoInputByteSize] = {};
    uint8_t output[constants::maxLogOutputDataSize][constants::maxLogOutputIoOutputByteSize] = {};
};

}  // namespace zyraApi

#endif

// The polymorphic log family: a log input of a module makes that module's
// log input data (the block the log module sends to the engine), a log output
// of the same module turns raw samples back into fields. The log module
// never reads another module's block; it moves blocks and calls these.
//
// Every operation answers 0, 1556 for a null buffer or 1555 for a block of
// another module, of the wrong size or an index beyond an array.
#ifndef ZYRA_NATIVE_LOGINPUTS_H
#define ZYRA_NATIVE_LOGINPUTS_H

#include <cstdint>

#include "zyraApi/CommonEnums.h"
#include "zyraApi/LogEnums.h"

namespace zyraApi {

class LogInput {
public:
    virtual ~LogInput() = default;
    // The engine module whose data this input describes.
    virtual int32_t GetModuleId() = 0;
    // Writes the module's log input data into data (size bytes) and its
    // length into *dataSize.
    virtual int32_t GetInputData(uint8_t* data, uint32_t size, uint32_t* dataSize) = 0;
    // Rebuilds the object from such a block (module id first, then size).
    virtual int32_t SetInputData(int32_t moduleId, const uint8_t* data, uint32_t dataSize) = 0;

protected:
    LogInput() = default;
};

class LogOutput {
public:
    virtual ~LogOutput() = default;
    virtual int32_t GetModuleId() = 0;
    // Decodes sample sampleIndex (0..1023) of a module's data region, read
    // with the module's stored input data, into position outputIndex (0..99).
    virtual int32_t SetLogOutput(int32_t moduleId, const uint8_t* inputData, uint32_t inputDataSize,
                                 const uint8_t* dataRegion, uint32_t sampleSize,
                                 uint32_t sampleIndex, uint32_t outputIndex) = 0;

    // Filled by the log module after a read, never by a subclass.
    uint32_t count = 0;
    bool overflowFlag = false;
    uint64_t cycleCounter[constants::maxLogOutputDataSize] = {};

protected:
    LogOutput() = default;
};

// Bounds every SetLogOutput keeps: a memory log holds 1024 samples and a
// read delivers at most 100.
constexpr uint32_t kLogSampleSlots = 1024;

// The log module's own input (module 11): the cycle counter or the time of
// each sample. Input data: u32 type (4 bytes); sample: u64 (8 bytes).
class LogApiLogInput : public LogInput {
public:
    LogApiLogInput() = default;
    explicit LogApiLogInput(LogInputType::T t) : type(t) {}
    int32_t GetModuleId() override;
    int32_t GetInputData(uint8_t* data, uint32_t size, uint32_t* dataSize) override;
    int32_t SetInputData(int32_t moduleId, const uint8_t* data, uint32_t dataSize) override;

    LogInputType::T type = LogInputType::CycleCounter;
};

class LogApiLogOutput : public LogOutput {
public:
    int32_t GetModuleId() override;
    int32_t SetLogOutput(int32_t moduleId, const uint8_t* inputData, uint32_t inputDataSize,
                         const uint8_t* dataRegion, uint32_t sampleSize, uint32_t sampleIndex,
                         uint32_t outputIndex) override;
};

// A list of outputs for the multi-output read of memory logs.
struct LogOutputs {
    LogOutput** ppOutput = nullptr;
    uint32_t size = 0;
    uint32_t GetSize() const { return size; }
};

}  // namespace zyraApi

#endif

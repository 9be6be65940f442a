// Module 14 in events: a condition on bits or bytes of the I/O image
// (IoEventInput, a 24-byte block) and the action that sets or clears one
// output bit (IoEventOutput, a 12-byte block). Each class only turns its
// fields into the block the engine's I/O module reads, and back.
//
// Block of IoEventInput (little-endian, after the caller's whole buffer is
// zeroed), by type:
//   0, 1    0 u32 type; 4 u32 byteAddress; 8 u8 bitAddress; 9 u8 invert;
//           12 u32 ioSourceType
//   2..7    0 type; 4, 8 u32 byteAddress[0], [1]; 12, 13 u8 bitAddress[0], [1];
//           14, 15 u8 invert[0], [1]; 16, 20 u32 ioSourceType[0], [1]
//   8       as 0, 1; 16 u32 delayTime
//   9       0 type; 4 u32 byteAddress; 8 u8 size; 12 u32 value; 16 u8 invert;
//           20 u32 ioSourceType
//   10, 11  as 9; 9 u8 isSigned
// A source type goes out as 1 for Output and 0 for anything else, and is read
// back the same way. Block of IoEventOutput: 0 u32 type (0); 4 u32 byteAddress;
// 8 u8 bitAddress; 9 u8 invert; 10 u8 setOffState.
//
// Results: 0; 1556 for a null buffer; 1555 for a buffer too small, a block
// of another size or an unknown type. The module id given to the setters is
// not examined (the event module compared it).
#ifndef ZYRA_NATIVE_IOEVENTIO_H
#define ZYRA_NATIVE_IOEVENTIO_H

#include <cstdint>

#include "zyraApi/CommonEnums.h"
#include "zyraApi/EventInputs.h"
#include "zyraApi/IoEnums.h"

namespace zyraApi {

// The argument records; the conditions of one shape share one.
struct IoEventInputFunctionArguments {
    struct IOSingle {  // IOBit, NotIOBit
        uint32_t byteAddress;
        uint8_t bitAddress;
        uint8_t invert;
        IOSourceType::T ioSourceType;
    };
    struct DelayIOBit : IOSingle {
        uint32_t delayTime;  // [ms]
    };
    struct IOMulti {  // OrIOBit .. XnorIOBit: two bits combined
        uint32_t byteAddress[2];
        uint8_t bitAddress[2];
        uint8_t invert[2];
        IOSourceType::T ioSourceType[2];
    };
    struct IOBytes {  // EqualIOBytes
        uint32_t byteAddress;
        uint8_t size;  // bytes compared [1..4]
        uint32_t value;
        uint8_t invert;
        IOSourceType::T ioSourceType;
    };
    struct SignedIOBytes : IOBytes {  // GreaterIOBytes, LessIOBytes
        uint8_t isSigned;
    };
};

class IoEventInput : public EventInput {
public:
    static constexpr int32_t kBlockSize = 24;
    IoEventInput() = default;
    int32_t GetInputModuleId() override;
    int32_t GetInputData(uint8_t* buff, int32_t buffSize, int32_t* dataSize,
                         char* initialState) override;
    int32_t SetInputData(int32_t moduleId, const uint8_t* data, int32_t dataSize) override;

    using Args = IoEventInputFunctionArguments;
    IoEventInputType::T type = IoEventInputType::IOBit;
    // One record per type (not a union: a type's fields stay as they were
    // when the type changes).
    Args::IOSingle ioBit{}, notIOBit{};
    Args::IOMulti orIOBit{}, andIOBit{}, xorIOBit{}, nandIOBit{}, norIOBit{}, xnorIOBit{};
    Args::DelayIOBit delayIOBit{};
    Args::IOBytes equalIOBytes{};
    Args::SignedIOBytes greaterIOBytes{}, lessIOBytes{};
};

struct IoEventOutputFunctionArguments {
    struct SetIOOutBit {
        uint32_t byteAddress;
        uint8_t bitAddress;
        uint8_t invert;
        uint8_t setOffState;
    };
};

class IoEventOutput : public EventOutput {
public:
    static constexpr int32_t kBlockSize = 12;
    IoEventOutput() = default;
    int32_t GetOutputModuleId() override;
    int32_t GetOutputData(uint8_t* buff, int32_t buffSize, int32_t* dataSize) override;
    int32_t SetOutputData(int32_t moduleId, const uint8_t* data, int32_t dataSize) override;

    IoEventOutputType::T type = IoEventOutputType::SetIOOutBit;
    IoEventOutputFunctionArguments::SetIOOutBit setIOOutBit{};
};

}  // namespace zyraApi

#endif

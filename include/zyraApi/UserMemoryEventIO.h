// Module 18 in events: a condition on bits or bytes of user memory
// (UserMemoryEventInput, a 20-byte block) and the action that sets or
// clears one M bit (UserMemoryEventOutput, a 12-byte block). The same
// conditions as the I/O module's, without a source image.
//
// Block of UserMemoryEventInput (little-endian, after the caller's whole
// buffer is zeroed), by type:
//   0, 1    0 u32 type; 4 u32 byteAddress; 8 u8 bitAddress; 9 u8 invert
//   2..7    0 type; 4, 8 u32 byteAddress[0], [1]; 12, 13 u8 bitAddress[0], [1];
//           14, 15 u8 invert[0], [1]
//   8       as 0, 1; 12 u32 delayTime
//   9       0 type; 4 u32 byteAddress; 8 u8 size; 12 u32 value; 16 u8 invert
//   10, 11  as 9; 9 u8 isSigned
// SetInputData reads back types 0..8 only: a byte comparison (9..11) is
// written but not read (1555). Block of UserMemoryEventOutput: 0 u32 type (0);
// 4 u32 byteAddress; 8 u8 bitAddress; 9 u8 invert; 10 u8 setOffState.
//
// Results: 0; 1556 for a null buffer; 1555 for a buffer too small, a block
// of another size or an unknown type. The module id given to the setters is
// not examined (the event module compared it).
#ifndef ZYRA_NATIVE_USERMEMORYEVENTIO_H
#define ZYRA_NATIVE_USERMEMORYEVENTIO_H

#include <cstdint>

#include "zyraApi/EventInputs.h"
#include "zyraApi/UserMemoryEnums.h"

namespace zyraApi {

// The argument records; the conditions of one shape share one.
struct UserMemoryEventInputFunctionArguments {
    struct MSingle {  // MBit, NotMBit
        uint32_t byteAddress;
        uint8_t bitAddress;
        uint8_t invert;
    };
    struct DelayMBit : MSingle {
        uint32_t delayTime;  // [ms]
    };
    struct MMulti {  // OrMBit .. XnorMBit: two bits combined
        uint32_t byteAddress[2];
        uint8_t bitAddress[2];
        uint8_t invert[2];
    };
    struct MBytes {  // EqualMBytes
        uint32_t byteAddress;
        uint8_t size;  // bytes compared [1..4]
        uint32_t value;
        uint8_t invert;
    };
    struct SignedMBytes : MBytes {  // GreaterMBytes, LessMBytes
        uint8_t isSigned;
    };
};

class UserMemoryEventInput : public EventInput {
public:
    static constexpr int32_t kBlockSize = 20;
    UserMemoryEventInput() = default;
    int32_t GetInputModuleId() override;
    int32_t GetInputData(uint8_t* buff, int32_t buffSize, int32_t* dataSize,
                         char* initialState) override;
    int32_t SetInputData(int32_t moduleId, const uint8_t* data, int32_t dataSize) override;

    using Args = UserMemoryEventInputFunctionArguments;
    UserMemoryEventInputType::T type = UserMemoryEventInputType::MBit;
    // One record per type (not a union: a type's fields stay as they were
    // when the type changes).
    Args::MSingle mBit{}, notMBit{};
    Args::MMulti orMBit{}, andMBit{}, xorMBit{}, nandMBit{}, norMBit{}, xnorMBit{};
    Args::DelayMBit delayMBit{};
    Args::MBytes equalMBytes{};
    Args::SignedMBytes greaterMBytes{}, lessMBytes{};
};

struct UserMemoryEventOutputFunctionArguments {
    struct SetMBit {
        uint32_t byteAddress;
        uint8_t bitAddress;
        uint8_t invert;
        uint8_t setOffState;
    };
};

class UserMemoryEventOutput : public EventOutput {
public:
    static constexpr int32_t kBlockSize = 12;
    UserMemoryEventOutput() = default;
    int32_t GetOutputModuleId() override;
    int32_t GetOutputData(uint8_t* buff, int32_t buffSize, int32_t* dataSize) override;
    int32_t SetOutputData(int32_t moduleId, const uint8_t* data, int32_t dataSize) override;

    UserMemoryEventOutputType::T type = UserMemoryEventOutputType::SetMBit;
    UserMemoryEventOutputFunctionArguments::SetMBit setMBit{};
};

}  // namespace zyraApi

#endif

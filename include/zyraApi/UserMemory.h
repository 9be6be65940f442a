// The client of engine module 18, user memory: 2 539 520 bytes of M bits,
// bytes and words, by command or directly in the engine's region
// "ZYRA_USER_MEMORY_SHARED_MEMORY" (the Ex forms).
//
// Addresses are 32-bit byte addresses, bits 0..7 (least significant first);
// the checks take them as unsigned and form no sum that could wrap.
// Multi-byte values are little-endian and unaligned.
#ifndef ZYRA_NATIVE_USERMEMORY_H
#define ZYRA_NATIVE_USERMEMORY_H

#include <cstdint>

#include "zyraApi/ModuleBase.h"
#include "zyraApi/UserMemoryEnums.h"
#include "zyraApi/UserMemoryModule.h"

namespace zyraApi {

class UserMemory : public ModuleBase {
public:
    // Borrows device (it must outlive this object; null: every operation
    // answers 301) and maps the region (created when absent).
    explicit UserMemory(ZYRAApi* device);
    // Creates and owns a device on an engine that already runs.
    UserMemory();
    ~UserMemory() override;

    static int32_t GetLibVersion(ApiVersion* version);
    bool IsDeviceValid();
    int32_t GetVersion(int32_t* major, int32_t* minor, int32_t* revision, int32_t* fix);

    static int32_t ErrorToString(int32_t errorCode, char16_t* text, uint32_t size);
    static int32_t ErrorToString(int32_t errorCode, char* text, uint32_t size);
    // Text of one API-log record of this module (32-byte header and payload,
    // length bytes in all). Wide: size in characters; narrow: bytes.
    static int32_t ApiLogToString(const uint8_t* record, uint32_t length, char16_t* text,
                                  uint32_t size);
    static int32_t ApiLogToString(const uint8_t* record, uint32_t length, char* text,
                                  uint32_t size);

    // ---- by command (single values are range-checked by the engine) -------------
    int32_t SetMBit(int32_t addr, int32_t bit, uint8_t data);
    int32_t SetMByte(int32_t addr, uint8_t data);
    int32_t SetMBytes(int32_t addr, int32_t size, const uint8_t* data);
    int32_t SetMBits(const int32_t* addr, const int32_t* bit, const uint8_t* data, int32_t count);
    // The engine's answer byte as it comes (0 or 1).
    int32_t GetMBit(int32_t addr, int32_t bit, uint8_t* data);
    int32_t GetMByte(int32_t addr, uint8_t* data);
    int32_t GetMBytes(int32_t addr, int32_t size, uint8_t* data);
    int32_t SetMAnalogDataChar(int32_t addr, int8_t value);
    int32_t SetMAnalogDataUChar(int32_t addr, uint8_t value);
    int32_t SetMAnalogDataShort(int32_t addr, int16_t value);
    int32_t SetMAnalogDataUShort(int32_t addr, uint16_t value);
    int32_t SetMAnalogDataInt(int32_t addr, int32_t value);
    int32_t SetMAnalogDataUInt(int32_t addr, uint32_t value);
    int32_t GetMAnalogDataChar(int32_t addr, int8_t* value);
    int32_t GetMAnalogDataUChar(int32_t addr, uint8_t* value);
    int32_t GetMAnalogDataShort(int32_t addr, int16_t* value);
    int32_t GetMAnalogDataUShort(int32_t addr, uint16_t* value);
    int32_t GetMAnalogDataInt(int32_t addr, int32_t* value);
    int32_t GetMAnalogDataUInt(int32_t addr, uint32_t* value);

    // ---- directly in the region (98308 when it is not mapped) -------------------
    int32_t SetMBitEx(int32_t addr, int32_t bit, uint8_t data);
    int32_t SetMByteEx(int32_t addr, uint8_t data);
    int32_t SetMBytesEx(int32_t addr, int32_t size, const uint8_t* data);
    int32_t SetMBitsEx(const int32_t* addr, const int32_t* bit, const uint8_t* data, int32_t count);
    int32_t GetMBitEx(int32_t addr, int32_t bit, uint8_t* data);
    int32_t GetMByteEx(int32_t addr, uint8_t* data);
    int32_t GetMBytesEx(int32_t addr, int32_t size, uint8_t* data);
    int32_t SetMAnalogDataCharEx(int32_t addr, int8_t value);
    int32_t SetMAnalogDataUCharEx(int32_t addr, uint8_t value);
    int32_t SetMAnalogDataShortEx(int32_t addr, int16_t value);
    int32_t SetMAnalogDataUShortEx(int32_t addr, uint16_t value);
    int32_t SetMAnalogDataIntEx(int32_t addr, int32_t value);
    int32_t SetMAnalogDataUIntEx(int32_t addr, uint32_t value);
    int32_t GetMAnalogDataCharEx(int32_t addr, int8_t* value);
    int32_t GetMAnalogDataUCharEx(int32_t addr, uint8_t* value);
    int32_t GetMAnalogDataShortEx(int32_t addr, int16_t* value);
    int32_t GetMAnalogDataUShortEx(int32_t addr, uint16_t* value);
    int32_t GetMAnalogDataIntEx(int32_t addr, int32_t* value);
    int32_t GetMAnalogDataUIntEx(int32_t addr, uint32_t* value);

    ZYRA_USERMEMORY_MEMBERS()

private:
    ZYRA_USERMEMORY_MEMBER_PLUMBING()
    void Construct();
    int32_t Send(uint32_t command, const void* in, uint32_t inSize, void* out, uint32_t outSize);
    int32_t CheckRegion() const;
    uint8_t* Bytes() const { return static_cast<uint8_t*>(memory_.Address()); }
    template <typename T>
    int32_t SetAnalog(uint32_t command, int32_t addr, T value);
    template <typename T>
    int32_t GetAnalog(uint32_t command, int32_t addr, T* value);
    template <typename T>
    int32_t SetAnalogEx(int32_t addr, T value);
    template <typename T>
    int32_t GetAnalogEx(int32_t addr, T* value);

    SharedRegion memory_;
};

// Result map of module 18: 98304..98308 stay, everything else goes through
// MapCommonResult.
int32_t MapUserMemoryResult(int32_t code);

}  // namespace zyraApi

#endif

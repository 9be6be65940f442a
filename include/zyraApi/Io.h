// The client of engine module 14, process I/O: the 8000-byte input and
// output images, by command or directly in the engine's region
// "ZYRAEngineIoShm" (the Ex forms), the output bit mask "ZYRA_IO_Bitmask"
// that limits direct writes while its mode is on, initial outputs and
// interrupt ids.
//
// Addresses are byte addresses 0..7999 and bits 0..7 (least significant
// first); both are checked as unsigned, so a negative value is out of range
// (1550), and no address + size can wrap. Multi-byte values are little-endian
// and unaligned.
#ifndef ZYRA_NATIVE_IO_H
#define ZYRA_NATIVE_IO_H

#include <cstdint>

#include "zyraApi/IoEnums.h"
#include "zyraApi/IoModule.h"
#include "zyraApi/ModuleBase.h"

namespace zyraApi {

class Io : public ModuleBase {
public:
    // Borrows device (it must outlive this object; null: every operation
    // answers 301) and maps the image (created when absent) and the mask.
    explicit Io(ZYRAApi* device);
    // Creates and owns a device on an engine that already runs.
    Io();
    ~Io() override;

    static int32_t GetLibVersion(ApiVersion* version);
    bool IsDeviceValid();
    // Version of engine module 14; null outputs are allowed.
    int32_t GetVersion(int32_t* major, int32_t* minor, int32_t* revision, int32_t* fix);

    // Text of a result code. Wide: size in characters; narrow: bytes.
    static int32_t ErrorToString(int32_t errorCode, char16_t* text, uint32_t size);
    static int32_t ErrorToString(int32_t errorCode, char* text, uint32_t size);
    // Text of one API-log record of this module (32-byte header and payload,
    // length bytes in all). Wide: size in characters; narrow: bytes.
    static int32_t ApiLogToString(const uint8_t* record, uint32_t length, char16_t* text,
                                  uint32_t size);
    static int32_t ApiLogToString(const uint8_t* record, uint32_t length, char* text,
                                  uint32_t size);

    // ---- by command -----------------------------------------------------------
    int32_t SetOutBit(int32_t addr, int32_t bit, uint8_t data);
    int32_t SetOutByte(int32_t addr, uint8_t data);
    int32_t SetOutBytes(int32_t addr, int32_t size, const uint8_t* data);
    int32_t SetOutBits(const int32_t* addr, const int32_t* bit, const uint8_t* data, int32_t count);
    int32_t GetOutBit(int32_t addr, int32_t bit, uint8_t* data);
    int32_t GetOutByte(int32_t addr, uint8_t* data);
    int32_t GetOutBytes(int32_t addr, int32_t size, uint8_t* data);
    int32_t GetInBit(int32_t addr, int32_t bit, uint8_t* data);
    int32_t GetInByte(int32_t addr, uint8_t* data);
    int32_t GetInBytes(int32_t addr, int32_t size, uint8_t* data);
    int32_t SetInitialOutByte(int32_t addr, uint8_t data, uint8_t enable);
    int32_t SetInitialOutBytes(int32_t addr, int32_t size, const uint8_t* data,
                               const uint8_t* enable);
    int32_t GetInitialOutByte(int32_t addr, uint8_t* data, uint8_t* enable);
    int32_t GetInitialOutBytes(int32_t addr, int32_t size, uint8_t* data, uint8_t* enable);
    int32_t GetInitialOutByteInterruptId(int32_t addr, uint8_t* id);
    int32_t GetInitialOutBytesInterruptId(int32_t addr, int32_t size, uint8_t* id);
    int32_t SetOutAnalogDataChar(int32_t addr, int8_t value);
    int32_t SetOutAnalogDataUChar(int32_t addr, uint8_t value);
    int32_t SetOutAnalogDataShort(int32_t addr, int16_t value);
    int32_t SetOutAnalogDataUShort(int32_t addr, uint16_t value);
    int32_t SetOutAnalogDataInt(int32_t addr, int32_t value);
    int32_t SetOutAnalogDataUInt(int32_t addr, uint32_t value);
    int32_t GetOutAnalogDataChar(int32_t addr, int8_t* value);
    int32_t GetOutAnalogDataUChar(int32_t addr, uint8_t* value);
    int32_t GetOutAnalogDataShort(int32_t addr, int16_t* value);
    int32_t GetOutAnalogDataUShort(int32_t addr, uint16_t* value);
    int32_t GetOutAnalogDataInt(int32_t addr, int32_t* value);
    int32_t GetOutAnalogDataUInt(int32_t addr, uint32_t* value);
    int32_t GetInAnalogDataChar(int32_t addr, int8_t* value);
    int32_t GetInAnalogDataUChar(int32_t addr, uint8_t* value);
    int32_t GetInAnalogDataShort(int32_t addr, int16_t* value);
    int32_t GetInAnalogDataUShort(int32_t addr, uint16_t* value);
    int32_t GetInAnalogDataInt(int32_t addr, int32_t* value);
    int32_t GetInAnalogDataUInt(int32_t addr, uint32_t* value);

    // ---- directly in the region (81920 when it is not mapped) ------------------
    int32_t GetInBitEx(int32_t addr, int32_t bit, uint8_t* data);
    int32_t GetInByteEx(int32_t addr, uint8_t* data);
    int32_t GetInBytesEx(int32_t addr, int32_t size, uint8_t* data);
    int32_t GetOutBitEx(int32_t addr, int32_t bit, uint8_t* data);
    int32_t GetOutByteEx(int32_t addr, uint8_t* data);
    int32_t GetOutBytesEx(int32_t addr, int32_t size, uint8_t* data);
    // Masked writes: while the mask mode is on, only the bits the mask allows change.
    int32_t SetOutBitEx(int32_t addr, int32_t bit, uint8_t data);
    int32_t SetOutByteEx(int32_t addr, uint8_t data);
    int32_t SetOutBytesEx(int32_t addr, int32_t size, const uint8_t* data);
    int32_t SetOutBitsEx(const int32_t* addr, const int32_t* bit, const uint8_t* data,
                         int32_t count);
    int32_t SetOutAnalogDataCharEx(int32_t addr, int8_t value);
    int32_t SetOutAnalogDataUCharEx(int32_t addr, uint8_t value);
    int32_t SetOutAnalogDataShortEx(int32_t addr, int16_t value);
    int32_t SetOutAnalogDataUShortEx(int32_t addr, uint16_t value);
    int32_t SetOutAnalogDataIntEx(int32_t addr, int32_t value);
    int32_t SetOutAnalogDataUIntEx(int32_t addr, uint32_t value);
    int32_t GetOutAnalogDataCharEx(int32_t addr, int8_t* value);
    int32_t GetOutAnalogDataUCharEx(int32_t addr, uint8_t* value);
    int32_t GetOutAnalogDataShortEx(int32_t addr, int16_t* value);
    int32_t GetOutAnalogDataUShortEx(int32_t addr, uint16_t* value);
    int32_t GetOutAnalogDataIntEx(int32_t addr, int32_t* value);
    int32_t GetOutAnalogDataUIntEx(int32_t addr, uint32_t* value);
    int32_t GetInAnalogDataCharEx(int32_t addr, int8_t* value);
    int32_t GetInAnalogDataUCharEx(int32_t addr, uint8_t* value);
    int32_t GetInAnalogDataShortEx(int32_t addr, int16_t* value);
    int32_t GetInAnalogDataUShortEx(int32_t addr, uint16_t* value);
    int32_t GetInAnalogDataIntEx(int32_t addr, int32_t* value);
    int32_t GetInAnalogDataUIntEx(int32_t addr, uint32_t* value);

    ZYRA_IO_MEMBERS()

private:
    ZYRA_IO_MEMBER_PLUMBING()
    void Construct();
    int32_t Send(uint32_t command, const void* in, uint32_t inSize, void* out, uint32_t outSize);
    int32_t ReadBytes(uint32_t command, int32_t addr, int32_t size, uint8_t* data);
    template <typename T>
    int32_t SetAnalog(uint32_t command, int32_t addr, T value);
    template <typename T>
    int32_t GetAnalog(uint32_t command, int32_t addr, T* value);
    int32_t CheckImage() const;
    int32_t CheckImageAndMask() const;
    template <typename T>
    int32_t GetAnalogEx(uint32_t offset, int32_t addr, T* value);
    template <typename T>
    int32_t SetAnalogEx(int32_t addr, T value);
    int32_t CopyEx(uint32_t offset, int32_t addr, int32_t size, uint8_t* data);
    int32_t BitEx(uint32_t offset, int32_t addr, int32_t bit, uint8_t* data);
    void WriteMasked(uint32_t addr, const uint8_t* bytes, uint32_t n);
    void WriteBitMasked(uint32_t addr, uint32_t bit, bool on);

    SharedRegion image_;
    SharedRegion mask_;
};

// Result map of module 14: 81920..81922 stay, everything else goes through
// MapCommonResult.
int32_t MapIoResult(int32_t code);

}  // namespace zyraApi

#endif

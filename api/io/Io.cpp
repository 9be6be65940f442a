// The Io object: construction, the command forms and the direct (Ex) forms
// over the engine's image and bit mask.
#include "zyraApi/Io.h"

#include <cstring>
#include <vector>

#include "IoCommands.h"
#include "Platform.h"
#include "Wire.h"
#include "qxdll.h"

namespace zyraApi {

using namespace io;

namespace {

// One image is kImageBytes long, inputs and outputs alike, and every address and width check in
// this file is measured against it.
constexpr uint32_t kImageBytes = constants::maxIoInSize;  // 8000
// The image region holds the input image at bytes 0..7999 and the output image from byte 8000 on,
// so each read adds either 0 or kOutputs to the caller's address.
constexpr uint32_t kOutputs = kImageBytes;                 // output image offset in the region
// The mask region has one mask byte per output address 0..7999, then one mode byte at 8000. Mode 0
// makes output writes plain copies; any other value makes them masked.
constexpr uint32_t kMaskMode = kImageBytes;                // mode byte in the mask region
// Each command record opens with these three 16-bit fields. The payload starts at byte 6, which is
// why every payload offset below is written as kHeader plus something.
constexpr uint32_t kHeader = 6;                            // u16 addr, u16 bit, u16 size
// Ties the offsets above to the region sizes: 16000 bytes for two images, and 8001 for the mask
// bytes plus the mode byte. A change to maxIoInSize moves both layouts together.
static_assert(kIoImageRegionSize == 2 * kImageBytes && kBitMaskRegionSize == kImageBytes + 1);

// One address taken as unsigned: a negative one is out of range.
bool AddrOk(int32_t addr) { return static_cast<uint32_t>(addr) < kImageBytes; }
// A negative bit cast to unsigned becomes a value far above 7, so -1 is refused just like 8.
bool BitOk(int32_t bit) { return static_cast<uint32_t>(bit) <= 7; }
// The bytes rule: addr 0..7999, size 1..8000, addr + size <= 8000 (no sum
// is formed before both are known to be small).
bool BytesOk(int32_t addr, int32_t size) {
    // The subtraction cannot wrap because AddrOk has already run. For example, addr 7990 with size
    // 10 passes (10 <= 10), and size 11 fails.
    return AddrOk(addr) && size > 0 && static_cast<uint32_t>(size) <= kImageBytes - addr;
}
// Works like BytesOk, but the width comes from sizeof. A 4-byte value at 7996 fits (4 <= 4); at
// 7997 it does not (4 > 3).
bool WidthOk(int32_t addr, uint32_t width) {
    return AddrOk(addr) && width <= kImageBytes - static_cast<uint32_t>(addr);
}

// {addr, bit, size} and room for `data` bytes after it.
wire::Record DataRecord(int32_t addr, uint32_t bit, uint32_t size, uint32_t data) {
    // Allocates the header plus `data` payload bytes for the caller to fill from kHeader on. The
    // 16-bit casts hold the checked ranges 0..7999 for addresses and 1..8000 for sizes.
    wire::Record r(kHeader + data);
    r.put<uint16_t>(0, static_cast<uint16_t>(addr));
    r.put<uint16_t>(2, static_cast<uint16_t>(bit));
    r.put<uint16_t>(4, static_cast<uint16_t>(size));
    return r;
}

// Packs entries of SetOutBits into {lo, 0, n, data[n], set[n]} (entries already checked).
wire::Record PackBits(const int32_t* addr, const int32_t* bit, const uint8_t* data, int32_t count) {
    // Reads addr[0] before looping, so count must be at least 1; SetOutBits checks this first. The
    // span lo..hi lets one record carry every entry.
    int32_t lo = addr[0], hi = addr[0];
    for (int32_t i = 1; i < count; ++i) {
        if (addr[i] < lo) lo = addr[i];
        if (addr[i] > hi) hi = addr[i];
    }
    // For example, addresses {10, 12} give n = 3. The record is then 6 + 6 bytes, with values at
    // bytes 6..8 and set at bytes 9..11.
    const uint32_t n = static_cast<uint32_t>(hi - lo + 1);
    wire::Record r = DataRecord(lo, 0, n, 2 * n);
    uint8_t* values = r.data() + kHeader;
    uint8_t* set = values + n;
    for (int32_t i = 0; i < count; ++i) {
        // `at` indexes the span, and `m` is the single bit (bit 3 gives 0x08). Entries are applied
        // in order, so when one address and bit appear twice, the later entry decides the value.
        const uint32_t at = static_cast<uint32_t>(addr[i] - lo);
        const uint8_t m = static_cast<uint8_t>(1u << bit[i]);
        if (data[i]) values[at] |= m;
        else values[at] &= static_cast<uint8_t>(~m);
        // The named bit is marked in set whether its value is 0 or 1. A cleared bit is therefore
        // still listed as written; values alone does not show which bits the caller named.
        set[at] |= m;
    }
    return r;
}

}  // namespace

// The three codes from SharedMemoryNull upward pass through unchanged, and every other code goes
// through MapCommonResult. Send and the API-log decoder both use this same mapping.
int32_t MapIoResult(int32_t code) {
    if (code >= IOErrorCode::SharedMemoryNull && code <= IOErrorCode::SharedMemoryNull + 2)
        return code;
    return MapCommonResult(code);
}

Io::Io(ZYRAApi* device) : ModuleBase(device) { Construct(); }

Io::Io() : ModuleBase() { Construct(); }

// Both constructors end here. The regions are mapped only when device_ is set. The image region is
// created with a size, while the mask region is only opened by name.
void Io::Construct() {
    CreateMembers();
    // A region that cannot be mapped leaves its handle 0: the Ex forms then
    // answer 81920, the command forms still work.
    if (device_) {
        image_.Create(kIoImageRegionName, kIoImageRegionSize, kIoImageRegionAccess);
        mask_.Open(kBitMaskRegionName, kBitMaskRegionAccess);
    }
    // The version line is appended whether or not a device is present.
    platform::AppendVersionLine("IoApi");
}

// Members are deleted first, then both regions are closed. This includes a region whose handle
// stayed 0.
Io::~Io() {
    DeleteMembers();
    image_.Close();
    mask_.Close();
}

// Needs no device: it copies the library's own constant and fails only when the pointer is null.
int32_t Io::GetLibVersion(ApiVersion* version) {
    if (!version) return ErrorCode::ArgumentIsNull;
    version->major = kApiVersion.major;
    version->minor = kApiVersion.minor;
    version->revision = kApiVersion.revision;
    version->fix = kApiVersion.fix;
    return 0;
}

// True only when CheckDevice reports 0. Any error code reads as false.
bool Io::IsDeviceValid() { return CheckDevice() == 0; }

// Every command form ends here. A zero size sends nullptr instead of the buffer, and the engine's
// code is mapped by MapIoResult, so callers see 0 on success.
int32_t Io::Send(uint32_t command, const void* in, uint32_t inSize, void* out, uint32_t outSize) {
    int32_t result = qxdll_SendCommand(Handle(), kModuleId, command, inSize ? in : nullptr, inSize,
                                       outSize ? out : nullptr, outSize, 0, &kApiVersion);
    return MapIoResult(result);
}

int32_t Io::GetVersion(int32_t* major, int32_t* minor, int32_t* revision, int32_t* fix) {
    if (int32_t result = CheckDevice()) return result;
    // The answer holds four int32 values at bytes 0, 4, 8 and 12. Null out-pointers are skipped,
    // so a caller may ask for any subset.
    wire::Record answer(16);
    if (int32_t result = Send(kGetVersion, nullptr, 0, answer.data(), answer.size())) return result;
    if (major) *major = answer.get<int32_t>(0);
    if (minor) *minor = answer.get<int32_t>(4);
    if (revision) *revision = answer.get<int32_t>(8);
    if (fix) *fix = answer.get<int32_t>(12);
    return 0;
}

// ---- by command ----------------------------------------------------------------

int32_t Io::SetOutBit(int32_t addr, int32_t bit, uint8_t data) {
    if (int32_t result = CheckDevice()) return result;
    if (!AddrOk(addr)) return ErrorCode::IOAddressOutOfRange;
    // The bit goes to the engine unchecked, but one that does not fit its
    // 16-bit field would arrive as another bit (65536 as bit 0): refused.
    if (static_cast<uint32_t>(bit) > 0xFFFF) return ErrorCode::IOAddressOutOfRange;
    // The size field is 0, and one data byte follows the header at byte 6.
    wire::Record in = DataRecord(addr, static_cast<uint32_t>(bit), 0, 1);
    in.put<uint8_t>(kHeader, data);
    return Send(kSetOutBit, in.data(), in.size(), nullptr, 0);
}

int32_t Io::SetOutByte(int32_t addr, uint8_t data) {
    if (int32_t result = CheckDevice()) return result;
    if (!AddrOk(addr)) return ErrorCode::IOAddressOutOfRange;
    // Same record as SetOutBit except the bit field is 0: the header, then the byte at offset 6.
    wire::Record in = DataRecord(addr, 0, 0, 1);
    in.put<uint8_t>(kHeader, data);
    return Send(kSetOutByte, in.data(), in.size(), nullptr, 0);
}

int32_t Io::SetOutBytes(int32_t addr, int32_t size, const uint8_t* data) {
    if (int32_t result = CheckDevice()) return result;
    // The range is checked before the null data pointer, so a bad range with null data reports
    // IOAddressOutOfRange.
    if (!BytesOk(addr, size)) return ErrorCode::IOAddressOutOfRange;
    if (!data) return ErrorCode::ArgumentIsNull;
    // `size` is both the header's size field and the payload length, so the record is 6 + size
    // bytes.
    wire::Record in = DataRecord(addr, 0, static_cast<uint32_t>(size), static_cast<uint32_t>(size));
    std::memcpy(in.data() + kHeader, data, static_cast<size_t>(size));
    return Send(kSetOutBytes, in.data(), in.size(), nullptr, 0);
}

int32_t Io::SetOutBits(const int32_t* addr, const int32_t* bit, const uint8_t* data,
                       int32_t count) {
    // Checks run in this order: device, null arrays, count, then every entry. PackBits relies on
    // all of them; for example, a bit of 8 would make a 0x100 mask that does not fit the 8-bit
    // cast.
    if (int32_t result = CheckDevice()) return result;
    if (!addr || !bit || !data) return ErrorCode::ArgumentIsNull;
    if (count < 1) return IOErrorCode::IOCountOutOfRange;
    for (int32_t i = 0; i < count; ++i)
        if (!AddrOk(addr[i]) || !BitOk(bit[i])) return ErrorCode::IOAddressOutOfRange;
    wire::Record in = PackBits(addr, bit, data, count);
    return Send(kSetOutBits, in.data(), in.size(), nullptr, 0);
}

// Does no checks of its own; callers validate addr, size and data first. The request is a bare
// header. The answer mirrors it, and only the bytes after its header are copied out.
int32_t Io::ReadBytes(uint32_t command, int32_t addr, int32_t size, uint8_t* data) {
    wire::Record in = DataRecord(addr, 0, static_cast<uint32_t>(size), 0);
    wire::Record out(kHeader + static_cast<size_t>(size));
    if (int32_t result = Send(command, in.data(), in.size(), out.data(), out.size())) return result;
    std::memcpy(data, out.data() + kHeader, static_cast<size_t>(size));
    return 0;
}

int32_t Io::GetOutBit(int32_t addr, int32_t bit, uint8_t* data) {
    if (int32_t result = CheckDevice()) return result;
    // The range is checked before null data, as in the byte forms.
    if (!AddrOk(addr) || !BitOk(bit)) return ErrorCode::IOAddressOutOfRange;
    if (!data) return ErrorCode::ArgumentIsNull;
    uint8_t byte = 0;
    // Reads the whole byte with the plural command and size 1, then takes the bit. For example,
    // byte 0x24 at bit 2 yields 1.
    if (int32_t result = ReadBytes(kGetOutBytes, addr, 1, &byte)) return result;
    *data = (byte >> bit) & 1u;
    return 0;
}

int32_t Io::GetOutByte(int32_t addr, uint8_t* data) {
    if (int32_t result = CheckDevice()) return result;
    if (!AddrOk(addr)) return ErrorCode::IOAddressOutOfRange;
    if (!data) return ErrorCode::ArgumentIsNull;
    return ReadBytes(kGetOutBytes, addr, 1, data);
}

int32_t Io::GetOutBytes(int32_t addr, int32_t size, uint8_t* data) {
    if (int32_t result = CheckDevice()) return result;
    if (!BytesOk(addr, size)) return ErrorCode::IOAddressOutOfRange;
    if (!data) return ErrorCode::ArgumentIsNull;
    return ReadBytes(kGetOutBytes, addr, size, data);
}

int32_t Io::GetInBit(int32_t addr, int32_t bit, uint8_t* data) {
    if (int32_t result = CheckDevice()) return result;
    if (!AddrOk(addr) || !BitOk(bit)) return ErrorCode::IOAddressOutOfRange;
    if (!data) return ErrorCode::ArgumentIsNull;
    uint8_t byte = 0;
    // The input bit comes from kGetInByte, the same command as GetInByte, while GetInBytes uses
    // kGetInBytes.
    if (int32_t result = ReadBytes(kGetInByte, addr, 1, &byte)) return result;
    *data = (byte >> bit) & 1u;
    return 0;
}

int32_t Io::GetInByte(int32_t addr, uint8_t* data) {
    if (int32_t result = CheckDevice()) return result;
    if (!AddrOk(addr)) return ErrorCode::IOAddressOutOfRange;
    if (!data) return ErrorCode::ArgumentIsNull;
    return ReadBytes(kGetInByte, addr, 1, data);
}

int32_t Io::GetInBytes(int32_t addr, int32_t size, uint8_t* data) {
    if (int32_t result = CheckDevice()) return result;
    if (!BytesOk(addr, size)) return ErrorCode::IOAddressOutOfRange;
    if (!data) return ErrorCode::ArgumentIsNull;
    return ReadBytes(kGetInBytes, addr, size, data);
}

int32_t Io::SetInitialOutByte(int32_t addr, uint8_t data, uint8_t enable) {
    if (int32_t result = CheckDevice()) return result;
    if (!AddrOk(addr)) return ErrorCode::IOAddressOutOfRange;
    // The header size is 0, as in SetOutByte; data goes at byte 6 and enable at byte 7.
    wire::Record in = DataRecord(addr, 0, 0, 2);
    in.put<uint8_t>(kHeader, data);
    in.put<uint8_t>(kHeader + 1, enable);
    return Send(kSetInitialOutByte, in.data(), in.size(), nullptr, 0);
}

int32_t Io::SetInitialOutBytes(int32_t addr, int32_t size, const uint8_t* data,
                               const uint8_t* enable) {
    if (int32_t result = CheckDevice()) return result;
    if (!BytesOk(addr, size)) return ErrorCode::IOAddressOutOfRange;
    if (!data || !enable) return ErrorCode::ArgumentIsNull;
    const uint32_t n = static_cast<uint32_t>(size);
    // The payload is data[n] followed by enable[n]. For example, size 3 gives a 12-byte record
    // with data at 6..8 and enable at 9..11.
    wire::Record in = DataRecord(addr, 0, n, 2 * n);
    std::memcpy(in.data() + kHeader, data, n);
    std::memcpy(in.data() + kHeader + n, enable, n);
    return Send(kSetInitialOutBytes, in.data(), in.size(), nullptr, 0);
}

int32_t Io::GetInitialOutByte(int32_t addr, uint8_t* data, uint8_t* enable) {
    if (int32_t result = CheckDevice()) return result;
    if (!AddrOk(addr)) return ErrorCode::IOAddressOutOfRange;
    if (!data || !enable) return ErrorCode::ArgumentIsNull;
    // Uses the plural command with size 1. The answer carries data at byte 6 and enable at byte 7.
    wire::Record in = DataRecord(addr, 0, 1, 2);
    wire::Record out(kHeader + 2);
    if (int32_t result = Send(kGetInitialOutBytes, in.data(), in.size(), out.data(), out.size()))
        return result;
    *data = out.get<uint8_t>(kHeader);
    *enable = out.get<uint8_t>(kHeader + 1);
    return 0;
}

int32_t Io::GetInitialOutBytes(int32_t addr, int32_t size, uint8_t* data, uint8_t* enable) {
    if (int32_t result = CheckDevice()) return result;
    if (!BytesOk(addr, size)) return ErrorCode::IOAddressOutOfRange;
    if (!data || !enable) return ErrorCode::ArgumentIsNull;
    const uint32_t n = static_cast<uint32_t>(size);
    wire::Record in = DataRecord(addr, 0, n, 2 * n);
    // The answer has the same layout as the request: n data bytes, then n enable bytes.
    wire::Record out(kHeader + 2 * n);
    if (int32_t result = Send(kGetInitialOutBytes, in.data(), in.size(), out.data(), out.size()))
        return result;
    std::memcpy(data, out.data() + kHeader, n);
    std::memcpy(enable, out.data() + kHeader + n, n);
    return 0;
}

int32_t Io::GetInitialOutByteInterruptId(int32_t addr, uint8_t* id) {
    if (int32_t result = CheckDevice()) return result;
    if (!AddrOk(addr)) return ErrorCode::IOAddressOutOfRange;
    if (!id) return ErrorCode::ArgumentIsNull;
    // One id byte per address, fetched with the same command as the plural form, using size 1.
    wire::Record in = DataRecord(addr, 0, 1, 1);
    wire::Record out(kHeader + 1);
    if (int32_t result =
            Send(kGetInitialOutBytesInterruptId, in.data(), in.size(), out.data(), out.size()))
        return result;
    *id = out.get<uint8_t>(kHeader);
    return 0;
}

int32_t Io::GetInitialOutBytesInterruptId(int32_t addr, int32_t size, uint8_t* id) {
    if (int32_t result = CheckDevice()) return result;
    if (!BytesOk(addr, size)) return ErrorCode::IOAddressOutOfRange;
    if (!id) return ErrorCode::ArgumentIsNull;
    const uint32_t n = static_cast<uint32_t>(size);
    // The request reserves n payload bytes; the answer's n ids start after its header.
    wire::Record in = DataRecord(addr, 0, n, n);
    wire::Record out(kHeader + n);
    if (int32_t result =
            Send(kGetInitialOutBytesInterruptId, in.data(), in.size(), out.data(), out.size()))
        return result;
    std::memcpy(id, out.data() + kHeader, n);
    return 0;
}

template <typename T>
int32_t Io::SetAnalog(uint32_t command, int32_t addr, T value) {
    if (int32_t result = CheckDevice()) return result;
    if (!WidthOk(addr, sizeof(T))) return ErrorCode::IOAddressOutOfRange;
    // Unlike the byte records, this one has no 6-byte header: a 32-bit address at 0 and the value
    // at 4. WidthOk keeps every byte of the value inside the image.
    wire::Record in(4 + sizeof(T));
    in.put<uint32_t>(0, static_cast<uint32_t>(addr));
    in.put<T>(4, value);
    return Send(command, in.data(), in.size(), nullptr, 0);
}

template <typename T>
int32_t Io::GetAnalog(uint32_t command, int32_t addr, T* value) {
    if (int32_t result = CheckDevice()) return result;
    if (!value) return ErrorCode::ArgumentIsNull;
    // Here the null pointer is checked before the range, the reverse of the byte calls. The value
    // is read from byte 4 of the answer.
    if (!WidthOk(addr, sizeof(T))) return ErrorCode::IOAddressOutOfRange;
    wire::Record in(4);
    in.put<uint32_t>(0, static_cast<uint32_t>(addr));
    wire::Record out(4 + sizeof(T));
    if (int32_t result = Send(command, in.data(), in.size(), out.data(), out.size())) return result;
    *value = out.get<T>(4);
    return 0;
}

// Signed and unsigned forms of one width share a command; only the byte count travels, and the
// value's bytes are the same.
int32_t Io::SetOutAnalogDataChar(int32_t a, int8_t v) { return SetAnalog(kSetOutAnalogDataChar, a, v); }
int32_t Io::SetOutAnalogDataUChar(int32_t a, uint8_t v) { return SetAnalog(kSetOutAnalogDataChar, a, v); }
int32_t Io::SetOutAnalogDataShort(int32_t a, int16_t v) { return SetAnalog(kSetOutAnalogDataShort, a, v); }
int32_t Io::SetOutAnalogDataUShort(int32_t a, uint16_t v) { return SetAnalog(kSetOutAnalogDataShort, a, v); }
int32_t Io::SetOutAnalogDataInt(int32_t a, int32_t v) { return SetAnalog(kSetOutAnalogDataInt, a, v); }
int32_t Io::SetOutAnalogDataUInt(int32_t a, uint32_t v) { return SetAnalog(kSetOutAnalogDataInt, a, v); }
int32_t Io::GetOutAnalogDataChar(int32_t a, int8_t* v) { return GetAnalog(kGetOutAnalogDataChar, a, v); }
int32_t Io::GetOutAnalogDataUChar(int32_t a, uint8_t* v) { return GetAnalog(kGetOutAnalogDataChar, a, v); }
int32_t Io::GetOutAnalogDataShort(int32_t a, int16_t* v) { return GetAnalog(kGetOutAnalogDataShort, a, v); }
int32_t Io::GetOutAnalogDataUShort(int32_t a, uint16_t* v) { return GetAnalog(kGetOutAnalogDataShort, a, v); }
int32_t Io::GetOutAnalogDataInt(int32_t a, int32_t* v) { return GetAnalog(kGetOutAnalogDataInt, a, v); }
int32_t Io::GetOutAnalogDataUInt(int32_t a, uint32_t* v) { return GetAnalog(kGetOutAnalogDataInt, a, v); }
int32_t Io::GetInAnalogDataChar(int32_t a, int8_t* v) { return GetAnalog(kGetInAnalogDataChar, a, v); }
int32_t Io::GetInAnalogDataUChar(int32_t a, uint8_t* v) { return GetAnalog(kGetInAnalogDataChar, a, v); }
int32_t Io::GetInAnalogDataShort(int32_t a, int16_t* v) { return GetAnalog(kGetInAnalogDataShort, a, v); }
int32_t Io::GetInAnalogDataUShort(int32_t a, uint16_t* v) { return GetAnalog(kGetInAnalogDataShort, a, v); }
int32_t Io::GetInAnalogDataInt(int32_t a, int32_t* v) { return GetAnalog(kGetInAnalogDataInt, a, v); }
int32_t Io::GetInAnalogDataUInt(int32_t a, uint32_t* v) { return GetAnalog(kGetInAnalogDataInt, a, v); }

// ---- directly in the region ------------------------------------------------------

int32_t Io::CheckImage() const {
    if (int32_t result = CheckDevice()) return result;
    // The command forms work without this region. Only the Ex forms need it mapped, and they
    // return SharedMemoryNull when it is not.
    if (image_.Handle() == 0 || !image_.Address()) return IOErrorCode::SharedMemoryNull;
    return 0;
}

int32_t Io::CheckImageAndMask() const {
    if (int32_t result = CheckImage()) return result;
    // Writes also need the mask region, because WriteMasked and WriteBitMasked read the mode byte
    // and mask bytes. Reads need only the image.
    if (mask_.Handle() == 0 || !mask_.Address()) return IOErrorCode::SharedMemoryNull;
    return 0;
}

int32_t Io::CopyEx(uint32_t offset, int32_t addr, int32_t size, uint8_t* data) {
    if (int32_t result = CheckImage()) return result;
    if (!BytesOk(addr, size)) return ErrorCode::IOAddressOutOfRange;
    if (!data) return ErrorCode::ArgumentIsNull;
    // BytesOk bounds addr + size by 8000, so with offset 0 or 8000 the copy stays within the
    // 16000-byte region.
    std::memcpy(data, static_cast<const uint8_t*>(image_.Address()) + offset + addr,
                static_cast<size_t>(size));
    return 0;
}

int32_t Io::BitEx(uint32_t offset, int32_t addr, int32_t bit, uint8_t* data) {
    if (int32_t result = CheckImage()) return result;
    if (!AddrOk(addr) || !BitOk(bit)) return ErrorCode::IOAddressOutOfRange;
    if (!data) return ErrorCode::ArgumentIsNull;
    *data = (static_cast<const uint8_t*>(image_.Address())[offset + addr] >> bit) & 1u;
    return 0;
}

// The In forms read at offset 0, and the Out forms at kOutputs. The byte form is CopyEx with size
// 1.
int32_t Io::GetInBitEx(int32_t a, int32_t b, uint8_t* d) { return BitEx(0, a, b, d); }
int32_t Io::GetInByteEx(int32_t a, uint8_t* d) { return CopyEx(0, a, 1, d); }
int32_t Io::GetInBytesEx(int32_t a, int32_t s, uint8_t* d) { return CopyEx(0, a, s, d); }
int32_t Io::GetOutBitEx(int32_t a, int32_t b, uint8_t* d) { return BitEx(kOutputs, a, b, d); }
int32_t Io::GetOutByteEx(int32_t a, uint8_t* d) { return CopyEx(kOutputs, a, 1, d); }
int32_t Io::GetOutBytesEx(int32_t a, int32_t s, uint8_t* d) { return CopyEx(kOutputs, a, s, d); }

// Callers have already checked both regions and the range. The mask byte for an address is at the
// same index as that address.
void Io::WriteMasked(uint32_t addr, const uint8_t* bytes, uint32_t n) {
    uint8_t* out = static_cast<uint8_t*>(image_.Address()) + kOutputs + addr;
    const uint8_t* mask = static_cast<const uint8_t*>(mask_.Address());
    if (mask[kMaskMode] == 0) {
        std::memcpy(out, bytes, n);
        return;
    }
    // Mask bits set to 1 take the new bits; bits set to 0 keep the old ones. For example, new
    // 0xFF, mask 0x0F and old 0xA0 give 0xAF.
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t m = mask[addr + i];
        out[i] = static_cast<uint8_t>((bytes[i] & m) | (out[i] & ~m));
    }
}

void Io::WriteBitMasked(uint32_t addr, uint32_t bit, bool on) {
    uint8_t* out = static_cast<uint8_t*>(image_.Address()) + kOutputs + addr;
    const uint8_t* mask = static_cast<const uint8_t*>(mask_.Address());
    // For example, bit 5 gives m = 0x20. With masking on and mask[addr] = 0xDF, m becomes 0, and
    // neither branch changes the byte.
    uint8_t m = static_cast<uint8_t>(1u << bit);
    if (mask[kMaskMode] != 0) m &= mask[addr];
    if (on) *out |= m;
    else *out &= static_cast<uint8_t>(~m);
}

int32_t Io::SetOutBitEx(int32_t addr, int32_t bit, uint8_t data) {
    if (int32_t result = CheckImageAndMask()) return result;
    if (!AddrOk(addr) || !BitOk(bit)) return ErrorCode::IOAddressOutOfRange;
    // Any nonzero data sets the bit; only 0 clears it.
    WriteBitMasked(static_cast<uint32_t>(addr), static_cast<uint32_t>(bit), data != 0);
    return 0;
}

int32_t Io::SetOutByteEx(int32_t addr, uint8_t data) {
    if (int32_t result = CheckImageAndMask()) return result;
    if (!AddrOk(addr)) return ErrorCode::IOAddressOutOfRange;
    // The single byte goes through the same masked path as a run of bytes.
    WriteMasked(static_cast<uint32_t>(addr), &data, 1);
    return 0;
}

int32_t Io::SetOutBytesEx(int32_t addr, int32_t size, const uint8_t* data) {
    if (int32_t result = CheckImageAndMask()) return result;
    if (!BytesOk(addr, size)) return ErrorCode::IOAddressOutOfRange;
    if (!data) return ErrorCode::ArgumentIsNull;
    WriteMasked(static_cast<uint32_t>(addr), data, static_cast<uint32_t>(size));
    return 0;
}

int32_t Io::SetOutBitsEx(const int32_t* addr, const int32_t* bit, const uint8_t* data,
                         int32_t count) {
    if (int32_t result = CheckImageAndMask()) return result;
    if (!addr || !bit || !data) return ErrorCode::ArgumentIsNull;
    if (count <= 0) return IOErrorCode::IOCountOutOfRange;
    // Every entry first: one bad entry writes nothing.
    for (int32_t i = 0; i < count; ++i)
        if (!AddrOk(addr[i]) || !BitOk(bit[i])) return ErrorCode::IOAddressOutOfRange;
    // Entries are written in order, so a later duplicate of an address and bit wins.
    for (int32_t i = 0; i < count; ++i)
        WriteBitMasked(static_cast<uint32_t>(addr[i]), static_cast<uint32_t>(bit[i]), data[i] != 0);
    return 0;
}

template <typename T>
int32_t Io::SetAnalogEx(int32_t addr, T value) {
    if (int32_t result = CheckImageAndMask()) return result;
    if (!WidthOk(addr, sizeof(T))) return ErrorCode::IOAddressOutOfRange;
    uint8_t bytes[sizeof(T)];
    // Stores the value little-endian, then writes it through the mask byte by byte. For example, a
    // uint16 0x1234 at address 100 puts 0x34 at 100 and 0x12 at 101, each merged with its own mask
    // byte.
    wire::StoreLE<T>(bytes, value);
    WriteMasked(static_cast<uint32_t>(addr), bytes, sizeof(T));
    return 0;
}

template <typename T>
int32_t Io::GetAnalogEx(uint32_t offset, int32_t addr, T* value) {
    if (int32_t result = CheckImage()) return result;
    if (!value) return ErrorCode::ArgumentIsNull;
    if (!WidthOk(addr, sizeof(T))) return ErrorCode::IOAddressOutOfRange;
    *value = wire::LoadLE<T>(static_cast<const uint8_t*>(image_.Address()) + offset + addr);
    return 0;
}

// The Set forms take no offset because only the output image is ever written.
int32_t Io::SetOutAnalogDataCharEx(int32_t a, int8_t v) { return SetAnalogEx(a, v); }
int32_t Io::SetOutAnalogDataUCharEx(int32_t a, uint8_t v) { return SetAnalogEx(a, v); }
int32_t Io::SetOutAnalogDataShortEx(int32_t a, int16_t v) { return SetAnalogEx(a, v); }
int32_t Io::SetOutAnalogDataUShortEx(int32_t a, uint16_t v) { return SetAnalogEx(a, v); }
int32_t Io::SetOutAnalogDataIntEx(int32_t a, int32_t v) { return SetAnalogEx(a, v); }
int32_t Io::SetOutAnalogDataUIntEx(int32_t a, uint32_t v) { return SetAnalogEx(a, v); }
int32_t Io::GetOutAnalogDataCharEx(int32_t a, int8_t* v) { return GetAnalogEx(kOutputs, a, v); }
int32_t Io::GetOutAnalogDataUCharEx(int32_t a, uint8_t* v) { return GetAnalogEx(kOutputs, a, v); }
int32_t Io::GetOutAnalogDataShortEx(int32_t a, int16_t* v) { return GetAnalogEx(kOutputs, a, v); }
int32_t Io::GetOutAnalogDataUShortEx(int32_t a, uint16_t* v) { return GetAnalogEx(kOutputs, a, v); }
int32_t Io::GetOutAnalogDataIntEx(int32_t a, int32_t* v) { return GetAnalogEx(kOutputs, a, v); }
int32_t Io::GetOutAnalogDataUIntEx(int32_t a, uint32_t* v) { return GetAnalogEx(kOutputs, a, v); }
int32_t Io::GetInAnalogDataCharEx(int32_t a, int8_t* v) { return GetAnalogEx(0, a, v); }
int32_t Io::GetInAnalogDataUCharEx(int32_t a, uint8_t* v) { return GetAnalogEx(0, a, v); }
int32_t Io::GetInAnalogDataShortEx(int32_t a, int16_t* v) { return GetAnalogEx(0, a, v); }
int32_t Io::GetInAnalogDataUShortEx(int32_t a, uint16_t* v) { return GetAnalogEx(0, a, v); }
int32_t Io::GetInAnalogDataIntEx(int32_t a, int32_t* v) { return GetAnalogEx(0, a, v); }
int32_t Io::GetInAnalogDataUIntEx(int32_t a, uint32_t* v) { return GetAnalogEx(0, a, v); }

}  // namespace zyraApi

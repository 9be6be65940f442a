// The UserMemory object: construction, the command forms and the direct (Ex)
// forms over the engine's region.
#include "zyraApi/UserMemory.h"

#include <cstring>

#include "Platform.h"
#include "TextFramework.h"
#include "UserMemoryCommands.h"
#include "Wire.h"
#include "qxdll.h"

namespace zyraApi {

using namespace usermemory;

namespace {

// The size of the user memory in bytes, which every address check compares against.
constexpr uint32_t kBytes = static_cast<uint32_t>(constants::maxUserMemoryBytes);  // 2539520
// The largest byte transfer allowed in SetMBytes and GetMBytes; the Ex forms have no such limit.
constexpr uint32_t kMaxTransfer = constants::maxUserMemoryReadWriteBytes;            // 253952
// SetMBits rejects a batch whose lowest and highest addresses span more than this many bytes,
// counting both ends.
constexpr uint32_t kMaxBitsSpan = 126976;  // a multi-bit write, lowest to highest address
// Each command record starts with the address, bit and size as u32 at 0, 4 and 8, followed by any
// data.
constexpr uint32_t kHeader = 12;           // u32 addr, u32 bit, u32 size
// Returned by the command forms when a transfer or a bit span is too large.
constexpr int32_t kTooManyBytes = 98307;
// The mapped region must be exactly the size of the user memory, so bounds checked against kBytes
// also bound the region.
static_assert(kMemoryRegionSize == kBytes);

// Casting to unsigned turns a negative value into a huge one, so one comparison rejects both
// negative and too-large values; -1 becomes 4294967295.
uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }
bool AddrOk(int32_t addr) { return U(addr) < kBytes; }
bool BitOk(int32_t bit) { return U(bit) <= 7; }
// size 1..limit and [addr, addr + size) inside the memory, with no sum formed.
bool BytesOk(int32_t addr, int32_t size) {
    // Comparing size with the room left after addr avoids forming addr + size, which could
    // overflow; addr kBytes - 4 with size 8 fails because 8 > 4, and addr kBytes fails for any
    // size because no room is left.
    return size > 0 && U(addr) <= kBytes && U(size) <= kBytes - U(addr);
}
// sizeof(T) bytes from addr must fit, so for a 4-byte value the last valid addr is kBytes - 4.
bool WidthOk(int32_t addr, uint32_t width) { return AddrOk(addr) && width <= kBytes - U(addr); }

// The size field in the header is separate from the payload length `data`, because reads send a
// size but carry no payload.
wire::Record DataRecord(int32_t addr, int32_t bit, uint32_t size, uint32_t data) {
    wire::Record r(kHeader + data);
    r.put<uint32_t>(0, U(addr));
    r.put<uint32_t>(4, U(bit));
    r.put<uint32_t>(8, size);
    return r;
}

const struct Entry {
    int32_t code;
    const char16_t* text;
} kMessages[] = {
#include "zyraApi/UserMemoryErrorTexts.inc"
};

// A linear search, so the text table need not be ordered or free of gaps; an unknown code gives
// nullptr.
const char16_t* Lookup(int32_t code) {
    for (const Entry& e : kMessages)
        if (e.code == code) return e.text;
    return nullptr;
}

const text::ErrorTable kErrorTable = {u"UserMemoryApi Error: ", Lookup, nullptr};

}  // namespace

// Codes in the module's own range pass through unchanged; every other code goes to the common
// mapping.
int32_t MapUserMemoryResult(int32_t code) {
    if (code >= UserMemoryErrorCode::CurrentlyReallocatingUserMemory &&
        code <= UserMemoryErrorCode::SharedMemoryNull)
        return code;
    return MapCommonResult(code);
}

UserMemory::UserMemory(ZYRAApi* device) : ModuleBase(device) { Construct(); }

UserMemory::UserMemory() : ModuleBase() { Construct(); }

void UserMemory::Construct() {
    CreateMembers();
    // Not mapped: the Ex forms answer 98308, the command forms still work.
    if (device_) memory_.Create(kMemoryRegionName, kMemoryRegionSize, kMemoryRegionAccess);
    platform::AppendVersionLine("UserMemoryApi");
}

// The members are deleted first, then the region is closed.
UserMemory::~UserMemory() {
    DeleteMembers();
    memory_.Close();
}

int32_t UserMemory::GetLibVersion(ApiVersion* version) {
    if (!version) return ErrorCode::ArgumentIsNull;
    version->major = kApiVersion.major;
    version->minor = kApiVersion.minor;
    version->revision = kApiVersion.revision;
    version->fix = kApiVersion.fix;
    return 0;
}

bool UserMemory::IsDeviceValid() { return CheckDevice() == 0; }

int32_t UserMemory::ErrorToString(int32_t errorCode, char16_t* text, uint32_t size) {
    return text::ErrorToString(&kErrorTable, errorCode, text, size);
}

int32_t UserMemory::ErrorToString(int32_t errorCode, char* text, uint32_t size) {
    return text::ErrorToString(&kErrorTable, errorCode, text, size);
}

// A zero size sends a null pointer in place of the buffer for that direction, and every engine
// result passes through MapUserMemoryResult.
int32_t UserMemory::Send(uint32_t command, const void* in, uint32_t inSize, void* out,
                         uint32_t outSize) {
    int32_t result = qxdll_SendCommand(Handle(), kModuleId, command, inSize ? in : nullptr, inSize,
                                       outSize ? out : nullptr, outSize, 0, &kApiVersion);
    return MapUserMemoryResult(result);
}

int32_t UserMemory::GetVersion(int32_t* major, int32_t* minor, int32_t* revision, int32_t* fix) {
    if (int32_t result = CheckDevice()) return result;
    wire::Record answer(16);
    // The answer holds four i32 fields at 0, 4, 8 and 12; a null output pointer just skips its
    // field.
    if (int32_t result = Send(kGetVersion, nullptr, 0, answer.data(), answer.size())) return result;
    if (major) *major = answer.get<int32_t>(0);
    if (minor) *minor = answer.get<int32_t>(4);
    if (revision) *revision = answer.get<int32_t>(8);
    if (fix) *fix = answer.get<int32_t>(12);
    return 0;
}

// ---- by command ----------------------------------------------------------------

int32_t UserMemory::SetMBit(int32_t addr, int32_t bit, uint8_t data) {
    if (int32_t result = CheckDevice()) return result;
    // The payload is one byte and the header size is 0; the address and bit go to the engine as
    // given, and the result is the mapped engine answer.
    wire::Record in = DataRecord(addr, bit, 0, 1);
    in.put<uint8_t>(kHeader, data);
    return Send(kSetMBit, in.data(), in.size(), nullptr, 0);
}

int32_t UserMemory::SetMByte(int32_t addr, uint8_t data) {
    if (int32_t result = CheckDevice()) return result;
    wire::Record in = DataRecord(addr, 0, 0, 1);
    in.put<uint8_t>(kHeader, data);
    return Send(kSetMByte, in.data(), in.size(), nullptr, 0);
}

int32_t UserMemory::SetMBytes(int32_t addr, int32_t size, const uint8_t* data) {
    if (int32_t result = CheckDevice()) return result;
    // Taken as unsigned: a negative size is too many bytes.
    if (U(size) > kMaxTransfer) return kTooManyBytes;
    // A size of 0 passes the transfer check but fails here, so an empty write reports an address
    // error.
    if (!BytesOk(addr, size)) return ErrorCode::UserMemoryAddressOutOfRange;
    if (!data) return ErrorCode::ArgumentIsNull;
    // The header's size field and the payload length are both size.
    wire::Record in = DataRecord(addr, 0, U(size), U(size));
    std::memcpy(in.data() + kHeader, data, U(size));
    return Send(kSetMBytes, in.data(), in.size(), nullptr, 0);
}

int32_t UserMemory::SetMBits(const int32_t* addr, const int32_t* bit, const uint8_t* data,
                             int32_t count) {
    if (int32_t result = CheckDevice()) return result;
    if (!addr || !bit || !data) return ErrorCode::ArgumentIsNull;
    if (count <= 0) return UserMemoryErrorCode::UserMemoryCountOutOfRange;
    // lo and hi start at the first address and widen to the smallest and largest of all entries;
    // any bad entry ends the call before a record is built.
    uint32_t lo = U(addr[0]), hi = U(addr[0]);
    for (int32_t i = 0; i < count; ++i) {
        if (!AddrOk(addr[i]) || !BitOk(bit[i])) return ErrorCode::UserMemoryAddressOutOfRange;
        if (U(addr[i]) < lo) lo = U(addr[i]);
        if (U(addr[i]) > hi) hi = U(addr[i]);
    }
    // The span counts both ends, so addresses 10 and 12 give n = 3.
    const uint32_t n = hi - lo + 1;
    if (n > kMaxBitsSpan) return kTooManyBytes;
    // The payload is two n-byte arrays indexed by address - lo: values holds the bit values and
    // set marks which bits were given; (10, bit 3, 1) and (12, bit 0, 0) set bit 3 of values[0]
    // with set[0] = 0x08, and clear bit 0 of values[2] with set[2] = 0x01.
    wire::Record in = DataRecord(static_cast<int32_t>(lo), 0, n, 2 * n);
    uint8_t* values = in.data() + kHeader;
    uint8_t* set = values + n;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t at = U(addr[i]) - lo;
        const uint8_t m = static_cast<uint8_t>(1u << bit[i]);
        // The entries apply in order, so for a repeated address and bit the last entry decides the
        // value.
        if (data[i]) values[at] |= m;
        else values[at] &= static_cast<uint8_t>(~m);
        set[at] |= m;
    }
    return Send(kSetMBits, in.data(), in.size(), nullptr, 0);
}

int32_t UserMemory::GetMBit(int32_t addr, int32_t bit, uint8_t* data) {
    if (int32_t result = CheckDevice()) return result;
    if (!data) return ErrorCode::ArgumentIsNull;
    // A read request carries size 1 and no payload; the byte is read at offset 12 of the answer.
    wire::Record in = DataRecord(addr, bit, 1, 0);
    wire::Record out(kHeader + 1);
    if (int32_t result = Send(kGetMBit, in.data(), in.size(), out.data(), out.size())) return result;
    *data = out.get<uint8_t>(kHeader);
    return 0;
}

int32_t UserMemory::GetMByte(int32_t addr, uint8_t* data) {
    if (int32_t result = CheckDevice()) return result;
    if (!data) return ErrorCode::ArgumentIsNull;
    wire::Record in = DataRecord(addr, 0, 1, 0);
    wire::Record out(kHeader + 1);
    if (int32_t result = Send(kGetMByte, in.data(), in.size(), out.data(), out.size())) return result;
    *data = out.get<uint8_t>(kHeader);
    return 0;
}

int32_t UserMemory::GetMBytes(int32_t addr, int32_t size, uint8_t* data) {
    if (int32_t result = CheckDevice()) return result;
    // The checks run in the same order as in SetMBytes: a too-large or negative size, then the
    // range, then the pointer.
    if (U(size) > kMaxTransfer) return kTooManyBytes;
    if (!BytesOk(addr, size)) return ErrorCode::UserMemoryAddressOutOfRange;
    if (!data) return ErrorCode::ArgumentIsNull;
    wire::Record in = DataRecord(addr, 0, U(size), 0);
    wire::Record out(kHeader + U(size));
    if (int32_t result = Send(kGetMBytes, in.data(), in.size(), out.data(), out.size()))
        return result;
    // The data starts after the 12-byte header of the answer.
    std::memcpy(data, out.data() + kHeader, U(size));
    return 0;
}

template <typename T>
int32_t UserMemory::SetAnalog(uint32_t command, int32_t addr, T value) {
    if (int32_t result = CheckDevice()) return result;
    // An analog record has only a u32 address at 0 followed by the value, with no bit or size
    // fields.
    wire::Record in(4 + sizeof(T));
    in.put<uint32_t>(0, U(addr));
    in.put<T>(4, value);
    return Send(command, in.data(), in.size(), nullptr, 0);
}

template <typename T>
int32_t UserMemory::GetAnalog(uint32_t command, int32_t addr, T* value) {
    if (int32_t result = CheckDevice()) return result;
    if (!value) return ErrorCode::ArgumentIsNull;
    wire::Record in(4);
    in.put<uint32_t>(0, U(addr));
    wire::Record out(4 + sizeof(T));
    if (int32_t result = Send(command, in.data(), in.size(), out.data(), out.size())) return result;
    *value = out.get<T>(4);
    return 0;
}

int32_t UserMemory::SetMAnalogDataChar(int32_t a, int8_t v) { return SetAnalog(kSetMAnalogDataChar, a, v); }
// The signed and unsigned forms of each width use the same command, since only the bytes of the
// value are sent.
int32_t UserMemory::SetMAnalogDataUChar(int32_t a, uint8_t v) { return SetAnalog(kSetMAnalogDataChar, a, v); }
int32_t UserMemory::SetMAnalogDataShort(int32_t a, int16_t v) { return SetAnalog(kSetMAnalogDataShort, a, v); }
int32_t UserMemory::SetMAnalogDataUShort(int32_t a, uint16_t v) { return SetAnalog(kSetMAnalogDataShort, a, v); }
int32_t UserMemory::SetMAnalogDataInt(int32_t a, int32_t v) { return SetAnalog(kSetMAnalogDataInt, a, v); }
int32_t UserMemory::SetMAnalogDataUInt(int32_t a, uint32_t v) { return SetAnalog(kSetMAnalogDataInt, a, v); }
int32_t UserMemory::GetMAnalogDataChar(int32_t a, int8_t* v) { return GetAnalog(kGetMAnalogDataChar, a, v); }
int32_t UserMemory::GetMAnalogDataUChar(int32_t a, uint8_t* v) { return GetAnalog(kGetMAnalogDataChar, a, v); }
int32_t UserMemory::GetMAnalogDataShort(int32_t a, int16_t* v) { return GetAnalog(kGetMAnalogDataShort, a, v); }
int32_t UserMemory::GetMAnalogDataUShort(int32_t a, uint16_t* v) { return GetAnalog(kGetMAnalogDataShort, a, v); }
int32_t UserMemory::GetMAnalogDataInt(int32_t a, int32_t* v) { return GetAnalog(kGetMAnalogDataInt, a, v); }
int32_t UserMemory::GetMAnalogDataUInt(int32_t a, uint32_t* v) { return GetAnalog(kGetMAnalogDataInt, a, v); }

// ---- directly in the region ------------------------------------------------------

int32_t UserMemory::CheckRegion() const {
    if (int32_t result = CheckDevice()) return result;
    // The check needs both a handle and a mapped address, so a region that was never opened fails
    // here.
    if (memory_.Handle() == 0 || !memory_.Address()) return UserMemoryErrorCode::SharedMemoryNull;
    return 0;
}

int32_t UserMemory::SetMBitEx(int32_t addr, int32_t bit, uint8_t data) {
    if (int32_t result = CheckRegion()) return result;
    if (!AddrOk(addr) || !BitOk(bit)) return ErrorCode::UserMemoryAddressOutOfRange;
    // bit has already been checked to be in 0..7, so the shift stays within a byte.
    const uint8_t m = static_cast<uint8_t>(1u << bit);
    if (data) Bytes()[addr] |= m;
    else Bytes()[addr] &= static_cast<uint8_t>(~m);
    return 0;
}

int32_t UserMemory::SetMByteEx(int32_t addr, uint8_t data) {
    if (int32_t result = CheckRegion()) return result;
    if (!AddrOk(addr)) return ErrorCode::UserMemoryAddressOutOfRange;
    Bytes()[addr] = data;
    return 0;
}

int32_t UserMemory::SetMBytesEx(int32_t addr, int32_t size, const uint8_t* data) {
    if (int32_t result = CheckRegion()) return result;
    // There is no kMaxTransfer limit here: any span inside the memory, up to all of it, is copied
    // at once.
    if (!BytesOk(addr, size)) return ErrorCode::UserMemoryAddressOutOfRange;
    if (!data) return ErrorCode::ArgumentIsNull;
    std::memcpy(Bytes() + U(addr), data, U(size));
    return 0;
}

int32_t UserMemory::SetMBitsEx(const int32_t* addr, const int32_t* bit, const uint8_t* data,
                               int32_t count) {
    if (int32_t result = CheckRegion()) return result;
    if (!addr || !bit || !data) return ErrorCode::ArgumentIsNull;
    if (count <= 0) return UserMemoryErrorCode::UserMemoryCountOutOfRange;
    // Every entry first: one bad entry writes nothing.
    for (int32_t i = 0; i < count; ++i)
        if (!AddrOk(addr[i]) || !BitOk(bit[i])) return ErrorCode::UserMemoryAddressOutOfRange;
    // The entries apply in order, so for a repeated address and bit the last entry wins.
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t m = static_cast<uint8_t>(1u << bit[i]);
        if (data[i]) Bytes()[addr[i]] |= m;
        else Bytes()[addr[i]] &= static_cast<uint8_t>(~m);
    }
    return 0;
}

int32_t UserMemory::GetMBitEx(int32_t addr, int32_t bit, uint8_t* data) {
    if (int32_t result = CheckRegion()) return result;
    if (!AddrOk(addr) || !BitOk(bit)) return ErrorCode::UserMemoryAddressOutOfRange;
    if (!data) return ErrorCode::ArgumentIsNull;
    *data = (Bytes()[addr] >> bit) & 1u;
    return 0;
}

int32_t UserMemory::GetMByteEx(int32_t addr, uint8_t* data) {
    if (int32_t result = CheckRegion()) return result;
    if (!AddrOk(addr)) return ErrorCode::UserMemoryAddressOutOfRange;
    if (!data) return ErrorCode::ArgumentIsNull;
    *data = Bytes()[addr];
    return 0;
}

int32_t UserMemory::GetMBytesEx(int32_t addr, int32_t size, uint8_t* data) {
    if (int32_t result = CheckRegion()) return result;
    if (!BytesOk(addr, size)) return ErrorCode::UserMemoryAddressOutOfRange;
    if (!data) return ErrorCode::ArgumentIsNull;
    std::memcpy(data, Bytes() + U(addr), U(size));
    return 0;
}

template <typename T>
int32_t UserMemory::SetAnalogEx(int32_t addr, T value) {
    if (int32_t result = CheckRegion()) return result;
    // WidthOk alone bounds the write, so a 2-byte value at kBytes - 1 is rejected.
    if (!WidthOk(addr, sizeof(T))) return ErrorCode::UserMemoryAddressOutOfRange;
    wire::StoreLE<T>(Bytes() + U(addr), value);
    return 0;
}

template <typename T>
int32_t UserMemory::GetAnalogEx(int32_t addr, T* value) {
    if (int32_t result = CheckRegion()) return result;
    // A start outside the memory is rejected before the output pointer is checked, and the full
    // width is checked afterwards.
    if (!AddrOk(addr)) return ErrorCode::UserMemoryAddressOutOfRange;
    if (!value) return ErrorCode::ArgumentIsNull;
    if (!WidthOk(addr, sizeof(T))) return ErrorCode::UserMemoryAddressOutOfRange;
    *value = wire::LoadLE<T>(Bytes() + U(addr));
    return 0;
}

// Each Ex accessor takes its width from the type of v.
int32_t UserMemory::SetMAnalogDataCharEx(int32_t a, int8_t v) { return SetAnalogEx(a, v); }
int32_t UserMemory::SetMAnalogDataUCharEx(int32_t a, uint8_t v) { return SetAnalogEx(a, v); }
int32_t UserMemory::SetMAnalogDataShortEx(int32_t a, int16_t v) { return SetAnalogEx(a, v); }
int32_t UserMemory::SetMAnalogDataUShortEx(int32_t a, uint16_t v) { return SetAnalogEx(a, v); }
int32_t UserMemory::SetMAnalogDataIntEx(int32_t a, int32_t v) { return SetAnalogEx(a, v); }
int32_t UserMemory::SetMAnalogDataUIntEx(int32_t a, uint32_t v) { return SetAnalogEx(a, v); }
int32_t UserMemory::GetMAnalogDataCharEx(int32_t a, int8_t* v) { return GetAnalogEx(a, v); }
int32_t UserMemory::GetMAnalogDataUCharEx(int32_t a, uint8_t* v) { return GetAnalogEx(a, v); }
int32_t UserMemory::GetMAnalogDataShortEx(int32_t a, int16_t* v) { return GetAnalogEx(a, v); }
int32_t UserMemory::GetMAnalogDataUShortEx(int32_t a, uint16_t* v) { return GetAnalogEx(a, v); }
int32_t UserMemory::GetMAnalogDataIntEx(int32_t a, int32_t* v) { return GetAnalogEx(a, v); }
int32_t UserMemory::GetMAnalogDataUIntEx(int32_t a, uint32_t* v) { return GetAnalogEx(a, v); }

}  // namespace zyraApi

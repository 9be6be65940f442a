// The UserMemory adapter: forwarders to the native object, with the byte-array
// and list conversions.
#include "zyraApiPython/UserMemory.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "ErrorText.h"
#include "zyraApi/UserMemory.h"
#include "zyraApiPython/PyLists.h"

namespace zyraApiPython {

namespace {

// File-scope buffers shared by every UserMemory object: each ErrorToString call writes into
// gErrorMessage and gErrorResult, and each ApiLogToString call writes into gApiLogResult, so a
// later call overwrites the text an earlier call left there.
char gErrorMessage[1024];
char gErrorResult[1024];
char gApiLogResult[131072];

// Largest size that ReadBytes and WriteBytes accept; any size outside 1..253952 is refused with
// ArgumentOutOfRange before a buffer is allocated or the native object is called.
constexpr int kMaxArray = 253952;

// Reads size bytes through read into a temporary buffer and widens them into
// out (left alone on failure). A null out is passed on as null, so the native
// checks answer in their order.
template <typename F>
int ReadBytes(int size, int* out, F read) {
    // Checked first so a zero, negative or oversized size never reaches the vector constructor or
    // the native read.
    if (size < 1 || size > kMaxArray) return ErrorCode::ArgumentOutOfRange;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    int r = read(out ? bytes.data() : nullptr);
    // Only a successful read touches out; each byte is zero-extended, so a stored 0xFF becomes
    // 255, never -1.
    if (r == 0)
        for (int i = 0; i < size; ++i) out[i] = bytes[static_cast<size_t>(i)];
    return r;
}

// Narrows size ints (their low 8 bits) into a temporary buffer for write.
template <typename F>
int WriteBytes(int size, const int* in, F write) {
    // Same bounds as ReadBytes; a null in is still range-checked first and then reaches write as
    // null, with no buffer built.
    if (size < 1 || size > kMaxArray) return ErrorCode::ArgumentOutOfRange;
    if (!in) return write(nullptr);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // Each int keeps only its low 8 bits through the uint8_t cast: 256 becomes 0 and -1 becomes
    // 255.
    for (int i = 0; i < size; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(in[i]);
    return write(bytes.data());
}

}  // namespace

// The native object exists before CreateMembers runs, and the adapter owns it until the destructor
// deletes it.
UserMemory::UserMemory() : native_(new zyraApi::UserMemory()) { CreateMembers(); }

// A null api gives the native object a null handle instead of one taken from GetZYRAApiHand.
UserMemory::UserMemory(ZYRAApi* api) : native_(new zyraApi::UserMemory(api ? api->GetZYRAApiHand() : nullptr)) {
    CreateMembers();
}

UserMemory::~UserMemory() {
    // Members are deleted before native_, the reverse of the construction order.
    DeleteMembers();
    delete native_;
}

// Static: asks for the library version without the native object. version is zero-initialised, so
// any field the call leaves unset reads as 0 in the returned (result, major, minor, revision, fix)
// tuple.
PyObject* UserMemory::GetLibVersion() {
    zyraApi::ApiVersion version{};
    int result = zyraApi::UserMemory::GetLibVersion(&version);
    return Py_BuildValue("(iiiii)", result, version.major, version.minor, version.revision,
                         version.fix);
}

bool UserMemory::IsDeviceValid() { return native_->IsDeviceValid(); }

// Same tuple shape as GetLibVersion, but for the device behind native_; the four values start at 0
// for the same reason.
PyObject* UserMemory::GetVersion() {
    int32_t major = 0, minor = 0, revision = 0, fix = 0;
    int result = native_->GetVersion(&major, &minor, &revision, &fix);
    return Py_BuildValue("(iiiii)", result, major, minor, revision, fix);
}

// The record and its length go to ApiLogText together with the native converter, the shared
// gApiLogResult buffer and its size.
const char* UserMemory::ApiLogToString(PyObject* record, int length) {
    return ApiLogText(&zyraApi::UserMemory::ApiLogToString, record, length, gApiLogResult,
                      sizeof gApiLogResult);
}

const char* UserMemory::ErrorToString(int errorCode) {
    // The native text lands in gErrorMessage first; FormatErrorText then combines the code, the
    // native call's result and that text into gErrorResult.
    int result = zyraApi::UserMemory::ErrorToString(errorCode, gErrorMessage, sizeof gErrorMessage);
    return FormatErrorText(errorCode, result, gErrorMessage, gErrorResult, sizeof gErrorResult);
}

int UserMemory::GetMBytes(int addr, int size, int* out) {
    // The lambda captures addr and size by reference and passes the same size the buffer was built
    // with, so the native read is never told a length longer than its buffer.
    return ReadBytes(size, out, [&](uint8_t* b) { return native_->GetMBytes(addr, size, b); });
}

int UserMemory::GetMBytesEx(int addr, int size, int* out) {
    return ReadBytes(size, out, [&](uint8_t* b) { return native_->GetMBytesEx(addr, size, b); });
}

int UserMemory::SetMBytes(int addr, int size, int* values) {
    // Values are narrowed by WriteBytes before the native write sees them.
    return WriteBytes(size, values, [&](const uint8_t* b) { return native_->SetMBytes(addr, size, b); });
}

int UserMemory::SetMBytesEx(int addr, int size, int* values) {
    return WriteBytes(size, values, [&](const uint8_t* b) { return native_->SetMBytesEx(addr, size, b); });
}

int UserMemory::SetMBits(PyObject* addrs, PyObject* bits, PyObject* values, int count) {
    // count must be positive; it is also the number of items lists::ReadInt32 must take from each
    // list.
    if (count <= 0) return ErrorCode::ArgumentOutOfRange;
    std::vector<int32_t> a, b, d;
    // The lists are read in the order addresses, bits, values; the first failing read returns its
    // code and the later lists are not read.
    if (int r = lists::ReadInt32(addrs, count, &a)) return r;
    if (int r = lists::ReadInt32(bits, count, &b)) return r;
    if (int r = lists::ReadInt32(values, count, &d)) return r;
    // Any non-zero value sets the bit (not only its low 8 bits).
    std::vector<uint8_t> flags(d.size());
    // For example a value of 256, whose low 8 bits are 0, still gives flag 1.
    for (size_t i = 0; i < d.size(); ++i) flags[i] = d[i] != 0 ? 1 : 0;
    return native_->SetMBits(a.data(), b.data(), flags.data(), count);
}

int UserMemory::SetMBitsEx(PyObject* addrs, PyObject* bits, PyObject* values, int count) {
    // Same steps as SetMBits, forwarded to the native Ex call.
    if (count <= 0) return ErrorCode::ArgumentOutOfRange;
    std::vector<int32_t> a, b, d;
    if (int r = lists::ReadInt32(addrs, count, &a)) return r;
    if (int r = lists::ReadInt32(bits, count, &b)) return r;
    if (int r = lists::ReadInt32(values, count, &d)) return r;
    // Any non-zero value sets the bit (not only its low 8 bits).
    std::vector<uint8_t> flags(d.size());
    for (size_t i = 0; i < d.size(); ++i) flags[i] = d[i] != 0 ? 1 : 0;
    return native_->SetMBitsEx(a.data(), b.data(), flags.data(), count);
}

int UserMemory::GetMByte(int addr, int* out) {
    // A local byte receives the value; the native call gets null when out is null, and *out is
    // written only when the call returns 0, so it keeps its old value on failure.
    uint8_t b = 0;
    int r = native_->GetMByte(addr, out ? &b : nullptr);
    if (r == 0) *out = b;
    return r;
}

int UserMemory::GetMByteEx(int addr, int* out) {
    uint8_t b = 0;
    int r = native_->GetMByteEx(addr, out ? &b : nullptr);
    if (r == 0) *out = b;
    return r;
}

// Same pattern as GetMByte with the bit number passed through; the stored result is the byte the
// native call writes, widened to int.
int UserMemory::GetMBit(int addr, int bit, int* out) {
    uint8_t b = 0;
    int r = native_->GetMBit(addr, bit, out ? &b : nullptr);
    if (r == 0) *out = b;
    return r;
}

int UserMemory::GetMBitEx(int addr, int bit, int* out) {
    uint8_t b = 0;
    int r = native_->GetMBitEx(addr, bit, out ? &b : nullptr);
    if (r == 0) *out = b;
    return r;
}

// The byte and bit setters forward unchanged; their value types already match the native one-byte
// argument.
int UserMemory::SetMByte(int addr, unsigned char value) { return native_->SetMByte(addr, value); }

int UserMemory::SetMByteEx(int addr, unsigned char value) { return native_->SetMByteEx(addr, value); }

int UserMemory::SetMBit(int addr, int bit, unsigned char value) { return native_->SetMBit(addr, bit, value); }

int UserMemory::SetMBitEx(int addr, int bit, unsigned char value) { return native_->SetMBitEx(addr, bit, value); }

// Each analog setter casts its value to the fixed-width type the native call takes.
int UserMemory::SetMAnalogDataChar(int addr, signed char value) { return native_->SetMAnalogDataChar(addr, static_cast<int8_t>(value)); }

int UserMemory::SetMAnalogDataUChar(int addr, unsigned char value) { return native_->SetMAnalogDataUChar(addr, static_cast<uint8_t>(value)); }

int UserMemory::SetMAnalogDataShort(int addr, short value) { return native_->SetMAnalogDataShort(addr, static_cast<int16_t>(value)); }

int UserMemory::SetMAnalogDataUShort(int addr, unsigned short value) { return native_->SetMAnalogDataUShort(addr, static_cast<uint16_t>(value)); }

int UserMemory::SetMAnalogDataInt(int addr, int value) { return native_->SetMAnalogDataInt(addr, static_cast<int32_t>(value)); }

int UserMemory::SetMAnalogDataUInt(int addr, unsigned int value) { return native_->SetMAnalogDataUInt(addr, static_cast<uint32_t>(value)); }

int UserMemory::SetMAnalogDataCharEx(int addr, signed char value) { return native_->SetMAnalogDataCharEx(addr, static_cast<int8_t>(value)); }

int UserMemory::SetMAnalogDataUCharEx(int addr, unsigned char value) { return native_->SetMAnalogDataUCharEx(addr, static_cast<uint8_t>(value)); }

int UserMemory::SetMAnalogDataShortEx(int addr, short value) { return native_->SetMAnalogDataShortEx(addr, static_cast<int16_t>(value)); }

int UserMemory::SetMAnalogDataUShortEx(int addr, unsigned short value) { return native_->SetMAnalogDataUShortEx(addr, static_cast<uint16_t>(value)); }

int UserMemory::SetMAnalogDataIntEx(int addr, int value) { return native_->SetMAnalogDataIntEx(addr, static_cast<int32_t>(value)); }

int UserMemory::SetMAnalogDataUIntEx(int addr, unsigned int value) { return native_->SetMAnalogDataUIntEx(addr, static_cast<uint32_t>(value)); }

// The analog getters follow the GetMByte pattern; signed widths sign-extend and unsigned ones
// zero-extend, so a stored 0xFF reads as -1 through GetMAnalogDataChar and as 255 through
// GetMAnalogDataUChar.
int UserMemory::GetMAnalogDataChar(int addr, int* value) {
    int8_t v = 0;
    int r = native_->GetMAnalogDataChar(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // sign-extended
    return r;
}

int UserMemory::GetMAnalogDataUChar(int addr, unsigned int* value) {
    uint8_t v = 0;
    int r = native_->GetMAnalogDataUChar(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // zero-extended
    return r;
}

int UserMemory::GetMAnalogDataShort(int addr, int* value) {
    int16_t v = 0;
    int r = native_->GetMAnalogDataShort(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // sign-extended
    return r;
}

int UserMemory::GetMAnalogDataUShort(int addr, unsigned int* value) {
    uint16_t v = 0;
    int r = native_->GetMAnalogDataUShort(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // zero-extended
    return r;
}

int UserMemory::GetMAnalogDataInt(int addr, int* value) {
    int32_t v = 0;
    int r = native_->GetMAnalogDataInt(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // sign-extended
    return r;
}

int UserMemory::GetMAnalogDataUInt(int addr, unsigned int* value) {
    uint32_t v = 0;
    int r = native_->GetMAnalogDataUInt(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // zero-extended
    return r;
}

// The Ex getters repeat the same steps against the native Ex calls.
int UserMemory::GetMAnalogDataCharEx(int addr, int* value) {
    int8_t v = 0;
    int r = native_->GetMAnalogDataCharEx(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // sign-extended
    return r;
}

int UserMemory::GetMAnalogDataUCharEx(int addr, unsigned int* value) {
    uint8_t v = 0;
    int r = native_->GetMAnalogDataUCharEx(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // zero-extended
    return r;
}

int UserMemory::GetMAnalogDataShortEx(int addr, int* value) {
    int16_t v = 0;
    int r = native_->GetMAnalogDataShortEx(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // sign-extended
    return r;
}

int UserMemory::GetMAnalogDataUShortEx(int addr, unsigned int* value) {
    uint16_t v = 0;
    int r = native_->GetMAnalogDataUShortEx(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // zero-extended
    return r;
}

int UserMemory::GetMAnalogDataIntEx(int addr, int* value) {
    int32_t v = 0;
    int r = native_->GetMAnalogDataIntEx(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // sign-extended
    return r;
}

int UserMemory::GetMAnalogDataUIntEx(int addr, unsigned int* value) {
    uint32_t v = 0;
    int r = native_->GetMAnalogDataUIntEx(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // zero-extended
    return r;
}

}  // namespace zyraApiPython

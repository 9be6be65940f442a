// The Io adapter: forwarders to the native object, with the byte-array
// and list conversions.
#include "zyraApiPython/Io.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "ErrorText.h"
#include "zyraApi/Io.h"
#include "zyraApiPython/PyLists.h"

namespace zyraApiPython {

namespace {

// These static text buffers are shared by every Io instance. ErrorToString and ApiLogToString
// return pointers into them, so each call overwrites the text the previous call returned.
char gErrorMessage[1024];
char gErrorResult[1024];
// ApiLogText is given this buffer with its full size, so log text is bounded by sizeof
// gApiLogResult.
char gApiLogResult[131072];

// Byte-array sizes from 1 to 8000 are accepted; 0 or 8001 is refused before any allocation or
// native call.
constexpr int kMaxArray = 8000;

// Reads size bytes through read into a temporary buffer and widens them into
// out (left alone on failure). A null out is passed on as null, so the native
// checks answer in their order.
template <typename F>
int ReadBytes(int size, int* out, F read) {
    // The range check comes first, so a bad size never allocates or reaches the native getter; it
    // returns ArgumentOutOfRange.
    if (size < 1 || size > kMaxArray) return ErrorCode::ArgumentOutOfRange;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // The native getter fills the temporary bytes. When out is null it receives null and answers
    // with its own error.
    int r = read(out ? bytes.data() : nullptr);
    // Only on success is each byte widened into an int, so 0xFF arrives as 255 and out keeps its
    // old contents on failure.
    if (r == 0)
        for (int i = 0; i < size; ++i) out[i] = bytes[static_cast<size_t>(i)];
    return r;
}

// Narrows size ints (their low 8 bits) into a temporary buffer for write.
template <typename F>
int WriteBytes(int size, const int* in, F write) {
    if (size < 1 || size > kMaxArray) return ErrorCode::ArgumentOutOfRange;
    // A null input is forwarded as null after the size check, so the native setter's own check
    // answers.
    if (!in) return write(nullptr);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // Each int keeps only its low 8 bits: 256 is sent as 0 and -1 as 255.
    for (int i = 0; i < size; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(in[i]);
    return write(bytes.data());
}

}  // namespace

// The native object is built in the initializer, so CreateMembers runs once native_ exists.
Io::Io() : native_(new zyraApi::Io()) { CreateMembers(); }

// A null api gives the native Io a null handle instead of being dereferenced.
Io::Io(ZYRAApi* api) : native_(new zyraApi::Io(api ? api->GetZYRAApiHand() : nullptr)) {
    CreateMembers();
}

Io::~Io() {
    // Members are deleted before native_, the reverse of construction.
    DeleteMembers();
    delete native_;
}

PyObject* Io::GetLibVersion() {
    // A static call needing no device. The version record is zeroed, so a failed read still builds
    // a tuple of the result and four zeros.
    zyraApi::ApiVersion version{};
    int result = zyraApi::Io::GetLibVersion(&version);
    return Py_BuildValue("(iiiii)", result, version.major, version.minor, version.revision,
                         version.fix);
}

bool Io::IsDeviceValid() { return native_->IsDeviceValid(); }

PyObject* Io::GetVersion() {
    // Instance version read giving the same (result, major, minor, revision, fix) tuple, with
    // zeros where the native call leaves values unset.
    int32_t major = 0, minor = 0, revision = 0, fix = 0;
    int result = native_->GetVersion(&major, &minor, &revision, &fix);
    return Py_BuildValue("(iiiii)", result, major, minor, revision, fix);
}

const char* Io::ApiLogToString(PyObject* record, int length) {
    // The returned pointer is into gApiLogResult and stays valid only until the next
    // ApiLogToString call.
    return ApiLogText(&zyraApi::Io::ApiLogToString, record, length, gApiLogResult,
                      sizeof gApiLogResult);
}

const char* Io::ErrorToString(int errorCode) {
    int result = zyraApi::Io::ErrorToString(errorCode, gErrorMessage, sizeof gErrorMessage);
    // FormatErrorText combines the code, the lookup's result and its message into gErrorResult,
    // whose address is returned.
    return FormatErrorText(errorCode, result, gErrorMessage, gErrorResult, sizeof gErrorResult);
}

int Io::GetOutBytes(int addr, int size, int* out) {
    // For example, size 4 reads four bytes starting at addr through the shared ReadBytes path.
    return ReadBytes(size, out, [&](uint8_t* b) { return native_->GetOutBytes(addr, size, b); });
}

int Io::GetInBytes(int addr, int size, int* out) {
    return ReadBytes(size, out, [&](uint8_t* b) { return native_->GetInBytes(addr, size, b); });
}

int Io::GetOutBytesEx(int addr, int size, int* out) {
    // The Ex variants follow the same size check, temporary buffer and widening.
    return ReadBytes(size, out, [&](uint8_t* b) { return native_->GetOutBytesEx(addr, size, b); });
}

int Io::GetInBytesEx(int addr, int size, int* out) {
    return ReadBytes(size, out, [&](uint8_t* b) { return native_->GetInBytesEx(addr, size, b); });
}

int Io::SetOutBytes(int addr, int size, int* values) {
    // Writes size bytes at addr after narrowing them through WriteBytes.
    return WriteBytes(size, values, [&](const uint8_t* b) { return native_->SetOutBytes(addr, size, b); });
}

int Io::SetOutBytesEx(int addr, int size, int* values) {
    return WriteBytes(size, values, [&](const uint8_t* b) { return native_->SetOutBytesEx(addr, size, b); });
}

int Io::GetInitialOutBytesInterruptId(int addr, int size, int* out) {
    // Interrupt-id bytes use the same byte read path as the plain getters.
    return ReadBytes(size, out, [&](uint8_t* b) { return native_->GetInitialOutBytesInterruptId(addr, size, b); });
}

int Io::SetOutBits(PyObject* addrs, PyObject* bits, PyObject* values, int count) {
    // count must be positive. Each list is then read as count int32 values, and the first list
    // that fails returns its code without the native call.
    if (count <= 0) return ErrorCode::ArgumentOutOfRange;
    std::vector<int32_t> a, b, d;
    if (int r = lists::ReadInt32(addrs, count, &a)) return r;
    if (int r = lists::ReadInt32(bits, count, &b)) return r;
    if (int r = lists::ReadInt32(values, count, &d)) return r;
    // Any non-zero value sets the bit (not only its low 8 bits).
    std::vector<uint8_t> flags(d.size());
    // For example, 256 gives 1, where narrowing to the low byte would give 0.
    for (size_t i = 0; i < d.size(); ++i) flags[i] = d[i] != 0 ? 1 : 0;
    return native_->SetOutBits(a.data(), b.data(), flags.data(), count);
}

int Io::SetOutBitsEx(PyObject* addrs, PyObject* bits, PyObject* values, int count) {
    // The Ex form repeats the same list reading and flag conversion.
    if (count <= 0) return ErrorCode::ArgumentOutOfRange;
    std::vector<int32_t> a, b, d;
    if (int r = lists::ReadInt32(addrs, count, &a)) return r;
    if (int r = lists::ReadInt32(bits, count, &b)) return r;
    if (int r = lists::ReadInt32(values, count, &d)) return r;
    // Any non-zero value sets the bit (not only its low 8 bits).
    std::vector<uint8_t> flags(d.size());
    for (size_t i = 0; i < d.size(); ++i) flags[i] = d[i] != 0 ? 1 : 0;
    return native_->SetOutBitsEx(a.data(), b.data(), flags.data(), count);
}

int Io::GetOutByte(int addr, int* out) {
    uint8_t b = 0;
    // The native getter fills a local byte, or gets null when out is null; the byte is widened
    // into out only on success.
    int r = native_->GetOutByte(addr, out ? &b : nullptr);
    if (r == 0) *out = b;
    return r;
}

int Io::GetInByte(int addr, int* out) {
    uint8_t b = 0;
    int r = native_->GetInByte(addr, out ? &b : nullptr);
    if (r == 0) *out = b;
    return r;
}

int Io::GetOutByteEx(int addr, int* out) {
    uint8_t b = 0;
    int r = native_->GetOutByteEx(addr, out ? &b : nullptr);
    if (r == 0) *out = b;
    return r;
}

int Io::GetInByteEx(int addr, int* out) {
    uint8_t b = 0;
    int r = native_->GetInByteEx(addr, out ? &b : nullptr);
    if (r == 0) *out = b;
    return r;
}

int Io::GetInitialOutByteInterruptId(int addr, int* out) {
    uint8_t b = 0;
    int r = native_->GetInitialOutByteInterruptId(addr, out ? &b : nullptr);
    if (r == 0) *out = b;
    return r;
}

int Io::GetOutBit(int addr, int bit, int* out) {
    uint8_t b = 0;
    // Bit reads use the same local-byte scheme, so a bit arrives as the byte value the native call
    // writes.
    int r = native_->GetOutBit(addr, bit, out ? &b : nullptr);
    if (r == 0) *out = b;
    return r;
}

int Io::GetInBit(int addr, int bit, int* out) {
    uint8_t b = 0;
    int r = native_->GetInBit(addr, bit, out ? &b : nullptr);
    if (r == 0) *out = b;
    return r;
}

int Io::GetOutBitEx(int addr, int bit, int* out) {
    uint8_t b = 0;
    int r = native_->GetOutBitEx(addr, bit, out ? &b : nullptr);
    if (r == 0) *out = b;
    return r;
}

int Io::GetInBitEx(int addr, int bit, int* out) {
    uint8_t b = 0;
    int r = native_->GetInBitEx(addr, bit, out ? &b : nullptr);
    if (r == 0) *out = b;
    return r;
}

// Byte and bit setters pass the value straight through.
int Io::SetOutByte(int addr, unsigned char value) { return native_->SetOutByte(addr, value); }

int Io::SetOutByteEx(int addr, unsigned char value) { return native_->SetOutByteEx(addr, value); }

int Io::SetOutBit(int addr, int bit, unsigned char value) { return native_->SetOutBit(addr, bit, value); }

int Io::SetOutBitEx(int addr, int bit, unsigned char value) { return native_->SetOutBitEx(addr, bit, value); }

// Each analog setter casts to the fixed-width type of the same size and signedness, which keeps
// the value unchanged.
int Io::SetOutAnalogDataChar(int addr, signed char value) { return native_->SetOutAnalogDataChar(addr, static_cast<int8_t>(value)); }

int Io::SetOutAnalogDataUChar(int addr, unsigned char value) { return native_->SetOutAnalogDataUChar(addr, static_cast<uint8_t>(value)); }

int Io::SetOutAnalogDataShort(int addr, short value) { return native_->SetOutAnalogDataShort(addr, static_cast<int16_t>(value)); }

int Io::SetOutAnalogDataUShort(int addr, unsigned short value) { return native_->SetOutAnalogDataUShort(addr, static_cast<uint16_t>(value)); }

int Io::SetOutAnalogDataInt(int addr, int value) { return native_->SetOutAnalogDataInt(addr, static_cast<int32_t>(value)); }

int Io::SetOutAnalogDataUInt(int addr, unsigned int value) { return native_->SetOutAnalogDataUInt(addr, static_cast<uint32_t>(value)); }

int Io::SetOutAnalogDataCharEx(int addr, signed char value) { return native_->SetOutAnalogDataCharEx(addr, static_cast<int8_t>(value)); }

int Io::SetOutAnalogDataUCharEx(int addr, unsigned char value) { return native_->SetOutAnalogDataUCharEx(addr, static_cast<uint8_t>(value)); }

int Io::SetOutAnalogDataShortEx(int addr, short value) { return native_->SetOutAnalogDataShortEx(addr, static_cast<int16_t>(value)); }

int Io::SetOutAnalogDataUShortEx(int addr, unsigned short value) { return native_->SetOutAnalogDataUShortEx(addr, static_cast<uint16_t>(value)); }

int Io::SetOutAnalogDataIntEx(int addr, int value) { return native_->SetOutAnalogDataIntEx(addr, static_cast<int32_t>(value)); }

int Io::SetOutAnalogDataUIntEx(int addr, unsigned int value) { return native_->SetOutAnalogDataUIntEx(addr, static_cast<uint32_t>(value)); }

int Io::GetOutAnalogDataChar(int addr, int* value) {
    int8_t v = 0;
    int r = native_->GetOutAnalogDataChar(addr, value ? &v : nullptr);
    // For example, a stored 0xFF comes back as -1.
    if (r == 0) *value = v;  // sign-extended
    return r;
}

int Io::GetOutAnalogDataUChar(int addr, unsigned int* value) {
    uint8_t v = 0;
    int r = native_->GetOutAnalogDataUChar(addr, value ? &v : nullptr);
    // For example, a stored 0xFF comes back as 255.
    if (r == 0) *value = v;  // zero-extended
    return r;
}

int Io::GetOutAnalogDataShort(int addr, int* value) {
    int16_t v = 0;
    int r = native_->GetOutAnalogDataShort(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // sign-extended
    return r;
}

int Io::GetOutAnalogDataUShort(int addr, unsigned int* value) {
    uint16_t v = 0;
    int r = native_->GetOutAnalogDataUShort(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // zero-extended
    return r;
}

int Io::GetOutAnalogDataInt(int addr, int* value) {
    int32_t v = 0;
    int r = native_->GetOutAnalogDataInt(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // sign-extended
    return r;
}

int Io::GetOutAnalogDataUInt(int addr, unsigned int* value) {
    uint32_t v = 0;
    int r = native_->GetOutAnalogDataUInt(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // zero-extended
    return r;
}

int Io::GetOutAnalogDataCharEx(int addr, int* value) {
    int8_t v = 0;
    int r = native_->GetOutAnalogDataCharEx(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // sign-extended
    return r;
}

int Io::GetOutAnalogDataUCharEx(int addr, unsigned int* value) {
    uint8_t v = 0;
    int r = native_->GetOutAnalogDataUCharEx(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // zero-extended
    return r;
}

int Io::GetOutAnalogDataShortEx(int addr, int* value) {
    int16_t v = 0;
    int r = native_->GetOutAnalogDataShortEx(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // sign-extended
    return r;
}

int Io::GetOutAnalogDataUShortEx(int addr, unsigned int* value) {
    uint16_t v = 0;
    int r = native_->GetOutAnalogDataUShortEx(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // zero-extended
    return r;
}

int Io::GetOutAnalogDataIntEx(int addr, int* value) {
    int32_t v = 0;
    int r = native_->GetOutAnalogDataIntEx(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // sign-extended
    return r;
}

int Io::GetOutAnalogDataUIntEx(int addr, unsigned int* value) {
    uint32_t v = 0;
    int r = native_->GetOutAnalogDataUIntEx(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // zero-extended
    return r;
}

// Input analog reads repeat the output ones: a local of the exact width, widened into value only
// on success.
int Io::GetInAnalogDataChar(int addr, int* value) {
    int8_t v = 0;
    int r = native_->GetInAnalogDataChar(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // sign-extended
    return r;
}

int Io::GetInAnalogDataUChar(int addr, unsigned int* value) {
    uint8_t v = 0;
    int r = native_->GetInAnalogDataUChar(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // zero-extended
    return r;
}

int Io::GetInAnalogDataShort(int addr, int* value) {
    int16_t v = 0;
    int r = native_->GetInAnalogDataShort(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // sign-extended
    return r;
}

int Io::GetInAnalogDataUShort(int addr, unsigned int* value) {
    uint16_t v = 0;
    int r = native_->GetInAnalogDataUShort(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // zero-extended
    return r;
}

int Io::GetInAnalogDataInt(int addr, int* value) {
    int32_t v = 0;
    int r = native_->GetInAnalogDataInt(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // sign-extended
    return r;
}

int Io::GetInAnalogDataUInt(int addr, unsigned int* value) {
    uint32_t v = 0;
    int r = native_->GetInAnalogDataUInt(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // zero-extended
    return r;
}

int Io::GetInAnalogDataCharEx(int addr, int* value) {
    int8_t v = 0;
    int r = native_->GetInAnalogDataCharEx(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // sign-extended
    return r;
}

int Io::GetInAnalogDataUCharEx(int addr, unsigned int* value) {
    uint8_t v = 0;
    int r = native_->GetInAnalogDataUCharEx(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // zero-extended
    return r;
}

int Io::GetInAnalogDataShortEx(int addr, int* value) {
    int16_t v = 0;
    int r = native_->GetInAnalogDataShortEx(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // sign-extended
    return r;
}

int Io::GetInAnalogDataUShortEx(int addr, unsigned int* value) {
    uint16_t v = 0;
    int r = native_->GetInAnalogDataUShortEx(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // zero-extended
    return r;
}

int Io::GetInAnalogDataIntEx(int addr, int* value) {
    int32_t v = 0;
    int r = native_->GetInAnalogDataIntEx(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // sign-extended
    return r;
}

int Io::GetInAnalogDataUIntEx(int addr, unsigned int* value) {
    uint32_t v = 0;
    int r = native_->GetInAnalogDataUIntEx(addr, value ? &v : nullptr);
    if (r == 0) *value = v;  // zero-extended
    return r;
}

int Io::SetInitialOutByte(int addr, unsigned char value, unsigned char enable) {
    // The value and enable bytes go to the native call as given.
    return native_->SetInitialOutByte(addr, value, enable);
}

int Io::SetInitialOutBytes(int addr, int size, int* values, int* enable) {
    // The same 1..8000 bound as the byte arrays applies before allocation.
    if (size < 1 || size > kMaxArray) return ErrorCode::ArgumentOutOfRange;
    // Both temporaries are zero-filled, and each is filled only when its source array is present.
    std::vector<uint8_t> d(static_cast<size_t>(size)), e(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
        // Values and enables keep only their low 8 bits; for example, 257 becomes 1.
        if (values) d[static_cast<size_t>(i)] = static_cast<uint8_t>(values[i]);
        if (enable) e[static_cast<size_t>(i)] = static_cast<uint8_t>(enable[i]);
    }
    // A missing values or enable array is passed as null, so the native call decides how to treat
    // it.
    return native_->SetInitialOutBytes(addr, size, values ? d.data() : nullptr,
                                       enable ? e.data() : nullptr);
}

int Io::GetInitialOutByte(int addr, int* out, int* enable) {
    uint8_t d = 0, e = 0;
    // Each output gets a local byte, or null when its pointer is null; both are copied out only on
    // success.
    int r = native_->GetInitialOutByte(addr, out ? &d : nullptr, enable ? &e : nullptr);
    if (r == 0) {
        *out = d;
        *enable = e;
    }
    return r;
}

int Io::GetInitialOutBytes(int addr, int size, int* out, int* enable) {
    if (size < 1 || size > kMaxArray) return ErrorCode::ArgumentOutOfRange;
    std::vector<uint8_t> d(static_cast<size_t>(size)), e(static_cast<size_t>(size));
    // Temporaries are handed over only for the arrays the caller supplied; the others go as null.
    int r = native_->GetInitialOutBytes(addr, size, out ? d.data() : nullptr,
                                        enable ? e.data() : nullptr);
    if (r == 0)
        for (int i = 0; i < size; ++i) {
            // On success each byte pair is widened into out and enable at the same index.
            out[i] = d[static_cast<size_t>(i)];
            enable[i] = e[static_cast<size_t>(i)];
        }
    return r;
}

}  // namespace zyraApiPython

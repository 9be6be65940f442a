/*
 * Builds the UTF-16 text of result codes and of API-log records, with one bounded Appender doing
 * every write. The narrow UTF-8 forms run the wide form into a work buffer, then convert and copy
 * it. Error text walks a module's chain of ErrorTables and then the common table, and puts the
 * table's prefix before the message. Log text checks a record's header and finds the row for its
 * command id. It then verifies that the payload holds every byte the row's pieces read, appends
 * the pieces and, for a response, adds its result's text.
 */
#include "TextFramework.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "Text.h"
#include "Wire.h"
#include "zyraApi/ZYRAApi.h"

namespace zyraApi::text {

// ---- Appender ---------------------------------------------------------------

Appender::Appender(char16_t* buffer, size_t size) : buffer_(buffer), size_(size) {
    // Writing the zero here leaves a terminated empty text even when nothing is appended.
    if (size_ > 0) buffer_[0] = 0;
}

void Appender::Put(char16_t c) {
    // One slot stays for the zero: size 4 holds three characters. A fourth Put sets overflowed_,
    // which then stays set, and leaves the text unchanged.
    if (length_ + 1 < size_) {
        buffer_[length_++] = c;
        buffer_[length_] = 0;
    } else {
        overflowed_ = true;
    }
}

Appender& Appender::Text(const char16_t* text) {
    for (size_t i = 0; text && text[i]; ++i) Put(text[i]);
    return *this;
}

Appender& Appender::Text(const char* text) {
    if (!text) return *this;
    size_t n = std::strlen(text);
    // n + 1 units always suffice, since each UTF-8 sequence of k bytes yields at most k units.
    std::vector<char16_t> wide(n + 1);
    if (Utf8ToUtf16(text, wide.data(), wide.size())) return Text(wide.data());
    // For input that is not UTF-8, each byte becomes the unit of the same value.
    for (size_t i = 0; i < n; ++i) Put(static_cast<unsigned char>(text[i]));  // not UTF-8: bytes
    return *this;
}

Appender& Appender::Text16(const uint8_t* bytes, size_t maxUnits) {
    for (size_t i = 0; i < maxUnits; ++i) {
        // Reading little-endian pairs keeps the result independent of host byte order. The caller
        // must have 2 * maxUnits bytes readable.
        char16_t c = static_cast<char16_t>(wire::LoadLE<uint16_t>(bytes + 2 * i));
        if (c == 0) break;
        Put(c);
    }
    return *this;
}

Appender& Appender::Int(int64_t value) {
    char digits[24];
    // to_chars ignores the locale. 24 bytes hold any 64-bit value with its sign, and nothing is
    // appended if it fails.
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    for (char* p = digits; ec == std::errc() && p < end; ++p) Put(static_cast<char16_t>(*p));
    return *this;
}

Appender& Appender::UInt(uint64_t value) {
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    for (char* p = digits; ec == std::errc() && p < end; ++p) Put(static_cast<char16_t>(*p));
    return *this;
}

Appender& Appender::Hex(uint64_t value, int digitsWanted) {
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, 16);
    // Pads on the left with zeros, e.g. value 0xab with 4 digits gives "00ab". Base-16 to_chars
    // writes lower case.
    int count = static_cast<int>(end - digits);
    for (int i = count; i < digitsWanted; ++i) Put(u'0');
    for (char* p = digits; ec == std::errc() && p < end; ++p) Put(static_cast<char16_t>(*p));
    return *this;
}

Appender& Appender::Fixed(double value, int decimals) {
    // 512 bytes hold the largest double in fixed form, about 309 integer digits, plus the
    // asked-for decimals. A failed conversion appends "?".
    char digits[512];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed,
                                   decimals);
    if (ec != std::errc()) return Text(u"?");
    for (char* p = digits; p < end; ++p) Put(static_cast<char16_t>(*p));
    return *this;
}

// ---- error text -------------------------------------------------------------

namespace {

struct CommonEntry {
    int32_t code;
    const char16_t* text;
};

const CommonEntry kCommonTable[] = {
#include "zyraApi/CommonErrorTexts.inc"
};

const char16_t kNotDefined[] = u"Error string not defined for this error code.";

// Code 0 has no prefix, 256 through 342 inclusive get "QX Error: ", and any other code gets
// "ZYRAApi Error: ".
const char16_t* CommonPrefix(int32_t code) {
    if (code == 0) return u"";
    if (code >= 256 && code <= 342) return u"QX Error: ";
    return u"ZYRAApi Error: ";
}

int32_t WriteMessage(const char16_t* prefix, const char16_t* message, char16_t* buffer,
                     uint32_t size) {
    Appender out(buffer, size);
    out.Text(prefix).Text(message);
    // On BufferTooSmall, the part that fits stays in buffer.
    return out.Overflowed() ? ErrorCode::BufferTooSmall : 0;
}

// Copies a narrow text into buffer (size bytes), cutting it when needed.
int32_t CopyNarrow(const char* text, char* buffer, uint32_t size) {
    // text must not be null and size must be at least 1; the public callers check size. Example:
    // "abc" with size 3 gives "ab" and BufferTooSmall, while size 4 copies it whole.
    size_t n = std::strlen(text);
    if (n < size) {
        std::memcpy(buffer, text, n + 1);
        return 0;
    }
    std::memcpy(buffer, text, size - 1);
    buffer[size - 1] = 0;
    return ErrorCode::BufferTooSmall;
}

}  // namespace

// Linear search; the first entry with the code wins.
const char16_t* CommonErrorMessage(int32_t code) {
    for (const auto& entry : kCommonTable)
        if (entry.code == code) return entry.text;
    return nullptr;
}

int32_t ErrorToString(const ErrorTable* table, int32_t code, char16_t* buffer, uint32_t size) {
    if (!buffer) return ErrorCode::ArgumentIsNull;
    if (size == 0) return ErrorCode::ArgumentOutOfRange;
    // The first table whose lookup returns a message supplies both message and prefix. A null
    // table goes straight to the common table.
    for (; table; table = table->fallback) {
        if (const char16_t* message = table->lookup(code))
            return WriteMessage(table->prefix, message, buffer, size);
    }
    if (const char16_t* message = CommonErrorMessage(code))
        return WriteMessage(CommonPrefix(code), message, buffer, size);
    // Even an unknown code leaves the not-defined message in buffer. The result is
    // ErrorCodeNotDefined whether or not that message fit.
    WriteMessage(u"ZYRAApi Error: ", kNotDefined, buffer, size);
    return ErrorCode::ErrorCodeNotDefined;
}

int32_t ErrorToString(const ErrorTable* table, int32_t code, char* buffer, uint32_t size) {
    if (!buffer) return ErrorCode::ArgumentIsNull;
    if (size == 0) return ErrorCode::ArgumentOutOfRange;
    // A wide text over 255 units returns BufferTooSmall from the wide call. Non-ASCII text can
    // need more than 256 UTF-8 bytes, which returns StringConversionError.
    constexpr uint32_t kWork = 256;
    char16_t wide[kWork];
    int32_t result = ErrorToString(table, code, wide, kWork);
    if (result != 0) return result;
    char narrow[kWork];
    if (!Utf16ToUtf8(wide, kWork, narrow, sizeof narrow)) return ErrorCode::StringConversionError;
    return CopyNarrow(narrow, buffer, size < kWork ? size : kWork);
}

// ---- API-log text -----------------------------------------------------------

uint16_t ApiLogRecord::CommandId() const { return wire::LoadLE<uint16_t>(record_); }

// Header layout used here: command id at 0, response flag at 7, result at 8, payload length at 12,
// payload from 32.
int32_t ApiLogRecord::Result() const { return wire::LoadLE<int32_t>(record_ + 8); }

template <typename T>
T ApiLogRecord::Get(size_t offset) const {
    // Has compares offset to the length before subtracting, so the check cannot wrap.
    return Has(offset, sizeof(T)) ? wire::LoadLE<T>(Payload() + offset) : T{};
}
// The template is defined only in this file, so only these explicitly instantiated types can be
// read from other files.
template int8_t ApiLogRecord::Get<int8_t>(size_t) const;
template uint8_t ApiLogRecord::Get<uint8_t>(size_t) const;
template uint16_t ApiLogRecord::Get<uint16_t>(size_t) const;
template int16_t ApiLogRecord::Get<int16_t>(size_t) const;
template uint32_t ApiLogRecord::Get<uint32_t>(size_t) const;
template int32_t ApiLogRecord::Get<int32_t>(size_t) const;
template uint64_t ApiLogRecord::Get<uint64_t>(size_t) const;
template int64_t ApiLogRecord::Get<int64_t>(size_t) const;
template double ApiLogRecord::Get<double>(size_t) const;
template float ApiLogRecord::Get<float>(size_t) const;

namespace {

// Returns the first row with the id, or null.
const LogRow* FindRow(const LogRows& rows, uint16_t id) {
    for (const LogRow& row : rows)
        if (row.id == id) return &row;
    return nullptr;
}

// Payload bytes a piece reads at fixed offsets.
uint64_t FixedBytes(const LogPiece& piece) {
    // Returns the end offset a piece reads, in 64 bits so offset plus size cannot wrap. kU32 at
    // offset 6 needs 10 bytes, and kText16 with count 8 at offset 4 needs 20. kText16Rest needs
    // only its start, and for kHook, count is the byte total itself.
    switch (piece.value) {
        case LogValue::kNone: return 0;
        case LogValue::kI8:
        case LogValue::kU8: return piece.offset + uint64_t{1};
        case LogValue::kI16:
        case LogValue::kU16: return piece.offset + uint64_t{2};
        case LogValue::kI32:
        case LogValue::kU32: return piece.offset + uint64_t{4};
        case LogValue::kI64:
        case LogValue::kU64:
        case LogValue::kF64: return piece.offset + uint64_t{8};
        case LogValue::kText16: return piece.offset + uint64_t{2} * piece.count;
        case LogValue::kText16Rest: return piece.offset;
        case LogValue::kHook: return piece.count;
    }
    return 0;
}

// True when the payload holds every byte the pieces read.
bool PayloadHolds(const LogPieces& pieces, const ApiLogRecord& log) {
    // The largest end offset covers every piece, so one Has call checks them all.
    uint64_t fixed = 0;
    for (const LogPiece& piece : pieces) {
        uint64_t bytes = FixedBytes(piece);
        if (bytes > fixed) fixed = bytes;
    }
    if (!log.Has(0, fixed)) return false;
    // A list announced inside the fixed bytes: its own length counts too.
    for (const LogPiece& piece : pieces)
        if (piece.need && !log.Has(0, piece.need(log))) return false;
    return true;
}

template <typename T>
void AppendInteger(const LogPiece& piece, const ApiLogRecord& log, Appender& out, size_t at) {
    T value = log.Get<T>(at);
    if (!piece.names) {
        if constexpr (std::is_signed_v<T>) out.Int(value);
        else out.UInt(value);
        return;
    }
    // A negative value turns into one above any count.
    bool known = static_cast<uint64_t>(value) < piece.names->count;
    out.Text(known ? piece.names->words[static_cast<size_t>(value)] : piece.names->other);
}

}  // namespace

void AppendPieces(const LogPieces& pieces, const ApiLogRecord& log, Appender& out, size_t base) {
    for (const LogPiece& piece : pieces) {
        size_t at = base + piece.offset;
        // UTF-16 units from `at` that lie inside the payload.
        size_t unitsLeft = log.Has(at, 0) ? (log.PayloadLength() - at) / 2 : 0;
        size_t units = piece.value == LogValue::kText16 && piece.count < unitsLeft ? piece.count
                                                                                   : unitsLeft;
        // The label is written for every piece, kNone included.
        out.Text(piece.label);
        switch (piece.value) {
            case LogValue::kNone: break;
            case LogValue::kI8: AppendInteger<int8_t>(piece, log, out, at); break;
            case LogValue::kU8: AppendInteger<uint8_t>(piece, log, out, at); break;
            case LogValue::kI16: AppendInteger<int16_t>(piece, log, out, at); break;
            case LogValue::kU16: AppendInteger<uint16_t>(piece, log, out, at); break;
            case LogValue::kI32: AppendInteger<int32_t>(piece, log, out, at); break;
            case LogValue::kU32: AppendInteger<uint32_t>(piece, log, out, at); break;
            case LogValue::kI64: AppendInteger<int64_t>(piece, log, out, at); break;
            case LogValue::kU64: AppendInteger<uint64_t>(piece, log, out, at); break;
            case LogValue::kF64: out.Fixed(log.Get<double>(at), 6); break;
            case LogValue::kText16:
            case LogValue::kText16Rest:
                if (units > 0) out.Text16(log.Payload() + at, units);
                break;
            // The hook writes its own text and may call AppendPieces with a base to lay out list
            // entries.
            case LogValue::kHook: piece.hook(log, out); break;
        }
    }
}

int32_t ApiLogToString(const ApiLogModule& module, const uint8_t* record, uint32_t length,
                       char16_t* buffer, uint32_t size) {
    if (!record || !buffer) return ErrorCode::ArgumentIsNull;
    // A record needs at least the 32-byte header, so the subtraction below cannot underflow.
    if (length < ApiLogRecord::kHeaderSize || size == 0) return ErrorCode::ArgumentOutOfRange;
    uint32_t payload = wire::LoadLE<uint32_t>(record + 12);
    if (payload > length - ApiLogRecord::kHeaderSize) return ErrorCode::ArgumentOutOfRange;
    // Header bytes 3 to 5 must be 3, 6 and 0, the version the marker line also reports. Byte 6
    // must match the module's id.
    if (record[3] != 3 || record[4] != 6 || record[5] != 0) return ErrorCode::ModuleVersionMismatch;
    if (record[6] != module.moduleId) return ErrorCode::InvalidModuleId;

    ApiLogRecord log(record, payload);
    Appender out(buffer, size);
    bool hasPayloadPart = false;
    if (const LogRow* row = FindRow(module.rows, log.CommandId())) {
        const LogPieces& pieces = log.IsResponse() ? row->response : row->request;
        // A failed response carries no payload: its text has none to read.
        bool withPayload = !log.IsResponse() || log.Result() == 0;
        if (withPayload && !PayloadHolds(pieces, log)) return ErrorCode::ArgumentOutOfRange;
        out.Text(row->name);
        if (log.IsResponse()) {
            out.Text(u": ");
            // A successful response whose row has pieces shows those pieces and no result text.
            hasPayloadPart = pieces.count > 0;
        }
        if (withPayload) AppendPieces(pieces, log, out, 0);
    } else {
        // Example: "Motion unknown API(17)".
        out.Text(module.name).Text(u" unknown API(").Int(log.CommandId()).Text(u")");
        if (log.IsResponse()) out.Text(u": ");
    }
    // Overflow is checked before the result text. A result text that does not fit stays cut, and 0
    // is still returned.
    if (out.Overflowed()) return ErrorCode::BufferTooSmall;
    if (log.IsResponse() && (log.Result() != 0 || !hasPayloadPart)) {
        // The result's text goes at the end when there is room; its own
        // result does not count.
        size_t used = out.Length();
        int32_t mapped = module.mapResult ? module.mapResult(log.Result())
                                          : MapCommonResult(log.Result());
        // Writes over the appender's zero at `used`. size - used is at least 1 because the
        // appender did not overflow.
        ErrorToString(module.errors, mapped, buffer + used, static_cast<uint32_t>(size - used));
    }
    return 0;
}

int32_t ApiLogToString(const ApiLogModule& module, const uint8_t* record, uint32_t length,
                       char* buffer, uint32_t size, uint32_t workChars) {
    if (!buffer) return ErrorCode::ArgumentIsNull;
    if (size == 0) return ErrorCode::ArgumentOutOfRange;
    // Zero-filling keeps the wide text terminated for Utf16ToUtf8. The narrow buffer has workChars
    // bytes, so non-ASCII text needing more bytes returns StringConversionError.
    std::unique_ptr<char16_t[]> wide(new char16_t[workChars]());
    int32_t result = ApiLogToString(module, record, length, wide.get(), workChars);
    if (result != 0) return result;
    std::unique_ptr<char[]> narrow(new char[workChars]());
    if (!Utf16ToUtf8(wide.get(), workChars, narrow.get(), workChars))
        return ErrorCode::StringConversionError;
    return CopyNarrow(narrow.get(), buffer, size < workChars ? size : workChars);
}

int32_t ApiLogToString(WideApiLog decode, const uint8_t* record, uint32_t length, char* buffer,
                       uint32_t size, uint32_t workChars) {
    if (!buffer) return ErrorCode::ArgumentIsNull;
    if (size == 0) return ErrorCode::ArgumentOutOfRange;
    std::unique_ptr<char16_t[]> wide(new char16_t[workChars]());
    // The module's decoder fills the wide buffer. The conversion and copy after it follow the same
    // limits as the form above.
    int32_t result = decode(record, length, wide.get(), workChars);
    if (result != 0) return result;
    std::unique_ptr<char[]> narrow(new char[workChars]());
    if (!Utf16ToUtf8(wide.get(), workChars, narrow.get(), workChars))
        return ErrorCode::StringConversionError;
    return CopyNarrow(narrow.get(), buffer, size < workChars ? size : workChars);
}

}  // namespace zyraApi::text

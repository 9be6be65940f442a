// API-log text as rows: one row per command id of a module.
//
// A row names its command and lists the pieces of its request text and of the
// payload part of its response text. A piece is a label followed by at most one
// value read at a payload offset; a hook writes what no piece can (a list whose
// length the payload announces). The payload a text needs follows from its
// pieces, so a short payload is refused before anything is written, and no
// piece reads past the payload it was given.
//
//   constexpr LogPiece kWaitRequest[] = {Value<int32_t>(u": device id: ", 0),
//                                        Value<int32_t>(u", wait time: ", 4)};
//   constexpr LogPiece kWaitAnswer[] = {Value<int32_t>(u"Code: ", 0)};
//   constexpr LogRow kRows[] = {
//       {0, u"StartCommunication", {}, {}},
//       {10, u"WaitForDeviceWaitEvent", kWaitRequest, kWaitAnswer},
//   };
#ifndef ZYRA_API_COMMON_APILOGROWS_H
#define ZYRA_API_COMMON_APILOGROWS_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace zyraApi::text {

class ApiLogRecord;
class Appender;

// What a piece writes after its label.
enum class LogValue : uint8_t {
    kNone,
    kI8, kU8, kI16, kU16, kI32, kU32, kI64, kU64,  // decimal
    kF64,                                          // six decimals, as "%lf"
    kText16,      // UTF-16 text of at most `count` units, up to a zero
    kText16Rest,  // UTF-16 text in the rest of the payload, up to a zero
    kHook,        // written by `hook`
};

// Words of an enumerated value: words[v] for 0 <= v < count, `other` for any
// other value (null: nothing).
struct LogNames {
    const char16_t* const* words;
    uint32_t count;
    const char16_t* other;
};

struct LogPiece {
    const char16_t* label;
    LogValue value;
    uint32_t offset;  // in the payload
    uint32_t count;   // kText16: units; kHook: payload bytes it needs
    const LogNames* names;  // an integer value written as its word
    void (*hook)(const ApiLogRecord& record, Appender& out);
    // kHook over a list whose length the payload announces: the bytes it
    // needs, asked only once the fixed bytes of the text are there.
    uint32_t (*need)(const ApiLogRecord& record);
};

template <typename T>
constexpr LogValue ValueOf() {
    static_assert(std::is_same_v<T, int8_t> || std::is_same_v<T, uint8_t> ||
                      std::is_same_v<T, int16_t> || std::is_same_v<T, uint16_t> ||
                      std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> ||
                      std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t> ||
                      std::is_same_v<T, double>,
                  "a wire scalar");
    if constexpr (std::is_same_v<T, int8_t>) return LogValue::kI8;
    else if constexpr (std::is_same_v<T, uint8_t>) return LogValue::kU8;
    else if constexpr (std::is_same_v<T, int16_t>) return LogValue::kI16;
    else if constexpr (std::is_same_v<T, uint16_t>) return LogValue::kU16;
    else if constexpr (std::is_same_v<T, int32_t>) return LogValue::kI32;
    else if constexpr (std::is_same_v<T, uint32_t>) return LogValue::kU32;
    else if constexpr (std::is_same_v<T, int64_t>) return LogValue::kI64;
    else if constexpr (std::is_same_v<T, uint64_t>) return LogValue::kU64;
    else return LogValue::kF64;
}

// The label alone.
constexpr LogPiece Label(const char16_t* label) {
    return {label, LogValue::kNone, 0, 0, nullptr, nullptr, nullptr};
}
// The label, then the T at offset.
template <typename T>
constexpr LogPiece Value(const char16_t* label, uint32_t offset) {
    return {label, ValueOf<T>(), offset, 0, nullptr, nullptr, nullptr};
}
// The label, then the word of the integer T at offset.
template <typename T>
constexpr LogPiece Named(const char16_t* label, uint32_t offset, const LogNames& names) {
    static_assert(std::is_integral_v<T>, "an integer");
    return {label, ValueOf<T>(), offset, 0, &names, nullptr, nullptr};
}
// The label, then UTF-16 text of at most `units` units at offset.
constexpr LogPiece Text16(const char16_t* label, uint32_t offset, uint32_t units) {
    return {label, LogValue::kText16, offset, units, nullptr, nullptr, nullptr};
}
// The label, then the UTF-16 text from offset to the end of the payload.
constexpr LogPiece Text16Rest(const char16_t* label, uint32_t offset) {
    return {label, LogValue::kText16Rest, offset, 0, nullptr, nullptr, nullptr};
}
// The label, then what `hook` writes; it needs `bytes` of payload, and what
// `need` answers when the payload announces its own length.
constexpr LogPiece Hook(const char16_t* label, void (*hook)(const ApiLogRecord&, Appender&),
                        uint32_t bytes, uint32_t (*need)(const ApiLogRecord&) = nullptr) {
    return {label, LogValue::kHook, 0, bytes, nullptr, hook, need};
}

// A constant array, or none: the pieces of one text, the rows of a module.
template <typename T>
struct LogSpan {
    const T* items = nullptr;
    size_t count = 0;
    constexpr LogSpan() = default;
    template <size_t N>
    constexpr LogSpan(const T (&array)[N]) : items(array), count(N) {}
    const T* begin() const { return items; }
    const T* end() const { return items + count; }
};
using LogPieces = LogSpan<LogPiece>;

// One command. Its request text is the name, then the request pieces (their
// labels carry the separator: u": device id: "). Its response text is the
// name and ": ", then the response pieces when the logged result is 0: a
// response with pieces has a payload part, so the result's text follows it
// only when the result is not 0; a response without pieces is always
// followed by the result's text. A failed response needs no payload.
struct LogRow {
    uint16_t id;
    const char16_t* name;
    LogPieces request;
    LogPieces response;
};

// A module's rows, in any order, one per command id.
using LogRows = LogSpan<LogRow>;

}  // namespace zyraApi::text

#endif

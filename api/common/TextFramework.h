// Result-code text and API-log text, shared by every module.
//
// Text is built in UTF-16 by one bounded appender: it writes at the current
// end, never past the buffer, and reports when a piece did not fit (the part
// that fits stays). Numbers are formatted without the C locale.
#ifndef ZYRA_API_COMMON_TEXTFRAMEWORK_H
#define ZYRA_API_COMMON_TEXTFRAMEWORK_H

#include <cstddef>
#include <cstdint>

#include "ApiLogRows.h"

namespace zyraApi::text {

class Appender {
public:
    // size: characters of buffer, the terminating zero included (> 0).
    Appender(char16_t* buffer, size_t size);

    Appender& Text(const char16_t* text);
    // ASCII or UTF-8 text.
    Appender& Text(const char* text);
    // At most maxUnits UTF-16 units read from little-endian bytes, up to a zero.
    Appender& Text16(const uint8_t* bytes, size_t maxUnits);
    Appender& Int(int64_t value);
    Appender& UInt(uint64_t value);
    // Hexadecimal, at least `digits` digits, lower case.
    Appender& Hex(uint64_t value, int digits);
    // Fixed notation with `decimals` digits after the point.
    Appender& Fixed(double value, int decimals);

    bool Overflowed() const { return overflowed_; }
    size_t Length() const { return length_; }

private:
    void Put(char16_t c);
    char16_t* buffer_;
    size_t size_;
    size_t length_ = 0;
    bool overflowed_ = false;
};

// A module's error table: its prefix ("CoreMotionApi Error: ") and its
// messages. Codes it does not know go to `fallback`, or to the common table
// when that is null.
struct ErrorTable {
    const char16_t* prefix;
    const char16_t* (*lookup)(int32_t code);
    const ErrorTable* fallback;
};

// Wide form: size in characters. table null: the common table.
int32_t ErrorToString(const ErrorTable* table, int32_t code, char16_t* buffer, uint32_t size);
// Narrow form (UTF-8): size in bytes.
int32_t ErrorToString(const ErrorTable* table, int32_t code, char* buffer, uint32_t size);
// The common table's message of a code, or null.
const char16_t* CommonErrorMessage(int32_t code);

// One API-log record: a 32-byte header, then the payload.
class ApiLogRecord {
public:
    static constexpr uint32_t kHeaderSize = 32;
    ApiLogRecord(const uint8_t* record, uint32_t payloadLength)
        : record_(record), payloadLength_(payloadLength) {}

    uint16_t CommandId() const;
    bool IsResponse() const { return record_[7] != 0; }
    int32_t Result() const;
    uint32_t PayloadLength() const { return payloadLength_; }
    const uint8_t* Payload() const { return record_ + kHeaderSize; }
    // True when [offset, offset + bytes) lies inside the payload.
    bool Has(size_t offset, size_t bytes) const {
        return offset <= payloadLength_ && bytes <= payloadLength_ - offset;
    }
    // A payload value; zero when it is not inside the payload.
    template <typename T>
    T Get(size_t offset) const;

private:
    const uint8_t* record_;
    uint32_t payloadLength_;
};

// A module's API-log decoder: its rows, and its name for command ids that
// have none ("<name> unknown API(%d)").
struct ApiLogModule {
    uint8_t moduleId;
    const char16_t* name;
    LogRows rows;
    // The text of a response's result: the module's map and error table
    // (null: the common ones).
    int32_t (*mapResult)(int32_t code) = nullptr;
    const ErrorTable* errors = nullptr;
};

// Appends the pieces' text, their offsets counted from `base`: a hook writes
// the entries of a list with it. A value outside the payload reads as zero, a
// text as the units inside it. Hooks among the pieces read the record itself.
void AppendPieces(const LogPieces& pieces, const ApiLogRecord& log, Appender& out, size_t base);

// Wide form: size in characters.
int32_t ApiLogToString(const ApiLogModule& module, const uint8_t* record, uint32_t length,
                       char16_t* buffer, uint32_t size);
// Narrow form through a work buffer of workChars characters.
int32_t ApiLogToString(const ApiLogModule& module, const uint8_t* record, uint32_t length,
                       char* buffer, uint32_t size, uint32_t workChars);
// The narrow form of a module's own wide decoder.
using WideApiLog = int32_t (*)(const uint8_t* record, uint32_t length, char16_t* buffer,
                               uint32_t size);
int32_t ApiLogToString(WideApiLog wide, const uint8_t* record, uint32_t length, char* buffer,
                       uint32_t size, uint32_t workChars);

}  // namespace zyraApi::text

#endif

// Log: text of result codes and of module 11's API-log records.
#include <iterator>

#include "LogCommands.h"
#include "TextFramework.h"
#include "zyraApi/Log.h"

namespace zyraApi {

namespace log {

namespace {

// The working size in characters, passed only by the narrow-char form of ApiLogToString.
constexpr uint32_t kLogWorkChars = 1024;

struct Entry {
    int32_t code;
    const char16_t* text;
};

// One entry per code, in code order, from the enumeration table.
const Entry kMessages[] = {
#include "zyraApi/LogErrorTexts.inc"
};
// Each code from LogTimeIsZero to NoMoreLogData maps to a table slot: slot = code - kFirst.
constexpr int32_t kFirst = LogErrorCode::LogTimeIsZero;
// Keeps the included text table at exactly one entry per code in that range, so the index Lookup
// forms stays in bounds.
static_assert(std::size(kMessages) == LogErrorCode::NoMoreLogData - LogErrorCode::LogTimeIsZero + 1);

// Gives nullptr for a code outside the range or for a slot whose code field differs; code kFirst +
// 2 reads kMessages[2] and returns its text only if that entry's code matches.
const char16_t* Lookup(int32_t code) {
    if (code < kFirst || code - kFirst >= static_cast<int32_t>(std::size(kMessages))) return nullptr;
    const Entry& entry = kMessages[code - kFirst];
    return entry.code == code ? entry.text : nullptr;
}

// A prefix, the lookup function and no further table.
const text::ErrorTable kErrorTable = {u"LogApi Error: ", Lookup, nullptr};

// The GetVersion answer is four i32 fields at byte offsets 0, 4, 8 and 12, printed as "v" before
// the first and "." before each of the others.
constexpr text::LogPiece kVersionAnswer[] = {
    text::Value<int32_t>(u"v", 0), text::Value<int32_t>(u".", 4),
    text::Value<int32_t>(u".", 8), text::Value<int32_t>(u".", 12)};

// {id, name, request pieces, response pieces}: names only, no payload.
constexpr text::LogRow kRows[] = {
    {kGetVersion, u"GetVersion", {}, kVersionAnswer},
    {kSetLog, u"SetLog", {}, {}},
    {kSetIOLog, u"SetIOLog", {}, {}},
    {kSetIOLogFormat, u"SetIOLogFormat", {}, {}},
    {kSetMLog, u"SetMLog", {}, {}},
    {kSetMLogFormat, u"SetMLogFormat", {}, {}},
    {kOpenMemoryLogBuffer, u"OpenMemoryLogBuffer", {}, {}},
    {kCloseMemoryLogBuffer, u"CloseMemoryLogBuffer", {}, {}},
    {kSetMemoryLog, u"SetMemoryLog", {}, {}},
    {kSetMemoryIOLog, u"SetMemoryIOLog", {}, {}},
    {kSetMemoryMLog, u"SetMemoryMLog", {}, {}},
    {kSetMemoryLogOption, u"SetMemoryLogOption|SetMemoryLog", {}, {}},
    {kGetMemoryLogOption, u"GetMemoryLogOption", {}, {}},
    {kResetMemoryLog, u"ResetMemoryLog", {}, {}},
    {kStartMemoryLog, u"StartMemoryLog", {}, {}},
    {kStopMemoryLog, u"StopMemoryLog", {}, {}},
    {kGetMemoryLogStatus, u"GetMemoryLogStatus", {}, {}},
    {kSetLogInput, u"SetLog|SetMemoryLog|SetMemoryIOLog|SetMemoryMLog|SetCustomLog", {}, {}},
    {kResetLog, u"ResetLog", {}, {}},
    {kStartLog, u"StartLog", {}, {}},
    {kStopLog, u"StopLog", {}, {}},
    {kGetLogStatus, u"GetLogStatus|GetDetailLogStatus", {}, {}},
    {kSetLogHeader, u"SetLogHeader", {}, {}},
    {kSetLogOption, u"SetLogOption", {}, {}},
    {kGetLogOption, u"GetLogOption", {}, {}},
    {kSetLogFilePath, u"SetLogFilePath", {}, {}},
    {kGetLogFilePath, u"GetLogFilePath", {}, {}},
};

// Ties the module id, the name, the rows, MapLogResult and the error table together for the record
// formatters.
const text::ApiLogModule kLogApiLog = {static_cast<uint8_t>(kModuleId), u"Log", kRows,
                                       MapLogResult, &kErrorTable};

}  // namespace

}  // namespace log

// Both ErrorToString forms read kErrorTable, so wide and narrow texts come from one table.
int32_t Log::ErrorToString(int32_t errorCode, char16_t* text, uint32_t size) {
    return text::ErrorToString(&log::kErrorTable, errorCode, text, size);
}

int32_t Log::ErrorToString(int32_t errorCode, char* text, uint32_t size) {
    return text::ErrorToString(&log::kErrorTable, errorCode, text, size);
}

int32_t Log::ApiLogToString(const uint8_t* record, uint32_t length, char16_t* text,
                            uint32_t size) {
    return text::ApiLogToString(log::kLogApiLog, record, length, text, size);
}

int32_t Log::ApiLogToString(const uint8_t* record, uint32_t length, char* text, uint32_t size) {
    // Only the narrow form passes kLogWorkChars.
    return text::ApiLogToString(log::kLogApiLog, record, length, text, size, log::kLogWorkChars);
}

}  // namespace zyraApi

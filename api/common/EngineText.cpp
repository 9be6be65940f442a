// ZYRAApi: text of the common result codes and of engine API-log records.
#include "EngineCommon.h"
#include "TextFramework.h"
#include "zyraApi/ZYRAApi.h"

namespace zyraApi {

using namespace engine;

namespace {

// Work size handed only to the char overload of ApiLogToString; the char16_t overload passes none.
constexpr uint32_t kLogWorkChars = 1024;

const char16_t* const kModuleTypeWords[] = {u"motion", u"platform"};
// The count 2 has to match the length of kModuleTypeWords, and u"unknown" is given for values the
// two words do not cover.
constexpr text::LogNames kModuleTypes = {kModuleTypeWords, 2, u"unknown"};

// One entry of the modules answer, at its offset in the answer.
constexpr text::LogPiece kModuleEntry[] = {
    text::Named<int32_t>(u"", kEntryType, kModuleTypes),
    text::Value<int32_t>(u", id: ", kEntryId),
    text::Value<int32_t>(u", slot: ", kEntrySlot),
    text::Value<uint8_t>(u", suspend: ", kEntrySuspend),
    text::Value<int32_t>(u", v", kEntryMajor),
    text::Value<int32_t>(u".", kEntryMinor),
    text::Value<int32_t>(u".", kEntryRevision),
    text::Value<int32_t>(u".", kEntryFix),
    text::Text16(u", file name: ", kEntryFileName, kFileNameChars)};

// Reads the entry count from kModulesCount and prints each entry as "\nmodule[i]: " followed by
// kModuleEntry. Each entry is read from its own offset, kModulesEntries + kModuleEntrySize * i, so
// with a count of 3 the entries start at kModulesEntries, one entry size later and two entry sizes
// later. A zero or negative count prints nothing.
void AppendModuleEntries(const text::ApiLogRecord& log, text::Appender& out) {
    int32_t count = log.Get<int32_t>(kModulesCount);
    // The cap of 64 is the same one ModulesNeed applies, so the loop stays inside the length that
    // was declared as needed.
    for (int32_t i = 0; i < count && i < 64; ++i) {
        out.Text(u"\nmodule[").Int(i).Text(u"]: ");
        // The cast makes the offset product work in size_t rather than in int32_t.
        text::AppendPieces(kModuleEntry, log, out,
                           kModulesEntries + static_cast<size_t>(kModuleEntrySize) * i);
    }
}

// Prints one byte per flag, taken at offsets 0 to kSuspendFlags - 1. With three flags this gives
// "module[0]: 1, module[1]: 0, module[2]: 1". The request form and the answer form share it.
void AppendFlags(const text::ApiLogRecord& log, text::Appender& out) {
    for (uint32_t i = 0; i < kSuspendFlags; ++i)
        out.Text(i == 0 ? u"module[" : u", module[").Int(i).Text(u"]: ").Int(log.Get<uint8_t>(i));
}

// The modules answer holds as many entries as it announces, up to 64.
uint32_t ModulesNeed(const text::ApiLogRecord& log) {
    int32_t count = log.Get<int32_t>(kModulesCount);
    // Clamps the count to 0..64: a count of -1 needs only kModulesEntries, and a count of 5 needs
    // kModulesEntries + 5 * kModuleEntrySize.
    uint32_t entries = count <= 0 ? 0 : count > 64 ? 64 : static_cast<uint32_t>(count);
    return kModulesEntries + kModuleEntrySize * entries;
}

const char16_t* const kStateWords[] = {u"idle", u"running", u"communicating", u"shutdown"};
constexpr text::LogNames kStates = {kStateWords, 4, u"unknown"};

// Six int32 fields at offsets 0 to 20 print as "vA.B.C.D, qxlib: vE.F". The entry list follows
// through the hook, which gets kModulesEntries and uses ModulesNeed for the length it requires.
constexpr text::LogPiece kModulesAnswer[] = {
    text::Value<int32_t>(u"v", 0),
    text::Value<int32_t>(u".", 4),
    text::Value<int32_t>(u".", 8),
    text::Value<int32_t>(u".", 12),
    text::Value<int32_t>(u", qxlib: v", 16),
    text::Value<int32_t>(u".", 20),
    text::Hook(u"", AppendModuleEntries, kModulesEntries, ModulesNeed)};
// The state is named through kStates and the error prints as a plain number.
constexpr text::LogPiece kStatusAnswer[] = {
    text::Named<int32_t>(u"state: ", kStatusState, kStates),
    text::Value<int32_t>(u", error: ", kStatusError)};
// Request and answer share AppendFlags; only the request gets the ": " prefix.
constexpr text::LogPiece kSetFlags[] = {text::Hook(u": ", AppendFlags, kSuspendFlags)};
constexpr text::LogPiece kFlagsAnswer[] = {text::Hook(u"", AppendFlags, kSuspendFlags)};
constexpr text::LogPiece kPrint[] = {text::Text16Rest(u": ", 0)};
// Two int32 fields, at offsets 0 and 4.
constexpr text::LogPiece kSetWait[] = {text::Value<int32_t>(u": device id: ", 0),
                                       text::Value<int32_t>(u", error code: ", 4)};
constexpr text::LogPiece kResetWait[] = {text::Value<int32_t>(u": device id: ", 0)};
constexpr text::LogPiece kWaitFor[] = {text::Value<int32_t>(u": device id: ", 0),
                                       text::Value<int32_t>(u", wait time: ", 4)};
constexpr text::LogPiece kWaitAnswer[] = {text::Value<int32_t>(u"Code: ", 0)};
constexpr text::LogPiece kSleep[] = {text::Value<int32_t>(u": microsecond: ", 0)};

// {id, name, request pieces, response pieces}
constexpr text::LogRow kRows[] = {
    {kStartCommunication, u"StartCommunication", {}, {}},
    {kStopCommunication, u"StopCommunication", {}, {}},
    {kGetModulesInfo, u"GetModulesInfo", {}, kModulesAnswer},
    {kGetEngineStatus, u"GetEngineStatus", {}, kStatusAnswer},
    {kSetModuleSuspend, u"SetModuleSuspend", kSetFlags, {}},
    {kGetModuleSuspend, u"GetModuleSuspend", {}, kFlagsAnswer},
    {kAbortModuleSuspend, u"AbortModuleSuspend", {}, {}},
    {kPrintToServerConsole, u"PrintToServerConsole", kPrint, {}},
    {kSetDeviceWaitEvent, u"SetDeviceWaitEvent", kSetWait, {}},
    {kResetDeviceWaitEvent, u"ResetDeviceWaitEvent", kResetWait, {}},
    {kWaitForDeviceWaitEvent, u"WaitForDeviceWaitEvent", kWaitFor, kWaitAnswer},
    {kSleepAtEngine, u"SleepAtEngine", kSleep, {}},
};

// One table serves both ApiLogToString overloads.
const text::ApiLogModule kEngineLog = {0, u"ZYRAApi", kRows};

}  // namespace

// Both overloads pass nullptr as the first argument; the result code and the text come from
// text::ErrorToString.
int32_t ZYRAApi::ErrorToString(int32_t errorCode, char16_t* out, uint32_t size) {
    return text::ErrorToString(nullptr, errorCode, out, size);
}

int32_t ZYRAApi::ErrorToString(int32_t errorCode, char* out, uint32_t size) {
    return text::ErrorToString(nullptr, errorCode, out, size);
}

int32_t ZYRAApi::ApiLogToString(const uint8_t* record, uint32_t length, char16_t* out,
                                uint32_t size) {
    return text::ApiLogToString(kEngineLog, record, length, out, size);
}

int32_t ZYRAApi::ApiLogToString(const uint8_t* record, uint32_t length, char* out,
                                uint32_t size) {
    return text::ApiLogToString(kEngineLog, record, length, out, size, kLogWorkChars);
}

}  // namespace zyraApi

// ZYRAApi: text of the common result codes and of engine API-log records.
#include "EngineCommon.h"
#include "TextFramework.h"
#include "zyraApi/ZYRAApi.h"

namespace zyraApi {

using namespace engine;

namespace {

constexpr uint32_t kLogWorkChars = 1024;

void AppendModules(const text::ApiLogRecord& log, text::Appender& out) {
    out.Text(u"v").Int(log.Get<int32_t>(0)).Text(u".").Int(log.Get<int32_t>(4)).Text(u".")
        .Int(log.Get<int32_t>(8)).Text(u".").Int(log.Get<int32_t>(12))
        .Text(u", qxlib: v").Int(log.Get<int32_t>(16)).Text(u".").Int(log.Get<int32_t>(20));
    int32_t count = log.Get<int32_t>(kModulesCount);
    for (int32_t i = 0; i < count && i < 64; ++i) {
        size_t at = kModulesEntries + static_cast<size_t>(kModuleEntrySize) * i;
        int32_t type = log.Get<int32_t>(at + kEntryType);
        out.Text(u"\nmodule[").Int(i).Text(u"]: ")
            .Text(type == 0 ? u"motion" : type == 1 ? u"platform" : u"unknown")
            .Text(u", id: ").Int(log.Get<int32_t>(at + kEntryId))
            .Text(u", slot: ").Int(log.Get<int32_t>(at + kEntrySlot))
            .Text(u", suspend: ").Int(log.Get<uint8_t>(at + kEntrySuspend))
            .Text(u", v").Int(log.Get<int32_t>(at + kEntryMajor))
            .Text(u".").Int(log.Get<int32_t>(at + kEntryMinor))
            .Text(u".").Int(log.Get<int32_t>(at + kEntryRevision))
            .Text(u".").Int(log.Get<int32_t>(at + kEntryFix))
            .Text(u", file name: ")
            .Text16(log.Payload() + at + kEntryFileName, kFileNameChars);
    }
}

void AppendStatus(const text::ApiLogRecord& log, text::Appender& out) {
    static const char16_t* const kStates[] = {u"idle", u"running", u"communicating",
                                              u"shutdown"};
    int32_t state = log.Get<int32_t>(kStatusState);
    out.Text(u"state: ").Text(state >= 0 && state <= 3 ? kStates[state] : u"unknown")
        .Text(u", error: ").Int(log.Get<int32_t>(kStatusError));
}

void AppendFlags(const text::ApiLogRecord& log, text::Appender& out) {
    for (uint32_t i = 0; i < kSuspendFlags; ++i)
        out.Text(i == 0 ? u"module[" : u", module[").Int(i).Text(u"]: ").Int(log.Get<uint8_t>(i));
}

// Payload bytes a text needs, by command id (request, and response with a
// result of 0); the module answer needs its entries too.
constexpr uint32_t kRequestNeeds[] = {0, 0, 0, 0, kSuspendFlags, 0, 0, 0, 8, 4, 8, 4};
constexpr uint32_t kResponseNeeds[] = {0, 0, kModulesEntries, 8, 0, kSuspendFlags, 0, 0, 0, 0, 4, 0};

uint32_t ModulesNeed(const text::ApiLogRecord& log) {
    int32_t count = log.Get<int32_t>(kModulesCount);
    uint32_t entries = count <= 0 ? 0 : count > 64 ? 64 : static_cast<uint32_t>(count);
    return kModulesEntries + kModuleEntrySize * entries;
}

int32_t DecodeEngine(const text::ApiLogRecord& log, text::Appender& out, bool* hasPayloadPart) {
    static const char16_t* const kNames[] = {
        u"StartCommunication", u"StopCommunication",  u"GetModulesInfo",
        u"GetEngineStatus",    u"SetModuleSuspend",   u"GetModuleSuspend",
        u"AbortModuleSuspend", u"PrintToServerConsole", u"SetDeviceWaitEvent",
        u"ResetDeviceWaitEvent", u"WaitForDeviceWaitEvent", u"SleepAtEngine"};
    uint16_t id = log.CommandId();
    if (id > kSleepAtEngine) return text::kUnknownCommand;
    bool ok = log.Result() == 0;
    uint32_t needs = log.IsResponse() ? (ok ? kResponseNeeds[id] : 0) : kRequestNeeds[id];
    if (log.IsResponse() && ok && id == kGetModulesInfo && log.Has(0, kModulesEntries))
        needs = ModulesNeed(log);
    if (!log.Has(0, needs)) return ErrorCode::ArgumentOutOfRange;
    out.Text(kNames[id]);
    if (log.IsResponse()) {
        out.Text(u": ");
        switch (id) {
            case kGetModulesInfo:
                *hasPayloadPart = true;
                if (ok) AppendModules(log, out);
                break;
            case kGetEngineStatus:
                *hasPayloadPart = true;
                if (ok) AppendStatus(log, out);
                break;
            case kGetModuleSuspend:
                *hasPayloadPart = true;
                if (ok) AppendFlags(log, out);
                break;
            case kWaitForDeviceWaitEvent:
                *hasPayloadPart = true;
                if (ok) out.Text(u"Code: ").Int(log.Get<int32_t>(0));
                break;
            default:
                break;
        }
        return 0;
    }
    switch (id) {
        case kSetModuleSuspend:
            out.Text(u": ");
            AppendFlags(log, out);
            break;
        case kPrintToServerConsole:
            out.Text(u": ").Text16(log.Payload(), log.PayloadLength() / 2);
            break;
        case kSetDeviceWaitEvent:
            out.Text(u": device id: ").Int(log.Get<int32_t>(0))
                .Text(u", error code: ").Int(log.Get<int32_t>(4));
            break;
        case kResetDeviceWaitEvent:
            out.Text(u": device id: ").Int(log.Get<int32_t>(0));
            break;
        case kWaitForDeviceWaitEvent:
            out.Text(u": device id: ").Int(log.Get<int32_t>(0))
                .Text(u", wait time: ").Int(log.Get<int32_t>(4));
            break;
        case kSleepAtEngine:
            out.Text(u": microsecond: ").Int(log.Get<int32_t>(0));
            break;
        default:
            break;
    }
    return 0;
}

const text::ApiLogModule kEngineLog = {0, u"ZYRAApi", DecodeEngine};

}  // namespace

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

// What the engine-module operations of ZYRAApi share.
#ifndef ZYRA_API_COMMON_ENGINECOMMON_H
#define ZYRA_API_COMMON_ENGINECOMMON_H

#include <cstdint>

#include "qxdll.h"

namespace zyraApi::engine {

// The engine module's version record, passed with every engine command.
extern const QxApiVersion kApiVersion;
extern const char16_t kEngineName[];
constexpr uint32_t kModuleId = 0;

// Commands of module 0.
enum Command : uint32_t {
    kStartCommunication = 0,
    kStopCommunication = 1,
    kGetModulesInfo = 2,
    kGetEngineStatus = 3,
    kSetModuleSuspend = 4,
    kGetModuleSuspend = 5,
    kAbortModuleSuspend = 6,
    kPrintToServerConsole = 7,
    kSetDeviceWaitEvent = 8,
    kResetDeviceWaitEvent = 9,
    kWaitForDeviceWaitEvent = 10,
    kSleepAtEngine = 11,
};

// Modules answer (command 2).
constexpr uint32_t kModulesAnswerSize = 74100;
constexpr uint32_t kModulesOptions = 28;
constexpr uint32_t kModulesCount = 112;
constexpr uint32_t kModulesEntries = 116;
constexpr uint32_t kModuleEntrySize = 1156;
// Offsets inside one module entry.
constexpr uint32_t kEntryId = 0, kEntrySlot = 4, kEntryType = 8, kEntryFileName = 12,
                   kEntrySuspend = 76, kEntryModuleName = 80, kEntryDesc = 112,
                   kEntryMajor = 1136, kEntryMinor = 1140, kEntryRevision = 1144,
                   kEntryFix = 1148, kEntryMemory = 1152;
constexpr uint32_t kFileNameChars = 32, kModuleNameChars = 16, kDescChars = 512;

// Status answer (command 3).
constexpr uint32_t kStatusAnswerSize = 688;
constexpr uint32_t kStatusState = 0, kStatusError = 4, kStatusInterruptCount = 648,
                   kStatusInterrupts = 656, kInterruptEntrySize = 16;

constexpr uint32_t kSuspendFlags = 64;  // commands 4 and 5

}  // namespace zyraApi::engine

#endif

/*
 * Wraps the engine library for one device handle: it starts, restarts and stops the engine
 * process, opens and closes the device, switches communication on and off, and reads the engine
 * status. Each library result goes through MapCommonResult before it reaches the caller. Each
 * device call first passes IsDeviceValid, which asks the library for the id behind handle_.
 * CreateDevice may start the engine through StartEngineFile, waits for the library to run, fills
 * handle_ and then polls GetEngineStatus, which ChangeCommunication polls too. Every wait is a
 * loop of 100 ms sleeps that also ends when a sleep fails.
 */
#include "zyraApi/ZYRAApi.h"

#include <cstring>

#include "EngineCommon.h"
#include "Platform.h"
#include "Text.h"
#include "Wire.h"
#include "qxdll.h"

namespace zyraApi {

namespace engine {
const QxApiVersion kApiVersion = {3, 6, 0, 0};
const char16_t kEngineName[] = u"ZYRAEngine";
}  // namespace engine

namespace {

using namespace engine;
constexpr uint32_t kModuleEngine = kModuleId;

constexpr size_t kPathChars = 260;      // UTF-16 path buffer (259 characters + zero)
constexpr size_t kFileChars = 1024;     // engine file name buffer
constexpr uint32_t kPollMs = 100;

// Compares the last units of text with suffix. A text shorter than the suffix never matches, and
// an empty suffix always matches because memcmp of zero bytes is equal.
bool EndsWith(const char16_t* text, size_t length, const char16_t* suffix) {
    size_t n = text::Length16(suffix);
    return length >= n && std::memcmp(text + length - n, suffix, n * sizeof(char16_t)) == 0;
}

// On this platform the engine is the executable "ZYRAEngine" and paths use
// '/': a path naming the executable is used as it is, a folder gets the name
// appended. The buffer is large enough for any converted path, so nothing is
// ever cut.
void BuildEngineFileName(const char16_t* path, char16_t* file) {
    size_t length = text::Length16(path);
    size_t n = 0;
    auto append = [&](const char16_t* s) {
        // append stops one unit short of kFileChars, so the closing file[n] = 0 always lands
        // inside the buffer.
        for (size_t i = 0; s[i] && n + 1 < kFileChars; ++i) file[n++] = s[i];
    };
    // For system type 0 there are four cases. "/opt/ZYRAEngine" (length 15, unit 4 is '/') stays
    // as it is, and length 10 is the bare name. "/opt/MyZYRAEngine" fails the '/' test and becomes
    // "/opt/MyZYRAEngine/ZYRAEngine". "/opt" and "/opt/" both become "/opt/ZYRAEngine". An empty
    // path becomes "/ZYRAEngine". Any other type uses the path unchanged.
    int32_t type = qxdll_GetSystemType();
    if (type == 0) {
        bool namesExecutable = EndsWith(path, length, kEngineName) &&
                               (length == 10 || path[length - 11] == u'/');
        if (namesExecutable) {
            append(path);
        } else {
            append(path);
            if (length == 0 || path[length - 1] != u'/') append(u"/");
            append(kEngineName);
        }
    } else {
        append(path);
    }
    file[n] = 0;
}

}  // namespace

// Codes 0 and Reserved become success, and 256-342 and 1537-1585 pass through unchanged. 1280-1286
// are translated to named codes. Everything else, negative codes included, becomes UnknownError.
int32_t MapCommonResult(int32_t code) {
    if (code == 0 || code == ErrorCode::Reserved) return 0;
    if (code >= 256 && code <= 342) return code;
    switch (code) {
        case 1280:
        case 1281:
            return ErrorCode::SystemError;
        case 1282:
            return ErrorCode::SystemIsNoRunning;
        case 1283:
            return ErrorCode::DeviceIsNotInUse;
        case 1284:
            return ErrorCode::SetDeviceEventFailed;
        case 1285:
            return ErrorCode::ResetDeviceEventFailed;
        case 1286:
            return ErrorCode::WaitForDeviceEventFailed;
        default:
            break;
    }
    if (code >= 1537 && code <= 1585) return code;
    return ErrorCode::UnknownError;
}

ZYRAApi::ZYRAApi() { platform::AppendVersionLine("ZYRAApi"); }

// The close result is dropped. With no valid handle, CloseDevice returns DeviceIsNull without
// calling the library.
ZYRAApi::~ZYRAApi() { CloseDevice(true); }

bool ZYRAApi::IsDeviceValid() {
    if (handle_ == 0) return false;
    int32_t id = -1;
    // Only a plain 0 counts: a library failure must never pass the check.
    if (qxdll_GetDeviceId(handle_, &id) != 0) return false;
    // The id is compared as unsigned, so only 0-255 passes and a negative id fails as a large
    // value.
    return static_cast<uint32_t>(id) <= 255;
}

int32_t ZYRAApi::CreateDevice(const char* enginePath, DeviceType::T deviceType,
                              uint32_t waitTimeMs, int32_t core) {
    if (!enginePath) return ErrorCode::ArgumentIsNull;
    char16_t path[kPathChars];
    if (!text::Utf8ToUtf16(enginePath, path, kPathChars)) return ErrorCode::StringConversionError;

    // An empty path skips the start and only requires an engine that already runs. StartEngineFile
    // gets no wait of its own. This loop polls up to 100 times at 100 ms, about 10 s, and a failed
    // sleep ends it early so the check below decides.
    if (path[0] != 0) {
        int32_t result = StartEngineFile(path, 0, core, 0);
        if (result != 0) return result;
        for (int polls = 0; !qxdll_IsQxLibRunning(kEngineName) && polls < 100; ++polls)
            if (!platform::SleepMs(kPollMs)) break;
    }
    if (!qxdll_IsQxLibRunning(kEngineName)) return ErrorCode::SystemIsNoRunning;

    int32_t result = qxdll_CreateDevice(&handle_, kEngineName, static_cast<int32_t>(deviceType), 0);
    if (result != 0) return MapCommonResult(result);
    if (waitTimeMs == 0) return 0;

    // Example: waitTimeMs 350 accepts the state read at 100, 200 or 300 ms. It fails after the
    // read at 400 ms even if that read shows Running.
    uint32_t elapsed = 0;
    for (;;) {
        if (!platform::SleepMs(kPollMs)) return ErrorCode::SystemInitializationNotDone;
        EngineStatus status;
        result = GetEngineStatus(&status);
        if (result != 0) return result;
        elapsed += kPollMs;
        // The elapsed time is tested before the state.
        if (elapsed >= waitTimeMs) return ErrorCode::SystemInitializationNotDone;
        if (status.state == EngineState::Running || status.state == EngineState::Communicating)
            return 0;
    }
}

int32_t ZYRAApi::CloseDevice(bool flag) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    return MapCommonResult(qxdll_CloseDevice(&handle_, flag ? 1 : 0));
}

int32_t ZYRAApi::GetDeviceID(int32_t* id) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    if (!id) return ErrorCode::ArgumentIsNull;
    return MapCommonResult(qxdll_GetDeviceId(handle_, id));
}

int32_t ZYRAApi::GetLibVersion(ApiVersion* version) {
    if (!version) return ErrorCode::ArgumentIsNull;
    version->major = kApiVersion.major;
    version->minor = kApiVersion.minor;
    version->revision = kApiVersion.revision;
    version->fix = kApiVersion.fix;
    return 0;
}

int32_t ZYRAApi::StartEngine(const char* enginePath, uint32_t waitTimeMs, int32_t core,
                             int32_t mask) {
    if (!enginePath) return ErrorCode::ArgumentIsNull;
    char16_t path[kPathChars];
    if (!text::Utf8ToUtf16(enginePath, path, kPathChars)) return ErrorCode::StringConversionError;
    return StartEngineFile(path, waitTimeMs, core, mask);
}

int32_t ZYRAApi::StartEngineFile(const char16_t* path, uint32_t waitTimeMs, int32_t core,
                                 int32_t mask) {
    char16_t file[kFileChars];
    BuildEngineFileName(path, file);

    // A core of 0-63 sets that one bit, and a negative core becomes a large unsigned value that
    // sets nothing. The mask is sign-extended, so -1 sets all 64 bits. Core 1 with mask 4 gives
    // 0x6.
    uint64_t processorMask = static_cast<uint32_t>(core) <= 63 ? (uint64_t{1} << core) : 0;
    processorMask |= static_cast<uint64_t>(static_cast<int64_t>(mask));

    int32_t result = qxdll_StartProcess(file, processorMask, kEngineName, 1);
    // StartProcessMaxInstance is handled like success, so the wait below still runs.
    if (result != 0 && result != ErrorCode::StartProcessMaxInstance) return MapCommonResult(result);
    if (waitTimeMs == 0) return 0;
    // Time is tested before the library here as well: waitTimeMs 250 checks at 100 and 200 ms and
    // fails at 300 ms.
    uint32_t elapsed = 0;
    for (;;) {
        if (!platform::SleepMs(kPollMs)) return ErrorCode::EngineNotStartedInSpecifiedTime;
        elapsed += kPollMs;
        if (elapsed >= waitTimeMs) return ErrorCode::EngineNotStartedInSpecifiedTime;
        if (qxdll_IsQxLibRunning(kEngineName)) return 0;
    }
}

int32_t ZYRAApi::RestartEngine(const char* enginePath, uint32_t waitTimeMs, int32_t core,
                               int32_t mask) {
    if (!enginePath) return ErrorCode::ArgumentIsNull;
    char16_t path[kPathChars];
    if (!text::Utf8ToUtf16(enginePath, path, kPathChars)) return ErrorCode::StringConversionError;
    // Shutdown is tried only when the library runs and a control channel opens. Its result is
    // ignored, and the wait below decides.
    uint64_t control = 0;
    if (qxdll_IsQxLibRunning(kEngineName) && qxdll_OpenCtrlChannel(&control, kEngineName) == 0)
        qxdll_Shutdown(&control);
    // Waits up to 500 polls of 100 ms, about 50 s, for the process to end. A failed sleep stops
    // the wait and the check after it decides.
    for (int polls = 0; qxdll_IsProcessRunning(kEngineName, 0) && polls < 500; ++polls)
        if (!platform::SleepMs(kPollMs)) break;
    if (qxdll_IsProcessRunning(kEngineName, 0)) return ErrorCode::EngineNotStoppedInSpecifiedTime;
    return StartEngineFile(path, waitTimeMs, core, mask);
}

int32_t ZYRAApi::StopEngine(uint32_t waitTimeMs) {
    if (!qxdll_IsQxLibRunning(kEngineName)) return ErrorCode::SystemIsNoRunning;
    uint64_t control = 0;
    int32_t result = qxdll_OpenCtrlChannel(&control, kEngineName);
    if (result != 0) return MapCommonResult(result);
    result = qxdll_Shutdown(&control);
    if (result != 0) return MapCommonResult(result);
    if (waitTimeMs == 0) return 0;
    uint32_t elapsed = 0;
    for (;;) {
        if (!platform::SleepMs(kPollMs)) return ErrorCode::EngineNotStoppedInSpecifiedTime;
        elapsed += kPollMs;
        if (elapsed >= waitTimeMs) return ErrorCode::EngineNotStoppedInSpecifiedTime;
        if (!qxdll_IsProcessRunning(kEngineName, 0)) return 0;
    }
}

int32_t ZYRAApi::StartCommunication(uint32_t waitTimeMs) {
    return ChangeCommunication(kStartCommunication, waitTimeMs, true);
}

int32_t ZYRAApi::StopCommunication(uint32_t waitTimeMs) {
    return ChangeCommunication(kStopCommunication, waitTimeMs, false);
}

// Sends command 0 or 1, then reads the engine status every 100 ms until the
// state is (start) or is no longer (stop) Communicating; when the rounds are
// used up the last state decides.
int32_t ZYRAApi::ChangeCommunication(uint32_t command, uint32_t waitTimeMs, bool start) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    int32_t sent = qxdll_SendCommand(handle_, kModuleEngine, command, nullptr, 0, nullptr, 0, 0,
                                     &kApiVersion);
    int32_t mode = 0;
    // Recorded into an API buffer: nothing to wait for.
    if (qxdll_GetDeviceDeterMode(handle_, &mode) == 0 && mode == 1) return MapCommonResult(sent);
    if (sent != 0) return MapCommonResult(sent);
    if (waitTimeMs == 0) return 0;
    const int32_t timedOut = start ? ErrorCode::CommNotStartedInSpecifiedTime
                                   : ErrorCode::CommNotStoppedInSpecifiedTime;
    // Example: waitTimeMs 250 gives 2 rounds, so the status is read at most twice. Under 100 ms
    // gives 0 rounds, so the first read decides because count 1 already passes it.
    uint32_t rounds = waitTimeMs / kPollMs;
    for (uint32_t count = 0;;) {
        if (!platform::SleepMs(kPollMs)) return timedOut;
        EngineStatus status;
        int32_t result = GetEngineStatus(&status);
        if (result != 0) return result;
        // Only a start reports the slaves' failure.
        if (start && status.error != 0) return ErrorCode::StartCommunicationError;
        // A start counts as reached only on Communicating. A stop counts any other state as
        // reached, Unknown included.
        bool reached = (status.state == EngineState::Communicating) == start;
        ++count;
        if (count >= rounds) return reached ? 0 : timedOut;
        if (reached) return 0;
    }
}

int32_t ZYRAApi::GetEngineStatus(EngineStatus* status) {
    if (!IsDeviceValid()) return ErrorCode::DeviceIsNull;
    if (!status) return ErrorCode::ArgumentIsNull;
    wire::Record answer(kStatusAnswerSize);
    int32_t result = qxdll_SendCommand(handle_, kModuleEngine, kGetEngineStatus, nullptr, 0,
                                       answer.data(), answer.size(), 0, &kApiVersion);
    if (result != 0) return MapCommonResult(result);

    int32_t state = answer.get<int32_t>(kStatusState);
    status->state = (state >= 0 && state <= 3) ? static_cast<EngineState::T>(state)
                                               : EngineState::Unknown;
    status->error = answer.get<uint32_t>(kStatusError);
    // Fields past the end of the answer read as 0 through Record::get.
    int32_t available = answer.get<int32_t>(kStatusInterruptCount);
    int32_t copied = 0;
    // Copies at most maxInterrupts entries, and a zero or negative count copies none. Each entry
    // holds the axis count at +0, the cycle time at +4 and the 64-bit counter at +8.
    while (copied < constants::maxInterrupts && copied < available) {
        size_t at = kStatusInterrupts + kInterruptEntrySize * static_cast<size_t>(copied);
        InterruptData& entry = status->interrupts[copied];
        entry.numOfAxes = answer.get<int32_t>(at);
        entry.cycleTimeMicroseconds = answer.get<int32_t>(at + 4);
        entry.cycleCounter = answer.get<int64_t>(at + 8);
        ++copied;
    }
    status->numOfInterrupts = copied;
    return 0;
}

}  // namespace zyraApi

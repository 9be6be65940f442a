// The waits and polls of ZYRAApi (engine start and restart, device creation,
// communication) and the check order of GetModuleInfo, through the recording
// seam. The client's sleep is replaced by a counter: a test says which answer
// each poll gets and counts the 100 ms steps instead of taking them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform.h"
#include "SeamFixture.h"
#include "Wire.h"
#include "zyraApi/ZYRAApi.h"

using namespace zyraApi;

namespace {

std::vector<uint32_t> gSleeps;  // [ms] each step a wait would have slept
void CountSleep(uint32_t ms) { gSleeps.push_back(ms); }

constexpr int32_t kIdle = 0, kRunning = 1, kCommunicating = 2, kShutdown = 3;

}  // namespace

class EngineWaits : public SeamTest {
protected:
    void SetUp() override {
        SeamTest::SetUp();
        gSleeps.clear();
        platform::SetSleepHookForTesting(CountSleep);
    }
    void TearDown() override {
        platform::SetSleepHookForTesting(nullptr);
        SeamTest::TearDown();
    }
    // A new case: an empty log, no scripts, no steps slept.
    static void Fresh() {
        qxdll_seam_Reset();
        gSleeps.clear();
    }
    // The steps slept; every one of them is 100 ms.
    static size_t Sleeps() {
        for (uint32_t ms : gSleeps) EXPECT_EQ(100u, ms);
        return gSleeps.size();
    }
    // The next status reads (engine command 3) answer these states in turn;
    // the error word is `error` in each.
    static void States(const std::vector<int32_t>& states, uint32_t error = 0) {
        for (int32_t state : states) {
            wire::Record answer(688);
            answer.put<int32_t>(0, state);
            answer.put<uint32_t>(4, error);
            qxdll_seam_PushAnswer(0, 3, 0, answer.data(), answer.size());
        }
    }
    // `function` (IsQxLibRunning, IsProcessRunning) answers `first` for its
    // next `times` calls, then `after`.
    static void Answers(const char* function, int32_t first, int times, int32_t after) {
        for (int i = 0; i < times; ++i) qxdll_seam_PushResult(function, first);
        qxdll_seam_SetDefaultResult(function, after);
    }
    static size_t StatusReads() {
        size_t reads = 0;
        for (const auto& call : CallsOf("qxdll_SendCommand")) reads += call.commandId == 3;
        return reads;
    }
    static int IndexOf(const char* function) {
        auto calls = Calls();
        for (size_t i = 0; i < calls.size(); ++i)
            if (std::string(calls[i].function) == function) return static_cast<int>(i);
        return -1;
    }
};

// ---- CreateDevice ------------------------------------------------------------------

TEST_F(EngineWaits, CreateDeviceWaitsForRunningOrCommunicating) {
    struct {
        uint32_t waitMs;
        std::vector<int32_t> states;  // what the status reads answer, in turn
        int32_t expected;
        size_t reads;  // one read after each step slept
    } cases[] = {
        {1000, {kCommunicating}, 0, 1},
        {1000, {kRunning}, 0, 1},
        {1000, {kIdle, kCommunicating}, 0, 2},
        {1000, {kIdle, kShutdown, 7, kRunning}, 0, 4},  // 7 reads as Unknown
        {0, {}, 0, 0},                                  // no wait asked for
        // The elapsed time is tested before the state.
        {300, {kIdle, kIdle, kCommunicating}, 1282, 3},
        {250, {kIdle, kIdle, kIdle}, 1282, 3},
        {301, {kIdle, kIdle, kIdle, kRunning}, 1282, 4},
    };
    for (const auto& c : cases) {
        Fresh();
        EngineRunsWithDevice();
        States(c.states);
        ZYRAApi api;
        EXPECT_EQ(c.expected, api.CreateDevice("", DeviceType::DeviceTypeNormal, c.waitMs))
            << c.waitMs << " " << c.states.size();
        EXPECT_EQ(c.reads, StatusReads()) << c.waitMs << " " << c.states.size();
        EXPECT_EQ(c.reads, Sleeps()) << c.waitMs << " " << c.states.size();
    }
    // A failed status read ends the wait with its result.
    Fresh();
    EngineRunsWithDevice();
    qxdll_seam_PushResult("qxdll_SendCommand", 270);
    ZYRAApi api;
    EXPECT_EQ(270, api.CreateDevice("", DeviceType::DeviceTypeNormal, 1000));
    EXPECT_EQ(1u, Sleeps());
}

TEST_F(EngineWaits, CreateDeviceWithAPathPollsTheLibraryAtMost100Times) {
    struct {
        int notRunning;   // polls that find the engine's library not running yet
        bool comesUp;     // it runs after them
        int32_t expected;
        size_t sleeps;
    } cases[] = {
        {0, true, 0, 0},       // up at once: no sleep
        {5, true, 0, 5},
        {100, true, 0, 100},   // the poll after the last step finds it
        {101, true, 0, 100},   // only the check after the polls finds it
        {102, true, 1281, 100},
        {0, false, 1281, 100},  // never: 10 s, then 1281
    };
    for (const auto& c : cases) {
        Fresh();
        qxdll_seam_SetValue("deviceId", 3);
        Answers("qxdll_IsQxLibRunning", 0, c.notRunning, c.comesUp ? 1 : 0);
        ZYRAApi api;
        EXPECT_EQ(c.expected, api.CreateDevice("/opt/zyra")) << c.notRunning;
        EXPECT_EQ(c.sleeps, Sleeps()) << c.notRunning;
        EXPECT_EQ(c.expected == 0 ? 1u : 0u, CallsOf("qxdll_CreateDevice").size()) << c.notRunning;
        ASSERT_EQ(1u, CallsOf("qxdll_StartProcess").size());
        EXPECT_LT(IndexOf("qxdll_StartProcess"), IndexOf("qxdll_IsQxLibRunning"));
    }
}

// ---- StartEngine ---------------------------------------------------------------------

TEST_F(EngineWaits, StartEngineWaitsUntilTheLibraryRunsOr1283) {
    const int kNever = 1000;
    struct {
        uint32_t waitMs;
        int32_t started;  // what qxdll_StartProcess answers
        int notRunning;   // polls that find the library not running yet
        int32_t expected;
        size_t sleeps, polls;
    } cases[] = {
        {0, 0, kNever, 0, 0, 0},       // no wait asked for
        {1000, 0, 0, 0, 1, 1},         // returns as soon as the engine is up
        {1000, 258, 0, 0, 1, 1},       // already running: the same
        {1000, 0, 2, 0, 3, 3},
        // The elapsed time is tested before the library.
        {100, 0, 0, 1283, 1, 0},
        {50, 258, 0, 1283, 1, 0},
        {300, 0, kNever, 1283, 3, 2},
        {301, 0, kNever, 1283, 4, 3},
        {1000, 0, 9, 1283, 10, 9},
        // A failed start is mapped and returned without waiting.
        {1000, 256, kNever, 256, 0, 0},
        {1000, 1287, kNever, 1586, 0, 0},
    };
    for (const auto& c : cases) {
        Fresh();
        qxdll_seam_PushResult("qxdll_StartProcess", c.started);
        Answers("qxdll_IsQxLibRunning", 0, c.notRunning, 1);
        ZYRAApi api;
        EXPECT_EQ(c.expected, api.StartEngine("/opt/zyra", c.waitMs))
            << c.waitMs << " " << c.started << " " << c.notRunning;
        EXPECT_EQ(c.sleeps, Sleeps()) << c.waitMs << " " << c.notRunning;
        EXPECT_EQ(c.polls, CallsOf("qxdll_IsQxLibRunning").size()) << c.waitMs << " " << c.notRunning;
        for (const auto& poll : CallsOf("qxdll_IsQxLibRunning")) EXPECT_STREQ("ZYRAEngine", poll.text);
    }
}

TEST_F(EngineWaits, StartEngineOnAnotherSystemTypeUsesThePathAsGiven) {
    struct {
        int32_t systemType;
        const char* path;
        const char* file;
    } cases[] = {
        {0, "/opt/zyra", "/opt/zyra/ZYRAEngine"},
        {1, "/opt/zyra", "/opt/zyra"},
        {2, "/opt/zyra/", "/opt/zyra/"},
        {1, "/opt/zyra/ZYRAEngine.rtss", "/opt/zyra/ZYRAEngine.rtss"},
        {3, "engine.exe", "engine.exe"},
        {-1, "/opt/zyra", "/opt/zyra"},
    };
    for (const auto& c : cases) {
        Fresh();
        qxdll_seam_SetDefaultResult("qxdll_GetSystemType", c.systemType);
        ZYRAApi api;
        ASSERT_EQ(0, api.StartEngine(c.path));
        auto start = CallsOf("qxdll_StartProcess");
        ASSERT_EQ(1u, start.size());
        EXPECT_STREQ(c.file, start[0].text) << c.systemType << " " << c.path;
    }
}

// ---- RestartEngine -------------------------------------------------------------------

TEST_F(EngineWaits, RestartEngineShutsDownWaitsForTheProcessThenStarts) {
    const int kAlways = -1;
    struct {
        bool libraryRuns;     // the engine's library runs when the restart begins
        int32_t opened;       // what qxdll_OpenCtrlChannel answers
        int32_t shutdown;     // what qxdll_Shutdown answers (ignored)
        int processPolls;     // polls that still find the process, or kAlways
        int32_t expected;
        bool shutDown, started;
        size_t sleeps;
    } cases[] = {
        {false, 0, 0, 0, 0, false, true, 0},   // nothing runs: start at once
        {true, 0, 0, 0, 0, true, true, 0},
        {true, 0, 0, 3, 0, true, true, 3},
        {true, 0, 270, 2, 0, true, true, 2},  // a failed shutdown is not an error
        {true, 263, 0, 0, 0, false, true, 0},  // no control channel: no shutdown
        {true, 0, 0, 500, 0, true, true, 500},  // gone at the last poll
        {true, 0, 0, kAlways, 1284, true, false, 500},  // 50 s, then 1284
    };
    for (const auto& c : cases) {
        Fresh();
        qxdll_seam_PushResult("qxdll_IsQxLibRunning", c.libraryRuns ? 1 : 0);
        qxdll_seam_PushResult("qxdll_OpenCtrlChannel", c.opened);
        qxdll_seam_PushResult("qxdll_Shutdown", c.shutdown);
        if (c.processPolls == kAlways)
            Answers("qxdll_IsProcessRunning", 1, 0, 1);
        else
            Answers("qxdll_IsProcessRunning", 1, c.processPolls, 0);
        ZYRAApi api;
        EXPECT_EQ(c.expected, api.RestartEngine("/opt/zyra")) << c.processPolls;
        EXPECT_EQ(c.libraryRuns ? 1u : 0u, CallsOf("qxdll_OpenCtrlChannel").size());
        EXPECT_EQ(c.shutDown ? 1u : 0u, CallsOf("qxdll_Shutdown").size()) << c.processPolls;
        EXPECT_EQ(c.sleeps, Sleeps()) << c.processPolls;
        auto start = CallsOf("qxdll_StartProcess");
        ASSERT_EQ(c.started ? 1u : 0u, start.size()) << c.processPolls;
        if (c.started) {
            EXPECT_STREQ("/opt/zyra/ZYRAEngine", start[0].text);
            EXPECT_STREQ("ZYRAEngine", CallsOf("qxdll_IsProcessRunning")[0].text);
            if (c.shutDown) {
                EXPECT_LT(IndexOf("qxdll_Shutdown"), IndexOf("qxdll_StartProcess"));
            }
        }
    }
}

TEST_F(EngineWaits, RestartEngineStartsWithItsArguments) {
    // Wait time, core and mask reach the start as StartEngine's do.
    qxdll_seam_PushResult("qxdll_IsQxLibRunning", 0);  // the restart's own check
    Answers("qxdll_IsQxLibRunning", 0, 2, 1);          // then the start's polls
    ZYRAApi api;
    EXPECT_EQ(0, api.RestartEngine("/opt/zyra/", 1000, 3, 0x10));
    EXPECT_EQ(3u, Sleeps());
    auto start = CallsOf("qxdll_StartProcess");
    ASSERT_EQ(1u, start.size());
    EXPECT_STREQ("/opt/zyra/ZYRAEngine", start[0].text);
    EXPECT_EQ(0x18, start[0].args[0]);

    Fresh();
    qxdll_seam_SetDefaultResult("qxdll_IsQxLibRunning", 1);
    EXPECT_EQ(1283, api.RestartEngine("/opt/zyra", 100));
    EXPECT_EQ(1u, Sleeps());

    Fresh();
    EXPECT_EQ(1556, api.RestartEngine(nullptr));
    EXPECT_EQ(1564, api.RestartEngine("\xFF"));
    EXPECT_TRUE(Calls().empty());
}

// ---- StartCommunication / StopCommunication -------------------------------------------

TEST_F(EngineWaits, CommunicationChangeRecordedIntoAnApiBufferReturnsTheSendResultAtOnce) {
    enum Op { Start, Stop };
    const int32_t kNoMode = -1;  // the deter mode cannot be read
    struct {
        Op op;
        int32_t mode;
        int32_t sent;  // what the command's qxdll_SendCommand answers
        uint32_t waitMs;
        std::vector<int32_t> states;
        int32_t expected;
        size_t reads;
    } cases[] = {
        // Mode 1: the command is recorded, nothing runs that could be waited for.
        {Start, 1, 0, 1000, {}, 0, 0},
        {Start, 1, 1536, 1000, {}, 0, 0},
        {Start, 1, 1287, 1000, {}, 1586, 0},
        {Start, 1, 270, 1000, {}, 270, 0},
        {Stop, 1, 0, 1000, {}, 0, 0},
        {Stop, 1, 1287, 1000, {}, 1586, 0},
        // Any other mode waits for the state.
        {Start, 0, 0, 1000, {kRunning, kCommunicating}, 0, 2},
        {Start, 2, 0, 50, {kRunning}, 1285, 1},
        {Start, kNoMode, 0, 1000, {kCommunicating}, 0, 1},
        {Start, 0, 270, 1000, {}, 270, 0},
        {Start, 0, 0, 0, {}, 0, 0},
        {Stop, 0, 0, 1000, {kCommunicating, kRunning}, 0, 2},
        {Stop, 0, 0, 200, {kCommunicating, kCommunicating}, 1286, 2},
    };
    for (const auto& c : cases) {
        Fresh();
        EngineRunsWithDevice(4);
        ZYRAApi api;
        ASSERT_EQ(0, api.CreateDevice(""));
        if (c.mode == kNoMode)
            qxdll_seam_SetDefaultResult("qxdll_GetDeviceDeterMode", 303);
        else
            qxdll_seam_SetValue("deterMode", c.mode);
        qxdll_seam_PushResult("qxdll_SendCommand", c.sent);
        States(c.states);
        int32_t result = c.op == Start ? api.StartCommunication(c.waitMs) : api.StopCommunication(c.waitMs);
        EXPECT_EQ(c.expected, result) << c.op << " mode " << c.mode << " sent " << c.sent;
        EXPECT_EQ(c.reads, StatusReads()) << c.op << " mode " << c.mode << " sent " << c.sent;
        EXPECT_EQ(c.reads, Sleeps()) << c.op << " mode " << c.mode << " sent " << c.sent;
        auto sends = CallsOf("qxdll_SendCommand");
        ASSERT_FALSE(sends.empty());
        EXPECT_EQ(c.op == Start ? 0 : 1, sends[0].commandId);
        EXPECT_EQ(0u, sends[0].flag);
        EXPECT_EQ(0u, sends[0].inSize);
    }
}

// ---- GetModuleInfo ---------------------------------------------------------------------

TEST_F(EngineWaits, GetModuleInfoChecksTheDeviceThenTheIdThenTheRecord) {
    EngineRunsWithDevice();
    ZYRAApi device, none;
    ASSERT_EQ(0, device.CreateDevice(""));
    ModuleInfo info;
    struct {
        ZYRAApi* api;
        int32_t moduleId;
        ModuleInfo* record;
        int32_t expected;
    } cases[] = {
        {&none, 64, nullptr, 301},
        {&none, 0, &info, 301},
        {&device, 64, nullptr, 1581},
        {&device, -1, nullptr, 1581},
        {&device, INT32_MIN, nullptr, 1581},
        {&device, 63, nullptr, 1556},
        {&device, 0, nullptr, 1556},
    };
    qxdll_seam_Reset();
    EngineRunsWithDevice();
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.api->GetModuleInfo(c.moduleId, c.record)) << c.moduleId;
    EXPECT_TRUE(CallsOf("qxdll_SendCommand").empty());
}

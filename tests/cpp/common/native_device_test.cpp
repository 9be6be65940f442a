// The device object, the device check and the module-object base, driven
// through the recording seam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SeamFixture.h"
#include "Wire.h"
#include "zyraApi/ModuleBase.h"
#include "zyraApi/ZYRAApi.h"

using namespace zyraApi;

namespace {

// A module object of the smallest kind, to exercise the shared base.
class ProbeModule : public ModuleBase {
public:
    // With a running engine this creates a device of type 0 and owns it; without an engine it has
    // no device.
    ProbeModule() : ModuleBase() {}
    explicit ProbeModule(ZYRAApi* device) : ModuleBase(device) {}
    // The device check comes before the argument check, so a missing device answers 301 even when
    // `argument` is null.
    int32_t Operation(const int* argument) {
        if (int32_t r = CheckDevice()) return r;
        if (!argument) return ErrorCode::ArgumentIsNull;
        return 0;
    }
};

const QxApiVersion kVersion = {3, 6, 0, 0};
// The module map with block 0x10000, the same block as in the common result-map tests.
int32_t MapForTest(int32_t code) { return MapModuleResult(code, 0x10000); }

}  // namespace

class DeviceTest : public SeamTest {};

// Each call answers 301 without reading its argument, and no command reaches the library.
TEST_F(DeviceTest, NoDeviceAnswers301BeforeLookingAtArguments) {
    ZYRAApi api;
    EXPECT_FALSE(api.IsDeviceValid());
    EXPECT_EQ(301, api.GetDeviceID(nullptr));  // 301, not 1556
    EXPECT_EQ(301, api.CloseDevice());
    EXPECT_EQ(301, api.GetEngineStatus(nullptr));
    EXPECT_EQ(301, api.StartCommunication(0));
    EXPECT_TRUE(CallsOf("qxdll_SendCommand").empty());
}

// With no engine running, the only library call is the running check, and CreateDevice answers
// 1281.
TEST_F(DeviceTest, CreateDeviceWithoutEngineAnswers1281AtOnce) {
    ZYRAApi api;
    EXPECT_EQ(1281, api.CreateDevice("", DeviceType::DeviceTypeNormal, 5000));
    EXPECT_EQ(std::vector<std::string>{"qxdll_IsQxLibRunning"}, Functions());
}

// The device type arrives as 1, the process name is "ZYRAEngine", and a wait of 0 sends no status
// command. The id then comes from the seam's "deviceId" value, 7.
TEST_F(DeviceTest, CreateDeviceOnRunningEngine) {
    EngineRunsWithDevice(7);
    ZYRAApi api;
    ASSERT_EQ(0, api.CreateDevice("", DeviceType::DeviceTypeLowPriority, 0));
    auto create = CallsOf("qxdll_CreateDevice");
    ASSERT_EQ(1u, create.size());
    EXPECT_STREQ("ZYRAEngine", create[0].text);
    EXPECT_EQ(1, create[0].args[0]);  // device type passed unchanged
    EXPECT_TRUE(CallsOf("qxdll_SendCommand").empty());  // no wait asked for
    int32_t id = -1;
    EXPECT_EQ(0, api.GetDeviceID(&id));
    EXPECT_EQ(7, id);
    EXPECT_TRUE(api.IsDeviceValid());
}

// 172 int32 values make the 688-byte status answer. With a wait below 100 ms only one status read
// (module 0, command 3) is made, and the test expects 1282 even though that read reports Running.
TEST_F(DeviceTest, WaitBelow100msSleepsOnceThenAnswers1282) {
    EngineRunsWithDevice();
    int32_t running[172] = {1};  // state Running at offset 0
    qxdll_seam_PushAnswer(0, 3, 0, running, sizeof running);
    ZYRAApi api;
    EXPECT_EQ(1282, api.CreateDevice("", DeviceType::DeviceTypeNormal, 50));
    auto sends = CallsOf("qxdll_SendCommand");
    ASSERT_EQ(1u, sends.size());  // one sleep, one status read
    EXPECT_EQ(0, sends[0].moduleId);
    EXPECT_EQ(3, sends[0].commandId);
    EXPECT_EQ(688u, sends[0].outSize);
    EXPECT_EQ(3, sends[0].version.major);
    EXPECT_EQ(6, sends[0].version.minor);
}

// The first status read reports state 0 and the second reports 1, so the 1000 ms wait ends after
// two reads and returns 0.
TEST_F(DeviceTest, WaitEndsWhenTheEngineRuns) {
    EngineRunsWithDevice();
    wire::Record idle(688), running(688);
    running.put<int32_t>(0, 1);
    qxdll_seam_PushAnswer(0, 3, 0, idle.data(), idle.size());
    qxdll_seam_PushAnswer(0, 3, 0, running.data(), running.size());
    ZYRAApi api;
    EXPECT_EQ(0, api.CreateDevice("", DeviceType::DeviceTypeNormal, 1000));
    EXPECT_EQ(2u, CallsOf("qxdll_SendCommand").size());
}

// A folder gets "/ZYRAEngine" appended without doubling a trailing slash. A path whose last part
// is exactly ZYRAEngine is used as is, while "MyZYRAEngine" counts as a folder. Core 2 becomes the
// mask 1 << 2.
TEST_F(DeviceTest, CreateDeviceStartsTheEngineFromAFolder) {
    struct {
        const char* path;
        const char* file;
    } cases[] = {
        {"/opt/zyra", "/opt/zyra/ZYRAEngine"},
        {"/opt/zyra/", "/opt/zyra/ZYRAEngine"},
        {"/opt/zyra/ZYRAEngine", "/opt/zyra/ZYRAEngine"},
        {"/opt/MyZYRAEngine", "/opt/MyZYRAEngine/ZYRAEngine"},
    };
    for (const auto& c : cases) {
        qxdll_seam_Reset();
        EngineRunsWithDevice();
        qxdll_seam_PushResult("qxdll_StartProcess", 258);  // already running is fine
        ZYRAApi api;
        EXPECT_EQ(0, api.CreateDevice(c.path, DeviceType::DeviceTypeNormal, 0, 2));
        auto start = CallsOf("qxdll_StartProcess");
        ASSERT_EQ(1u, start.size());
        EXPECT_STREQ(c.file, start[0].text);
        EXPECT_EQ(int64_t{1} << 2, start[0].args[0]);  // processor core 2
    }
}

// The core's bit is ORed into the mask: core 1 with mask 4 gives 6. Cores -1 and 64 add no bit,
// and mask -2 widened to 64 bits is ~1.
TEST_F(DeviceTest, StartEngineProcessorMask) {
    struct {
        int32_t core, mask;
        uint64_t expected;
    } cases[] = {
        {-1, 0, 0}, {0, 0, 1}, {63, 0, 1ULL << 63}, {64, 0, 0}, {1, 4, 6}, {-1, -2, ~1ULL},
    };
    for (const auto& c : cases) {
        qxdll_seam_Reset();
        ZYRAApi api;
        EXPECT_EQ(0, api.StartEngine("/e", 0, c.core, c.mask));
        auto start = CallsOf("qxdll_StartProcess");
        ASSERT_EQ(1u, start.size());
        EXPECT_EQ(c.expected, static_cast<uint64_t>(start[0].args[0])) << c.core << " " << c.mask;
    }
}

// 259 characters plus the zero fit in 260, while 260 characters, like invalid UTF-8, are refused
// with 1564 rather than cut. Null gives 1556, and none of these refusals calls the library.
TEST_F(DeviceTest, PathThatDoesNotFitIsRefusedNotCut) {
    ZYRAApi api;
    std::string path(259, 'a');
    qxdll_seam_SetDefaultResult("qxdll_IsQxLibRunning", 1);
    EXPECT_EQ(0, api.StartEngine(path.c_str()));
    path += 'a';  // 260 characters no longer fit with the zero
    qxdll_seam_Reset();
    EXPECT_EQ(1564, api.CreateDevice(path.c_str()));
    EXPECT_EQ(1564, api.StartEngine(path.c_str()));
    EXPECT_EQ(1564, api.CreateDevice("\xFF"));
    EXPECT_EQ(1556, api.CreateDevice(nullptr));
    EXPECT_TRUE(Calls().empty());
}

// Setting deviceId to 256 then 255 shows the id limit. The pushed 301 makes GetDeviceID's device
// check fail with that code.
TEST_F(DeviceTest, DeviceCheck) {
    EngineRunsWithDevice();
    ZYRAApi api;
    ASSERT_EQ(0, api.CreateDevice(""));
    // An id above 255 fails the check; so does any non-zero library result,
    // even 1536, which the result map would call success.
    qxdll_seam_SetValue("deviceId", 256);
    EXPECT_FALSE(api.IsDeviceValid());
    qxdll_seam_SetValue("deviceId", 255);
    EXPECT_TRUE(api.IsDeviceValid());
    qxdll_seam_PushResult("qxdll_GetDeviceId", 1536);
    EXPECT_FALSE(api.IsDeviceValid());
    qxdll_seam_PushResult("qxdll_GetDeviceId", 301);
    EXPECT_EQ(301, api.GetDeviceID(nullptr));
}

// Each GetDeviceID makes two library calls, the device check and the read, and only the second
// result is mapped through the common map.
TEST_F(DeviceTest, LibraryResultsAreMapped) {
    EngineRunsWithDevice();
    ZYRAApi api;
    ASSERT_EQ(0, api.CreateDevice(""));
    struct {
        int32_t library, api;
    } cases[] = {{1536, 0}, {1281, 1280}, {1287, 1586}, {1585, 1585}, {283, 283}};
    for (const auto& c : cases) {
        qxdll_seam_PushResult("qxdll_GetDeviceId", 0);  // the device check
        qxdll_seam_PushResult("qxdll_GetDeviceId", c.library);
        int32_t id;
        EXPECT_EQ(c.api, api.GetDeviceID(&id)) << c.library;
    }
    // 1281 of CreateDevice's own making stays 1281; the library's becomes 1280.
    ZYRAApi other;
    qxdll_seam_PushResult("qxdll_CreateDevice", 1281);
    EXPECT_EQ(1280, other.CreateDevice(""));
}

// The first close clears the handle, so a second close answers 301, and only one close reaches the
// library, with flag 1.
TEST_F(DeviceTest, CloseDeviceOnce) {
    EngineRunsWithDevice();
    ZYRAApi api;
    ASSERT_EQ(0, api.CreateDevice(""));
    EXPECT_EQ(0, api.CloseDevice());
    EXPECT_EQ(301, api.CloseDevice());  // the library cleared the handle
    EXPECT_EQ(1u, CallsOf("qxdll_CloseDevice").size());
    EXPECT_EQ(1u, CallsOf("qxdll_CloseDevice")[0].flag);
}

// State is at 0, error at 4 and the interrupt count at 648, with 16-byte entries from 656. States
// 7 and -1 come back as 4, and counts 5 and -3 come back as 2 and 0, so only the entries shown are
// filled.
TEST_F(DeviceTest, EngineStatusAnswerIsDecodedWithinItsBytes) {
    EngineRunsWithDevice();
    ZYRAApi api;
    ASSERT_EQ(0, api.CreateDevice(""));
    struct {
        int32_t state, count, expectedState, expectedCount;
    } cases[] = {{2, 1, 2, 1}, {7, 5, 4, 2}, {-1, -3, 4, 0}, {3, 0, 3, 0}};
    for (const auto& c : cases) {
        wire::Record answer(688);
        answer.put<int32_t>(0, c.state);
        answer.put<uint32_t>(4, 9);
        answer.put<int32_t>(648, c.count);
        answer.put<int32_t>(656, 128);
        answer.put<int32_t>(660, 1000);
        answer.put<int64_t>(664, 123456789012LL);
        answer.put<int32_t>(672, 8);
        qxdll_seam_PushAnswer(0, 3, 0, answer.data(), answer.size());
        EngineStatus status;
        ASSERT_EQ(0, api.GetEngineStatus(&status));
        EXPECT_EQ(c.expectedState, status.state);
        EXPECT_EQ(9u, status.error);
        EXPECT_EQ(c.expectedCount, status.numOfInterrupts);
        if (c.expectedCount > 0) {
            EXPECT_EQ(128, status.interrupts[0].numOfAxes);
            EXPECT_EQ(1000, status.interrupts[0].cycleTimeMicroseconds);
            EXPECT_EQ(123456789012LL, status.interrupts[0].cycleCounter);
        }
        if (c.expectedCount > 1) {
            EXPECT_EQ(8, status.interrupts[1].numOfAxes);
        }
    }
    // A failed command leaves the record as it was.
    qxdll_seam_PushResult("qxdll_SendCommand", 270);
    EngineStatus status;
    status.error = 77;
    EXPECT_EQ(270, api.GetEngineStatus(&status));
    EXPECT_EQ(77u, status.error);
}

// State 1 is running and 2 is communicating, and a non-zero value at 4 is the failure. 50 ms gives
// one round and 1285. 1000 ms retries until communicating. The failure field gives 1288, and a
// stop that still sees communicating gives 1286.
TEST_F(DeviceTest, StartCommunicationWaitsInRounds) {
    EngineRunsWithDevice();
    ZYRAApi api;
    ASSERT_EQ(0, api.CreateDevice(""));
    wire::Record running(688), communicating(688), failed(688);
    running.put<int32_t>(0, 1);
    communicating.put<int32_t>(0, 2);
    failed.put<uint32_t>(4, 1);
    // 50 ms: one round, decided on the state.
    qxdll_seam_PushAnswer(0, 3, 0, running.data(), running.size());
    EXPECT_EQ(1285, api.StartCommunication(50));
    qxdll_seam_PushAnswer(0, 3, 0, running.data(), running.size());
    qxdll_seam_PushAnswer(0, 3, 0, communicating.data(), communicating.size());
    EXPECT_EQ(0, api.StartCommunication(1000));
    qxdll_seam_PushAnswer(0, 3, 0, failed.data(), failed.size());
    EXPECT_EQ(1288, api.StartCommunication(1000));
    qxdll_seam_PushAnswer(0, 3, 0, communicating.data(), communicating.size());
    EXPECT_EQ(1286, api.StopCommunication(100));
    auto sends = CallsOf("qxdll_SendCommand");
    EXPECT_EQ(0, sends[0].commandId);
    EXPECT_EQ(1, sends[sends.size() - 2].commandId);  // StopCommunication, then its status read
}

// With no library running the answer is 1281. The control channel's 263 comes back unchanged,
// before any shutdown is sent. After a shutdown, a process still running at 100 ms gives 1284.
TEST_F(DeviceTest, StopEngine) {
    ZYRAApi api;
    EXPECT_EQ(1281, api.StopEngine(0));  // nothing runs
    qxdll_seam_SetDefaultResult("qxdll_IsQxLibRunning", 1);
    qxdll_seam_PushResult("qxdll_OpenCtrlChannel", 263);
    EXPECT_EQ(263, api.StopEngine(0));
    EXPECT_EQ(0, api.StopEngine(1000));  // the process is gone at once
    EXPECT_EQ(1u, CallsOf("qxdll_Shutdown").size());
    qxdll_seam_SetDefaultResult("qxdll_IsProcessRunning", 1);
    EXPECT_EQ(1284, api.StopEngine(100));
}

class ModuleBaseTest : public SeamTest {};

// Without an engine the default constructor does not try to create a device, and a null device
// pointer behaves the same way; both answer 301 before any argument check.
TEST_F(ModuleBaseTest, WithoutEngineTheModuleHasNoDevice) {
    ProbeModule module;
    EXPECT_EQ(nullptr, module.GetDevice());
    EXPECT_FALSE(module.OwnsDevice());
    int argument = 0;
    EXPECT_EQ(301, module.Operation(&argument));
    EXPECT_EQ(301, module.Operation(nullptr));
    EXPECT_TRUE(CallsOf("qxdll_CreateDevice").empty());
    ProbeModule borrowed(nullptr);
    EXPECT_EQ(301, borrowed.Operation(&argument));
}

// An owned device is created with type 0 without starting a process and is closed when its module
// goes away. A borrowed device is left open and valid.
TEST_F(ModuleBaseTest, OwnedDeviceIsClosedBorrowedIsNot) {
    EngineRunsWithDevice();
    {
        ProbeModule module;
        ASSERT_TRUE(module.OwnsDevice());
        int argument = 0;
        EXPECT_EQ(0, module.Operation(&argument));
        EXPECT_EQ(1556, module.Operation(nullptr));
        auto create = CallsOf("qxdll_CreateDevice");
        ASSERT_EQ(1u, create.size());
        EXPECT_EQ(0, create[0].args[0]);
        EXPECT_TRUE(CallsOf("qxdll_StartProcess").empty());
    }
    EXPECT_EQ(1u, CallsOf("qxdll_CloseDevice").size());

    qxdll_seam_Reset();
    EngineRunsWithDevice();
    ZYRAApi api;
    ASSERT_EQ(0, api.CreateDevice(""));
    { ProbeModule module(&api); }
    EXPECT_TRUE(CallsOf("qxdll_CloseDevice").empty());
    EXPECT_TRUE(api.IsDeviceValid());
}

// When creation fails with 278, the module keeps no device and answers 301.
TEST_F(ModuleBaseTest, FailedCreationLeavesNoDevice) {
    EngineRunsWithDevice();
    qxdll_seam_PushResult("qxdll_CreateDevice", 278);
    ProbeModule module;
    EXPECT_EQ(nullptr, module.GetDevice());
    EXPECT_EQ(301, module.Operation(nullptr));
}

// Request sends module 10 and the listed arguments. A Read that fails with 283 asks for the
// channel once and reads again. If that request fails, its 1287 is mapped to 1586 and no second
// read follows. Release frees the channel once and sets Id to -1.
TEST_F(ModuleBaseTest, StatusChannelAsksAgainOnceWhenGone) {
    unsigned char image[16] = {42};
    qxdll_seam_SetStatusImage(10, 0, image, sizeof image);
    StatusChannel channel(10, 0, 16, 1, &kVersion);
    channel.Request(5);
    auto request = CallsOf("qxdll_RequestStatusChannel");
    ASSERT_EQ(1u, request.size());
    EXPECT_EQ(10, request[0].moduleId);
    EXPECT_EQ((std::vector<int64_t>{0, 16, 4, 1}),
              std::vector<int64_t>(request[0].args, request[0].args + 4));

    qxdll_seam_Reset();
    qxdll_seam_SetStatusImage(10, 0, image, sizeof image);
    qxdll_seam_PushResult("qxdll_GetStatus", 283);
    const void* data = nullptr;
    EXPECT_EQ(0, channel.Read(5, &data, MapForTest));
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(42, static_cast<const unsigned char*>(data)[0]);
    EXPECT_EQ((std::vector<std::string>{"qxdll_GetStatus", "qxdll_RequestStatusChannel",
                                        "qxdll_GetStatus"}),
              Functions());

    qxdll_seam_Reset();
    qxdll_seam_PushResult("qxdll_GetStatus", 282);
    qxdll_seam_PushResult("qxdll_RequestStatusChannel", 1287);
    EXPECT_EQ(1586, channel.Read(5, &data, MapForTest));  // the request's failure, mapped
    EXPECT_EQ(2u, Calls().size());

    qxdll_seam_Reset();
    channel.Release(5);
    channel.Release(5);  // once only
    EXPECT_EQ(1u, CallsOf("qxdll_FreeStatusChannelEx").size());
    EXPECT_EQ(-1, channel.Id());
}

// Leaving the scope closes both the region and the mutex handles. Lock's wait passes 10 as its
// second argument. With the debugged and 32-bit checks answering 1, closing the region makes no
// RtCloseHandle call.
TEST_F(ModuleBaseTest, SharedRegionAndMutexHandles) {
    unsigned char bytes[8] = {1, 2, 3};
    qxdll_seam_SetRegion("ZYRA_CE_AcyclicStatus", bytes, sizeof bytes);
    {
        SharedRegion region;
        ASSERT_EQ(0, region.Open("ZYRA_CE_AcyclicStatus", 2));
        ASSERT_NE(0u, region.Handle());
        EXPECT_EQ(3, static_cast<unsigned char*>(region.Address())[2]);
        NamedMutex mutex;
        ASSERT_EQ(0, mutex.Open("ZYRA_LG_MemLogLockChannel000"));
        EXPECT_TRUE(mutex.Lock());
        mutex.Unlock();
        auto wait = CallsOf("qxdll_RtWaitForSingleObject");
        ASSERT_EQ(1u, wait.size());
        EXPECT_EQ(10, wait[0].args[1]);
    }
    EXPECT_EQ(2u, CallsOf("qxdll_RtCloseHandle").size());

    qxdll_seam_Reset();
    qxdll_seam_SetDefaultResult("qxdll_IsBeingDebugged", 1);
    qxdll_seam_SetDefaultResult("qxdll_Is32BitRTX", 1);
    qxdll_seam_SetRegion("ZYRA_CE_AcyclicStatus", bytes, sizeof bytes);
    {
        SharedRegion region;
        region.Open("ZYRA_CE_AcyclicStatus", 2);
    }
    EXPECT_TRUE(CallsOf("qxdll_RtCloseHandle").empty());
}

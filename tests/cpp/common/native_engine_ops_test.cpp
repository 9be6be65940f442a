// Engine-module operations of ZYRAApi: what they send and how they read the
// answers, through the recording seam.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SeamFixture.h"
#include "Wire.h"
#include "zyraApi/ZYRAApi.h"

using namespace zyraApi;

// `SetUp` creates the device and then clears the seam log. Each test therefore sees only its own
// calls, and the reported own device id is 5, which appears as the first word of the wait-event
// records.
class EngineOps : public SeamTest {
protected:
    void SetUp() override {
        SeamTest::SetUp();
        EngineRunsWithDevice(5);
        ASSERT_EQ(0, api_.CreateDevice(""));
        qxdll_seam_Reset();
        // The engine and device are scripted again because `qxdll_seam_Reset` also clears the
        // scripts.
        EngineRunsWithDevice(5);
    }
    // The in record of the index-th logged call.
    static std::vector<uint8_t> In(int index, int which = 0) {
        // The first call, with a null buffer, only reports the size. The second copies the bytes.
        // A size of 0 or below yields an empty vector.
        int32_t size = qxdll_seam_GetCallData(index, which, nullptr, 0);
        std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
        if (size > 0) qxdll_seam_GetCallData(index, which, bytes.data(), static_cast<uint32_t>(size));
        return bytes;
    }
    static int IndexOf(const char* function) {
        auto calls = Calls();
        // The search runs backwards, so the index is that of the latest matching call.
        for (size_t i = calls.size(); i-- > 0;)
            if (std::strcmp(calls[i].function, function) == 0) return static_cast<int>(i);
        return -1;
    }
    ZYRAApi api_;
};

TEST_F(EngineOps, ModuleSuspendFlags) {
    ModuleSuspend suspend;
    suspend.module[0] = 1;
    suspend.module[63] = 7;
    ASSERT_EQ(0, api_.SetModuleSuspend(&suspend));
    int at = IndexOf("qxdll_SendCommand");
    // `at` is assumed to be found here; -1 cast to `size_t` would index out of range.
    auto call = Calls()[static_cast<size_t>(at)];
    EXPECT_EQ(4, call.commandId);
    std::vector<uint8_t> expected(64, 0);
    expected[0] = 1;
    expected[63] = 7;
    EXPECT_EQ(expected, In(at));

    std::vector<uint8_t> answer(64, 0);
    answer[10] = 1;
    // The queued answer is returned for module 0, command 5, the one `GetModuleSuspend` sends.
    qxdll_seam_PushAnswer(0, 5, 0, answer.data(), 64);
    ModuleSuspend read;
    ASSERT_EQ(0, api_.GetModuleSuspend(&read));
    EXPECT_EQ(1, read.module[10]);
    // The out size of the read must be the full 64 flags.
    EXPECT_EQ(64u, Calls()[static_cast<size_t>(IndexOf("qxdll_SendCommand"))].outSize);
    EXPECT_EQ(1556, api_.SetModuleSuspend(nullptr));
}

TEST_F(EngineOps, PrintToServerConsoleSendsUtf16WithItsZero) {
    ASSERT_EQ(0, api_.PrintToServerConsole("h\xC3\xA9%s"));
    int at = IndexOf("qxdll_SendCommand");
    auto call = Calls()[static_cast<size_t>(at)];
    EXPECT_EQ(7, call.commandId);
    EXPECT_EQ(1u, call.flag);
    // "\xC3\xA9" is the UTF-8 form of é and becomes the single unit 0xE9. The "%s" is sent
    // literally rather than used as a format. The terminating zero unit is part of the payload.
    EXPECT_EQ((std::vector<uint8_t>{'h', 0, 0xE9, 0, '%', 0, 's', 0, 0, 0}), In(at));
    std::string longest(1023, 'a');
    EXPECT_EQ(0, api_.PrintToServerConsole(longest.c_str()));
    // 1023 characters plus the zero give 1024 units, which is 2048 bytes, the most that is
    // accepted.
    EXPECT_EQ(2048u, Calls()[static_cast<size_t>(IndexOf("qxdll_SendCommand"))].inSize);
    // The log is cleared so that the final check proves none of the three refused calls sent
    // anything.
    qxdll_seam_Reset();
    EngineRunsWithDevice(5);
    // A 1024-character text leaves no room for the zero and is refused with 1578. Invalid UTF-8
    // returns 1564 and a null text 1556.
    EXPECT_EQ(1578, api_.PrintToServerConsole((longest + "a").c_str()));
    EXPECT_EQ(1564, api_.PrintToServerConsole("\xFF"));
    EXPECT_EQ(1556, api_.PrintToServerConsole(nullptr));
    EXPECT_TRUE(CallsOf("qxdll_SendCommand").empty());
}

TEST_F(EngineOps, SleepAtEngineTimeOut) {
    struct {
        uint32_t us, timeout;
    } cases[] = {{0, 5000}, {2000000, 5000}, {2499999, 5000}, {2500000, 5000}, {3000000, 6000},
                 // Deliberate: doubled in 64 bits, since a 32-bit doubling wraps below the sleep.
                 {2147483648u, 4294967u},  // no 32-bit wrap: never shorter than the sleep
                 {4294967295u, 8589934u}};
    for (const auto& c : cases) {
        ASSERT_EQ(0, api_.SleepAtEngine(c.us));
        int at = IndexOf("qxdll_SendCommandOp");
        auto call = Calls()[static_cast<size_t>(at)];
        EXPECT_EQ(11, call.commandId);
        EXPECT_EQ(0u, call.options.option0);
        EXPECT_EQ(1u, call.options.option1);
        EXPECT_EQ(c.timeout, call.options.timeoutMs) << c.us;
        // The expected payload is the sleep value as one little-endian 32-bit word.
        wire::Record expected(4);
        expected.put<uint32_t>(0, c.us);
        EXPECT_EQ(std::vector<uint8_t>(expected.data(), expected.data() + 4), In(at));
    }
}

TEST_F(EngineOps, WaitEventsUseTheLibraryUnlessRecording) {
    // With the default deter mode, the three wait-event calls go straight to the library functions
    // with their arguments, and no command is sent.
    ASSERT_EQ(0, api_.SetDeviceWaitEvent(-3));
    ASSERT_EQ(0, api_.ResetDeviceWaitEvent());
    qxdll_seam_SetValue("waitEventCode", 44);
    int32_t code = 0;
    ASSERT_EQ(0, api_.WaitForDeviceWaitEvent(250, &code));
    EXPECT_EQ(44, code);
    EXPECT_EQ(-3, CallsOf("qxdll_SetDeviceWaitEvent")[0].args[0]);
    EXPECT_EQ(250, CallsOf("qxdll_WaitForDeviceWaitEvent")[0].args[0]);
    EXPECT_EQ(1u, CallsOf("qxdll_ResetDeviceWaitEvent").size());
    EXPECT_TRUE(CallsOf("qxdll_SendCommandOp").empty());

    // Recording into an API buffer: commands 8, 9, 10 with the own device id.
    qxdll_seam_SetValue("deterMode", 1);
    ASSERT_EQ(0, api_.SetDeviceWaitEvent(-3));
    int at = IndexOf("qxdll_SendCommandOp");
    EXPECT_EQ(8, Calls()[static_cast<size_t>(at)].commandId);
    EXPECT_EQ(5000u, Calls()[static_cast<size_t>(at)].options.timeoutMs);
    // The own device id 5 comes first, followed by the event code -3 as FD FF FF FF.
    EXPECT_EQ((std::vector<uint8_t>{5, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF}), In(at));
    ASSERT_EQ(0, api_.ResetDeviceWaitEvent());
    at = IndexOf("qxdll_SendCommandOp");
    EXPECT_EQ((std::vector<uint8_t>{5, 0, 0, 0}), In(at));
    int32_t answer = 17;
    // The queued answer is the 4-byte code returned to the caller of command 10.
    qxdll_seam_PushAnswer(0, 10, 0, &answer, 4);
    ASSERT_EQ(0, api_.WaitForDeviceWaitEvent(100, &code));
    EXPECT_EQ(17, code);
    at = IndexOf("qxdll_SendCommandOp");
    EXPECT_EQ(10, Calls()[static_cast<size_t>(at)].commandId);
    EXPECT_EQ(4u, Calls()[static_cast<size_t>(at)].outSize);
    EXPECT_EQ((std::vector<uint8_t>{5, 0, 0, 0, 100, 0, 0, 0}), In(at));
    // With a null code pointer, the command asks for no answer bytes.
    ASSERT_EQ(0, api_.WaitForDeviceWaitEvent(100, nullptr));  // no place for the code
    EXPECT_EQ(0u, Calls()[static_cast<size_t>(IndexOf("qxdll_SendCommandOp"))].outSize);

    // A failure to read the deter mode ends the call with that result, before anything is sent.
    qxdll_seam_PushResult("qxdll_GetDeviceDeterMode", 283);
    EXPECT_EQ(283, api_.ResetDeviceWaitEvent());
}

TEST_F(EngineOps, ModulesInfoIsDecoded) {
    // The buffer is the full 74100-byte answer. The engine head takes offsets 0 to 115, with the
    // count at 112. Each entry, 1156 bytes long, holds its id at 0, slot at 4, type at 8, file
    // name at 12 (32 units), suspend at 76, module name at 80, description at 112, version at 1136
    // to 1148 and memory at 1152.
    wire::Record answer(74100);
    answer.put<int32_t>(0, 3);
    answer.put<int32_t>(20, 9);
    answer.put<uint8_t>(28 + 5, 1);
    answer.put<int32_t>(112, 2);
    size_t first = 116, second = 116 + 1156;
    answer.put<int32_t>(first + 0, 10);
    answer.put<int32_t>(first + 4, 1);
    answer.put<int32_t>(first + 8, 0);
    answer.putText16(first + 12, u"CoreMotion", 32);
    answer.put<uint8_t>(first + 76, 1);
    answer.putText16(first + 80, u"Core", 16);
    answer.putText16(first + 112, u"Axes \u00E9", 512);
    answer.put<int32_t>(first + 1136, 3);
    answer.put<int32_t>(first + 1148, 4);
    answer.put<int32_t>(first + 1152, 4096);
    answer.put<int32_t>(second + 0, 14);
    // Type 5 is outside the known types and reads as `ModuleType::Unknown`. Type 0 reads as
    // `Motion`.
    answer.put<int32_t>(second + 8, 5);
    qxdll_seam_PushAnswer(0, 2, 0, answer.data(), answer.size());
    ModulesInfo info;
    ASSERT_EQ(0, api_.GetModulesInfo(&info));
    EXPECT_EQ(74100u, CallsOf("qxdll_SendCommand")[0].outSize);
    EXPECT_EQ(3, info.engine.majorVersion);
    EXPECT_EQ(9, info.engine.qxlibRevision);
    EXPECT_EQ(1, info.engine.options[5]);
    ASSERT_EQ(2, info.numOfModule);
    EXPECT_EQ(10, info.modules[0].id);
    EXPECT_EQ(1, info.modules[0].slot);
    EXPECT_EQ(ModuleType::Motion, info.modules[0].type);
    EXPECT_TRUE(info.modules[0].suspend);
    EXPECT_STREQ("CoreMotion", info.modules[0].fileName);
    EXPECT_STREQ("Core", info.modules[0].moduleName);
    // The UTF-16 é comes back as the UTF-8 bytes C3 A9.
    EXPECT_STREQ("Axes \xC3\xA9", info.modules[0].moduleDesc);
    EXPECT_EQ(4, info.modules[0].fixVersion);
    EXPECT_EQ(4096, info.modules[0].memory);
    EXPECT_EQ(ModuleType::Unknown, info.modules[1].type);

    // A file name of 32 characters keeps 31.
    answer.putText16(first + 12, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", 32);
    qxdll_seam_PushAnswer(0, 2, 0, answer.data(), answer.size());
    ModuleInfo one;
    // The module is looked up by its id field, 10, not by its position in the list. Each lookup
    // sends command 2 again, so an answer is queued before it.
    ASSERT_EQ(0, api_.GetModuleInfo(10, &one));
    EXPECT_STREQ("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", one.fileName);
    qxdll_seam_PushAnswer(0, 2, 0, answer.data(), answer.size());
    // Id 15 is in range but absent from the answer, which gives 1287. Ids 64 and -1 fail the range
    // check with 1581, and a null record gives 1556.
    EXPECT_EQ(1287, api_.GetModuleInfo(15, &one));
    EXPECT_EQ(1581, api_.GetModuleInfo(64, &one));
    EXPECT_EQ(1581, api_.GetModuleInfo(-1, &one));
    EXPECT_EQ(1556, api_.GetModuleInfo(3, nullptr));
}

TEST_F(EngineOps, DeviceListKeepsAtMost256Entries) {
    // The list holds 300 devices but has room for only 256 entries. Each entry is 216 bytes from
    // offset 4, with the id at 0, watchdog at 4, count at 8, name at 12 (64 units) and a type byte
    // at 212.
    wire::Record list(QXDLL_DEVICE_LIST_SIZE);
    list.put<uint32_t>(0, 300);
    for (uint32_t i = 0; i < 256; ++i) {
        size_t at = 4 + 216 * i;
        list.put<uint32_t>(at, i);
        list.put<uint32_t>(at + 4, 100 + i);
        list.put<uint32_t>(at + 8, 7);
        list.putText16(at + 12, u"dev", 64);
        list.put<uint8_t>(at + 212, 3);
    }
    qxdll_seam_SetRecord("qxdll_GetAllDevices", list.data(), list.size());
    auto devices = std::make_unique<DevicesInfo>();
    ASSERT_EQ(0, api_.GetAllDevices(devices.get()));
    EXPECT_EQ(300u, devices->count);
    // Entry 255, the last one kept, has id 255 and watchdog 100 + 255 = 355.
    EXPECT_EQ(255u, devices->devices[255].id);
    EXPECT_EQ(355u, devices->devices[255].watchdog);
    EXPECT_EQ(7u, devices->devices[255].watchdogCount);
    // A type byte of 3 decodes to `DeviceTypeLowpriorityExitWOCnt`.
    EXPECT_EQ(DeviceType::DeviceTypeLowpriorityExitWOCnt, devices->devices[255].type);
    EXPECT_STREQ("dev", devices->devices[255].name);
}

TEST_F(EngineOps, StatisticsAreReordered) {
    wire::Record record(96);
    record.put<uint32_t>(0, 11);  // success
    record.put<uint32_t>(4, 22);  // failed
    record.put<uint32_t>(8, 33);  // system failed
    // 2^40 fits only in 64 bits, so the sum survives only if the field is read as a full 64-bit
    // value.
    record.put<uint64_t>(32, 1ULL << 40);
    // Offsets 84 and 88 land in fields whose order in `DeviceStatistics` differs from their order
    // in the record.
    record.put<uint32_t>(84, 99);
    record.put<uint64_t>(88, 5);
    qxdll_seam_SetRecord("qxdll_GetStatistic", record.data(), record.size());
    DeviceStatistics s;
    ASSERT_EQ(0, api_.GetStatistic(&s));
    EXPECT_EQ(11u, s.apiSuccessCount);
    EXPECT_EQ(22u, s.apiFailedCount);
    EXPECT_EQ(33u, s.sysFailedCount);
    EXPECT_EQ(1ULL << 40, s.sumApiTime);
    EXPECT_EQ(99u, s.maxFuncProcTime);
    EXPECT_EQ(5u, s.sumFuncProcTime);
}

TEST_F(EngineOps, DeviceSettings) {
    // Interrupt id 2 is refused with 1558 before any library call. Id 1 is written as property 0.
    EXPECT_EQ(1558, api_.SetInterruptId(2));
    EXPECT_TRUE(Calls().empty());  // refused before any call
    ASSERT_EQ(0, api_.SetInterruptId(1));
    auto property = CallsOf("qxdll_SetDeviceProperty");
    ASSERT_EQ(1u, property.size());
    EXPECT_EQ(0, property[0].args[0]);
    EXPECT_EQ(1, property[0].args[1]);
    qxdll_seam_SetValue("property0", 1);
    uint32_t id = 9;
    EXPECT_EQ(0, api_.GetInterruptId(&id));
    EXPECT_EQ(1u, id);
    qxdll_seam_PushResult("qxdll_GetDeviceProperty", 283);
    id = 9;
    EXPECT_EQ(283, api_.GetInterruptId(&id));
    // `id` is overwritten even when the read fails. With nothing written by the seam, it reads 0.
    EXPECT_EQ(0u, id);  // stored whatever the result: nothing written reads 0

    ASSERT_EQ(0, api_.SetWatchdog(500));
    // The one-argument form calls `qxdll_SetDeviceWatchdog`, and the two-argument form calls the
    // ById variant with the device id first.
    ASSERT_EQ(0, api_.SetWatchdog(3, 600));
    auto plain = CallsOf("qxdll_SetDeviceWatchdog");
    auto byId = CallsOf("qxdll_SetDeviceWatchdogById");
    ASSERT_EQ(1u, plain.size());
    ASSERT_EQ(1u, byId.size());
    EXPECT_EQ(500, plain[0].args[0]);
    EXPECT_EQ(3, byId[0].args[0]);
    EXPECT_EQ(600, byId[0].args[1]);
    EXPECT_EQ(1556, api_.GetWatchdog(nullptr, nullptr));
    ASSERT_EQ(0, api_.AutoQuitWithoutActiveDev(true));
    auto autoQuit = CallsOf("qxdll_AutoQuitWithoutActiveDev");
    ASSERT_EQ(1u, autoQuit.size());
    EXPECT_EQ(1, autoQuit[0].args[0]);

    char16_t name[] = u"axis-\u00E9";
    // The name is stored as UTF-16 with its zero unit and converted to UTF-8 for the caller's
    // buffer.
    qxdll_seam_SetRecord("qxdll_GetDeviceName", name, sizeof name);
    char narrow[64];
    ASSERT_EQ(0, api_.GetDeviceName(narrow, sizeof narrow));
    EXPECT_STREQ("axis-\xC3\xA9", narrow);
    ASSERT_EQ(0, api_.SetDeviceName("cell 1"));
    auto setName = CallsOf("qxdll_SetDeviceName");
    ASSERT_EQ(1u, setName.size());
    EXPECT_STREQ("cell 1", setName[0].text);
    std::string tooLong(64, 'n');
    // A name of 64 characters is refused with 1564.
    EXPECT_EQ(1564, api_.SetDeviceName(tooLong.c_str()));
}

// The recording seam of libQXDll: every qxdll_* call logged and answered
// from scripts, no engine involved.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "qxdll_seam.h"
#include "test_support.h"

namespace zyra::test {
namespace {

// Fixture for the seam tests: each test starts with the seam switched on and runs under its own
// namespace, which is checked for leftovers when the test ends.
class Seam : public ::testing::Test {
protected:
    // Switching on also clears the log and all scripts
    // (ResultsQueuePerFunctionThenFallBackToTheDefault shows this), so no test sees calls, results
    // or values left by an earlier one.
    void SetUp() override { qxdll_seam_Enable(1); }
    // The seam is switched off before the check, and shmObjectsOf(ns_) must then be empty: nothing
    // a test does through the seam, regions and created memory included, may leave objects under
    // the test's namespace.
    void TearDown() override {
        qxdll_seam_Enable(0);
        EXPECT_TRUE(shmObjectsOf(ns_).empty());
    }

    // Fills the record with 0x7F bytes before GetCall, so any field GetCall fails to write shows
    // as 0x7F rather than a chance zero. The zero args and empty text expected in
    // LogsTheFieldsOfACommand only pass if GetCall really writes them.
    QxSeamCall call(int index) {
        QxSeamCall c;
        std::memset(&c, 0x7F, sizeof c);
        EXPECT_EQ(qxdll_seam_GetCall(index, &c), 0);
        return c;
    }

    // ns_ must stay declared above scope_: members are initialised in declaration order, and
    // scope_ is built from ns_.
    std::string ns_ = uniqueNamespace("seam");
    ScopedNamespace scope_{ns_};
};

// Makes one call to each of the 56 functions, each with a scripted failure queued, and checks that
// the log names every call in the order it was made.
TEST_F(Seam, LogsEveryFunctionUnderItsName) {
    // Scratch arguments shared by all the lambdas below; h starts as a nonzero handle value, and
    // buf is big enough for every function here that takes a byte block.
    uint64_t h = 0x1000;
    uint8_t buf[QXDLL_DEVICE_LIST_SIZE] = {};
    char16_t name[8] = {};
    uint32_t u = 0;
    int32_t i = 0;
    uint8_t b = 0;
    void* p = nullptr;
    const void* cp = nullptr;
    QxOpOptions o{};
    struct Entry {
        const char* function;
        std::function<void()> call;
    };
    // Each entry pairs the name the log must show with a lambda making exactly one call; the
    // vector's order is the order the log is expected to have.
    const std::vector<Entry> all = {
        {"qxdll_SendCommand", [&] { qxdll_SendCommand(h, 0, 0, nullptr, 0, nullptr, 0, 0, nullptr); }},
        {"qxdll_SendCommandDbl", [&] { qxdll_SendCommandDbl(h, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr); }},
        {"qxdll_SendCommandOp", [&] { qxdll_SendCommandOp(h, 0, 0, nullptr, 0, nullptr, 0, &o, nullptr); }},
        {"qxdll_SendCommandOpDbl", [&] { qxdll_SendCommandOpDbl(h, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, &o, nullptr); }},
        {"qxdll_CreateDevice", [&] { qxdll_CreateDevice(&h, u"d", 0, 0); }},
        {"qxdll_CloseDevice", [&] { uint64_t x = 1; qxdll_CloseDevice(&x, 0); }},
        {"qxdll_GetDeviceId", [&] { qxdll_GetDeviceId(h, &i); }},
        {"qxdll_GetSystemType", [&] { qxdll_GetSystemType(); }},
        {"qxdll_StartProcess", [&] { qxdll_StartProcess(u"/x", 0, kEngine, 0); }},
        {"qxdll_IsQxLibRunning", [&] { qxdll_IsQxLibRunning(kEngine); }},
        {"qxdll_IsProcessRunning", [&] { qxdll_IsProcessRunning(kEngine, 0); }},
        {"qxdll_OpenCtrlChannel", [&] { uint64_t c = 0; qxdll_OpenCtrlChannel(&c, kEngine); }},
        {"qxdll_Shutdown", [&] { uint64_t c = 5; qxdll_Shutdown(&c); }},
        {"qxdll_RequestStatusChannel", [&] { qxdll_RequestStatusChannel(h, 0, 0, 8, 4, 1, &i, nullptr); }},
        {"qxdll_GetStatus", [&] { qxdll_GetStatus(h, 1, &cp, 0, nullptr); }},
        {"qxdll_FreeStatusChannelEx", [&] { qxdll_FreeStatusChannelEx(h, 1, 1); }},
        {"qxdll_SetStatusChannel", [&] { qxdll_SetStatusChannel(h, 1, 2); }},
        {"qxdll_RtCreateSharedMemory", [&] { qxdll_RtCreateSharedMemory(2, 16, u"R", &p); }},
        {"qxdll_RtOpenSharedMemory", [&] { qxdll_RtOpenSharedMemory(2, u"R", &p); }},
        {"qxdll_RtOpenMutex", [&] { qxdll_RtOpenMutex(u"M"); }},
        {"qxdll_RtWaitForSingleObject", [&] { qxdll_RtWaitForSingleObject(9, 0); }},
        {"qxdll_RtReleaseMutex", [&] { qxdll_RtReleaseMutex(9); }},
        {"qxdll_RtCloseHandle", [&] { qxdll_RtCloseHandle(9); }},
        {"qxdll_IsBeingDebugged", [&] { qxdll_IsBeingDebugged(); }},
        {"qxdll_Is32BitRTX", [&] { qxdll_Is32BitRTX(); }},
        {"qxdll_GetAllDevices", [&] { qxdll_GetAllDevices(h, buf); }},
        {"qxdll_SetDeviceName", [&] { qxdll_SetDeviceName(h, u"n"); }},
        {"qxdll_GetDeviceName", [&] { qxdll_GetDeviceName(h, name, 8); }},
        {"qxdll_SetDeviceProperty", [&] { qxdll_SetDeviceProperty(h, 0, 1); }},
        {"qxdll_GetDeviceProperty", [&] { qxdll_GetDeviceProperty(h, 0, &b); }},
        {"qxdll_SetDeviceWatchdog", [&] { qxdll_SetDeviceWatchdog(h, 1); }},
        {"qxdll_SetDeviceWatchdogById", [&] { qxdll_SetDeviceWatchdogById(h, 0, 1); }},
        {"qxdll_GetDeviceWatchdog", [&] { qxdll_GetDeviceWatchdog(h, &u, &u); }},
        {"qxdll_ResetDeviceWatchdog", [&] { qxdll_ResetDeviceWatchdog(h); }},
        {"qxdll_AutoQuitWithoutActiveDev", [&] { qxdll_AutoQuitWithoutActiveDev(h, 1); }},
        {"qxdll_SetStatistic", [&] { qxdll_SetStatistic(h, 1); }},
        {"qxdll_GetStatistic", [&] { qxdll_GetStatistic(h, buf); }},
        {"qxdll_SetDeviceWaitEvent", [&] { qxdll_SetDeviceWaitEvent(h, 1); }},
        {"qxdll_ResetDeviceWaitEvent", [&] { qxdll_ResetDeviceWaitEvent(h); }},
        {"qxdll_WaitForDeviceWaitEvent", [&] { qxdll_WaitForDeviceWaitEvent(h, 1, &i); }},
        {"qxdll_GetDeviceDeterMode", [&] { qxdll_GetDeviceDeterMode(h, &i); }},
        {"qxdll_SetDeviceDeterMode", [&] { qxdll_SetDeviceDeterMode(h, 1); }},
        {"qxdll_GetStdOutStr", [&] { qxdll_GetStdOutStr(buf, 16, &b, &u); }},
        {"qxdll_GetStdOutDataSize", [&] { qxdll_GetStdOutDataSize(); }},
        {"qxdll_ClearStdOut", [&] { qxdll_ClearStdOut(); }},
        {"qxdll_ReleaseStdOut", [&] { qxdll_ReleaseStdOut(); }},
        {"qxdll_GetLibVersion", [&] { qxdll_GetLibVersion(&i, &i); }},
        {"qxdll_SetApiLog", [&] { qxdll_SetApiLog(h, u"/log", 64, nullptr); }},
        {"qxdll_StartApiLog", [&] { qxdll_StartApiLog(h); }},
        {"qxdll_StopApiLog", [&] { qxdll_StopApiLog(h); }},
        {"qxdll_GetApiLogStatus", [&] { qxdll_GetApiLogStatus(h, buf); }},
        {"qxdll_RequestQueue", [&] { qxdll_RequestQueue(h, 1, 64, 0, 0); }},
        {"qxdll_FreeQueue", [&] { qxdll_FreeQueue(h, 1); }},
        {"qxdll_GetDevicQueue", [&] { qxdll_GetDevicQueue(h, &u); }},
        {"qxdll_SetDevicQueue", [&] { qxdll_SetDevicQueue(h, 1); }},
        {"qxdll_SetQueueOptions", [&] { qxdll_SetQueueOptions(h, 1, nullptr); }},
    };
    // Guards the literal 56 used below: adding an entry without updating the counts fails here
    // first.
    ASSERT_EQ(all.size(), 56u);
    for (const Entry& e : all) {
        // A scripted failure must reach every function, handle-returning ones included.
        qxdll_seam_PushResult(e.function, 4242);
        // The result is pushed just before the call so that this call, and no other, consumes it.
        e.call();
    }
    // Exactly one record per call, even though every call was answered with the scripted 4242.
    ASSERT_EQ(qxdll_seam_CallCount(), 56);
    for (int k = 0; k < 56; ++k) EXPECT_STREQ(call(k).function, all[static_cast<size_t>(k)].function);
    QxSeamCall none;
    // Indices outside 0..count-1, one past the end as well as negative, return -1 and yield no
    // record.
    EXPECT_EQ(qxdll_seam_GetCall(56, &none), -1);
    EXPECT_EQ(qxdll_seam_GetCall(-1, &none), -1);
}

// Logs one double-buffer command with options and version, then one plain command, and reads back
// the logged fields and the captured input buffers.
TEST_F(Seam, LogsTheFieldsOfACommand) {
    const uint8_t in1[] = {1, 2, 3}, in2[] = {9, 8, 7, 6, 5};
    uint8_t out1[4], out2[6];
    // Aggregate order, as checked below: option0 11, option1 22, timeoutMs 333; version's fourth
    // field is fix, so fix comes out as 4.
    QxOpOptions options{11, 22, 333};
    QxApiVersion version{1, 2, 3, 4};
    ASSERT_EQ(qxdll_SendCommandOpDbl(0xABC, 7, 12, in1, 3, in2, 5, out1, 4, out2, 6, &options,
                                     &version),
              0);
    // Plain form: no in buffer (nullptr, size 0), flag 2, no version.
    ASSERT_EQ(qxdll_SendCommand(0xABD, 1, 2, nullptr, 0, out1, 4, 2, nullptr), 0);

    QxSeamCall c = call(0);
    EXPECT_STREQ(c.function, "qxdll_SendCommandOpDbl");
    EXPECT_EQ(c.handle, 0xABCu);
    EXPECT_EQ(c.moduleId, 7);
    EXPECT_EQ(c.commandId, 12);
    EXPECT_EQ(c.inSize, 3u);
    EXPECT_EQ(c.in2Size, 5u);
    EXPECT_EQ(c.outSize, 4u);
    EXPECT_EQ(c.out2Size, 6u);
    EXPECT_EQ(c.hasOptions, 1);
    EXPECT_EQ(c.options.option0, 11u);
    EXPECT_EQ(c.options.option1, 22u);
    EXPECT_EQ(c.options.timeoutMs, 333u);
    EXPECT_EQ(c.hasVersion, 1);
    EXPECT_EQ(c.version.fix, 4);
    // Command calls leave flag, args and text zeroed; together with the 0x7F fill in call() this
    // proves GetCall writes them.
    EXPECT_EQ(c.flag, 0u);
    for (int64_t a : c.args) EXPECT_EQ(a, 0);
    EXPECT_STREQ(c.text, "");

    uint8_t got[8] = {};
    // GetCallData(call, buffer, dst, capacity): buffer 0 is the first input, buffer 1 the second;
    // the return value is the logged size.
    EXPECT_EQ(qxdll_seam_GetCallData(0, 0, got, sizeof got), 3);
    EXPECT_EQ(std::vector<uint8_t>(got, got + 3), std::vector<uint8_t>(in1, in1 + 3));
    uint8_t two[2] = {};
    EXPECT_EQ(qxdll_seam_GetCallData(0, 1, two, 2), 5);  // full size, partial copy
    EXPECT_EQ(two[0], 9);
    EXPECT_EQ(two[1], 8);
    // Buffer index 2 is rejected with -1, as is call index 9, which does not exist.
    EXPECT_EQ(qxdll_seam_GetCallData(0, 2, got, 8), -1);
    EXPECT_EQ(qxdll_seam_GetCallData(9, 0, got, 8), -1);

    c = call(1);
    EXPECT_EQ(c.flag, 2u);
    EXPECT_EQ(c.hasOptions, 0);
    EXPECT_EQ(c.hasVersion, 0);
    // A call made with a null, zero-sized input still has buffer 0, of size 0 rather than -1.
    EXPECT_EQ(qxdll_seam_GetCallData(1, 0, got, 8), 0);
    EXPECT_EQ(qxdll_seam_GetCallData(1, 1, got, 8), -1);  // no in2 on the plain form
}

// Non-command functions log scalar arguments in the six args slots, a UTF-16 string argument
// converted to UTF-8 in text, and a handle in handle.
TEST_F(Seam, LogsScalarAndTextArguments) {
    uint64_t h = 0;
    // The UTF-16 name comes back in text as the UTF-8 string "Gerät"; the 5 and 0 become args 0
    // and 1.
    qxdll_CreateDevice(&h, u"Gerät", 5, 0);
    // Only 0x3 and 7 land in args; kEngine does not appear in the expected values.
    qxdll_StartProcess(u"/opt/zyra/ZYRAEngine", 0x3, kEngine, 7);
    // The 2 goes to moduleId (checked further down), and the four numbers after it fill args in
    // order.
    qxdll_RequestStatusChannel(0x1001, 2, 3, 64, 4, 10, nullptr, nullptr);
    // The first argument of RtWaitForSingleObject is logged in args[0], not in handle, which stays
    // 0.
    qxdll_RtWaitForSingleObject(0x2005, 250);
    qxdll_RequestQueue(0x1001, 4, 4096, 1, 2);
    uint64_t ctrl = 0x77;
    // Shutdown takes the control handle by pointer: the log shows the value it held (0x77), and
    // the call sets ctrl to 0 (checked at the end).
    qxdll_Shutdown(&ctrl);

    struct Expect {
        int index;
        uint64_t handle;
        std::vector<int64_t> args;
        const char* text;
    };
    // Expected record per log index; slots beyond the listed args must be 0.
    for (const Expect& e : std::vector<Expect>{
             {0, 0, {5, 0}, "Gerät"},
             {1, 0, {3, 7}, "/opt/zyra/ZYRAEngine"},
             {2, 0x1001, {3, 64, 4, 10}, ""},
             {3, 0, {0x2005, 250}, ""},
             {4, 0x1001, {4, 4096, 1, 2}, ""},
             {5, 0x77, {}, ""},
         }) {
        QxSeamCall c = call(e.index);
        SCOPED_TRACE(c.function);
        EXPECT_EQ(c.handle, e.handle);
        // All six slots are checked, e.g. for index 0 slots 2 to 5 must be 0 and slots 0 and 1
        // must be 5 and 0.
        for (size_t k = 0; k < 6; ++k) EXPECT_EQ(c.args[k], k < e.args.size() ? e.args[k] : 0);
        EXPECT_STREQ(c.text, e.text);
    }
    EXPECT_EQ(call(2).moduleId, 2);
    EXPECT_EQ(ctrl, 0u);
}

// Each function has its own FIFO of pushed results, each used once; when it is empty, the default
// set for the function answers, or 0 if none was set.
TEST_F(Seam, ResultsQueuePerFunctionThenFallBackToTheDefault) {
    EXPECT_EQ(qxdll_IsQxLibRunning(kEngine), 0);
    EXPECT_EQ(qxdll_IsProcessRunning(kEngine, 0), 0);
    // The default is set before the push, yet the pushed 0 is still used first; after it the
    // default 1 answers every later call.
    qxdll_seam_SetDefaultResult("qxdll_IsQxLibRunning", 1);
    qxdll_seam_PushResult("qxdll_IsQxLibRunning", 0);
    // Two results queued for one function come out in push order: 301, then 263, then 0 once the
    // queue is empty.
    qxdll_seam_PushResult("qxdll_GetDeviceId", 301);
    qxdll_seam_PushResult("qxdll_GetDeviceId", 263);
    EXPECT_EQ(qxdll_IsQxLibRunning(kEngine), 0);
    EXPECT_EQ(qxdll_IsQxLibRunning(kEngine), 1);
    EXPECT_EQ(qxdll_IsQxLibRunning(kEngine), 1);
    int32_t id = -5;
    EXPECT_EQ(qxdll_GetDeviceId(1, &id), 301);
    EXPECT_EQ(id, -5);  // out values only on success
    EXPECT_EQ(qxdll_GetDeviceId(1, &id), 263);
    // A success with no deviceId value scripted writes 0 into the out argument.
    EXPECT_EQ(qxdll_GetDeviceId(1, &id), 0);
    EXPECT_EQ(id, 0);

    qxdll_seam_Reset();  // clears log and scripts, stays on
    EXPECT_EQ(qxdll_seam_IsEnabled(), 1);
    EXPECT_EQ(qxdll_seam_CallCount(), 0);
    // Reset dropped the default of 1, so the unscripted 0 answers again.
    EXPECT_EQ(qxdll_IsQxLibRunning(kEngine), 0);
    qxdll_seam_PushResult("qxdll_GetSystemType", 3);
    qxdll_seam_Enable(1);  // so does switching on again
    // The pushed 3 was dropped by Enable(1), and the count of 1 shows the log was restarted before
    // this call.
    EXPECT_EQ(qxdll_GetSystemType(), 0);
    EXPECT_EQ(qxdll_seam_CallCount(), 1);
}

// PushAnswer(module, command, out buffer, bytes, size) queues replies per module and command pair,
// used in push order; out buffer 0 is the first output, 1 the second.
TEST_F(Seam, AnswersFillOutRecordsInOrderPerCommand) {
    const uint8_t a[] = {1, 1, 1, 1}, b[] = {2, 2, 2, 2, 2, 2, 2, 2}, c2[] = {3, 3};
    qxdll_seam_PushAnswer(0, 3, 0, a, 4);
    qxdll_seam_PushAnswer(0, 3, 0, b, 8);
    qxdll_seam_PushAnswer(5, 1, 1, c2, 2);
    uint8_t out[6] = {};
    // Command 4 has no answer queued, so out is left untouched.
    ASSERT_EQ(qxdll_SendCommand(1, 0, 4, nullptr, 0, out, 6, 0, nullptr), 0);  // other command
    EXPECT_EQ(out[0], 0);
    ASSERT_EQ(qxdll_SendCommand(1, 0, 3, nullptr, 0, out, 6, 0, nullptr), 0);
    // The 4-byte answer fills only the first four bytes; bytes 4 and 5 keep their zeros.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{1, 1, 1, 1, 0, 0}));
    ASSERT_EQ(qxdll_SendCommand(1, 0, 3, nullptr, 0, out, 6, 0, nullptr), 0);
    // The 8-byte answer is cut to the 6 bytes of out.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), std::vector<uint8_t>(6, 2));  // cut at outSize
    // Clearing is needed so the next check can tell a new write from the 2s already in out.
    std::memset(out, 0, sizeof out);
    ASSERT_EQ(qxdll_SendCommand(1, 0, 3, nullptr, 0, out, 6, 0, nullptr), 0);
    EXPECT_EQ(out[0], 0);  // nothing queued any more

    uint8_t o1[2] = {}, o2[2] = {};
    QxOpOptions options{};
    ASSERT_EQ(qxdll_SendCommandOpDbl(1, 5, 1, nullptr, 0, nullptr, 0, o1, 2, o2, 2, &options,
                                     nullptr),
              0);
    // The answer queued for out buffer 1 of module 5, command 1 lands in o2 only; o1 stays zero.
    EXPECT_EQ(o1[0], 0);
    EXPECT_EQ(o2[1], 3);
}

// SetValue names supply the numbers written into out arguments on success; SetRecord supplies byte
// records copied into out buffers.
TEST_F(Seam, ValuesAndRecordsFillTheOutArguments) {
    qxdll_seam_SetValue("deviceId", 7);
    qxdll_seam_SetValue("property0", 3);
    qxdll_seam_SetValue("watchdog", 100);
    qxdll_seam_SetValue("watchdogCount", 4);
    qxdll_seam_SetValue("libMajor", 2);
    qxdll_seam_SetValue("stdOutWide", 1);
    uint64_t h = 0;
    ASSERT_EQ(qxdll_CreateDevice(&h, u"d", 0, 0), 0);
    // With deviceId set to 7, the handle returned is 0x1007.
    EXPECT_EQ(h, 0x1007u);
    int32_t id = 0, mode = 0, major = 0, minor = -1;
    uint8_t property = 0;
    uint32_t wd = 0, count = 0;
    EXPECT_EQ(qxdll_GetDeviceId(h, &id), 0);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(qxdll_GetDeviceDeterMode(h, &mode), 0);
    // No value is scripted for the determinism mode, and it comes back as -1, unlike the
    // unscripted device id, which comes back as 0.
    EXPECT_EQ(mode, -1);
    EXPECT_EQ(qxdll_GetDeviceProperty(h, 0, &property), 0);
    EXPECT_EQ(property, 3);
    EXPECT_EQ(qxdll_GetDeviceWatchdog(h, &wd, &count), 0);
    EXPECT_EQ(wd, 100u);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(qxdll_GetLibVersion(&major, &minor), 0);
    EXPECT_EQ(major, 2);
    // libMinor is not scripted, so minor is written as 0, replacing its -1.
    EXPECT_EQ(minor, 0);

    const char16_t deviceName[] = u"Axis";
    // Eight bytes are the four UTF-16 units of "Axis" without the terminator.
    qxdll_seam_SetRecord("qxdll_GetDeviceName", deviceName, 8);
    char16_t nameBuf[3] = {u'x', u'x', u'x'};
    EXPECT_EQ(qxdll_GetDeviceName(h, nameBuf, 3), 0);
    // With room for 3 units, two characters are copied and the third unit holds the terminator.
    EXPECT_EQ(std::u16string(nameBuf), u"Ax");  // cut, 0-terminated

    // The record is 10 bytes longer than QXDLL_STATISTIC_SIZE; the got vector is prefilled with
    // 0x55 so the byte at that index shows whether the copy stopped there.
    const uint8_t stats[QXDLL_STATISTIC_SIZE + 10] = {9, 8, 7};
    qxdll_seam_SetRecord("qxdll_GetStatistic", stats, sizeof stats);
    std::vector<uint8_t> got(QXDLL_STATISTIC_SIZE + 10, 0x55);
    EXPECT_EQ(qxdll_GetStatistic(h, got.data()), 0);
    EXPECT_EQ(got[2], 7);
    EXPECT_EQ(got[QXDLL_STATISTIC_SIZE], 0x55);  // never past the record size

    const char16_t text[] = u"ok\n";
    // Six bytes are the three units "ok\n"; the reported length of 3 counts units, and wide
    // reflects the stdOutWide value of 1.
    qxdll_seam_SetRecord("qxdll_GetStdOutStr", text, 6);
    char16_t outText[8] = {};
    uint8_t wide = 0;
    uint32_t length = 0;
    EXPECT_EQ(qxdll_GetStdOutStr(outText, sizeof outText, &wide, &length), 0);
    EXPECT_EQ(wide, 1);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(outText[1], u'k');
}

// Status channel ids are handed out as 1, 2, 3 in request order. GetStatus returns a pointer into
// the scripted image, which SetStatusImage updates in place.
TEST_F(Seam, StatusChannelsPointAtTheScriptedImage) {
    uint8_t image[16] = {1, 2, 3, 4};
    qxdll_seam_SetStatusImage(0, 0, image, sizeof image);
    int32_t ch1 = 0, ch2 = 0, ch3 = 0;
    ASSERT_EQ(qxdll_RequestStatusChannel(0x1000, 0, 0, 16, 4, 1, &ch1, nullptr), 0);
    ASSERT_EQ(qxdll_RequestStatusChannel(0x1000, 0, 0, 16, 4, 1, &ch2, nullptr), 0);
    // Module 9 has no scripted image, so its channel gets a zeroed image of the requested 32
    // bytes.
    ASSERT_EQ(qxdll_RequestStatusChannel(0x1000, 9, 1, 32, 4, 1, &ch3, nullptr), 0);
    EXPECT_EQ(ch1, 1);
    EXPECT_EQ(ch2, 2);
    EXPECT_EQ(ch3, 3);

    const void* data = nullptr;
    ASSERT_EQ(qxdll_GetStatus(0x1000, ch1, &data, 0, nullptr), 0);
    const auto* bytes = static_cast<const uint8_t*>(data);
    EXPECT_EQ(bytes[3], 4);
    image[3] = 40;
    qxdll_seam_SetStatusImage(0, 0, image, sizeof image);
    EXPECT_EQ(bytes[3], 40);  // updated in place, the client's pointer sees it
    // Call 3 is the first GetStatus, after the three requests at 0 to 2; it logs moduleId 0.
    EXPECT_EQ(call(3).moduleId, 0);

    const void* unset = nullptr;
    ASSERT_EQ(qxdll_GetStatus(0x1000, ch3, &unset, 0, nullptr), 0);
    ASSERT_NE(unset, nullptr);
    EXPECT_EQ(static_cast<const uint8_t*>(unset)[31], 0);  // zeroed image of the asked size

    // A scripted channelId replaces the counter: the next request gets 12 instead of 4.
    qxdll_seam_SetValue("channelId", 12);
    int32_t fixed = 0;
    ASSERT_EQ(qxdll_RequestStatusChannel(0x1000, 0, 0, 16, 4, 1, &fixed, nullptr), 0);
    EXPECT_EQ(fixed, 12);
    qxdll_seam_PushResult("qxdll_GetStatus", 283);
    // A pushed result on GetStatus is returned to the caller.
    EXPECT_EQ(qxdll_GetStatus(0x1000, ch1, &data, 0, nullptr), 283);
}

// Regions are buffers kept by the seam under their names, so the fixture's teardown check that no
// shared-memory objects remain also covers them.
TEST_F(Seam, RegionsAndRtHandlesNeedNoSharedMemory) {
    void* address = nullptr;
    // Opening a name with no scripted region fails with handle 0.
    EXPECT_EQ(qxdll_RtOpenSharedMemory(2, u"ZYRA_CE_AcyclicStatus", &address), 0u);
    const uint8_t bytes[] = {5, 6, 7};
    qxdll_seam_SetRegion("ZYRA_CE_AcyclicStatus", bytes, 3);
    uint64_t h = qxdll_RtOpenSharedMemory(1, u"ZYRA_CE_AcyclicStatus", &address);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(address, qxdll_seam_RegionAddress("ZYRA_CE_AcyclicStatus"));
    EXPECT_EQ(static_cast<uint8_t*>(address)[2], 7);

    void* created = nullptr;
    // Creating a region gives a new handle and a zeroed buffer of the requested 64 bytes,
    // reachable through RegionAddress.
    uint64_t h2 = qxdll_RtCreateSharedMemory(2, 64, u"Fresh", &created);
    ASSERT_NE(h2, 0u);
    EXPECT_NE(h2, h);
    EXPECT_EQ(created, qxdll_seam_RegionAddress("Fresh"));
    EXPECT_EQ(static_cast<uint8_t*>(created)[63], 0);
    EXPECT_EQ(qxdll_seam_RegionAddress("Absent"), nullptr);

    qxdll_seam_PushResult("qxdll_RtOpenMutex", 1);
    // For handle-returning functions a pushed nonzero result turns into a 0 handle; once the queue
    // is empty the next open succeeds.
    EXPECT_EQ(qxdll_RtOpenMutex(u"M"), 0u);
    EXPECT_NE(qxdll_RtOpenMutex(u"M"), 0u);
    qxdll_seam_PushResult("qxdll_RtWaitForSingleObject", 258);
    // For the wait, the pushed 258 is returned as is.
    EXPECT_EQ(qxdll_RtWaitForSingleObject(h, 10), 258);
}

// Without the fixture the seam starts off, calls go to the real transport, and none of them is
// logged.
TEST(SeamMode, IsOffUntilATestSwitchesItOn) {
    EXPECT_EQ(qxdll_seam_IsEnabled(), 0);
    // Off, calls reach for a real engine: none runs in this namespace.
    ScopedNamespace scope(uniqueNamespace("noeng"));
    EXPECT_EQ(qxdll_IsQxLibRunning(kEngine), 0);
    uint64_t h = 0;
    EXPECT_EQ(qxdll_CreateDevice(&h, u"d", 0, 0), 263);
    // Nothing reached the log while the seam was off.
    EXPECT_EQ(qxdll_seam_CallCount(), 0);
    EXPECT_EQ(qxdll_GetAllDevices(h, nullptr), 301);
    EXPECT_EQ(qxdll_StartApiLog(h), 301);  // served off the seam too: no such device
    int32_t major = 0, minor = 0;
    EXPECT_EQ(qxdll_GetLibVersion(&major, &minor), 0);
    // Version is answered with major 1 even though no engine runs.
    EXPECT_EQ(major, 1);
}

}  // namespace
}  // namespace zyra::test

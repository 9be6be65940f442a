// Device-level services of the device library and the module 0 commands of
// the engine, against an engine run in-process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "inprocess_engine.h"
#include "le.h"
#include "qxdll.h"
#include "test_support.h"

namespace zyra::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Passed as the wait time, this value makes qxdll_WaitForDeviceWaitEvent wait with no limit (see
// the thread test below).
constexpr uint32_t kForever = 0xFFFFFFFFu;

/* Little-endian u32 fields. */
Bytes fields(std::initializer_list<uint32_t> values) {
    // Value i goes to bytes 4*i to 4*i+3, in the order given. For example, {idA, 55} is an 8-byte
    // record.
    Bytes b(values.size() * 4);
    size_t at = 0;
    for (uint32_t v : values) le::putU32(b.data() + 4 * at++, v);
    return b;
}

/* A UTF-16 text with its terminating 0, as command 7 takes it. */
Bytes textRecord(const std::u16string& text) {
    // The buffer is zero-filled, so the last unit is the terminating 0. Code units are copied as
    // they are, so a character outside the BMP takes two units.
    Bytes b((text.size() + 1) * 2, 0);
    for (size_t i = 0; i < text.size(); ++i) le::putU16(b.data() + 2 * i, text[i]);
    return b;
}

/* The 0-terminated UTF-16 text of a field of `chars` units; "<unterminated>"
 * when no 0 is in the field. */
std::u16string field16(const uint8_t* at, size_t chars) {
    // Reads at most `chars` units and stops at the first 0. The marker lets a test tell an
    // unterminated field from any real text.
    std::u16string s;
    for (size_t i = 0; i < chars; ++i) {
        char16_t u = le::getU16(at + 2 * i);
        if (u == 0) return s;
        s.push_back(u);
    }
    return u"<unterminated>";
}

/* A module 0 command in the Op form, as the client sends 8-11. */
int32_t engineOp(uint64_t h, uint32_t command, const Bytes& in, void* out = nullptr,
                 uint32_t outSize = 0) {
    // An empty record is sent as a null pointer with size 0.
    QxOpOptions options{0, 1, 5000};
    return qxdll_SendCommandOp(h, 0, command, in.empty() ? nullptr : in.data(),
                               static_cast<uint32_t>(in.size()), out, outSize, &options, nullptr);
}

// Module 0 commands that are not sent in the Op form go through the plain call here. An empty
// record again becomes null with size 0, which is how commands 2, 5 and 6 are sent.
int32_t engineCommand(uint64_t h, uint32_t command, const Bytes& in, void* out = nullptr,
                      uint32_t outSize = 0) {
    return qxdll_SendCommand(h, 0, command, in.empty() ? nullptr : in.data(),
                             static_cast<uint32_t>(in.size()), out, outSize, 1, nullptr);
}

// The buffer is pre-filled with '#', so text the call does not write shows in the result. The
// string is read up to the first 0, so the call must write a 0 within the 64 units. `chars` can be
// smaller than 64 to test cutting.
std::u16string name(uint64_t h, uint32_t chars = 64) {
    char16_t buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(qxdll_GetDeviceName(h, buffer, chars), 0);
    return std::u16string(buffer);
}

// `size` is in bytes, and the buffer holds size / 2 units plus one spare. `units` starts at 12345,
// so a count the call fails to write shows. The unit at `units` must be the terminating 0, and the
// text returned is exactly that many units.
std::u16string takeStdOut(uint32_t size, uint32_t* length = nullptr) {
    std::vector<char16_t> buffer(size / 2 + 1, u'#');
    uint8_t wide = 0;
    uint32_t units = 12345;
    EXPECT_EQ(qxdll_GetStdOutStr(buffer.data(), size, &wide, &units), 0);
    EXPECT_EQ(wide, 1);
    EXPECT_EQ(buffer[units], u'\0');
    if (length) *length = units;
    return std::u16string(buffer.data(), units);
}

using DeviceServices = InProcessEngine;

// Devices a and b are created with types 0 and 3, which the device list reports below.
TEST_F(DeviceServices, NamesTypesAndWatchdogsShowInTheDeviceList) {
    uint64_t a = newDevice(kEngine, 0);
    uint64_t b = newDevice(kEngine, 3);
    const int32_t idA = deviceId(a), idB = deviceId(b);
    EXPECT_EQ(name(b), u"");  // the name at creation is the engine's, not the device's
    ASSERT_EQ(qxdll_SetDeviceName(b, u"second"), 0);

    const std::u16string longest(63, u'x');
    struct Case {
        const char* what;
        const char16_t* name;
        int32_t expected;
        std::u16string after;
    };
    const std::u16string tooLong(64, u'y');
    // The cases run in order on device a, and `after` is its name after each call. A refused call
    // (318 for 64 characters, 317 for null) leaves the 63-character name from the case before. The
    // last case sets the name the device list expects.
    const Case cases[] = {
        {"non-ASCII", u"Zelle \u00e9 \U0001F600", 0, u"Zelle \u00e9 \U0001F600"},
        {"63 characters", longest.c_str(), 0, longest},
        {"64 characters", tooLong.c_str(), 318, longest},
        {"null", nullptr, 317, longest},
        {"empty", u"", 0, u""},
        {"back", u"axis cell", 0, u"axis cell"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qxdll_SetDeviceName(a, c.name), c.expected) << c.what;
        EXPECT_EQ(name(a), c.after) << c.what;
    }
    // With room for 3 units, the name is cut to 2 characters plus the 0. With room for 1, only the
    // 0 is left.
    EXPECT_EQ(name(a, 3), u"ax");  // cut to chars - 1, 0-terminated
    EXPECT_EQ(name(a, 1), u"");
    char16_t one[1];
    // Room for 0 units answers 318, a null buffer 317. The handle 0x77 is no device and answers
    // 301.
    EXPECT_EQ(qxdll_GetDeviceName(a, one, 0), 318);
    EXPECT_EQ(qxdll_GetDeviceName(a, nullptr, 8), 317);
    EXPECT_EQ(qxdll_GetDeviceName(0x77, one, 1), 301);
    EXPECT_EQ(qxdll_SetDeviceName(0x77, u"x"), 301);

    // A watchdog can be set through a device's own handle or, by id, through another device. Ids
    // 200 and -1 name no device and answer 301.
    ASSERT_EQ(qxdll_SetDeviceWatchdog(a, 60000), 0);
    ASSERT_EQ(qxdll_SetDeviceWatchdogById(a, idB, 30000), 0);
    EXPECT_EQ(qxdll_SetDeviceWatchdogById(a, 200, 5), 301);
    EXPECT_EQ(qxdll_SetDeviceWatchdogById(a, -1, 5), 301);

    // The list is pre-filled with 0xCC so that bytes the call leaves alone show. A u32 count comes
    // first, then entries of QXDLL_DEVICE_ENTRY_SIZE bytes. Each entry holds the id at 0, the
    // watchdog at 4, a zero u32 at 8, a 64-unit name at 12 and the type byte at 212, followed by
    // three zero bytes.
    Bytes list(QXDLL_DEVICE_LIST_SIZE, 0xCC);
    ASSERT_EQ(qxdll_GetAllDevices(a, list.data()), 0);
    ASSERT_EQ(le::getU32(list.data()), 2u);
    struct Entry {
        int32_t id;
        uint32_t watchdog;
        std::u16string name;
        uint8_t type;
    };
    const Entry expected[] = {{idA, 60000, u"axis cell", 0}, {idB, 30000, u"second", 3}};
    for (size_t i = 0; i < 2; ++i) {
        const uint8_t* e = list.data() + 4 + i * QXDLL_DEVICE_ENTRY_SIZE;
        SCOPED_TRACE(i);
        EXPECT_EQ(le::getU32(e), static_cast<uint32_t>(expected[i].id));
        EXPECT_EQ(le::getU32(e + 4), expected[i].watchdog);
        EXPECT_EQ(le::getU32(e + 8), 0u);
        EXPECT_EQ(field16(e + 12, 64), expected[i].name);
        EXPECT_EQ(e[212], expected[i].type);
        EXPECT_EQ(Bytes(e + 213, e + 216), Bytes(3, 0));
    }
    // Everything after the last entry must be zero, so the call writes the whole list and not just
    // the entries it has.
    const size_t rest = 4 + 2 * QXDLL_DEVICE_ENTRY_SIZE;
    EXPECT_EQ(Bytes(list.begin() + rest, list.end()), Bytes(list.size() - rest, 0));

    // After b is closed, the count drops to 1 and the id of the second slot reads 0.
    ASSERT_EQ(qxdll_CloseDevice(&b, 0), 0);
    ASSERT_EQ(qxdll_GetAllDevices(a, list.data()), 0);
    EXPECT_EQ(le::getU32(list.data()), 1u);
    EXPECT_EQ(le::getU32(list.data() + 4 + QXDLL_DEVICE_ENTRY_SIZE), 0u);
    EXPECT_EQ(qxdll_GetAllDevices(a, nullptr), 317);
    EXPECT_EQ(qxdll_GetAllDevices(0x77, list.data()), 301);
}

// Property 0 is the only one accepted. Properties 1 and 7 answer 318 and leave the value set
// before, 200. Device b, never set, still reads 0, so the value is kept per device.
TEST_F(DeviceServices, InterruptIdIsPropertyZeroKeptPerDevice) {
    uint64_t a = newDevice(), b = newDevice();
    struct Case {
        uint32_t property;
        uint8_t value;
        int32_t expected;
        uint8_t after;  // property 0 of a
    };
    for (const Case& c : {Case{0, 1, 0, 1}, Case{0, 200, 0, 200}, Case{1, 5, 318, 200},
                          Case{7, 0, 318, 200}, Case{0, 0, 0, 0}, Case{0, 1, 0, 1}}) {
        EXPECT_EQ(qxdll_SetDeviceProperty(a, c.property, c.value), c.expected) << c.property;
        uint8_t value = 0xEE;
        EXPECT_EQ(qxdll_GetDeviceProperty(a, 0, &value), 0);
        EXPECT_EQ(value, c.after);
    }
    uint8_t value = 0xEE;
    EXPECT_EQ(qxdll_GetDeviceProperty(b, 0, &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(qxdll_GetDeviceProperty(a, 1, &value), 318);
    EXPECT_EQ(qxdll_GetDeviceProperty(a, 0, nullptr), 317);
    EXPECT_EQ(qxdll_SetDeviceProperty(0x77, 0, 1), 301);
}

// A fresh device reads 0 ms and 0 expiries. A null count pointer is refused with 317, but a null
// ms pointer is accepted as long as the count pointer is given.
TEST_F(DeviceServices, WatchdogCountsExpiriesUntilResetOrSwitchedOff) {
    uint64_t h = newDevice();
    uint32_t ms = 99, count = 99;
    ASSERT_EQ(qxdll_GetDeviceWatchdog(h, &ms, &count), 0);
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(qxdll_GetDeviceWatchdog(h, nullptr, &count), 317);
    EXPECT_EQ(qxdll_GetDeviceWatchdog(h, &ms, nullptr), 0);

    // Left alone, a short watchdog runs out again and again.
    ASSERT_EQ(qxdll_SetDeviceWatchdog(h, 5), 0);
    EXPECT_TRUE(waitUntil([&] {
        qxdll_GetDeviceWatchdog(h, &ms, &count);
        return count >= 2;
    }));
    EXPECT_EQ(ms, 5u);

    // Reset far more often than it runs out, it never does. The resets are
    // paced by the engine's cycles, and the run lasts until a second device
    // with the same watchdog, left alone, has run out twice: long enough for
    // the first to have run out too without its resets. The watchdog runs on
    // the monotonic clock, so a reset that comes later than that after the
    // one before (the test thread descheduled that long) may rightly let it
    // run out: such gaps are measured on the same clock and allowed for.
    constexpr uint32_t kWatchdogMs = 200;
    const uint64_t control = newDevice(u"control");
    auto nowNs = [] {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    };
    uint32_t before = 0, controlBefore = 0;
    uint64_t lastResetStart = nowNs(), allowed = 0;  // the setting arms it as a reset does
    ASSERT_EQ(qxdll_SetDeviceWatchdog(h, kWatchdogMs), 0);
    ASSERT_EQ(qxdll_SetDeviceWatchdog(control, kWatchdogMs), 0);
    ASSERT_EQ(qxdll_GetDeviceWatchdog(h, &ms, &before), 0);
    ASSERT_EQ(qxdll_GetDeviceWatchdog(control, &ms, &controlBefore), 0);
    uint32_t resets = 0, controlCount = controlBefore;
    // Integer division gives the whole number of watchdog periods in the gap. With a 200 ms
    // watchdog, a 450 ms gap allows 2 expiries and a gap under 200 ms allows none.
    auto noteGap = [&](uint64_t end) {
        // Re-armed somewhere in [lastResetStart, end]: at most gap / W expiries.
        allowed += (end - lastResetStart) / (uint64_t{kWatchdogMs} * 1000000u);
    };
    // Each pass waits 5 engine cycles and then resets h. The loop ends once the control device has
    // run out twice since its watchdog was set. The 100000 limit stops the loop if the control
    // device never runs out.
    while (controlCount < controlBefore + 2) {
        const uint64_t cycle = engine_->cycleCounter();
        ASSERT_TRUE(waitUntil([&] { return engine_->cycleCounter() >= cycle + 5; }));
        const uint64_t start = nowNs();
        ASSERT_EQ(qxdll_ResetDeviceWatchdog(h), 0);
        noteGap(nowNs());
        // The re-arm happened somewhere during the reset call. The next gap is therefore measured
        // from the call's start, the earliest moment it could have taken effect.
        lastResetStart = start;
        ++resets;
        ASSERT_EQ(qxdll_GetDeviceWatchdog(control, &ms, &controlCount), 0);
        ASSERT_LT(resets, 100000u) << "the control device never ran out";
    }
    ASSERT_EQ(qxdll_GetDeviceWatchdog(h, &ms, &count), 0);
    // This final gap covers the time from the last reset to the read just made.
    noteGap(nowNs());
    EXPECT_EQ(ms, kWatchdogMs);
    EXPECT_GE(count, before);
    EXPECT_LE(count - before, allowed) << resets << " resets";  // 0 unless the test thread stalled

    // Off, it never runs out, while the control device, at a short watchdog,
    // shows that the engine went on checking and would have counted.
    ASSERT_EQ(qxdll_SetDeviceWatchdog(h, 5), 0);
    ASSERT_EQ(qxdll_SetDeviceWatchdog(h, 0), 0);
    ASSERT_EQ(qxdll_GetDeviceWatchdog(h, &ms, &before), 0);
    ASSERT_EQ(qxdll_SetDeviceWatchdog(control, 5), 0);
    ASSERT_EQ(qxdll_GetDeviceWatchdog(control, &ms, &controlBefore), 0);
    EXPECT_TRUE(waitUntil([&] {
        qxdll_GetDeviceWatchdog(control, &ms, &controlCount);
        return controlCount >= controlBefore + 3;
    }));
    ASSERT_EQ(qxdll_GetDeviceWatchdog(h, &ms, &count), 0);
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(count, before);
    EXPECT_EQ(qxdll_ResetDeviceWatchdog(0x77), 301);
}

TEST_F(DeviceServices, StatisticsCountCommandsAndTheirTimes) {
    uint64_t h = newDevice();
    // The buffer is pre-filled with 0xCC, so an all-zero result means the call wrote every byte.
    auto stats = [&] {
        Bytes s(QXDLL_STATISTIC_SIZE, 0xCC);
        EXPECT_EQ(qxdll_GetStatistic(h, s.data()), 0);
        return s;
    };
    auto u32 = [](const Bytes& s, size_t at) { return le::getU32(s.data() + at); };
    auto u64 = [](const Bytes& s, size_t at) { return le::getU64(s.data() + at); };
    EXPECT_EQ(stats(), Bytes(QXDLL_STATISTIC_SIZE, 0));  // never switched on

    ASSERT_EQ(qxdll_SetStatistic(h, 1), 0);
    Bytes in(8, 0), out(8);
    // Nine sends follow. Five kNext calls succeed. A 7-byte record answers 1555, module 999
    // answers 302, and a null record of size 4 answers 317. Finally a 2000 us sleep succeeds.
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(qxdll_SendCommand(h, TestModule::kId, TestModule::kNext, in.data(), 8,
                                    out.data(), 8, 0, nullptr),
                  0);
    }
    EXPECT_EQ(qxdll_SendCommand(h, TestModule::kId, TestModule::kNext, in.data(), 7, out.data(),
                                8, 0, nullptr),
              1555);
    EXPECT_EQ(qxdll_SendCommand(h, 999, 0, nullptr, 0, nullptr, 0, 0, nullptr), 302);
    EXPECT_EQ(qxdll_SendCommand(h, TestModule::kId, 1, nullptr, 4, nullptr, 0, 0, nullptr), 317);
    ASSERT_EQ(engineOp(h, 11, fields({2000})), 0);  // the last: 2 ms in the handler

    Bytes s = stats();
    // So 6 succeed and 3 fail. The engine handled 8 of the sends: all but the null record, which
    // is counted as failed without reaching it.
    EXPECT_EQ(u32(s, 0), 6u);   // success
    EXPECT_EQ(u32(s, 4), 3u);   // failed, the one refused here included
    EXPECT_EQ(u32(s, 8), 0u);   // system failed
    EXPECT_EQ(u32(s, 40), 8u);  // handled by the engine
    // cur, avg, min, max, sum of the round trip, the engine's and the handler's time
    for (size_t at : {12, 44, 72}) {
        SCOPED_TRACE(at);
        size_t sum = at == 72 ? 88 : at + 20;
        EXPECT_LE(u32(s, at + 8), u32(s, at + 4));   // min <= avg
        EXPECT_LE(u32(s, at + 4), u32(s, at + 12));  // avg <= max
        EXPECT_GE(u64(s, sum), u32(s, at + 12));     // sum >= max
        EXPECT_GE(u32(s, at), 2000u);                // cur: the sleep
    }
    // The engine's average is its sum divided by the 8 commands it handled, truncated as integer
    // division.
    EXPECT_EQ(u32(s, 48), u64(s, 64) / 8);  // avg = sum / count
    EXPECT_GE(u32(s, 12), u32(s, 44));      // the round trip holds the engine's time
    EXPECT_GE(u32(s, 44), u32(s, 72));      // which holds the handler's
    EXPECT_GE(u64(s, 32), u64(s, 64));
    EXPECT_GE(u64(s, 64), u64(s, 88));

    // Switching off keeps the figures, and a command sent while off adds nothing. Switching on
    // again starts from zero.
    ASSERT_EQ(qxdll_SetStatistic(h, 0), 0);  // off: the figures stay
    ASSERT_EQ(engineOp(h, 11, fields({0})), 0);
    EXPECT_EQ(stats(), s);
    ASSERT_EQ(qxdll_SetStatistic(h, 1), 0);  // on again: from zero
    EXPECT_EQ(stats(), Bytes(QXDLL_STATISTIC_SIZE, 0));

    // Once the engine is stopped, the op answers 263 and counts only as a system failure.
    engine_->stop();
    EXPECT_EQ(engineOp(h, 11, fields({0})), 263);
    s = stats();
    EXPECT_EQ(u32(s, 8), 1u);
    EXPECT_EQ(u32(s, 0) + u32(s, 4) + u32(s, 40), 0u);
    EXPECT_EQ(qxdll_GetStatistic(h, nullptr), 317);
    EXPECT_EQ(qxdll_SetStatistic(0x77, 1), 301);
}

TEST_F(DeviceServices, AWaitEventStaysSetUntilResetAndAWaitTimesOut) {
    uint64_t h = newDevice();
    int32_t code = 0;
    // `code` is set to 0 before each step, so the expected code is what the wait wrote. A step
    // that writes nothing expects 0.
    struct Step {
        const char* what;
        int op;  // 0 wait, 1 set (arg: code), 2 reset
        int32_t arg;
        uint32_t waitMs;
        int32_t expected;
        int32_t code;
    };
    // Once set, the event satisfies every later wait until it is reset, even a 2000 ms wait, which
    // returns at once. A second set replaces the code, and after a reset a wait runs out with 330.
    const Step steps[] = {
        {"fresh: not set", 0, 0, 0, 330, 0},
        {"a short wait", 0, 0, 20, 330, 0},
        {"set", 1, -7, 0, 0, 0},
        {"set: at once", 0, 0, 0, 0, -7},
        {"still set", 0, 0, 2000, 0, -7},
        {"set again", 1, 12, 0, 0, 0},
        {"the latest code", 0, 0, 1000, 0, 12},
        {"reset", 2, 0, 0, 0, 0},
        {"reset: times out", 0, 0, 10, 330, 0},
    };
    for (const Step& s : steps) {
        code = 0;
        int32_t r = s.op == 1   ? qxdll_SetDeviceWaitEvent(h, s.arg)
                    : s.op == 2 ? qxdll_ResetDeviceWaitEvent(h)
                                : qxdll_WaitForDeviceWaitEvent(h, s.waitMs, &code);
        EXPECT_EQ(r, s.expected) << s.what;
        EXPECT_EQ(code, s.code) << s.what;
    }
    // Without a limit, the wait ends when another thread sets the event.
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(qxdll_SetDeviceWaitEvent(h, 5), 0);
    });
    EXPECT_EQ(qxdll_WaitForDeviceWaitEvent(h, kForever, &code), 0);
    setter.join();
    EXPECT_EQ(code, 5);
    // A null code pointer is accepted.
    EXPECT_EQ(qxdll_WaitForDeviceWaitEvent(h, 0, nullptr), 0);
    EXPECT_EQ(qxdll_WaitForDeviceWaitEvent(0x77, 0, &code), 301);
    EXPECT_EQ(qxdll_SetDeviceWaitEvent(0x77, 1), 301);
    EXPECT_EQ(qxdll_ResetDeviceWaitEvent(0x77), 301);
}

TEST_F(DeviceServices, EngineCommandsSetResetAndWaitForTheEventOfAnyDevice) {
    uint64_t a = newDevice(), b = newDevice();
    const uint32_t idA = static_cast<uint32_t>(deviceId(a));
    Bytes out(4, 0);
    struct Case {
        const char* what;
        uint32_t command;
        Bytes in;
        uint32_t outSize;
        int32_t expected;
        int32_t code;  // what out holds after command 10
    };
    // Command 8 takes an id and a code (8 bytes), 9 takes an id (4 bytes), and 10 takes an id and
    // a wait time, with an optional 4-byte out for the code. All are sent from b for device a.
    // Unknown ids, 0xFFFFFFFF included, answer 1283. Records of the wrong size answer 1555, and an
    // out of 2 bytes answers 1578.
    const Case cases[] = {
        {"set a from b", 8, fields({idA, 55}), 0, 0, 0},
        {"wait: set", 10, fields({idA, 0}), 4, 0, 55},
        {"wait without out", 10, fields({idA, 1000}), 0, 0, 0},
        {"reset a from b", 9, fields({idA}), 0, 0, 0},
        {"wait: times out", 10, fields({idA, 10}), 4, 330, 0},
        {"set: no such device", 8, fields({200, 1}), 0, 1283, 0},
        {"set: negative id", 8, fields({0xFFFFFFFFu, 1}), 0, 1283, 0},
        {"reset: no such device", 9, fields({77}), 0, 1283, 0},
        {"wait: no such device", 10, fields({77, 0}), 4, 1283, 0},
        {"set: short record", 8, fields({idA}), 0, 1555, 0},
        {"reset: long record", 9, fields({idA, 0}), 0, 1555, 0},
        {"wait: short record", 10, fields({idA}), 4, 1555, 0},
        {"wait: out too small", 10, fields({idA, 0}), 2, 1578, 0},
    };
    for (const Case& c : cases) {
        // `out` is cleared before each case, so only a command 10 that succeeds with an out can
        // leave a code in it.
        std::fill(out.begin(), out.end(), 0);
        EXPECT_EQ(engineOp(b, c.command, c.in, c.outSize ? out.data() : nullptr, c.outSize),
                  c.expected)
            << c.what;
        EXPECT_EQ(le::getI32(out.data()), c.code) << c.what;
    }
    int32_t code = 0;
    // Command 9 reset the same event that a's own library wait reads.
    EXPECT_EQ(qxdll_WaitForDeviceWaitEvent(a, 0, &code), 330);  // reset by command 9

    // A wait in progress on b's service thread ends when a sets its own event.
    std::thread waiter([&] {
        Bytes got(4, 0);
        EXPECT_EQ(engineOp(b, 10, fields({idA, 4000}), got.data(), 4), 0);
        EXPECT_EQ(le::getI32(got.data()), 31);
    });
    ASSERT_EQ(qxdll_SetDeviceWaitEvent(a, 31), 0);
    waiter.join();
}

TEST_F(DeviceServices, AWaitInAnotherProcessWakesWhenAnotherDeviceSetsItsEvent) {
    uint64_t a = newDevice();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child creates its own device and sends its id through the pipe. It then waits up to 20 s
    // and exits 0 only if woken with code 99. Exits 10 and 11 mark a failed setup. _exit skips the
    // exit handlers of the copied test process.
    if (child == 0) {
        close(fds[0]);
        uint64_t own = 0;
        int32_t id = -1, code = 0;
        if (qxdll_CreateDevice(&own, u"waiter", 0, 0) != 0 || qxdll_GetDeviceId(own, &id) != 0) {
            _exit(10);
        }
        if (write(fds[1], &id, sizeof id) != sizeof id) _exit(11);
        int32_t r = qxdll_WaitForDeviceWaitEvent(own, 20000, &code);
        _exit(r == 0 && code == 99 ? 0 : 1);
    }
    close(fds[1]);
    int32_t id = -1;
    ASSERT_EQ(read(fds[0], &id, sizeof id), static_cast<ssize_t>(sizeof id));
    close(fds[0]);
    // The parent sets the child's event through command 8, sent from its own device a.
    EXPECT_EQ(engineOp(a, 8, fields({static_cast<uint32_t>(id), 99})), 0);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(DeviceServices, AWaitEndsWithAnErrorWhenTheEngineStops) {
    uint64_t h = newDevice();
    int32_t result = -1;
    // Bounded, so that a wait blind to the engine's end fails (330) instead of hanging.
    std::thread waiter([&] { result = qxdll_WaitForDeviceWaitEvent(h, 30000, nullptr); });
    // Most likely inside its wait by then; 263 either way.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine_->stop();
    waiter.join();
    EXPECT_EQ(result, 263);
}

// The text holds a non-ASCII character and a surrogate pair, so both the UTF-8 console form and
// the UTF-16 capture are checked.
TEST_F(DeviceServices, ConsoleTextGoesToStdoutAndIntoTheCapture) {
    uint64_t h = newDevice();
    const std::u16string first = u"axis 3 homed: 100% \u00e9 \U0001F600", second = u"second line";

    // The engine runs in this process: its stdout is ours, sent to a file.
    std::fflush(stdout);
    std::string path = "/tmp/zyra-console-" + ns_;
    FILE* file = std::fopen(path.c_str(), "w+");
    ASSERT_NE(file, nullptr);
    int saved = dup(1);
    dup2(fileno(file), 1);
    int32_t r1 = engineCommand(h, 7, textRecord(first));
    int32_t r2 = engineCommand(h, 7, textRecord(second));
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::fclose(file);
    std::ifstream printed(path);
    std::string console((std::istreambuf_iterator<char>(printed)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    ASSERT_EQ(r1, 0);
    ASSERT_EQ(r2, 0);
    // Each text is printed as UTF-8 and followed by a newline.
    EXPECT_EQ(console, "axis 3 homed: 100% \xC3\xA9 \xF0\x9F\x98\x80\nsecond line\n");

    const std::u16string all = first + u"\n" + second + u"\n";
    // The size is in bytes: two per UTF-16 unit of both lines and their newlines.
    EXPECT_EQ(qxdll_GetStdOutDataSize(), static_cast<int32_t>(all.size() * 2));
    uint32_t length = 0;
    EXPECT_EQ(takeStdOut(4096, &length), all);
    EXPECT_EQ(length, all.size());
    EXPECT_EQ(qxdll_GetStdOutDataSize(), 0);  // taken is gone
    EXPECT_EQ(takeStdOut(4096), u"");

    // Oldest first, as much as fits before the 0, never half a pair.
    ASSERT_EQ(engineCommand(h, 7, textRecord(u"ab\U0001F600")), 0);
    // The capture holds a, b, a pair and a newline: 5 units. A size of 8 bytes gives 4 units, one
    // of them for the 0. A size of 9 still gives 4, enough for the pair and the newline.
    EXPECT_EQ(takeStdOut(8), u"ab");  // room for 3 units: the pair waits
    EXPECT_EQ(takeStdOut(2), u"");    // room for the 0 alone
    EXPECT_EQ(takeStdOut(9), u"\U0001F600\n");

    ASSERT_EQ(engineCommand(h, 7, textRecord(u"dropped")), 0);
    ASSERT_EQ(qxdll_ClearStdOut(), 0);
    EXPECT_EQ(qxdll_GetStdOutDataSize(), 0);
    ASSERT_EQ(engineCommand(h, 7, textRecord(u"kept")), 0);
    // "kept" plus its newline is 5 units, so 10 bytes.
    EXPECT_EQ(qxdll_GetStdOutDataSize(), 10);
    ASSERT_EQ(qxdll_ReleaseStdOut(), 0);  // drops it, captures no more
    ASSERT_EQ(engineCommand(h, 7, textRecord(u"not captured")), 0);
    EXPECT_EQ(qxdll_GetStdOutDataSize(), 0);
    EXPECT_EQ(takeStdOut(64), u"");

    char16_t buffer[4];
    // A size of 1 byte leaves no room even for the 0 and answers 318. A null buffer answers 317.
    EXPECT_EQ(qxdll_GetStdOutStr(buffer, 1, nullptr, nullptr), 318);
    EXPECT_EQ(qxdll_GetStdOutStr(nullptr, 8, nullptr, nullptr), 317);
}

TEST_F(DeviceServices, PrintRefusesTextsOfTheWrongShape) {
    uint64_t h = newDevice();
    struct Case {
        const char* what;
        Bytes in;
        int32_t expected;
    };
    // The record becomes {0, 0, 'a', 0, 0, 0}: even in size and ending in 0, but with a 0 first.
    Bytes zeroInside = textRecord(u"a");
    zeroInside.insert(zeroInside.begin(), {0, 0});
    const Case cases[] = {
        {"nothing", {}, 1555},
        {"odd size", {'a', 0, 0}, 1555},
        {"no terminating 0", {'a', 0, 'b', 0}, 1555},
        {"a 0 before the end", zeroInside, 1555},
        {"the 0 alone", textRecord(u""), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(engineCommand(h, 7, c.in), c.expected) << c.what;
    // Only the lone 0 was accepted, and it printed an empty line, which is a newline of 2 bytes.
    EXPECT_EQ(qxdll_GetStdOutDataSize(), 2);  // the empty line
}

TEST_F(DeviceServices, ModulesInfoListsTheEngineAndEveryHandler) {
    uint64_t h = newDevice();
    // The buffer is pre-filled with 0xCC, so the zero checks show bytes the command wrote.
    Bytes out(EngineModule::kModulesInfoSize, 0xCC);
    ASSERT_EQ(engineCommand(h, 2, {}, out.data(), static_cast<uint32_t>(out.size())), 0);
    const uint8_t* o = out.data();
    // Four u32 come first, then two more, then 88 zero bytes. The module count is an i32 at 112.
    EXPECT_EQ(Bytes(o, o + 16), fields({3, 6, 0, 0}));
    EXPECT_EQ(Bytes(o + 16, o + 24), fields({1, 0}));
    EXPECT_EQ(Bytes(o + 24, o + 112), Bytes(88, 0));  // options
    ASSERT_EQ(le::getI32(o + 112), 2);

    struct Entry {
        int32_t id, type;
        std::u16string name;
        int32_t revision;
    };
    const Entry expected[] = {{0, 1, u"ZYRAEngine", 0}, {100, 0, u"TestModule", 7}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Entries are 1156 bytes each, starting at 116. Each holds the id, slot and type, a
        // 32-unit engine name at 12, a suspend byte at 76, a 16-unit module name at 80, a 512-unit
        // description at 112 and four u32 at 1136.
        const uint8_t* e = o + 116 + 1156 * i;
        EXPECT_EQ(le::getI32(e + 0), expected[i].id);
        EXPECT_EQ(le::getI32(e + 4), i);  // slot
        EXPECT_EQ(le::getI32(e + 8), expected[i].type);
        EXPECT_EQ(field16(e + 12, 32), u"ZYRAEngine");
        EXPECT_EQ(e[76], 0);  // not suspended
        EXPECT_EQ(field16(e + 80, 16), expected[i].name);
        std::u16string description = field16(e + 112, 512);
        EXPECT_FALSE(description.empty());
        EXPECT_NE(description, u"<unterminated>");
        EXPECT_EQ(Bytes(e + 1136, e + 1152), fields({3, 6, uint32_t(expected[i].revision), 0}));
    }
    // This is the last i32 of module 0's entry, at offset 1152.
    EXPECT_GT(le::getI32(o + 116 + 1152), 0);  // the engine's memory
    const size_t rest = 116 + 2 * 1156;
    EXPECT_EQ(Bytes(out.begin() + rest, out.end()), Bytes(out.size() - rest, 0));

    // An out one byte short answers 1578, and any in record answers 1555.
    EXPECT_EQ(engineCommand(h, 2, {}, out.data(), EngineModule::kModulesInfoSize - 1), 1578);
    EXPECT_EQ(engineCommand(h, 2, fields({0}), out.data(), EngineModule::kModulesInfoSize), 1555);
}

TEST_F(DeviceServices, SuspendFlagsAreKeptAsZeroOrOneUntilAborted) {
    uint64_t h = newDevice(), other = newDevice();
    Bytes flags(64, 0);
    // Values 7 and 0xFF are read back as 1. The flags read through another device match, so they
    // are kept engine-wide.
    flags[0] = 1;
    flags[10] = 7;
    flags[63] = 0xFF;
    ASSERT_EQ(engineCommand(h, 4, flags), 0);
    Bytes expected(64, 0);
    expected[0] = expected[10] = expected[63] = 1;
    Bytes got(64, 0xCC);
    ASSERT_EQ(engineCommand(other, 5, {}, got.data(), 64), 0);  // engine-wide
    EXPECT_EQ(got, expected);
    Bytes modules(EngineModule::kModulesInfoSize);
    ASSERT_EQ(engineCommand(h, 2, {}, modules.data(), EngineModule::kModulesInfoSize), 0);
    // Module 0's entry shows the flag in its suspend byte, 116 + 76, because flags[0] was set.
    EXPECT_EQ(modules[116 + 76], 1);  // module 0 shows its flag

    // Command 6 clears every flag.
    ASSERT_EQ(engineCommand(h, 6, {}), 0);
    ASSERT_EQ(engineCommand(h, 5, {}, got.data(), 64), 0);
    EXPECT_EQ(got, Bytes(64, 0));

    struct Case {
        const char* what;
        uint32_t command;
        Bytes in;
        uint32_t outSize;
        int32_t expected;
    };
    // The set record must be exactly 64 bytes, and the get out at least 64. Get and abort take no
    // in record.
    const Case cases[] = {
        {"set: 63 flags", 4, Bytes(63, 1), 0, 1555},
        {"set: 65 flags", 4, Bytes(65, 1), 0, 1555},
        {"get: out too small", 5, {}, 63, 1578},
        {"get: an in record", 5, Bytes(1, 0), 64, 1555},
        {"abort: an in record", 6, Bytes(1, 0), 0, 1555},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engineCommand(h, c.command, c.in, got.data(), c.outSize), c.expected) << c.what;
    }
    ASSERT_EQ(engineCommand(h, 5, {}, got.data(), 64), 0);
    // The flags were all 0 before the cases, and the refused 65-byte set of 1s left them so.
    EXPECT_EQ(got, Bytes(64, 0));  // the refused set changed nothing
}

TEST_F(DeviceServices, SleepAtEngineAnswersOnceTheSleepIsOver) {
    uint64_t h = newDevice();
    auto start = std::chrono::steady_clock::now();
    // The time is given in microseconds, so 20000 is a 20 ms sleep, and the answer comes at least
    // that late. The record must be exactly 4 bytes: 3 and 8 are refused.
    ASSERT_EQ(engineOp(h, 11, fields({20000})), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    EXPECT_EQ(engineOp(h, 11, Bytes(3, 0)), 1555);
    EXPECT_EQ(engineOp(h, 11, Bytes(8, 0)), 1555);
}

TEST_F(DeviceServices, GetDevicQueueAnswersQueueZero) {
    uint64_t h = newDevice();
    uint32_t queue = 7;
    EXPECT_EQ(qxdll_GetDevicQueue(h, &queue), 0);
    EXPECT_EQ(queue, 0u);
    // A null out answers 317 and an unknown handle 301. Requesting a queue answers 304.
    EXPECT_EQ(qxdll_GetDevicQueue(h, nullptr), 317);
    EXPECT_EQ(qxdll_GetDevicQueue(0x77, &queue), 301);
    EXPECT_EQ(qxdll_RequestQueue(h, 1, 64, 0, 0), 304);
}

TEST(StdOutWithoutEngine, AnswersNoEngine) {
    // The namespace is a fresh one with no engine running in it.
    ScopedNamespace scope(uniqueNamespace("noout"));
    char16_t buffer[8];
    // Without an engine, taking, clearing and releasing the capture answer 263, while the data
    // size simply reads 0.
    EXPECT_EQ(qxdll_GetStdOutStr(buffer, sizeof buffer, nullptr, nullptr), 263);
    EXPECT_EQ(qxdll_GetStdOutDataSize(), 0);
    EXPECT_EQ(qxdll_ClearStdOut(), 263);
    EXPECT_EQ(qxdll_ReleaseStdOut(), 263);
}

}  // namespace
}  // namespace zyra::test

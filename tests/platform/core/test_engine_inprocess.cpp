// An engine run in-process (own namespace, with the test module) and spoken
// to through the real device library.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <numeric>
#include <set>
#include <thread>
#include <vector>

#include "engine.h"
#include "inprocess_engine.h"
#include "le.h"
#include "command_table.h"
#include "machine.h"
#include "module_engine.h"
#include "qxdll.h"
#include "test_engine.h"
#include "test_modules.h"
#include "test_support.h"
#include "transport.h"

namespace zyra::test {
namespace {

// One mebibyte, 1048576 bytes: the size of every record sent each way in the large-record test
// below.
constexpr uint32_t kMiB = 1u << 20;

// The table pins down the arithmetic of cycleWake. The number of cycles that fell due is n = (now
// - due) / P + 1 when now >= due, and 0 before that. At most max(mayRun, 1) of them run and the
// rest are skipped. For example, due + 100P with mayRun 20 gives n = 101, so 20 run and 81 are
// skipped. due + 250P + 7 with mayRun 1 gives n = 251, so 1 runs and 250 are skipped.
TEST(CycleWake, RunsWhatFellDueAndSkipsWhatAStallMissed) {
    constexpr uint64_t P = 1000000;  // 1 ms
    // due sits 5000 periods past zero so that due - 1 and every offset in the table stay positive
    // unsigned values.
    constexpr uint64_t due = 5000 * P;
    struct Case {
        // mayRun caps how many cycles may run now; skipped and run are the counts cycleWake must
        // report.
        uint64_t now, mayRun, skipped, run;
    } cases[] = {
        {due - 1, 1, 0, 0},             // woken early: nothing
        {due, 1, 0, 1},                 // on time
        {due + P - 1, 1, 0, 1},         // late, but within the period
        {due + P, 1, 1, 1},             // the next one fell due too: skipped
        {due + 250 * P + 7, 1, 250, 1},  // a long stall: one cycle, no burst
        {due + 19 * P + 5, 20, 0, 20},   // no device: the slice's cycles back to back
        {due + 100 * P, 20, 81, 20},     // ...never more than a slice of them
        {due + 3 * P, 0, 3, 1},          // at least one
    };
    for (const Case& c : cases) {
        // Each failure message streams now - due, which tells which row of the table broke.
        const engine::CycleWake w = engine::cycleWake(c.now, due, P, c.mayRun);
        EXPECT_EQ(w.skipped, c.skipped) << c.now - due;
        EXPECT_EQ(w.run, c.run) << c.now - due;
    }
}

TEST_F(InProcessEngine, ServesDevicesWithDistinctIdsAndRefusesClosedHandles) {
    // The fixture's own engine is reported running, and an engine name nobody started is reported
    // absent.
    EXPECT_EQ(qxdll_IsQxLibRunning(kEngine), 1);
    EXPECT_EQ(qxdll_IsProcessRunning(kEngine, 0), 1);
    EXPECT_EQ(qxdll_IsQxLibRunning(u"OtherEngine"), 0);

    uint64_t h[3];
    std::set<int32_t> ids;
    // Three devices are created in turn; the set ignores the order in which the ids came back and
    // only checks that they are 0, 1 and 2.
    for (uint64_t& handle : h) {
        handle = newDevice();
        int32_t id = -1;
        ASSERT_EQ(qxdll_GetDeviceId(handle, &id), 0);
        ids.insert(id);
    }
    EXPECT_EQ(ids, (std::set<int32_t>{0, 1, 2}));
    EXPECT_EQ(engine_->liveDeviceCount(), 3);

    // Closing takes the handle by pointer and zeroes the caller's variable, so a second variable
    // keeps the stale value to probe with.
    uint64_t closed = h[1];
    uint64_t copy = closed;
    ASSERT_EQ(qxdll_CloseDevice(&closed, 0), 0);
    EXPECT_EQ(closed, 0u);
    int32_t id = -1;
    // Every call made with the stale handle, including a second close, is refused with the same
    // code.
    EXPECT_EQ(qxdll_GetDeviceId(copy, &id), 301);
    EXPECT_EQ(qxdll_CloseDevice(&copy, 0), 301);
    EXPECT_EQ(qxdll_SendCommand(copy, 0, 3, nullptr, 0, nullptr, 0, 0, nullptr), 301);

    // The freed id is given again, under a handle the old one never matches.
    uint64_t again = newDevice();
    // The engine reuses id 1 for the new device, yet the handle value differs from the old one.
    // The old handle therefore stays refused even though its id is live again.
    EXPECT_NE(again, copy);
    ASSERT_EQ(qxdll_GetDeviceId(again, &id), 0);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(qxdll_GetDeviceId(copy, &id), 301);
    EXPECT_EQ(qxdll_GetDeviceId(0, &id), 301);
    // Flipping bit 20 of a live handle makes it refused like a closed one: the engine checks the
    // whole handle value, not only the id inside it.
    EXPECT_EQ(qxdll_GetDeviceId(again ^ (1ull << 20), &id), 301);
    // A null out pointer is refused with a different code from a bad handle.
    EXPECT_EQ(qxdll_GetDeviceId(again, nullptr), 317);
}

TEST_F(InProcessEngine, CarriesOneMebibyteRecordsEachWayInEveryForm) {
    uint64_t h = newDevice();
    std::vector<uint8_t> in1(kMiB), in2(kMiB);
    // The shifted terms (i >> 12, i >> 9) change the byte pattern every few kilobytes. A block
    // copied to the wrong offset therefore differs from the expected bytes instead of repeating
    // every 256.
    for (size_t i = 0; i < kMiB; ++i) {
        in1[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
        in2[i] = static_cast<uint8_t>(i * 13 + (i >> 9));
    }
    // All-zero options. The Op forms get a non-null options pointer, which they require (see the
    // bad-commands test).
    QxOpOptions options{0, 0, 0};
    enum Form { Plain, Op, Dbl, OpDbl };
    for (Form form : {Plain, Op, Dbl, OpDbl}) {
        // Failures are tagged with the numeric Form value, 0 to 3.
        SCOPED_TRACE(form);
        // The outputs are prefilled with 0x11 and 0x22 so untouched bytes are detectable. The
        // single-record forms must leave out2 entirely at 0x22.
        std::vector<uint8_t> out1(kMiB, 0x11), out2(kMiB, 0x22);
        int32_t r = -1;
        switch (form) {
            case Plain:
                r = qxdll_SendCommand(h, TestModule::kId, TestModule::kEcho, in1.data(), kMiB,
                                      out1.data(), kMiB, 0, nullptr);
                break;
            case Op:
                r = qxdll_SendCommandOp(h, TestModule::kId, TestModule::kEcho, in1.data(), kMiB,
                                        out1.data(), kMiB, &options, nullptr);
                break;
            case Dbl:
                r = qxdll_SendCommandDbl(h, TestModule::kId, TestModule::kEcho, in1.data(), kMiB,
                                         in2.data(), kMiB, out1.data(), kMiB, out2.data(), kMiB, 0,
                                         nullptr);
                break;
            case OpDbl:
                r = qxdll_SendCommandOpDbl(h, TestModule::kId, TestModule::kEcho, in1.data(),
                                           kMiB, in2.data(), kMiB, out1.data(), kMiB,
                                           out2.data(), kMiB, &options, nullptr);
                break;
        }
        ASSERT_EQ(r, 0);
        size_t bad1 = 0, bad2 = 0;
        bool two = form == Dbl || form == OpDbl;
        // The echo handler returns the first record XOR 0xA5 and the second XOR 0x5A. Mismatches
        // are counted, not asserted per byte, so a failure gives one message instead of up to a
        // million.
        for (size_t i = 0; i < kMiB; ++i) {
            bad1 += out1[i] != (in1[i] ^ 0xA5);
            bad2 += out2[i] != (two ? (in2[i] ^ 0x5A) : 0x22);
        }
        EXPECT_EQ(bad1, 0u);
        EXPECT_EQ(bad2, 0u);
    }
}

TEST_F(InProcessEngine, CarriesFlagOptionsAndVersionToTheHandler) {
    uint64_t h = newDevice();
    int32_t id = -1;
    ASSERT_EQ(qxdll_GetDeviceId(h, &id), 0);
    QxApiVersion version{3, 4, 5, 6};
    QxOpOptions options{7, 8, 9000};
    uint8_t out[TestModule::kContextSize];

    // Flag 2 and a version are passed without options, so the handler must see the flag and
    // version while reporting options absent.
    ASSERT_EQ(qxdll_SendCommand(h, TestModule::kId, TestModule::kContext, nullptr, 0, out,
                                sizeof out, 2, &version),
              0);
    // The context record is little-endian: i32 device id at 0, u32 module at 4, u32 command at 8,
    // u32 flag at 12, u32 options-present at 16, three u32 option fields at 20 to 31, then four
    // u16 version fields from 32.
    le::Reader r(out, sizeof out);
    EXPECT_EQ(r.i32(), id);
    EXPECT_EQ(r.u32(), TestModule::kId);
    EXPECT_EQ(r.u32(), uint32_t{TestModule::kContext});
    EXPECT_EQ(r.u32(), 2u);  // flag
    EXPECT_EQ(r.u32(), 0u);  // no options
    // The 12 bytes of option fields are skipped because no options were passed.
    r.skip(12);
    EXPECT_EQ(r.u16(), 3);
    EXPECT_EQ(r.u16(), 4);
    EXPECT_EQ(r.u16(), 5);
    EXPECT_EQ(r.u16(), 6);

    ASSERT_EQ(qxdll_SendCommandOp(h, TestModule::kId, TestModule::kContext, nullptr, 0, out,
                                  sizeof out, &options, nullptr),
              0);
    le::Reader o(out, sizeof out);
    // This skips the id, module, command and flag fields (16 bytes) and lands on options-present.
    // The three option values follow it, then the first version field at offset 32.
    o.skip(16);
    EXPECT_EQ(o.u32(), 1u);
    EXPECT_EQ(o.u32(), 7u);
    EXPECT_EQ(o.u32(), 8u);
    EXPECT_EQ(o.u32(), 9000u);
    EXPECT_EQ(o.u16(), 0xFFFF);  // no version given
}

TEST_F(InProcessEngine, AnswersResultCodesForBadCommands) {
    uint64_t h = newDevice();
    // big exceeds kChannelInBytes by one byte. The same vector serves as an oversized in record
    // and as an oversized out buffer.
    std::vector<uint8_t> big(transport::kChannelInBytes + 1);
    std::vector<uint8_t> in(16), out(688);
    struct Case {
        const char* what;
        uint32_t module, command;
        const void* in;
        uint32_t inSize;
        void* out;
        uint32_t outSize;
        int32_t expected;
    };
    // The rows show the size rules. Engine command 3 takes no in record and needs an out buffer of
    // at least 688 bytes (687 is refused). kNext needs an in record of exactly 8 bytes and an out
    // buffer of at least 8.
    const Case cases[] = {
        {"unregistered module", 999, 0, nullptr, 0, nullptr, 0, 302},
        {"unknown command", TestModule::kId, 77, nullptr, 0, nullptr, 0, 304},
        {"engine command not served", 0, 12, nullptr, 0, nullptr, 0, 304},
        {"status with an in record", 0, 3, in.data(), 4, out.data(), 688, 1555},
        {"status out too small", 0, 3, nullptr, 0, out.data(), 687, 1578},
        {"start with an in record", 0, 0, in.data(), 1, nullptr, 0, 1555},
        {"next in too short", TestModule::kId, TestModule::kNext, in.data(), 7, out.data(), 8, 1555},
        {"next in too long", TestModule::kId, TestModule::kNext, in.data(), 9, out.data(), 8, 1555},
        {"next out too small", TestModule::kId, TestModule::kNext, in.data(), 8, out.data(), 4, 1578},
        {"in beyond the channel", TestModule::kId, 1, big.data(), uint32_t(big.size()), nullptr, 0, 320},
        {"out beyond the channel", TestModule::kId, 1, nullptr, 0, big.data(), uint32_t(big.size()), 329},
        {"null in with a size", TestModule::kId, 1, nullptr, 4, out.data(), 4, 317},
        {"null out with a size", TestModule::kId, 1, in.data(), 4, nullptr, 4, 317},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qxdll_SendCommand(h, c.module, c.command, c.in, c.inSize, c.out, c.outSize, 0,
                                    nullptr),
                  c.expected)
            << c.what;
    }
    // An Op call with a null options pointer is refused with the same code as a null buffer with a
    // nonzero size.
    EXPECT_EQ(qxdll_SendCommandOp(h, 0, 3, nullptr, 0, out.data(), 688, nullptr, nullptr), 317);
    // Each record holds kChannelInBytes / 2 + 1 bytes, so each fits alone but together they exceed
    // the channel by 2 bytes. The pair is refused with the same code as one oversized record.
    std::vector<uint8_t> half(transport::kChannelInBytes / 2 + 1);
    EXPECT_EQ(qxdll_SendCommandDbl(h, TestModule::kId, 1, half.data(), uint32_t(half.size()),
                                   half.data(), uint32_t(half.size()), nullptr, 0, nullptr, 0, 0,
                                   nullptr),
              320);

    // The channel still works after all that.
    le::putU64(in.data(), 41);
    // kNext reads a u64 and answers it plus one (41 gives 42). This proves the refusals above left
    // the device's channel usable.
    ASSERT_EQ(qxdll_SendCommand(h, TestModule::kId, TestModule::kNext, in.data(), 8, out.data(), 8,
                                0, nullptr),
              0);
    EXPECT_EQ(le::getU64(out.data()), 42u);
}

TEST_F(InProcessEngine, EngineModuleReportsStatusAndSwitchesCommunication) {
    uint64_t h = newDevice();
    // The engine status record is 688 bytes. It holds an i32 state at offset 0 and a u64 counter
    // at 664 that keeps increasing.
    auto state = [](const std::vector<uint8_t>& s) { return le::getI32(s.data()); };
    auto counter = [](const std::vector<uint8_t>& s) { return le::getU64(s.data() + 664); };

    // Besides state 1, the fields at 4, 648, 656 and 660 are checked against fixed values.
    // 688-byte size itself is checked in the client-killed test.
    std::vector<uint8_t> s = engineStatus(h);
    EXPECT_EQ(state(s), 1);
    EXPECT_EQ(le::getU32(s.data() + 4), 0u);
    EXPECT_EQ(le::getI32(s.data() + 648), 1);
    EXPECT_EQ(le::getI32(s.data() + 656), 128);
    EXPECT_EQ(le::getI32(s.data() + 660), 1000);
    uint64_t before = counter(s);
    // The counter rises without any command, so it is advanced by the engine's own cycle thread.
    ASSERT_TRUE(waitUntil([&] { return counter(engineStatus(h)) > before; }));

    // Engine command 0 moves the state to 2 and command 1 moves it back to 1. Each switch is
    // awaited by polling the status.
    for (int32_t target : {2, 1}) {
        uint64_t asked = counter(engineStatus(h));
        uint32_t command = target == 2 ? 0 : 1;
        ASSERT_EQ(qxdll_SendCommand(h, 0, command, nullptr, 0, nullptr, 0, 0, nullptr), 0);
        std::vector<uint8_t> now;
        ASSERT_TRUE(waitUntil([&] {
            now = engineStatus(h);
            return state(now) == target;
        }));
        // Not before the transition cycles passed.
        EXPECT_GE(counter(now), asked + EngineModule::kTransitionCycles);
        // The state the engine holds internally must match the value reported in the status
        // record.
        EXPECT_EQ(static_cast<int32_t>(engine_->state()), target);
    }
}

TEST_F(InProcessEngine, StatusChannelsShowTheLiveImageUntilFreed) {
    uint64_t h = newDevice();
    uint64_t other = newDevice();
    int32_t ch = 0, ch2 = 0;
    // Two requests with the same arguments (module 0, index 0, size 64) yield two distinct
    // positive channel ids.
    ASSERT_EQ(qxdll_RequestStatusChannel(h, 0, 0, 64, 4, 1, &ch, nullptr), 0);
    ASSERT_EQ(qxdll_RequestStatusChannel(h, 0, 0, 64, 4, 1, &ch2, nullptr), 0);
    EXPECT_GT(ch, 0);
    EXPECT_GT(ch2, 0);
    EXPECT_NE(ch, ch2);

    const void* data = nullptr;
    // GetStatus hands back a pointer into the live status image, not a copy. The u64 at offset 8
    // rises while the test only rereads memory.
    ASSERT_EQ(qxdll_GetStatus(h, ch, &data, 0, nullptr), 0);
    const auto* image = static_cast<const uint8_t*>(data);
    EXPECT_EQ(le::getU32(image), 1u);  // Running
    uint64_t first = le::getU64(image + 8);
    EXPECT_TRUE(waitUntil([&] { return le::getU64(image + 8) > first; }));

    struct Refusal {
        uint32_t module, index, size;
        int32_t expected;
    };
    // Each refusal must leave the output id untouched (-7). An unknown module gets its own code; a
    // bad index, a size of 32 or 65 instead of 64, and the test module all share another.
    for (const Refusal& r : {Refusal{999, 0, 64, 302}, Refusal{0, 5, 64, 277},
                             Refusal{0, 0, 32, 277}, Refusal{0, 0, 65, 277},
                             Refusal{TestModule::kId, 0, 64, 277}}) {
        int32_t id = -7;
        EXPECT_EQ(qxdll_RequestStatusChannel(h, r.module, r.index, r.size, 4, 1, &id, nullptr),
                  r.expected)
            << r.module << "/" << r.index << "/" << r.size;
        EXPECT_EQ(id, -7);
    }

    EXPECT_EQ(qxdll_GetStatus(h, 99, &data, 0, nullptr), 283);
    // Channel ids are looked up per device, so another device of the same process cannot use this
    // device's channel.
    EXPECT_EQ(qxdll_GetStatus(other, ch, &data, 0, nullptr), 283);  // per device
    EXPECT_EQ(qxdll_SetStatusChannel(h, ch2, 5), 0);
    EXPECT_EQ(qxdll_SetStatusChannel(h, 99, 5), 283);
    // Freeing ch makes it unknown and makes a second free fail, while ch2 keeps working.
    ASSERT_EQ(qxdll_FreeStatusChannelEx(h, ch, 1), 0);
    EXPECT_EQ(qxdll_GetStatus(h, ch, &data, 0, nullptr), 283);
    EXPECT_EQ(qxdll_FreeStatusChannelEx(h, ch, 1), 283);
    EXPECT_EQ(qxdll_GetStatus(h, ch2, &data, 0, nullptr), 0);
    // A freed id is given again.
    int32_t again = 0;
    // The next request after the free hands back the same id that was freed.
    ASSERT_EQ(qxdll_RequestStatusChannel(h, 0, 0, 64, 4, 1, &again, nullptr), 0);
    EXPECT_EQ(again, ch);
    // A made-up handle is refused with the bad-handle code before the channel id is even looked
    // at.
    EXPECT_EQ(qxdll_GetStatus(0x12345, ch, &data, 0, nullptr), 301);
}

TEST_F(InProcessEngine, ATimedOutCommandNeverDeliversItsLateAnswerToTheNext) {
    uint64_t h = newDevice();
    // The third options field limits how long the call waits. With 100, the gate command returns
    // 270 while its handler is still blocked.
    QxOpOptions shortWait{0, 0, 100};
    std::vector<uint8_t> out(64, 0), gateIn(64, 0x33);
    EXPECT_EQ(qxdll_SendCommandOp(h, TestModule::kId, TestModule::kGate, gateIn.data(), 64,
                                  out.data(), 64, &shortWait, nullptr),
              270);
    // The handler was entered even though the call had already given up, so the device is still
    // busy.
    ASSERT_TRUE(module_->waitEntered(1));

    // Still busy with the gate: the next command cannot even be posted.
    std::vector<uint8_t> in(64, 0x0F);
    EXPECT_EQ(qxdll_SendCommandOp(h, TestModule::kId, TestModule::kEcho, in.data(), 64,
                                  out.data(), 64, &shortWait, nullptr),
              270);

    // After the gate opens, a plain call (flag 0) succeeds and must receive its own echo: 0x0F ^
    // 0xA5 = 0xAA in every byte. left() == 1 shows the gate handler finished exactly once.
    module_->openGate();
    std::fill(out.begin(), out.end(), 0);
    ASSERT_EQ(qxdll_SendCommand(h, TestModule::kId, TestModule::kEcho, in.data(), 64, out.data(),
                                64, 0, nullptr),
              0);
    EXPECT_EQ(out, std::vector<uint8_t>(64, 0x0F ^ 0xA5));  // its own answer, not 0xEE
    EXPECT_EQ(module_->left(), 1);
    EXPECT_EQ(module_->trampled(), 0);  // nothing was posted while the gate ran
}

// Four threads share one handle, each sending 200 echo commands.
TEST_F(InProcessEngine, ThreadsOfOneProcessShareADevice) {
    uint64_t h = newDevice();
    constexpr int kThreads = 4, kRounds = 200;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                // The sizes spread over 1 to 8192 bytes; for example, t = 1 and round = 2 give
                // (997 + 262) % 8192 + 1 = 1260.
                uint32_t size = 1 + static_cast<uint32_t>((t * 997 + round * 131) % 8192);
                std::vector<uint8_t> in(size, static_cast<uint8_t>(t * 16 + round)), out(size);
                int32_t r = qxdll_SendCommand(h, TestModule::kId, TestModule::kEcho, in.data(),
                                              size, out.data(), size, 0, nullptr);
                // The expected answer is built by XORing the in record in place, then compared
                // with out.
                for (uint32_t i = 0; i < size; ++i) in[i] ^= 0xA5;
                // Each thread counts failures in its own slot, so the threads never write the same
                // counter.
                if (r != 0 || out != in) ++failures[static_cast<size_t>(t)];
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(std::accumulate(failures.begin(), failures.end(), 0), 0);
}

TEST_F(InProcessEngine, FreesTheDeviceOfAClientKilledInTheMiddleOfACommand) {
    // The child process is the client. It creates a device and then blocks inside the gate handler
    // until it is killed. It leaves with _exit so that the forked copy runs none of the test
    // runner's exit handlers.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        uint64_t h = 0;
        uint8_t out[8];
        if (qxdll_CreateDevice(&h, u"doomed", 0, 0) == 0) {
            qxdll_SendCommand(h, TestModule::kId, TestModule::kGate, nullptr, 0, out, 8, 0,
                              nullptr);
        }
        _exit(0);
    }
    // The parent waits until the handler is entered, then reads which device the gate ran for, so
    // the child's device can be followed after the kill.
    ASSERT_TRUE(module_->waitEntered(1));
    int32_t childDevice = module_->lastGateDevice();
    EXPECT_TRUE(engine_->deviceLive(childDevice));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));

    // The handler finishes into an answer nobody reads; then the device goes.
    module_->openGate();
    // The device is only freed after the handler's answer is written, so the gate must be opened
    // before its release can be awaited.
    EXPECT_TRUE(waitUntil([&] { return !engine_->deviceLive(childDevice); }));
    EXPECT_EQ(shmObjectsOf(ns_).size(), 2u);  // control block and the status image

    // A fresh device still gets a full 688-byte status reporting state 1, so the engine is
    // unharmed by the dead client.
    uint64_t h = newDevice();
    EXPECT_EQ(engineStatus(h).size(), 688u);
    EXPECT_EQ(le::getI32(engineStatus(h).data()), 1);
}

TEST_F(InProcessEngine, FreesTheDevicesOfAClientThatExitsWithoutClosing) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        uint64_t a = 0, b = 0;
        // Both devices must be created for the child to exit 0. It exits without closing either,
        // so the engine alone must notice the dead process and free them.
        bool ok = qxdll_CreateDevice(&a, u"a", 0, 0) == 0 && qxdll_CreateDevice(&b, u"b", 0, 0) == 0;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(waitUntil([&] { return engine_->liveDeviceCount() == 0; }));
    EXPECT_EQ(shmObjectsOf(ns_).size(), 2u);
}

TEST_F(InProcessEngine, ClientsSeeAStoppedEngineAsGoneAndFindItsSuccessor) {
    uint64_t h = newDevice();
    int32_t ch = 0;
    ASSERT_EQ(qxdll_RequestStatusChannel(h, 0, 0, 64, 4, 1, &ch, nullptr), 0);
    // Stopping the engine removes every shared-memory object of the namespace while the client
    // still holds a handle and a status channel.
    engine_->stop();
    EXPECT_TRUE(shmObjectsOf(ns_).empty());

    uint8_t out[688];
    const void* data = nullptr;
    // Calls on the existing handle now fail with distinct codes for commands and for status reads.
    // New devices and control channels are refused, and the output handle stays zero.
    EXPECT_EQ(qxdll_SendCommand(h, 0, 3, nullptr, 0, out, 688, 0, nullptr), 263);
    EXPECT_EQ(qxdll_GetStatus(h, ch, &data, 0, nullptr), 282);
    EXPECT_EQ(qxdll_IsQxLibRunning(kEngine), 0);
    uint64_t none = 0;
    EXPECT_EQ(qxdll_CreateDevice(&none, u"x", 0, 0), 263);
    EXPECT_EQ(none, 0u);
    uint64_t ctrl = 0;
    EXPECT_EQ(qxdll_OpenCtrlChannel(&ctrl, kEngine), 263);
    // Closing the stale handle still succeeds, so a client can release what it held after the
    // engine is gone.
    EXPECT_EQ(qxdll_CloseDevice(&h, 0), 0);

    // A newly started engine in the same namespace is found and serves fresh devices.
    startEngine();
    EXPECT_EQ(qxdll_IsQxLibRunning(kEngine), 1);
    uint64_t fresh = newDevice();
    EXPECT_EQ(le::getI32(engineStatus(fresh).data()), 1);
}

/* ---- start-up of the engine itself ------------------------------------- */

TEST(EngineStart, RefusesASecondEngineInTheSameNamespace) {
    // uniqueNamespace gives each test a namespace of its own, so tests do not see each other's
    // objects.
    std::string ns = uniqueNamespace("dup");
    Engine first(EngineConfig{ns, 1000});
    std::string why;
    ASSERT_EQ(first.start(&why), StartResult::Ok) << why;
    Engine second(EngineConfig{ns, 1000});
    // The refusal reason must name the namespace that is taken.
    EXPECT_EQ(second.start(&why), StartResult::AlreadyRunning);
    EXPECT_NE(why.find(ns), std::string::npos);
    Engine badName(EngineConfig{"bad/name", 1000});
    EXPECT_EQ(badName.start(&why), StartResult::Failed);
    first.stop();
    EXPECT_TRUE(shmObjectsOf(ns).empty());
}

TEST(EngineStart, ReplacesTheLeftoversOfADeadEngine) {
    std::string ns = uniqueNamespace("stale");
    // The child is reaped before its pid is used, so the pid written into the fake control block
    // belongs to a process that has already exited.
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);

    // What an engine killed with two devices and an image leaves behind.
    {
        os::SharedMemory block = os::SharedMemory::open(
            transport::controlBlockName(ns), os::SharedMemory::Mode::CreateExclusive,
            sizeof(transport::ControlBlock), true, nullptr);
        ASSERT_TRUE(block.valid());
        // The control block is constructed in place in the shared memory, and the magic is stored
        // only after the other fields are set.
        auto* cb = new (block.data()) transport::ControlBlock();
        cb->layoutVersion = transport::kLayoutVersion;
        cb->blockSize = sizeof(transport::ControlBlock);
        cb->enginePid = gone;
        cb->devices[3].live.store(1);
        cb->devices[7].live.store(1);
        cb->images[0] = transport::ImageEntry{1, 42, 1, 16};
        cb->magic = transport::kControlMagic;
        // Objects are created for each device marked live and for the image entry: two channels
        // and one image, four objects with the block.
        for (const std::string& name : {transport::channelName(ns, 3), transport::channelName(ns, 7),
                                        transport::imageName(ns, 42, 1)}) {
            ASSERT_TRUE(os::SharedMemory::open(name, os::SharedMemory::Mode::CreateExclusive, 64,
                                               true, nullptr)
                            .valid());
        }
    }
    ASSERT_EQ(shmObjectsOf(ns).size(), 4u);

    Engine engine(EngineConfig{ns, 1000});
    std::string why;
    ASSERT_EQ(engine.start(&why), StartResult::Ok) << why;
    std::set<std::string> objects;
    for (const std::string& n : shmObjectsOf(ns)) objects.insert(n);
    // After start, exactly the control block and an image named img0.0 remain. The leftover
    // channels and the img42.1 object are gone.
    EXPECT_EQ(objects, (std::set<std::string>{"ZYRAEngine@" + ns, "ZYRAEngine@" + ns + ":img0.0"}));
    engine.stop();
    EXPECT_TRUE(shmObjectsOf(ns).empty());
    // Any leftover objects of the namespace are removed, even those the engine did not remove.
    removeShmOf(ns);
}

TEST(EngineStart, OwnsTheRegionsItCreatesUntilItStops) {
    std::string ns = uniqueNamespace("region");
    ScopedNamespace scope(ns);
    Engine engine(EngineConfig{ns, 1000});
    std::string why;
    ASSERT_EQ(engine.start(&why), StartResult::Ok) << why;
    // createRegion returns a writable pointer to a named shared region, or nullptr for a name the
    // engine refuses.
    uint8_t* bytes = engine.createRegion("ZYRA_CE_AcyclicStatus", 256);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(engine.createRegion("bad/name", 16), nullptr);
    bytes[10] = 0x5C;

    void* address = nullptr;
    // A client opening the region by name through the device library sees the byte the engine
    // wrote (0x5C at offset 10).
    uint64_t h = qxdll_RtOpenSharedMemory(1, u"ZYRA_CE_AcyclicStatus", &address);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(static_cast<uint8_t*>(address)[10], 0x5C);
    EXPECT_EQ(qxdll_RtCloseHandle(h), 0);
    engine.stop();
    // The region disappears with the engine's stop, like the engine's own objects.
    EXPECT_TRUE(shmObjectsOf(ns).empty());
    removeShmOf(ns);
}

TEST(EngineStart, HoldsTheRegionsOfEveryModuleAndRefusesOneMore) {
    TestEngine test("regions");
    ASSERT_TRUE(test.start());
    // Cyclic buffers (2 x 128), memory logs (16 x 2 + 64 modules x 16 channels).
    ASSERT_GE(transport::kMaxRegions, 2u * 128 + 16 * 2 + 64 * 16);
    // The loop fills every region slot, after which one more region is refused.
    for (uint32_t i = 0; i < transport::kMaxRegions; ++i) {
        ASSERT_NE(test.engine().createRegion("R" + std::to_string(i), 8), nullptr) << i;
    }
    EXPECT_EQ(test.engine().createRegion("OneTooMany", 8), nullptr);
}

/* Records the phases it is run in; takes part in those of its mask. */
class PhaseProbe : public engine::ModuleHandler {
public:
    // One entry per phase call: the cycle counter, the phase, the probe's id, and whether the
    // machine lock was held.
    struct Call {
        uint64_t cycle;
        engine::Phase phase;
        uint32_t module;
        bool lockHeld;
    };
    PhaseProbe(uint32_t id, uint32_t mask, std::vector<Call>* calls)
        : id_(id), mask_(mask), calls_(calls) {}
    // The empty command table means the probe takes part only through its phases.
    const engine::CommandTable& commands() const override {
        static const engine::CommandTable table{};
        return table;
    }
    uint32_t phases() const override { return mask_; }
    void runPhase(engine::Phase phase, const engine::CycleContext& cycle) override {
        // try_lock failing means the cycle holds the machine lock. If it succeeds, the lock is
        // released at once so the cycle is not stalled.
        const bool held = !cycle.machine.mutex().try_lock();
        if (!held) cycle.machine.mutex().unlock();
        calls_->push_back(Call{cycle.counter, phase, id_, held});
    }

private:
    uint32_t id_, mask_;
    std::vector<Call>* calls_;
};

TEST(EngineCycle, RunsEachModuleInItsPhasesInOrderUnderTheMachineLock) {
    using engine::Phase;
    using engine::phaseBit;
    std::vector<PhaseProbe::Call> calls;
    TestEngine test("phases");
    Engine& engine = test.engine();
    // Registered out of id order; 101 publishes and signals, 102 is a motion
    // source that also samples, 103 reads inputs and compensates.
    engine.registerModule(102, std::make_shared<PhaseProbe>(
                                   102, phaseBit(Phase::Motion) | phaseBit(Phase::Sampling), &calls));
    engine.registerModule(101, std::make_shared<PhaseProbe>(
                                   101, phaseBit(Phase::Publish) | phaseBit(Phase::Signal), &calls));
    engine.registerModule(103, std::make_shared<PhaseProbe>(
                                   103, phaseBit(Phase::Inputs) | phaseBit(Phase::Triggers) |
                                            phaseBit(Phase::Compensation) | phaseBit(Phase::Publish),
                                   &calls));
    ASSERT_TRUE(test.start());
    // The number of cycles run before stop varies, so the checks below accept any whole number of
    // cycles.
    engine.stop();  // the first cycle ran in start(); the cycle thread may have run more

    // Within one cycle, the phases run in this order, and modules sharing a phase run by ascending
    // id: 101 before 103 in Publish.
    const std::vector<std::pair<Phase, uint32_t>> oneCycle = {
        {Phase::Inputs, 103},       {Phase::Triggers, 103}, {Phase::Motion, 102},
        {Phase::Compensation, 103}, {Phase::Publish, 101},  {Phase::Publish, 103},
        {Phase::Signal, 101},       {Phase::Sampling, 102},
    };
    ASSERT_GE(calls.size(), oneCycle.size());
    ASSERT_EQ(calls.size() % oneCycle.size(), 0u);
    for (size_t i = 0; i < calls.size(); ++i) {
        const auto& want = oneCycle[i % oneCycle.size()];
        // Cycles are numbered from 1, so entry i belongs to cycle 1 + i / 8. For example, i = 9 is
        // cycle 2, Triggers, module 103.
        EXPECT_EQ(calls[i].cycle, 1 + i / oneCycle.size()) << i;
        EXPECT_EQ(calls[i].phase, want.first) << i;
        EXPECT_EQ(calls[i].module, want.second) << i;
        EXPECT_TRUE(calls[i].lockHeld) << i;
    }
}

}  // namespace
}  // namespace zyra::test

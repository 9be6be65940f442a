// The ZYRAEngine executable, started through qxdll_StartProcess as a client
// would. The test process makes itself a child subreaper, so the detached
// engines become its children and are reaped here, never left as zombies.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "le.h"
#include "os.h"
#include "qxdll.h"
#include "test_support.h"
#include "transport.h"

namespace zyra::test {
namespace {

// Built once, before any test runs, from the ZYRA_ENGINE_EXE build macro, so every test starts the
// same executable; each byte is widened to one char16_t.
const std::u16string kExe = [] {
    std::string utf8 = ZYRA_ENGINE_EXE;
    return std::u16string(utf8.begin(), utf8.end());  // the build path is ASCII
}();

// Each test gets its own namespace through ScopedNamespace, so its shared-memory names and control
// block cannot collide with those of other tests; TearDown stops whatever engine is still in that
// namespace.
class SpawnedEngine : public ::testing::Test {
protected:
    // Set once per suite, before any engine is spawned: engines that qxdll_StartProcess detaches
    // are re-parented to this process, which is what lets waitpid on their pid and reapAll collect
    // them.
    static void SetUpTestSuite() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

    // Shuts down politely through the control channel first and falls back to SIGKILL only if the
    // engine is still running when waitUntil gives up.
    void TearDown() override {
        pid_t pid = enginePid();
        if (pid > 0) {
            uint64_t ctrl = 0;
            if (qxdll_OpenCtrlChannel(&ctrl, kEngine) == 0) qxdll_Shutdown(&ctrl);
            if (!waitUntil([&] { return qxdll_IsProcessRunning(kEngine, 0) == 0; })) {
                kill(pid, SIGKILL);
            }
        }
        reapAll();
        // Checked before removeShmOf, so a leftover region fails the test yet is still removed and
        // cannot leak into later tests.
        EXPECT_TRUE(shmObjectsOf(ns_).empty());
        removeShmOf(ns_);
    }

    /* Starts the engine and waits until it serves; its pid. */
    pid_t start(uint64_t mask = 0) {
        // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
        // void; a failed start shows up as pid 0 at the caller's ASSERT_GT.
        EXPECT_EQ(qxdll_StartProcess(kExe.c_str(), mask, kEngine, 0), 0);
        // The pid is read only after the engine reports that it serves, so the control block that
        // enginePid opens already exists.
        EXPECT_TRUE(waitUntil([] { return qxdll_IsQxLibRunning(kEngine) == 1; }));
        return enginePid();
    }

    /* The pid in the control block, or 0. */
    pid_t enginePid() {
        // Opens the block only if it exists and never creates it, so a namespace without an engine
        // yields an invalid mapping and pid 0.
        os::SharedMemory cb = os::SharedMemory::open(
            transport::controlBlockName(ns_), os::SharedMemory::Mode::OpenExisting,
            sizeof(transport::ControlBlock), false, nullptr);
        return cb.valid() ? static_cast<const transport::ControlBlock*>(cb.data())->enginePid : 0;
    }

    /* Reaps every exited child (engines re-parented to us); bounded. */
    static void reapAll() {
        // waitpid returns 0 while some child is still alive, so waitUntil keeps retrying within
        // its bound until the call fails with no children at all.
        waitUntil([] {
            int status;
            pid_t pid;
            // Collects every child that has already exited; the loop ends on 0, meaning children
            // are alive, or on -1.
            while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
            }
            return pid < 0;  // no children left
        });
    }

    // Sends command 3 to module 0 and reads the first little-endian int32 of the reply; an error
    // code is negated so it cannot pass for a state, e.g. 263 comes back as -263.
    static int32_t engineState(uint64_t h) {
        uint8_t out[688] = {};
        int32_t r = qxdll_SendCommand(h, 0, 3, nullptr, 0, out, sizeof out, 0, nullptr);
        return r == 0 ? le::getI32(out) : -r;
    }

    // Declared before scope_, so ns_ is initialised first and scope_ can use it.
    std::string ns_ = uniqueNamespace("proc");
    ScopedNamespace scope_{ns_};
};

TEST_F(SpawnedEngine, StartsOnceServesAndShutsDownLeavingNothing) {
    EXPECT_EQ(qxdll_IsProcessRunning(kEngine, 0), 0);
    pid_t pid = start();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(qxdll_IsProcessRunning(kEngine, 0), 1);
    // A second start while an engine serves the namespace is refused, and no second process is
    // left running.
    EXPECT_EQ(qxdll_StartProcess(kExe.c_str(), 0, kEngine, 0), 258);

    uint64_t h = 0;
    ASSERT_EQ(qxdll_CreateDevice(&h, u"client", 0, 0), 0);
    EXPECT_EQ(engineState(h), 1);
    int32_t ch = 0;
    // The status channel is opened now so that, after shutdown, a read through it can be shown to
    // fail rather than hang.
    ASSERT_EQ(qxdll_RequestStatusChannel(h, 0, 0, 64, 4, 1, &ch, nullptr), 0);
    std::set<std::string> objects;
    for (const std::string& n : shmObjectsOf(ns_)) objects.insert(n);
    // Module 10 (core motion) publishes its image and its acyclic region;
    // modules 14 and 18 their I/O image, bit mask and user memory.
    EXPECT_EQ(objects, (std::set<std::string>{"ZYRAEngine@" + ns_, "ZYRAEngine@" + ns_ + ":dev0",
                                              "ZYRAEngine@" + ns_ + ":img0.0",
                                              "ZYRAEngine@" + ns_ + ":img10.0",
                                              "ZYRAEngineIoShm@" + ns_,
                                              "ZYRA_IO_Bitmask@" + ns_,
                                              "ZYRA_USER_MEMORY_SHARED_MEMORY@" + ns_,
                                              "ZYRA_CE_AcyclicStatus@" + ns_}));
    // Reads the engine's main region's permission bits straight from /dev/shm: only the owner may
    // read and write it.
    struct stat st {};
    ASSERT_EQ(stat(("/dev/shm/ZYRAEngine@" + ns_).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    uint64_t ctrl = 0;
    ASSERT_EQ(qxdll_OpenCtrlChannel(&ctrl, kEngine), 0);
    EXPECT_NE(ctrl, 0u);
    uint64_t other = 0;
    // The control channel is only opened for the engine's name.
    EXPECT_EQ(qxdll_OpenCtrlChannel(&other, u"NotTheEngine"), 263);
    ASSERT_EQ(qxdll_Shutdown(&ctrl), 0);
    // Shutdown clears the caller's handle, so calling it again with the same variable is refused
    // with 301.
    EXPECT_EQ(ctrl, 0u);
    EXPECT_EQ(qxdll_Shutdown(&ctrl), 301);

    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);  // ours: we are its subreaper
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(qxdll_IsProcessRunning(kEngine, 0), 0);
    EXPECT_EQ(qxdll_IsQxLibRunning(kEngine), 0);
    // A clean exit removes every region listed above.
    EXPECT_TRUE(shmObjectsOf(ns_).empty());
    const void* data = nullptr;
    // The device and channel outlive the engine: calls through them return error codes, and
    // CloseDevice still succeeds.
    EXPECT_EQ(qxdll_GetStatus(h, ch, &data, 0, nullptr), 282);
    EXPECT_EQ(engineState(h), -263);
    EXPECT_EQ(qxdll_CloseDevice(&h, 0), 0);
}

// Each case must fail before an engine comes to serve, so no process or region remains afterwards.
TEST_F(SpawnedEngine, RefusesWhatCannotStart) {
    const std::u16string missing = kExe + u".missing";
    struct Case {
        const char* what;
        const char16_t* path;
        uint64_t mask;
        const char16_t* name;
        int32_t expected;
    };
    // Bit 63 alone names a processor this test assumes the machine lacks, so the mask leaves
    // nowhere to run.
    const Case cases[] = {
        {"no such file", missing.c_str(), 0, kEngine, 256},
        {"not executable", u"/dev/null", 0, kEngine, 256},
        {"a directory", u"/tmp", 0, kEngine, 256},
        {"no processor of this machine", kExe.c_str(), 1ull << 63, kEngine, 256},
        {"not the engine's name", kExe.c_str(), 0, u"Other", 263},
        {"no path", nullptr, 0, kEngine, 257},
    };
    for (const Case& c : cases) {
        // The streamed label names the failing case in the gtest output.
        EXPECT_EQ(qxdll_StartProcess(c.path, c.mask, c.name, 0), c.expected) << c.what;
    }
    {
        // A namespace with a slash is refused with 263, the same code as a wrong engine name.
        ScopedNamespace bad("no/slashes");
        EXPECT_EQ(qxdll_StartProcess(kExe.c_str(), 0, kEngine, 0), 263);
    }
    // Collects any child a refused start may still have produced.
    reapAll();
    EXPECT_EQ(qxdll_IsProcessRunning(kEngine, 0), 0);
    EXPECT_TRUE(shmObjectsOf(ns_).empty());
}

TEST_F(SpawnedEngine, RunsOnTheProcessorsOfTheMask) {
    // Unlike bit 63 alone in the refusal cases, a mask that names at least one present processor
    // is accepted, and the absent processor is dropped.
    pid_t pid = start(0x1 | (1ull << 40));  // CPU 0, and one this machine lacks
    ASSERT_GT(pid, 0);
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line, allowed;
    while (std::getline(status, line)) {
        // rfind with position 0 only matches at the start of the line, which makes it a prefix
        // test.
        if (line.rfind("Cpus_allowed_list:", 0) == 0) allowed = line.substr(line.find(':') + 1);
    }
    // The kernel separates the value from the key with whitespace; stripping it leaves e.g. "0".
    allowed.erase(0, allowed.find_first_not_of(" \t"));
    EXPECT_EQ(allowed, "0");
}

TEST_F(SpawnedEngine, AKilledEngineYieldsErrorsNotHangsAndIsReplaced) {
    pid_t pid = start();
    ASSERT_GT(pid, 0);
    uint64_t h = 0;
    ASSERT_EQ(qxdll_CreateDevice(&h, u"client", 0, 0), 0);
    int32_t ch = 0;
    ASSERT_EQ(qxdll_RequestStatusChannel(h, 0, 0, 64, 4, 1, &ch, nullptr), 0);

    ASSERT_EQ(kill(pid, SIGKILL), 0);
    // Still a zombie (not reaped yet): already not running.
    EXPECT_TRUE(waitUntil([] { return qxdll_IsProcessRunning(kEngine, 0) == 0; }));
    // A command to a dead engine returns an error instead of blocking the caller.
    EXPECT_EQ(engineState(h), -263);
    const void* data = nullptr;
    // The channel notices the death asynchronously, so the read is polled until it reports 282.
    EXPECT_TRUE(waitUntil([&] { return qxdll_GetStatus(h, ch, &data, 0, nullptr) == 282; }));
    EXPECT_EQ(qxdll_IsQxLibRunning(kEngine), 0);
    uint64_t none = 0;
    // With no engine, creating a device is refused at once.
    EXPECT_EQ(qxdll_CreateDevice(&none, u"x", 0, 0), 263);
    EXPECT_EQ(qxdll_CloseDevice(&h, 0), 0);
    // The device is closed before the zombie is reaped, and closing still succeeds.
    ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
    // What it could not clean up (module 10 adds its image and region,
    // modules 14 and 18 their three regions).
    EXPECT_EQ(shmObjectsOf(ns_).size(), 8u);

    // A new engine takes the namespace over and clears the leftovers.
    pid_t successor = start();
    ASSERT_GT(successor, 0);
    EXPECT_NE(successor, pid);
    // The count falls from 8 to 7, so the successor removed the leftovers instead of adding its
    // regions to them.
    EXPECT_EQ(shmObjectsOf(ns_).size(), 7u);
    ASSERT_EQ(qxdll_CreateDevice(&h, u"again", 0, 0), 0);
    EXPECT_EQ(engineState(h), 1);
    // Command 0 of module 0, the first entry of the engine's table, is accepted; the state then
    // changes asynchronously, hence the poll for 2.
    ASSERT_EQ(qxdll_SendCommand(h, 0, 0, nullptr, 0, nullptr, 0, 0, nullptr), 0);
    EXPECT_TRUE(waitUntil([&] { return engineState(h) == 2; }));
    EXPECT_EQ(qxdll_CloseDevice(&h, 0), 0);
}

// Each case starts its own engine in this test's namespace and must end with that engine reaped
// and no region left.
TEST_F(SpawnedEngine, QuitsWhenTheLastDeviceClosesWithAutoQuitOrOfAnExitType) {
    struct Case {
        const char* what;
        bool autoQuit;               // set through the first device
        std::vector<int32_t> types;  // created, then closed, in this order
        bool quits;                  // once the last one is closed
    };
    const Case cases[] = {
        {"auto-quit, one device", true, {0}, true},
        {"auto-quit, two devices", true, {0, 1}, true},
        {"type 2 closes last", false, {2}, true},
        {"type 3 closes last", false, {3}, true},
        {"type 2 closes last of two", false, {0, 2}, true},
        {"type 2 closes first", false, {2, 0}, false},
        {"type 1 alone", false, {1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pid_t pid = start();
        ASSERT_GT(pid, 0);
        std::vector<uint64_t> handles;
        for (int32_t type : c.types) {
            uint64_t h = 0;
            ASSERT_EQ(qxdll_CreateDevice(&h, u"d", type, 0), 0);
            handles.push_back(h);
        }
        if (c.autoQuit) {
            // Auto-quit is switched on through the first device only, yet it applies when the last
            // of all the devices closes.
            ASSERT_EQ(qxdll_AutoQuitWithoutActiveDev(handles[0], 1), 0);
        }
        for (size_t i = 0; i < handles.size(); ++i) {
            ASSERT_EQ(qxdll_CloseDevice(&handles[i], 0), 0);
            // The engine stops serving before it answers the last close.
            bool last = i + 1 == handles.size();
            EXPECT_EQ(qxdll_IsQxLibRunning(kEngine), last && c.quits ? 0 : 1) << i;
        }
        if (c.quits) {
            EXPECT_TRUE(waitUntil([] { return qxdll_IsProcessRunning(kEngine, 0) == 0; }));
        }
        // Shared cleanup: an engine that stayed up, as expected or by failure, gets a polite
        // shutdown, and SIGKILL only if that fails.
        if (qxdll_IsProcessRunning(kEngine, 0)) {  // as expected, or it failed to quit
            uint64_t ctrl = 0;
            if (qxdll_OpenCtrlChannel(&ctrl, kEngine) != 0 || qxdll_Shutdown(&ctrl) != 0) {
                kill(pid, SIGKILL);
            }
        }
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Even a SIGKILL from the fallback shows up here as a failure, since only a normal exit
        // with status 0 passes.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_TRUE(shmObjectsOf(ns_).empty());
    }
}

TEST_F(SpawnedEngine, QuitsWhenTheClientOfItsLastDeviceDiesWithAutoQuitOn) {
    pid_t pid = start();
    ASSERT_GT(pid, 0);
    // The client is a separate process, so the engine can only learn of its death by itself, not
    // through any call.
    pid_t client = fork();
    ASSERT_GE(client, 0);
    if (client == 0) {
        uint64_t h = 0;
        bool ok = qxdll_CreateDevice(&h, u"short-lived", 0, 0) == 0 &&
                  qxdll_AutoQuitWithoutActiveDev(h, 1) == 0;
        // _exit skips the child's destructors and atexit handlers, so nothing in the client closes
        // the device.
        _exit(ok ? 0 : 1);  // without closing
    }
    int status = -1;
    ASSERT_EQ(waitpid(client, &status, 0), client);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The engine notices that the client died, and with auto-quit on and no device left it exits
    // by itself with status 0.
    ASSERT_TRUE(waitUntil([] { return qxdll_IsProcessRunning(kEngine, 0) == 0; }));
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(shmObjectsOf(ns_).empty());
}

TEST_F(SpawnedEngine, AWaitOnAnEngineThatDiesEndsWithAnError) {
    pid_t pid = start();
    ASSERT_GT(pid, 0);
    uint64_t h = 0;
    ASSERT_EQ(qxdll_CreateDevice(&h, u"waiter", 0, 0), 0);
    int32_t waited = -1, slept = -1;
    // Bounded, so that a wait blind to the engine's death fails (330) instead of hanging.
    std::thread waiter([&] { waited = qxdll_WaitForDeviceWaitEvent(h, 30000, nullptr); });
    // Another device of this process sleeps on the engine meanwhile.
    uint64_t sleeper = 0;
    ASSERT_EQ(qxdll_CreateDevice(&sleeper, u"sleeper", 0, 0), 0);
    std::thread sleeping([&] {
        uint8_t in[4];
        le::putU32(in, 60000000);  // a minute
        QxOpOptions options{0, 1, 30000};
        slept = qxdll_SendCommandOp(sleeper, 0, 11, in, 4, nullptr, 0, &options, nullptr);
    });
    // Most likely both wait by then; 263 either way.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Both calls must end on their own with 263, without waiting out their bounds.
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    waiter.join();
    sleeping.join();
    EXPECT_EQ(waited, 263);
    EXPECT_EQ(slept, 263);
    ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
    EXPECT_EQ(qxdll_CloseDevice(&h, 0), 0);
    EXPECT_EQ(qxdll_CloseDevice(&sleeper, 0), 0);
    removeShmOf(ns_);  // what the killed engine left
}

// SIGTERM ends the engine just as Shutdown does: exit status 0 and no region left behind.
TEST_F(SpawnedEngine, StopsOnSigterm) {
    pid_t pid = start();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(shmObjectsOf(ns_).empty());
}

}  // namespace
}  // namespace zyra::test

// Named shared memory and named robust mutexes, between threads and processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "qxdll.h"
#include "transport.h"
#include "test_support.h"

namespace zyra::test {
namespace {

// Each test has its own namespace; TearDown removes the regions that outlive their handles.
class RtObjects : public ::testing::Test {
protected:
    void TearDown() override { removeShmOf(ns_); }

    /* Runs body in a child process; returns its exit status (or -1). */
    template <class F>
    pid_t spawn(F body) {
        // The child leaves through _exit with the body's result, so gtest's state and atexit
        // handlers never run twice; only the low 8 bits of that result reach the parent.
        pid_t pid = fork();
        if (pid == 0) _exit(body());
        return pid;
    }
    static int reap(pid_t pid) {
        int status = 0;
        // Any child that did not exit normally, e.g. one killed by a signal, and a failed waitpid
        // both give -1.
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    std::string ns_ = uniqueNamespace("rt");
    ScopedNamespace scope_{ns_};
};

TEST_F(RtObjects, SharedMemoryIsOneObjectPerNameOwnerOnly) {
    void* a1 = nullptr;
    // The region appears in /dev/shm under the name with "@namespace" appended.
    uint64_t h1 = qxdll_RtCreateSharedMemory(2, 4096, u"ZYRA_T_Region", &a1);
    ASSERT_NE(h1, 0u);
    struct stat st {};
    ASSERT_EQ(stat(("/dev/shm/ZYRA_T_Region@" + ns_).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 4096);
    static_cast<uint8_t*>(a1)[100] = 0x42;

    void* a2 = nullptr;
    uint64_t h2 = qxdll_RtOpenSharedMemory(2, u"ZYRA_T_Region", &a2);
    ASSERT_NE(h2, 0u);
    // Each open returns a new handle even for the same object, and both map the same bytes.
    EXPECT_NE(h2, h1);
    EXPECT_EQ(static_cast<uint8_t*>(a2)[100], 0x42);
    static_cast<uint8_t*>(a2)[4095] = 0x17;
    EXPECT_EQ(static_cast<uint8_t*>(a1)[4095], 0x17);

    // Created again: smaller keeps the object as it is, larger grows it.
    void* a3 = nullptr;
    // The smaller request does not truncate the object: byte 4095 written earlier is still
    // visible.
    uint64_t h3 = qxdll_RtCreateSharedMemory(2, 16, u"ZYRA_T_Region", &a3);
    ASSERT_NE(h3, 0u);
    EXPECT_EQ(static_cast<uint8_t*>(a3)[4095], 0x17);
    void* a4 = nullptr;
    uint64_t h4 = qxdll_RtCreateSharedMemory(2, 8192, u"ZYRA_T_Region", &a4);
    ASSERT_NE(h4, 0u);
    ASSERT_EQ(stat(("/dev/shm/ZYRA_T_Region@" + ns_).c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 8192);
    EXPECT_EQ(static_cast<uint8_t*>(a4)[100], 0x42);

    // Read-only access maps what others write.
    void* ro = nullptr;
    uint64_t h5 = qxdll_RtOpenSharedMemory(1, u"ZYRA_T_Region", &ro);
    ASSERT_NE(h5, 0u);
    static_cast<uint8_t*>(a1)[7] = 0x99;
    // The volatile read makes the compiler reload the byte through the read-only mapping.
    EXPECT_EQ(static_cast<volatile uint8_t*>(ro)[7], 0x99);

    for (uint64_t h : {h1, h2, h3, h4, h5}) EXPECT_EQ(qxdll_RtCloseHandle(h), 0);
    // Each handle closes only once; a closed, zero or never-issued handle gives 318.
    for (uint64_t h : {h1, h5, uint64_t{0}, uint64_t{12345}}) EXPECT_EQ(qxdll_RtCloseHandle(h), 318);
    // Five handles were opened and closed, yet one named object remains until removeShmOf.
    EXPECT_EQ(shmObjectsOf(ns_).size(), 1u);  // regions outlive their handles
}

TEST_F(RtObjects, RefusesNamesAndArgumentsThatCannotBeObjects) {
    // 200 characters are the longest name accepted (used below); one more is refused.
    const std::u16string tooLong(201, u'a');
    const std::u16string longest(200, u'a');
    const char16_t* badNames[] = {nullptr,          u"",        u"a/b",       u"a@b",
                                  u"ZYRAEngine",    u"tab\tx",  u"caf\u00e9", tooLong.c_str(),
                                  u"bad\xD800pair"};
    for (const char16_t* name : badNames) {
        void* address = nullptr;
        EXPECT_EQ(qxdll_RtCreateSharedMemory(2, 64, name, &address), 0u);
        EXPECT_EQ(qxdll_RtOpenSharedMemory(2, name, &address), 0u);
        EXPECT_EQ(qxdll_RtOpenMutex(name), 0u);
        // A refused call leaves the caller's address untouched.
        EXPECT_EQ(address, nullptr);
    }
    EXPECT_TRUE(shmObjectsOf(ns_).empty());

    void* address = nullptr;
    EXPECT_EQ(qxdll_RtCreateSharedMemory(2, 0, u"Zero", &address), 0u);
    EXPECT_EQ(qxdll_RtCreateSharedMemory(2, 64, u"NoAddress", nullptr), 0u);
    EXPECT_EQ(qxdll_RtOpenSharedMemory(2, u"Absent", &address), 0u);
    uint64_t h = qxdll_RtCreateSharedMemory(2, 64, longest.c_str(), &address);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(qxdll_RtOpenSharedMemory(3, longest.c_str(), &address), 0u);  // no such access
    // The handle of a region passed to mutex calls is refused with 318.
    EXPECT_EQ(qxdll_RtWaitForSingleObject(h, 0), 318);  // not a mutex
    EXPECT_EQ(qxdll_RtReleaseMutex(h), 318);
    EXPECT_EQ(qxdll_RtCloseHandle(h), 0);

    // A bad namespace makes even a valid name fail, for regions and mutexes alike.
    ScopedNamespace broken("bad/namespace");
    EXPECT_EQ(qxdll_RtCreateSharedMemory(2, 64, u"Fine", &address), 0u);
    EXPECT_EQ(qxdll_RtOpenMutex(u"Fine"), 0u);
}

TEST_F(RtObjects, MutexIsRecursiveAndOnlyItsOwnerReleasesIt) {
    uint64_t m = qxdll_RtOpenMutex(u"ZYRA_T_Mutex");
    ASSERT_NE(m, 0u);
    uint64_t same = qxdll_RtOpenMutex(u"ZYRA_T_Mutex");
    ASSERT_NE(same, 0u);
    EXPECT_EQ(qxdll_RtWaitForSingleObject(m, 0), 0);
    // Recursive: the second acquire from the same thread succeeds, even through a different
    // handle, and needs its own release.
    EXPECT_EQ(qxdll_RtWaitForSingleObject(same, 0), 0);  // same thread, again
    EXPECT_EQ(qxdll_RtReleaseMutex(m), 0);
    EXPECT_EQ(qxdll_RtReleaseMutex(m), 0);
    EXPECT_EQ(qxdll_RtReleaseMutex(m), 326);  // not held any more

    // Another process contends for it.
    int toChild[2], toParent[2];
    // Pipes order the steps: the child first times out while the parent holds the mutex, and only
    // after the parent has released it does the child wait again.
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    // Taken before fork, so the child's 20 ms wait finds it held by another process.
    ASSERT_EQ(qxdll_RtWaitForSingleObject(m, 0), 0);
    pid_t child = spawn([&] {
        uint64_t cm = qxdll_RtOpenMutex(u"ZYRA_T_Mutex");
        int r1 = qxdll_RtWaitForSingleObject(cm, 20);   // held by the parent
        char c = 'x';
        if (write(toParent[1], &c, 1) != 1) return 9;
        if (read(toChild[0], &c, 1) != 1) return 9;
        int r2 = qxdll_RtWaitForSingleObject(cm, 10000);  // released meanwhile
        int r3 = qxdll_RtReleaseMutex(cm);
        // Each failed step sets its own bit, e.g. an exit status of 3 means the first two results
        // were wrong.
        return (r1 == 258 ? 0 : 1) | (r2 == 0 ? 0 : 2) | (r3 == 0 ? 0 : 4);
    });
    char c;
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    EXPECT_EQ(qxdll_RtReleaseMutex(m), 0);
    ASSERT_EQ(write(toChild[1], &c, 1), 1);
    EXPECT_EQ(reap(child), 0);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
    EXPECT_EQ(qxdll_RtCloseHandle(same), 0);
    EXPECT_EQ(qxdll_RtCloseHandle(m), 0);
}

TEST_F(RtObjects, AHolderThatDiesDoesNotWedgeTheOthers) {
    uint64_t m = qxdll_RtOpenMutex(u"ZYRA_T_Orphaned");
    ASSERT_NE(m, 0u);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = spawn([&] {
        uint64_t cm = qxdll_RtOpenMutex(u"ZYRA_T_Orphaned");
        if (qxdll_RtWaitForSingleObject(cm, 1000) != 0) return 1;
        char c = 'x';
        if (write(ready[1], &c, 1) != 1) return 2;
        pause();  // killed while holding it
        return 3;
    });
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // While the child lives and holds it, the parent's wait times out.
    EXPECT_EQ(qxdll_RtWaitForSingleObject(m, 30), 258);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // After the holder has died, the wait acquires it instead of blocking for ever.
    EXPECT_EQ(qxdll_RtWaitForSingleObject(m, 10000), 0);
    EXPECT_EQ(qxdll_RtReleaseMutex(m), 0);
    // After the recovery, acquiring and releasing it works as before.
    EXPECT_EQ(qxdll_RtWaitForSingleObject(m, 0), 0);  // and it stays usable
    EXPECT_EQ(qxdll_RtReleaseMutex(m), 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(qxdll_RtCloseHandle(m), 0);
}

TEST_F(RtObjects, AnOpenerKilledWhileInitialisingTheMutexLeavesNoDeadName) {
    // The block as a client leaves it when it is killed right after claiming
    // the initialisation: initState holds its pid, nothing else is written.
    pid_t gone = spawn([] { return 0; });
    ASSERT_EQ(reap(gone), 0);
    void* address = nullptr;
    // A region with the mutex's name and the size of its block is exactly what RtOpenMutex opens,
    // so writing into it stages a half-initialised mutex.
    uint64_t region = qxdll_RtCreateSharedMemory(2, sizeof(transport::NamedMutexBlock),
                                                 u"ZYRA_T_HalfMade", &address);
    ASSERT_NE(region, 0u);
    static_cast<transport::NamedMutexBlock*>(address)->initState.store(
        static_cast<uint32_t>(gone));
    // The opener must see that the claimer's pid is dead and finish the initialisation itself.
    uint64_t m = qxdll_RtOpenMutex(u"ZYRA_T_HalfMade");
    ASSERT_NE(m, 0u);
    EXPECT_EQ(qxdll_RtWaitForSingleObject(m, 0), 0);
    EXPECT_EQ(qxdll_RtReleaseMutex(m), 0);
    uint64_t again = qxdll_RtOpenMutex(u"ZYRA_T_HalfMade");  // ready for everyone now
    EXPECT_NE(again, 0u);
    EXPECT_EQ(qxdll_RtCloseHandle(again), 0);
    EXPECT_EQ(qxdll_RtCloseHandle(m), 0);
    EXPECT_EQ(qxdll_RtCloseHandle(region), 0);
}

TEST_F(RtObjects, MutexOpenedByManyProcessesAtOnceIsInitialisedOnce) {
    constexpr int kChildren = 6, kRounds = 200;
    void* counterAddress = nullptr;
    uint64_t region = qxdll_RtCreateSharedMemory(2, 64, u"ZYRA_T_Counter", &counterAddress);
    ASSERT_NE(region, 0u);
    // Volatile so that the final read below goes to the shared memory the children wrote.
    auto* counter = static_cast<volatile uint64_t*>(counterAddress);
    std::vector<pid_t> children;
    for (int i = 0; i < kChildren; ++i) {
        // The lambda captures nothing; kRounds is constexpr and can be used without a capture.
        children.push_back(spawn([] {
            uint64_t cm = qxdll_RtOpenMutex(u"ZYRA_T_Race");
            void* a = nullptr;
            uint64_t r = qxdll_RtOpenSharedMemory(2, u"ZYRA_T_Counter", &a);
            if (!cm || !r) return 1;
            auto* n = static_cast<volatile uint64_t*>(a);
            for (int k = 0; k < kRounds; ++k) {
                if (qxdll_RtWaitForSingleObject(cm, 10000) != 0) return 2;
                uint64_t v = *n;
                // Yielding between the read and the write widens the race window, so a mutex that
                // fails to exclude, or is initialised twice, loses increments.
                sched_yield();
                *n = v + 1;
                if (qxdll_RtReleaseMutex(cm) != 0) return 3;
            }
            return 0;
        }));
    }
    for (pid_t child : children) EXPECT_EQ(reap(child), 0);
    // 6 children times 200 rounds: the counter reaches 1200 only if no increment was lost.
    EXPECT_EQ(*counter, uint64_t{kChildren} * kRounds);
    EXPECT_EQ(qxdll_RtCloseHandle(region), 0);
}

}  // namespace
}  // namespace zyra::test

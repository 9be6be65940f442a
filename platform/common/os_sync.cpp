// Clocks, futexes and robust mutexes.
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif
#include <errno.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "os.h"

namespace zyra::os {

// Reads CLOCK_MONOTONIC, which is unaffected by wall-clock changes, and folds seconds and
// nanoseconds into one count: 3 s and 250 ns give 3000000250.
uint64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// Same conversion on CLOCK_MONOTONIC_COARSE, which is cheaper to read but only as fine as the
// kernel tick, so it suits timestamps and not short intervals.
uint64_t coarseMonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// timeoutNs is relative to the call, as FUTEX_WAIT expects, and is split into seconds and
// nanoseconds. The syscall's result is dropped, so a return may be a wake, a timeout, a signal, or
// a word that no longer held expected; callers must reload the word and decide for themselves.
void futexWait(std::atomic<uint32_t>* word, uint32_t expected, uint64_t timeoutNs) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(timeoutNs / 1000000000ull);
    ts.tv_nsec = static_cast<long>(timeoutNs % 1000000000ull);
    // Not FUTEX_PRIVATE: the word may live in memory shared with another process.
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT, expected, &ts, nullptr, 0);
}

// Wakes up to count sleepers on word; like futexWait it uses the shared (non-private) form, so
// both calls must agree for waits and wakes to meet.
void futexWake(std::atomic<uint32_t>* word, int count) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE, count, nullptr, nullptr, 0);
}

// The attributes are chained with && so the first failure stops the rest, including
// pthread_mutex_init; attr is destroyed on every path once it was initialised.
bool initSharedMutex(pthread_mutex_t* m, bool recursive) {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) return false;
    bool ok = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0 &&
              pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
              pthread_mutexattr_settype(
                  &attr, recursive ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_NORMAL) == 0 &&
              pthread_mutex_init(m, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    return ok;
}

// A negative timeoutMs waits without limit; otherwise the limit becomes an absolute deadline on
// CLOCK_MONOTONIC for pthread_mutex_clocklock.
LockResult lockSharedMutex(pthread_mutex_t* m, int64_t timeoutMs) {
    int rc;
    if (timeoutMs < 0) {
        rc = pthread_mutex_lock(m);
    } else {
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += static_cast<time_t>(timeoutMs / 1000);
        deadline.tv_nsec += static_cast<long>((timeoutMs % 1000) * 1000000);
        // Carry the nanosecond overflow: 1500 ms from a clock at 700000000 ns adds 1 s and then
        // 500000000 ns, giving 1200000000 ns, which becomes one more second and 200000000 ns.
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
#if defined(__SANITIZE_THREAD__)
        // ThreadSanitizer does not see this call: tell it what it does.
        __tsan_mutex_pre_lock(m, __tsan_mutex_try_lock);
        rc = pthread_mutex_clocklock(m, CLOCK_MONOTONIC, &deadline);
        __tsan_mutex_post_lock(
            m, rc == 0 || rc == EOWNERDEAD ? __tsan_mutex_try_lock
                                           : __tsan_mutex_try_lock | __tsan_mutex_try_lock_failed,
            0);
#else
        rc = pthread_mutex_clocklock(m, CLOCK_MONOTONIC, &deadline);
#endif
    }
    switch (rc) {
        case 0:
            return LockResult::Locked;
        // With a robust mutex, pthread_mutex_consistent is needed before the next unlock;
        // otherwise the mutex becomes unrecoverable and every later lock fails.
        case EOWNERDEAD:
            // We hold it now; whatever the dead owner guarded is the caller's to check.
            pthread_mutex_consistent(m);
            return LockResult::OwnerDied;
        case ETIMEDOUT:
            return LockResult::TimedOut;
        // Any other code, for example ENOTRECOVERABLE or EINVAL, means the lock is not held.
        default:
            return LockResult::Failed;
    }
}

}  // namespace zyra::os

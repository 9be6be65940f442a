/*
 * Provides a sliced sleep for polling waits and a version line appended to a marker file. The
 * sleep checks the native layer's interrupt request before each slice of at most 20 ms, unless a
 * test hook replaces it. The marker path and the sleep hook are process-wide state.
 * AppendVersionLine copies the path under the mutex, then opens and writes the file without
 * holding the lock.
 */
#include "Platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "qxdll.h"

namespace zyraApi::platform {

namespace {
std::mutex gMarkerMutex;
// Loaded with acquire in SleepMs and stored with release in SetSleepHookForTesting, so a hook set
// on one thread is seen by a sleeping thread without a lock.
std::atomic<SleepHook> gSleepHook{nullptr};
// A function-local static is built on first use, so no other file's static initializer can see it
// unconstructed.
std::string& MarkerPath() {
    static std::string path = "/ZYRALibVer.txt";
    return path;
}
}  // namespace

bool SleepMs(uint32_t ms) {
    // A hook takes the whole sleep: no interrupt check, always true.
    if (SleepHook hook = gSleepHook.load(std::memory_order_acquire)) {
        hook(ms);
        return true;
    }
    constexpr uint32_t kSliceMs = 20;
    // For 50 ms: two 20 ms slices through the recursive call, then 10 ms below. The interrupt is
    // polled before each slice and before the last part, so it ends a wait within about 20 ms.
    while (ms > kSliceMs) {
        if (qxdll_InterruptRequested()) return false;
        SleepMs(kSliceMs);
        ms -= kSliceMs;
    }
    if (qxdll_InterruptRequested()) return false;
    // An absolute monotonic deadline keeps the EINTR retries from lengthening the sleep and
    // ignores wall-clock changes. Example: tv_nsec 999000000 plus 5 ms gives 1004000000, which
    // carries to one more second and 4000000 ns.
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    // clock_nanosleep returns the error number itself rather than setting errno. Any error other
    // than EINTR ends the sleep and still returns true.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
    return true;
}

void SetSleepHookForTesting(SleepHook hook) { gSleepHook.store(hook, std::memory_order_release); }

void AppendVersionLine(const char* prefix) {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(gMarkerMutex);
        // The copy lets the file work run unlocked while a concurrent SetVersionMarkerPath cannot
        // change the string in use.
        path = MarkerPath();
    }
    // No O_CREAT: the line is written only where someone asked for it by
    // creating the file. O_NOFOLLOW: never write through a link.
    // O_NONBLOCK and the regular-file test: a FIFO put there must not hang us.
    int fd = open(path.c_str(),
                  O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return;
    }
    char line[96];
    int n = std::snprintf(line, sizeof line, "%s: v%d.%d.%d.%d\n", prefix, 3, 6, 0, 0);
    if (n > 0) {
        // A short or failed write is ignored like every other failure here.
        ssize_t ignored = write(fd, line, static_cast<size_t>(n));
        (void)ignored;
    }
    close(fd);
}

void SetVersionMarkerPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(gMarkerMutex);
    MarkerPath() = path;
}

std::string VersionMarkerPath() {
    std::lock_guard<std::mutex> lock(gMarkerMutex);
    return MarkerPath();
}

}  // namespace zyraApi::platform

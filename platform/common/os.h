/*
 * The thin OS layer of the platform: shared memory objects, futexes, clocks,
 * process identity and spawning, process-shared robust mutexes.
 *
 * Everything else of the device library and the engine goes through here for
 * these services, so the transport code reads as protocol, not as syscalls.
 */
#ifndef ZYRA_PLATFORM_COMMON_OS_H
#define ZYRA_PLATFORM_COMMON_OS_H

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zyra::os {

static_assert(std::atomic<uint32_t>::is_always_lock_free, "futex words must be lock-free");
static_assert(sizeof(std::atomic<uint32_t>) == 4, "futex words must be 32-bit");

/* ---- clocks ------------------------------------------------------------ */

/* CLOCK_MONOTONIC [ns]. */
uint64_t monotonicNs();
/* The monotonic clock at tick resolution (a few ms), much cheaper: for caches. */
uint64_t coarseMonotonicNs();

/* One pause of a spin loop (a CPU relax hint). */
inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield" ::: "memory");
#else
    std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
}

/* ---- futexes on words in memory shared between processes ----------------- */

/* Sleeps while *word == expected, at most timeoutNs [ns]; may return early
 * (spuriously, on a signal or a wake). The caller re-checks its condition. */
void futexWait(std::atomic<uint32_t>* word, uint32_t expected, uint64_t timeoutNs);
/* Wakes up to count sleepers of word. */
void futexWake(std::atomic<uint32_t>* word, int count = 0x7fffffff);

/* ---- shared memory objects --------------------------------------------- */

/* One mapping of a POSIX shared memory object. Objects are created owner-only
 * (mode 0600). Move-only; the destructor unmaps (it never unlinks). */
class SharedMemory {
public:
    enum class Mode {
        CreateExclusive,  // fails (EEXIST) when the object exists
        CreateOrOpen,     // an existing object is grown to size when smaller
        OpenExisting,     // size 0: map the whole object; else it must hold size bytes
    };

    SharedMemory() = default;
    SharedMemory(SharedMemory&& other) noexcept;
    SharedMemory& operator=(SharedMemory&& other) noexcept;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;
    ~SharedMemory();

    /* name: "/x" object name; size [bytes]; writable: map read-write, else read-only
     * (create modes always map read-write). On failure the result is invalid and
     * *error (may be null) holds the errno. */
    static SharedMemory open(const std::string& name, Mode mode, size_t size, bool writable,
                             int* error);
    static bool unlink(const std::string& name);
    static bool exists(const std::string& name);
    /* Unlinks every object of this user whose name ends with suffix; returns
     * how many. */
    static size_t unlinkAllEndingWith(const std::string& suffix);

    bool valid() const { return data_ != nullptr; }
    void* data() const { return data_; }
    /* Mapped size [bytes]. */
    size_t size() const { return size_; }
    /* True when this open created the object. */
    bool created() const { return created_; }
    void reset();

private:
    void* data_ = nullptr;
    size_t size_ = 0;
    bool created_ = false;
};

/* ---- processes --------------------------------------------------------- */

/* A process, told apart from a later one that reuses its pid by its start
 * time (/proc/<pid>/stat field 22, [clock ticks since boot]). */
struct ProcessIdentity {
    int32_t pid = 0;
    uint64_t startTime = 0;
};

struct ProcStat {
    char state = '?';          // R, S, D, Z, X, ...
    uint64_t startTime = 0;    // [clock ticks since boot]
    uint64_t cpuTicks = 0;     // utime + stime [clock ticks]
};

/* Reads /proc/<pid>/stat. False when the process does not exist. */
bool readProcStat(int32_t pid, ProcStat* out);
/* This process (re-read after a fork). */
ProcessIdentity selfIdentity();
/* True while the process exists, is not a zombie, and started at startTime. */
bool processAlive(const ProcessIdentity& who);
/* Clock ticks per second of /proc times. */
long clockTicksPerSecond();

/* Starts path with args (argv[1..]) as a detached process: a new session,
 * re-parented away from the caller (it never becomes the caller's zombie),
 * stdin from /dev/null, stdout and stderr into the file outputPath (created
 * 0600 or emptied; never followed through a symbolic link; /dev/null when it
 * is empty or cannot be opened), other descriptors not inherited: the program
 * holds none of the caller's streams or pipes. cpuMask: bit n = CPU n; 0
 * leaves the affinity alone; bits beyond the machine's CPUs are ignored; a
 * mask with no usable CPU fails. Returns 0, or an errno with a message in
 * *error. Returns once the program is executing (or failed). */
int spawnDetached(const std::string& path, const std::vector<std::string>& args,
                  uint64_t cpuMask, const std::string& outputPath, std::string* error);

/* The folder for this user's state files: $XDG_STATE_HOME, else
 * $HOME/.local/state, else the home folder of the password database; created
 * (0700) with the subfolder sub when missing. Empty when none can be had. */
std::string userStateDir(const std::string& sub);

/* ---- process-shared robust mutexes ------------------------------------- */

/* Initialises m in shared memory: process-shared, robust, optionally recursive. */
bool initSharedMutex(pthread_mutex_t* m, bool recursive);

enum class LockResult {
    Locked,      // held now
    OwnerDied,   // held now; the previous owner died holding it, state made consistent
    TimedOut,
    Failed,      // not recoverable or another error
};
/* Takes m within timeoutMs [ms]; a negative timeout waits without limit. */
LockResult lockSharedMutex(pthread_mutex_t* m, int64_t timeoutMs);

}  // namespace zyra::os

#endif

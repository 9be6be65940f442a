// Process identity (/proc), detached spawning, the user's state folder.
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "os.h"

namespace zyra::os {

bool readProcStat(int32_t pid, ProcStat* out) {
    if (pid <= 0) return false;
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[1024];
    ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return false;
    buf[n] = '\0';
    // "pid (comm) S ppid ...": comm may hold spaces and parentheses, so the
    // fields are counted from the last ')'.
    char* p = std::strrchr(buf, ')');
    if (!p || p[1] != ' ') return false;
    p += 2;
    ProcStat st;
    st.state = *p;
    // p is at field 3 (state); walk to fields 14, 15 (utime, stime) and 22 (starttime).
    uint64_t utime = 0, stime = 0;
    int field = 3;
    while (*p && field < 22) {
        while (*p && *p != ' ') ++p;
        if (*p != ' ') return false;
        ++p;
        ++field;
        if (field == 14) utime = std::strtoull(p, nullptr, 10);
        if (field == 15) stime = std::strtoull(p, nullptr, 10);
    }
    if (field != 22) return false;
    st.startTime = std::strtoull(p, nullptr, 10);
    st.cpuTicks = utime + stime;
    *out = st;
    return true;
}

ProcessIdentity selfIdentity() {
    static std::mutex mu;
    static ProcessIdentity cached;
    std::lock_guard<std::mutex> lock(mu);
    int32_t pid = static_cast<int32_t>(getpid());
    if (cached.pid != pid) {  // first call, or we are a forked child
        ProcStat st;
        cached.pid = pid;
        cached.startTime = readProcStat(pid, &st) ? st.startTime : 0;
    }
    return cached;
}

bool processAlive(const ProcessIdentity& who) {
    ProcStat st;
    if (!readProcStat(who.pid, &st)) return false;
    if (st.state == 'Z' || st.state == 'X' || st.state == 'x') return false;
    return st.startTime == who.startTime;
}

long clockTicksPerSecond() {
    long t = sysconf(_SC_CLK_TCK);
    return t > 0 ? t : 100;
}

namespace {

// What the grandchild reports through the pipe when it cannot run the program.
struct SpawnFailure {
    int stage;  // 1 fork, 2 affinity, 3 exec
    int err;
};

[[noreturn]] void failChild(int fd, int stage) {
    SpawnFailure f{stage, errno};
    ssize_t ignored = ::write(fd, &f, sizeof f);
    (void)ignored;
    _exit(127);
}

}  // namespace

std::string userStateDir(const std::string& sub) {
    std::string base;
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        std::string homeDir = home && home[0] == '/' ? home : "";
        if (homeDir.empty()) {
            struct passwd entry;
            struct passwd* found = nullptr;
            char buf[4096];
            if (getpwuid_r(getuid(), &entry, buf, sizeof buf, &found) == 0 && found &&
                found->pw_dir && found->pw_dir[0] == '/')
                homeDir = found->pw_dir;
        }
        if (homeDir.empty()) return {};
        base = homeDir + "/.local/state";
    }
    std::string dir = base + "/" + sub;
    // Each missing folder on the way is made for the owner only.
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        std::string prefix = dir.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return {};
        if (slash == std::string::npos) break;
    }
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return dir;
}

int spawnDetached(const std::string& path, const std::vector<std::string>& args,
                  uint64_t cpuMask, const std::string& outputPath, std::string* error) {
    // Everything the children need is prepared here: between fork and exec
    // only async-signal-safe calls are made.
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (cpuMask != 0) {
        long configured = sysconf(_SC_NPROCESSORS_CONF);
        for (int cpu = 0; cpu < 64 && cpu < configured && cpu < CPU_SETSIZE; ++cpu) {
            if (cpuMask & (1ull << cpu)) CPU_SET(cpu, &cpus);
        }
        if (CPU_COUNT(&cpus) == 0) {
            if (error) *error = "the processor mask selects no processor of this machine";
            return EINVAL;
        }
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int pipeFd[2];
    if (pipe2(pipeFd, O_CLOEXEC) != 0) {
        int e = errno;
        if (error) *error = std::string("pipe: ") + std::strerror(e);
        return e;
    }

    pid_t child = fork();
    if (child < 0) {
        int e = errno;
        ::close(pipeFd[0]);
        ::close(pipeFd[1]);
        if (error) *error = std::string("fork: ") + std::strerror(e);
        return e;
    }
    if (child == 0) {
        ::close(pipeFd[0]);
        setsid();
        pid_t grandchild = fork();
        if (grandchild < 0) failChild(pipeFd[1], 1);
        if (grandchild > 0) _exit(0);  // the program is re-parented away from the caller
        if (cpuMask != 0 && sched_setaffinity(0, sizeof cpus, &cpus) != 0) failChild(pipeFd[1], 2);
        int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0) {
            dup2(devNull, 0);
            if (devNull != 0) ::close(devNull);
        }
        // The caller's stdout and stderr (a terminal, or a pipe that a reader
        // waits on until every writer has closed it) are never kept.
        int output = -1;
        if (!outputPath.empty())
            output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
        if (output < 0) output = ::open("/dev/null", O_WRONLY);
        if (output >= 0) {
            dup2(output, 1);
            dup2(output, 2);
            if (output > 2) ::close(output);
        } else {
            ::close(1);
            ::close(2);
        }
        close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);  // no descriptor of the caller leaks in
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        execv(path.c_str(), argv.data());
        failChild(pipeFd[1], 3);
    }

    ::close(pipeFd[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    SpawnFailure failure{};
    ssize_t n;
    do {
        n = ::read(pipeFd[0], &failure, sizeof failure);
    } while (n < 0 && errno == EINTR);
    ::close(pipeFd[0]);
    if (n == 0) return 0;  // the write end closed on a successful exec
    if (n != static_cast<ssize_t>(sizeof failure)) {
        if (error) *error = "the start of the program failed";
        return EIO;
    }
    static const char* const kStage[] = {"?", "fork", "sched_setaffinity", "exec"};
    if (error) {
        *error = std::string(kStage[failure.stage >= 1 && failure.stage <= 3 ? failure.stage : 0]) +
                 ": " + std::strerror(failure.err);
    }
    return failure.err ? failure.err : EIO;
}

}  // namespace zyra::os

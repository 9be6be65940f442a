// ZYRAApi: record the list of installed updates and compare it later.
//
// The list is what the system's package manager reports (dpkg-query -W), run
// directly (no shell) with its output sent to a file in <root>/kestavo/zyra.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Platform.h"
#include "zyraApi/ZYRAApi.h"

extern char** environ;

namespace zyraApi {

namespace platform {
namespace {
std::mutex gUpdatesMutex;
std::string& Root() {
    static std::string root = "/var/lib";
    return root;
}
std::vector<std::string>& Command() {
    static std::vector<std::string> argv = {"dpkg-query", "-W"};
    return argv;
}
}  // namespace

void SetUpdatesRoot(const std::string& root) {
    std::lock_guard<std::mutex> lock(gUpdatesMutex);
    Root() = root;
}
std::string UpdatesRoot() {
    std::lock_guard<std::mutex> lock(gUpdatesMutex);
    return Root();
}
void SetUpdatesListCommand(const std::vector<std::string>& argv) {
    std::lock_guard<std::mutex> lock(gUpdatesMutex);
    Command() = argv;
}
std::vector<std::string> UpdatesListCommand() {
    std::lock_guard<std::mutex> lock(gUpdatesMutex);
    return Command();
}
}  // namespace platform

namespace {

constexpr size_t kPathLimit = 520;    // characters of a folder or file path
constexpr size_t kLineChars = 1024;   // a line is compared in pieces of 1 023

const char kRecordFile[] = "InstalledWindowsUpdates.dat";
const char kCurrentFile[] = "CurrentInstalledWindowsUpdates.tmp";

// Creates <root>/kestavo and <root>/kestavo/zyra; fills folder.
int32_t MakeFolders(std::string* folder) {
    std::string parent = platform::UpdatesRoot() + "/kestavo";
    *folder = parent + "/zyra";
    if (folder->size() >= kPathLimit) return ErrorCode::FileOperationFailed;
    for (const std::string& dir : {parent, *folder}) {
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return ErrorCode::FileOperationFailed;
    }
    return 0;
}

// Runs the listing command with its output in `file`. 0, 1584 on time-out
// (the command is killed and collected), 1562 for any other failure, a
// command that ends with a non-zero status included: an empty or partial
// list must never pass for the installed updates.
int32_t RunListing(const std::string& file, uint32_t waitTimeMs) {
    std::vector<std::string> command = platform::UpdatesListCommand();
    if (command.empty()) return ErrorCode::FileOperationFailed;
    std::vector<char*> argv;
    for (auto& arg : command) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return ErrorCode::FileOperationFailed;

    int status = 0;
    if (waitTimeMs == 0) {
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) return ErrorCode::FileOperationFailed;
        }
    } else {
        uint32_t waited = 0;
        for (;;) {
            pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) break;
            if (done < 0 && errno != EINTR) return ErrorCode::FileOperationFailed;
            if (waited >= waitTimeMs) {
                kill(pid, SIGKILL);
                int ignored;
                while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
                }
                return ErrorCode::UpdatesListTimeout;
            }
            platform::SleepMs(10);
            waited += 10;
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return ErrorCode::FileOperationFailed;
    return 0;
}

bool ReadLine(std::FILE* file, char* line) { return std::fgets(line, kLineChars, file) != nullptr; }

}  // namespace

int32_t ZYRAApi::RecordWindowsUpdates(uint32_t waitTimeMs) {
    std::string folder;
    if (int32_t result = MakeFolders(&folder)) return result;
    return RunListing(folder + "/" + kRecordFile, waitTimeMs);
}

int32_t ZYRAApi::CompareWindowsUpdates(uint32_t waitTimeMs) {
    std::string folder;
    if (int32_t result = MakeFolders(&folder)) return result;
    std::string current = folder + "/" + kCurrentFile;
    int32_t result = RunListing(current, waitTimeMs);
    std::FILE* recorded = nullptr;
    std::FILE* listed = nullptr;
    if (result == 0) {
        recorded = std::fopen((folder + "/" + kRecordFile).c_str(), "r");
        if (!recorded) result = ErrorCode::UpdatesListUninitialized;
    }
    if (result == 0) {
        listed = std::fopen(current.c_str(), "r");
        if (!listed) result = ErrorCode::FileOperationFailed;
    }
    if (result == 0) {
        char a[kLineChars], b[kLineChars];
        while (ReadLine(recorded, a)) {
            if (!ReadLine(listed, b) || std::strcmp(a, b) != 0) {
                result = ErrorCode::UpdatesListDoesNotMatchInstalledUpdates;
                break;
            }
        }
        if (result == 0 && ReadLine(listed, b))
            result = ErrorCode::UpdatesListDoesNotMatchInstalledUpdates;
    }
    if (recorded) std::fclose(recorded);
    if (listed) std::fclose(listed);
    std::remove(current.c_str());
    return result;
}

}  // namespace zyraApi

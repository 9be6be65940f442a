// Helpers shared by the platform tests: namespaces, shm listing, bounded polls.
#ifndef ZYRA_TESTS_PLATFORM_TEST_SUPPORT_H
#define ZYRA_TESTS_PLATFORM_TEST_SUPPORT_H

#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zyra::test {

constexpr char16_t kEngine[] = u"ZYRAEngine";

/* A namespace no other test (or test run) uses. */
inline std::string uniqueNamespace(const char* tag) {
    static int counter = 0;
    return std::string("t") + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

/* Points ZYRA_ENGINE_NAMESPACE at ns for the life of the object. */
class ScopedNamespace {
public:
    explicit ScopedNamespace(const std::string& ns) {
        const char* old = std::getenv("ZYRA_ENGINE_NAMESPACE");
        had_ = old != nullptr;
        if (old) old_ = old;
        setenv("ZYRA_ENGINE_NAMESPACE", ns.c_str(), 1);
    }
    ~ScopedNamespace() {
        if (had_) {
            setenv("ZYRA_ENGINE_NAMESPACE", old_.c_str(), 1);
        } else {
            unsetenv("ZYRA_ENGINE_NAMESPACE");
        }
    }
    ScopedNamespace(const ScopedNamespace&) = delete;
    ScopedNamespace& operator=(const ScopedNamespace&) = delete;

private:
    bool had_ = false;
    std::string old_;
};

/* Shared memory objects of namespace ns ("NAME@ns", "NAME@ns:..."). */
inline std::vector<std::string> shmObjectsOf(const std::string& ns) {
    std::vector<std::string> found;
    DIR* dir = opendir("/dev/shm");
    if (!dir) return found;
    const std::string tail = "@" + ns;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        size_t at = name.rfind(tail);
        if (at == std::string::npos) continue;
        size_t end = at + tail.size();
        if (end == name.size() || name[end] == ':') found.push_back(name);
    }
    closedir(dir);
    return found;
}

/* Unlinks what shmObjectsOf(ns) finds; returns how many. */
inline size_t removeShmOf(const std::string& ns) {
    std::vector<std::string> names = shmObjectsOf(ns);
    for (const std::string& n : names) shm_unlink(("/" + n).c_str());
    return names.size();
}

/* Polls until done() or timeoutMs [ms] passed; returns done(). A bound, not
 * a measurement: tests never assert on how long something took. */
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace zyra::test

#endif

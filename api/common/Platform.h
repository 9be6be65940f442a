// The few operating-system services the client uses itself.
#ifndef ZYRA_API_COMMON_PLATFORM_H
#define ZYRA_API_COMMON_PLATFORM_H

#include <cstdint>
#include <string>
#include <vector>

namespace zyraApi::platform {

// Sleeps the calling thread for ms milliseconds on the monotonic clock, in
// slices of at most 20 ms; false when the thread's interrupt check
// (qxdll_SetInterruptCheck) ended the sleep early.
bool SleepMs(uint32_t ms);

// Tests only: while a hook is set, SleepMs calls it instead of sleeping, so a
// test counts the polls of a wait instead of taking them; null restores the
// real sleep. Hidden: only what links the native layer statically (the C++
// tests) reaches it; the extension module does not export it.
using SleepHook = void (*)(uint32_t ms);
__attribute__((visibility("hidden"))) void SetSleepHookForTesting(SleepHook hook);

// Appends "<prefix>: v3.6.0.0\n" to the version-marker file when it exists.
// The file is never created and never followed through a symbolic link;
// every failure is ignored.
void AppendVersionLine(const char* prefix);

// The marker file ("/ZYRALibVer.txt"); tests point it elsewhere.
void SetVersionMarkerPath(const std::string& path);
std::string VersionMarkerPath();

}  // namespace zyraApi::platform

#endif

namespace zyraApi::platform {

// The installed-updates record lives in <root>/kestavo/zyra (root: /var/lib).
void SetUpdatesRoot(const std::string& root);
std::string UpdatesRoot();
// The command that lists the installed updates on its standard output
// (dpkg-query -W); tests give another.
void SetUpdatesListCommand(const std::vector<std::string>& argv);
std::vector<std::string> UpdatesListCommand();

}  // namespace zyraApi::platform

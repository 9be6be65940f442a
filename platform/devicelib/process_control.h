/*
 * The engine process seen from a client: start it, ask whether it runs,
 * control handles and the shutdown request.
 */
#ifndef ZYRA_PLATFORM_DEVICELIB_PROCESS_CONTROL_H
#define ZYRA_PLATFORM_DEVICELIB_PROCESS_CONTROL_H

#include <cstdint>

namespace zyra::devicelib {

/* 0 started (not yet ready), 258 one runs already, 256 cannot start,
 * 257 no path, 263 not the engine's name or an invalid namespace. */
int32_t startProcess(const char16_t* path, uint64_t processorMask, const char16_t* name);
int32_t isQxLibRunning(const char16_t* name);
int32_t isProcessRunning(const char16_t* name);
int32_t openCtrlChannel(uint64_t* control, const char16_t* name);
int32_t shutdown(uint64_t* control);

}  // namespace zyra::devicelib

#endif

/*
 * Named shared memory regions and named mutexes (the Rt functions).
 *
 * Both live as shared memory objects /NAME@NS of the current namespace.
 * Regions persist after the last close (like files; the engine unlinks those
 * it created). A mutex object holds an init-state word and a robust,
 * process-shared, recursive pthread mutex: a holder that dies never wedges
 * the others. Handles are entries of a process-local table.
 */
#ifndef ZYRA_PLATFORM_DEVICELIB_RT_OBJECTS_H
#define ZYRA_PLATFORM_DEVICELIB_RT_OBJECTS_H

#include <cstdint>

namespace zyra::devicelib {

constexpr uint32_t kRtAccessRead = 1;
constexpr uint32_t kRtAccessReadWrite = 2;
constexpr uint32_t kRtWaitForever = 0xFFFFFFFFu;  // timeout of RtWaitForSingleObject

/* Handles: non-zero, or 0 on failure. size [bytes]. */
uint64_t rtCreateSharedMemory(uint32_t access, uint32_t size, const char16_t* name, void** address);
uint64_t rtOpenSharedMemory(uint32_t access, const char16_t* name, void** address);
uint64_t rtOpenMutex(const char16_t* name);
/* 0 held, 258 timed out, 318 not a mutex handle, 326 unusable. timeoutMs [ms]. */
int32_t rtWaitForSingleObject(uint64_t handle, uint32_t timeoutMs);
/* 0, 318 not a mutex handle, 326 not held by this thread. */
int32_t rtReleaseMutex(uint64_t handle);
/* 0, or 318 for an unknown handle (a second close included). */
int32_t rtCloseHandle(uint64_t handle);

}  // namespace zyra::devicelib

#endif

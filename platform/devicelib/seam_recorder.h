/*
 * Recording mode of the device library (see qxdll_seam.h): the state behind
 * the qxdll_seam_* functions, and what the qxdll_* entry points use to log a
 * call and take its scripted answer. Process-global, guarded by one mutex.
 */
#ifndef ZYRA_PLATFORM_DEVICELIB_SEAM_RECORDER_H
#define ZYRA_PLATFORM_DEVICELIB_SEAM_RECORDER_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qxdll_seam.h"

namespace zyra::seam {

extern std::atomic<bool> g_enabled;
inline bool enabled() { return g_enabled.load(std::memory_order_relaxed); }

/* One call being logged: fill it, then commit() logs it and returns the
 * scripted result of its function. */
class Call {
public:
    explicit Call(const char* function);

    Call& handle(uint64_t h);
    Call& module(int64_t moduleId);
    Call& command(int64_t commandId);
    Call& sizes(uint32_t in, uint32_t in2, uint32_t out, uint32_t out2);
    Call& flag(uint32_t f);
    Call& options(const QxOpOptions* o);
    Call& version(const QxApiVersion* v);
    /* Appends the next scalar argument. */
    Call& arg(int64_t v);
    Call& text(const char16_t* t);
    /* Keeps in record `which` (0 or 1); a null pointer keeps an empty one. */
    Call& data(int which, const void* bytes, size_t size);

    int32_t commit();

private:
    QxSeamCall call_{};
    int args_ = 0;
    std::vector<uint8_t> data_[2];
    bool hasData_[2] = {false, false};
};

/* The scripted value of key, or fallback. */
int64_t value(const char* key, int64_t fallback);
/* Copies the next queued answer of (module, command, which) into out (at
 * most outSize bytes); nothing when none is queued or out is null. */
void takeAnswer(uint32_t moduleId, uint32_t commandId, int which, void* out, uint32_t outSize);
/* Copies the record of function into dst (at most capacity bytes); returns
 * the bytes copied. */
size_t copyRecord(const char* function, void* dst, size_t capacity);

/* Status channels of the seam: request gives the channel id, and the image
 * of (module, index) becomes the channel's (zeroed, size bytes, when no test
 * set one). */
int32_t newStatusChannel(uint64_t handle, uint32_t moduleId, uint32_t index, uint32_t size);
/* The image bytes of a channel, or null; *moduleId gets its module. */
const void* statusImage(uint64_t handle, int32_t channelId, int32_t* moduleId);

/* Regions: create gives a zeroed one when absent (grown when smaller). Null
 * when absent (open) or size is 0 (create). */
void* createRegion(const char* name, uint32_t size);
void* openRegion(const char* name);
/* A fresh non-zero handle for the seam's Rt objects and control channel. */
uint64_t newHandle();

}  // namespace zyra::seam

#endif

/*
 * The API log: every command that passes through this library, recorded
 * into files. One log per process, for all its devices, set up and
 * switched through any device handle (qxdll_SetApiLog, ...).
 *
 * Record (little-endian): a 32-byte header, then the payload.
 *
 *   0  u16  command id          8  i32  result (responses; 0 in requests)
 *   2  u8   device id          12  u32  payload length [bytes]
 *   3  u8   version major      16  u16  log id: the same for a request and its response
 *   4  u8   version minor      18       6 bytes, zero
 *   5  u8   version revision   24  u64  time: 100 ns units since 1601-01-01 UTC
 *   6  u8   module id          32       the in record(s) of a request, the out
 *   7  u8   0 request, 1 response         record(s) of a response, as sent
 *
 * Options (388 bytes: u32 sizePerFile, u8 deviceExcluded[256],
 * u8 moduleExcluded[64], u8 moduleResp[64]; all zero when none are given):
 *   sizePerFile     0: one file; else a file is closed before a record would
 *                   take it past this size (a record larger than it gets a
 *                   file of its own), and the next one is PATH_1, PATH_2,
 *                   ... (the number before the extension: log_1.bin)
 *   deviceExcluded  non-zero: nothing of that device id is recorded
 *   moduleExcluded  non-zero: nothing of that module id is recorded
 *   moduleResp      non-zero: that module's responses are recorded too
 *                   (requests always are)
 *
 * Recording costs the caller a copy into a ring of bufferSize bytes; a
 * thread of the log writes the ring to the files. A record that does not
 * fit the ring is dropped (errorCode 337 in the status, the log runs on); a
 * file that cannot be written stops the writing (state Error, 339).
 * Status: state (0 stopped, 1 stopping, 2 running, 3 error), queueSize
 * (bytes waiting in the ring), dataSize (bytes written to files), errorCode.
 */
#ifndef ZYRA_PLATFORM_DEVICELIB_API_LOG_H
#define ZYRA_PLATFORM_DEVICELIB_API_LOG_H

#include <atomic>
#include <cstdint>
#include <string>

namespace zyra::devicelib {

struct Command;

class ApiLog {
public:
    static constexpr uint32_t kHeaderBytes = 32;
    static constexpr uint32_t kOptionsBytes = 388;
    static constexpr uint32_t kStatusBytes = 16;

    static ApiLog& instance();

    /* 335 while running, 341 when the folder does not exist, 318 for a
     * bufferSize of 0 or a path that is empty or not valid UTF-16. */
    int32_t set(const char16_t* path, uint32_t bufferSize, const uint8_t* options);
    /* 334 before set, 335 while running, 338 when the file cannot be created,
     * 333 when the ring cannot be had. */
    int32_t start();
    /* 336 when not running; returns once everything queued is written. */
    int32_t stop();
    void status(uint8_t* record);

    bool running() const { return running_.load(std::memory_order_relaxed); }
    /* The request of a command about to be sent; returns its log id, or -1
     * when it is not recorded. */
    int32_t request(const Command& command, int32_t deviceId);
    /* Its response (only for a log id that request() gave). */
    void response(const Command& command, int32_t deviceId, int32_t logId, int32_t result);

    ~ApiLog();

private:
    ApiLog() = default;
    struct Impl;
    Impl* impl();

    std::atomic<bool> running_{false};
    Impl* impl_ = nullptr;
};

}  // namespace zyra::devicelib

#endif

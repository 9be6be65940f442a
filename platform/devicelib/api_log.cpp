/*
 * Records the commands that pass through the library into files without making the caller wait on
 * disk. request() and response() build a 32-byte header and copy it with the payload into a byte
 * ring under ringMu. A writer thread started by start() wakes every 10 ms, or sooner once the ring
 * passes half full. It copies everything queued into a scratch vector and writes whole records to
 * the current file, moving on to numbered files by sizePerFile. start() refuses to run before
 * set(). stop() has the writer drain the ring, joins it and frees the ring. state, errorCode and
 * dataSize are atomics that status() reads without controlMu.
 */
#include "api_log.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "device.h"
#include "le.h"
#include "result_codes.h"
#include "transport.h"

namespace zyra::devicelib {
namespace {

// These are the results of set, start and stop, plus the values errorCode can hold (kQueueError
// and kWriteFileFailed).
constexpr int32_t kCreateQueueFailed = 333, kNotSet = 334, kRunning = 335, kNotRunning = 336,
                  kQueueError = 337, kOpenFileFailed = 338, kWriteFileFailed = 339,
                  kFolderMissing = 341;
// These are the values of state as reported in the status record. Only the writer sets kError,
// after a failed write.
constexpr uint32_t kStopped = 0, kStopping = 1, kRunningState = 2, kError = 3;
// The longest path set accepts, in UTF-16 units; it is passed to the conversion as its limit.
constexpr uint32_t kPathUnits = 512;
// 100 ns units from 1601-01-01 to 1970-01-01.
constexpr uint64_t kFileTimeEpoch = 116444736000000000ull;

// The count is seconds times 10^7 plus nanoseconds / 100, offset by the 1601 epoch. For example, 1
// s and 250 ns past 1970 gives kFileTimeEpoch + 10000002.
uint64_t fileTimeNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return kFileTimeEpoch + static_cast<uint64_t>(ts.tv_sec) * 10000000ull +
           static_cast<uint64_t>(ts.tv_nsec) / 100u;
}

// Only the folder part of the path is checked. A path with no slash names the current folder and
// passes, and "/log.bin" checks "/".
bool folderExists(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return true;  // the current folder
    std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    struct stat st{};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/* PATH for file 0, then the number before the extension: log_1.bin. */
std::string filePath(const std::string& path, uint32_t index) {
    if (index == 0) return path;
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // The number is appended at the end when there is no extension to keep. That covers no dot, a
    // dot only in a folder name, or a name that starts with a dot. For example, "dir.d/log" with
    // index 2 gives "dir.d/log_2", and "logs/.hidden" gives "logs/.hidden_2".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1)) {
        return path + "_" + std::to_string(index);
    }
    // Otherwise the number goes before the last dot: "log.bin" with index 1 gives "log_1.bin".
    return path.substr(0, dot) + "_" + std::to_string(index) + path.substr(dot);
}

}  // namespace

struct ApiLog::Impl {
    std::mutex controlMu;  // set, start, stop, status
    // Becomes true on the first successful set and is never cleared; a later set replaces the
    // settings.
    bool isSet = false;
    std::string path;
    // The ring capacity in bytes. It is also the largest record, header plus payload, that can
    // ever be queued.
    uint32_t bufferSize = 0;
    uint32_t sizePerFile = 0;
    // A non-zero entry at an id excludes that device or module. The three tables are copied from
    // the options block at offsets 4, 260 and 324.
    std::array<uint8_t, 256> deviceExcluded{};
    std::array<uint8_t, 64> moduleExcluded{};
    std::array<uint8_t, 64> moduleResp{};

    // The ring: bytes [tail, head) wait for the writer (positions count all
    // bytes ever queued; the index is the position modulo the size).
    std::mutex ringMu;
    // queue notifies only when the ring crosses half full; stop also notifies.
    std::condition_variable ringCv;
    // start allocates the ring and stop releases it. queue drops records while it is null.
    std::unique_ptr<uint8_t[]> ring;
    // These positions only grow. head - tail is the number of queued bytes and never exceeds
    // bufferSize.
    uint64_t head = 0, tail = 0;
    // stop sets this under ringMu. From then on queue refuses new records, and the writer makes
    // one last drain and exits.
    bool stopRequested = false;
    // One counter is shared by the requests of all devices. It is guarded by ringMu and wraps
    // after 65535.
    uint16_t nextLogId = 0;

    // These are atomic so status() can read them without controlMu.
    std::atomic<uint32_t> state{kStopped};
    std::atomic<uint32_t> errorCode{0};
    // Bytes written to files since the last start. status clamps the value to 32 bits.
    std::atomic<uint64_t> dataSize{0};
    std::thread writer;

    // The writer's own.
    FILE* file = nullptr;
    // Bytes already in the current file, compared with sizePerFile before each record.
    uint64_t fileBytes = 0;
    // The index openNext will open next; 0 is the plain path.
    uint32_t fileIndex = 0;

    bool excluded(uint32_t moduleId, int32_t deviceId) const {
        // Module ids of 64 or more and device ids outside 0..255 are never excluded. A negative
        // deviceId skips the device table.
        if (moduleId < moduleExcluded.size() && moduleExcluded[moduleId]) return true;
        return deviceId >= 0 && static_cast<uint32_t>(deviceId) < deviceExcluded.size() &&
               deviceExcluded[static_cast<uint32_t>(deviceId)];
    }

    /* Copies bytes into the ring at head (the caller holds ringMu and has
     * checked the room). */
    void put(const void* data, uint32_t size) {
        if (size == 0) return;
        const uint8_t* from = static_cast<const uint8_t*>(data);
        // at is the ring index of head, and first is how many bytes fit before the end; the rest
        // wraps to index 0. For example, with bufferSize 100, head 190 and size 25, 10 bytes go to
        // 90..99 and 15 bytes go to 0..14.
        uint32_t at = static_cast<uint32_t>(head % bufferSize);
        uint32_t first = std::min(size, bufferSize - at);
        // A null block is stored as zeros of the given size.
        if (from) {
            std::memcpy(ring.get() + at, from, first);
            std::memcpy(ring.get(), from + first, size - first);
        } else {
            std::memset(ring.get() + at, 0, first);
            std::memset(ring.get(), 0, size - first);
        }
        head += size;
    }

    /* One record: header, then up to two blocks (null data: zeros). */
    void queue(uint32_t moduleId, uint32_t commandId, int32_t deviceId, const QxApiVersion* version,
               uint8_t kind, int32_t result, uint16_t logId, const void* a, uint32_t aSize,
               const void* b, uint32_t bSize) {
        // The zero initialisation leaves bytes 18..23 zero.
        uint8_t header[kHeaderBytes] = {};
        le::putU16(header + 0, static_cast<uint16_t>(commandId));
        // Only the low 8 bits of the device id are kept, so -1 is stored as 255.
        header[2] = static_cast<uint8_t>(deviceId);
        if (version) {
            header[3] = static_cast<uint8_t>(version->major);
            header[4] = static_cast<uint8_t>(version->minor);
            header[5] = static_cast<uint8_t>(version->revision);
        }
        header[6] = static_cast<uint8_t>(moduleId);
        header[7] = kind;
        le::putU32(header + 8, static_cast<uint32_t>(result));
        le::putU32(header + 12, aSize + bSize);
        le::putU16(header + 16, logId);
        le::putU64(header + 24, fileTimeNow());
        // The header is built before ringMu is taken, which keeps the locked section down to the
        // copies.
        const uint64_t total = uint64_t{kHeaderBytes} + aSize + bSize;
        std::unique_lock<std::mutex> lock(ringMu);
        if (stopRequested || !ring) return;
        // The free room is bufferSize minus the queued bytes. A record that does not fit is
        // dropped whole, never split, so the ring only ever holds whole records for write().
        if (total > bufferSize - (head - tail)) {
            errorCode.store(kQueueError);  // dropped; the log runs on
            return;
        }
        put(header, kHeaderBytes);
        put(a, aSize);
        put(b, bSize);
        // The writer looks every 10 ms by itself: woken only for a ring half
        // full, so a command costs no system call.
        const bool wake = (head - tail) * 2 > bufferSize && (head - tail - total) * 2 <= bufferSize;
        // The notify comes after unlocking, so the woken writer does not stall at once on ringMu.
        lock.unlock();
        if (wake) ringCv.notify_one();
    }

    bool openNext() {
        if (file) std::fclose(file);
        // The file is opened for writing, so an existing file of that name is truncated.
        file = std::fopen(filePath(path, fileIndex).c_str(), "wbe");
        fileBytes = 0;
        // fileIndex advances even when the open fails.
        ++fileIndex;
        return file != nullptr;
    }

    /* Whole records from the scratch buffer into the files. */
    bool write(const std::vector<uint8_t>& bytes) {
        size_t at = 0;
        // The loop steps record by record using the payload length at offset 12 of each header.
        // Since the ring holds whole records, it ends exactly at the end of the bytes.
        while (at + kHeaderBytes <= bytes.size()) {
            const uint64_t length = uint64_t{kHeaderBytes} + le::getU32(bytes.data() + at + 12);
            // The writer moves on only when the current file already holds bytes. A record larger
            // than sizePerFile therefore goes alone into a fresh file instead of forcing endless
            // empty files.
            if (sizePerFile && fileBytes && fileBytes + length > sizePerFile && !openNext())
                return false;
            if (std::fwrite(bytes.data() + at, 1, length, file) != length) return false;
            fileBytes += length;
            // dataSize grows per record, so status sees progress in the middle of a batch.
            dataSize.fetch_add(length);
            at += length;
        }
        // Each batch is flushed once after all its records are written.
        return std::fflush(file) == 0;
    }

    void run() {
        std::vector<uint8_t> scratch;
        for (;;) {
            bool last;
            {
                std::unique_lock<std::mutex> lock(ringMu);
                // The predicate covers a notify that came before the wait began, so that wakeup is
                // not lost.
                ringCv.wait_for(lock, std::chrono::milliseconds(10),
                                [&] { return stopRequested || head != tail; });
                // stopRequested is read in the same locked section as the copy. queue checks the
                // flag under this lock, so once it is true nothing can follow this copy, and this
                // batch is the last.
                last = stopRequested;
                const uint64_t n = head - tail;
                scratch.resize(n);
                if (n) {
                    const uint32_t at = static_cast<uint32_t>(tail % bufferSize);
                    const uint64_t first = std::min<uint64_t>(n, bufferSize - at);
                    std::memcpy(scratch.data(), ring.get() + at, first);
                    std::memcpy(scratch.data() + first, ring.get(), n - first);
                }
                // Ring space is freed as soon as the bytes are copied, before the slow disk write,
                // so callers can keep queueing meanwhile.
                tail = head;
            }
            // On a failed write the thread leaves with state kError. stop later joins it and
            // discards whatever was queued afterwards.
            if (!scratch.empty() && !write(scratch)) {
                errorCode.store(kWriteFileFailed);
                state.store(kError);
                return;
            }
            if (last) return;
        }
    }
};

ApiLog& ApiLog::instance() {
    // The function-local static gives one log per process. Its destructor at exit stops a running
    // writer.
    static ApiLog log;
    return log;
}

ApiLog::Impl* ApiLog::impl() {
    static std::once_flag once;
    // Impl is created once even if first calls race. request() and response() read impl_ directly,
    // so they need impl() to have run already through set or start.
    std::call_once(once, [this] { impl_ = new Impl(); });
    return impl_;
}

ApiLog::~ApiLog() {
    // No Impl was ever created, so there is nothing to stop.
    if (!impl_) return;
    stop();
    delete impl_;
}

int32_t ApiLog::set(const char16_t* path, uint32_t bufferSize, const uint8_t* options) {
    Impl& s = *impl();
    std::lock_guard<std::mutex> lock(s.controlMu);
    // Settings cannot change while a writer runs. After kError or kStopped, set is allowed again.
    if (s.state.load() == kRunningState || s.state.load() == kStopping) return kRunning;
    std::string narrow;
    // Rejects a missing, unconvertible or empty path, and a ring too small to hold even one
    // header.
    if (!path || !transport::utf16ToUtf8(path, kPathUnits, &narrow) || narrow.empty() ||
        bufferSize < kHeaderBytes) {
        return rc::kInvalidArgument;
    }
    if (!folderExists(narrow)) return kFolderMissing;
    s.path = narrow;
    s.bufferSize = bufferSize;
    // Without options every setting is zero: one file, nothing excluded and no responses. With
    // options the block must hold kOptionsBytes (388).
    s.sizePerFile = options ? le::getU32(options) : 0;
    for (size_t i = 0; i < s.deviceExcluded.size(); ++i)
        s.deviceExcluded[i] = options ? options[4 + i] : 0;
    for (size_t i = 0; i < s.moduleExcluded.size(); ++i)
        s.moduleExcluded[i] = options ? options[260 + i] : 0;
    for (size_t i = 0; i < s.moduleResp.size(); ++i)
        s.moduleResp[i] = options ? options[324 + i] : 0;
    s.isSet = true;
    return rc::kOk;
}

int32_t ApiLog::start() {
    Impl& s = *impl();
    std::lock_guard<std::mutex> lock(s.controlMu);
    if (!s.isSet) return kNotSet;
    if (s.state.load() == kRunningState || s.state.load() == kStopping) return kRunning;
    // A writer that stopped itself after a write error is still joinable. It is joined here, since
    // state kError passes the check above.
    if (s.writer.joinable()) s.writer.join();  // a writer that failed
    // nothrow turns a failed allocation into kCreateQueueFailed instead of an exception.
    std::unique_ptr<uint8_t[]> ring(new (std::nothrow) uint8_t[s.bufferSize]);
    if (!ring) return kCreateQueueFailed;
    // Numbering restarts on each start, so files from an earlier run at the same path are
    // overwritten.
    s.fileIndex = 0;
    // The first file is opened before the ring is installed. On failure the local unique_ptr frees
    // the new ring and state stays as it was.
    if (!s.openNext()) return kOpenFileFailed;
    {
        std::lock_guard<std::mutex> lock(s.ringMu);
        // The ring is installed under ringMu because queue reads it under that lock.
        s.ring = std::move(ring);
        s.head = s.tail = 0;
        s.stopRequested = false;
    }
    s.errorCode.store(0);
    s.dataSize.store(0);
    s.state.store(kRunningState);
    // The thread holds Impl by reference. The destructor calls stop, which joins the thread,
    // before deleting Impl.
    s.writer = std::thread([&s] { s.run(); });
    // running_ is set only after the writer exists.
    running_.store(true);
    return rc::kOk;
}

int32_t ApiLog::stop() {
    Impl& s = *impl();
    std::lock_guard<std::mutex> lock(s.controlMu);
    // The writer is also joinable after it failed by itself, so stop cleans up that case too and
    // returns kOk.
    if (!s.writer.joinable()) return kNotRunning;
    running_.store(false);
    // A kError state is kept, so the status still shows the failure after stop; the check near the
    // end only turns kStopping into kStopped.
    if (s.state.load() == kRunningState) s.state.store(kStopping);
    {
        std::lock_guard<std::mutex> ring(s.ringMu);
        s.stopRequested = true;
    }
    s.ringCv.notify_one();
    // After the join, everything queued before stopRequested was set has been written, unless the
    // writer failed.
    s.writer.join();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    {
        std::lock_guard<std::mutex> ring(s.ringMu);
        // Records still in the ring, such as those left by a failed writer, are discarded here.
        s.ring.reset();
        s.head = s.tail = 0;
    }
    if (s.state.load() == kStopping) s.state.store(kStopped);
    return rc::kOk;
}

// record must hold kStatusBytes (16): state, queued bytes, bytes written and error code, each a
// little-endian u32. It is read without controlMu.
void ApiLog::status(uint8_t* record) {
    Impl& s = *impl();
    uint64_t queued;
    {
        std::lock_guard<std::mutex> lock(s.ringMu);
        queued = s.head - s.tail;
    }
    le::putU32(record + 0, s.state.load());
    le::putU32(record + 4, static_cast<uint32_t>(queued));
    le::putU32(record + 8, static_cast<uint32_t>(std::min<uint64_t>(s.dataSize.load(), UINT32_MAX)));
    le::putU32(record + 12, s.errorCode.load());
}

int32_t ApiLog::request(const Command& c, int32_t deviceId) {
    Impl& s = *impl_;
    // An excluded command gets -1 and uses up no log id.
    if (s.excluded(c.moduleId, deviceId)) return -1;
    uint16_t logId;
    {
        std::lock_guard<std::mutex> lock(s.ringMu);
        // Ids are taken under ringMu but queued after it is released, so two threads' records can
        // reach the file out of id order.
        logId = s.nextLogId++;
    }
    s.queue(c.moduleId, c.commandId, deviceId, c.version, 0, 0, logId, c.in1, c.in1Size, c.in2,
            c.in2Size);
    return logId;
}

void ApiLog::response(const Command& c, int32_t deviceId, int32_t logId, int32_t result) {
    Impl& s = *impl_;
    // A response is recorded only when the module id is below 64 and its moduleResp entry is set.
    if (c.moduleId >= s.moduleResp.size() || !s.moduleResp[c.moduleId]) return;
    // The id is cut back to 16 bits, matching what the request header held.
    s.queue(c.moduleId, c.commandId, deviceId, c.version, 1, result, static_cast<uint16_t>(logId),
            c.out1, c.out1Size, c.out2, c.out2Size);
}

}  // namespace zyra::devicelib

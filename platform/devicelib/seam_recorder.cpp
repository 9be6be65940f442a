/*
 * Records the calls that pass through the device library's entry points and serves them scripted
 * answers, all from one process-global State guarded by a single mutex. An entry point fills a
 * Call through its chained setters; commit() appends it to the log and returns the next queued
 * result for its function name, else that name's default, else 0. A test scripts results,
 * defaults, values, byte answers, records, status images and regions through the exported
 * qxdll_seam_* functions and reads the log back through CallCount, GetCall and GetCallData. Enable
 * and Reset both empty the scripts and the log, but keep every buffer already handed out.
 */
#include "seam_recorder.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

#include "transport.h"

namespace zyra::seam {

// Written only by qxdll_seam_Enable, after the state has been cleared under the lock; enabled()
// reads it without the lock, using relaxed ordering.
std::atomic<bool> g_enabled{false};

namespace {

using Bytes = std::vector<uint8_t>;

// One committed call: the copied header plus up to two byte records. hasData tells a record logged
// as empty apart from one never given; GetCallData answers -1 for the latter.
struct LoggedCall {
    QxSeamCall call;
    Bytes data[2];
    bool hasData[2];
};

struct State {
    std::mutex mu;
    std::vector<LoggedCall> calls;
    // Per function name, a FIFO of results; commit() pops one per call and consults defaults only
    // once the queue is empty.
    std::map<std::string, std::deque<int32_t>> results;
    std::map<std::string, int32_t> defaults;
    // Keyed scalars read by value(); the key "channelId" also fixes the id newStatusChannel
    // returns.
    std::map<std::string, int64_t> values;
    // Keyed by (module, command, which); each takeAnswer pops one answer, so answers queued for
    // the same key are served in order.
    std::map<std::tuple<int32_t, int32_t, int32_t>, std::deque<Bytes>> answers;
    // Per function name, one byte record; copyRecord copies it without consuming it, so every call
    // sees the same bytes.
    std::map<std::string, Bytes> records;
    // Images and regions hand out pointers into these buffers; a buffer is
    // never freed while the process runs, so a pointer a client kept stays
    // readable (if stale) even after the test replaced or reset it.
    std::vector<std::unique_ptr<Bytes>> buffers;
    // Keyed by (module, status index); the values point into buffers, which owns them.
    std::map<std::pair<int32_t, int32_t>, Bytes*> images;
    std::map<std::string, Bytes*> regions;
    // Maps (handle, channel id) to the (module, index) key of images, so a channel finds its image
    // through that key.
    std::map<std::pair<uint64_t, int32_t>, std::pair<int32_t, int32_t>> channels;
    int32_t nextChannelId = 1;
    // Starts at 0x2000, so handles are non-zero until the counter wraps.
    uint64_t nextHandle = 0x2000;

    // Forgets every script, the log and all image, region and channel entries, and restarts both
    // counters; buffers is left intact so earlier pointers stay readable, and the next set or
    // create allocates a fresh buffer.
    void clear() {
        calls.clear();
        results.clear();
        defaults.clear();
        values.clear();
        answers.clear();
        records.clear();
        images.clear();
        regions.clear();
        channels.clear();
        nextChannelId = 1;
        nextHandle = 0x2000;
    }

    // The vector is value-initialised, so the buffer starts zeroed; it lives in buffers until the
    // process ends.
    Bytes* newBuffer(size_t size) {
        buffers.push_back(std::make_unique<Bytes>(size));
        return buffers.back().get();
    }

    /* buffer (may be null) replaced by bytes: in place when they fit
     * (the rest zeroed), else in a larger buffer. */
    Bytes* store(Bytes* buffer, const void* bytes, size_t size) {
        // A size of 0 still gets a 1-byte buffer, so data() is non-null. Example: a 16-byte buffer
        // given 8 bytes is reused with bytes 8 to 15 zeroed; given 24 bytes, a new buffer is
        // allocated and the old one stays in buffers.
        if (!buffer || buffer->size() < size) buffer = newBuffer(size ? size : 1);
        std::memset(buffer->data(), 0, buffer->size());
        if (bytes && size) std::memcpy(buffer->data(), bytes, size);
        return buffer;
    }
};

// A function-local static, constructed on first use.
State& state() {
    static State s;
    return s;
}

// Copies at most capacity - 1 characters and always terminates; a null src yields an empty string.
// capacity must be at least 1.
void copyName(char* dst, size_t capacity, const char* src) {
    std::strncpy(dst, src ? src : "", capacity - 1);
    dst[capacity - 1] = '\0';
}

}  // namespace

/* ---- logging a call ----------------------------------------------------- */

Call::Call(const char* function) { copyName(call_.function, sizeof call_.function, function); }

Call& Call::handle(uint64_t h) {
    call_.handle = h;
    return *this;
}
Call& Call::module(int64_t moduleId) {
    // Narrows to 32 bits, keeping only the low bits of a wider value.
    call_.moduleId = static_cast<int32_t>(moduleId);
    return *this;
}
Call& Call::command(int64_t commandId) {
    call_.commandId = static_cast<int32_t>(commandId);
    return *this;
}
Call& Call::sizes(uint32_t in, uint32_t in2, uint32_t out, uint32_t out2) {
    call_.inSize = in;
    call_.in2Size = in2;
    call_.outSize = out;
    call_.out2Size = out2;
    return *this;
}
Call& Call::flag(uint32_t f) {
    call_.flag = f;
    return *this;
}
Call& Call::options(const QxOpOptions* o) {
    // hasOptions is set even for a null o; options then keeps its zero-initialised contents.
    call_.hasOptions = 1;
    if (o) call_.options = *o;
    return *this;
}
Call& Call::version(const QxApiVersion* v) {
    // Unlike options, a null v leaves hasVersion at 0.
    if (v) {
        call_.hasVersion = 1;
        call_.version = *v;
    }
    return *this;
}
Call& Call::arg(int64_t v) {
    // Arguments after the sixth are dropped without notice.
    if (args_ < 6) call_.args[args_++] = v;
    return *this;
}
Call& Call::text(const char16_t* t) {
    // The UTF-16 text is converted to UTF-8 with lossy replacement and then truncated by copyName
    // to fit the text field.
    std::string utf8 = transport::utf16ToUtf8Lossy(t, sizeof call_.text * 4);
    copyName(call_.text, sizeof call_.text, utf8.c_str());
    return *this;
}
Call& Call::data(int which, const void* bytes, size_t size) {
    // A which outside 0 and 1 is ignored.
    if (which < 0 || which > 1) return *this;
    hasData_[which] = true;
    const auto* p = static_cast<const uint8_t*>(bytes);
    // A null pointer still marks the record as present, but empty.
    data_[which] = p ? Bytes(p, p + size) : Bytes();
    return *this;
}

// Moves the data records into the log, so a Call must be committed at most once. Example: after
// PushResult("X", 5) and SetDefaultResult("X", -1), the first commit of X returns 5 and each later
// one returns -1.
int32_t Call::commit() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    LoggedCall logged{call_, {std::move(data_[0]), std::move(data_[1])}, {hasData_[0], hasData_[1]}};
    s.calls.push_back(std::move(logged));
    auto queued = s.results.find(call_.function);
    if (queued != s.results.end() && !queued->second.empty()) {
        int32_t r = queued->second.front();
        queued->second.pop_front();
        return r;
    }
    auto fallback = s.defaults.find(call_.function);
    return fallback == s.defaults.end() ? 0 : fallback->second;
}

/* ---- scripted answers --------------------------------------------------- */

int64_t value(const char* key, int64_t fallback) {
    // Answers the fallback when the test never set key.
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    auto it = s.values.find(key);
    return it == s.values.end() ? fallback : it->second;
}

// Consumes one answer even when out is null. At most outSize bytes are copied, and an answer
// shorter than out leaves the rest of out untouched.
void takeAnswer(uint32_t moduleId, uint32_t commandId, int which, void* out, uint32_t outSize) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    auto it = s.answers.find({static_cast<int32_t>(moduleId), static_cast<int32_t>(commandId), which});
    if (it == s.answers.end() || it->second.empty()) return;
    Bytes answer = std::move(it->second.front());
    it->second.pop_front();
    if (out && !answer.empty()) std::memcpy(out, answer.data(), std::min<size_t>(answer.size(), outSize));
}

size_t copyRecord(const char* function, void* dst, size_t capacity) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    auto it = s.records.find(function);
    // A record that was set empty also copies nothing and returns 0.
    if (it == s.records.end() || !dst) return 0;
    size_t n = std::min(capacity, it->second.size());
    if (n) std::memcpy(dst, it->second.data(), n);
    return n;
}

// Takes the id from values["channelId"] when that key is set, without advancing nextChannelId, so
// every channel then gets that id; otherwise the counter hands out 1, 2, and so on.
int32_t newStatusChannel(uint64_t handle, uint32_t moduleId, uint32_t index, uint32_t size) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    auto fixed = s.values.find("channelId");
    int32_t id = fixed != s.values.end() ? static_cast<int32_t>(fixed->second) : s.nextChannelId++;
    auto key = std::make_pair(static_cast<int32_t>(moduleId), static_cast<int32_t>(index));
    // An image the test already set is kept, even when it is smaller than size; only a missing one
    // is created, zeroed.
    if (!s.images.count(key)) s.images[key] = s.newBuffer(size ? size : 1);
    // Reusing an id on the same handle rebinds that channel to the new key.
    s.channels[{handle, id}] = key;
    return id;
}

// moduleId is written only when the channel exists. The returned pointer is used after the lock is
// released; if SetStatusImage later needs a larger buffer, it keeps pointing at the old one.
const void* statusImage(uint64_t handle, int32_t channelId, int32_t* moduleId) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    auto channel = s.channels.find({handle, channelId});
    if (channel == s.channels.end()) return nullptr;
    *moduleId = channel->second.first;
    auto image = s.images.find(channel->second);
    return image == s.images.end() ? nullptr : image->second->data();
}

void* createRegion(const char* name, uint32_t size) {
    // Returns before taking the lock, so a zero size never creates a region.
    if (size == 0) return nullptr;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    Bytes*& region = s.regions[name];
    if (!region) {
        region = s.newBuffer(size);
    } else if (region->size() < size) {
        Bytes* grown = s.newBuffer(size);
        std::memcpy(grown->data(), region->data(), region->size());
        region = grown;
    }
    return region->data();
}

void* openRegion(const char* name) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    auto it = s.regions.find(name);
    // Never creates a region, unlike createRegion.
    return it == s.regions.end() ? nullptr : it->second->data();
}

// Each call hands out the next counter value; Enable and Reset restart the counter at 0x2000.
uint64_t newHandle() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.nextHandle++;
}

}  // namespace zyra::seam

/* ---- the exported seam functions ---------------------------------------- */

using zyra::seam::state;
using zyra::seam::Bytes;
using zyra::seam::LoggedCall;

extern "C" {

QXDLL_API void qxdll_seam_Enable(int32_t on) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    // Clearing before setting the flag means that both enabling and disabling start from an empty
    // log and no scripts.
    s.clear();
    zyra::seam::g_enabled.store(on != 0);
}

QXDLL_API int32_t qxdll_seam_IsEnabled(void) { return zyra::seam::enabled() ? 1 : 0; }

// The same clear as Enable, but the enabled flag is left as it is.
QXDLL_API void qxdll_seam_Reset(void) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.clear();
}

// Appends to the function's queue; the results are served first in, first out.
QXDLL_API void qxdll_seam_PushResult(const char* function, int32_t result) {
    if (!function) return;
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.results[function].push_back(result);
}

// Replaces any earlier default; the default applies only while the function's queue is empty.
QXDLL_API void qxdll_seam_SetDefaultResult(const char* function, int32_t result) {
    if (!function) return;
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.defaults[function] = result;
}

QXDLL_API void qxdll_seam_SetValue(const char* key, int64_t value) {
    if (!key) return;
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.values[key] = value;
}

// Rejects a which outside 0 and 1, and a null pointer with a non-zero size. A null pointer with
// size 0 queues an empty answer, which takeAnswer consumes without copying.
QXDLL_API void qxdll_seam_PushAnswer(int32_t moduleId, int32_t commandId, int32_t which,
                                     const void* bytes, uint32_t size) {
    if (which < 0 || which > 1 || (!bytes && size)) return;
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    const auto* p = static_cast<const uint8_t*>(bytes);
    s.answers[{moduleId, commandId, which}].emplace_back(p, p + size);
}

// Replaces the whole record; a zero size leaves an empty record, which copyRecord reports as 0
// bytes.
QXDLL_API void qxdll_seam_SetRecord(const char* function, const void* bytes, uint32_t size) {
    if (!function || (!bytes && size)) return;
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    const auto* p = static_cast<const uint8_t*>(bytes);
    s.records[function].assign(p, p + size);
}

QXDLL_API void qxdll_seam_SetStatusImage(int32_t moduleId, int32_t statusIndex,
                                         const void* bytes, uint32_t size) {
    if (!bytes && size) return;
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    // Reuses the buffer in place when the new bytes fit, so channels that already hold its pointer
    // see the new image.
    Bytes*& image = s.images[{moduleId, statusIndex}];
    image = s.store(image, bytes, size);
}

QXDLL_API void qxdll_seam_SetRegion(const char* name, const void* bytes, uint32_t size) {
    if (!name || (!bytes && size)) return;
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    // As with status images, a region that is large enough is overwritten in place and its tail is
    // zeroed.
    Bytes*& region = s.regions[name];
    region = s.store(region, bytes, size);
}

QXDLL_API void* qxdll_seam_RegionAddress(const char* name) {
    return name ? zyra::seam::openRegion(name) : nullptr;
}

QXDLL_API int32_t qxdll_seam_CallCount(void) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return static_cast<int32_t>(s.calls.size());
}

QXDLL_API int32_t qxdll_seam_GetCall(int32_t index, QxSeamCall* call) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    // Answers -1 for a null call or an index outside the log; otherwise copies the header only.
    if (!call || index < 0 || static_cast<size_t>(index) >= s.calls.size()) return -1;
    *call = s.calls[static_cast<size_t>(index)].call;
    return 0;
}

// Returns the record's full size even when buffer holds less, so a first call with size 0 learns
// the length. Answers -1 for a bad index or which, or for a record that was never given.
QXDLL_API int32_t qxdll_seam_GetCallData(int32_t index, int32_t which, void* buffer,
                                         uint32_t size) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    if (index < 0 || static_cast<size_t>(index) >= s.calls.size() || which < 0 || which > 1) {
        return -1;
    }
    const LoggedCall& logged = s.calls[static_cast<size_t>(index)];
    if (!logged.hasData[which]) return -1;
    const Bytes& data = logged.data[which];
    size_t n = std::min<size_t>(size, data.size());
    if (buffer && n) std::memcpy(buffer, data.data(), n);
    return static_cast<int32_t>(data.size());
}

}  // extern "C"

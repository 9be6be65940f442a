// Runs, their rings and the writer thread (see channel.h).
#include "channel.h"

#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace zyra::engine::logs {

namespace {
// A run's ring holds at most this many bytes, and between these many slots.
constexpr uint64_t kRingBytes = 4u << 20;
constexpr uint32_t kMinSlots = 64, kMaxSlots = 8192;
constexpr size_t kFlushBytes = 64 * 1024;

// Example: 48-byte slots give 4 MiB / 48 = 87381, clamped to 8192; 100000-byte slots give 41,
// raised to 64, so the ring then exceeds 4 MiB.
uint32_t slotsFor(uint32_t slotBytes) {
    uint64_t slots = kRingBytes / slotBytes;
    if (slots < kMinSlots) slots = kMinSlots;
    if (slots > kMaxSlots) slots = kMaxSlots;
    return static_cast<uint32_t>(slots);
}
}  // namespace

// The trailing () zero-fills the slot storage.
Ring::Ring(uint32_t slotBytes, uint32_t slots)
    : slotBytes_(slotBytes), slots_(slots), bytes_(new uint8_t[size_t{slotBytes} * slots]()) {}

uint8_t* Ring::reserve() {
    uint64_t head = head_.load(std::memory_order_relaxed);
    // Head and tail only ever grow, so their difference is the number of filled slots and the ring
    // is full when it reaches slots_. The acquire pairs with pop's release, so a slot is handed
    // out again only after the consumer has finished reading it.
    if (head - tail_.load(std::memory_order_acquire) >= slots_) return nullptr;
    return bytes_.get() + (head % slots_) * slotBytes_;
}

// The release store makes the slot's bytes visible before the consumer sees the new head.
void Ring::commit() { head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

const uint8_t* Ring::front() {
    uint64_t tail = tail_.load(std::memory_order_relaxed);
    // The acquire pairs with commit's release, so the slot's contents are complete when it is
    // returned.
    if (tail == head_.load(std::memory_order_acquire)) return nullptr;
    return bytes_.get() + (tail % slots_) * slotBytes_;
}

void Ring::pop() { tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

// Example: "logs/run.csv" with index 2 gives "logs/run_2.csv"; "logs.d/run" with index 1 has its
// last dot before the slash and gives "logs.d/run_1".
std::string filePath(const std::string& path, uint32_t index) {
    if (index == 0) return path;
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    std::string suffix = "_" + std::to_string(index);
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

static uint32_t slotBytesOf(const std::vector<std::unique_ptr<Source>>& sources) {
    // The first 8 bytes of a slot hold the u64 cycle counter, so slotsFor never divides by zero.
    size_t bytes = 8;
    for (const auto& s : sources) bytes += s->sampleBytes();
    return static_cast<uint32_t>(bytes);
}

Run::Run(std::vector<std::unique_ptr<Source>> sources, Options options, std::string header,
         std::string path, double cycleMs)
    : sources_(std::move(sources)),
      options_(std::move(options)),
      header_(std::move(header)),
      path_(std::move(path)),
      delimiter_(options_.delimiter.empty() ? "," : options_.delimiter),
      cycleMs_(cycleMs),
      slotBytes_(slotBytesOf(sources_)),
      ring_(slotBytes_, slotsFor(slotBytes_)) {
    // Column names follow source order, the same order formatRow writes values in.
    for (const auto& s : sources_)
        columns_.insert(columns_.end(), s->columns().begin(), s->columns().end());
}

Run::~Run() { close(); }

bool Run::open() { return openFile(0); }

bool Run::openFile(uint32_t index) {
    std::string path = filePath(path_, index);
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A failure here is only recorded in ec; fopen below then reports it.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    file_ = file;
    fileIndex_ = index;
    fileBytes_ = 0;
    // Counts every file opened, including reopened ones when the files rotate.
    fileCount_.fetch_add(1, std::memory_order_relaxed);
    // The header lines as given, then the title line.
    std::string top = header_;
    // Ensures the header ends with a newline so the title line starts on its own line.
    if (!top.empty() && top.back() != '\n') top += '\n';
    top += "Cycle";
    top += delimiter_;
    top += "Time[ms]";
    for (const Column& c : columns_) {
        top += delimiter_;
        top += c.name;
    }
    if (options_.delimInLastCol) top += delimiter_;
    top += '\n';
    if (!writeText(top.data(), top.size()) || std::fflush(file_) != 0) {
        close();
        return false;
    }
    return true;
}

bool Run::writeText(const char* text, size_t size) {
    if (size == 0) return true;
    if (std::fwrite(text, 1, size, file_) != size) return false;
    fileBytes_ += size;
    // fileBytes_ covers only the current file and is reset by openFile; writtenBytes_ covers the
    // whole run and stops at UINT32_MAX instead of wrapping.
    uint64_t total = writtenBytes_.load(std::memory_order_relaxed) + size;
    writtenBytes_.store(total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total),
                        std::memory_order_relaxed);
    return true;
}

void Run::close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

bool Run::sample(const SampleContext& context) {
    uint8_t* slot = ring_.reserve();
    if (!slot) return false;
    // Slot layout: the cycle counter, then each source's sampleBytes in source order; formatRow
    // reads it back in that same layout.
    std::memcpy(slot, &context.cycle, 8);
    uint8_t* at = slot + 8;
    for (const auto& s : sources_) {
        s->sample(context, at);
        at += s->sampleBytes();
    }
    // Published only after every source has written, so the writer never reads a partly filled
    // slot.
    ring_.commit();
    return true;
}

bool Run::offersCondition() const {
    for (const auto& s : sources_)
        if (s->offersCondition()) return true;
    return false;
}

void Run::arm(const SampleContext& context) {
    for (const auto& s : sources_)
        if (s->offersCondition()) s->arm(context);
}

bool Run::conditionHolds(const SampleContext& context) {
    for (const auto& s : sources_)
        if (s->offersCondition() && s->conditionHolds(context)) return true;
    return false;
}

void Run::formatRow(const uint8_t* slot, std::string& out) const {
    char number[64];
    auto put = [&](const char* end) { out.append(number, static_cast<size_t>(end - number)); };
    uint64_t cycle;
    std::memcpy(&cycle, slot, 8);
    put(std::to_chars(number, number + sizeof number, cycle).ptr);
    out += delimiter_;
    // Time is relative to the run's first sample: cycle 1005, firstCycle 1000 and cycleMs 0.4 give
    // 2.000.
    double ms = static_cast<double>(cycle - firstCycle) * cycleMs_;
    put(std::to_chars(number, number + sizeof number, ms, std::chars_format::fixed, 3).ptr);
    const uint8_t* at = slot + 8;
    const RowFormat format{delimiter_, static_cast<int>(options_.precision)};
    for (const auto& s : sources_) {
        s->format(at, format, out);
        at += s->sampleBytes();
    }
    if (options_.delimInLastCol) out += delimiter_;
    out += '\n';
}

bool Run::drain() {
    if (closed()) return true;
    bool finished = finished_.load(std::memory_order_acquire);  // before the ring is read
    uint32_t rows = 0;
    text_.clear();
    auto flush = [&]() {
        // written_ counts rows only once their text has actually reached the file.
        bool ok = file_ && writeText(text_.data(), text_.size());
        text_.clear();
        if (ok) written_.fetch_add(rows, std::memory_order_relaxed);
        rows = 0;
        return ok;
    };
    bool ok = file_ != nullptr;
    while (ok) {
        const uint8_t* slot = ring_.front();
        if (!slot) break;
        formatRow(slot, text_);
        ++rows;
        ring_.pop();
        // Checked after the row is appended, so a file ends at or just past the limit: at 950 of
        // 1000 bytes, a 60-byte row is written (1010) and the next row goes to a new file.
        bool full = options_.maxFileSize > 0 && fileBytes_ + text_.size() >= options_.maxFileSize;
        if (full || text_.size() >= kFlushBytes) ok = flush();
        if (ok && full) {
            // The next file, or the first again when the files rotate; the
            // log ends when they are used up.
            close();
            uint32_t next = fileIndex_ + 1;
            // Example: with maxFileCount 3, files 0, 1 and 2 are used; after file 2 the log either
            // ends or reopens file 0, and "wb" truncates it.
            if (options_.maxFileCount > 0 && next >= options_.maxFileCount) {
                if (!options_.rotate) {
                    filesUsedUp_.store(true, std::memory_order_release);
                    finished = true;
                    break;
                }
                next = 0;
            }
            ok = openFile(next);
        }
    }
    // Flushing both the pending text and the stdio buffer on every drain keeps the file up to date
    // with every row taken from the ring.
    if (ok && file_) ok = flush() && std::fflush(file_) == 0;
    // Stopping because the files are used up is not treated as a write failure.
    if (!ok && !filesUsedUp()) writeFailed_.store(true, std::memory_order_release);
    if (!ok || finished) {
        close();
        closed_.store(true, std::memory_order_release);
        return true;
    }
    return false;
}

// thread_ is declared last, so mu_, cv_ and runs_ already exist when loop starts.
Writer::Writer() : thread_([this] { loop(); }) {}

Writer::~Writer() { stop(); }

void Writer::add(std::shared_ptr<Run> run) {
    std::lock_guard<std::mutex> lock(mu_);
    runs_.push_back(std::move(run));
}

void Writer::stop() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        // Lets a later call, such as the one from the destructor, return at once after the thread
        // has been joined.
        if (stopping_ && !thread_.joinable()) return;
        stopping_ = true;
        // Finishing every run lets each one drain and close, which is the only way loop can exit.
        for (auto& run : runs_) run->finish();
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Writer::loop() {
    std::vector<std::shared_ptr<Run>> runs;
    for (;;) {
        bool stopping;
        {
            std::unique_lock<std::mutex> lock(mu_);
            // The wait has no predicate and times out after 2 ms, so runs are drained at least
            // about every 2 ms, and a notify or spurious wake-up only drains them sooner.
            cv_.wait_for(lock, std::chrono::milliseconds(2));
            stopping = stopping_;
            // Copying the shared pointers lets drain run without holding mu_, so add never waits
            // on file I/O.
            runs = runs_;
        }
        std::vector<Run*> done;
        for (auto& run : runs)
            if (run->drain()) done.push_back(run.get());
        {
            std::lock_guard<std::mutex> lock(mu_);
            for (Run* d : done)
                for (size_t i = 0; i < runs_.size(); ++i)
                    if (runs_[i].get() == d) {
                        runs_.erase(runs_.begin() + static_cast<long>(i));
                        break;
                    }
            // The thread exits only when stopping and every run has closed; runs added during a
            // drain stay in the list for the next pass.
            if (stopping && runs_.empty()) return;
        }
        runs.clear();
    }
}

}  // namespace zyra::engine::logs

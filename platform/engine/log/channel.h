/*
 * A log channel's run: from StartLog until its file is closed.
 *
 * The cycle thread is the only producer of a run's ring (fixed slots of one
 * sample each: the u64 cycle counter, then every source's values) and the
 * writer thread its only consumer; head and tail are atomics, nothing else
 * is shared while the run is live. The writer formats samples as text rows
 * and writes the file, splits it when it reaches its size limit, and closes
 * it once the run is over and the ring is empty.
 */
#ifndef ZYRA_PLATFORM_ENGINE_LOG_CHANNEL_H
#define ZYRA_PLATFORM_ENGINE_LOG_CHANNEL_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sources.h"

namespace zyra::engine::logs {

/* The options of a channel, as SetLogOption gave them. */
struct Options {
    uint32_t maxFileSize = 0;   // [bytes]; 0: one file
    uint32_t maxFileCount = 0;  // with maxFileSize: files before the log ends (or rotates)
    uint32_t samplingTimeMs = 1000;
    bool rotate = false;
    bool stopOnOverflow = false;
    uint32_t periodCycles = 1;
    uint32_t precision = 9;
    bool delimInLastCol = false;
    std::string delimiter;  // empty: ","
    bool triggerOnCondition = false;
    bool triggerOnEvent = false;
    uint32_t triggerEventId = 0;
};

/* Single-producer single-consumer ring of fixed-size slots. */
class Ring {
public:
    Ring(uint32_t slotBytes, uint32_t slots);
    /* Producer: the next free slot, or null when the ring is full. */
    uint8_t* reserve();
    void commit();
    /* Consumer: the oldest filled slot, or null when the ring is empty. */
    const uint8_t* front();
    void pop();

private:
    const uint32_t slotBytes_;
    const uint32_t slots_;
    std::unique_ptr<uint8_t[]> bytes_;
    alignas(64) std::atomic<uint64_t> head_{0};  // written by the producer
    alignas(64) std::atomic<uint64_t> tail_{0};  // written by the consumer
};

class Run {
public:
    Run(std::vector<std::unique_ptr<Source>> sources, Options options, std::string header,
        std::string path, double cycleMs);
    ~Run();

    /* Opens the first file and writes its header and title line; false when
     * the path cannot be created or written (nothing is left open). */
    bool open();

    /* Cycle thread: one sample, or false when the ring is full. */
    bool sample(const SampleContext& context);

    /* Cycle thread: the start condition of the sources that offer one
     * (Source::offersCondition); holds when any of them holds. */
    bool offersCondition() const;
    void arm(const SampleContext& context);
    bool conditionHolds(const SampleContext& context);

    /* Command or cycle thread: no more samples; the writer drains the ring
     * and closes the file. */
    void finish() { finished_.store(true, std::memory_order_release); }
    bool closed() const { return closed_.load(std::memory_order_acquire); }
    bool writeFailed() const { return writeFailed_.load(std::memory_order_acquire); }
    /* The log has used its files and does not rotate: the channel ends. */
    bool filesUsedUp() const { return filesUsedUp_.load(std::memory_order_acquire); }

    uint32_t written() const { return written_.load(std::memory_order_relaxed); }
    uint32_t writtenBytes() const { return writtenBytes_.load(std::memory_order_relaxed); }
    uint32_t fileCount() const { return fileCount_.load(std::memory_order_relaxed); }
    uint64_t firstCycle = 0;  // set by the cycle at the first sample
    const Options& options() const { return options_; }

    /* Writer thread: writes what the ring holds; closes the file when the run
     * is finished and drained (or a write failed). True once closed. */
    bool drain();

private:
    bool openFile(uint32_t index);
    bool writeText(const char* text, size_t size);
    void formatRow(const uint8_t* slot, std::string& out) const;
    void close();

    std::vector<std::unique_ptr<Source>> sources_;
    std::vector<Column> columns_;
    Options options_;
    std::string header_, path_, delimiter_;
    double cycleMs_;
    uint32_t slotBytes_;
    Ring ring_;

    // Writer thread only.
    FILE* file_ = nullptr;
    uint32_t fileIndex_ = 0;
    uint64_t fileBytes_ = 0;
    std::string text_;

    std::atomic<bool> finished_{false};
    std::atomic<bool> closed_{false};
    std::atomic<bool> writeFailed_{false};
    std::atomic<bool> filesUsedUp_{false};
    std::atomic<uint32_t> written_{0};
    std::atomic<uint32_t> writtenBytes_{0};
    std::atomic<uint32_t> fileCount_{0};
};

/* The thread that writes every channel's file. */
class Writer {
public:
    Writer();
    ~Writer();
    void add(std::shared_ptr<Run> run);
    /* Drains and closes every run, then ends the thread. */
    void stop();

private:
    void loop();
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::shared_ptr<Run>> runs_;
    bool stopping_ = false;
    std::thread thread_;
};

/* The file of index 0 is the path itself; later ones get "_<index>" before
 * the extension. */
std::string filePath(const std::string& path, uint32_t index);

}  // namespace zyra::engine::logs

#endif

/*
 * What a log channel records: one source per log input. A source is made
 * once from a module's log input data (on a command thread), then sampled on
 * the cycle thread into 8-byte values, one per column, and its columns are
 * named for the file's title line.
 *
 * The sources are rows of one table (kinds() in sources.cpp), by module id:
 * 10 core motion (axes of the published status), 11 the log module itself,
 * 14 the I/O image and 18 user memory (iosources.*, from the Machine's
 * images). A source's sample is 8 bytes per column unless it packs its
 * own (sampleBytes(), format()); the I/O and user-memory sources keep the
 * bytes their bits live in and write one 0/1 column per bit.
 */
#ifndef ZYRA_PLATFORM_ENGINE_LOG_SOURCES_H
#define ZYRA_PLATFORM_ENGINE_LOG_SOURCES_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zyra::engine {
class Engine;
class Machine;
}  // namespace zyra::engine

namespace zyra::engine::logs {

/* How a column's 8 bytes are written: a double, or a signed integer. */
enum class ColumnKind : uint8_t { Real, Integer };

struct Column {
    std::string name;
    ColumnKind kind;
};

/* What a source samples from, on the cycle thread with the machine's lock. */
struct SampleContext {
    uint64_t cycle;
    Machine& machine;
};

/* How a row's values are written (writer thread). */
struct RowFormat {
    const std::string& delimiter;
    int precision;  // decimals of real values
};

/* An 8-byte value as a column: the delimiter, then the double (precision
 * decimals) or the signed integer. */
void appendValue(ColumnKind kind, const uint8_t* at, const RowFormat& format, std::string& out);

class Source {
public:
    virtual ~Source() = default;
    virtual uint32_t moduleId() const = 0;
    /* Columns, in the order of the values sample() writes. */
    virtual const std::vector<Column>& columns() const = 0;
    /* Bytes of one sample: by default an 8-byte value per column. */
    virtual uint32_t sampleBytes() const {
        return static_cast<uint32_t>(8 * columns().size());
    }
    /* Writes sampleBytes() bytes (values in host order) to out. */
    virtual void sample(const SampleContext& context, uint8_t* out) const = 0;
    /* Appends every column of a sample, each after the delimiter. */
    virtual void format(const uint8_t* sample, const RowFormat& format, std::string& out) const;

    /* Start condition of a channel that waits for one (cycle thread): a
     * source that offers one is armed in the first cycle the channel waits,
     * then asked every cycle whether it holds. */
    virtual bool offersCondition() const { return false; }
    virtual void arm(const SampleContext&) {}
    virtual bool conditionHolds(const SampleContext&) { return false; }
};

/* A source of module moduleId's log input data: 0 and *source, or the
 * answer: 69655 when the engine has no such module or the module offers no
 * log input, 1555 when the data does not fit the module's form. */
int32_t makeSource(Engine& engine, uint32_t moduleId, const uint8_t* data, uint32_t size,
                   std::unique_ptr<Source>* source);

/* Fills the engine's part of module moduleId's log input data in place,
 * once it made a source: module 14's bit masks, module 18's mask length,
 * byte list and mask. Other modules' data stays as it is. */
void completeInput(uint32_t moduleId, uint8_t* data, uint32_t size);

}  // namespace zyra::engine::logs

#endif

/*
 * What a log channel records: one source per log input. A source is made
 * once from a module's log input data (on a command thread), then sampled on
 * the cycle thread into 8-byte values, one per column, and its columns are
 * named for the file's title line.
 *
 * The sources are rows of one table (kinds() in sources.cpp), by module id:
 * 10 core motion (axes of the published status), 11 the log module itself.
 * A module that offers log inputs adds its row and a maker in a file of its
 * own (the I/O module 14 and user memory 18: a maker that reads their input
 * data and samples the Machine's images).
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

class Source {
public:
    virtual ~Source() = default;
    virtual uint32_t moduleId() const = 0;
    /* Columns, in the order of the values sample() writes. */
    virtual const std::vector<Column>& columns() const = 0;
    /* Writes columns().size() 8-byte values (host order) to out. */
    virtual void sample(const SampleContext& context, uint8_t* out) const = 0;
};

/* A source of module moduleId's log input data: 0 and *source, or the
 * answer: 69655 when the engine has no such module or the module offers no
 * log input, 1555 when the data does not fit the module's form. */
int32_t makeSource(Engine& engine, uint32_t moduleId, const uint8_t* data, uint32_t size,
                   std::unique_ptr<Source>* source);

}  // namespace zyra::engine::logs

#endif

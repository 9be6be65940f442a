/*
 * The command table of an engine module: {id, name, in-record size rule,
 * handler function}, and the one dispatcher that serves every module from
 * its table.
 *
 *   const CommandTable& MyModule::commands() const {
 *       static const CommandTable table{
 *           {0, "GetVersion", SizeRule::none(), &run<MyModule, &MyModule::getVersion>},
 *           {1, "SetThing", SizeRule::exact(16), &run<MyModule, &MyModule::setThing>},
 *           {200, "TestHook", SizeRule::exact(12), &run<MyModule, &MyModule::testHook>,
 *            SizeRule::none(), CommandKind::TestHook},
 *       };
 *       return table;
 *   }
 *
 * The dispatcher answers, in this order: 304 for an id the table does not
 * hold (and for a test hook while the engine runs without them), 1555 for an
 * in or in2 record whose size the entry refuses; then the handler runs.
 * Sizes that depend on the contents (counts of entries) stay the handler's
 * to check: the rule then states the least a record can have.
 */
#ifndef ZYRA_PLATFORM_ENGINE_COMMAND_TABLE_H
#define ZYRA_PLATFORM_ENGINE_COMMAND_TABLE_H

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "module_handler.h"

namespace zyra::engine {

/* The sizes of record a command takes [bytes]. */
struct SizeRule {
    enum class Kind : uint8_t { Exact, AtLeast, Any };
    Kind kind = Kind::Exact;
    uint32_t bytes = 0;

    static constexpr SizeRule none() { return {Kind::Exact, 0}; }
    static constexpr SizeRule exact(uint32_t n) { return {Kind::Exact, n}; }
    static constexpr SizeRule atLeast(uint32_t n) { return {Kind::AtLeast, n}; }
    static constexpr SizeRule any() { return {Kind::Any, 0}; }

    constexpr bool accepts(uint32_t size) const {
        return kind == Kind::Any || (kind == Kind::Exact ? size == bytes : size >= bytes);
    }
    /* True when some record is too short for the rule (what a short record
     * is: bytes - 1). */
    constexpr bool hasShortForm() const { return kind != Kind::Any && bytes > 0; }
};

enum class CommandKind : uint8_t {
    Normal,
    // Served only while the engine runs with test hooks (ZYRAEngine
    // --test-hooks, ZYRA_ENGINE_TEST_HOOKS=1, EngineConfig::testHooks);
    // otherwise answered 304 like an unknown id.
    TestHook,
};

using CommandFunction = int32_t (*)(ModuleHandler& module, const Command& command);

struct CommandSpec {
    uint32_t id;
    const char* name;  // as logs and the module's README name it
    SizeRule in;
    CommandFunction function;
    SizeRule in2 = SizeRule::none();
    CommandKind kind = CommandKind::Normal;
};

/* Adapts a member function of the module to a table entry. */
template <class M, int32_t (M::*F)(const Command&)>
int32_t run(ModuleHandler& module, const Command& command) {
    return (static_cast<M&>(module).*F)(command);
}

class CommandTable {
public:
    /* Entries in any order; ids must be unique (checked: a duplicate aborts,
     * it is a programming error found by the first start). */
    CommandTable(std::initializer_list<CommandSpec> entries);

    /* The entry of id, or null. */
    const CommandSpec* find(uint32_t id) const;
    /* Every entry, by id. */
    const std::vector<CommandSpec>& entries() const { return entries_; }
    /* The name of id's command, or null. */
    const char* name(uint32_t id) const;

private:
    std::vector<CommandSpec> entries_;
};

/* Serves one command of module from its table (see the header comment).
 * testHooks: whether TestHook entries are served. */
int32_t dispatch(ModuleHandler& module, const Command& command, bool testHooks);

}  // namespace zyra::engine

#endif

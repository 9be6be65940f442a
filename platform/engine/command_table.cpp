/*
 * Builds a module's command table sorted by id, finds entries in it by binary search, and serves
 * every command through one dispatcher that checks the table before calling the handler. The
 * constructor aborts the process on a duplicate id, so find never has to choose between entries.
 * dispatch answers not-supported for an unknown id, and for a test hook while hooks are off. It
 * answers wrong-in-size when either record fails its size rule, and otherwise returns the
 * handler's result.
 */
#include "command_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "result_codes.h"

namespace zyra::engine {

CommandTable::CommandTable(std::initializer_list<CommandSpec> entries) : entries_(entries) {
    std::sort(entries_.begin(), entries_.end(),
              [](const CommandSpec& a, const CommandSpec& b) { return a.id < b.id; });
    // Comparing only neighbours finds every duplicate because the entries were just sorted by id.
    for (size_t i = 1; i < entries_.size(); ++i) {
        if (entries_[i].id == entries_[i - 1].id) {
            std::fprintf(stderr, "ZYRAEngine: command %u listed twice (%s, %s)\n", entries_[i].id,
                         entries_[i - 1].name, entries_[i].name);
            std::abort();
        }
    }
}

const CommandSpec* CommandTable::find(uint32_t id) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const CommandSpec& e, uint32_t v) { return e.id < v; });
    return it != entries_.end() && it->id == id ? &*it : nullptr;
}

const char* CommandTable::name(uint32_t id) const {
    const CommandSpec* entry = find(id);
    return entry ? entry->name : nullptr;
}

int32_t dispatch(ModuleHandler& module, const Command& command, bool testHooks) {
    const CommandSpec* entry = module.commands().find(command.request.commandId);
    if (!entry || (entry->kind == CommandKind::TestHook && !testHooks)) return rc::kNotSupported;
    if (!entry->in.accepts(command.in.size) || !entry->in2.accepts(command.in2.size)) {
        return rc::kWrongInSize;
    }
    return entry->function(module, command);
}

}  // namespace zyra::engine

// The contract every engine module keeps with its command table, checked
// through the real device library against a running engine: every entry
// has a name; an id the table does not hold answers 304; a record of a size
// the entry refuses answers 1555 before the handler runs (too short, one
// byte too long for an exact size, a second block the command does not
// take); a test hook answers 304 unless the engine runs with test hooks.
#ifndef ZYRA_TESTS_PLATFORM_COMMAND_TABLE_CONTRACT_H
#define ZYRA_TESTS_PLATFORM_COMMAND_TABLE_CONTRACT_H

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "command_table.h"
#include "engine.h"
#include "qxdll.h"

namespace zyra::test {

constexpr int32_t kNotSupported = 304;
constexpr int32_t kWrongInSize = 1555;

inline int32_t sendSized(uint64_t h, uint32_t module, uint32_t id, uint32_t inSize,
                         uint32_t in2Size = 0) {
    std::vector<uint8_t> in(inSize + 1, 0), in2(in2Size + 1, 0);
    if (in2Size == 0) {
        return qxdll_SendCommand(h, module, id, inSize ? in.data() : nullptr, inSize, nullptr, 0, 0,
                                 nullptr);
    }
    return qxdll_SendCommandDbl(h, module, id, inSize ? in.data() : nullptr, inSize, in2.data(),
                                in2Size, nullptr, 0, nullptr, 0, 0, nullptr);
}

/* A size the rule accepts: the least one. */
inline uint32_t acceptedSize(const engine::SizeRule& rule) {
    return rule.kind == engine::SizeRule::Kind::Any ? 0 : rule.bytes;
}

/* Walks the table of module on the engine that device h belongs to. */
inline void checkCommandTable(uint64_t h, uint32_t module, const engine::CommandTable& table,
                              bool testHooks) {
    using engine::CommandKind;
    using engine::SizeRule;
    const auto& entries = table.entries();
    std::set<std::string> names;
    for (const engine::CommandSpec& e : entries) {
        SCOPED_TRACE("module " + std::to_string(module) + " command " + std::to_string(e.id));
        ASSERT_NE(e.name, nullptr);
        EXPECT_NE(std::string(e.name), "");
        EXPECT_TRUE(names.insert(e.name).second) << "name used twice: " << e.name;
        EXPECT_EQ(table.find(e.id), &e);

        if (e.kind == CommandKind::TestHook && !testHooks) {
            EXPECT_EQ(sendSized(h, module, e.id, acceptedSize(e.in)), kNotSupported);
            continue;
        }
        if (e.in.hasShortForm()) {
            EXPECT_EQ(sendSized(h, module, e.id, e.in.bytes - 1), kWrongInSize) << "short record";
        }
        if (e.in.kind == SizeRule::Kind::Exact) {
            EXPECT_EQ(sendSized(h, module, e.id, e.in.bytes + 1), kWrongInSize) << "long record";
        }
        if (e.in2.kind == SizeRule::Kind::Exact && e.in2.bytes == 0) {
            EXPECT_EQ(sendSized(h, module, e.id, acceptedSize(e.in), 8), kWrongInSize)
                << "second block";
        }
    }

    // Ids the table does not hold: the gaps, the next one, the last u32.
    std::vector<uint32_t> unknown = {entries.empty() ? 0u : entries.back().id + 1, 0xFFFFFFFFu};
    for (size_t i = 1; i < entries.size() && unknown.size() < 6; ++i) {
        if (entries[i].id > entries[i - 1].id + 1) unknown.push_back(entries[i - 1].id + 1);
    }
    if (!entries.empty() && entries.front().id > 0) unknown.push_back(0);
    for (uint32_t id : unknown) {
        ASSERT_EQ(table.find(id), nullptr);
        EXPECT_EQ(sendSized(h, module, id, 0), kNotSupported) << "id " << id;
        EXPECT_EQ(sendSized(h, module, id, 4, 4), kNotSupported) << "id " << id << " two blocks";
    }
}

}  // namespace zyra::test

#endif

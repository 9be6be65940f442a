// Module 0 (the engine itself) keeps the contract of its command table.
#include <gtest/gtest.h>

#include <string>

#include "command_table_contract.h"
#include "engine.h"
#include "module_engine.h"
#include "qxdll.h"
#include "test_support.h"

namespace zyra::test {
namespace {

TEST(EngineModuleContract, WalksItsCommandTable) {
    const std::string ns = uniqueNamespace("c0");
    ScopedNamespace scope(ns);
    engine::Engine engine(engine::EngineConfig{ns, 1000});
    std::string why;
    ASSERT_EQ(engine.start(&why), engine::StartResult::Ok) << why;
    uint64_t h = 0;
    ASSERT_EQ(qxdll_CreateDevice(&h, u"contract", 1, 0), 0);

    const engine::CommandTable& table = engine.module(engine::EngineModule::kModuleId)->commands();
    EXPECT_EQ(table.entries().size(), 12u);  // 0 StartCommunication .. 11 SleepAtEngine
    checkCommandTable(h, engine::EngineModule::kModuleId, table, false);
    // Refused records changed nothing: the engine did not start communicating.
    EXPECT_EQ(engine.state(), transport::EngineState::Running);

    qxdll_CloseDevice(&h, 0);
    engine.stop();
    EXPECT_TRUE(shmObjectsOf(ns).empty());
    removeShmOf(ns);
}

}  // namespace
}  // namespace zyra::test

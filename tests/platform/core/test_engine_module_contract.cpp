// Module 0 (the engine itself) keeps the contract of its command table.
#include <gtest/gtest.h>

#include <string>

#include "command_table_contract.h"
#include "engine.h"
#include "module_engine.h"
#include "qxdll.h"
#include "test_engine.h"

namespace zyra::test {
namespace {

TEST(EngineModuleContract, WalksItsCommandTable) {
    TestEngine test("c0");
    ASSERT_TRUE(test.start());
    uint64_t h = 0;
    ASSERT_EQ(qxdll_CreateDevice(&h, u"contract", 1, 0), 0);

    const engine::CommandTable& table =
        test.engine().module(engine::EngineModule::kModuleId)->commands();
    EXPECT_EQ(table.entries().size(), 12u);  // 0 StartCommunication .. 11 SleepAtEngine
    checkCommandTable(h, engine::EngineModule::kModuleId, table, false);
    // Refused records changed nothing: the engine did not start communicating.
    EXPECT_EQ(test.engine().state(), transport::EngineState::Running);
    qxdll_CloseDevice(&h, 0);
}

}  // namespace
}  // namespace zyra::test

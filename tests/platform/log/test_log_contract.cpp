// Module 11 (file logs) keeps the contract of its command table.
#include <gtest/gtest.h>

#include "command_table_contract.h"
#include "engine.h"
#include "log/module.h"
#include "qxdll.h"
#include "standard_modules.h"
#include "test_engine.h"

namespace zyra::test {
namespace {

TEST(LogContract, WalksItsCommandTable) {
    TestEngine test("c11");
    engine::registerStandardModules(test.engine(), {/*manualMotion=*/true});
    ASSERT_TRUE(test.start());
    uint64_t h = 0;
    ASSERT_EQ(qxdll_CreateDevice(&h, u"contract", 1, 0), 0);
    const engine::CommandTable& table = test.engine().module(engine::LogModule::kModuleId)->commands();
    checkCommandTable(h, engine::LogModule::kModuleId, table, false);
    qxdll_CloseDevice(&h, 0);
}

}  // namespace
}  // namespace zyra::test

// Module 14 (process I/O) keeps the contract of its command table, with the
// engine's test hooks off and on.
#include <gtest/gtest.h>

#include <string>

#include "command_table_contract.h"
#include "engine.h"
#include "io/module.h"
#include "qxdll.h"
#include "standard_modules.h"
#include "test_engine.h"

namespace zyra::test {
namespace {

using engine::IoModule;

// The bool parameter says whether the engine runs with its test hooks on. Each test runs once per
// value.
class IoContract : public ::testing::TestWithParam<bool> {};

TEST_P(IoContract, WalksItsCommandTable) {
    const bool hooks = GetParam();
    TestEngine test("c14", hooks);
    engine::registerStandardModules(test.engine(), {/*manualMotion=*/true});
    ASSERT_TRUE(test.start());
    uint64_t h = 0;
    ASSERT_EQ(qxdll_CreateDevice(&h, u"contract", 1, 0), 0);
    // The table comes from the module the engine actually serves. Command 200 must be present and
    // of kind TestHook in both runs. checkCommandTable is told whether hooks are on, so it can
    // expect the matching behaviour.
    const engine::CommandTable& table = test.engine().module(IoModule::kModuleId)->commands();
    const engine::CommandSpec* hook = table.find(200);
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(hook->kind, engine::CommandKind::TestHook);
    checkCommandTable(h, IoModule::kModuleId, table, hooks);
    qxdll_CloseDevice(&h, 0);
}

// The name generator gives the runs the suffixes Off and On, for example
// TestHooks/IoContract.WalksItsCommandTable/On.
INSTANTIATE_TEST_SUITE_P(TestHooks, IoContract, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("On") : std::string("Off");
                         });

}  // namespace
}  // namespace zyra::test

// Module 10 (core motion) keeps the contract of its command table, with the
// engine's test hooks off and on.
#include <gtest/gtest.h>

#include <string>

#include "command_table_contract.h"
#include "coremotion/module.h"
#include "engine.h"
#include "qxdll.h"
#include "standard_modules.h"
#include "test_support.h"

namespace zyra::test {
namespace {

using engine::CoreMotionModule;

// Parameterized on the engine's test hooks flag, so the same walk of the command table runs once
// with the hooks off and once with them on.
class CoreMotionContract : public ::testing::TestWithParam<bool> {};

TEST_P(CoreMotionContract, WalksItsCommandTable) {
    const bool hooks = GetParam();
    const std::string ns = uniqueNamespace("c10");
    ScopedNamespace scope(ns);
    // The engine runs in a namespace of its own, so once it stops the test can check that it left
    // no shared memory objects behind.
    engine::EngineConfig config{ns, 1000};
    config.testHooks = hooks;
    engine::Engine engine(config);
    engine::registerStandardModules(engine, {/*manualMotion=*/true});
    std::string why;
    ASSERT_EQ(engine.start(&why), engine::StartResult::Ok) << why;
    uint64_t h = 0;
    // The device is created before the walk because checkCommandTable sends its commands through
    // the handle h.
    ASSERT_EQ(qxdll_CreateDevice(&h, u"contract", 1, 0), 0);

    const engine::CommandTable& table = engine.module(CoreMotionModule::kModuleId)->commands();
    const engine::CommandSpec* hook = table.find(CoreMotionModule::kTestHookCommand);
    ASSERT_NE(hook, nullptr);
    // The test hook command is in the table with kind TestHook in both instances, whatever the
    // flag says.
    EXPECT_EQ(hook->kind, engine::CommandKind::TestHook);
    checkCommandTable(h, CoreMotionModule::kModuleId, table, hooks);

    qxdll_CloseDevice(&h, 0);
    engine.stop();
    // This is checked only after stop; removeShmOf then clears the namespace whether or not the
    // check passed.
    EXPECT_TRUE(shmObjectsOf(ns).empty());
    removeShmOf(ns);
}

INSTANTIATE_TEST_SUITE_P(TestHooks, CoreMotionContract, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the instances On for true and Off for false.
                             return info.param ? std::string("On") : std::string("Off");
                         });

}  // namespace
}  // namespace zyra::test

// An engine run in-process for one test, in a namespace of its own: register
// modules on engine(), then start(); when it goes, the engine stops and the
// namespace must be left empty.
#ifndef ZYRA_TESTS_PLATFORM_TEST_ENGINE_H
#define ZYRA_TESTS_PLATFORM_TEST_ENGINE_H

#include <gtest/gtest.h>

#include <string>

#include "engine.h"
#include "test_support.h"

namespace zyra::test {

class TestEngine {
public:
    explicit TestEngine(const char* tag, bool testHooks = false)
        : ns_(uniqueNamespace(tag)), scope_(ns_), engine_(config(ns_, testHooks)) {}
    ~TestEngine() {
        engine_.stop();
        EXPECT_TRUE(shmObjectsOf(ns_).empty());
        removeShmOf(ns_);
    }
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    engine::Engine& engine() { return engine_; }
    const std::string& ns() const { return ns_; }
    ::testing::AssertionResult start() {
        std::string why;
        if (engine_.start(&why) == engine::StartResult::Ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << why;
    }

private:
    static engine::EngineConfig config(const std::string& ns, bool testHooks) {
        engine::EngineConfig c{ns, 1000};
        c.testHooks = testHooks;
        return c;
    }

    std::string ns_;
    ScopedNamespace scope_;
    engine::Engine engine_;
};

}  // namespace zyra::test

#endif

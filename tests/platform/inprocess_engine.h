// The fixture of the tests that run an engine in-process (own namespace, with
// the test module) and speak to it through the real device library.
#ifndef ZYRA_TESTS_PLATFORM_INPROCESS_ENGINE_H
#define ZYRA_TESTS_PLATFORM_INPROCESS_ENGINE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine.h"
#include "module_engine.h"
#include "qxdll.h"
#include "test_modules.h"
#include "test_support.h"

namespace zyra::test {

using engine::Engine;
using engine::EngineConfig;
using engine::EngineModule;
using engine::StartResult;

// Fixture that gives each test a fresh namespace, an engine started there with one TestModule
// under TestModule::kId, and a list of every device handle made through newDevice so that TearDown
// can close them all.
class InProcessEngine : public ::testing::Test {
protected:
    // The namespace is made and scoped before startEngine because the engine's config is built
    // from ns_.
    void SetUp() override {
        ns_ = uniqueNamespace("ip");
        scope_ = std::make_unique<ScopedNamespace>(ns_);
        startEngine();
    }

    void TearDown() override {
        // Teardown runs in a fixed order: open the module's gate, close every handle in handles_,
        // stop the engine, and only then check that the namespace has no shared-memory objects
        // left. removeShmOf runs even when that check fails, so no objects are left behind.
        module_->openGate();
        for (uint64_t& h : handles_) qxdll_CloseDevice(&h, 0);
        engine_->stop();
        EXPECT_TRUE(shmObjectsOf(ns_).empty());
        removeShmOf(ns_);
    }

    // A failed ASSERT here returns only from startEngine. engine_ and module_ are already set by
    // then, so TearDown can still call them.
    void startEngine() {
        module_ = std::make_shared<TestModule>();
        engine_ = std::make_unique<Engine>(EngineConfig{ns_, 1000});
        engine_->registerModule(TestModule::kId, module_);
        std::string why;
        ASSERT_EQ(engine_->start(&why), StartResult::Ok) << why;
    }

    // The handle is recorded even when creation fails and h stays 0, and EXPECT lets the test go
    // on.
    uint64_t newDevice(const char16_t* name = u"test device", int32_t type = 1) {
        uint64_t h = 0;
        EXPECT_EQ(qxdll_CreateDevice(&h, name, type, 0), 0);
        EXPECT_NE(h, 0u);
        handles_.push_back(h);
        return h;
    }

    // Yields -1 when the library call does not fill the id.
    static int32_t deviceId(uint64_t h) {
        int32_t id = -1;
        EXPECT_EQ(qxdll_GetDeviceId(h, &id), 0);
        return id;
    }

    /* Command 0/3: the engine status record. */
    std::vector<uint8_t> engineStatus(uint64_t h) {
        // The answer buffer starts zero-filled, so bytes the engine does not write read as 0.
        std::vector<uint8_t> out(EngineModule::kEngineStatusSize);
        EXPECT_EQ(qxdll_SendCommand(h, 0, 3, nullptr, 0, out.data(), 688, 0, nullptr), 0);
        return out;
    }

    std::string ns_;
    std::unique_ptr<ScopedNamespace> scope_;
    std::shared_ptr<TestModule> module_;
    std::unique_ptr<Engine> engine_;
    std::vector<uint64_t> handles_;
};

}  // namespace zyra::test

#endif

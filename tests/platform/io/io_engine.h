// An engine with the standard modules in a namespace of its own, with a
// machine description, and one device on it; commands by raw records.
#ifndef ZYRA_TESTS_PLATFORM_IO_IO_ENGINE_H
#define ZYRA_TESTS_PLATFORM_IO_IO_ENGINE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine.h"
#include "qxdll.h"
#include "standard_modules.h"
#include "test_support.h"

namespace zyra::test {

class IoEngine {
public:
    explicit IoEngine(const char* tag, engine::MachineDescription machine = {})
        : ns_(uniqueNamespace(tag)), scope_(ns_) {
        engine::EngineConfig config{ns_, 1000};
        config.testHooks = true;
        config.machine = std::move(machine);
        engine_ = std::make_unique<engine::Engine>(config);
        engine::registerStandardModules(*engine_, {/*manualMotion=*/true});
        std::string why;
        started_ = engine_->start(&why) == engine::StartResult::Ok;
        EXPECT_TRUE(started_) << why;
        if (started_) {
            EXPECT_EQ(qxdll_CreateDevice(&h_, u"io test", 1, 0), 0);
        }
    }
    ~IoEngine() {
        if (h_) qxdll_CloseDevice(&h_, 0);
        engine_->stop();
        EXPECT_TRUE(shmObjectsOf(ns_).empty());
        removeShmOf(ns_);
    }
    IoEngine(const IoEngine&) = delete;
    IoEngine& operator=(const IoEngine&) = delete;

    engine::Engine& engine() { return *engine_; }
    engine::Machine& machine() { return engine_->machine(); }
    uint64_t handle() const { return h_; }

    // One command; the answer (outSize bytes) in *out.
    int32_t send(uint32_t module, uint32_t id, const std::vector<uint8_t>& in, uint32_t outSize = 0,
                 std::vector<uint8_t>* out = nullptr) {
        std::vector<uint8_t> answer(outSize + 1, 0);
        int32_t r = qxdll_SendCommand(h_, module, id, in.empty() ? nullptr : in.data(),
                                      static_cast<uint32_t>(in.size()),
                                      outSize ? answer.data() : nullptr, outSize, 0, nullptr);
        answer.resize(outSize);
        if (out) *out = answer;
        return r;
    }

    // A region of the engine, mapped as a client maps it (null when absent).
    uint8_t* region(const char16_t* name) {
        void* address = nullptr;
        uint64_t handle = qxdll_RtOpenSharedMemory(2, name, &address);
        if (handle == 0) return nullptr;
        handles_.push_back(handle);
        return static_cast<uint8_t*>(address);
    }

    // Waits until the engine has run `n` more full cycles.
    bool cycles(uint64_t n) {
        const uint64_t until = engine_->cycleCounter() + n + 1;
        return waitUntil([&] { return engine_->cycleCounter() >= until; });
    }

private:
    std::string ns_;
    ScopedNamespace scope_;
    std::unique_ptr<engine::Engine> engine_;
    bool started_ = false;
    uint64_t h_ = 0;
    std::vector<uint64_t> handles_;
};

}  // namespace zyra::test

#endif

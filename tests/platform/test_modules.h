// A module handler for tests, registered in in-process engines (module 100).
//   1 Echo    out1[i] = in1[i] ^ 0xA5, out2[i] = in2[i] ^ 0x5A (over the common length)
//   2 Gate    blocks until the test opens the gate, then fills out1 with 0xEE;
//             counts it when its in record changed under it meanwhile
//   3 Next    in exactly 8 bytes (u64 n); out at least 8 bytes: n + 1
//   4 Context out (40 bytes): what the engine knew of the request
// It lists itself as the motion module "TestModule".
#ifndef ZYRA_TESTS_PLATFORM_TEST_MODULES_H
#define ZYRA_TESTS_PLATFORM_TEST_MODULES_H

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "le.h"
#include "command_table.h"
#include "module_handler.h"
#include "result_codes.h"

namespace zyra::test {

class TestModule : public engine::ModuleHandler {
public:
    static constexpr uint32_t kId = 100;
    enum : uint32_t { kEcho = 1, kGate = 2, kNext = 3, kContext = 4 };
    static constexpr uint32_t kContextSize = 40;

    const engine::CommandTable& commands() const override {
        using engine::SizeRule;
        using M = TestModule;
        static const engine::CommandTable table{
            {kEcho, "Echo", SizeRule::any(), &engine::run<M, &M::echo>, SizeRule::any()},
            {kGate, "Gate", SizeRule::any(), &engine::run<M, &M::gate>, SizeRule::any()},
            {kNext, "Next", SizeRule::exact(8), &engine::run<M, &M::next>},
            {kContext, "Context", SizeRule::any(), &engine::run<M, &M::context>, SizeRule::any()},
        };
        return table;
    }

    int32_t echo(const engine::Command& c) {
        for (uint32_t i = 0; i < std::min(c.in.size, c.out.size); ++i) c.out.data[i] = c.in.data[i] ^ 0xA5;
        for (uint32_t i = 0; i < std::min(c.in2.size, c.out2.size); ++i) {
            c.out2.data[i] = c.in2.data[i] ^ 0x5A;
        }
        return rc::kOk;
    }

    int32_t gate(const engine::Command& c) {
        // The in record must stay as it came while the handler runs:
        // a client may not post its next request into it meanwhile.
        std::vector<uint8_t> atEntry(c.in.data, c.in.data + c.in.size);
        std::unique_lock<std::mutex> lock(mu_);
        ++entered_;
        lastDevice_ = c.request.deviceId;
        cv_.notify_all();
        // Bounded, so a failing test cannot keep the engine from stopping.
        cv_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
        if (c.in.size && std::memcmp(atEntry.data(), c.in.data, c.in.size) != 0) ++trampled_;
        if (c.out.data) std::memset(c.out.data, 0xEE, c.out.size);
        ++left_;
        return rc::kOk;
    }

    int32_t next(const engine::Command& c) {
        if (c.out.size < 8) return rc::kOutTooSmall;
        le::Reader r(c.in.data, c.in.size);
        le::putU64(c.out.data, r.u64() + 1);
        return rc::kOk;
    }

    int32_t context(const engine::Command& c) {
        const engine::Request& rq = c.request;
        if (c.out.size < kContextSize) return rc::kOutTooSmall;
        le::Writer w(c.out.data, c.out.size);
        w.i32(rq.deviceId);
        w.u32(rq.moduleId);
        w.u32(rq.commandId);
        w.u32(rq.flag);
        w.u32(rq.hasOptions ? 1 : 0);
        w.u32(rq.option0);
        w.u32(rq.option1);
        w.u32(rq.timeoutMs);
        w.u16(rq.hasVersion ? rq.version[0] : 0xFFFF);
        w.u16(rq.version[1]);
        w.u16(rq.version[2]);
        w.u16(rq.version[3]);
        return rc::kOk;
    }

    engine::ModuleDescription describe() const override {
        engine::ModuleDescription d;
        d.name = u"TestModule";
        d.description = u"Echo, gate, next and context";
        d.version[2] = 7;
        return d;
    }

    void openGate() {
        std::lock_guard<std::mutex> lock(mu_);
        open_ = true;
        cv_.notify_all();
    }
    bool waitEntered(int count) {
        std::unique_lock<std::mutex> lock(mu_);
        return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return entered_ >= count; });
    }
    int left() {
        std::lock_guard<std::mutex> lock(mu_);
        return left_;
    }
    int trampled() {
        std::lock_guard<std::mutex> lock(mu_);
        return trampled_;
    }
    int32_t lastGateDevice() {
        std::lock_guard<std::mutex> lock(mu_);
        return lastDevice_;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool open_ = false;
    int entered_ = 0;
    int left_ = 0;
    int trampled_ = 0;
    int32_t lastDevice_ = -1;
};

}  // namespace zyra::test

#endif

// A CoreMotion on a device of the recording seam, and what it sent.
#ifndef ZYRA_TESTS_COREMOTIONFIXTURE_H
#define ZYRA_TESTS_COREMOTIONFIXTURE_H

#include <cstring>
#include <memory>
#include <vector>

#include "SeamFixture.h"
#include "Wire.h"
#include "zyraApi/CoreMotion.h"

// Starts the engine on the recording seam with device 5, creates the device and wraps api_ in a
// CoreMotion, so each test starts from a created device with an empty call log.
class CoreMotionTest : public SeamTest {
protected:
    static constexpr int kDeviceId = 5;
    static constexpr size_t kImageSize = 58416;  // status channel image of module 10
    // 8 + 128 * 56 = 7176 bytes.
    static constexpr size_t kRegionSize = 8 + 128 * 56;

    void SetUp() override {
        SeamTest::SetUp();
        EngineRunsWithDevice(kDeviceId);
        ASSERT_EQ(0, api_.CreateDevice(""));
        core_ = std::make_unique<zyraApi::CoreMotion>(&api_);
    }
    void TearDown() override {
        // The CoreMotion is destroyed first, while the seam is still set up and api_ still exists,
        // since it holds a pointer to api_.
        core_.reset();
        SeamTest::TearDown();
    }

    // The index of the last logged call of `function`, or -1.
    static int Last(const char* function) {
        // The loop counts down with i-- > 0, so i never wraps below zero on an empty log.
        auto calls = Calls();
        for (size_t i = calls.size(); i-- > 0;)
            if (std::strcmp(calls[i].function, function) == 0) return static_cast<int>(i);
        return -1;
    }
    static std::vector<uint8_t> In(int index) {
        // The first call, with a null buffer, asks for the size; the second copies. A size of zero
        // or less yields an empty vector.
        int32_t size = qxdll_seam_GetCallData(index, 0, nullptr, 0);
        std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
        if (size > 0) qxdll_seam_GetCallData(index, 0, bytes.data(), static_cast<uint32_t>(size));
        return bytes;
    }
    // The last command of module 10: its call and its in record.
    struct Sent {
        QxSeamCall call{};
        std::vector<uint8_t> in;
        template <typename T>
        T at(size_t offset) const {
            T value{};
            if (offset + sizeof(T) <= in.size()) value = zyraApi::wire::LoadLE<T>(in.data() + offset);
            return value;
        }
    };
    static Sent LastSent() {
        Sent sent;
        int index = Last("qxdll_SendCommand");
        // With no send logged, the call is value-initialised and the in record is empty.
        if (index < 0) return sent;
        sent.call = Calls()[static_cast<size_t>(index)];
        sent.in = In(index);
        return sent;
    }
    static size_t Sends() { return CallsOf("qxdll_SendCommand").size(); }
    static std::vector<uint8_t> Bytes(const zyraApi::wire::Record& r) {
        return std::vector<uint8_t>(r.data(), r.data() + r.size());
    }
    static zyraApi::AxisSelection Selection(std::initializer_list<int32_t> axes) {
        zyraApi::AxisSelection s;
        // Appends the axes in the order given and counts them in axisCount.
        for (int32_t a : axes) s.axis[s.axisCount++] = a;
        return s;
    }

    zyraApi::ZYRAApi api_;
    std::unique_ptr<zyraApi::CoreMotion> core_;
};

#endif

// A Log on a device of the recording seam, and what it sent.
#ifndef ZYRA_TESTS_LOGFIXTURE_H
#define ZYRA_TESTS_LOGFIXTURE_H

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SeamFixture.h"
#include "qxdll_seam.h"
#include "zyraApi/Log.h"

// Gives each test a device on a running engine and a Log on it, plus helpers that read back what
// the Log sent and that write golden records by hand.
class LogTest : public SeamTest {
protected:
    using Bytes = std::vector<uint8_t>;

    void SetUp() override {
        SeamTest::SetUp();
        EngineRunsWithDevice(4);
        ASSERT_EQ(0, api_.CreateDevice(""));
        log_ = std::make_unique<zyraApi::Log>(&api_);
    }
    // The Log is released before the seam is torn down, so anything its destructor calls still
    // reaches a live seam.
    void TearDown() override {
        log_.reset();
        SeamTest::TearDown();
    }

    // call is the recorded call itself; in and in2 are its first and second data blocks, and the
    // second is used by the two-block command.
    struct Sent {
        QxSeamCall call{};
        Bytes in, in2;
    };
    // Asks the seam for the length with a null buffer first, then copies that many bytes; a length
    // of zero or below gives an empty result.
    static Bytes Data(int index, int which) {
        int32_t size = qxdll_seam_GetCallData(index, which, nullptr, 0);
        Bytes bytes(size > 0 ? static_cast<size_t>(size) : 0);
        if (size > 0) qxdll_seam_GetCallData(index, which, bytes.data(), static_cast<uint32_t>(size));
        return bytes;
    }
    // The last command (plain or two-block) and its records.
    static Sent LastSent() {
        Sent sent;
        auto calls = Calls();
        // Searches backwards so that the newest command of either kind is returned; if there is
        // none, call stays value-initialized and both blocks stay empty.
        for (size_t i = calls.size(); i-- > 0;) {
            if (std::strcmp(calls[i].function, "qxdll_SendCommand") == 0 ||
                std::strcmp(calls[i].function, "qxdll_SendCommandDbl") == 0) {
                sent.call = calls[i];
                sent.in = Data(static_cast<int>(i), 0);
                sent.in2 = Data(static_cast<int>(i), 1);
                return sent;
            }
        }
        return sent;
    }
    // Counts plain and two-block commands together.
    static size_t Sends() {
        return CallsOf("qxdll_SendCommand").size() + CallsOf("qxdll_SendCommandDbl").size();
    }

    // Little-endian values into a golden record, written here by hand.
    static void Put(Bytes& b, size_t at, uint64_t value, size_t width) {
        // Byte i takes bits 8i to 8i+7, so Put(b, 0, 0x2233, 4) writes 33 22 00 00.
        for (size_t i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    static void PutF64(Bytes& b, size_t at, double value) {
        uint64_t bits;
        // The double's bit pattern is copied as it is, then written as a 64-bit little-endian
        // integer.
        std::memcpy(&bits, &value, 8);
        Put(b, at, bits, 8);
    }
    static void PutText16(Bytes& b, size_t at, const std::string& ascii) {
        // Each character takes a 2-byte little-endian unit; no terminator is written, so the
        // zeroed record has to supply it.
        for (size_t i = 0; i < ascii.size(); ++i) Put(b, at + 2 * i, static_cast<uint8_t>(ascii[i]), 2);
    }

    zyraApi::ZYRAApi api_;
    std::unique_ptr<zyraApi::Log> log_;
};

#endif

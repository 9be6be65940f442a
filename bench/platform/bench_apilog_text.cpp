// Cost of turning a 128-axis API-log record of module 10 into text, against
// the text of one result code, measured in the same run.
//
//   bench_apilog_text [rounds]
//
// Records (module 10, written here from the record layout, every value set):
//   (a) GetParam response (id 64): the system parameters of all 128 axes,
//       83 128 payload bytes;
//   (b) StartPos request (id 99) with 128 position entries, 18 436 bytes.
// Baseline: CoreMotion::ErrorToString of one module code into 1 024 bytes.
// Both go through the narrow layer the adapter calls (131 072-byte work text).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zyraApi/CoreMotion.h"

namespace {

using Clock = std::chrono::steady_clock;

double MedianUs(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    return us[us.size() / 2];
}

template <typename F>
double Time(int rounds, F call) {
    for (int i = 0; i < std::min(rounds, 20); ++i) call();  // warm up
    std::vector<double> us;
    us.reserve(static_cast<size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        call();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return MedianUs(us);
}

void PutLE(std::vector<uint8_t>& b, size_t at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// 32-byte header: command id, version 3.6.0, module 10, kind, result 0, payload length.
std::vector<uint8_t> Record(uint16_t command, bool response, uint32_t payload) {
    std::vector<uint8_t> r(32 + size_t{payload}, 0);
    PutLE(r, 0, command, 2);
    r[3] = 3, r[4] = 6, r[5] = 0, r[6] = 10, r[7] = response ? 1 : 0;
    PutLE(r, 12, payload, 4);
    return r;
}

// A payload of small, varied values (every field prints something non-trivial).
void Fill(std::vector<uint8_t>& r) {
    for (size_t i = 32; i + 4 <= r.size(); i += 4) PutLE(r, i, (i * 2654435761u) % 1000, 4);
}

std::vector<uint8_t> StartPos128() {
    constexpr uint32_t kEntry = 144;
    std::vector<uint8_t> r = Record(99, false, 4 + 128 * kEntry);
    PutLE(r, 32, 128, 4);  // count
    for (uint32_t i = 0; i < 128; ++i) {
        size_t e = 32 + 4 + size_t{i} * kEntry;
        PutLE(r, e + 8, 0, 4);               // profile type: trapezoidal
        double values[3] = {500.0 + i, 5000.0, 5000.0};  // velocity, acc, dec
        for (int k = 0; k < 3; ++k) {
            uint64_t bits;
            std::memcpy(&bits, &values[k], 8);
            PutLE(r, e + 16 + 8 * static_cast<size_t>(k), bits, 8);
        }
        PutLE(r, e + 128, i, 4);             // axis
        double target = 10.0 * i;
        uint64_t bits;
        std::memcpy(&bits, &target, 8);
        PutLE(r, e + 136, bits, 8);          // target
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 300;
    if (rounds < 10) rounds = 10;
    std::vector<char> text(131072), message(1024);

    double baseline = Time(rounds * 10, [&] {
        zyraApi::CoreMotion::ErrorToString(65556, message.data(), 1024);
    });
    std::printf("ErrorToString of one code: median %.3f us\n", baseline);

    struct Case {
        const char* what;
        std::vector<uint8_t> record;
    } cases[] = {
        {"GetParam response, 128 axes (83128 bytes)", [] {
             auto r = Record(64, true, 83128);
             Fill(r);
             return r;
         }()},
        {"StartPos request, 128 entries (18436 bytes)", StartPos128()},
    };
    for (Case& c : cases) {
        int32_t result = zyraApi::CoreMotion::ApiLogToString(
            c.record.data(), static_cast<uint32_t>(c.record.size()), text.data(), 131072);
        size_t length = std::strlen(text.data());
        double us = Time(rounds, [&] {
            zyraApi::CoreMotion::ApiLogToString(c.record.data(),
                                                static_cast<uint32_t>(c.record.size()),
                                                text.data(), 131072);
        });
        std::printf("ApiLogToString, %s: result %d, %zu characters, median %.1f us; "
                    "ratio to ErrorToString %.0fx\n",
                    c.what, result, length, us, us / baseline);
    }
    return 0;
}

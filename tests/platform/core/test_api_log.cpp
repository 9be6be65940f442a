// The API log of the device library: records of the commands that pass
// through it, checked byte by byte at the documented header offsets, the
// options, file splitting, a full ring, and the control codes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "inprocess_engine.h"
#include "le.h"

namespace zyra::test {
namespace {

constexpr QxApiVersion kVersion{3, 6, 0, 0};
constexpr uint64_t kFileTimeEpoch = 116444736000000000ull;  // 1601 -> 1970 [100 ns]

uint64_t fileTimeNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return kFileTimeEpoch + uint64_t(ts.tv_sec) * 10000000ull + uint64_t(ts.tv_nsec) / 100u;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Record {
    std::vector<uint8_t> header, payload;
};

// Splits a file into records by the payload length at header offset 12.
std::vector<Record> records(const std::vector<uint8_t>& bytes) {
    std::vector<Record> out;
    size_t at = 0;
    while (at + 32 <= bytes.size()) {
        uint32_t n = le::getU32(bytes.data() + at + 12);
        EXPECT_LE(at + 32 + n, bytes.size());
        if (at + 32 + n > bytes.size()) break;
        out.push_back({{bytes.begin() + at, bytes.begin() + at + 32},
                       {bytes.begin() + at + 32, bytes.begin() + at + 32 + n}});
        at += 32 + n;
    }
    EXPECT_EQ(at, bytes.size());
    return out;
}

// The 388-byte options record: sizePerFile, deviceExcluded[256],
// moduleExcluded[64], moduleResp[64].
struct Options {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(388, 0);
    Options& sizePerFile(uint32_t n) { le::putU32(bytes.data(), n); return *this; }
    Options& excludeDevice(int id) { bytes[4 + id] = 1; return *this; }
    Options& excludeModule(int id) { bytes[260 + id] = 1; return *this; }
    Options& responses(int id) { bytes[324 + id] = 1; return *this; }
};

class ApiLogTest : public InProcessEngine {
protected:
    void SetUp() override {
        InProcessEngine::SetUp();
        char tmpl[] = "/tmp/zyra-apilog-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        h_ = newDevice();
    }
    void TearDown() override {
        qxdll_StopApiLog(h_);
        std::system(("rm -rf '" + dir_ + "'").c_str());
        InProcessEngine::TearDown();
    }
    int32_t set(const std::string& name, uint32_t bufferSize, const Options* options) {
        std::u16string path(dir_.begin(), dir_.end());
        path += u'/';
        path += std::u16string(name.begin(), name.end());
        return qxdll_SetApiLog(h_, path.c_str(), bufferSize, options ? options->bytes.data() : nullptr);
    }
    int32_t echo(uint64_t h, std::vector<uint8_t> in, uint32_t outSize) {
        std::vector<uint8_t> out(outSize);
        return qxdll_SendCommand(h, TestModule::kId, TestModule::kEcho, in.data(),
                                 uint32_t(in.size()), out.data(), outSize, 0, &kVersion);
    }
    std::vector<uint32_t> status() {
        uint8_t s[16] = {};
        EXPECT_EQ(qxdll_GetApiLogStatus(h_, s), 0);
        return {le::getU32(s), le::getU32(s + 4), le::getU32(s + 8), le::getU32(s + 12)};
    }

    std::string dir_;
    uint64_t h_ = 0;
};

TEST_F(ApiLogTest, RecordsRequestsAndResponsesAtTheDocumentedOffsets) {
    Options options;
    options.responses(0);  // module 100 has no flag (64 of them): its requests only
    ASSERT_EQ(set("log.bin", 1 << 20, &options), 0);
    const uint64_t before = fileTimeNow();
    ASSERT_EQ(qxdll_StartApiLog(h_), 0);
    EXPECT_EQ(status()[0], 2u);  // running
    ASSERT_EQ(echo(h_, {1, 2, 3}, 3), 0);
    uint8_t in2[2] = {0x10, 0x20}, out1[1], out2[2];
    const uint8_t in1[1] = {7};
    ASSERT_EQ(qxdll_SendCommandDbl(h_, TestModule::kId, TestModule::kEcho, in1, 1, in2, 2, out1, 1,
                                   out2, 2, 0, &kVersion), 0);
    uint8_t info[200];  // module 0, command 2 (modules info): with its response
    int32_t r0 = qxdll_SendCommand(h_, 0, 2, nullptr, 0, info, sizeof info, 0, &kVersion);
    ASSERT_EQ(qxdll_StopApiLog(h_), 0);
    const uint64_t after = fileTimeNow();

    auto file = readFile(dir_ + "/log.bin");
    auto recs = records(file);
    ASSERT_EQ(recs.size(), 4u);
    const uint8_t dev = uint8_t(deviceId(h_));
    // Echo request: command 1, device, version 3.6.0, module 100, kind 0,
    // result 0, 3 bytes, log id 0, six zero bytes, then the time.
    const std::vector<uint8_t> echoHeader = {0x01, 0x00, dev,  0x03, 0x06, 0x00, 0x64, 0x00,
                                             0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(recs[0].header.begin(), recs[0].header.begin() + 24), echoHeader);
    EXPECT_EQ(recs[0].payload, (std::vector<uint8_t>{1, 2, 3}));
    const uint64_t t = le::getU64(recs[0].header.data() + 24);
    EXPECT_GE(t, before);
    EXPECT_LE(t, after);
    // The two-block form: both in records, one after the other; log id 1.
    EXPECT_EQ(recs[1].header[12], 3);
    EXPECT_EQ(recs[1].header[16], 1);
    EXPECT_EQ(recs[1].payload, (std::vector<uint8_t>{7, 0x10, 0x20}));
    // Module 0's request and, as asked, its response with the same log id.
    EXPECT_EQ(recs[2].header[6], 0);
    EXPECT_EQ(recs[2].header[7], 0);
    EXPECT_EQ(recs[2].header[12], 0);
    EXPECT_EQ(recs[3].header[0], 2);
    EXPECT_EQ(recs[3].header[7], 1);
    EXPECT_EQ(le::getI32(recs[3].header.data() + 8), r0);
    EXPECT_EQ(recs[3].header[16], 2);
    EXPECT_EQ(recs[3].payload, std::vector<uint8_t>(info, info + sizeof info));

    auto s = status();
    EXPECT_EQ(s[0], 0u);  // stopped
    EXPECT_EQ(s[1], 0u);
    EXPECT_EQ(s[2], file.size());
    EXPECT_EQ(s[3], 0u);
}

TEST_F(ApiLogTest, ExcludedDevicesAndModulesLeaveNoRecord) {
    uint64_t other = newDevice(u"other");
    Options options;
    options.excludeDevice(deviceId(other)).excludeModule(0);
    ASSERT_EQ(set("log.bin", 1 << 20, &options), 0);
    ASSERT_EQ(qxdll_StartApiLog(h_), 0);
    ASSERT_EQ(echo(other, {1}, 1), 0);
    uint8_t info[200];
    qxdll_SendCommand(h_, 0, 2, nullptr, 0, info, sizeof info, 0, &kVersion);
    ASSERT_EQ(echo(h_, {2}, 1), 0);
    ASSERT_EQ(qxdll_StopApiLog(h_), 0);
    auto recs = records(readFile(dir_ + "/log.bin"));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].header[2], deviceId(h_));
    EXPECT_EQ(recs[0].payload, (std::vector<uint8_t>{2}));
}

// Records of 32 + 20 bytes with 120 bytes per file: two to a file, and the
// files after the first are numbered before the extension.
TEST_F(ApiLogTest, FilesSplitBetweenRecords) {
    Options options;
    options.sizePerFile(120);
    ASSERT_EQ(set("log.bin", 1 << 20, &options), 0);
    ASSERT_EQ(qxdll_StartApiLog(h_), 0);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(echo(h_, std::vector<uint8_t>(20, uint8_t(i)), 0), 0);
    ASSERT_EQ(qxdll_StopApiLog(h_), 0);
    const char* names[] = {"log.bin", "log_1.bin", "log_2.bin"};
    const size_t counts[] = {2, 2, 1};
    int seen = 0;
    for (int f = 0; f < 3; ++f) {
        auto recs = records(readFile(dir_ + "/" + names[f]));
        ASSERT_EQ(recs.size(), counts[f]) << names[f];
        for (auto& rec : recs) EXPECT_EQ(rec.payload[0], seen++);
    }
    struct stat st{};
    EXPECT_NE(stat((dir_ + "/log_3.bin").c_str(), &st), 0);
}

// A record that does not fit the ring is dropped and reported; the log runs on.
TEST_F(ApiLogTest, ARecordLargerThanTheRingIsDroppedAndReported) {
    ASSERT_EQ(set("log.bin", 64, nullptr), 0);
    ASSERT_EQ(qxdll_StartApiLog(h_), 0);
    ASSERT_EQ(echo(h_, std::vector<uint8_t>(100, 1), 0), 0);
    ASSERT_EQ(echo(h_, {9}, 0), 0);
    auto s = status();
    EXPECT_EQ(s[0], 2u);
    EXPECT_EQ(s[3], 337u);
    ASSERT_EQ(qxdll_StopApiLog(h_), 0);
    auto recs = records(readFile(dir_ + "/log.bin"));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].payload, (std::vector<uint8_t>{9}));
}

TEST_F(ApiLogTest, ControlCodes) {
    EXPECT_EQ(qxdll_StopApiLog(h_), 336);                   // not running
    EXPECT_EQ(set("missing/log.bin", 1024, nullptr), 341);  // no such folder
    EXPECT_EQ(set("log.bin", 0, nullptr), 318);             // no ring
    ASSERT_EQ(mkdir((dir_ + "/adir").c_str(), 0700), 0);
    ASSERT_EQ(set("adir", 1024, nullptr), 0);
    EXPECT_EQ(qxdll_StartApiLog(h_), 338);  // a folder is no file
    ASSERT_EQ(set("log.bin", 1024, nullptr), 0);
    ASSERT_EQ(qxdll_StartApiLog(h_), 0);
    EXPECT_EQ(qxdll_StartApiLog(h_), 335);
    EXPECT_EQ(set("log.bin", 1024, nullptr), 335);
    EXPECT_EQ(qxdll_StopApiLog(h_), 0);
    EXPECT_EQ(qxdll_StopApiLog(h_), 336);
    uint64_t closed = 12345;
    EXPECT_EQ(qxdll_StartApiLog(closed), 301);
}

}  // namespace
}  // namespace zyra::test

// The API log through Log: set-up, start, stop and status through the
// recording seam, and the reader on files written here byte by byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

#include "LogFixture.h"

using namespace zyraApi;

namespace {

using Bytes = std::vector<uint8_t>;

// Control tests over the seam, with helpers that pick out the single call of a function and the
// options block it carried.
class ApiLogControl : public LogTest {
protected:
    // Fails the test unless the function was called exactly once; with no call it returns an empty
    // record instead of indexing an empty list.
    static QxSeamCall Only(const char* function) {
        auto calls = CallsOf(function);
        EXPECT_EQ(calls.size(), 1u) << function;
        return calls.empty() ? QxSeamCall{} : calls[0];
    }
    // Returns data block 0 of the first qxdll_SetApiLog call, or nothing if that function was
    // never called.
    static Bytes OptionsSent() {
        auto calls = Calls();
        for (size_t i = 0; i < calls.size(); ++i)
            if (std::strcmp(calls[i].function, "qxdll_SetApiLog") == 0)
                return Data(static_cast<int>(i), 0);
        return {};
    }
};

// The options record is 388 bytes. sizePerFile takes 4 little-endian bytes at 0, then come one
// byte per device for 256 devices from offset 4, one byte per module for 64 modules from 260, and
// the response flags for 64 modules from 324, ending at 388. Each true flag becomes a 1 byte.
TEST_F(ApiLogControl, OptionsRecordAtItsOffsets) {
    ApiLogOptions options;
    options.sizePerFile = 0x01020304;
    options.deviceExcluded[0] = true;
    options.deviceExcluded[255] = true;
    options.moduleExcluded[11] = true;
    options.moduleResp[10] = true;
    options.moduleResp[63] = true;
    // The buffer size goes out as the call's first argument and the path as its text.
    ASSERT_EQ(log_->SetApiLog("/tmp/api/log.bin", &options, 4096), 0);

    Bytes golden(388, 0);
    golden[0] = 0x04, golden[1] = 0x03, golden[2] = 0x02, golden[3] = 0x01;
    golden[4 + 0] = 1;     // deviceExcluded[0]
    golden[4 + 255] = 1;   // deviceExcluded[255]
    golden[260 + 11] = 1;  // moduleExcluded[11]
    golden[324 + 10] = 1;  // moduleResp[10]
    golden[324 + 63] = 1;  // moduleResp[63]
    EXPECT_EQ(OptionsSent(), golden);
    QxSeamCall call = Only("qxdll_SetApiLog");
    EXPECT_EQ(call.args[0], 4096);
    EXPECT_STREQ(call.text, "/tmp/api/log.bin");
}

// With no options and no buffer size, an all-zero record and a buffer size of 16777216 are sent.
TEST_F(ApiLogControl, NoOptionsSendZerosAndTheDefaultRing) {
    ASSERT_EQ(log_->SetApiLog("log.bin"), 0);
    EXPECT_EQ(OptionsSent(), Bytes(388, 0));
    EXPECT_EQ(Only("qxdll_SetApiLog").args[0], 16777216);
}

// Each refusal happens before the library is reached, so no qxdll_SetApiLog call is recorded. A
// path of 511 characters passes and one of 512 is refused whole, as is a path whose 0xFF byte
// cannot be converted.
TEST_F(ApiLogControl, SetApiLogRefusesBeforeTheLibrary) {
    std::string longest(511, 'a'), tooLong(512, 'a');
    struct Case {
        const char* path;
        uint32_t bufferSize;
        int32_t result;
    } cases[] = {
        {nullptr, 1024, ErrorCode::ArgumentIsNull},
        {"log.bin", 0, ErrorCode::ArgumentOutOfRange},
        {"bad\xff.bin", 1024, ErrorCode::StringConversionError},
        {tooLong.c_str(), 1024, ErrorCode::StringConversionError},  // never cut to another file
        {longest.c_str(), 1024, 0},
    };
    for (const Case& c : cases) {
        qxdll_seam_Reset();
        EXPECT_EQ(log_->SetApiLog(c.path, nullptr, c.bufferSize), c.result) << c.result;
        EXPECT_EQ(CallsOf("qxdll_SetApiLog").size(), c.result == 0 ? 1u : 0u);
    }
}

// Each library failure code is pushed for one call and must come back from Log unchanged.
TEST_F(ApiLogControl, LibraryResultsComeBackUnchanged) {
    ApiLogStatus status;
    struct Case {
        const char* function;
        int32_t code;
        int32_t (*call)(Log&, ApiLogStatus*);
    } cases[] = {
        {"qxdll_SetApiLog", 341, [](Log& l, ApiLogStatus*) { return l.SetApiLog("x/log.bin"); }},
        {"qxdll_StartApiLog", 334, [](Log& l, ApiLogStatus*) { return l.StartApiLog(); }},
        {"qxdll_StartApiLog", 335, [](Log& l, ApiLogStatus*) { return l.StartApiLog(); }},
        {"qxdll_StopApiLog", 336, [](Log& l, ApiLogStatus*) { return l.StopApiLog(); }},
        {"qxdll_GetApiLogStatus", 342, [](Log& l, ApiLogStatus* s) { return l.GetApiLogStatus(s); }},
    };
    for (const Case& c : cases) {
        qxdll_seam_PushResult(c.function, c.code);
        EXPECT_EQ(c.call(*log_, &status), c.code) << c.function;
    }
}

// The status record is four 4-byte little-endian fields: state, queue size, data size and error
// code. Raw states 0 to 3 map to Stopped, Stopping, Running and Error, and any other value, up to
// 0xFFFFFFFF, maps to Unknown.
TEST_F(ApiLogControl, StatusStatesAndCounters) {
    struct Case {
        uint32_t raw;
        ApiLogState::T state;
    } cases[] = {
        {0, ApiLogState::Stopped}, {1, ApiLogState::Stopping}, {2, ApiLogState::Running},
        {3, ApiLogState::Error},   {4, ApiLogState::Unknown},  {7, ApiLogState::Unknown},
        {0xFFFFFFFF, ApiLogState::Unknown},
    };
    for (const Case& c : cases) {
        Bytes record(16, 0);
        Put(record, 0, c.raw, 4);
        Put(record, 4, 0x11, 4);
        Put(record, 8, 0x2233, 4);
        Put(record, 12, 337, 4);
        qxdll_seam_SetRecord("qxdll_GetApiLogStatus", record.data(), 16);
        ApiLogStatus status;
        ASSERT_EQ(log_->GetApiLogStatus(&status), 0);
        EXPECT_EQ(status.state, c.state) << c.raw;
        EXPECT_EQ(status.queueSize, 0x11u);
        EXPECT_EQ(status.dataSize, 0x2233u);
        EXPECT_EQ(status.errorCode, 337u);
    }
    // A library error leaves the record as it was.
    ApiLogStatus kept;
    // kept holds values the library never sent, so the test can see that a failing call leaves
    // them in place.
    kept.state = ApiLogState::Running;
    kept.dataSize = 9;
    qxdll_seam_PushResult("qxdll_GetApiLogStatus", 342);
    EXPECT_EQ(log_->GetApiLogStatus(&kept), 342);
    EXPECT_EQ(kept.state, ApiLogState::Running);
    EXPECT_EQ(kept.dataSize, 9u);
    EXPECT_EQ(log_->GetApiLogStatus(nullptr), ErrorCode::ArgumentIsNull);
}

// A Log built on a null api answers DeviceIsNull from every control call.
TEST(ApiLogControlNoDevice, EveryControlCallAnswers301) {
    Log log(nullptr);
    ApiLogStatus status;
    EXPECT_EQ(log.SetApiLog("log.bin"), ErrorCode::DeviceIsNull);
    EXPECT_EQ(log.StartApiLog(), ErrorCode::DeviceIsNull);
    EXPECT_EQ(log.StopApiLog(), ErrorCode::DeviceIsNull);
    EXPECT_EQ(log.GetApiLogStatus(&status), ErrorCode::DeviceIsNull);
}

// ---- reader ---------------------------------------------------------------------

// A record written by hand from the record layout.
Bytes Header(uint16_t command, uint8_t device, uint8_t module, uint8_t kind, int32_t result,
             uint32_t payload, uint16_t logId, uint64_t time) {
    // The 32-byte header, all little-endian: command in bytes 0 and 1, device in 2, version 3.6.0
    // in bytes 3 to 5, module in 6, kind in 7 (0 for a command, 1 for a response), result as 4
    // bytes at 8, payload length at 12, log id at 16, zeros in 18 to 23 and the 8-byte time at 24.
    Bytes h(32, 0);
    h[0] = command & 0xFF, h[1] = command >> 8;
    h[2] = device;
    h[3] = 3, h[4] = 6, h[5] = 0;
    h[6] = module;
    h[7] = kind;
    for (int i = 0; i < 4; ++i) h[8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(result) >> (8 * i));
    for (int i = 0; i < 4; ++i) h[12 + i] = static_cast<uint8_t>(payload >> (8 * i));
    h[16] = logId & 0xFF, h[17] = logId >> 8;
    for (int i = 0; i < 8; ++i) h[24 + i] = static_cast<uint8_t>(time >> (8 * i));
    return h;
}

// Each test writes a temporary log file and opens it through Log; TearDown closes the stream, if
// one is still open, before deleting the file.
class ApiLogReader : public ::testing::Test {
protected:
    void TearDown() override {
        if (file_) Log::CloseApiLogFile(file_);
        if (!path_.empty()) std::remove(path_.c_str());
    }
    // Writes the bytes to a file and opens it with OpenApiLogFile.
    void Open(const Bytes& bytes) {
        // mkstemp replaces the X characters and creates the file, so separate runs never share a
        // name.
        char name[] = "/tmp/apilog_test_XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        path_ = name;
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        // The descriptor is closed before OpenApiLogFile opens the path on its own stream.
        close(fd);
        ASSERT_EQ(Log::OpenApiLogFile(path_.c_str(), &file_), 0);
    }
    static Bytes Join(std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    }
    std::string path_;
    FILE* file_ = nullptr;
};

// GetApiLogData copies the header and then the payload into the buffer, with the payload from
// offset 32, and decodes the header into info; the low command byte 0x63 stays at buffer[0].
TEST_F(ApiLogReader, RecordsOneByOneThenNoMoreData) {
    Bytes payload = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Open(Join({Header(0x0163, 4, 10, 0, 0, 12, 0x0102, 0x0123456789ABCDEFull), payload,
               Header(99, 4, 10, 1, -5, 0, 0x0102, 7)}));
    uint8_t buffer[64] = {};
    ApiLogInfo info;
    ASSERT_EQ(Log::GetApiLogData(file_, buffer, sizeof buffer, &info), 0);
    EXPECT_EQ(Bytes(buffer + 32, buffer + 44), payload);
    EXPECT_EQ(buffer[0], 0x63);
    EXPECT_EQ(info.mode, 0x0163);
    EXPECT_EQ(info.devId, 4);
    EXPECT_EQ(info.majorVer, 3);
    EXPECT_EQ(info.minorVer, 6);
    EXPECT_EQ(info.revision, 0);
    EXPECT_EQ(info.moduleId, 10);
    EXPECT_EQ(info.type, ApiLogType::Command);
    EXPECT_EQ(info.dataLen, 12u);
    EXPECT_EQ(info.logId, 0x0102);
    EXPECT_EQ(info.timestamp, 0x0123456789ABCDEFull);

    // The second record is a response with result -5 and no payload; after it, both read forms,
    // with and without info, answer NoMoreLogData.
    ASSERT_EQ(Log::GetApiLogData(file_, buffer, sizeof buffer, &info), 0);
    EXPECT_EQ(info.type, ApiLogType::Response);
    EXPECT_EQ(info.mode, 99);
    EXPECT_EQ(info.dataLen, 0u);
    EXPECT_EQ(info.timestamp, 7u);
    EXPECT_EQ(Log::GetApiLogData(file_, buffer, sizeof buffer, &info),
              LogErrorCode::NoMoreLogData);
    EXPECT_EQ(Log::GetApiLogData(file_, buffer, sizeof buffer), LogErrorCode::NoMoreLogData);
}

// position shows where the stream is left. A header cut short stays where the read stopped, at 20.
// A cut payload, or a record too big for the buffer, rewinds to the record's start, so a retry
// reads it whole. An empty file answers NoMoreLogData rather than a read failure.
TEST_F(ApiLogReader, CutFilesAndBuffersTooSmall) {
    Bytes whole = Join({Header(1, 0, 11, 0, 0, 12, 1, 0), Bytes(12, 0xAB)});
    struct Case {
        const char* what;
        Bytes file;
        uint32_t bufferSize;
        int32_t result;
        long position;  // where the file stands afterwards
    } cases[] = {
        {"empty file", {}, 64, LogErrorCode::NoMoreLogData, 0},
        {"ends inside the header", Bytes(whole.begin(), whole.begin() + 20), 64,
         ErrorCode::ApiLogReadFileFailed, 20},
        {"ends inside the payload", Bytes(whole.begin(), whole.begin() + 37), 64,
         ErrorCode::ApiLogReadFileFailed, 0},
        {"record larger than the buffer", whole, 40, ErrorCode::BufferTooSmall, 0},
        {"buffer exactly the record", whole, 44, 0, 44},
        {"buffer below a header", whole, 31, ErrorCode::BufferTooSmall, 0},
        // 32 + 0xFFFFFFF0 wraps to 16 in 32 bits: it must not pass as fitting.
        {"payload length near 4 GiB", Header(1, 0, 11, 0, 0, 0xFFFFFFF0u, 1, 0), 64,
         ErrorCode::BufferTooSmall, 0},
    };
    for (const Case& c : cases) {
        Open(c.file);
        // Sixteen 0xEE bytes follow the part handed to the reader, so any write past bufferSize
        // shows up.
        std::vector<uint8_t> buffer(c.bufferSize + 16, 0xEE);
        EXPECT_EQ(Log::GetApiLogData(file_, buffer.data(), c.bufferSize), c.result) << c.what;
        EXPECT_EQ(std::ftell(file_), c.position) << c.what;
        EXPECT_EQ(buffer[c.bufferSize], 0xEE) << c.what << ": written past the buffer";
        // file_ is cleared after closing so that TearDown does not close it again; each case gets
        // a fresh file from Open.
        Log::CloseApiLogFile(file_);
        file_ = nullptr;
        std::remove(path_.c_str());
    }
}

// After BufferTooSmall the stream is back at the record's start, so a larger buffer reads record 5
// whole, and the next read moves on to record 6.
TEST_F(ApiLogReader, RetryWithALargerBufferReadsTheSameRecord) {
    Open(Join({Header(5, 0, 11, 0, 0, 12, 1, 0), Bytes(12, 0x5A), Header(6, 0, 11, 0, 0, 0, 2, 0)}));
    uint8_t small[40], large[64];
    ApiLogInfo info;
    ASSERT_EQ(Log::GetApiLogData(file_, small, sizeof small, &info), ErrorCode::BufferTooSmall);
    ASSERT_EQ(Log::GetApiLogData(file_, large, sizeof large, &info), 0);
    EXPECT_EQ(info.mode, 5);
    EXPECT_EQ(info.dataLen, 12u);
    EXPECT_EQ(large[43], 0x5A);
    ASSERT_EQ(Log::GetApiLogData(file_, large, sizeof large, &info), 0);
    EXPECT_EQ(info.mode, 6);
}

// Reaching the end answers NoMoreLogData without stopping later reads: a record appended
// afterwards through a second stream is found by the next read.
TEST_F(ApiLogReader, ALogThatGrowsAfterItsEndReadsOn) {
    Open(Header(1, 0, 11, 0, 0, 0, 1, 0));
    uint8_t buffer[64];
    ApiLogInfo info;
    ASSERT_EQ(Log::GetApiLogData(file_, buffer, sizeof buffer, &info), 0);
    ASSERT_EQ(Log::GetApiLogData(file_, buffer, sizeof buffer), LogErrorCode::NoMoreLogData);
    // The device library appends the next record while the file is open.
    FILE* writer = std::fopen(path_.c_str(), "ab");
    ASSERT_NE(writer, nullptr);
    Bytes next = Header(2, 0, 11, 0, 0, 0, 2, 0);
    std::fwrite(next.data(), 1, next.size(), writer);
    std::fclose(writer);
    ASSERT_EQ(Log::GetApiLogData(file_, buffer, sizeof buffer, &info), 0);
    EXPECT_EQ(info.mode, 2);
}

// file starts non-null so the test can see it set to null by the failed opens. A 260-character
// path is refused as a conversion error, and null streams are refused for reading and for closing.
TEST(ApiLogReaderArguments, OpenAndReadRefuseBadArguments) {
    FILE* file = reinterpret_cast<FILE*>(1);
    EXPECT_EQ(Log::OpenApiLogFile(nullptr, &file), ErrorCode::ArgumentIsNull);
    EXPECT_EQ(Log::OpenApiLogFile("/tmp/x", nullptr), ErrorCode::ArgumentIsNull);
    EXPECT_EQ(Log::OpenApiLogFile("/tmp/bad\xff", &file), ErrorCode::StringConversionError);
    EXPECT_EQ(Log::OpenApiLogFile("/nonexistent/apilog.bin", &file),
              ErrorCode::ApiLogOpenFileFailed);
    EXPECT_EQ(file, nullptr);
    std::string tooLong(260, 'a');
    EXPECT_EQ(Log::OpenApiLogFile(tooLong.c_str(), &file), ErrorCode::StringConversionError);
    uint8_t buffer[64];
    EXPECT_EQ(Log::GetApiLogData(nullptr, buffer, 64), ErrorCode::ArgumentIsNull);
    EXPECT_EQ(Log::CloseApiLogFile(nullptr), ErrorCode::ArgumentIsNull);
}

// ---- timestamps -----------------------------------------------------------------

class TimeZone {
public:
    // Saves the current TZ, if there is one, then sets the given zone and calls tzset so that
    // local-time conversion uses it at once.
    explicit TimeZone(const char* zone) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // Puts TZ back, or removes it if it was unset before, and calls tzset again so later tests see
    // the old zone.
    ~TimeZone() {
        if (had_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    // had_ tells an unset TZ apart from one that was set, whatever its value.
    bool had_ = false;
    std::string old_;
};

// Ticks are 100-nanosecond steps since 1601. y2k - 10000 is one millisecond before midnight,
// 116444736000000000 is 11644473600 × 10^7 (the 1970 start), and 1230000 ticks add 123 ms.
TEST(ApiLogTimestamp, LocalTimeOfAFileTime) {
    // 2000-01-01 00:00:00 UTC is 946684800 s after 1970, which is
    // 11644473600 s after 1601: (946684800 + 11644473600) * 10^7 ticks.
    const uint64_t y2k = 125911584000000000ull;
    struct Case {
        const char* zone;
        uint64_t ticks;
        const char* text;
    } cases[] = {
        {"UTC", y2k, "2000-01-01 00:00:00.000"},
        {"UTC", y2k + 9999999, "2000-01-01 00:00:00.999"},  // 999.9999 ms: ms are cut
        {"UTC", y2k - 10000, "1999-12-31 23:59:59.999"},
        {"UTC", 116444736000000000ull, "1970-01-01 00:00:00.000"},
        {"UTC", 0, "1601-01-01 00:00:00.000"},
        {"JST-9", y2k + 1230000, "2000-01-01 09:00:00.123"},  // local time, nine hours east
    };
    for (const Case& c : cases) {
        TimeZone zone(c.zone);
        char text[32] = {};
        EXPECT_EQ(Log::TimestampToString(c.ticks, text, sizeof text), 0) << c.text;
        EXPECT_STREQ(text, c.text);
    }
}

// The text is 23 characters, so 24 bytes, with its terminating zero, is the smallest buffer
// accepted; 23 and 0 answer BufferTooSmall, and a null text answers ArgumentIsNull.
TEST(ApiLogTimestamp, BufferOfTheTextAndItsZero) {
    TimeZone zone("UTC");
    char text[32];
    EXPECT_EQ(Log::TimestampToString(125911584000000000ull, text, 24), 0);
    EXPECT_STREQ(text, "2000-01-01 00:00:00.000");
    EXPECT_EQ(Log::TimestampToString(125911584000000000ull, text, 23), ErrorCode::BufferTooSmall);
    EXPECT_EQ(Log::TimestampToString(125911584000000000ull, text, 0), ErrorCode::BufferTooSmall);
    EXPECT_EQ(Log::TimestampToString(0, nullptr, 32), ErrorCode::ArgumentIsNull);
}

}  // namespace

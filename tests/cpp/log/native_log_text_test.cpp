// Module 11's error texts and API-log text, from records written by hand;
// no decoder reads past the record it is given.
#include <gtest/gtest.h>

#include <string>

#include "ApiLogBytes.h"
#include "zyraApi/Log.h"

using namespace zyraApi;
using apilog_bytes::Bytes;
using apilog_bytes::Record;

namespace {

// Decodes one record into a 1024-char buffer and returns the text only when the decoder answers 0,
// otherwise an empty string. The raw result goes to result when one is given, so tests can check
// refusals without reading the buffer.
std::string Text(const Bytes& record, int32_t* result = nullptr) {
    char out[1024] = {};
    int32_t r = Log::ApiLogToString(record.data(), static_cast<uint32_t>(record.size()), out,
                                    sizeof out);
    if (result) *result = r;
    return r == 0 ? std::string(out) : std::string();
}

// Codes 69641 and 69656 belong to this module, while 1555 does not and must give exactly the text
// the common ZYRAApi table gives.
TEST(LogText, ErrorTexts) {
    char out[256];
    ASSERT_EQ(Log::ErrorToString(69641, out, sizeof out), 0);
    EXPECT_STREQ(out, "LogApi Error: Currently collecting log data.");
    ASSERT_EQ(Log::ErrorToString(69656, out, sizeof out), 0);
    EXPECT_STREQ(out, "LogApi Error: There is no more log data.");
    char common[256];
    ASSERT_EQ(Log::ErrorToString(1555, out, sizeof out), 0);
    ASSERT_EQ(ZYRAApi::ErrorToString(1555, common, sizeof common), 0);
    EXPECT_STREQ(out, common);
}

// Each row is a module-11 record with no payload. A request gives the API name alone, and names
// joined by | share one id. Unknown ids show the id in parentheses, and replies add ": " and the
// text of their result.
TEST(LogText, ApiLogRows) {
    struct Case {
        uint16_t id;
        bool response;
        int32_t result;
        const char* text;
    } cases[] = {
        {20, false, 0, "StartLog"},
        {18, false, 0, "SetLog|SetMemoryLog|SetMemoryIOLog|SetMemoryMLog|SetCustomLog"},
        {11, false, 0, "SetMemoryLogOption|SetMemoryLog"},
        {22, false, 0, "GetLogStatus|GetDetailLogStatus"},
        {17, false, 0, "Log unknown API(17)"},
        {28, true, 0, "Log unknown API(28): No error."},
        {21, true, 69642, "StopLog: LogApi Error: Currently not collecting log data."},
        {0, true, 69656, "GetVersion: LogApi Error: There is no more log data."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(Record(11, c.id, c.response, c.result, {})), c.text) << c.id;

    // A reply with result 0 ends with the text of 0.
    char zero[256];
    ASSERT_EQ(Log::ErrorToString(0, zero, sizeof zero), 0);
    EXPECT_EQ(Text(Record(11, 26, true, 0, {})), std::string("SetLogFilePath: ") + zero);

    // The payload is four little-endian 32-bit fields at offsets 0, 4, 8 and 12. Setting only
    // their low bytes to 3, 6, 1 and 2 must read as v3.6.1.2.
    Bytes version(16, 0);
    version[0] = 3;
    version[4] = 6;
    version[8] = 1;
    version[12] = 2;
    EXPECT_EQ(Text(Record(11, 0, true, 0, version)), "GetVersion: v3.6.1.2");
}

TEST(LogText, StaysInsideTheRecord) {
    int32_t result = 0;
    // A version reply whose payload is shorter than the four numbers.
    EXPECT_EQ(Text(Record(11, 0, true, 0, Bytes(12, 0)), &result), "");
    EXPECT_EQ(result, ErrorCode::ArgumentOutOfRange);
    // A payload length beyond the bytes given.
    Bytes cut = Record(11, 0, true, 0, Bytes(16, 0));
    cut.resize(40);
    Text(cut, &result);
    EXPECT_EQ(result, ErrorCode::ArgumentOutOfRange);
    Text(Bytes(31, 0), &result);
    EXPECT_EQ(result, ErrorCode::ArgumentOutOfRange);
    // Another module's record.
    Text(Record(10, 0, false, 0, {}), &result);
    EXPECT_EQ(result, ErrorCode::InvalidModuleId);
}

}  // namespace

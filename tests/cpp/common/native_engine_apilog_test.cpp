// Engine API-log text, command by command: every id of module 0 with a request
// and a response record written byte by byte from the record layout, the
// exact text of each, and the refusal of a payload one byte short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApiLogBytes.h"
#include "zyraApi/ZYRAApi.h"

using namespace zyraApi;

namespace {

using apilog_bytes::Bytes;
using apilog_bytes::PutLE32;

// Every record in this file belongs to module 0, so only the command id, the direction, the result
// and the payload vary between cases.
Bytes Record(uint16_t id, bool response, int32_t result, const Bytes& payload) {
    return apilog_bytes::Record(0, id, response, result, payload);
}

// The zero-filled 1024-byte buffer makes the returned string end at the first zero the decoder
// leaves. When a record is refused and nothing is written, that gives the empty string. `result`
// receives the decoder's own return code, not the result stored in the record.
std::string Decode(const Bytes& record, int32_t* result) {
    char text[1024] = {};
    *result = ZYRAApi::ApiLogToString(record.data(), static_cast<uint32_t>(record.size()), text,
                                      sizeof text);
    return text;
}

// This uses the char16_t overload with 200000 units, because a full 64-entry modules answer
// decodes to far more than 1024 characters. Building the result from `c_str()` cuts the string at
// the first zero, so the unused tail of the buffer is dropped.
std::u16string DecodeWide(const Bytes& record, int32_t* result) {
    std::u16string text(200000, u'\0');
    *result = ZYRAApi::ApiLogToString(record.data(), static_cast<uint32_t>(record.size()),
                                      text.data(), static_cast<uint32_t>(text.size()));
    return text.c_str();
}

// 64 suspend flags, zero but for the bytes given.
Bytes Flags(std::vector<std::pair<size_t, uint8_t>> set) {
    Bytes flags(64, 0);
    // Positions must be below 64; `operator[]` does no bounds check.
    for (auto [at, value] : set) flags[at] = value;
    return flags;
}

// "module[0]: %d, module[1]: %d, ..." over 64 flags.
std::string FlagsText(const Bytes& flags) {
    std::string text;
    // Only the first entry lacks the leading comma. For example, flags {0, 1} give "module[0]: 0,
    // module[1]: 1".
    for (size_t i = 0; i < flags.size(); ++i)
        text += (i ? ", module[" : "module[") + std::to_string(i) + "]: " +
                std::to_string(flags[i]);
    return text;
}

// Modules answer without entries: engine 3.6.1.2, library 1.4, count at 112.
Bytes ModulesHead(int32_t count) {
    Bytes answer(116, 0);
    answer[0] = 3;
    answer[4] = 6;
    answer[8] = 1;
    answer[12] = 2;
    answer[16] = 1;
    answer[20] = 4;
    PutLE32(answer, 112, static_cast<uint32_t>(count));
    return answer;
}

// Each request and response payload is exactly as long as its text needs. The one-byte-short test
// depends on this: dropping the last byte must make the record too short to decode.
struct Row {
    uint16_t id;
    Bytes request;  // the shortest payload the request text reads
    std::string requestText;
    Bytes response;  // the same, for a response with result 0
    std::string responseText;
};

std::vector<Row> EngineRows() {
    Bytes setFlags = Flags({{1, 1}, {62, 255}});
    Bytes gotFlags = Flags({{0, 1}, {63, 2}});
    // The payloads are little-endian words. For id 3, {1,0,0,0} is state 1 ("running") and FD FF
    // FF FF is -3. For id 8, {0,0,1,0} is 0x00010000, which is 65536. For id 9, 0x2C, 1 is 0x12C,
    // which is 300. For id 11, FF FF FF 7F is 2147483647.
    return {
        {0, {}, "StartCommunication", {}, "StartCommunication: No error."},
        {1, {}, "StopCommunication", {}, "StopCommunication: No error."},
        {2, {}, "GetModulesInfo", ModulesHead(0), "GetModulesInfo: v3.6.1.2, qxlib: v1.4"},
        {3,
         {},
         "GetEngineStatus",
         {1, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF},
         "GetEngineStatus: state: running, error: -3"},
        {4, setFlags, "SetModuleSuspend: " + FlagsText(setFlags), {},
         "SetModuleSuspend: No error."},
        {5, {}, "GetModuleSuspend", gotFlags, "GetModuleSuspend: " + FlagsText(gotFlags)},
        {6, {}, "AbortModuleSuspend", {}, "AbortModuleSuspend: No error."},
        {7, {}, "PrintToServerConsole: ", {}, "PrintToServerConsole: No error."},
        {8,
         {2, 0, 0, 0, 0, 0, 1, 0},
         "SetDeviceWaitEvent: device id: 2, error code: 65536",
         {},
         "SetDeviceWaitEvent: No error."},
        {9, {0x2C, 1, 0, 0}, "ResetDeviceWaitEvent: device id: 300", {},
         "ResetDeviceWaitEvent: No error."},
        {10,
         {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         "WaitForDeviceWaitEvent: device id: 1, wait time: -1",
         {0xFE, 0xFF, 0xFF, 0xFF},
         "WaitForDeviceWaitEvent: Code: -2"},
        {11, {0xFF, 0xFF, 0xFF, 0x7F}, "SleepAtEngine: microsecond: 2147483647", {},
         "SleepAtEngine: No error."},
    };
}

// The names are indexed by command id 0 to 11, in the same order as the rows above.
const char kName[12][24] = {"StartCommunication",  "StopCommunication",     "GetModulesInfo",
                            "GetEngineStatus",     "SetModuleSuspend",      "GetModuleSuspend",
                            "AbortModuleSuspend",  "PrintToServerConsole",  "SetDeviceWaitEvent",
                            "ResetDeviceWaitEvent", "WaitForDeviceWaitEvent", "SleepAtEngine"};

}  // namespace

TEST(EngineApiLogRows, EveryCommandRequestAndResponse) {
    std::vector<Row> rows = EngineRows();
    ASSERT_EQ(12u, rows.size());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        int32_t result = -1;
        // The decoder returns 0 here while the record's own result is 0 too. Setting `result` to
        // -1 beforehand proves that the call really writes it.
        EXPECT_EQ(row.requestText, Decode(Record(row.id, false, 0, row.request), &result));
        EXPECT_EQ(0, result);
        EXPECT_EQ(row.responseText, Decode(Record(row.id, true, 0, row.response), &result));
        EXPECT_EQ(0, result);
    }
}

TEST(EngineApiLogRows, PayloadOneByteShortIsRefused) {
    for (const Row& row : EngineRows()) {
        SCOPED_TRACE(row.id);
        for (bool response : {false, true}) {
            Bytes payload = response ? row.response : row.request;
            // Rows with an empty payload have nothing to shorten, so they are skipped.
            if (payload.empty()) continue;
            payload.pop_back();
            int32_t result = 0;
            // A short payload yields no text at all and return code 1555, rather than a partial
            // line.
            EXPECT_EQ("", Decode(Record(row.id, response, 0, payload), &result));
            EXPECT_EQ(1555, result) << (response ? "response" : "request");
        }
    }
}

TEST(EngineApiLogRows, FailedResponseIsNameAndResultText) {
    // A failed response carries no payload, whatever its command answers.
    for (uint16_t id = 0; id < 12; ++id) {
        int32_t result = -1;
        // With record result 283 the response prints the command name and the error text, and the
        // decoder still returns 0.
        EXPECT_EQ(std::string(kName[id]) + ": QX Error: Status channel ID is invalid.",
                  Decode(Record(id, true, 283, {}), &result))
            << id;
        EXPECT_EQ(0, result);
    }
}

TEST(EngineApiLogRows, FirstIdPastTheTableIsUnknown) {
    int32_t result = -1;
    // Id 12 is just past the 12-name table, and 65535 is the largest id. Neither is rejected; both
    // print as unknown, with a response adding the usual result text.
    EXPECT_EQ("ZYRAApi unknown API(12)", Decode(Record(12, false, 0, {}), &result));
    EXPECT_EQ(0, result);
    EXPECT_EQ("ZYRAApi unknown API(12): No error.", Decode(Record(12, true, 0, {}), &result));
    EXPECT_EQ("ZYRAApi unknown API(65535)", Decode(Record(65535, false, 0, {}), &result));
}

TEST(EngineApiLogRows, StateWords) {
    struct {
        uint8_t low, high;  // the state's lowest and highest byte
        const char* word;
    } cases[] = {{0, 0, "idle"},     {1, 0, "running"},     {2, 0, "communicating"},
                 {3, 0, "shutdown"}, {4, 0, "unknown"},     {0xFF, 0xFF, "unknown"},
                 {0, 1, "unknown"}};
    for (const auto& c : cases) {
        // The state is a little-endian 32-bit word in bytes 0 to 3. A high byte of 1 makes it
        // 0x01000000, and FF in both the low and high byte makes it negative. Both fall outside 0
        // to 3 and read as "unknown".
        Bytes status = {c.low, 0, 0, c.high, 0, 0, 0, 0};
        int32_t result = -1;
        EXPECT_EQ(std::string("GetEngineStatus: state: ") + c.word + ", error: 0",
                  Decode(Record(3, true, 0, status), &result));
    }
}

TEST(EngineApiLogRows, PrintTextEndsAtZeroOrAtTheLastWholeUnit) {
    struct {
        Bytes payload;
        const char* text;
    } cases[] = {
        {{'h', 0, 'i', 0, 0, 0, 'x', 0}, "PrintToServerConsole: hi"},
        {{'h', 0, 'i'}, "PrintToServerConsole: h"},  // an odd byte is no unit
        {{'a', 0, 0xAC, 0x20}, "PrintToServerConsole: a\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        int32_t result = -1;
        EXPECT_EQ(c.text, Decode(Record(7, false, 0, c.payload), &result));
        EXPECT_EQ(0, result);
    }
}

TEST(EngineApiLogRows, ModulesAnswerWithEntries) {
    // Entry i at 116 + 1156 i: id 0, slot 4, type 8, file name 12 (32 units),
    // suspend byte 76, version 1136..1148.
    Bytes answer = ModulesHead(1);
    // This leaves room for exactly one entry, matching the count of 1 in the head.
    answer.resize(116 + 1156, 0);
    size_t e = 116;
    answer[e + 0] = 10;
    answer[e + 4] = 2;
    // Type 1 prints as "platform" here, while the all-zero entries in the 64-entry test print type
    // 0 as "motion".
    answer[e + 8] = 1;
    const char* name = "Io.rtdll";
    // Each ASCII character goes into the low byte of a little-endian UTF-16 unit, with the high
    // byte left at 0.
    for (size_t i = 0; name[i]; ++i) answer[e + 12 + 2 * i] = static_cast<uint8_t>(name[i]);
    answer[e + 76] = 1;
    answer[e + 1136] = 4;
    answer[e + 1140] = 5;
    answer[e + 1144] = 6;
    answer[e + 1148] = 7;
    int32_t result = -1;
    EXPECT_EQ(
        "GetModulesInfo: v3.6.1.2, qxlib: v1.4\n"
        "module[0]: platform, id: 10, slot: 2, suspend: 1, v4.5.6.7, file name: Io.rtdll",
        Decode(Record(2, true, 0, answer), &result));
    EXPECT_EQ(0, result);

    // A file name of all 32 units stops there, without a zero of its own.
    for (size_t i = 0; i < 32; ++i) answer[e + 12 + 2 * i] = 'z';
    std::string text = Decode(Record(2, true, 0, answer), &result);
    // 43 is the 11 characters of "file name: " plus the 32 'z' units. This checks that the name
    // ends the text with nothing read past its field.
    EXPECT_EQ("file name: " + std::string(32, 'z'), text.substr(text.size() - 43));

    // A negative count lists nothing and needs no entries.
    EXPECT_EQ("GetModulesInfo: v3.6.1.2, qxlib: v1.4",
              Decode(Record(2, true, 0, ModulesHead(-1)), &result));
    EXPECT_EQ(0, result);
}

TEST(EngineApiLogRows, ModulesAnswerListsAtMost64Entries) {
    Bytes answer = ModulesHead(65);
    // 116 + 64 × 1156 = 74100 bytes, which is the full answer. The count of 65 is capped at 64, so
    // entry 63 is the last one printed.
    answer.resize(116 + 64 * 1156, 0);  // 74100 bytes: the full answer
    int32_t result = -1;
    std::u16string text = DecodeWide(Record(2, true, 0, answer), &result);
    EXPECT_EQ(0, result);
    // The entries are all zero, so entry 63 shows type 0 ("motion") and id 0.
    EXPECT_NE(std::u16string::npos, text.find(u"\nmodule[63]: motion, id: 0"));
    EXPECT_EQ(std::u16string::npos, text.find(u"module[64]"));
    // With 64 entries announced, the answer must be complete. One byte short is refused with 1555.
    answer.pop_back();
    DecodeWide(Record(2, true, 0, answer), &result);
    EXPECT_EQ(1555, result);
}

// Result-code text and engine API-log text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TextFramework.h"
#include "Wire.h"
#include "zyraApi/ZYRAApi.h"

using namespace zyraApi;

namespace {

// A size of 0 still allocates one byte so data() is valid, while the 0 itself is passed on. The
// buffer starts zeroed, so a call that writes nothing reads back as "".
std::string Narrow(int32_t code, uint32_t size = 256, int32_t* result = nullptr) {
    std::vector<char> buffer(size ? size : 1, 0);
    int32_t r = ZYRAApi::ErrorToString(code, buffer.data(), size);
    if (result) *result = r;
    return std::string(buffer.data());
}

// An API-log record of module 0: header, then the payload.
std::vector<uint8_t> LogRecord(uint16_t command, bool response, int32_t result,
                               const std::vector<uint8_t>& payload, uint8_t module = 0) {
    // The 32-byte header carries the command as uint16 at 0, then the bytes 3 and 6 at offsets 3
    // and 4. It also carries the module at 6, the response flag at 7, the result as int32 at 8 and
    // the payload length at 12. RefusedRecords shows that changing byte 3 is refused with 310.
    wire::Record header(32);
    header.put<uint16_t>(0, command);
    header.put<uint8_t>(3, 3);
    header.put<uint8_t>(4, 6);
    header.put<uint8_t>(5, 0);
    header.put<uint8_t>(6, module);
    header.put<uint8_t>(7, response ? 1 : 0);
    header.put<int32_t>(8, result);
    header.put<uint32_t>(12, static_cast<uint32_t>(payload.size()));
    std::vector<uint8_t> record(32 + payload.size());
    std::memcpy(record.data(), header.data(), 32);
    // The copy is skipped for an empty payload, since its data() need not point anywhere.
    if (!payload.empty()) std::memcpy(record.data() + 32, payload.data(), payload.size());
    return record;
}

// Text is kept for 0 and for 1578, where a cut text is still written. Any other result returns "",
// so callers that test refusals look only at *result.
std::string Decode(const std::vector<uint8_t>& record, int32_t* result = nullptr,
                   uint32_t size = 1024) {
    std::vector<char> text(size ? size : 1);
    int32_t r = ZYRAApi::ApiLogToString(record.data(), static_cast<uint32_t>(record.size()),
                                        text.data(), size);
    if (result) *result = r;
    return r == 0 || r == 1578 ? std::string(text.data()) : std::string();
}

std::vector<uint8_t> Bytes(const wire::Record& r) { return {r.data(), r.data() + r.size()}; }

}  // namespace

// The text depends on the code: 0 is "No error.", the QX codes shown (256, 301) get "QX Error:",
// and 1280 up to 1585 get "ZYRAApi Error:". 1586 is past the known table and comes back as
// "Unknown error." with result 0.
TEST(ErrorText, PrefixesByRange) {
    struct {
        int32_t code;
        const char* text;
    } cases[] = {
        {0, "No error."},
        {301, "QX Error: Device is null (device must be created)."},
        {256, "QX Error: Failed to start process."},
        {1280, "ZYRAApi Error: System Error."},
        {1585, "ZYRAApi Error: Channel count is out of range."},
        {1586, "ZYRAApi Error: Unknown error."},
    };
    for (const auto& c : cases) {
        int32_t result = -1;
        EXPECT_EQ(c.text, Narrow(c.code, 256, &result));
        EXPECT_EQ(0, result);
    }
}

TEST(ErrorText, UndefinedAndTooSmall) {
    int32_t result = 0;
    char16_t wide[80];
    // Code 2 is below both prefixed ranges. The wide form writes a "not defined" text and returns
    // 1577.
    EXPECT_EQ(1577, ZYRAApi::ErrorToString(2, wide, 80));
    EXPECT_EQ(std::u16string(u"ZYRAApi Error: Error string not defined for this error code."),
              std::u16string(wide));
    // The narrow form also returns 1577, but its buffer stays empty.
    EXPECT_EQ("", Narrow(2, 256, &result));  // the narrow form hands on 1577
    EXPECT_EQ(1577, result);
    // A buffer of 10 holds "QX Error:" (9 characters) plus the terminator, and the call reports
    // 1578. The wide buffer of 5 likewise keeps 4 units.
    EXPECT_EQ("QX Error:", Narrow(301, 10, &result));  // 9 characters and the zero
    EXPECT_EQ(1578, result);
    EXPECT_EQ(1578, ZYRAApi::ErrorToString(301, wide, 5));
    EXPECT_EQ(std::u16string(u"QX E"), std::u16string(wide));
    // A null buffer gives 1556; a size of 0 gives 1555.
    EXPECT_EQ(1556, ZYRAApi::ErrorToString(0, static_cast<char*>(nullptr), 10));
    EXPECT_EQ(1555, ZYRAApi::ErrorToString(0, wide, 0));
}

TEST(EngineApiLog, RequestTexts) {
    // The two int32s 4 and -7 serve commands 8, 9 and 10. Command 9 prints only the first.
    wire::Record ids(8);
    ids.put<int32_t>(0, 4);
    ids.put<int32_t>(4, -7);
    wire::Record text(8);
    // The text is written as UTF-16 into 4 units (8 bytes), and the decoder prints é as the UTF-8
    // bytes C3 A9.
    text.putText16(0, u"h\u00E9!", 4);
    wire::Record sleep(4);
    sleep.put<int32_t>(0, 1500);
    // 64 flag bytes with only module 1 set; the decoder prints one module[i] entry for each of the
    // 64.
    wire::Record flags(64);
    flags.put<uint8_t>(1, 1);
    struct {
        uint16_t id;
        std::vector<uint8_t> payload;
        const char* text;
    } cases[] = {
        {0, {}, "StartCommunication"},
        {3, {}, "GetEngineStatus"},
        {7, Bytes(text), "PrintToServerConsole: h\xC3\xA9!"},
        {8, Bytes(ids), "SetDeviceWaitEvent: device id: 4, error code: -7"},
        {9, Bytes(ids), "ResetDeviceWaitEvent: device id: 4"},
        {10, Bytes(ids), "WaitForDeviceWaitEvent: device id: 4, wait time: -7"},
        {11, Bytes(sleep), "SleepAtEngine: microsecond: 1500"},
        {99, {}, "ZYRAApi unknown API(99)"},
    };
    for (const auto& c : cases) {
        int32_t result = -1;
        // Every request decodes with result 0, including the unknown command 99, which is named by
        // its number.
        EXPECT_EQ(c.text, Decode(LogRecord(c.id, false, 0, c.payload), &result)) << c.id;
        EXPECT_EQ(0, result);
    }
    std::string suspend = Decode(LogRecord(4, false, 0, Bytes(flags)));
    // The text starts with module[0], which the find result of 0 checks, and ends with module[63].
    EXPECT_EQ(0u, suspend.find("SetModuleSuspend: module[0]: 0, module[1]: 1, module[2]: 0"));
    EXPECT_NE(std::string::npos, suspend.find(", module[63]: 0"));
}

// A response prints the command name, then either the result text or, when the result is 0 and the
// command has an answer, the decoded payload.
TEST(EngineApiLog, ResponseTexts) {
    wire::Record status(688);
    // State 2 prints as "communicating", and the int32 at offset 4 is the error shown.
    status.put<int32_t>(0, 2);
    status.put<int32_t>(4, 5);
    wire::Record code(4);
    code.put<int32_t>(0, 5);
    wire::Record bad(688);
    // State 9 prints as "unknown"; this payload's error field is 0.
    bad.put<int32_t>(0, 9);
    struct {
        uint16_t id;
        int32_t result;
        std::vector<uint8_t> payload;
        const char* text;
    } cases[] = {
        {0, 0, {}, "StartCommunication: No error."},
        {1, 283, {}, "StopCommunication: QX Error: Status channel ID is invalid."},
        {3, 0, Bytes(status), "GetEngineStatus: state: communicating, error: 5"},
        {3, 0, Bytes(bad), "GetEngineStatus: state: unknown, error: 0"},
        {3, 1281, {}, "GetEngineStatus: ZYRAApi Error: System Error."},
        {10, 0, Bytes(code), "WaitForDeviceWaitEvent: Code: 5"},
        {11, 0, {}, "SleepAtEngine: No error."},
        {99, 0, {}, "ZYRAApi unknown API(99): No error."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, Decode(LogRecord(c.id, true, c.result, c.payload))) << c.id;
}

TEST(EngineApiLog, ModulesAnswer) {
    wire::Record answer(74100);
    answer.put<int32_t>(0, 3);
    answer.put<int32_t>(4, 6);
    answer.put<int32_t>(16, 1);
    answer.put<int32_t>(20, 2);
    answer.put<int32_t>(112, 2);
    answer.put<int32_t>(116 + 0, 10);
    answer.put<int32_t>(116 + 8, 0);
    answer.putText16(116 + 12, u"CoreMotion.rtdll", 32);
    answer.put<int32_t>(116 + 1136, 3);
    answer.put<int32_t>(116 + 1156 + 0, 2);
    answer.put<int32_t>(116 + 1156 + 8, 7);
    std::vector<uint8_t> payload = Bytes(answer);
    // 116 + 2 * 1156 = 2428 bytes: the entries that the count of 2 announces and nothing more.
    payload.resize(116 + 2 * 1156);  // exactly the two entries it announces
    std::string text = Decode(LogRecord(2, true, 0, payload), nullptr, 4096);
    EXPECT_EQ(
        "GetModulesInfo: v3.6.0.0, qxlib: v1.2\n"
        "module[0]: motion, id: 10, slot: 0, suspend: 0, v3.0.0.0, file name: CoreMotion.rtdll\n"
        "module[1]: unknown, id: 2, slot: 0, suspend: 0, v0.0.0.0, file name: ",
        text);
}

// The header is checked before anything is printed: a changed byte 3 gives 310 and a module other
// than 0 gives 302.
TEST(EngineApiLog, RefusedRecords) {
    int32_t result = 0;
    auto record = LogRecord(0, true, 0, {});
    record[3] = 2;  // another library version
    Decode(record, &result);
    EXPECT_EQ(310, result);
    Decode(LogRecord(0, true, 0, {}, 10), &result);  // another module
    EXPECT_EQ(302, result);
    auto shortRecord = LogRecord(8, false, 0, {1, 2, 3, 4});
    // Dropping one byte leaves 3 payload bytes against the 4 the header announces, which gives
    // 1555; a record under the 32-byte header gives 1555 as well.
    shortRecord.pop_back();  // the header claims more payload than there is
    Decode(shortRecord, &result);
    EXPECT_EQ(1555, result);
    std::vector<uint8_t> tiny(31);
    Decode(tiny, &result);
    EXPECT_EQ(1555, result);
    // A null record gives 1556, and a 10-character text buffer, too small for "StartCommunication:
    // No error.", gives 1578.
    EXPECT_EQ(1556, ZYRAApi::ApiLogToString(nullptr, 32, static_cast<char*>(nullptr), 10));
    Decode(LogRecord(0, true, 0, {}), &result, 10);
    EXPECT_EQ(1578, result);
}

// Each payload is shorter than the fields its text reads. For example, 63 of the 64 flag bytes, 7
// bytes for the status, 100 bytes against the 116-byte modules header, or one entry where three
// are announced. Each gives 1555.
TEST(EngineApiLog, PayloadShorterThanItsTextIsRefused) {
    wire::Record modules(116 + 1156);
    modules.put<int32_t>(112, 3);  // announces three entries, holds one
    struct {
        uint16_t id;
        bool response;
        std::vector<uint8_t> payload;
    } cases[] = {
        {8, false, {7, 0, 0, 0, 1}},  // needs 8 bytes
        {4, false, std::vector<uint8_t>(63)},
        {11, false, {}},
        {3, true, std::vector<uint8_t>(7)},
        {10, true, {1, 2}},
        {2, true, Bytes(modules)},
        {2, true, std::vector<uint8_t>(100)},
    };
    for (const auto& c : cases) {
        int32_t result = 0;
        Decode(LogRecord(c.id, c.response, 0, c.payload), &result);
        EXPECT_EQ(1555, result) << c.id;
    }
    // A failed response carries no payload and needs none.
    EXPECT_EQ("GetEngineStatus: ZYRAApi Error: System Error.", Decode(LogRecord(3, true, 1281, {})));
}

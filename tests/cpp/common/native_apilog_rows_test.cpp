// The API-log row machinery itself, through a module of its own (id 9): what
// each kind of piece writes, the payload it needs, and that nothing reads
// past the payload. Records are written byte by byte from the record layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApiLogBytes.h"
#include "TextFramework.h"

using namespace zyraApi;

namespace {

using apilog_bytes::Bytes;

// Fixes the module byte at 9 to match kProbe's id, so every record in these tests is looked up in
// the probe's rows.
Bytes Record(uint16_t id, bool response, int32_t result, const Bytes& payload) {
    return apilog_bytes::Record(9, id, response, result, payload);
}

// Only values 0 and 1 have a word. kNoOther prints nothing for any other value, and kWithOther
// prints "other" instead.
const char16_t* const kWords[] = {u"zero", u"one"};
constexpr text::LogNames kNoOther = {kWords, 2, nullptr};
constexpr text::LogNames kWithOther = {kWords, 2, u"other"};

// Byte 0 counts the bytes that follow; the hook writes them.
uint32_t CountedNeed(const text::ApiLogRecord& log) { return 1u + log.Get<uint8_t>(0); }
// Writes as many payload bytes as byte 0 announces, joined by commas: {2, 7, 8} gives "7,8".
// CountedNeed asks for 1 + count bytes, so {3, 1, 2} is one byte short and fails.
void CountedBytes(const text::ApiLogRecord& log, text::Appender& out) {
    for (uint32_t i = 1; i <= log.Get<uint8_t>(0); ++i)
        out.Text(i > 1 ? u"," : u"").Int(log.Get<uint8_t>(i));
}

// An entry at offset 4, whatever the payload holds.
constexpr text::LogPiece kEntry[] = {text::Value<int32_t>(u"[", 0),
                                     text::Text16(u"|", 4, 4), text::Label(u"]")};
// Appends kEntry with base 4, so its i32 is read at 4 and its four UTF-16 units at 8. The test
// expects any part of a piece that lies past the payload to be read as zero or as no text.
void EntryAtFour(const text::ApiLogRecord& log, text::Appender& out) {
    text::AppendPieces(kEntry, log, out, 4);
}

// Every piece at offset 3, past bytes the text does not read.
constexpr text::LogPiece kI8[] = {text::Value<int8_t>(u" ", 3)};
constexpr text::LogPiece kU8[] = {text::Value<uint8_t>(u" ", 3)};
constexpr text::LogPiece kI16[] = {text::Value<int16_t>(u" ", 3)};
constexpr text::LogPiece kU16[] = {text::Value<uint16_t>(u" ", 3)};
constexpr text::LogPiece kI32[] = {text::Value<int32_t>(u" ", 3)};
constexpr text::LogPiece kU32[] = {text::Value<uint32_t>(u" ", 3)};
constexpr text::LogPiece kI64[] = {text::Value<int64_t>(u" ", 3)};
constexpr text::LogPiece kU64[] = {text::Value<uint64_t>(u" ", 3)};
constexpr text::LogPiece kF64[] = {text::Value<double>(u" ", 3)};
// Two UTF-16 units at offset 3 need 7 payload bytes, and the text stops early at a zero unit.
constexpr text::LogPiece kText[] = {text::Text16(u" ", 3, 2)};
// Reads from offset 3 to the end of the payload in whole units. Three bytes give an empty text;
// two bytes fail.
constexpr text::LogPiece kRest[] = {text::Text16Rest(u" ", 3)};
// Reads the byte as int8_t, so 0xFF is -1, which has no word.
constexpr text::LogPiece kNamed[] = {text::Named<int8_t>(u" ", 3, kNoOther)};
// Reads a little-endian u16, so {0, 1} is 256 and falls back to "other".
constexpr text::LogPiece kNamedOther[] = {text::Named<uint16_t>(u" ", 3, kWithOther)};
constexpr text::LogPiece kCounted[] = {text::Hook(u" ", CountedBytes, 1, CountedNeed)};
// The bytes needed are those of the farthest piece, not of the last one.
constexpr text::LogPiece kTwo[] = {text::Value<int32_t>(u" a", 8), text::Value<uint8_t>(u" b", 0)};
// Its need is 0, so even an empty payload decodes with result 0 and EntryAtFour alone decides what
// is read.
constexpr text::LogPiece kEntryHook[] = {text::Hook(u" ", EntryAtFour, 0)};
// The response part of row 2 is a label, then a u8 at 0. A success response with no payload fails
// with 1555 and no text.
constexpr text::LogPiece kAnswer[] = {text::Label(u"got"), text::Value<uint8_t>(u" ", 0)};

// Each row gives id, name, request pieces and response pieces. Rows are found by id: 2 and 1 come
// last, and ids with no row, such as 0 and 3, print "Probe unknown API(n)".
constexpr text::LogRow kRows[] = {
    {11, u"I8", kI8, {}},
    {12, u"U8", kU8, {}},
    {13, u"I16", kI16, {}},
    {14, u"U16", kU16, {}},
    {15, u"I32", kI32, {}},
    {16, u"U32", kU32, {}},
    {17, u"I64", kI64, {}},
    {18, u"U64", kU64, {}},
    {19, u"F64", kF64, {}},
    {20, u"Text", kText, {}},
    {21, u"Rest", kRest, {}},
    {22, u"Named", kNamed, {}},
    {23, u"Other", kNamedOther, {}},
    {24, u"Counted", kCounted, {}},
    {25, u"Two", kTwo, {}},
    {26, u"Entry", kEntryHook, {}},
    {2, u"Ask", {}, kAnswer},  // rows need not follow the ids
    {1, u"Plain", {}, {}},
};
const text::ApiLogModule kProbe = {9, u"Probe", kRows};

// The buffer starts zeroed, so a decode that writes nothing returns an empty string; `result`
// receives ApiLogToString's code.
std::u16string Decode(const Bytes& record, int32_t* result) {
    char16_t text[256] = {};
    *result = text::ApiLogToString(kProbe, record.data(), static_cast<uint32_t>(record.size()),
                                   text, 256);
    return text;
}

// Puts three 0xEE bytes in front, so a piece at offset 3 reads the bytes that follow them and the
// filler never shows in the text.
Bytes Pad3(Bytes value) {
    value.insert(value.begin(), {0xEE, 0xEE, 0xEE});
    return value;
}

}  // namespace

// Each payload decodes with result 0, and the same payload one byte shorter gives 1555 and no
// text. For 25, the i32 at 8 needs 12 bytes, so dropping the last byte fails even though the last
// piece, at 0, still fits.
TEST(ApiLogRows, EachPieceWritesItsValueAndNeedsItsBytes) {
    struct {
        uint16_t id;
        Bytes payload;  // exactly what the piece needs
        const char16_t* text;
    } cases[] = {
        {11, Pad3({0xFF}), u"I8 -1"},
        {12, Pad3({0xFF}), u"U8 255"},
        {13, Pad3({0xFE, 0xFF}), u"I16 -2"},
        {14, Pad3({0xFE, 0xFF}), u"U16 65534"},
        {15, Pad3({0, 0, 0, 0x80}), u"I32 -2147483648"},
        {16, Pad3({0xFF, 0xFF, 0xFF, 0xFF}), u"U32 4294967295"},
        {17, Pad3({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), u"I64 -2"},
        {18, Pad3({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         u"U64 18446744073709551615"},
        {19, Pad3({0, 0, 0, 0, 0, 0, 0x04, 0xC0}), u"F64 -2.500000"},
        {20, Pad3({'a', 0, 'b', 0}), u"Text ab"},  // two units, no zero of its own
        {21, Pad3({}), u"Rest "},
        {22, Pad3({1}), u"Named one"},
        {23, Pad3({0, 0}), u"Other zero"},
        {24, {2, 7, 8}, u"Counted 7,8"},
        {25, {5, 0, 0, 0, 0, 0, 0, 0, 0xF6, 0xFF, 0xFF, 0xFF}, u"Two a-10 b5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        int32_t result = -1;
        EXPECT_EQ(c.text, Decode(Record(c.id, false, 0, c.payload), &result));
        EXPECT_EQ(0, result);
        // Drops the last byte: for 21 this leaves two bytes, below the three needed to reach
        // offset 3.
        Bytes shorter(c.payload.begin(), c.payload.end() - 1);
        EXPECT_EQ(u"", Decode(Record(c.id, false, 0, shorter), &result));
        EXPECT_EQ(1555, result);
    }
}

// The values outside the word table show both fallbacks: kNoOther prints nothing, and kWithOther
// prints "other".
TEST(ApiLogRows, WordsOfEnumeratedValues) {
    struct {
        uint16_t id;
        Bytes value;
        const char16_t* text;
    } cases[] = {
        {22, {0}, u"Named zero"},
        {22, {2}, u"Named "},     // no word and no other: nothing
        {22, {0xFF}, u"Named "},  // -1
        {23, {1, 0}, u"Other one"},
        {23, {2, 0}, u"Other other"},
        {23, {0, 1}, u"Other other"},  // 256
    };
    for (const auto& c : cases) {
        int32_t result = -1;
        EXPECT_EQ(c.text, Decode(Record(c.id, false, 0, Pad3(c.value)), &result));
        EXPECT_EQ(0, result);
    }
}

// Text ends at the first zero unit. Rest also drops a trailing odd byte ('z'), since it reads only
// whole units.
TEST(ApiLogRows, TextsStopAtZeroAndWholeUnits) {
    int32_t result = -1;
    EXPECT_EQ(u"Text a", Decode(Record(20, false, 0, Pad3({'a', 0, 0, 0})), &result));
    EXPECT_EQ(u"Rest xy", Decode(Record(21, false, 0, Pad3({'x', 0, 'y', 0, 'z'})), &result));
    EXPECT_EQ(u"Rest x", Decode(Record(21, false, 0, Pad3({'x', 0, 0, 0, 'z', 0})), &result));
}

// {0} announces no bytes and needs only its count byte. {} has no count byte, and {3, 1, 2}
// announces one more byte than it has.
TEST(ApiLogRows, ListsAnnouncedByThePayloadNeedTheirLength) {
    int32_t result = -1;
    EXPECT_EQ(u"Counted ", Decode(Record(24, false, 0, {0}), &result));
    EXPECT_EQ(0, result);
    for (const Bytes& payload : {Bytes{}, Bytes{3, 1, 2}}) {
        Decode(Record(24, false, 0, payload), &result);
        EXPECT_EQ(1555, result) << payload.size();
    }
}

TEST(ApiLogRows, PiecesOfAnEntryReadOnlyInsideThePayload) {
    // The entry: an i32 at 4 and four UTF-16 units at 8.
    struct {
        // The first 4 bytes are skipped by the base of 4.
        Bytes payload;
        const char16_t* text;
    } cases[] = {
        {{0, 0, 0, 0, 7, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0, 'd', 0}, u"Entry [7|abcd]"},
        {{0, 0, 0, 0, 7, 0, 0, 0, 'a', 0, 'b', 0, 'c'}, u"Entry [7|ab]"},
        {{0, 0, 0, 0, 7, 0}, u"Entry [0|]"},
        {{}, u"Entry [0|]"},
    };
    // 13 bytes keep only "ab", because the lone 'c' byte is half a unit. Six bytes cannot hold the
    // i32 that ends at 8, so it reads 0.
    for (const auto& c : cases) {
        int32_t result = -1;
        EXPECT_EQ(c.text, Decode(Record(26, false, 0, c.payload), &result)) << c.payload.size();
        EXPECT_EQ(0, result);
    }
}

// In a response, a non-zero result prints the error text in place of the response pieces, even
// with an empty payload. A zero result on a row without response pieces prints "No error.", and
// request pieces are never read.
TEST(ApiLogRows, ResponsesWithAndWithoutPayloadPart) {
    struct {
        uint16_t id;
        int32_t result;
        Bytes payload;
        const char16_t* text;
        int32_t code;
    } cases[] = {
        {2, 0, {4}, u"Ask: got 4", 0},
        {2, 0, {}, u"", 1555},
        {2, 1281, {}, u"Ask: ZYRAApi Error: System Error.", 0},
        {1, 0, {}, u"Plain: No error.", 0},
        {1, 1281, {}, u"Plain: ZYRAApi Error: System Error.", 0},
        {11, 0, {}, u"I8: No error.", 0},  // the request's pieces are not read
        {3, 0, {}, u"Probe unknown API(3): No error.", 0},
    };
    for (const auto& c : cases) {
        int32_t result = -1;
        EXPECT_EQ(c.text, Decode(Record(c.id, true, c.result, c.payload), &result)) << c.id;
        EXPECT_EQ(c.code, result) << c.id;
    }
    int32_t result = -1;
    // A request row with no request pieces prints only its name. An id with no row prints the
    // module name and the id.
    EXPECT_EQ(u"Ask", Decode(Record(2, false, 0, {}), &result));  // no request pieces
    EXPECT_EQ(u"Probe unknown API(0)", Decode(Record(0, false, 0, {}), &result));
}

// Wire records, text conversion, result maps and the version marker.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Platform.h"
#include "Text.h"
#include "Wire.h"
#include "zyraApi/ModuleBase.h"
#include "zyraApi/ZYRAApi.h"

using namespace zyraApi;

// Each put writes its bytes little-endian at the given byte offset. -2 at 2 fills bytes 2..5 with
// FE FF FF FF and leaves bytes 6 and 7 zero, and get reads the same values back.
TEST(Wire, PutsLittleEndianAtOffsets) {
    wire::Record r(24);
    r.put<uint16_t>(0, 0x1234);
    r.put<int32_t>(2, -2);
    r.put<double>(8, 1.5);        // 0x3FF8000000000000
    r.put<uint64_t>(16, 0x0102030405060708ULL);
    const uint8_t expected[24] = {0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
                                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F,
                                  0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(0, std::memcmp(expected, r.data(), sizeof expected));
    EXPECT_EQ(-2, r.get<int32_t>(2));
    EXPECT_EQ(1.5, r.get<double>(8));
}

// A write that would cross the end is skipped whole. The SIZE_MAX - 1 offset checks that offset
// plus size does not wrap back into the record, and reads past the end return zero.
TEST(Wire, NeverTouchesBytesOutsideTheRecord) {
    wire::Record r(6);
    r.put<uint32_t>(4, 0xFFFFFFFFu);   // would end at 8: not written
    r.put<uint32_t>(SIZE_MAX - 1, 1);  // offset overflow: not written
    for (uint32_t i = 0; i < r.size(); ++i) EXPECT_EQ(0, r.data()[i]);
    r.put<uint16_t>(4, 0xBEEF);
    EXPECT_EQ(0xBEEF, r.get<uint16_t>(4));
    EXPECT_EQ(0u, r.get<uint32_t>(4));  // would read past the end: zero
    EXPECT_EQ(0u, r.get<uint8_t>(6));
}

// The limit of 3 stops "ABCDEFG" at "ABC". With only 2 units of output room, one unit is returned
// beside the terminating zero, and a field that starts at the record's end gives 0.
TEST(Wire, Text16IsBoundedByItsField) {
    wire::Record r(8);
    r.putText16(0, u"ABCDEFG", 3);
    char16_t out[8];
    EXPECT_EQ(3u, r.getText16(0, 4, out, 8));
    EXPECT_EQ(std::u16string(u"ABC"), std::u16string(out));
    EXPECT_EQ(1u, r.getText16(0, 4, out, 2));  // output room decides too
    EXPECT_EQ(0u, r.getText16(8, 4, out, 8));   // field beyond the record
}

// The emoji needs two units plus the zero, so a room of 3 fits and a room of 2 is refused.
// Conversion never truncates, and it refuses malformed sequences and null input.
TEST(Text, Utf8ToUtf16) {
    char16_t out[8];
    EXPECT_TRUE(text::Utf8ToUtf16("a\xC3\xA9\xE2\x82\xAC", out, 8));  // a é €
    EXPECT_EQ(std::u16string(u"a\u00E9\u20AC"), std::u16string(out));
    EXPECT_TRUE(text::Utf8ToUtf16("\xF0\x9F\x98\x80", out, 3));  // needs a surrogate pair
    EXPECT_EQ(0xD83D, out[0]);
    EXPECT_EQ(0xDE00, out[1]);
    struct {
        const char* in;
        size_t room;
    } refused[] = {
        {"abcd", 4},          // needs 5 units with the zero: never cut
        {"\xF0\x9F\x98\x80", 2},
        {"\xC3", 8},          // truncated sequence
        {"\xC0\xAF", 8},      // overlong
        {"\xED\xA0\x80", 8},  // a surrogate written in UTF-8
        {"\xFF", 8},
    };
    for (const auto& c : refused) EXPECT_FALSE(text::Utf8ToUtf16(c.in, out, c.room)) << c.in;
    EXPECT_FALSE(text::Utf8ToUtf16(nullptr, out, 8));
}

// The second argument caps how many input units are read, and reading also stops at a zero unit.
// "abcd" needs 5 bytes with its zero and is refused in 4, and a lone high surrogate is refused.
TEST(Text, Utf16ToUtf8) {
    char out[16];
    EXPECT_TRUE(text::Utf16ToUtf8(u"a\u00E9\U0001F600", 8, out, sizeof out));
    EXPECT_STREQ("a\xC3\xA9\xF0\x9F\x98\x80", out);
    EXPECT_TRUE(text::Utf16ToUtf8(u"abcdef", 3, out, sizeof out));  // at most 3 units
    EXPECT_STREQ("abc", out);
    EXPECT_FALSE(text::Utf16ToUtf8(u"abcd", 8, out, 4));            // does not fit
    const char16_t lone[] = {0xD800, u'a', 0};
    EXPECT_FALSE(text::Utf16ToUtf8(lone, 8, out, sizeof out));
}

// The table shows the common map: 1536 becomes 0, and 256..342 are kept. 1281..1286 are remapped,
// 1537..1586 are kept, and values outside these ranges, including negatives and 0x10000, become
// 1586.
TEST(ResultMap, CommonRanges) {
    struct {
        int32_t in, out;
    } cases[] = {
        {0, 0},       {1536, 0},    {256, 256},   {301, 301},   {342, 342},   {343, 1586},
        {255, 1586},  {1280, 1280}, {1281, 1280}, {1282, 1281}, {1283, 1289}, {1284, 1290},
        {1285, 1291}, {1286, 1292}, {1287, 1586}, {1292, 1586}, {1537, 1537}, {1585, 1585},
        {1586, 1586}, {-1, 1586},   {0x10000, 1586},
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, MapCommonResult(c.in)) << c.in;
}

// Only codes inside the module's own block 0x10000..0x10FFF pass unchanged. Another block gives
// 1586, and common codes follow the common map.
TEST(ResultMap, ModuleMapKeepsItsOwnBlockOnly) {
    const int32_t block = 0x10000;
    EXPECT_EQ(0x10000, MapModuleResult(0x10000, block));  // a module code is never success
    EXPECT_EQ(0x10FFF, MapModuleResult(0x10FFF, block));
    EXPECT_EQ(1586, MapModuleResult(0x11000, block));       // another module's block
    EXPECT_EQ(0, MapModuleResult(1536, block));
    EXPECT_EQ(283, MapModuleResult(283, block));
    EXPECT_EQ(0, MapModuleResult(0, block));
}

// Points the marker at a file in a fresh temporary folder. TearDown points it back at
// "/ZYRALibVer.txt" and removes the file, the link target and the folder.
class VersionMarker : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/zyra-marker-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        dir_ = dir;
        path_ = dir_ + "/ZYRALibVer.txt";
        platform::SetVersionMarkerPath(path_);
    }
    void TearDown() override {
        platform::SetVersionMarkerPath("/ZYRALibVer.txt");
        std::remove(path_.c_str());
        std::remove((dir_ + "/target").c_str());
        rmdir(dir_.c_str());
    }
    std::string Read(const std::string& p) {
        std::ifstream f(p);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::string dir_, path_;
};

// Constructing ZYRAApi adds a version line only to a marker file that already exists; the first
// construction must not create it.
TEST_F(VersionMarker, AppendsOnlyToAnExistingFile) {
    { ZYRAApi api; }
    struct stat st;
    EXPECT_NE(0, lstat(path_.c_str(), &st));  // never created
    std::ofstream(path_) << "kept\n";
    { ZYRAApi api; }
    EXPECT_EQ("kept\nZYRAApi: v3.6.0.0\n", Read(path_));
}

// With the marker path a symlink, the target must stay empty, so the write does not go through the
// link.
TEST_F(VersionMarker, NeverFollowsALink) {
    std::string target = dir_ + "/target";
    std::ofstream(target) << "";
    ASSERT_EQ(0, symlink(target.c_str(), path_.c_str()));
    { ZYRAApi api; }
    EXPECT_EQ("", Read(target));
}

// Little-endian records, object names, UTF-16 text and handle tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "handle_table.h"
#include "le.h"
#include "spin.h"
#include "transport.h"

namespace zyra::test {
namespace {

// Bytes go least significant first: 0x11223344 is stored as 44 33 22 11. Writing -2 as i32 and
// reading u32 gives the two's complement 0xFFFFFFFE.
TEST(LittleEndian, PutAndGetAreByteExact) {
    uint8_t b[8];
    le::putU32(b, 0x11223344u);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
    le::putU64(b, 0x0102030405060708ull);
    EXPECT_EQ(b[0], 0x08);
    EXPECT_EQ(b[7], 0x01);
    EXPECT_EQ(le::getU64(b), 0x0102030405060708ull);
    le::putI32(b, -2);
    EXPECT_EQ(le::getI32(b), -2);
    EXPECT_EQ(le::getU32(b), 0xFFFFFFFEu);
    le::putF64(b, -1.5);
    EXPECT_EQ(le::getF64(b), -1.5);
    le::putU16(b, 0xBEEF);
    EXPECT_EQ(b[0], 0xEF);
    EXPECT_EQ(le::getU16(b), 0xBEEF);
}

// Each case gets a fresh reader over the first 6 bytes: u32 1 plus u16 2 gives 3; a second u32
// would need bytes 4 to 7 and fails; skip(SIZE_MAX) must fail rather than wrap the position; the
// failed 7-byte copy leaves x[0] at 0, not 9.
TEST(LittleEndian, ReaderNeverReadsPastItsRecord) {
    // The record is 6 bytes inside a larger buffer: bytes 6.. must never show.
    const uint8_t buf[] = {1, 0, 0, 0, 2, 0, 0xAA, 0xAA, 0xAA, 0xAA};
    struct Case {
        const char* what;
        std::function<uint64_t(le::Reader&)> read;
        uint64_t value;
        bool ok;
    };
    const Case cases[] = {
        {"u32 then u16", [](le::Reader& r) { return r.u32() + r.u16(); }, 3, true},
        {"u32 then u32", [](le::Reader& r) { r.u32(); return uint64_t{r.u32()}; }, 0, false},
        {"u64", [](le::Reader& r) { return r.u64(); }, 0, false},
        {"skip 6 then u8", [](le::Reader& r) { r.skip(6); return uint64_t{r.u8()}; }, 0, false},
        {"seek 4 then u16", [](le::Reader& r) { r.seek(4); return uint64_t{r.u16()}; }, 2, true},
        {"seek 7", [](le::Reader& r) { r.seek(7); return uint64_t{r.u8()}; }, 0, false},
        {"skip huge", [](le::Reader& r) { r.skip(SIZE_MAX); return uint64_t{r.u8()}; }, 0, false},
        {"bytes 4", [](le::Reader& r) { uint8_t x[4]; r.bytes(x, 4); return uint64_t{x[0]}; }, 1, true},
        {"bytes 7", [](le::Reader& r) { uint8_t x[7] = {9}; r.bytes(x, 7); return uint64_t{x[0]}; }, 0, false},
    };
    for (const Case& c : cases) {
        le::Reader r(buf, 6);
        EXPECT_EQ(c.read(r), c.value) << c.what;
        EXPECT_EQ(r.ok(), c.ok) << c.what;
        // Once failed, a reader stays failed and yields zeros.
        if (!c.ok) {
            EXPECT_EQ(r.u8(), 0u) << c.what;
        }
    }
}

// A write that does not fit writes none of its bytes: byte 4 keeps 0xCC, although bytes 4 and 5
// were inside the record. seek(4) then u16 exactly fills bytes 4 and 5.
TEST(LittleEndian, WriterNeverWritesPastItsRecord) {
    uint8_t buf[8];
    std::fill(buf, buf + 8, 0xCC);
    le::Writer w(buf, 6);
    w.u32(0x01020304);
    w.u32(0x05060708);  // does not fit: nothing written
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(buf[3], 0x01);
    EXPECT_EQ(buf[4], 0xCC);
    EXPECT_EQ(buf[6], 0xCC);
    le::Writer s(buf, 6);
    s.seek(4);
    s.u16(0xA0B0);
    EXPECT_TRUE(s.ok());
    EXPECT_EQ(buf[4], 0xB0);
    s.seek(9);
    EXPECT_FALSE(s.ok());
}

// Namespaces take 1 to 64 of letters, digits, '-', '_' and '.'; the 65-character one, the empty
// one and those with '/', space, ':', '@' or non-ASCII are refused.
TEST(Names, NamespacesAndRegionNames) {
    for (const char* ok : {"u0", "a", "A-b_c.9", "x234567890123456789012345678901234567890123456789012345678901234"}) {
        EXPECT_TRUE(transport::validNamespace(ok)) << ok;
    }
    EXPECT_EQ(std::string("x234567890123456789012345678901234567890123456789012345678901234").size(), 64u);
    for (const char* bad : {"", "a/b", "a b", "a:b", "a@b", "ü", "x2345678901234567890123456789012345678901234567890123456789012345"}) {
        EXPECT_FALSE(transport::validNamespace(bad)) << bad;
    }
    EXPECT_EQ(transport::controlBlockName("ns1"), "/ZYRAEngine@ns1");
    EXPECT_EQ(transport::channelName("ns1", 7), "/ZYRAEngine@ns1:dev7");
    EXPECT_EQ(transport::imageName("ns1", 3, 2), "/ZYRAEngine@ns1:img3.2");
    EXPECT_EQ(transport::regionObjectName("ZYRA_CE_AcyclicStatus", "ns1"), "/ZYRA_CE_AcyclicStatus@ns1");
    // Region names are refused, with "", when empty, when they contain '/', '@' or control
    // characters including DEL, or when they are "ZYRAEngine".
    for (const char* bad : {"", "a/b", "a@b", "ZYRAEngine", "tab\t", "del\x7f"}) {
        EXPECT_EQ(transport::regionObjectName(bad, "ns1"), "") << bad;
    }
    // "/" plus 189 plus "@" plus 64 is 255 characters and fits; with 190 it is 256. A
    // 201-character name is refused even with a one-character namespace.
    EXPECT_NE(transport::regionObjectName(std::string(189, 'r'), std::string(64, 'n')), "");
    EXPECT_EQ(transport::regionObjectName(std::string(190, 'r'), std::string(64, 'n')), "");  // > NAME_MAX
    EXPECT_EQ(transport::regionObjectName(std::string(201, 'r'), "n"), "");

    // An invalid variable yields no namespace; an empty or unset one falls back to "u" followed by
    // the user id.
    setenv(transport::kNamespaceVariable, "bad/ns", 1);
    EXPECT_FALSE(transport::currentNamespace().has_value());
    setenv(transport::kNamespaceVariable, "", 1);
    EXPECT_EQ(transport::currentNamespace().value(), "u" + std::to_string(getuid()));
    unsetenv(transport::kNamespaceVariable);
    EXPECT_EQ(transport::currentNamespace().value(), "u" + std::to_string(getuid()));
}

// The strict form fails on unpaired surrogates and on input that exceeds max; the lossy form
// writes '?' for each bad unit and cuts at max. With max 3, "abc" converts, while "abcd" fails
// strictly and gives "abc" lossily; the surrogate pair becomes four UTF-8 bytes.
TEST(Text, Utf16ConvertsStrictlyOrLossily) {
    struct Case {
        std::u16string in;
        size_t max;
        bool ok;
        std::string strict;
        std::string lossy;
    };
    const Case cases[] = {
        {u"abc", 10, true, "abc", "abc"},
        {u"Gr\u00fc\u00dfe", 10, true, "Grüße", "Grüße"},
        {u"\U0001F600", 10, true, "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {u"abc", 3, true, "abc", "abc"},
        {u"abcd", 3, false, "", "abc"},
        {std::u16string(u"a\xD800" u"b"), 10, false, "", "a?b"},
        {std::u16string(u"\xDC00"), 10, false, "", "?"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(transport::utf16ToUtf8(c.in.c_str(), c.max, &out), c.ok);
        if (c.ok) {
            EXPECT_EQ(out, c.strict);
        }
        EXPECT_EQ(transport::utf16ToUtf8Lossy(c.in.c_str(), c.max), c.lossy);
    }
    // Equality needs the same full length: a longer or a shorter string fails, and a null pointer
    // never matches.
    EXPECT_TRUE(transport::utf16Equals(u"ZYRAEngine", "ZYRAEngine"));
    EXPECT_FALSE(transport::utf16Equals(u"ZYRAEngineX", "ZYRAEngine"));
    EXPECT_FALSE(transport::utf16Equals(u"ZYRAEngin", "ZYRAEngine"));
    EXPECT_FALSE(transport::utf16Equals(nullptr, "ZYRAEngine"));
}

// Table with 2 slots: a third insert returns 0. Handles carry their table's tag, a slot in the low
// 16 bits and a generation, so a removed handle stays invalid after its slot is reused, and
// altered bits are rejected.
TEST(HandleTable, ClosedHandlesStayInvalidWhenSlotsAreReused) {
    devicelib::HandleTable<int> table(devicelib::HandleTag::Device, 2);
    devicelib::HandleTable<int> other(devicelib::HandleTag::Rt, 2);
    uint64_t a = table.insert(std::make_shared<int>(1));
    uint64_t b = table.insert(std::make_shared<int>(2));
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(table.insert(std::make_shared<int>(3)), 0u);  // full
    EXPECT_EQ(*table.find(a), 1);
    EXPECT_EQ(other.find(a), nullptr);  // wrong kind of handle

    std::shared_ptr<int> held = table.find(a);
    EXPECT_EQ(*table.remove(a), 1);
    // remove hands back the shared object, and copies taken earlier through find keep it alive.
    EXPECT_EQ(*held, 1);  // a caller that found it keeps it
    EXPECT_EQ(table.find(a), nullptr);
    EXPECT_EQ(table.remove(a), nullptr);
    uint64_t c = table.insert(std::make_shared<int>(4));
    ASSERT_NE(c, 0u);
    EXPECT_NE(c, a);
    EXPECT_EQ(c & 0xFFFF, a & 0xFFFF);  // same slot, new generation
    EXPECT_EQ(table.find(a), nullptr);
    EXPECT_EQ(*table.find(c), 4);
    for (uint64_t forged : {uint64_t{0}, uint64_t{c | (1ull << 50)}, uint64_t{c + 2},
                            uint64_t{c ^ (1ull << 16)}}) {
        EXPECT_EQ(table.find(forged), nullptr) << std::hex << forged;
    }
}

// next() is the spin budget for the next wait. A paid spin keeps it, capped at the 32000 maximum.
// Each wasted spin halves it, and once it would drop below 2000 (a sixteenth) it goes to 0: 2000
// halved to 1000 ends it.
TEST(SpinBudget, PaidSpinsKeepTheBudgetWastedOnesEndItAndProbesBringItBack) {
    // Cleared so that a ZYRA_SPIN left in the environment cannot change the budget, as the next
    // test shows it can.
    unsetenv("ZYRA_SPIN");
    SpinBudget spin(32000);
    EXPECT_EQ(spin.next(), 32000u);
    spin.spun(true);
    EXPECT_EQ(spin.next(), 32000u);  // never above the maximum
    // Each wasted spin halves it; below a sixteenth it is gone.
    for (uint64_t expected : {16000u, 8000u, 4000u, 2000u}) {
        spin.spun(false);
        EXPECT_EQ(spin.next(), expected);
    }
    spin.spun(false);
    for (int i = 1; i < 64; ++i) EXPECT_EQ(spin.next(), 0u) << i;
    EXPECT_EQ(spin.next(), 4000u);  // the 64th wait probes with an eighth
    spin.spun(true);                // a probe that paid: from an eighth, doubling
    EXPECT_EQ(spin.next(), 4000u);
    spin.spun(true);
    EXPECT_EQ(spin.next(), 8000u);
}

// ZYRA_SPIN is read when the budget is built: it is unset right after, yet the budget stays 0 for
// every wait and after a paid spin.
TEST(SpinBudget, ZyraSpinZeroMeansTheFutexOnly) {
    setenv("ZYRA_SPIN", "0", 1);
    SpinBudget spin(32000);
    unsetenv("ZYRA_SPIN");
    for (int i = 0; i < 200; ++i) EXPECT_EQ(spin.next(), 0u);
    spin.spun(true);
    EXPECT_EQ(spin.next(), 0u);
}

}  // namespace
}  // namespace zyra::test

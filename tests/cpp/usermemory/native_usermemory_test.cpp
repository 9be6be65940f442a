// UserMemory through the recording seam: command records byte by byte
// (written by hand from the documented offsets), the limits and ranges at the
// memory's edges, the direct forms over the seam's region, the missing-region
// code and the error texts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "SeamFixture.h"
#include "zyraApi/UserMemory.h"

using namespace zyraApi;
using Bytes = std::vector<uint8_t>;

namespace {

// Starts the engine with device 4, creates the device, then builds UserMemory, whose construction
// creates the shared region. mem_ points at the region the seam holds under that name, so direct
// forms can be checked byte by byte.
class UserMemoryTest : public SeamTest {
protected:
    void SetUp() override {
        SeamTest::SetUp();
        EngineRunsWithDevice(4);
        ASSERT_EQ(0, api_.CreateDevice(""));
        um_ = std::make_unique<UserMemory>(&api_);
        mem_ = static_cast<uint8_t*>(qxdll_seam_RegionAddress("ZYRA_USER_MEMORY_SHARED_MEMORY"));
    }
    void TearDown() override {
        um_.reset();
        SeamTest::TearDown();
    }
    // Walks the recorded calls from newest to oldest up to the last qxdll_SendCommand, checks that
    // it went to module 18, and returns its command id, out size and first data block. The first
    // GetCallData call, with no buffer, yields the size; with no send at all, command becomes -1
    // and outSize is left alone.
    static Bytes LastIn(int32_t* command, uint32_t* outSize) {
        auto calls = Calls();
        for (size_t i = calls.size(); i-- > 0;) {
            if (std::strcmp(calls[i].function, "qxdll_SendCommand") != 0) continue;
            EXPECT_EQ(18, calls[i].moduleId);
            *command = calls[i].commandId;
            *outSize = calls[i].outSize;
            int32_t n = qxdll_seam_GetCallData(static_cast<int32_t>(i), 0, nullptr, 0);
            Bytes in(n > 0 ? static_cast<size_t>(n) : 0);
            if (n > 0) qxdll_seam_GetCallData(static_cast<int32_t>(i), 0, in.data(), uint32_t(n));
            return in;
        }
        *command = -1;
        return {};
    }
    static size_t Sends() { return CallsOf("qxdll_SendCommand").size(); }

    ZYRAApi api_;
    std::unique_ptr<UserMemory> um_;
    uint8_t* mem_ = nullptr;
};

TEST_F(UserMemoryTest, ConstructionCreatesTheRegion) {
    auto created = CallsOf("qxdll_RtCreateSharedMemory");
    ASSERT_EQ(1u, created.size());
    // 2539520 is also the first address the range checks below refuse, since reads end at 2539519.
    EXPECT_EQ(2, created[0].args[0]);
    EXPECT_EQ(2539520, created[0].args[1]);
    EXPECT_STREQ("ZYRA_USER_MEMORY_SHARED_MEMORY", created[0].text);
    ASSERT_NE(mem_, nullptr);
}

// Bit and byte records hold address, bit and a count as 32-bit little-endian values, then the
// data, and reads ask for 12 plus count bytes back (13 for one, 14 for two). For SetMBits the bits
// become a byte span from the lowest address: 0x10002 bit 1 set to 1 gives data byte 2 = 0x02, and
// both written bits appear in the mask. Analog records are the address, then the value in its own
// width.
TEST_F(UserMemoryTest, CommandRecordsAreTheDocumentedBytes) {
    const int32_t addrs[] = {0x10002, 0x10000}, bits[] = {1, 7};
    const uint8_t values[] = {1, 0}, data2[] = {0xAA, 0xBB};
    uint8_t b = 0, many[2] = {};
    uint32_t u = 0;
    struct Case {
        const char* what;
        std::function<int32_t()> call;
        int32_t command;
        Bytes in;
        uint32_t outSize;
    } cases[] = {
        {"SetMBit", [&] { return um_->SetMBit(0x01020304, 9, 0x5A); }, 1,
         {4, 3, 2, 1, 9, 0, 0, 0, 0, 0, 0, 0, 0x5A}, 0},
        {"SetMByte", [&] { return um_->SetMByte(-1, 0x11); }, 2,
         {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0x11}, 0},
        {"SetMBytes", [&] { return um_->SetMBytes(2539518, 2, data2); }, 3,
         {0xFE, 0xBF, 0x26, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB}, 0},
        // lo 0x10000, n 3: data {0, 0, 0x02}, set {0x80, 0, 0x02}
        {"SetMBits", [&] { return um_->SetMBits(addrs, bits, values, 2); }, 4,
         {0, 0, 1, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0x00, 0x00, 0x02, 0x80, 0x00, 0x02}, 0},
        {"GetMBit", [&] { return um_->GetMBit(5, 3, &b); }, 5,
         {5, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0}, 13},
        {"GetMByte", [&] { return um_->GetMByte(5, &b); }, 6,
         {5, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, 13},
        {"GetMBytes", [&] { return um_->GetMBytes(5, 2, many); }, 7,
         {5, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}, 14},
        {"SetMAnalogDataChar", [&] { return um_->SetMAnalogDataChar(3, -1); }, 8,
         {3, 0, 0, 0, 0xFF}, 0},
        {"SetMAnalogDataShort", [&] { return um_->SetMAnalogDataShort(3, 0x1234); }, 9,
         {3, 0, 0, 0, 0x34, 0x12}, 0},
        {"SetMAnalogDataUInt", [&] { return um_->SetMAnalogDataUInt(3000000, 0xDEADBEEF); }, 10,
         {0xC0, 0xC6, 0x2D, 0x00, 0xEF, 0xBE, 0xAD, 0xDE}, 0},
        {"GetMAnalogDataUInt", [&] { return um_->GetMAnalogDataUInt(3, &u); }, 13, {3, 0, 0, 0}, 8},
    };
    for (auto& k : cases) {
        // The seam is reset for each case, so LastIn sees only that case's send.
        qxdll_seam_Reset();
        ASSERT_EQ(0, k.call()) << k.what;
        int32_t command = -1;
        uint32_t outSize = 0;
        Bytes in = LastIn(&command, &outSize);
        EXPECT_EQ(k.command, command) << k.what;
        EXPECT_EQ(k.in, in) << k.what;
        EXPECT_EQ(k.outSize, outSize) << k.what;
    }
}

// The traced codes are 98307 for a count over the per-call maximum (checked before the far address
// 5000000) or a negative count, and 1573 for a range off the region's end or wrapping past -1.
// They also include 1556 for a null pointer and 98306 for a bit count of 0 or less.
TEST_F(UserMemoryTest, LimitsAndRanges) {
    std::vector<uint8_t> buf(253953);
    int32_t v = 0;
    uint8_t b = 0;
    // SetMBits accepts a span of 126976 bytes from lowest to highest address and refuses one more.
    // SetMBit and SetMAnalogDataInt are sent even at 2539520, while the Ex forms never send, and
    // GetMAnalogDataIntEx checks range before null.
    const int32_t lohi[] = {0, 126976}, lohiOk[] = {0, 126975}, bits[] = {0, 0}, far[] = {2539520};
    const uint8_t data[] = {1, 1};
    struct Case {
        const char* what;
        std::function<int32_t()> call;
        int32_t expected;
        size_t sends;
    } cases[] = {
        {"SetMBytes 253953", [&] { return um_->SetMBytes(5000000, 253953, buf.data()); }, 98307, 0},
        {"GetMBytes -1", [&] { return um_->GetMBytes(0, -1, buf.data()); }, 98307, 0},
        {"GetMBytes 0", [&] { return um_->GetMBytes(0, 0, buf.data()); }, 1573, 0},
        {"GetMBytes end", [&] { return um_->GetMBytes(2539519, 1, buf.data()); }, 0, 1},
        {"GetMBytes past", [&] { return um_->GetMBytes(2539519, 2, buf.data()); }, 1573, 0},
        {"GetMBytes wraps", [&] { return um_->GetMBytes(-1, 2, buf.data()); }, 1573, 0},
        {"GetMBytes null", [&] { return um_->GetMBytes(0, 1, nullptr); }, 1556, 0},
        {"SetMBits span", [&] { return um_->SetMBits(lohi, bits, data, 2); }, 98307, 0},
        {"SetMBits span ok", [&] { return um_->SetMBits(lohiOk, bits, data, 2); }, 0, 1},
        {"SetMBits count 0", [&] { return um_->SetMBits(lohi, bits, data, 0); }, 98306, 0},
        {"SetMBits count -1", [&] { return um_->SetMBits(lohi, bits, data, -1); }, 98306, 0},
        {"SetMBits far", [&] { return um_->SetMBits(far, bits, data, 1); }, 1573, 0},
        {"SetMBit far goes out", [&] { return um_->SetMBit(2539520, 0, 1); }, 0, 1},
        {"SetMAnalogDataInt far goes out", [&] { return um_->SetMAnalogDataInt(2539520, 1); }, 0, 1},
        {"GetMAnalogDataInt null", [&] { return um_->GetMAnalogDataInt(0, nullptr); }, 1556, 0},
        {"GetMBit null", [&] { return um_->GetMBit(0, 0, nullptr); }, 1556, 0},
        {"GetMAnalogDataIntEx end", [&] { return um_->GetMAnalogDataIntEx(2539516, &v); }, 0, 0},
        {"GetMAnalogDataIntEx past", [&] { return um_->GetMAnalogDataIntEx(2539517, &v); }, 1573, 0},
        {"GetMAnalogDataIntEx far null", [&] { return um_->GetMAnalogDataIntEx(2539520, nullptr); }, 1573, 0},
        {"GetMAnalogDataIntEx null", [&] { return um_->GetMAnalogDataIntEx(0, nullptr); }, 1556, 0},
        {"SetMAnalogDataIntEx wraps", [&] { return um_->SetMAnalogDataIntEx(-2, 1); }, 1573, 0},
        {"GetMBytesEx end", [&] { return um_->GetMBytesEx(2539519, 1, buf.data()); }, 0, 0},
        {"GetMBytesEx past", [&] { return um_->GetMBytesEx(2539519, 2, buf.data()); }, 1573, 0},
        {"GetMBitEx bit 8", [&] { return um_->GetMBitEx(0, 8, &b); }, 1573, 0},
        {"SetMBitsEx count 0", [&] { return um_->SetMBitsEx(lohi, bits, data, 0); }, 98306, 0},
    };
    for (auto& k : cases) {
        qxdll_seam_Reset();
        EXPECT_EQ(k.expected, k.call()) << k.what;
        EXPECT_EQ(k.sends, Sends()) << k.what;
    }
}

TEST_F(UserMemoryTest, DirectFormsWorkOnTheRegion) {
    // -2 as four little-endian bytes FE FF FF FF fills the region's last four bytes, so the short
    // at 2539518 reads back as -1.
    ASSERT_EQ(0, um_->SetMAnalogDataIntEx(2539516, -2));
    EXPECT_EQ(0xFE, mem_[2539516]);
    EXPECT_EQ(0xFF, mem_[2539519]);
    int16_t s = 0;
    ASSERT_EQ(0, um_->GetMAnalogDataShortEx(2539518, &s));
    EXPECT_EQ(-1, s);
    ASSERT_EQ(0, um_->SetMBitEx(9, 3, 1));
    uint8_t b = 0;
    ASSERT_EQ(0, um_->GetMBitEx(9, 3, &b));
    EXPECT_EQ(1, b);
    // The third address lies past the region, so the whole batch is refused and byte 9 keeps its
    // bit 3 (0x08). With two entries, bit 3 of byte 9 is cleared and bit 0 of byte 10 is set.
    const int32_t addrs[] = {9, 10, 2539520}, bits[] = {3, 0, 0};
    const uint8_t data[] = {0, 1, 1};
    EXPECT_EQ(1573, um_->SetMBitsEx(addrs, bits, data, 3));
    EXPECT_EQ(0x08, mem_[9]);  // nothing written
    EXPECT_EQ(0, um_->SetMBitsEx(addrs, bits, data, 2));
    EXPECT_EQ(0x00, mem_[9]);
    EXPECT_EQ(0x01, mem_[10]);
    EXPECT_EQ(0u, Sends());
}

TEST_F(UserMemoryTest, WithoutTheRegionTheDirectFormsAnswer98308) {
    qxdll_seam_Reset();
    EngineRunsWithDevice(4);
    // Region creation is made to return 1, after which the direct forms answer 98308 ahead of
    // their argument checks (even -5, 0 and null). GetMByte, which is sent as a command, still
    // returns 0.
    qxdll_seam_PushResult("qxdll_RtCreateSharedMemory", 1);
    UserMemory um(&api_);
    uint8_t b = 0;
    int32_t v = 0;
    EXPECT_EQ(98308, um.GetMByteEx(0, &b));
    EXPECT_EQ(98308, um.SetMBytesEx(-5, 0, nullptr));
    EXPECT_EQ(98308, um.GetMAnalogDataIntEx(0, &v));
    EXPECT_EQ(0, um.GetMByte(0, &b));
}

TEST_F(UserMemoryTest, ErrorTexts) {
    struct Case {
        int32_t code;
        const char* text;
    } cases[] = {
        {98304, "UserMemoryApi Error: Currently reallocating user memory."},
        {98305, "UserMemoryApi Error: Failed to reallocate user memory."},
        {98306, "UserMemoryApi Error: User memory count is out of range."},
        {98307, "UserMemoryApi Error: Exceeded maximum range that can be read or written by one "
                "function call."},
        {98308, "UserMemoryApi Error: Shared memory is null."},
    };
    for (const auto& c : cases) {
        char text[256] = {};
        ASSERT_EQ(0, UserMemory::ErrorToString(c.code, text, sizeof text)) << c.code;
        EXPECT_STREQ(c.text, text);
    }
    // MapUserMemoryResult keeps 98307 as is, while 98309 maps exactly as the common mapping does.
    EXPECT_EQ(98307, MapUserMemoryResult(98307));
    EXPECT_EQ(MapCommonResult(98309), MapUserMemoryResult(98309));
}

}  // namespace

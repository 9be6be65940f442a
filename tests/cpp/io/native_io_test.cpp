// Io through the recording seam: the command records byte by byte (written by
// hand from the documented offsets), the checks at the image's edges, the
// direct forms over the seam's regions with and without the bit mask, the
// missing-region code and the error texts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SeamFixture.h"
#include "zyraApi/Io.h"

using namespace zyraApi;
using Bytes = std::vector<uint8_t>;

namespace {

// Each test starts with a device on a running engine, a zeroed 8001-byte mask region in the seam
// and an Io built on them; image_ and mask_ point straight into the seam's regions, so tests can
// set and inspect the bytes that the direct forms use.
class IoTest : public SeamTest {
protected:
    void SetUp() override {
        SeamTest::SetUp();
        EngineRunsWithDevice(4);
        ASSERT_EQ(0, api_.CreateDevice(""));
        // There are 8000 mask bytes, one per output byte, plus byte 8000, which switches masked
        // writes on when it is 1, as DirectWritesFollowTheMaskWhileItsModeIsOn shows.
        Bytes mask(8001, 0);
        qxdll_seam_SetRegion("ZYRA_IO_Bitmask", mask.data(), mask.size());
        // The mask region must be in place before Io is built, because construction is where Io
        // opens it; the image region is created during construction, so its address can only be
        // read afterwards.
        io_ = std::make_unique<Io>(&api_);
        image_ = static_cast<uint8_t*>(qxdll_seam_RegionAddress("ZYRAEngineIoShm"));
        mask_ = static_cast<uint8_t*>(qxdll_seam_RegionAddress("ZYRA_IO_Bitmask"));
    }
    void TearDown() override {
        // Io is released before the seam is torn down, so anything its destructor calls still
        // reaches a live seam.
        io_.reset();
        SeamTest::TearDown();
    }
    struct Sent {
        int32_t module = -1, command = -1;
        uint32_t outSize = 0;
        Bytes in;
    };
    // Walks the recorded calls from the newest back and returns the last qxdll_SendCommand with
    // its first data block; if there is no such call, module and command stay -1.
    static Sent Last() {
        Sent s;
        auto calls = Calls();
        for (size_t i = calls.size(); i-- > 0;) {
            if (std::strcmp(calls[i].function, "qxdll_SendCommand") != 0) continue;
            s.module = calls[i].moduleId;
            s.command = calls[i].commandId;
            s.outSize = calls[i].outSize;
            // The first call, with a null buffer, only asks for the length; the second copies that
            // many bytes, and a length of zero or below leaves in empty.
            int32_t n = qxdll_seam_GetCallData(static_cast<int32_t>(i), 0, nullptr, 0);
            s.in.resize(n > 0 ? static_cast<size_t>(n) : 0);
            if (n > 0) qxdll_seam_GetCallData(static_cast<int32_t>(i), 0, s.in.data(), uint32_t(n));
            break;
        }
        return s;
    }
    // Counts the commands sent; the direct forms must leave this at 0.
    static size_t Sends() { return CallsOf("qxdll_SendCommand").size(); }

    ZYRAApi api_;
    std::unique_ptr<Io> io_;
    uint8_t* image_ = nullptr;
    uint8_t* mask_ = nullptr;
};

// Construction makes exactly one create call, for the 16000-byte image, and exactly one open call,
// for the mask.
TEST_F(IoTest, ConstructionCreatesTheImageAndOpensTheMask) {
    auto created = CallsOf("qxdll_RtCreateSharedMemory");
    ASSERT_EQ(1u, created.size());
    EXPECT_EQ(2, created[0].args[0]);
    EXPECT_EQ(16000, created[0].args[1]);
    EXPECT_STREQ("ZYRAEngineIoShm", created[0].text);
    auto opened = CallsOf("qxdll_RtOpenSharedMemory");
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(1, opened[0].args[0]);
    EXPECT_STREQ("ZYRA_IO_Bitmask", opened[0].text);
    ASSERT_NE(image_, nullptr);
}

// Every record starts with the byte address as 4 little-endian bytes (7999 is 3F 1F 00 00, 256 is
// 00 01 00 00), then a 2-byte count, then the data. The reply size outSize is that 6-byte head
// plus the data: 6 + 1 = 7 for one byte and 6 + 3 = 9 for three. When data and enable bytes both
// come back it is 6 + 2 × count, so 8 and 12. The analog reads use 4 + width, so 5 for a char and
// 6 for an unsigned short.
TEST_F(IoTest, CommandRecordsAreTheDocumentedBytes) {
    const int32_t addrs[] = {5, 3}, bits[] = {0, 7};
    const uint8_t values[] = {1, 1}, data3[] = {0xA1, 0xB2, 0xC3}, enable3[] = {1, 0, 1};
    uint8_t b = 0, e = 0, many[3] = {};
    int8_t c = 0;
    uint16_t us = 0;
    struct Case {
        const char* what;
        std::function<int32_t()> call;
        int32_t command;
        Bytes in;
        uint32_t outSize;
    } cases[] = {
        {"SetOutBit", [&] { return io_->SetOutBit(0x1234, 8, 0x5A); }, 1,
         {0x34, 0x12, 0x08, 0x00, 0x00, 0x00, 0x5A}, 0},
        {"SetOutByte", [&] { return io_->SetOutByte(7999, 0xFF); }, 2,
         {0x3F, 0x1F, 0, 0, 0, 0, 0xFF}, 0},
        {"SetOutBytes", [&] { return io_->SetOutBytes(2, 3, data3); }, 3,
         {0x02, 0, 0, 0, 0x03, 0, 0xA1, 0xB2, 0xC3}, 0},
        {"SetOutBits", [&] { return io_->SetOutBits(addrs, bits, values, 2); }, 4,
         {0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x80, 0x00, 0x01, 0x80, 0x00, 0x01}, 0},
        {"GetOutBit", [&] { return io_->GetOutBit(9, 3, &b); }, 5, {9, 0, 0, 0, 1, 0}, 7},
        {"GetOutBytes", [&] { return io_->GetOutBytes(9, 3, many); }, 5, {9, 0, 0, 0, 3, 0}, 9},
        {"GetInBit", [&] { return io_->GetInBit(9, 7, &b); }, 6, {9, 0, 0, 0, 1, 0}, 7},
        {"GetInByte", [&] { return io_->GetInByte(256, &b); }, 6, {0, 1, 0, 0, 1, 0}, 7},
        {"GetInBytes", [&] { return io_->GetInBytes(256, 3, many); }, 7, {0, 1, 0, 0, 3, 0}, 9},
        {"SetInitialOutByte", [&] { return io_->SetInitialOutByte(4, 0x77, 1); }, 8,
         {4, 0, 0, 0, 0, 0, 0x77, 1}, 0},
        {"SetInitialOutBytes", [&] { return io_->SetInitialOutBytes(4, 3, data3, enable3); }, 9,
         {4, 0, 0, 0, 3, 0, 0xA1, 0xB2, 0xC3, 1, 0, 1}, 0},
        {"GetInitialOutByte", [&] { return io_->GetInitialOutByte(4, &b, &e); }, 10,
         {4, 0, 0, 0, 1, 0, 0, 0}, 8},
        {"GetInitialOutBytes", [&] { return io_->GetInitialOutBytes(4, 3, many, many); }, 10,
         {4, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}, 12},
        {"GetInitialOutByteInterruptId", [&] { return io_->GetInitialOutByteInterruptId(4, &b); },
         11, {4, 0, 0, 0, 1, 0, 0}, 7},
        {"GetInitialOutBytesInterruptId",
         [&] { return io_->GetInitialOutBytesInterruptId(4, 3, many); }, 11,
         {4, 0, 0, 0, 3, 0, 0, 0, 0}, 9},
        {"SetOutAnalogDataChar", [&] { return io_->SetOutAnalogDataChar(7999, -2); }, 12,
         {0x3F, 0x1F, 0, 0, 0xFE}, 0},
        {"SetOutAnalogDataUShort", [&] { return io_->SetOutAnalogDataUShort(10, 0xBEEF); }, 13,
         {10, 0, 0, 0, 0xEF, 0xBE}, 0},
        {"SetOutAnalogDataInt", [&] { return io_->SetOutAnalogDataInt(7996, -1); }, 14,
         {0x3C, 0x1F, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {"GetOutAnalogDataChar", [&] { return io_->GetOutAnalogDataChar(1, &c); }, 15,
         {1, 0, 0, 0}, 5},
        {"GetInAnalogDataUShort", [&] { return io_->GetInAnalogDataUShort(1, &us); }, 19,
         {1, 0, 0, 0}, 6},
    };
    // Bit reads send only the address and a count of 1, and the bit index is applied to the
    // answered byte, as the next test shows. The seam is reset before each call so that Last sees
    // that call alone.
    for (auto& k : cases) {
        qxdll_seam_Reset();
        ASSERT_EQ(0, k.call()) << k.what;
        Sent s = Last();
        EXPECT_EQ(14, s.module) << k.what;
        EXPECT_EQ(k.command, s.command) << k.what;
        EXPECT_EQ(k.in, s.in) << k.what;
        EXPECT_EQ(k.outSize, s.outSize) << k.what;
    }
}

// Answers echo the 6-byte head, and the data follows at offset 6. For GetInitialOutBytes the data
// bytes come first and the enable bytes follow. The analog answers carry a 4-byte address and then
// the value.
TEST_F(IoTest, AnswersAreReadAtTheirOffsets) {
    const Bytes bytesAnswer = {9, 0, 0, 0, 3, 0, 0x81, 0x02, 0x03};
    qxdll_seam_PushAnswer(14, 7, 0, bytesAnswer.data(), uint32_t(bytesAnswer.size()));
    uint8_t many[3] = {};
    ASSERT_EQ(0, io_->GetInBytes(9, 3, many));
    EXPECT_EQ((Bytes{0x81, 0x02, 0x03}), Bytes(many, many + 3));
    const Bytes bit = {9, 0, 0, 0, 1, 0, 0x80};
    // The answered byte 0x80 has bit 7 set, so GetInBit(9, 7) yields 1.
    qxdll_seam_PushAnswer(14, 6, 0, bit.data(), uint32_t(bit.size()));
    uint8_t b = 9;
    ASSERT_EQ(0, io_->GetInBit(9, 7, &b));
    EXPECT_EQ(1, b);
    const Bytes initial = {4, 0, 0, 0, 2, 0, 0x11, 0x22, 1, 0};
    qxdll_seam_PushAnswer(14, 10, 0, initial.data(), uint32_t(initial.size()));
    uint8_t d[2] = {}, en[2] = {};
    ASSERT_EQ(0, io_->GetInitialOutBytes(4, 2, d, en));
    EXPECT_EQ((Bytes{0x11, 0x22, 1, 0}), (Bytes{d[0], d[1], en[0], en[1]}));
    // FE FF read little-endian as a short is -2.
    const Bytes analog = {1, 0, 0, 0, 0xFE, 0xFF};
    qxdll_seam_PushAnswer(14, 16, 0, analog.data(), uint32_t(analog.size()));
    int16_t s = 0;
    ASSERT_EQ(0, io_->GetOutAnalogDataShort(1, &s));
    EXPECT_EQ(-2, s);
    // A failed command leaves the out value alone.
    qxdll_seam_PushResult("qxdll_SendCommand", 1550);
    b = 7;
    EXPECT_EQ(1550, io_->GetInByte(0, &b));
    EXPECT_EQ(7, b);
}

// Addresses and counts behave as unsigned, so -1 is refused like any value past the end. A span
// must fit in 8000 bytes: 7999 with 1 byte passes and with 2 fails, and a 4-byte int fits at 7996
// but not at 7997. A count of 0 fails. A null out pointer answers 1556 even at the out-of-range
// address 9000, so the null check comes first. Reads accept bits 0 to 7 only, while SetOutBit
// sends bit 8 and refuses 65536. SetOutBits refuses bit 8, and a count of 0 there answers 81921.
TEST_F(IoTest, RangesAreCheckedAsUnsignedBeforeAnythingIsSent) {
    uint8_t b = 0, buf[8001] = {};
    int32_t v = 0;
    const int32_t one[] = {0}, bad[] = {8000}, neg[] = {-1}, bit0[] = {0}, bit8[] = {8};
    const uint8_t data[] = {1};
    struct Case {
        const char* what;
        std::function<int32_t()> call;
        int32_t expected;
    } cases[] = {
        {"GetInBytes 7999/1", [&] { return io_->GetInBytes(7999, 1, buf); }, 0},
        {"GetInBytes 7999/2", [&] { return io_->GetInBytes(7999, 2, buf); }, 1550},
        {"GetInBytes 0/0", [&] { return io_->GetInBytes(0, 0, buf); }, 1550},
        {"GetInBytes -1/1", [&] { return io_->GetInBytes(-1, 1, buf); }, 1550},
        {"GetInBytes 1/-1", [&] { return io_->GetInBytes(1, -1, buf); }, 1550},
        {"GetInBytes 0/8001", [&] { return io_->GetInBytes(0, 8001, buf); }, 1550},
        {"GetInBytes null", [&] { return io_->GetInBytes(0, 1, nullptr); }, 1556},
        {"GetInAnalogDataInt 7996", [&] { return io_->GetInAnalogDataInt(7996, &v); }, 0},
        {"GetInAnalogDataInt 7997", [&] { return io_->GetInAnalogDataInt(7997, &v); }, 1550},
        {"GetInAnalogDataInt null", [&] { return io_->GetInAnalogDataInt(9000, nullptr); }, 1556},
        {"GetInAnalogDataInt -2", [&] { return io_->GetInAnalogDataInt(-2, &v); }, 1550},
        {"SetOutAnalogDataInt max", [&] { return io_->SetOutAnalogDataInt(0x7FFFFFFF, 1); }, 1550},
        {"GetInBit bit 8", [&] { return io_->GetInBit(0, 8, &b); }, 1550},
        {"GetInBit bit -1", [&] { return io_->GetInBit(0, -1, &b); }, 1550},
        {"SetOutBit bit 8 goes out", [&] { return io_->SetOutBit(0, 8, 1); }, 0},
        {"SetOutBit bit 65536", [&] { return io_->SetOutBit(0, 65536, 1); }, 1550},
        {"SetOutBit -1", [&] { return io_->SetOutBit(-1, 0, 1); }, 1550},
        {"SetOutBits count 0", [&] { return io_->SetOutBits(one, bit0, data, 0); }, 81921},
        {"SetOutBits null", [&] { return io_->SetOutBits(nullptr, bit0, data, 1); }, 1556},
        {"SetOutBits addr 8000", [&] { return io_->SetOutBits(bad, bit0, data, 1); }, 1550},
        {"SetOutBits addr -1", [&] { return io_->SetOutBits(neg, bit0, data, 1); }, 1550},
        {"SetOutBits bit 8", [&] { return io_->SetOutBits(one, bit8, data, 1); }, 1550},
    };
    for (auto& k : cases) {
        qxdll_seam_Reset();
        EXPECT_EQ(k.expected, k.call()) << k.what;
        // A call that passes sends exactly one command and every refusal sends none, so each check
        // runs before anything goes to the library.
        EXPECT_EQ(k.expected == 0 ? 1u : 0u, Sends()) << k.what;
    }
}

// With the mode byte at 8000 set to 1, a direct write changes only the bits that the mask byte for
// that address has set. Here 0x30 written over with 0xFF under mask 0x0F gives (0x30 & 0xF0) |
// (0xFF & 0x0F) = 0x3F. Writes land in the output half of the image, at 8000 + address.
TEST_F(IoTest, DirectWritesFollowTheMaskWhileItsModeIsOn) {
    ASSERT_NE(mask_, nullptr);
    mask_[20] = 0x0F;
    mask_[8000] = 1;
    image_[8000 + 20] = 0x30;
    ASSERT_EQ(0, io_->SetOutByteEx(20, 0xFF));
    EXPECT_EQ(0x3F, image_[8000 + 20]);
    ASSERT_EQ(0, io_->SetOutBitEx(20, 6, 1));  // a masked-off bit: nothing, and 0
    EXPECT_EQ(0x3F, image_[8000 + 20]);
    // Bit 1 is inside the mask, so clearing it turns 0x3F into 0x3D.
    ASSERT_EQ(0, io_->SetOutBitEx(20, 1, 0));
    EXPECT_EQ(0x3D, image_[8000 + 20]);
    mask_[21] = 0xF0;
    // The short is written little-endian. Byte 20 takes the low 0xAA under mask 0x0F, giving (0x3D
    // & 0xF0) | 0x0A = 0x3A. Byte 21 takes the high 0xAA under mask 0xF0, giving 0xA0.
    ASSERT_EQ(0, io_->SetOutAnalogDataUShortEx(20, 0xAAAA));
    EXPECT_EQ(0x3A, image_[8000 + 20]);
    EXPECT_EQ(0xA0, image_[8000 + 21]);
    // With the mode byte back at 0 the mask is ignored, and whole bytes and bits are written.
    mask_[8000] = 0;
    ASSERT_EQ(0, io_->SetOutByteEx(20, 0xFF));
    EXPECT_EQ(0xFF, image_[8000 + 20]);
    ASSERT_EQ(0, io_->SetOutBitEx(20, 6, 0));
    EXPECT_EQ(0xBF, image_[8000 + 20]);
    const uint8_t bytes[] = {1, 2, 3};
    // Three bytes from 7997 end on the image's last byte, 8000 + 7999 = 15999.
    ASSERT_EQ(0, io_->SetOutBytesEx(7997, 3, bytes));
    EXPECT_EQ(3, image_[15999]);
    // The direct forms work on the mapped image only and send no command.
    EXPECT_EQ(0u, Sends());
}

// Direct reads take input bytes from the image's first half and output bytes from 8000 on. Here
// 0xFF reads as -1 signed and 255 unsigned, and 0x80 at 8005 gives bit 7 as 1.
TEST_F(IoTest, DirectReadsAndSetOutBitsExCheckFirst) {
    image_[5] = 0xFF;
    image_[8000 + 5] = 0x80;
    int32_t s = 0;
    uint32_t u = 0;
    int8_t c = 0;
    uint8_t uc = 0, b = 0;
    ASSERT_EQ(0, io_->GetInAnalogDataCharEx(5, &c));
    EXPECT_EQ(-1, c);
    ASSERT_EQ(0, io_->GetInAnalogDataUCharEx(5, &uc));
    EXPECT_EQ(255, uc);
    ASSERT_EQ(0, io_->GetOutBitEx(5, 7, &b));
    EXPECT_EQ(1, b);
    EXPECT_EQ(1550, io_->GetInAnalogDataIntEx(7997, &s));
    // With both a bad address and a null pointer, the null answer 1556 wins.
    EXPECT_EQ(1556, io_->GetInAnalogDataIntEx(7997, nullptr));
    EXPECT_EQ(0, io_->GetOutAnalogDataUIntEx(7996, &u));
    const int32_t addrs[] = {1, 2, 8000}, bits[] = {0, 1, 0};
    const uint8_t data[] = {1, 1, 1};
    // The third entry's address 8000 is out of range, and the first two bytes stay 0, so every
    // entry is checked before any is written.
    EXPECT_EQ(1550, io_->SetOutBitsEx(addrs, bits, data, 3));
    EXPECT_EQ(0, image_[8001]);
    EXPECT_EQ(0, image_[8002]);
    // A count of 0 answers 81921, the code whose text ErrorTexts shows as the IO count being out
    // of range.
    EXPECT_EQ(81921, io_->SetOutBitsEx(addrs, bits, data, 0));
    // With count 2 only the first two entries are used, so the bad third address is never reached.
    // The mask mode byte is still 0 here, so the bits are written unmasked.
    EXPECT_EQ(0, io_->SetOutBitsEx(addrs, bits, data, 2));
    EXPECT_EQ(0x01, image_[8001]);
    EXPECT_EQ(0x02, image_[8002]);
    EXPECT_EQ(0u, Sends());
}

// A failed create leaves the image unmapped; every direct form then answers 81920, while the
// command form still succeeds over the seam.
TEST_F(IoTest, WithoutRegionsTheDirectFormsAnswer81920AndCommandsStillGo) {
    qxdll_seam_Reset();
    EngineRunsWithDevice(4);
    qxdll_seam_PushResult("qxdll_RtCreateSharedMemory", 1);  // the image cannot be mapped
    Io io(&api_);
    uint8_t b = 0, buf[4] = {};
    int32_t v = 0;
    const int32_t a[] = {0}, bit[] = {0};
    const uint8_t d[] = {1};
    const std::function<int32_t()> direct[] = {
        [&] { return io.GetInBitEx(0, 0, &b); },        [&] { return io.GetInBytesEx(0, 4, buf); },
        [&] { return io.GetOutByteEx(0, &b); },         [&] { return io.GetOutAnalogDataIntEx(0, &v); },
        [&] { return io.SetOutBitEx(0, 0, 1); },        [&] { return io.SetOutBytesEx(0, 1, d); },
        [&] { return io.SetOutBitsEx(a, bit, d, 1); },  [&] { return io.SetOutAnalogDataIntEx(0, 1); },
        // the region check comes before the argument checks
        [&] { return io.GetInBytesEx(-1, 0, nullptr); },
    };
    for (const auto& call : direct) EXPECT_EQ(81920, call());
    EXPECT_EQ(0, io.GetInByte(0, &b));
    // An Io built on a null api answers 301 from direct reads and from commands alike.
    Io noDevice(nullptr);
    EXPECT_EQ(301, noDevice.GetInByteEx(0, &b));
    EXPECT_EQ(301, noDevice.SetOutByte(0, 1));
}

// After the reset only the mask region is absent. Direct reads still work, direct writes answer
// 81920, and the command write is unaffected.
TEST_F(IoTest, AMaskThatIsNotThereRefusesWritesButNotReads) {
    qxdll_seam_Reset();
    EngineRunsWithDevice(4);
    Io io(&api_);  // the seam has no "ZYRA_IO_Bitmask" after the reset
    uint8_t b = 0;
    EXPECT_EQ(0, io.GetInByteEx(0, &b));
    EXPECT_EQ(81920, io.SetOutByteEx(0, 1));
    EXPECT_EQ(81920, io.SetOutBitEx(0, 0, 1));
    EXPECT_EQ(0, io.SetOutByte(0, 1));
}

// ErrorToString fills the buffer with the full text for each of the three Io codes, and for 1550
// with a text containing the address-range message. MapIoResult keeps 81921 and 81922 as they are
// and maps 81923 the same way MapCommonResult does.
TEST_F(IoTest, ErrorTexts) {
    struct Case {
        int32_t code;
        const char* text;
    } cases[] = {
        {81920, "IOApi Error: Shared memory is null."},
        {81921, "IOApi Error: IO count is out of range."},
        {81922, "IOApi Error: Parameter settings are invalid."},
    };
    for (const auto& c : cases) {
        char text[256] = {};
        ASSERT_EQ(0, Io::ErrorToString(c.code, text, sizeof text)) << c.code;
        EXPECT_STREQ(c.text, text);
    }
    char text[256] = {};
    ASSERT_EQ(0, Io::ErrorToString(1550, text, sizeof text));
    EXPECT_NE(nullptr, std::strstr(text, "I/O address is out of range."));
    EXPECT_EQ(81921, MapIoResult(81921));
    EXPECT_EQ(81922, MapIoResult(81922));
    EXPECT_EQ(MapCommonResult(81923), MapIoResult(81923));
}

}  // namespace

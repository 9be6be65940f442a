// API-log text of modules 14 and 18 from records written by hand: requests
// and replies, lists, the result's text after writes and failures, sizes
// read as unsigned, and decoders that stay inside the payload they are given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApiLogBytes.h"
#include "zyraApi/Io.h"
#include "zyraApi/UserMemory.h"

using namespace zyraApi;
using apilog_bytes::Bytes;
using apilog_bytes::Record;

namespace {

template <typename M>
std::string Text(const Bytes& record, int32_t* result = nullptr) {
    // One record is formatted into a 4096-byte buffer. A nonzero result gives "error N", so a
    // failure shows up in the compared text, and the code is also handed out through result.
    char text[4096] = {};
    int32_t r = M::ApiLogToString(record.data(), static_cast<uint32_t>(record.size()), text,
                                  sizeof text);
    if (result) *result = r;
    return r == 0 ? std::string(text) : std::string("error ") + std::to_string(r);
}

template <typename M>
std::string ErrorText(int32_t code) {
    // Expected strings are built from the module's own error text, so the tests do not fix its
    // wording.
    char text[512] = {};
    M::ErrorToString(code, text, sizeof text);
    return text;
}

TEST(IoApiLog, RequestsAndReplies) {
    const std::string ok = ErrorText<Io>(0);
    // Payloads are little-endian. SetOutByte's 3F 1F is 0x1F3F, which is 7999, and GetVersion's
    // four int32 values print as v3.6.0.1. Analog data is signed, so FF prints as -1 and FE FF FF
    // FF as -2. A reply with no payload prints the result text after the name. GetInBytes labels
    // its range from size 4 but prints only the two bytes present.
    struct Case {
        uint16_t id;
        bool reply;
        int32_t result;
        Bytes payload;
        std::string text;
    } cases[] = {
        {0, false, 0, {}, "GetVersion"},
        {0, true, 0, {3, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, "GetVersion: v3.6.0.1"},
        {1, false, 0, {5, 0, 7, 0, 0, 0, 1}, "SetOutBit: addr: 5, bit: 7, data: 0x01"},
        {1, true, 0, {}, "SetOutBit: " + ok},
        {2, false, 0, {0x3F, 0x1F, 0, 0, 0, 0, 0xAB}, "SetOutByte: addr: 7999, data: 0xab"},
        {3, false, 0, {2, 0, 0, 0, 2, 0, 0x10, 0x20},
         "SetOutBytes: addr: 2, size: 2, data[0->1]: 0x10 0x20"},
        // SetOutBits {lo 3, n 3, data, set}: the set list first.
        {4, false, 0, {3, 0, 0, 0, 3, 0, 0x80, 0, 1, 0x80, 0, 1},
         "SetOutBits: addr: 3, size: 3, set[0->2]: 0x80 0x00 0x01, data[0->2]: 0x80 0x00 0x01"},
        {5, false, 0, {9, 0, 0, 0, 1, 0}, "GetOutBit|GetOutByte|GetOutBytes: addr: 9, size: 1"},
        {5, true, 0, {9, 0, 0, 0, 1, 0, 0x42},
         "GetOutBit|GetOutByte|GetOutBytes: addr: 9, size: 1, data[0->0]: 0x42"},
        {6, true, 0, {9, 0, 0, 0, 1, 0, 0x42}, "GetInBit|GetInByte: addr: 9, data: 0x42"},
        {6, true, 1550, {}, "GetInBit|GetInByte: " + ErrorText<Io>(1550)},
        {8, false, 0, {4, 0, 0, 0, 0, 0, 0x77, 1},
         "SetInitialOutByte: addr: 4, data: 0x77, enable: 1"},
        {10, true, 0, {4, 0, 0, 0, 2, 0, 1, 2, 1, 0},
         "GetInitialOutByte|GetInitialOutBytes: addr: 4, size: 2, data[0->1]: 0x01 0x02, "
         "enable[0->1]: 0x01 0x00"},
        {11, true, 0, {4, 0, 0, 0, 1, 0, 0},
         "GetInitialOutByteInterruptId|GetInitialOutBytesInterruptId: addr: 4, size: 1, "
         "interruptId[0->0]: 0x00"},
        {12, false, 0, {1, 0, 0, 0, 0xFF}, "SetOutAnalogDataChar|SetOutAnalogDataUChar: addr: 1, data: -1"},
        {17, true, 0, {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF},
         "GetOutAnalogDataInt|GetOutAnalogDataUInt: addr: 1, data: -2"},
        {21, false, 0, {1}, "SetOutBitMaskMode: enable: 1"},
        {26, true, 1550, {1}, "GetOutBitMaskMode: enable: 1" + ErrorText<Io>(1550)},
        {99, false, 0, {}, "IO unknown API(99)"},
        {99, true, 0, {}, "IO unknown API(99): " + ok},
        // An unsigned size: 0xFFFF is 65535 bytes, too many for a list.
        {3, false, 0, {0, 0, 0, 0, 0xFF, 0xFF, 1, 2}, "SetOutBytes: addr: 0, size: 65535"},
        // A list prints only what the payload holds.
        {7, true, 0, {0, 0, 0, 0, 4, 0, 1, 2}, "GetInBytes: addr: 0, size: 4, data[0->3]: 0x01 0x02"},
        // Two arrays only when both are there.
        {4, false, 0, {0, 0, 0, 0, 2, 0, 1, 1, 1}, "SetOutBits: addr: 0, size: 2"},
        // Fields past a short payload read as 0.
        {1, false, 0, {5, 0, 7}, "SetOutBit: addr: 5, bit: 0, data: 0x00"},
    };
    // Each case is wrapped as a module-14 record, and its id is streamed into a failure so the
    // failing case names itself.
    for (const Case& c : cases)
        EXPECT_EQ(c.text, Text<Io>(Record(14, c.id, c.reply, c.result, c.payload))) << c.id;
}

TEST(IoApiLog, RecordChecks) {
    int32_t r = 0;
    // A module-18 record given to Io is refused with 302.
    Text<Io>(Record(18, 0, false, 0, {}), &r);
    EXPECT_EQ(302, r);
    Bytes wrongVersion = Record(14, 0, false, 0, {});
    // Byte 4 of the record is overwritten with 5, and Io refuses the record with 310.
    wrongVersion[4] = 5;
    Text<Io>(wrongVersion, &r);
    EXPECT_EQ(310, r);
    Bytes longer = Record(14, 3, false, 0, {0, 0, 0, 0, 1, 0, 7});
    longer[12] = 200;  // a payload longer than the record
    Text<Io>(longer, &r);
    EXPECT_EQ(1555, r);
    Bytes rec = Record(14, 3, false, 0, {0, 0, 0, 0, 2, 0, 1, 2});
    // The text needs more than 10 bytes, so the call returns 1578.
    char small[10] = {};
    EXPECT_EQ(1578, Io::ApiLogToString(rec.data(), uint32_t(rec.size()), small, sizeof small));
}

TEST(UserMemoryApiLog, RequestsAndReplies) {
    const std::string ok = ErrorText<UserMemory>(0);
    // UserMemory addresses and sizes are 32-bit, so 00 00 01 00 is 65536. 01 E0 03 00 is
    // 0x0003E001 = 253953, which is above one command's limit, so that reply prints no list.
    struct Case {
        uint16_t id;
        bool reply;
        int32_t result;
        Bytes payload;
        std::string text;
    } cases[] = {
        {1, false, 0, {5, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1}, "SetMBit: addr: 5, bit: 3, data: 0x01"},
        {1, true, 98304, {}, "SetMBit: " + ErrorText<UserMemory>(98304)},
        {3, false, 0, {0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB},
         "SetMBytes: addr: 65536, size: 2, data[0->1]: 0xaa 0xbb"},
        {4, false, 0, {7, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x00, 0x01},
         "SetMBits: addr: 7, size: 1, set[0->0]: 0x01, data[0->0]: 0x00"},
        {5, false, 0, {7, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 0}, "GetMBit: addr: 7, bit: 6"},
        {5, true, 0, {7, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 0, 1}, "GetMBit: addr: 7, bit: 6, data: 0x01"},
        {6, true, 0, {7, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x80}, "GetMByte: addr: 7, data: 0x80"},
        {9, false, 0, {1, 0, 0, 0, 0xFF, 0x7F}, "SetMAnalogDataShort|SetMAnalogDataUShort: addr: 1, data: 32767"},
        {13, true, 0, {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         "GetMAnalogDataInt|GetMAnalogDataUInt: addr: 1, data: -1"},
        // A size above one command's limit prints no list.
        {7, true, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0xE0, 0x03, 0, 1},
         "GetMBytes: addr: 0, size: 253953"},
        {20, true, 0, {}, "UserMemory unknown API(20): " + ok},
    };
    // The same records are built for module 18 and formatted by UserMemory.
    for (const Case& c : cases)
        EXPECT_EQ(c.text, Text<UserMemory>(Record(18, c.id, c.reply, c.result, c.payload))) << c.id;
}

}  // namespace

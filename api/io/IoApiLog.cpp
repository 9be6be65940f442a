// Io: API-log text of module 14's records (shared decoder: ByteLogText.h).
#include <iterator>

#include "ByteLogText.h"
#include "zyraApi/Io.h"

namespace zyraApi {

namespace {

using bytelog::Row;
using bytelog::Shape;

// Each row gives a record id, the call names, the shapes of the request and answer payloads, a
// flag, and a value width. Names joined by '|' are calls that Io.cpp sends with one command, such
// as GetInBit and GetInByte, which both use kGetInByte.
const Row kRows[] = {
    {0, u"GetVersion", Shape::kName, Shape::kVersion, false, 0},
    {1, u"SetOutBit", Shape::kBitWrite, Shape::kName, true, 0},
    {2, u"SetOutByte", Shape::kByteWrite, Shape::kName, true, 0},
    {3, u"SetOutBytes", Shape::kBytes, Shape::kName, true, 0},
    {4, u"SetOutBits", Shape::kBits, Shape::kName, true, 0},
    {5, u"GetOutBit|GetOutByte|GetOutBytes", Shape::kAddrSize, Shape::kBytes, false, 0},
    {6, u"GetInBit|GetInByte", Shape::kAddr, Shape::kByteWrite, false, 0},
    {7, u"GetInBytes", Shape::kAddrSize, Shape::kBytes, false, 0},
    {8, u"SetInitialOutByte", Shape::kInitialByte, Shape::kName, true, 0},
    {9, u"SetInitialOutBytes", Shape::kInitialBytes, Shape::kName, true, 0},
    {10, u"GetInitialOutByte|GetInitialOutBytes", Shape::kAddrSize, Shape::kInitialBytes, false, 0},
    {11, u"GetInitialOutByteInterruptId|GetInitialOutBytesInterruptId", Shape::kName,
     Shape::kInterruptIds, false, 0},
    {12, u"SetOutAnalogDataChar|SetOutAnalogDataUChar", Shape::kAnalog, Shape::kName, true, 1},
    {13, u"SetOutAnalogDataShort|SetOutAnalogDataUShort", Shape::kAnalog, Shape::kName, true, 2},
    {14, u"SetOutAnalogDataInt|SetOutAnalogDataUInt", Shape::kAnalog, Shape::kName, true, 4},
    {15, u"GetOutAnalogDataChar|GetOutAnalogDataUChar", Shape::kName, Shape::kAnalog, false, 1},
    {16, u"GetOutAnalogDataShort|GetOutAnalogDataUShort", Shape::kName, Shape::kAnalog, false, 2},
    {17, u"GetOutAnalogDataInt|GetOutAnalogDataUInt", Shape::kName, Shape::kAnalog, false, 4},
    {18, u"GetInAnalogDataChar|GetInAnalogDataUChar", Shape::kName, Shape::kAnalog, false, 1},
    {19, u"GetInAnalogDataShort|GetInAnalogDataUShort", Shape::kName, Shape::kAnalog, false, 2},
    {20, u"GetInAnalogDataInt|GetInAnalogDataUInt", Shape::kName, Shape::kAnalog, false, 4},
    {21, u"SetOutBitMaskMode", Shape::kMode, Shape::kName, true, 0},
    {22, u"SetOutBitMaskBit", Shape::kBitWrite, Shape::kName, true, 0},
    {23, u"SetOutBitMaskByte", Shape::kByteWrite, Shape::kName, true, 0},
    {24, u"SetOutBitMaskBytes", Shape::kBytes, Shape::kName, true, 0},
    {25, u"SetOutBitMaskBits", Shape::kBits, Shape::kName, true, 0},
    {26, u"GetOutBitMaskMode", Shape::kName, Shape::kMode, true, 0},
    {27, u"GetOutBitMaskBit|GetOutBitMaskByte|GetOutBitMaskBytes", Shape::kAddrSize,
     Shape::kBytes, false, 0},
};

// Adapts Io::ErrorToString to the callback form the shared decoder takes for result text.
int32_t Text(int32_t code, char16_t* text, uint32_t size) {
    return Io::ErrorToString(code, text, size);
}

// Module 14 matches kIoModule in the event blocks. MapIoResult is passed so logged results map the
// same way Send maps them.
const bytelog::Module kLog = {14, u"IO", false, 8000, 8000, true, kRows, std::size(kRows),
                              Text, MapIoResult};

}  // namespace

// Both overloads decode with the same kLog table; they differ only in the character type of the
// output text.
int32_t Io::ApiLogToString(const uint8_t* record, uint32_t length, char16_t* text, uint32_t size) {
    return bytelog::ToString(kLog, record, length, text, size);
}

int32_t Io::ApiLogToString(const uint8_t* record, uint32_t length, char* text, uint32_t size) {
    return bytelog::ToString(kLog, record, length, text, size);
}

}  // namespace zyraApi

// UserMemory: API-log text of module 18's records (the decoder it shares
// with module 14: api/io/ByteLogText.h).
#include <iterator>

#include "../io/ByteLogText.h"
#include "zyraApi/UserMemory.h"

namespace zyraApi {

namespace {

using bytelog::Row;
using bytelog::Shape;

// Each row gives a module-18 command id (0 to 13, in order), its name, two Shape values and two
// more fields, and bytelog::ToString lays the record out from them. A name joined with "|" covers
// the signed and unsigned variants that share one id. The bool is true exactly on the Set rows.
// The last field is 1, 2 or 4 on the analog rows, matching the char, short and int variants, and 0
// elsewhere.
const Row kRows[] = {
    {0, u"GetVersion", Shape::kName, Shape::kVersion, false, 0},
    {1, u"SetMBit", Shape::kBitWrite, Shape::kName, true, 0},
    {2, u"SetMByte", Shape::kByteWrite, Shape::kName, true, 0},
    {3, u"SetMBytes", Shape::kBytes, Shape::kName, true, 0},
    {4, u"SetMBits", Shape::kBits, Shape::kName, true, 0},
    {5, u"GetMBit", Shape::kBitRead, Shape::kBitRead, false, 0},
    {6, u"GetMByte", Shape::kAddr, Shape::kByteWrite, false, 0},
    {7, u"GetMBytes", Shape::kAddrSize, Shape::kBytes, false, 0},
    {8, u"SetMAnalogDataChar|SetMAnalogDataUChar", Shape::kAnalog, Shape::kName, true, 1},
    {9, u"SetMAnalogDataShort|SetMAnalogDataUShort", Shape::kAnalog, Shape::kName, true, 2},
    {10, u"SetMAnalogDataInt|SetMAnalogDataUInt", Shape::kAnalog, Shape::kName, true, 4},
    {11, u"GetMAnalogDataChar|GetMAnalogDataUChar", Shape::kName, Shape::kAnalog, false, 1},
    {12, u"GetMAnalogDataShort|GetMAnalogDataUShort", Shape::kName, Shape::kAnalog, false, 2},
    {13, u"GetMAnalogDataInt|GetMAnalogDataUInt", Shape::kName, Shape::kAnalog, false, 4},
};

// Adapts UserMemory::ErrorToString to the callback kLog holds, so the shared decoder can turn a
// result code into text without knowing this module.
int32_t Text(int32_t code, char16_t* text, uint32_t size) {
    return UserMemory::ErrorToString(code, text, size);
}

// Binds id 18 and the module name to the row table, its length, Text and MapUserMemoryResult. Both
// ApiLogToString overloads hand this one object to the shared decoder.
const bytelog::Module kLog = {18, u"UserMemory", true, 253952, 126976, false, kRows,
                              std::size(kRows), Text, MapUserMemoryResult};

}  // namespace

int32_t UserMemory::ApiLogToString(const uint8_t* record, uint32_t length, char16_t* text,
                                   uint32_t size) {
    // Returns the decoder's result unchanged. The char16_t and char overloads differ only in the
    // text type they fill.
    return bytelog::ToString(kLog, record, length, text, size);
}

int32_t UserMemory::ApiLogToString(const uint8_t* record, uint32_t length, char* text,
                                   uint32_t size) {
    return bytelog::ToString(kLog, record, length, text, size);
}

}  // namespace zyraApi

// The user-memory module's event blocks (see UserMemoryEventIO.h).
#include "zyraApi/UserMemoryEventIO.h"

#include <cstring>

#include "EventBlocks.h"
#include "Wire.h"
#include "zyraApi/CommonEnums.h"

namespace zyraApi {

namespace {

// Returned by both GetInputModuleId and GetOutputModuleId.
constexpr int32_t kUserMemoryModule = 18;
using Args = UserMemoryEventInputFunctionArguments;

using eventblocks::Begin;
using eventblocks::CheckBlock;

// Single-bit layout: byte address little-endian at bytes 4..7, bit address at 8, invert at 9.
// Bytes 0..3 are left for the type, which GetInputData writes last. GetSingle reads back from the
// same offsets.
void PutSingle(uint8_t* b, const Args::MSingle& a) {
    wire::StoreLE<uint32_t>(b + 4, a.byteAddress);
    b[8] = a.bitAddress;
    b[9] = a.invert;
}

void GetSingle(const uint8_t* d, Args::MSingle& a) {
    a.byteAddress = wire::LoadLE<uint32_t>(d + 4);
    a.bitAddress = d[8];
    a.invert = d[9];
}

// Two operands interleaved: addresses at 4 and 8, bits at 12 and 13, inverts at 14 and 15. For
// example, operand i = 1 puts its address at 8, its bit at 13 and its invert at 15.
void PutMulti(uint8_t* b, const Args::MMulti& a) {
    for (int i = 0; i < 2; ++i) {
        wire::StoreLE<uint32_t>(b + 4 + 4 * i, a.byteAddress[i]);
        b[12 + i] = a.bitAddress[i];
        b[14 + i] = a.invert[i];
    }
}

void GetMulti(const uint8_t* d, Args::MMulti& a) {
    for (int i = 0; i < 2; ++i) {
        a.byteAddress[i] = wire::LoadLE<uint32_t>(d + 4 + 4 * i);
        a.bitAddress[i] = d[12 + i];
        a.invert[i] = d[14 + i];
    }
}

// Size at 8, value at 12..15, invert at 16. Byte 9 is left alone so GreaterMBytes and LessMBytes
// can put isSigned there.
void PutBytes(uint8_t* b, const Args::MBytes& a) {
    wire::StoreLE<uint32_t>(b + 4, a.byteAddress);
    b[8] = a.size;
    wire::StoreLE<uint32_t>(b + 12, a.value);
    b[16] = a.invert;
}

// Maps the six two-operand logic types to their member and returns nullptr for anything else. Both
// the write and the read side use it, so they accept the same set, and nullptr becomes
// ArgumentOutOfRange on both.
Args::MMulti* MultiOf(UserMemoryEventInput& e, uint32_t type) {
    switch (type) {
        case UserMemoryEventInputType::OrMBit: return &e.orMBit;
        case UserMemoryEventInputType::AndMBit: return &e.andMBit;
        case UserMemoryEventInputType::XorMBit: return &e.xorMBit;
        case UserMemoryEventInputType::NandMBit: return &e.nandMBit;
        case UserMemoryEventInputType::NorMBit: return &e.norMBit;
        case UserMemoryEventInputType::XnorMBit: return &e.xnorMBit;
        default: return nullptr;
    }
}

}  // namespace

// ---- UserMemoryEventInput --------------------------------------------------------

int32_t UserMemoryEventInput::GetInputModuleId() { return kUserMemoryModule; }

int32_t UserMemoryEventInput::GetInputData(uint8_t* b, int32_t buffSize, int32_t* dataSize,
                                           char* initialState) {
    // A nonzero result from Begin is returned before anything is packed.
    if (int32_t result = Begin(b, buffSize, dataSize, kBlockSize)) return result;
    switch (type) {
        case UserMemoryEventInputType::MBit: PutSingle(b, mBit); break;
        case UserMemoryEventInputType::NotMBit: PutSingle(b, notMBit); break;
        case UserMemoryEventInputType::DelayMBit:
            PutSingle(b, delayMBit);
            wire::StoreLE<uint32_t>(b + 12, delayMBit.delayTime);
            break;
        case UserMemoryEventInputType::EqualMBytes: PutBytes(b, equalMBytes); break;
        case UserMemoryEventInputType::GreaterMBytes:
        case UserMemoryEventInputType::LessMBytes: {
            // Greater and Less share one layout and differ only in which member is packed.
            const Args::SignedMBytes& a =
                type == UserMemoryEventInputType::GreaterMBytes ? greaterMBytes : lessMBytes;
            PutBytes(b, a);
            b[9] = a.isSigned;
            break;
        }
        default: {
            const Args::MMulti* multi = MultiOf(*this, type);
            // An unknown type returns here without writing a type into the block.
            if (!multi) return ErrorCode::ArgumentOutOfRange;
            PutMulti(b, *multi);
        }
    }
    // The type goes into bytes 0..3 only after the switch has accepted it.
    wire::StoreLE<uint32_t>(b, static_cast<uint32_t>(type));
    if (dataSize) *dataSize = kBlockSize;
    // The initial state is reported as 255 for every input type.
    if (initialState) *initialState = static_cast<char>(255);
    return 0;
}

// Types 0..8; a byte comparison is not read back (1555).
int32_t UserMemoryEventInput::SetInputData(int32_t, const uint8_t* d, int32_t dataSize) {
    if (int32_t result = CheckBlock(d, dataSize, kBlockSize)) return result;
    // The type is read from bytes 0..3 but stored only after its payload has been decoded.
    const uint32_t t = wire::LoadLE<uint32_t>(d);
    switch (t) {
        case UserMemoryEventInputType::MBit: GetSingle(d, mBit); break;
        case UserMemoryEventInputType::NotMBit: GetSingle(d, notMBit); break;
        case UserMemoryEventInputType::DelayMBit:
            GetSingle(d, delayMBit);
            delayMBit.delayTime = wire::LoadLE<uint32_t>(d + 12);
            break;
        default: {
            // EqualMBytes, GreaterMBytes and LessMBytes also land here. MultiOf gives nullptr for
            // them, so they are refused with ArgumentOutOfRange.
            Args::MMulti* multi = MultiOf(*this, t);
            if (!multi) return ErrorCode::ArgumentOutOfRange;
            GetMulti(d, *multi);
        }
    }
    // Every refusal happens before any member is written, so a rejected block leaves the object as
    // it was.
    type = static_cast<UserMemoryEventInputType::T>(t);
    return 0;
}

// ---- UserMemoryEventOutput -------------------------------------------------------

int32_t UserMemoryEventOutput::GetOutputModuleId() { return kUserMemoryModule; }

int32_t UserMemoryEventOutput::GetOutputData(uint8_t* b, int32_t buffSize, int32_t* dataSize) {
    if (int32_t result = Begin(b, buffSize, dataSize, kBlockSize)) return result;
    // SetMBit is the only output type, and any other is refused on both write and read.
    if (type != UserMemoryEventOutputType::SetMBit) return ErrorCode::ArgumentOutOfRange;
    wire::StoreLE<uint32_t>(b, static_cast<uint32_t>(type));
    wire::StoreLE<uint32_t>(b + 4, setMBit.byteAddress);
    b[8] = setMBit.bitAddress;
    b[9] = setMBit.invert;
    // Same layout as a single-bit input, plus setOffState at byte 10.
    b[10] = setMBit.setOffState;
    if (dataSize) *dataSize = kBlockSize;
    return 0;
}

int32_t UserMemoryEventOutput::SetOutputData(int32_t, const uint8_t* d, int32_t dataSize) {
    if (int32_t result = CheckBlock(d, dataSize, kBlockSize)) return result;
    // The type is checked before any member changes, so a rejected block leaves the object as it
    // was.
    if (wire::LoadLE<uint32_t>(d) != UserMemoryEventOutputType::SetMBit)
        return ErrorCode::ArgumentOutOfRange;
    type = UserMemoryEventOutputType::SetMBit;
    setMBit.byteAddress = wire::LoadLE<uint32_t>(d + 4);
    setMBit.bitAddress = d[8];
    setMBit.invert = d[9];
    setMBit.setOffState = d[10];
    return 0;
}

}  // namespace zyraApi

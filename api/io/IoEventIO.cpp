// The I/O module's event blocks (see IoEventIO.h).
#include "zyraApi/IoEventIO.h"

#include <cstring>

#include "EventBlocks.h"
#include "Wire.h"
#include "zyraApi/CommonEnums.h"

namespace zyraApi {

namespace {

// The module id that both event classes report for I/O blocks.
constexpr int32_t kIoModule = 14;

using eventblocks::Begin;
using eventblocks::CheckBlock;

// Output is 1; any other stored value goes out, and comes back, as Input.
uint32_t SourceOut(IOSourceType::T source) { return source == IOSourceType::Output ? 1u : 0u; }
IOSourceType::T SourceIn(uint32_t raw) { return raw == 1 ? IOSourceType::Output : IOSourceType::Input; }

// Single-bit layout: type at 0, byteAddress at 4..7, bit at 8, invert at 9 and source at 12..15.
// DelayIOBit adds delayTime at 16.
void PutSingle(uint8_t* b, const IoEventInputFunctionArguments::IOSingle& a) {
    wire::StoreLE<uint32_t>(b + 4, a.byteAddress);
    b[8] = a.bitAddress;
    b[9] = a.invert;
    wire::StoreLE<uint32_t>(b + 12, SourceOut(a.ioSourceType));
}

// Exactly inverts PutSingle's offsets. A source value other than 1 comes back as Input.
void GetSingle(const uint8_t* d, IoEventInputFunctionArguments::IOSingle& a) {
    a.byteAddress = wire::LoadLE<uint32_t>(d + 4);
    a.bitAddress = d[8];
    a.invert = d[9];
    a.ioSourceType = SourceIn(wire::LoadLE<uint32_t>(d + 12));
}

// Two-bit layout: addresses at 4 and 8, bits at 12..13, inverts at 14..15 and sources at 16 and
// 20. The index i steps each array.
void PutMulti(uint8_t* b, const IoEventInputFunctionArguments::IOMulti& a) {
    for (int i = 0; i < 2; ++i) {
        wire::StoreLE<uint32_t>(b + 4 + 4 * i, a.byteAddress[i]);
        b[12 + i] = a.bitAddress[i];
        b[14 + i] = a.invert[i];
        wire::StoreLE<uint32_t>(b + 16 + 4 * i, SourceOut(a.ioSourceType[i]));
    }
}

void GetMulti(const uint8_t* d, IoEventInputFunctionArguments::IOMulti& a) {
    for (int i = 0; i < 2; ++i) {
        a.byteAddress[i] = wire::LoadLE<uint32_t>(d + 4 + 4 * i);
        a.bitAddress[i] = d[12 + i];
        a.invert[i] = d[14 + i];
        a.ioSourceType[i] = SourceIn(wire::LoadLE<uint32_t>(d + 16 + 4 * i));
    }
}

// Byte-compare layout: address at 4, size at 8, value at 12..15, invert at 16 and source at 20.
// Byte 9 is left free for isSigned.
void PutBytes(uint8_t* b, const IoEventInputFunctionArguments::IOBytes& a) {
    wire::StoreLE<uint32_t>(b + 4, a.byteAddress);
    b[8] = a.size;
    wire::StoreLE<uint32_t>(b + 12, a.value);
    b[16] = a.invert;
    wire::StoreLE<uint32_t>(b + 20, SourceOut(a.ioSourceType));
}

void GetBytes(const uint8_t* d, IoEventInputFunctionArguments::IOBytes& a) {
    a.byteAddress = wire::LoadLE<uint32_t>(d + 4);
    a.size = d[8];
    a.value = wire::LoadLE<uint32_t>(d + 12);
    a.invert = d[16];
    a.ioSourceType = SourceIn(wire::LoadLE<uint32_t>(d + 20));
}

}  // namespace

// ---- IoEventInput ----------------------------------------------------------------

int32_t IoEventInput::GetInputModuleId() { return kIoModule; }

// Maps each two-bit logic type to its argument member. Any other type gives null, which both
// GetInputData and SetInputData turn into ArgumentOutOfRange.
static IoEventInputFunctionArguments::IOMulti* MultiOf(IoEventInput& e, uint32_t type) {
    switch (type) {
        case IoEventInputType::OrIOBit: return &e.orIOBit;
        case IoEventInputType::AndIOBit: return &e.andIOBit;
        case IoEventInputType::XorIOBit: return &e.xorIOBit;
        case IoEventInputType::NandIOBit: return &e.nandIOBit;
        case IoEventInputType::NorIOBit: return &e.norIOBit;
        case IoEventInputType::XnorIOBit: return &e.xnorIOBit;
        default: return nullptr;
    }
}

int32_t IoEventInput::GetInputData(uint8_t* b, int32_t buffSize, int32_t* dataSize,
                                   char* initialState) {
    // Begin's nonzero result stops the call before any argument bytes are written.
    if (int32_t result = Begin(b, buffSize, dataSize, kBlockSize)) return result;
    switch (type) {
        case IoEventInputType::IOBit: PutSingle(b, ioBit); break;
        case IoEventInputType::NotIOBit: PutSingle(b, notIOBit); break;
        case IoEventInputType::DelayIOBit:
            PutSingle(b, delayIOBit);
            wire::StoreLE<uint32_t>(b + 16, delayIOBit.delayTime);
            break;
        case IoEventInputType::EqualIOBytes: PutBytes(b, equalIOBytes); break;
        case IoEventInputType::GreaterIOBytes:
        case IoEventInputType::LessIOBytes: {
            const Args::SignedIOBytes& a =
                type == IoEventInputType::GreaterIOBytes ? greaterIOBytes : lessIOBytes;
            PutBytes(b, a);
            // PutBytes fills the shared fields; isSigned then goes into byte 9, between size at 8
            // and value at 12.
            b[9] = a.isSigned;
            break;
        }
        default: {
            const Args::IOMulti* multi = MultiOf(*this, type);
            if (!multi) return ErrorCode::ArgumentOutOfRange;
            PutMulti(b, *multi);
        }
    }
    // The type word goes in last, at offset 0. None of the Put helpers touch bytes 0..3.
    wire::StoreLE<uint32_t>(b, static_cast<uint32_t>(type));
    if (dataSize) *dataSize = kBlockSize;
    if (initialState) *initialState = static_cast<char>(255);
    return 0;
}

int32_t IoEventInput::SetInputData(int32_t, const uint8_t* d, int32_t dataSize) {
    // An unknown type returns ArgumentOutOfRange before any member changes, because MultiOf finds
    // nothing to write into.
    if (int32_t result = CheckBlock(d, dataSize, kBlockSize)) return result;
    const uint32_t t = wire::LoadLE<uint32_t>(d);
    switch (t) {
        case IoEventInputType::IOBit: GetSingle(d, ioBit); break;
        case IoEventInputType::NotIOBit: GetSingle(d, notIOBit); break;
        case IoEventInputType::DelayIOBit:
            GetSingle(d, delayIOBit);
            delayIOBit.delayTime = wire::LoadLE<uint32_t>(d + 16);
            break;
        case IoEventInputType::EqualIOBytes: GetBytes(d, equalIOBytes); break;
        case IoEventInputType::GreaterIOBytes:
        case IoEventInputType::LessIOBytes: {
            Args::SignedIOBytes& a = t == IoEventInputType::GreaterIOBytes ? greaterIOBytes : lessIOBytes;
            GetBytes(d, a);
            a.isSigned = d[9];
            break;
        }
        default: {
            Args::IOMulti* multi = MultiOf(*this, t);
            if (!multi) return ErrorCode::ArgumentOutOfRange;
            GetMulti(d, *multi);
        }
    }
    // The type is set only after its arguments are decoded, so a rejected block leaves the
    // object's type as it was.
    type = static_cast<IoEventInputType::T>(t);
    return 0;
}

// ---- IoEventOutput ---------------------------------------------------------------

int32_t IoEventOutput::GetOutputModuleId() { return kIoModule; }

int32_t IoEventOutput::GetOutputData(uint8_t* b, int32_t buffSize, int32_t* dataSize) {
    if (int32_t result = Begin(b, buffSize, dataSize, kBlockSize)) return result;
    // SetIOOutBit is the only output type. Any other type fails after Begin, and nothing is
    // written to the block.
    if (type != IoEventOutputType::SetIOOutBit) return ErrorCode::ArgumentOutOfRange;
    wire::StoreLE<uint32_t>(b, static_cast<uint32_t>(type));
    wire::StoreLE<uint32_t>(b + 4, setIOOutBit.byteAddress);
    b[8] = setIOOutBit.bitAddress;
    b[9] = setIOOutBit.invert;
    // Output layout: type at 0, address at 4..7, bit at 8, invert at 9 and setOffState at 10.
    b[10] = setIOOutBit.setOffState;
    if (dataSize) *dataSize = kBlockSize;
    return 0;
}

int32_t IoEventOutput::SetOutputData(int32_t, const uint8_t* d, int32_t dataSize) {
    if (int32_t result = CheckBlock(d, dataSize, kBlockSize)) return result;
    // A block of any other type is refused before the object is touched, so type and setIOOutBit
    // change together or not at all.
    if (wire::LoadLE<uint32_t>(d) != IoEventOutputType::SetIOOutBit) return ErrorCode::ArgumentOutOfRange;
    type = IoEventOutputType::SetIOOutBit;
    setIOOutBit.byteAddress = wire::LoadLE<uint32_t>(d + 4);
    setIOOutBit.bitAddress = d[8];
    setIOOutBit.invert = d[9];
    setIOOutBit.setOffState = d[10];
    return 0;
}

}  // namespace zyraApi

// Module 14: the handlers (decode, then the machine's lock around the
// change), the Inputs phase and the test hook.
#include "module.h"

#include <cstring>
#include <mutex>

#include "engine.h"
#include "layout.h"
#include "le.h"
#include "result_codes.h"
#include "transport.h"
#include "wiring.h"

namespace zyra::engine {

namespace L = io::layout;

namespace {

// [addr, addr + n) inside the image, n >= 1; no sum is formed before both
// are known to be small.
bool inImage(uint32_t addr, uint32_t n) {
    // With addr 7999, n = 1 fits because 1 <= 8000 - 7999. With addr 7999, n = 2 does not. n = 0
    // is rejected here too, which callers report as an address error.
    return addr < L::kImageBytes && n >= 1 && n <= L::kImageBytes - addr;
}

// The header of a data record.
struct DataHeader {
    // The u16 wire fields are widened to u32 so range sums cannot overflow.
    uint32_t addr, bit, size;
};

// Every command that calls this has a size rule of at least 6 input bytes, so the header is always
// present.
DataHeader header(const Command& c) {
    return {le::getU16(c.in.data + L::kDataAddr), le::getU16(c.in.data + L::kDataBit),
            le::getU16(c.in.data + L::kDataSize)};
}

// The width comes from the command id: Set 12–14, GetOut 15–17 and GetIn 18–20 are 1, 2 and 4
// bytes. Each Set rule's exact size is 4 address bytes plus the width, e.g. 13 needs 6.
uint32_t analogWidth(uint32_t command) {
    switch (command) {
        case 12: case 15: case 18: return 1;
        case 13: case 16: case 19: return 2;
        default: return 4;
    }
}

}  // namespace

// If the I/O region cannot be made, the null passed in keeps the machine's own buffers. The mask
// is zeroed so every mask bit and the mode byte start at 0.
void IoModule::attach(Engine& engine) {
    engine_ = &engine;
    machine_ = &engine.machine();
    // A region the engine could not make leaves the images in the machine's
    // own buffers: commands still work, clients' direct forms find no region.
    machine_->placeIoImage(engine.createRegion(L::kIoRegionName, L::kIoRegionSize));
    uint8_t* mask = engine.createRegion(L::kMaskRegionName, L::kMaskRegionSize);
    // Without a region the mask lives in the module's own buffer, and mask commands work the same.
    mask_ = mask ? mask : ownMask_;
    std::memset(mask_, 0, L::kMaskRegionSize);
}

void IoModule::detach() {
    // The regions are unmapped after this; the machine keeps the last image.
    if (machine_) machine_->placeIoImage(nullptr);
    // The mask values are kept across detach by copying them into the own buffer before the region
    // goes away.
    if (mask_ && mask_ != ownMask_) std::memcpy(ownMask_, mask_, L::kMaskRegionSize);
    mask_ = ownMask_;
}

ModuleDescription IoModule::describe() const {
    ModuleDescription d;
    d.type = 1;
    d.name = u"IO";
    d.description = u"Process I/O: 8000 input and 8000 output bytes";
    // (16000 + 8001 + 16000) / 1024 is 40001 / 1024, which gives 39 in integer division.
    d.memoryKiB = static_cast<int32_t>((L::kIoRegionSize + L::kMaskRegionSize + 2 * 8000) / 1024);
    return d;
}

const CommandTable& IoModule::commands() const {
    using M = IoModule;
    // Sizes are input-size rules checked before the handler runs. GetInByte shares getInBytes and
    // so also honours the header's size field. Hook 200 is a TestHook and is served only when the
    // engine's testHooks setting is on.
    static const CommandTable table{
        {0, "GetVersion", SizeRule::none(), &run<M, &M::getVersion>},
        {1, "SetOutBit", SizeRule::exact(7), &run<M, &M::setOutBit>},
        {2, "SetOutByte", SizeRule::exact(7), &run<M, &M::setOutByte>},
        {3, "SetOutBytes", SizeRule::atLeast(6), &run<M, &M::setOutBytes>},
        {4, "SetOutBits", SizeRule::atLeast(6), &run<M, &M::setOutBits>},
        {5, "GetOutBytes", SizeRule::exact(6), &run<M, &M::getOutBytes>},
        {6, "GetInByte", SizeRule::exact(6), &run<M, &M::getInBytes>},
        {7, "GetInBytes", SizeRule::exact(6), &run<M, &M::getInBytes>},
        {8, "SetInitialOutByte", SizeRule::exact(8), &run<M, &M::setInitialOutByte>},
        {9, "SetInitialOutBytes", SizeRule::atLeast(6), &run<M, &M::setInitialOutBytes>},
        {10, "GetInitialOutBytes", SizeRule::atLeast(6), &run<M, &M::getInitialOutBytes>},
        {11, "GetInitialOutBytesInterruptId", SizeRule::atLeast(6), &run<M, &M::getInterruptIds>},
        {12, "SetOutAnalogDataChar", SizeRule::exact(5), &run<M, &M::setOutAnalog>},
        {13, "SetOutAnalogDataShort", SizeRule::exact(6), &run<M, &M::setOutAnalog>},
        {14, "SetOutAnalogDataInt", SizeRule::exact(8), &run<M, &M::setOutAnalog>},
        {15, "GetOutAnalogDataChar", SizeRule::exact(4), &run<M, &M::getOutAnalog>},
        {16, "GetOutAnalogDataShort", SizeRule::exact(4), &run<M, &M::getOutAnalog>},
        {17, "GetOutAnalogDataInt", SizeRule::exact(4), &run<M, &M::getOutAnalog>},
        {18, "GetInAnalogDataChar", SizeRule::exact(4), &run<M, &M::getInAnalog>},
        {19, "GetInAnalogDataShort", SizeRule::exact(4), &run<M, &M::getInAnalog>},
        {20, "GetInAnalogDataInt", SizeRule::exact(4), &run<M, &M::getInAnalog>},
        {21, "SetOutBitMaskMode", SizeRule::exact(1), &run<M, &M::setMaskMode>},
        {22, "SetOutBitMaskBit", SizeRule::exact(7), &run<M, &M::setMaskBit>},
        {23, "SetOutBitMaskByte", SizeRule::exact(7), &run<M, &M::setMaskByte>},
        {24, "SetOutBitMaskBytes", SizeRule::atLeast(6), &run<M, &M::setMaskBytes>},
        {25, "SetOutBitMaskBits", SizeRule::atLeast(6), &run<M, &M::setMaskBits>},
        {26, "GetOutBitMaskMode", SizeRule::none(), &run<M, &M::getMaskMode>},
        {27, "GetOutBitMaskBytes", SizeRule::exact(6), &run<M, &M::getMaskBytes>},
        {200, "SetInBytes", SizeRule::atLeast(L::kHookBytes), &run<M, &M::setInBytes>,
         SizeRule::none(), CommandKind::TestHook},
    };
    return table;
}

// Only the Inputs phase does work. On entry into Communicating, each enabled initial output byte
// is copied into the outputs once, then the wiring is applied every cycle.
void IoModule::runPhase(Phase phase, const CycleContext& cycle) {
    if (phase != Phase::Inputs) return;
    const bool communicating =
        engine_ && engine_->state() == transport::EngineState::Communicating;
    // communicating_ holds the previous cycle's state, so the initial outputs are applied only on
    // the transition, and again each time the engine re-enters Communicating.
    if (communicating && !communicating_) {
        uint8_t* out = cycle.machine.outputs();
        for (uint32_t a = 0; a < L::kImageBytes; ++a)
            if (initialEnable_[a]) out[a] = initialData_[a];
    }
    communicating_ = communicating;
    io::applyWiring(cycle.machine);
}

// Callers hold the machine mutex. For each byte, m selects the bits that change: all bits when
// which is null, narrowed by the mask byte when mask mode is on. For example, out 0x0A, value
// 0x05, which 0x0F and mask 0x03 give m = 0x03 and out = 0x09.
void IoModule::writeOutputs(uint32_t addr, const uint8_t* values, const uint8_t* which,
                            uint32_t n) {
    uint8_t* out = machine_->outputs() + addr;
    const bool masked = maskOn();
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t m = which ? which[i] : 0xFF;
        if (masked) m &= mask_[addr + i];
        out[i] = static_cast<uint8_t>((values[i] & m) | (out[i] & ~m));
    }
}

// The answer is four little-endian u32 values, 16 bytes in all.
int32_t IoModule::getVersion(const Command& c) {
    if (c.out.size < L::kVersionAnswerSize) return rc::kOutTooSmall;
    le::Writer w(c.out.data, c.out.size);
    w.u32(3);
    w.u32(6);
    w.u32(0);
    w.u32(0);
    return rc::kOk;
}

// The bit number is 0–7 and the data byte at offset 6 sets or clears that bit. Only that bit is
// selected, and the mask still applies.
int32_t IoModule::setOutBit(const Command& c) {
    const DataHeader h = header(c);
    if (!inImage(h.addr, 1) || h.bit > 7) return kAddressOutOfRange;
    const uint8_t m = static_cast<uint8_t>(1u << h.bit);
    const uint8_t value = c.in.data[L::kDataBytes] ? m : 0;
    std::lock_guard<std::mutex> lock(machine_->mutex());
    writeOutputs(h.addr, &value, &m, 1);
    return rc::kOk;
}

// The header's size field is ignored here: exactly one byte is written.
int32_t IoModule::setOutByte(const Command& c) {
    const DataHeader h = header(c);
    if (!inImage(h.addr, 1)) return kAddressOutOfRange;
    std::lock_guard<std::mutex> lock(machine_->mutex());
    writeOutputs(h.addr, c.in.data + L::kDataBytes, nullptr, 1);
    return rc::kOk;
}

// The address range is checked before the input length, so a bad address answers an address error
// even when the length is also wrong.
int32_t IoModule::setOutBytes(const Command& c) {
    const DataHeader h = header(c);
    if (!inImage(h.addr, h.size)) return kAddressOutOfRange;
    if (c.in.size != L::kDataBytes + h.size) return rc::kWrongInSize;
    std::lock_guard<std::mutex> lock(machine_->mutex());
    writeOutputs(h.addr, c.in.data + L::kDataBytes, nullptr, h.size);
    return rc::kOk;
}

// The data are size value bytes followed by size select bytes. A count of 0 gets its own code
// before inImage would report it as an address error, and the length here is checked before the
// address.
int32_t IoModule::setOutBits(const Command& c) {
    const DataHeader h = header(c);
    if (h.size == 0) return kCountOutOfRange;
    if (c.in.size != L::kDataBytes + 2 * h.size) return rc::kWrongInSize;
    if (!inImage(h.addr, h.size)) return kAddressOutOfRange;
    const uint8_t* data = c.in.data + L::kDataBytes;
    std::lock_guard<std::mutex> lock(machine_->mutex());
    writeOutputs(h.addr, data, data + h.size, h.size);
    return rc::kOk;
}

// Echoes address and size into the answer header, leaving the bit field untouched, and copies the
// bytes after it under the machine mutex.
int32_t IoModule::answerBytes(const Command& c, const uint8_t* image) {
    const DataHeader h = header(c);
    if (!inImage(h.addr, h.size)) return kAddressOutOfRange;
    if (c.out.size < L::kDataBytes + h.size) return rc::kOutTooSmall;
    le::putU16(c.out.data + L::kDataAddr, static_cast<uint16_t>(h.addr));
    le::putU16(c.out.data + L::kDataSize, static_cast<uint16_t>(h.size));
    std::lock_guard<std::mutex> lock(machine_->mutex());
    std::memcpy(c.out.data + L::kDataBytes, image + h.addr, h.size);
    return rc::kOk;
}

int32_t IoModule::getOutBytes(const Command& c) { return answerBytes(c, machine_->outputs()); }

int32_t IoModule::getInBytes(const Command& c) { return answerBytes(c, machine_->inputs()); }

int32_t IoModule::getMaskBytes(const Command& c) { return answerBytes(c, mask_); }

// The value byte sits at offset 6 and the enable flag at offset 7, as the exact size rule of 8
// requires.
int32_t IoModule::setInitialOutByte(const Command& c) {
    const DataHeader h = header(c);
    if (!inImage(h.addr, 1)) return kAddressOutOfRange;
    std::lock_guard<std::mutex> lock(machine_->mutex());
    initialData_[h.addr] = c.in.data[L::kDataBytes];
    initialEnable_[h.addr] = c.in.data[L::kDataBytes + 1] ? 1 : 0;
    return rc::kOk;
}

// The data are size value bytes followed by size enable bytes; enables are stored as 0 or 1.
int32_t IoModule::setInitialOutBytes(const Command& c) {
    const DataHeader h = header(c);
    if (!inImage(h.addr, h.size)) return kAddressOutOfRange;
    if (c.in.size != L::kDataBytes + 2 * h.size) return rc::kWrongInSize;
    const uint8_t* data = c.in.data + L::kDataBytes;
    std::lock_guard<std::mutex> lock(machine_->mutex());
    for (uint32_t i = 0; i < h.size; ++i) {
        initialData_[h.addr + i] = data[i];
        initialEnable_[h.addr + i] = data[h.size + i] ? 1 : 0;
    }
    return rc::kOk;
}

// The answer holds the header, then size value bytes, then size enable bytes, so it needs 6 + 2 *
// size bytes.
int32_t IoModule::getInitialOutBytes(const Command& c) {
    const DataHeader h = header(c);
    if (!inImage(h.addr, h.size)) return kAddressOutOfRange;
    if (c.out.size < L::kDataBytes + 2 * h.size) return rc::kOutTooSmall;
    le::putU16(c.out.data + L::kDataAddr, static_cast<uint16_t>(h.addr));
    le::putU16(c.out.data + L::kDataSize, static_cast<uint16_t>(h.size));
    std::lock_guard<std::mutex> lock(machine_->mutex());
    std::memcpy(c.out.data + L::kDataBytes, initialData_.data() + h.addr, h.size);
    std::memcpy(c.out.data + L::kDataBytes + h.size, initialEnable_.data() + h.addr, h.size);
    return rc::kOk;
}

// Checks the range and the answer size like the other readers, but writes only the header.
int32_t IoModule::getInterruptIds(const Command& c) {
    const DataHeader h = header(c);
    if (!inImage(h.addr, h.size)) return kAddressOutOfRange;
    if (c.out.size < L::kDataBytes + h.size) return rc::kOutTooSmall;
    le::putU16(c.out.data + L::kDataAddr, static_cast<uint16_t>(h.addr));
    le::putU16(c.out.data + L::kDataSize, static_cast<uint16_t>(h.size));
    // No output of this engine raises an interrupt: every id stays 0.
    return rc::kOk;
}

// The value passes through writeOutputs, so mask mode applies to analog writes too. For example,
// command 13 at address 7999 fails because two bytes do not fit.
int32_t IoModule::setOutAnalog(const Command& c) {
    const uint32_t width = analogWidth(c.id());
    const uint32_t addr = le::getU32(c.in.data + L::kAnalogAddr);
    if (!inImage(addr, width)) return kAddressOutOfRange;
    std::lock_guard<std::mutex> lock(machine_->mutex());
    writeOutputs(addr, c.in.data + L::kAnalogValue, nullptr, width);
    return rc::kOk;
}

int32_t IoModule::getOutAnalog(const Command& c) {
    const uint32_t width = analogWidth(c.id());
    const uint32_t addr = le::getU32(c.in.data + L::kAnalogAddr);
    if (!inImage(addr, width)) return kAddressOutOfRange;
    // The answer is the u32 address followed by width value bytes, copied as they lie in the
    // image.
    if (c.out.size < L::kAnalogValue + width) return rc::kOutTooSmall;
    le::putU32(c.out.data + L::kAnalogAddr, addr);
    std::lock_guard<std::mutex> lock(machine_->mutex());
    std::memcpy(c.out.data + L::kAnalogValue, machine_->outputs() + addr, width);
    return rc::kOk;
}

int32_t IoModule::getInAnalog(const Command& c) {
    const uint32_t width = analogWidth(c.id());
    const uint32_t addr = le::getU32(c.in.data + L::kAnalogAddr);
    if (!inImage(addr, width)) return kAddressOutOfRange;
    if (c.out.size < L::kAnalogValue + width) return rc::kOutTooSmall;
    le::putU32(c.out.data + L::kAnalogAddr, addr);
    std::lock_guard<std::mutex> lock(machine_->mutex());
    std::memcpy(c.out.data + L::kAnalogValue, machine_->inputs() + addr, width);
    return rc::kOk;
}

int32_t IoModule::setMaskMode(const Command& c) {
    std::lock_guard<std::mutex> lock(machine_->mutex());
    // Any nonzero request is stored as 1 in the mode byte after the mask bytes.
    mask_[L::kMaskModeOffset] = c.in.data[0] ? 1 : 0;
    return rc::kOk;
}

int32_t IoModule::setMaskBit(const Command& c) {
    const DataHeader h = header(c);
    if (!inImage(h.addr, 1) || h.bit > 7) return kAddressOutOfRange;
    const uint8_t m = static_cast<uint8_t>(1u << h.bit);
    std::lock_guard<std::mutex> lock(machine_->mutex());
    // Only the chosen bit of the mask byte changes.
    if (c.in.data[L::kDataBytes]) mask_[h.addr] |= m;
    else mask_[h.addr] &= static_cast<uint8_t>(~m);
    return rc::kOk;
}

int32_t IoModule::setMaskByte(const Command& c) {
    const DataHeader h = header(c);
    if (!inImage(h.addr, 1)) return kAddressOutOfRange;
    std::lock_guard<std::mutex> lock(machine_->mutex());
    mask_[h.addr] = c.in.data[L::kDataBytes];
    return rc::kOk;
}

int32_t IoModule::setMaskBytes(const Command& c) {
    const DataHeader h = header(c);
    if (!inImage(h.addr, h.size)) return kAddressOutOfRange;
    if (c.in.size != L::kDataBytes + h.size) return rc::kWrongInSize;
    std::lock_guard<std::mutex> lock(machine_->mutex());
    std::memcpy(mask_ + h.addr, c.in.data + L::kDataBytes, h.size);
    return rc::kOk;
}

// The layout matches setOutBits: value bytes, then select bytes. Only the selected mask bits take
// the new values; e.g. mask 0xF0, data 0x0F, select 0x03 give 0xF3.
int32_t IoModule::setMaskBits(const Command& c) {
    const DataHeader h = header(c);
    if (h.size == 0) return kCountOutOfRange;
    if (c.in.size != L::kDataBytes + 2 * h.size) return rc::kWrongInSize;
    if (!inImage(h.addr, h.size)) return kAddressOutOfRange;
    const uint8_t* data = c.in.data + L::kDataBytes;
    const uint8_t* set = data + h.size;
    std::lock_guard<std::mutex> lock(machine_->mutex());
    for (uint32_t i = 0; i < h.size; ++i) {
        uint8_t& m = mask_[h.addr + i];
        m = static_cast<uint8_t>((data[i] & set[i]) | (m & ~set[i]));
    }
    return rc::kOk;
}

int32_t IoModule::getMaskMode(const Command& c) {
    if (c.out.size < 1) return rc::kOutTooSmall;
    std::lock_guard<std::mutex> lock(machine_->mutex());
    c.out.data[0] = mask_[L::kMaskModeOffset] ? 1 : 0;
    return rc::kOk;
}

// Writes the input image directly. The atLeast(8) rule guarantees c.in.size >= 8, so the
// subtraction below cannot wrap.
int32_t IoModule::setInBytes(const Command& c) {
    const uint32_t addr = le::getU32(c.in.data + L::kHookAddr);
    const uint32_t size = le::getU32(c.in.data + L::kHookSize);
    if (!inImage(addr, size)) return kAddressOutOfRange;
    if (c.in.size - L::kHookBytes != size) return rc::kWrongInSize;
    std::lock_guard<std::mutex> lock(machine_->mutex());
    std::memcpy(machine_->inputs() + addr, c.in.data + L::kHookBytes, size);
    return rc::kOk;
}

}  // namespace zyra::engine

// Module 18: the handlers (decode, then the machine's lock around the change).
#include "module.h"

#include <cstring>
#include <mutex>

#include "engine.h"
#include "layout.h"
#include "le.h"
#include "result_codes.h"

namespace zyra::engine {

namespace L = usermemory::layout;

namespace {

// [addr, addr + n) inside the memory, n >= 1, without a sum that could wrap.
bool inMemory(uint32_t addr, uint32_t n) {
    // Example: addr 2539519 passes with n = 1 (1 <= 1) and fails with n = 2. addr must be below
    // the memory size for the subtraction to hold.
    return addr < L::kMemoryBytes && n >= 1 && n <= L::kMemoryBytes - addr;
}

struct DataHeader {
    uint32_t addr, bit, size;
};

// Reads address, bit and size from the first 12 input bytes. Only commands whose table size rule
// guarantees 12 bytes call it.
DataHeader header(const Command& c) {
    return {le::getU32(c.in.data + L::kDataAddr), le::getU32(c.in.data + L::kDataBit),
            le::getU32(c.in.data + L::kDataSize)};
}

// Command id to value width: 8 and 11 are one byte, 9 and 12 two, and every other id (10 and 13)
// four.
uint32_t analogWidth(uint32_t command) {
    switch (command) {
        case 8: case 11: return 1;
        case 9: case 12: return 2;
        default: return 4;
    }
}

}  // namespace

void UserMemoryModule::attach(Engine& engine) {
    // The machine pointer is kept for the handlers, which lock the machine's mutex around each
    // memory access.
    machine_ = &engine.machine();
    // Without the region the memory stays in the machine's own buffer:
    // commands work, clients' direct forms find no region.
    machine_->placeUserMemory(engine.createRegion(L::kRegionName, L::kMemoryBytes));
}

void UserMemoryModule::detach() {
    // Places null, the same state attach leaves when the region cannot be made.
    if (machine_) machine_->placeUserMemory(nullptr);
}

ModuleDescription UserMemoryModule::describe() const {
    ModuleDescription d;
    d.type = 1;
    d.name = u"UserMemory";
    d.description = u"User memory: 2539520 bytes";
    // 2539520 / 1024 gives 2480 KiB.
    d.memoryKiB = static_cast<int32_t>(L::kMemoryBytes / 1024);
    return d;
}

const CommandTable& UserMemoryModule::commands() const {
    using M = UserMemoryModule;
    // Built once. GetMByte shares getMBytes with GetMBytes and takes its byte count from the size
    // field. Exact sizes are the 12-byte header plus one value byte, or the 4-byte address plus
    // the value width.
    static const CommandTable table{
        {0, "GetVersion", SizeRule::none(), &run<M, &M::getVersion>},
        {1, "SetMBit", SizeRule::exact(13), &run<M, &M::setMBit>},
        {2, "SetMByte", SizeRule::exact(13), &run<M, &M::setMByte>},
        {3, "SetMBytes", SizeRule::atLeast(12), &run<M, &M::setMBytes>},
        {4, "SetMBits", SizeRule::atLeast(12), &run<M, &M::setMBits>},
        {5, "GetMBit", SizeRule::exact(12), &run<M, &M::getMBit>},
        {6, "GetMByte", SizeRule::exact(12), &run<M, &M::getMBytes>},
        {7, "GetMBytes", SizeRule::exact(12), &run<M, &M::getMBytes>},
        {8, "SetMAnalogDataChar", SizeRule::exact(5), &run<M, &M::setMAnalog>},
        {9, "SetMAnalogDataShort", SizeRule::exact(6), &run<M, &M::setMAnalog>},
        {10, "SetMAnalogDataInt", SizeRule::exact(8), &run<M, &M::setMAnalog>},
        {11, "GetMAnalogDataChar", SizeRule::exact(4), &run<M, &M::getMAnalog>},
        {12, "GetMAnalogDataShort", SizeRule::exact(4), &run<M, &M::getMAnalog>},
        {13, "GetMAnalogDataInt", SizeRule::exact(4), &run<M, &M::getMAnalog>},
    };
    return table;
}

int32_t UserMemoryModule::getVersion(const Command& c) {
    // The answer is four u32 values, 16 bytes.
    if (c.out.size < L::kVersionAnswerSize) return rc::kOutTooSmall;
    le::Writer w(c.out.data, c.out.size);
    w.u32(3);
    w.u32(6);
    w.u32(0);
    w.u32(0);
    return rc::kOk;
}

int32_t UserMemoryModule::setMBit(const Command& c) {
    const DataHeader h = header(c);
    // A bit number above 7 is reported as an address error too.
    if (!inMemory(h.addr, 1) || h.bit > 7) return kAddressOutOfRange;
    const uint8_t m = static_cast<uint8_t>(1u << h.bit);
    std::lock_guard<std::mutex> lock(machine_->mutex());
    uint8_t& b = machine_->userMemory()[h.addr];
    // Any non-zero value byte sets the bit; zero clears it.
    if (c.in.data[L::kDataBytes]) b |= m;
    else b &= static_cast<uint8_t>(~m);
    return rc::kOk;
}

int32_t UserMemoryModule::setMByte(const Command& c) {
    const DataHeader h = header(c);
    if (!inMemory(h.addr, 1)) return kAddressOutOfRange;
    std::lock_guard<std::mutex> lock(machine_->mutex());
    machine_->userMemory()[h.addr] = c.in.data[L::kDataBytes];
    return rc::kOk;
}

int32_t UserMemoryModule::setMBytes(const Command& c) {
    const DataHeader h = header(c);
    // The byte limit is tested before the address, so an oversized request reports kTooManyBytes
    // even when it is also out of range. A size of 0 fails inMemory.
    if (h.size > L::kMaxTransferBytes) return kTooManyBytes;
    if (!inMemory(h.addr, h.size)) return kAddressOutOfRange;
    // in.size is at least 12 by the table rule, so the subtraction cannot wrap.
    if (c.in.size - L::kDataBytes != h.size) return rc::kWrongInSize;
    std::lock_guard<std::mutex> lock(machine_->mutex());
    std::memcpy(machine_->userMemory() + h.addr, c.in.data + L::kDataBytes, h.size);
    return rc::kOk;
}

int32_t UserMemoryModule::setMBits(const Command& c) {
    const DataHeader h = header(c);
    // Unlike setMBytes, a zero count gets its own code.
    if (h.size == 0) return kCountOutOfRange;
    if (h.size > L::kMaxBitsSpan) return kTooManyBytes;
    // The payload is size data bytes followed by size mask bytes.
    if (c.in.size - L::kDataBytes != 2 * h.size) return rc::kWrongInSize;
    if (!inMemory(h.addr, h.size)) return kAddressOutOfRange;
    const uint8_t* data = c.in.data + L::kDataBytes;
    const uint8_t* set = data + h.size;
    std::lock_guard<std::mutex> lock(machine_->mutex());
    uint8_t* mem = machine_->userMemory() + h.addr;
    // Mask bits of 1 take the data bit and 0 keep memory: mem 1010, data 0101, mask 0011 gives
    // 1001.
    for (uint32_t i = 0; i < h.size; ++i)
        mem[i] = static_cast<uint8_t>((data[i] & set[i]) | (mem[i] & ~set[i]));
    return rc::kOk;
}

int32_t UserMemoryModule::getMBit(const Command& c) {
    const DataHeader h = header(c);
    if (!inMemory(h.addr, 1) || h.bit > 7) return kAddressOutOfRange;
    // The answer echoes address and bit with size 1, then one byte holding 0 or 1.
    if (c.out.size < L::kDataBytes + 1) return rc::kOutTooSmall;
    le::putU32(c.out.data + L::kDataAddr, h.addr);
    le::putU32(c.out.data + L::kDataBit, h.bit);
    le::putU32(c.out.data + L::kDataSize, 1);
    std::lock_guard<std::mutex> lock(machine_->mutex());
    c.out.data[L::kDataBytes] = (machine_->userMemory()[h.addr] >> h.bit) & 1u;
    return rc::kOk;
}

int32_t UserMemoryModule::getMBytes(const Command& c) {
    const DataHeader h = header(c);
    if (h.size > L::kMaxTransferBytes) return kTooManyBytes;
    if (!inMemory(h.addr, h.size)) return kAddressOutOfRange;
    // The answer needs the 12-byte header area plus size bytes.
    if (c.out.size < L::kDataBytes + h.size) return rc::kOutTooSmall;
    le::putU32(c.out.data + L::kDataAddr, h.addr);
    le::putU32(c.out.data + L::kDataSize, h.size);
    std::lock_guard<std::mutex> lock(machine_->mutex());
    std::memcpy(c.out.data + L::kDataBytes, machine_->userMemory() + h.addr, h.size);
    return rc::kOk;
}

int32_t UserMemoryModule::setMAnalog(const Command& c) {
    const uint32_t width = analogWidth(c.id());
    const uint32_t addr = le::getU32(c.in.data + L::kAnalogAddr);
    if (!inMemory(addr, width)) return kAddressOutOfRange;
    std::lock_guard<std::mutex> lock(machine_->mutex());
    // The value bytes are copied as sent, without byte-order conversion.
    std::memcpy(machine_->userMemory() + addr, c.in.data + L::kAnalogValue, width);
    return rc::kOk;
}

int32_t UserMemoryModule::getMAnalog(const Command& c) {
    const uint32_t width = analogWidth(c.id());
    const uint32_t addr = le::getU32(c.in.data + L::kAnalogAddr);
    if (!inMemory(addr, width)) return kAddressOutOfRange;
    // The answer is the address followed by width value bytes.
    if (c.out.size < L::kAnalogValue + width) return rc::kOutTooSmall;
    le::putU32(c.out.data + L::kAnalogAddr, addr);
    std::lock_guard<std::mutex> lock(machine_->mutex());
    std::memcpy(c.out.data + L::kAnalogValue, machine_->userMemory() + addr, width);
    return rc::kOk;
}

}  // namespace zyra::engine

/*
 * Module 18: user memory, 2 539 520 bytes of M bits, bytes and words.
 *
 * The memory is the machine's (Machine::userMemory()) and lives in the region
 * "ZYRA_USER_MEMORY_SHARED_MEMORY", created in attach(): clients' direct
 * reads and writes touch the very bytes the commands serve.
 *
 * Commands served (data record: u32 addr, u32 bit, u32 size, data from 12;
 * analog record: u32 addr, value from 4):
 *   0 GetVersion (3, 6, 0, 0)
 *   1 SetMBit {addr, bit, 0, data} 13 bytes; 2 SetMByte 13 bytes
 *   3 SetMBytes {addr, 0, size, data[size]}
 *   4 SetMBits {lo, 0, n, data[n], set[n]}: exactly the bits in set change
 *   5 GetMBit {addr, bit, 1} -> {addr, bit, 1, 0 or 1}
 *   6 GetMByte {addr, 0, 1} -> {addr, 0, 1, byte}
 *   7 GetMBytes {addr, 0, size} -> {addr, 0, size, data[size]}
 *   8/9/10 SetMAnalogData 8/16/32-bit {addr, value}
 *   11/12/13 GetMAnalogData {addr} -> {addr, value}
 *
 * Answers: 1573 an address, size or bit outside the memory (checked as
 * unsigned, before any sum that could wrap); 98306 a SetMBits count of 0;
 * 98307 more than 253952 bytes in one command, or a SetMBits span above
 * 126976 bytes; 1555 a record whose size does not fit the command or the size
 * it announces; 1578 an answer buffer too small. The memory is never
 * reallocated here (98304, 98305 are not answered).
 */
#ifndef ZYRA_PLATFORM_ENGINE_USERMEMORY_MODULE_H
#define ZYRA_PLATFORM_ENGINE_USERMEMORY_MODULE_H

#include <cstdint>

#include "command_table.h"
#include "machine.h"
#include "module_handler.h"

namespace zyra::engine {

class UserMemoryModule : public ModuleHandler {
public:
    static constexpr uint32_t kModuleId = 18;
    static constexpr int32_t kAddressOutOfRange = 1573;
    static constexpr int32_t kCountOutOfRange = 98306;
    static constexpr int32_t kTooManyBytes = 98307;

    void attach(Engine& engine) override;
    void detach() override;
    const CommandTable& commands() const override;
    ModuleDescription describe() const override;

private:
    int32_t getVersion(const Command& c);
    int32_t setMBit(const Command& c);
    int32_t setMByte(const Command& c);
    int32_t setMBytes(const Command& c);
    int32_t setMBits(const Command& c);
    int32_t getMBit(const Command& c);
    int32_t getMBytes(const Command& c);
    int32_t setMAnalog(const Command& c);
    int32_t getMAnalog(const Command& c);

    Machine* machine_ = nullptr;
};

}  // namespace zyra::engine

#endif

/*
 * Module 14: process I/O, the 8000-byte input and output images.
 *
 * The images are the machine's (Machine::inputs(), outputs()) and live in the
 * region "ZYRAEngineIoShm" (16000 bytes: inputs at 0, outputs at 8000), which
 * this module creates in attach() and places the machine's images in: what a
 * client reads or writes there directly is the very byte a command serves,
 * with no copy in between. The output bit mask and its mode live in the
 * region "ZYRA_IO_Bitmask" (8000 mask bytes, the mode byte at 8000), which
 * only the engine creates.
 *
 * Commands served (data record: u16 addr, u16 bit, u16 size, data from 6;
 * analog record: u32 addr, value from 4):
 *   0 GetVersion (3, 6, 0, 0)
 *   1 SetOutBit {addr, bit, 0, data} 7 bytes; 2 SetOutByte 7 bytes
 *   3 SetOutBytes {addr, 0, size, data[size]}
 *   4 SetOutBits {lo, 0, n, data[n], set[n]}: exactly the bits in set change
 *   5 GetOut{Bit,Byte,Bytes}, 6 GetIn{Bit,Byte}, 7 GetInBytes:
 *     {addr, 0, size} 6 bytes -> {addr, 0, size, data[size]}
 *   8 SetInitialOutByte {addr, 0, 0, data, enable} 8 bytes
 *   9 SetInitialOutBytes {addr, 0, size, data[size], enable[size]}
 *   10 GetInitialOutByte(s) {addr, 0, size, ...} -> {addr, 0, size, data[size], enable[size]}
 *   11 GetInitialOutByte(s)InterruptId {addr, 0, size, ...} -> {addr, 0, size, id[size]}
 *   12/13/14 SetOutAnalogData 8/16/32-bit {addr, value}
 *   15/16/17 GetOutAnalogData, 18/19/20 GetInAnalogData {addr} -> {addr, value}
 *   21 SetOutBitMaskMode {u8 enable}; 22 SetOutBitMaskBit; 23 SetOutBitMaskByte;
 *   24 SetOutBitMaskBytes; 25 SetOutBitMaskBits (records as 1-4, on the mask)
 *   26 GetOutBitMaskMode -> {u8 enable}; 27 GetOutBitMask* (as 5, from the mask)
 * While the mask mode is on, output writes by command change only the bits
 * the mask allows, as the clients' direct writes do.
 *
 * Answers: 1550 an address, size or bit outside the image (every address
 * range is checked as unsigned, before any arithmetic that could wrap);
 * 81921 a SetOutBits/SetOutBitMaskBits count of 0; 1555 a record whose size
 * does not fit the command or the size it announces; 1578 an answer buffer
 * too small.
 *
 * Initial outputs: the enabled ones are written to the outputs when the
 * engine starts communication (Running -> Communicating, seen in the Inputs
 * phase of the next cycle). Interrupt ids: this engine raises no output
 * interrupts, so every output byte reports id 0.
 *
 * Cycle, Inputs phase: the machine description's wiring (outputs copied to
 * inputs, bit or byte ranges) and cam switches (an input bit on while an
 * axis's actual position is within [from, to]) are applied; every other input
 * keeps what it was given (test hook, a client writing the region).
 *
 * Test hook (engine with --test-hooks): 200 SetInBytes {u32 addr, u32 size,
 * data[size]}: sets input bytes (1550 outside the image).
 */
#ifndef ZYRA_PLATFORM_ENGINE_IO_MODULE_H
#define ZYRA_PLATFORM_ENGINE_IO_MODULE_H

#include <array>
#include <cstdint>

#include "command_table.h"
#include "machine.h"
#include "module_handler.h"

namespace zyra::engine {

class IoModule : public ModuleHandler {
public:
    static constexpr uint32_t kModuleId = 14;
    static constexpr int32_t kAddressOutOfRange = 1550;
    static constexpr int32_t kCountOutOfRange = 81921;

    void attach(Engine& engine) override;
    void detach() override;
    const CommandTable& commands() const override;
    uint32_t phases() const override { return phaseBit(Phase::Inputs); }
    void runPhase(Phase phase, const CycleContext& cycle) override;
    ModuleDescription describe() const override;

    /* In-process tests: the mask region (null until attached). */
    uint8_t* mask() { return mask_; }

private:
    int32_t getVersion(const Command& c);
    int32_t setOutBit(const Command& c);
    int32_t setOutByte(const Command& c);
    int32_t setOutBytes(const Command& c);
    int32_t setOutBits(const Command& c);
    int32_t getOutBytes(const Command& c);
    int32_t getInBytes(const Command& c);
    int32_t setInitialOutByte(const Command& c);
    int32_t setInitialOutBytes(const Command& c);
    int32_t getInitialOutBytes(const Command& c);
    int32_t getInterruptIds(const Command& c);
    int32_t setOutAnalog(const Command& c);
    int32_t getOutAnalog(const Command& c);
    int32_t getInAnalog(const Command& c);
    int32_t setMaskMode(const Command& c);
    int32_t setMaskBit(const Command& c);
    int32_t setMaskByte(const Command& c);
    int32_t setMaskBytes(const Command& c);
    int32_t setMaskBits(const Command& c);
    int32_t getMaskMode(const Command& c);
    int32_t getMaskBytes(const Command& c);
    int32_t setInBytes(const Command& c);

    /* Output bytes [addr, addr + n) become (value & m) | (old & ~m), m being
     * `which` and, while the mask mode is on, the mask. Under the lock. */
    void writeOutputs(uint32_t addr, const uint8_t* values, const uint8_t* which, uint32_t n);
    bool maskOn() const { return mask_ && mask_[8000] != 0; }
    /* Reads n bytes of image at addr into an answer {addr, 0, n, data}. */
    int32_t answerBytes(const Command& c, const uint8_t* image);

    Engine* engine_ = nullptr;
    Machine* machine_ = nullptr;
    uint8_t* mask_ = nullptr;
    uint8_t ownMask_[8001] = {};
    std::array<uint8_t, 8000> initialData_{};
    std::array<uint8_t, 8000> initialEnable_{};
    bool communicating_ = false;
};

}  // namespace zyra::engine

#endif

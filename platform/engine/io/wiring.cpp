/*
 * Copies each wire from the output image into the input image, bit by bit or as a byte block, then
 * sets each cam's input bit from whether the axis's feedback position lies in [from, to]. Cams run
 * after all wires, so a cam decides its bit even when a wire also targets it.
 */
#include "wiring.h"

#include <cstring>

namespace zyra::engine::io {

namespace {

// Bit index 13 is bit 5 of byte 1.
bool getBit(const uint8_t* image, uint32_t bitIndex) {
    return (image[bitIndex / 8] >> (bitIndex % 8)) & 1u;
}

void putBit(uint8_t* image, uint32_t bitIndex, bool on) {
    const uint8_t m = static_cast<uint8_t>(1u << (bitIndex % 8));
    if (on) image[bitIndex / 8] |= m;
    else image[bitIndex / 8] &= static_cast<uint8_t>(~m);
}

}  // namespace

void applyWiring(Machine& machine) {
    const MachineDescription& d = machine.description();
    const uint8_t* out = machine.outputs();
    uint8_t* in = machine.inputs();
    for (const IoWire& w : d.wires) {
        if (w.bits) {
            // Bit ranges run on through the following bytes (bit 7, then bit 0 of the next byte).
            const uint32_t from = w.outByte * 8 + w.outBit;
            const uint32_t to = w.inByte * 8 + w.inBit;
            for (uint32_t i = 0; i < w.count; ++i) putBit(in, to + i, getBit(out, from + i));
        } else {
            std::memmove(in + w.inByte, out + w.outByte, w.count);
        }
    }
    for (const IoCam& cam : d.cams) {
        const double pos = machine.axis(cam.axis).feedback.pos;
        putBit(in, cam.inByte * 8 + cam.inBit, pos >= cam.from && pos <= cam.to);
    }
}

}  // namespace zyra::engine::io

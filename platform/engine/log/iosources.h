/*
 * The log sources of the I/O image (module 14) and of user memory (module
 * 18), and the engine's part of their log input data.
 *
 * Addresses select bits: a stretch {byte, bit, size} is `size` bits from
 * bit `bit` of byte `byte` on (bit 0..7, size >= 1, inside the image). The
 * engine keeps their union as bit masks, in the input data it stores (I/O:
 * the 8000-byte input and output masks; user memory: the mask length L, the
 * user-memory byte of each of the L masked bytes, in address order, and the
 * L mask bytes; at most 1500 bytes, else 69643). A file row holds one
 * column per selected bit, 0 or 1, in address order and from bit 0 up
 * ("In<byte>.<bit>", "Out<byte>.<bit>", "M<byte>.<bit>"), each bit once.
 *
 * Formats select values: {byte, bit, type} reads the value that starts at
 * byte `byte` as the FormatType `type` (Char, Uchar, Short, Ushort, Int,
 * Uint, Long, Ulong, Float, Double: 1, 1, 2, 2, 4, 4, 4, 4, 4, 8 bytes,
 * little-endian; Long and Ulong are 32-bit as on the client's platform) and
 * writes it as an integer or, for Float and Double, with the channel's
 * precision ("In<byte>_<Type>", "Out<byte>_<Type>", "M<byte>_<Type>"). The
 * value must lie inside the image; `bit` is kept and not used.
 *
 * I/O columns: input bits, input values, output bits, output values. A
 * sample keeps the masked bytes as they are (one byte each) and an 8-byte
 * value per format; the writer thread expands the bits.
 */
#ifndef ZYRA_PLATFORM_ENGINE_LOG_IOSOURCES_H
#define ZYRA_PLATFORM_ENGINE_LOG_IOSOURCES_H

#include <cstdint>
#include <memory>

#include "sources.h"

namespace zyra::engine::logs {

/* 0 and *source, or 1555 (data not of the module's form: size, a count, an
 * address or a format outside its image) or 69643 (user memory: more than
 * 1500 masked bytes). */
int32_t makeIoSource(const uint8_t* data, uint32_t size, std::unique_ptr<Source>* source);
int32_t makeUserMemorySource(const uint8_t* data, uint32_t size, std::unique_ptr<Source>* source);

/* The engine's part of data that made a source (see above). */
void completeIoInput(uint8_t* data);
void completeUserMemoryInput(uint8_t* data);

}  // namespace zyra::engine::logs

#endif

// The bit packing of I/O and user-memory log outputs: walk the mask bytes in
// address order and, inside a byte, bits 0 to 7; for every set mask bit take
// the same bit of the same sample byte as the next bit of the row, filling
// each row byte from bit 0 up. The row is cleared first and packing stops at
// its last bit: selected bits beyond it are not recorded.
#ifndef ZYRA_API_IO_LOGBITS_H
#define ZYRA_API_IO_LOGBITS_H

#include <cstdint>
#include <cstring>

namespace zyraApi::logbits {

inline void Pack(const uint8_t* mask, const uint8_t* sample, uint32_t bytes, uint8_t* row,
                 uint32_t rowBytes) {
    std::memset(row, 0, rowBytes);
    const uint32_t capacity = rowBytes * 8;
    uint32_t next = 0;
    for (uint32_t j = 0; j < bytes; ++j) {
        const uint32_t m = mask[j];
        if (m == 0) continue;
        for (uint32_t k = 0; k < 8; ++k) {
            if (!((m >> k) & 1)) continue;
            if (next == capacity) return;
            if ((sample[j] >> k) & 1) row[next >> 3] |= static_cast<uint8_t>(1u << (next & 7));
            ++next;
        }
    }
}

}  // namespace zyraApi::logbits

#endif

// API-log text of module 10 (core motion) from arbitrary bytes: the record, the
// size of the text buffer (first two bytes) and which overload (third byte).
// The text buffer is exactly as large as promised, so a write past it or a
// read past the record is caught by AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "zyraApi/CoreMotion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint32_t units = 1u + (uint32_t{data[0]} | uint32_t{data[1]} << 8) % 2048u;
    const bool narrow = data[2] & 1;
    // The record on the heap, exactly its size.
    const size_t length = size - 3;
    std::unique_ptr<uint8_t[]> record(new uint8_t[length ? length : 1]);
    for (size_t i = 0; i < length; ++i) record[i] = data[3 + i];
    if (narrow) {
        std::unique_ptr<char[]> text(new char[units]);
        zyraApi::CoreMotion::ApiLogToString(record.get(), static_cast<uint32_t>(length), text.get(),
                                         units);
    } else {
        std::unique_ptr<char16_t[]> text(new char16_t[units]);
        zyraApi::CoreMotion::ApiLogToString(record.get(), static_cast<uint32_t>(length), text.get(),
                                         units);
    }
    return 0;
}

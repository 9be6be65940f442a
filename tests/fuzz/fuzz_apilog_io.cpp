// API-log text of modules 14 (I/O) and 18 (user memory) from arbitrary bytes:
// the module (first byte, low bit), the size of the text buffer (next two
// bytes), which overload (fourth byte), then the record. The text buffer is
// exactly as large as promised and the record lies on the heap at exactly its
// size, so a write past the one or a read past the other is caught by
// AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "zyraApi/Io.h"
#include "zyraApi/UserMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const bool io = (data[0] & 1) == 0;
    const uint32_t units = 1u + (uint32_t{data[1]} | uint32_t{data[2]} << 8) % 4096u;
    const bool narrow = data[3] & 1;
    const size_t length = size - 4;
    std::unique_ptr<uint8_t[]> record(new uint8_t[length ? length : 1]);
    for (size_t i = 0; i < length; ++i) record[i] = data[4 + i];
    // The module byte of the record is set to the decoder's, so that the
    // fuzzer does not spend its time on records the decoder refuses at once.
    if (length > 6) record[6] = io ? 14 : 18;
    const uint32_t n = static_cast<uint32_t>(length);
    if (narrow) {
        std::unique_ptr<char[]> text(new char[units]);
        if (io) zyraApi::Io::ApiLogToString(record.get(), n, text.get(), units);
        else zyraApi::UserMemory::ApiLogToString(record.get(), n, text.get(), units);
    } else {
        std::unique_ptr<char16_t[]> text(new char16_t[units]);
        if (io) zyraApi::Io::ApiLogToString(record.get(), n, text.get(), units);
        else zyraApi::UserMemory::ApiLogToString(record.get(), n, text.get(), units);
    }
    return 0;
}

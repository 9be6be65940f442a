/*
 * Turns native error codes and API log records into text for Python, writing into a buffer the
 * caller supplies and returning that same buffer. When a conversion fails, the text is replaced by
 * a message carrying the failure code.
 */
#include "ErrorText.h"

#include <cstdio>
#include <vector>

#include "zyraApiPython/PyLists.h"

namespace zyraApiPython {

const char* FormatErrorText(int errorCode, int result, const char* message, char* out,
                            size_t size) {
    // The %.1000s caps the native message at 1000 characters, and snprintf also cuts the whole
    // line to size.
    if (result != 0)
        std::snprintf(out, size, "ErrorToString Failed :[%08x]", static_cast<unsigned>(result));
    else
        std::snprintf(out, size, "[0x%08x] : %.1000s", static_cast<unsigned>(errorCode), message);
    return out;
}

const char* ApiLogText(ApiLogDecoder decode, PyObject* record, int length, char* out,
                       size_t size) {
    std::vector<uint32_t> items;
    int result = lists::ReadUInt32(record, length, &items);
    if (result == 0) {
        // Each value is already checked to fit in uint32, and narrowing keeps only its low byte:
        // 0x1FF becomes 0xFF.
        std::vector<uint8_t> bytes(items.begin(), items.end());  // the low byte of each
        result = decode(bytes.data(), static_cast<uint32_t>(bytes.size()), out,
                        static_cast<uint32_t>(size));
    }
    if (result != 0)
        std::snprintf(out, size, "ApiLogToString failed :[%08x]", static_cast<unsigned>(result));
    return out;
}

}  // namespace zyraApiPython

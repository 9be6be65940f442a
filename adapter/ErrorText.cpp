#include "ErrorText.h"

#include <cstdio>

namespace zyraApiPython {

const char* FormatErrorText(int errorCode, int result, const char* message, char* out,
                            size_t size) {
    if (result != 0)
        std::snprintf(out, size, "ErrorToString Failed :[%08x]", static_cast<unsigned>(result));
    else
        std::snprintf(out, size, "[0x%08x] : %.1000s", static_cast<unsigned>(errorCode), message);
    return out;
}

}  // namespace zyraApiPython

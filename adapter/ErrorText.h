// What every module's static ErrorToString gives Python.
#ifndef ZYRA_ADAPTER_ERRORTEXT_H
#define ZYRA_ADAPTER_ERRORTEXT_H

#include <cstddef>

namespace zyraApiPython {

// Writes into out (size bytes) "[0x%08x] : <message>" when result is 0, else
// "ErrorToString Failed :[%08x]" with result; returns out.
const char* FormatErrorText(int errorCode, int result, const char* message, char* out,
                            size_t size);

}  // namespace zyraApiPython

#endif

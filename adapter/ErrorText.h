// What every module's static ErrorToString gives Python.
#ifndef ZYRA_ADAPTER_ERRORTEXT_H
#define ZYRA_ADAPTER_ERRORTEXT_H

#include <cstddef>
#include <cstdint>

#include "zyraApiPython/Python.h"

namespace zyraApiPython {

// Writes into out (size bytes) "[0x%08x] : <message>" when result is 0, else
// "ErrorToString Failed :[%08x]" with result; returns out.
const char* FormatErrorText(int errorCode, int result, const char* message, char* out,
                            size_t size);

// A module's narrow ApiLogToString.
using ApiLogDecoder = int32_t (*)(const uint8_t* record, uint32_t length, char* text,
                                  uint32_t size);

// What every module's static ApiLogToString gives Python: record is a list of
// length ints (the low byte of each), decoded into out (size bytes); on any
// failure out holds "ApiLogToString failed :[%08x]" with the code. Returns out.
const char* ApiLogText(ApiLogDecoder decode, PyObject* record, int length, char* out,
                       size_t size);

}  // namespace zyraApiPython

#endif

// Explicit UTF-8 <-> UTF-16 conversion. The client never relies on the C
// locale: narrow text is UTF-8, wide text is UTF-16 (char16_t).
#ifndef ZYRA_API_COMMON_TEXT_H
#define ZYRA_API_COMMON_TEXT_H

#include <cstddef>

namespace zyraApi::text {

// Converts zero-terminated UTF-8 into out (capacity outChars units, zero
// included). False for malformed UTF-8 or when the text does not fit: a text
// is never cut to a shorter one.
bool Utf8ToUtf16(const char* in, char16_t* out, size_t outChars);

// Converts at most inChars units of UTF-16 (stopping at a zero) into out
// (capacity outBytes, zero included). False for unpaired surrogates or when
// the text does not fit.
bool Utf16ToUtf8(const char16_t* in, size_t inChars, char* out, size_t outBytes);

// Length of a zero-terminated UTF-16 text.
size_t Length16(const char16_t* text);

}  // namespace zyraApi::text

#endif

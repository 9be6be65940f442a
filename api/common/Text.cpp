/*
 * Converts between zero-terminated UTF-8 and UTF-16 by decoding each sequence to a code point and
 * re-encoding it. It rejects malformed input, or output that would not fit, instead of shortening
 * the text. Both converters keep one unit for the terminating zero. They write into out as they
 * go, so after a false return out may hold a written prefix without its zero.
 */
#include "Text.h"

#include <cstdint>

namespace zyraApi::text {

bool Utf8ToUtf16(const char* in, char16_t* out, size_t outChars) {
    // Null pointers or zero capacity fail before anything is written.
    if (!in || !out || outChars == 0) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    size_t n = 0;
    while (*p) {
        uint32_t cp;
        int extra;
        // The lead byte sets how many continuation bytes follow. For example, 0xE2 starts a
        // three-byte form, with cp beginning at 0x02.
        if (*p < 0x80) {
            cp = *p;
            extra = 0;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07;
            extra = 3;
        } else {
            return false;
        }
        ++p;
        for (int i = 0; i < extra; ++i, ++p) {
            // A terminating zero in place of a continuation byte fails this test, so a cut
            // sequence stops at the zero and never reads past it.
            if ((*p & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (*p & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // Example of an overlong form: C0 80 decodes to 0 with extra 1, which is below kMin[1] =
        // 0x80 and so rejected.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600. It becomes high unit 0xD800 + 0x3D = 0xD83D and low
            // unit 0xDC00 + 0x200 = 0xDE00. Both units and the zero must fit, hence n + 2 <
            // outChars.
            if (n + 2 >= outChars) return false;
            cp -= 0x10000;
            out[n++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            if (n + 1 >= outChars) return false;
            out[n++] = static_cast<char16_t>(cp);
        }
    }
    out[n] = 0;
    return true;
}

bool Utf16ToUtf8(const char16_t* in, size_t inChars, char* out, size_t outBytes) {
    if (!in || !out || outBytes == 0) return false;
    size_t n = 0;
    // Conversion stops at inChars or at the first zero unit, whichever comes first.
    for (size_t i = 0; i < inChars && in[i] != 0; ++i) {
        uint32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate needs a low one inside inChars. A lone low surrogate fails in the
            // next branch.
            if (i + 1 >= inChars || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        unsigned char buf[4];
        size_t len;
        // For U+00E9: 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 | 0x29 = 0xA9, giving C3 A9.
        if (cp < 0x80) {
            buf[0] = static_cast<unsigned char>(cp);
            len = 1;
        } else if (cp < 0x800) {
            buf[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
            buf[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            len = 2;
        } else if (cp < 0x10000) {
            buf[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
            buf[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            buf[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            len = 3;
        } else {
            buf[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
            buf[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            buf[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            buf[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            len = 4;
        }
        // The bytes are written only if the zero still fits after them, so a character is never
        // split.
        if (n + len >= outBytes) return false;
        for (size_t k = 0; k < len; ++k) out[n++] = static_cast<char>(buf[k]);
    }
    out[n] = 0;
    return true;
}

// A null text has length 0.
size_t Length16(const char16_t* text) {
    size_t n = 0;
    while (text && text[n]) ++n;
    return n;
}

}  // namespace zyraApi::text

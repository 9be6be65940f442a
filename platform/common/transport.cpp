// Object names and text conversion of the transport.
#include "transport.h"

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace zyra::transport {

// Accepts 1 to kMaxNamespaceLength characters from [A-Za-z0-9_.-]; ':' is outside the set, which
// the object names built below depend on.
bool validNamespace(std::string_view ns) {
    if (ns.empty() || ns.size() > kMaxNamespaceLength) return false;
    for (char c : ns) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '.' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::optional<std::string> currentNamespace() {
    const char* value = std::getenv(kNamespaceVariable);
    // An unset or empty variable falls back to the user's id, so uid 1000 gives "u1000". A value
    // that is set but invalid yields nothing rather than a fallback.
    std::string ns = (value && *value) ? std::string(value) : "u" + std::to_string(getuid());
    if (!validNamespace(ns)) return std::nullopt;
    return ns;
}

std::string controlBlockName(const std::string& ns) {
    return std::string("/") + kEngineName + "@" + ns;
}

// For namespace "u1000" and device 3 this gives "/ZYRAEngine@u1000:dev3".
std::string channelName(const std::string& ns, int32_t deviceId) {
    return controlBlockName(ns) + ":dev" + std::to_string(deviceId);
}

// Module 5, index 0 in "u1000" gives "/ZYRAEngine@u1000:img5.0".
std::string imageName(const std::string& ns, uint32_t moduleId, uint32_t index) {
    return controlBlockName(ns) + ":img" + std::to_string(moduleId) + "." + std::to_string(index);
}

// An empty string is the failure value. The name must differ from kEngineName, and '/' and '@' are
// refused, so a region can never collide with an engine object or shift the "@NS" split.
std::string regionObjectName(const std::string& name, const std::string& ns) {
    if (name.empty() || name.size() > kMaxRegionNameLength || name == kEngineName) return "";
    for (char c : name) {
        if (c < 0x20 || c > 0x7e || c == '/' || c == '@') return "";
    }
    std::string full = "/" + name + "@" + ns;
    if (full.size() > NAME_MAX) return "";
    return full;
}

namespace {

// Standard UTF-8 encoding by code point range: U+00E9 gives 0xC3 0xA9, and code points of 0x10000
// and above take four bytes.
void appendUtf8(std::string* out, uint32_t cp) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Converts up to maxUnits units; *terminated tells whether the 0 was reached.
bool convert(const char16_t* text, size_t maxUnits, bool lossy, std::string* out,
             bool* terminated) {
    out->clear();
    *terminated = false;
    if (!text) {
        *terminated = true;
        return true;
    }
    size_t i = 0;
    // The loop runs to maxUnits inclusive so that a 0 right after maxUnits units still counts as
    // terminated; any other unit there ends the text unconverted.
    for (; i <= maxUnits; ++i) {
        uint32_t u = text[i];
        if (u == 0) {
            *terminated = true;
            return true;
        }
        if (i == maxUnits) break;
        if (u >= 0xD800 && u <= 0xDBFF) {
            // The low half is only looked for inside maxUnits, so a high surrogate in the last
            // allowed unit counts as broken. For example, 0xD83D followed by 0xDE00 combines to
            // U+1F600.
            uint32_t next = (i + 1 < maxUnits) ? text[i + 1] : 0;
            if (next >= 0xDC00 && next <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
            if (!lossy) return false;
            out->push_back('?');
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            if (!lossy) return false;
            out->push_back('?');
        } else {
            appendUtf8(out, u);
        }
    }
    // Reached only when no 0 came within maxUnits: the lossy form keeps what it converted, and the
    // strict form fails.
    return lossy;
}

}  // namespace

// Succeeds only when the text converted without a broken unit and was 0-terminated within
// maxUnits. A null text counts as an empty, terminated string.
bool utf16ToUtf8(const char16_t* text, size_t maxUnits, std::string* out) {
    bool terminated = false;
    return convert(text, maxUnits, false, out, &terminated) && terminated;
}

std::string utf16ToUtf8Lossy(const char16_t* text, size_t maxUnits) {
    std::string out;
    bool terminated = false;
    // The result of convert is ignored because the lossy mode fills out whether or not a
    // terminator was found.
    convert(text, maxUnits, true, &out, &terminated);
    return out;
}

// Compares unit by unit, with each ASCII byte taken as unsigned, and then requires text to end
// exactly where ascii ends. "ab" does not equal u"abc". Either pointer being null gives false.
bool utf16Equals(const char16_t* text, const char* ascii) {
    if (!text || !ascii) return false;
    size_t i = 0;
    for (; ascii[i]; ++i) {
        if (text[i] != static_cast<unsigned char>(ascii[i])) return false;
    }
    return text[i] == 0;
}

}  // namespace zyra::transport

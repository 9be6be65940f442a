// Io: text of result codes.
#include <iterator>

#include "TextFramework.h"
#include "zyraApi/Io.h"

namespace zyraApi {

namespace {

// Maps result codes to UTF-16 messages through a table filled from an included list, then hands
// formatting to the shared text::ErrorToString, adding the "IOApi Error: " prefix, for both UTF-16
// and narrow output.
struct Entry {
    int32_t code;
    const char16_t* text;
};

const Entry kMessages[] = {
#include "zyraApi/IoErrorTexts.inc"
};

const char16_t* Lookup(int32_t code) {
    // A linear scan, so if the list repeats a code, the first entry for it wins.
    for (const Entry& e : kMessages)
        if (e.code == code) return e.text;
    return nullptr;
}

const text::ErrorTable kErrorTable = {u"IOApi Error: ", Lookup, nullptr};

}  // namespace

int32_t Io::ErrorToString(int32_t errorCode, char16_t* text, uint32_t size) {
    return text::ErrorToString(&kErrorTable, errorCode, text, size);
}

int32_t Io::ErrorToString(int32_t errorCode, char* text, uint32_t size) {
    return text::ErrorToString(&kErrorTable, errorCode, text, size);
}

}  // namespace zyraApi

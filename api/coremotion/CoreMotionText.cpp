// CoreMotion: text of result codes.
#include "CoreMotionText.h"

#include <iterator>

#include "zyraApi/CoreMotion.h"

namespace zyraApi {

namespace coremotion {

namespace {

struct Entry {
    int32_t code;
    const char16_t* text;
};

// One entry per code, in code order, from the enumeration table.
const Entry kMessages[] = {
#include "zyraApi/CoreMotionErrorTexts.inc"
};
constexpr int32_t kFirst = CoreMotionErrorCode::ParameterSettingsInvalid;
// This pins the table to one entry per code from ParameterSettingsInvalid to
// PointTimeNotIncreasing, so code - kFirst indexes it directly.
static_assert(std::size(kMessages) ==
              CoreMotionErrorCode::PointTimeNotIncreasing - CoreMotionErrorCode::ParameterSettingsInvalid + 1);

const char16_t* Lookup(int32_t code) {
    if (code < kFirst || code - kFirst >= static_cast<int32_t>(std::size(kMessages))) return nullptr;
    const Entry& entry = kMessages[code - kFirst];
    // The stored code is compared too, so a misplaced entry yields nullptr instead of another
    // code's text, just as a code below kFirst or past the last entry does.
    return entry.code == code ? entry.text : nullptr;
}

}  // namespace

const text::ErrorTable kErrorTable = {u"CoreMotionApi Error: ", Lookup, nullptr};

}  // namespace coremotion

// Both overloads format through the same table and differ only in the character type of the text
// buffer.
int32_t CoreMotion::ErrorToString(int32_t errorCode, char16_t* text, uint32_t size) {
    return text::ErrorToString(&coremotion::kErrorTable, errorCode, text, size);
}

int32_t CoreMotion::ErrorToString(int32_t errorCode, char* text, uint32_t size) {
    return text::ErrorToString(&coremotion::kErrorTable, errorCode, text, size);
}

}  // namespace zyraApi

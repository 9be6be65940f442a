// ZYRAApi: text files, the engine's captured standard output, versions.
#include <cstdio>
#include <cstring>

#include "Text.h"
#include "qxdll.h"
#include "zyraApi/ZYRAApi.h"

namespace zyraApi {

namespace {

constexpr size_t kFileTextBytes = 1023;  // longest text of the one-text form [bytes]

// With onlyIfExists set, the "r" probe fails on a missing file before "a" mode can create it.
// Success needs every byte written and fclose to succeed; anything else gives FileOperationFailed.
int32_t Append(const char* fileName, const char* text, size_t bytes, bool onlyIfExists) {
    if (onlyIfExists) {
        // Probe first: a missing file is not created.
        std::FILE* probe = std::fopen(fileName, "r");
        if (!probe) return ErrorCode::FileOperationFailed;
        std::fclose(probe);
    }
    std::FILE* file = std::fopen(fileName, "a");
    if (!file) return ErrorCode::FileOperationFailed;
    // Zero bytes skips fwrite, but the "a" open has already created the file if it was missing.
    size_t written = bytes ? std::fwrite(text, 1, bytes, file) : 0;
    int closed = std::fclose(file);
    return (written == bytes && closed == 0) ? 0 : ErrorCode::FileOperationFailed;
}

// Texts of up to 1023 bytes are appended and a 1024-byte text gets BufferTooSmall. The existence
// probe runs before the length check, so a missing file under onlyIfExists gives
// FileOperationFailed even for a long text.
int32_t PrintText(const char* fileName, const char* text, bool onlyIfExists) {
    if (!fileName || !text) return ErrorCode::ArgumentIsNull;
    size_t bytes = std::strlen(text);
    if (onlyIfExists) {
        std::FILE* probe = std::fopen(fileName, "r");
        if (!probe) return ErrorCode::FileOperationFailed;
        std::fclose(probe);
    }
    if (bytes > kFileTextBytes) {
        // The file is opened (and so created) before the length is looked at.
        std::FILE* file = std::fopen(fileName, "a");
        if (!file) return ErrorCode::FileOperationFailed;
        std::fclose(file);
        return ErrorCode::BufferTooSmall;
    }
    // false here because the probe, if wanted, has already run above.
    return Append(fileName, text, bytes, false);
}

int32_t PrintLength(const char* fileName, uint32_t length, const char* text, bool onlyIfExists) {
    if (!fileName || !text) return ErrorCode::ArgumentIsNull;
    // With length 0 nothing is written, but the file is still opened and so created. This form has
    // no 1023-byte limit.
    size_t bytes = strnlen(text, length);  // the first `length` bytes, up to the text's end
    return Append(fileName, text, bytes, onlyIfExists);
}

}  // namespace

int32_t ZYRAApi::PrintToFile(const char* fileName, const char* text) {
    return PrintText(fileName, text, false);
}

int32_t ZYRAApi::PrintToFile(const char* fileName, uint32_t length, const char* text) {
    return PrintLength(fileName, length, text, false);
}

int32_t ZYRAApi::PrintToFileIfExist(const char* fileName, const char* text) {
    return PrintText(fileName, text, true);
}

int32_t ZYRAApi::PrintToFileIfExist(const char* fileName, uint32_t length, const char* text) {
    return PrintLength(fileName, length, text, true);
}

// Zeroing out first means every path leaves it terminated. A size of 0 is reported as
// ArgumentIsNull.
int32_t ZYRAApi::GetStdOutStr(char* out, uint32_t size) {
    if (!out || size == 0) return ErrorCode::ArgumentIsNull;
    std::memset(out, 0, size);
    unsigned char raw[QXDLL_STDOUT_BUFFER_SIZE] = {};
    uint8_t wide = 0;
    uint32_t length = 0;
    int32_t result = qxdll_GetStdOutStr(raw, sizeof raw, &wide, &length);
    if (result != 0) return result;
    if (wide) {
        char16_t text16[QXDLL_STDOUT_BUFFER_SIZE / 2 + 1] = {};
        std::memcpy(text16, raw, sizeof raw - 2);  // the last unit stays zero
        if (!text::Utf16ToUtf8(text16, QXDLL_STDOUT_BUFFER_SIZE / 2, out, size))
            return ErrorCode::StringConversionError;
        return 0;
    }
    // The narrow length is counted up to the first zero byte. The length qxdll reported is not
    // used here. With size 10 and a 20-byte text, 9 bytes are copied and out[9] stays zero.
    size_t n = strnlen(reinterpret_cast<const char*>(raw), sizeof raw - 1);
    if (n >= size) n = size - 1;
    std::memcpy(out, raw, n);
    return 0;
}

// This value is passed through unmapped, unlike ClearStdOut and ReleaseStdOut.
int32_t ZYRAApi::GetStdOutDataSize() { return qxdll_GetStdOutDataSize(); }

int32_t ZYRAApi::ClearStdOut() { return MapCommonResult(qxdll_ClearStdOut()); }

int32_t ZYRAApi::ReleaseStdOut() { return MapCommonResult(qxdll_ReleaseStdOut()); }

int32_t ZYRAApi::GetQXDllVersion(int32_t* major, int32_t* minor) {
    int32_t ignoredMajor = 0, ignoredMinor = 0;
    int32_t result = qxdll_GetLibVersion(major ? major : &ignoredMajor,
                                         minor ? minor : &ignoredMinor);
    return result == 0 ? 0 : MapCommonResult(result);
}

}  // namespace zyraApi

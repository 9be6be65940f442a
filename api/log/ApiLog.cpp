// The API log: its set-up, start, stop and status (the device library records
// it), and the reader of its files with the timestamp text.
#include <sys/types.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "Text.h"
#include "Wire.h"
#include "qxdll.h"
#include "zyraApi/Log.h"

namespace zyraApi {

namespace {

constexpr uint32_t kRecordHeader = 32;
constexpr uint32_t kSetPathUnits = 512;   // SetApiLog: at most 511 units and the zero
constexpr uint32_t kOpenPathUnits = 260;  // OpenApiLogFile: at most 259 units

// Options record of qxdll_SetApiLog (388 bytes).
constexpr uint32_t kOptionsSize = 388;
constexpr uint32_t kOptSizePerFile = 0, kOptDeviceExcluded = 4, kOptModuleExcluded = 260,
                   kOptModuleResp = 324;
static_assert(kOptModuleResp + constants::moduleLen == kOptionsSize);
static_assert(kOptionsSize == QXDLL_API_LOG_OPTIONS_SIZE);

// Status record of qxdll_GetApiLogStatus (16 bytes).
constexpr uint32_t kStatusSize = 16;
static_assert(kStatusSize == QXDLL_API_LOG_STATUS_SIZE);

// Record header offsets.
constexpr size_t kHdCommand = 0, kHdDevice = 2, kHdMajor = 3, kHdMinor = 4, kHdRevision = 5,
                 kHdModule = 6, kHdKind = 7, kHdLength = 12, kHdLogId = 16, kHdTime = 24;

// Windows file time (100 ns since 1601-01-01) of 1970-01-01.
constexpr uint64_t kUnixEpochTicks = 116444736000000000ull;
constexpr uint64_t kTicksPerSecond = 10000000ull;

}  // namespace

int32_t Log::SetApiLog(const char* path, const ApiLogOptions* options, uint32_t bufferSize) {
    if (int32_t result = CheckDevice()) return result;
    if (!path) return ErrorCode::ArgumentIsNull;
    // A path that does not fit is refused, never cut: a cut path would be
    // another file.
    char16_t wide[kSetPathUnits] = {};
    if (!text::Utf8ToUtf16(path, wide, kSetPathUnits)) return ErrorCode::StringConversionError;
    if (bufferSize == 0) return ErrorCode::ArgumentOutOfRange;
    wire::Record record(kOptionsSize);
    if (options) {
        record.put<uint32_t>(kOptSizePerFile, options->sizePerFile);
        for (uint32_t i = 0; i < constants::maxDevices; ++i)
            record.put<uint8_t>(kOptDeviceExcluded + i, options->deviceExcluded[i] ? 1 : 0);
        for (uint32_t i = 0; i < constants::moduleLen; ++i) {
            record.put<uint8_t>(kOptModuleExcluded + i, options->moduleExcluded[i] ? 1 : 0);
            record.put<uint8_t>(kOptModuleResp + i, options->moduleResp[i] ? 1 : 0);
        }
    }
    return MapLogResult(qxdll_SetApiLog(Handle(), wide, bufferSize, record.data()));
}

int32_t Log::StartApiLog() {
    if (int32_t result = CheckDevice()) return result;
    return MapLogResult(qxdll_StartApiLog(Handle()));
}

int32_t Log::StopApiLog() {
    if (int32_t result = CheckDevice()) return result;
    return MapLogResult(qxdll_StopApiLog(Handle()));
}

int32_t Log::GetApiLogStatus(ApiLogStatus* status) {
    if (int32_t result = CheckDevice()) return result;
    if (!status) return ErrorCode::ArgumentIsNull;
    wire::Record record(kStatusSize);
    if (int32_t result = MapLogResult(qxdll_GetApiLogStatus(Handle(), record.data())))
        return result;
    uint32_t state = record.get<uint32_t>(0);
    status->state = state <= ApiLogState::Error ? static_cast<ApiLogState::T>(state)
                                                : ApiLogState::Unknown;
    status->queueSize = record.get<uint32_t>(4);
    status->dataSize = record.get<uint32_t>(8);
    status->errorCode = record.get<uint32_t>(12);
    return 0;
}

int32_t Log::OpenApiLogFile(const char* path, FILE** file) {
    if (!path || !file) return ErrorCode::ArgumentIsNull;
    *file = nullptr;
    char16_t wide[kOpenPathUnits] = {};
    if (!text::Utf8ToUtf16(path, wide, kOpenPathUnits)) return ErrorCode::StringConversionError;
    FILE* opened = std::fopen(path, "rbe");  // not inherited by child processes
    if (!opened) return ErrorCode::ApiLogOpenFileFailed;
    *file = opened;
    return 0;
}

int32_t Log::CloseApiLogFile(FILE* file) {
    if (!file) return ErrorCode::ArgumentIsNull;
    std::fclose(file);
    return 0;
}

int32_t Log::GetApiLogData(FILE* file, uint8_t* buffer, uint32_t bufferSize, ApiLogInfo* info) {
    if (!file || !buffer) return ErrorCode::ArgumentIsNull;
    if (bufferSize < kRecordHeader) return ErrorCode::BufferTooSmall;
    // A log that was at its end may have grown since: read on.
    std::clearerr(file);
    off_t start = ftello(file);
    size_t got = std::fread(buffer, 1, kRecordHeader, file);
    if (got < kRecordHeader) {
        // Nothing at all at the end: the log is read. Part of a header: cut short.
        if (got == 0 && std::feof(file)) return LogErrorCode::NoMoreLogData;
        return ErrorCode::ApiLogReadFileFailed;
    }
    uint32_t payload = wire::LoadLE<uint32_t>(buffer + kHdLength);
    // In 64 bits: a payload length near 4 GiB must not wrap past the test.
    if (uint64_t{kRecordHeader} + payload > bufferSize) {
        if (start >= 0) fseeko(file, start, SEEK_SET);
        return ErrorCode::BufferTooSmall;
    }
    if (std::fread(buffer + kRecordHeader, 1, payload, file) < payload) {
        if (start >= 0) fseeko(file, start, SEEK_SET);
        return ErrorCode::ApiLogReadFileFailed;
    }
    if (info) {
        info->majorVer = buffer[kHdMajor];
        info->minorVer = buffer[kHdMinor];
        info->revision = buffer[kHdRevision];
        info->devId = buffer[kHdDevice];
        info->moduleId = buffer[kHdModule];
        info->mode = wire::LoadLE<uint16_t>(buffer + kHdCommand);
        info->type = buffer[kHdKind] != 0 ? ApiLogType::Response : ApiLogType::Command;
        info->dataLen = payload;
        info->logId = wire::LoadLE<uint16_t>(buffer + kHdLogId);
        info->timestamp = wire::LoadLE<uint64_t>(buffer + kHdTime);
    }
    return 0;
}

int32_t Log::TimestampToString(uint64_t timestamp, char* text, uint32_t size) {
    if (!text) return ErrorCode::ArgumentIsNull;
    // Whole seconds relative to 1970 (earlier times are negative), then the
    // local calendar time of them.
    int64_t seconds = static_cast<int64_t>(timestamp / kTicksPerSecond) -
                      static_cast<int64_t>(kUnixEpochTicks / kTicksPerSecond);
    int32_t millisecond = static_cast<int32_t>((timestamp / 10000) % 1000);
    time_t when = static_cast<time_t>(seconds);
    struct tm local{};
    if (!localtime_r(&when, &local)) return ErrorCode::ArgumentOutOfRange;
    char formatted[64];
    int length = std::snprintf(formatted, sizeof formatted, "%04d-%02d-%02d %02d:%02d:%02d.%03d",
                               local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                               local.tm_hour, local.tm_min, local.tm_sec, millisecond);
    if (length < 0 || static_cast<size_t>(length) >= sizeof formatted)
        return ErrorCode::ArgumentOutOfRange;
    if (static_cast<uint32_t>(length) + 1 > size) {
        // Cut to the buffer, as the other texts are.
        if (size > 0) {
            std::memcpy(text, formatted, size - 1);
            text[size - 1] = 0;
        }
        return ErrorCode::BufferTooSmall;
    }
    std::memcpy(text, formatted, static_cast<size_t>(length) + 1);
    return 0;
}

}  // namespace zyraApi

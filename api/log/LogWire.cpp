// Writers and readers of module 11's records (see LogWire.h).
#include "LogWire.h"

#include <cstring>

namespace zyraApi::log {

namespace {

// Any value below Char or above Double goes out as 0, so an integer cast into the type never
// reaches the record unchanged.
uint32_t FormatValue(FormatType::T type) {
    int32_t v = static_cast<int32_t>(type);
    return v >= FormatType::Char && v <= FormatType::Double ? static_cast<uint32_t>(v) : 0;
}

// Each entry takes 12 bytes: byte at +0, bit at +4, size at +8; entry i starts at at + 12 * i, so
// entry 2 starts at at + 24.
template <typename A>
void PutAddresses(wire::Record& r, size_t at, const A* entries, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        r.put<int32_t>(at + 12 * size_t{i}, entries[i].byte);
        r.put<int32_t>(at + 12 * size_t{i} + 4, entries[i].bit);
        r.put<int32_t>(at + 12 * size_t{i} + 8, entries[i].size);
    }
}

}  // namespace

void PutFormat(wire::Record& r, size_t at, int32_t byte, int32_t bit, FormatType::T type) {
    r.put<int32_t>(at, byte);
    // The bit goes out as 16 bits at +4; bytes +6 and +7 are not written.
    r.put<int16_t>(at + 4, static_cast<int16_t>(bit));
    r.put<uint32_t>(at + 8, FormatValue(type));
}

void PutIoAddresses(wire::Record& r, size_t base, const IOAddress* in, uint32_t inCount,
                    const IOAddress* out, uint32_t outCount) {
    // The counts come first, then the entries, then the present byte at kIoAddrPresent, all
    // relative to base.
    r.put<uint32_t>(base + kIoInAddrCount, inCount);
    r.put<uint32_t>(base + kIoOutAddrCount, outCount);
    PutAddresses(r, base + kIoInAddr, in, inCount);
    PutAddresses(r, base + kIoOutAddr, out, outCount);
    r.put<uint8_t>(base + kIoAddrPresent, 1);
}

void PutIoFormats(wire::Record& r, size_t base, const IOLogFormat* in, uint32_t inCount,
                  const IOLogFormat* out, uint32_t outCount) {
    // Laid out like the address part: the counts, then the 12-byte entries from kIoInFmt and
    // kIoOutFmt, then the present byte.
    r.put<uint32_t>(base + kIoInFmtCount, inCount);
    r.put<uint32_t>(base + kIoOutFmtCount, outCount);
    for (uint32_t i = 0; i < inCount; ++i)
        PutFormat(r, base + kIoInFmt + 12 * size_t{i}, in[i].byte, in[i].bit, in[i].ioFormatType);
    for (uint32_t i = 0; i < outCount; ++i)
        PutFormat(r, base + kIoOutFmt + 12 * size_t{i}, out[i].byte, out[i].bit,
                  out[i].ioFormatType);
    r.put<uint8_t>(base + kIoFmtPresent, 1);
}

void PutHeaderText(uint8_t* text, const char* const* lines, uint32_t count) {
    if (!lines) return;
    // The loop writes at most kUsable bytes and never touches the last byte, which keeps whatever
    // the caller left there.
    constexpr size_t kUsable = kHeaderTextSize - 1;  // the last byte stays 0
    size_t used = 0;
    for (uint32_t i = 0; i < count && i < kHeaderLines; ++i) {
        // A null pointer ends the list before count lines are reached.
        if (!lines[i]) break;
        size_t length = std::strlen(lines[i]);
        size_t room = kUsable - used;
        // When a line and its newline do not both fit in the room left, the start of the line
        // fills that room and writing stops; with 5 bytes left, the line "abcdefg" gives "abcde".
        if (length + 1 > room) {
            // What fits of the line (and of its newline), then no more.
            size_t part = length < room ? length : room;
            std::memcpy(text + used, lines[i], part);
            used += part;
            if (used < kUsable) text[used++] = '\n';
            break;
        }
        std::memcpy(text + used, lines[i], length);
        used += length;
        text[used++] = '\n';
        if (used >= kHeaderTextSize) break;
    }
}

void PutOptions(wire::Record& r, size_t at, const LogChannelOptions& o) {
    r.put<uint32_t>(at + kOpMaxFileSize, o.maxLogFileSize);
    r.put<uint32_t>(at + kOpMaxFileCount, o.maxLogFileCount);
    r.put<uint32_t>(at + kOpSamplingTime, o.samplingTimeMilliseconds);
    r.put<uint8_t>(at + kOpRotate, o.isRotateFile ? 1 : 0);
    r.put<uint8_t>(at + kOpStopOnOverflow, o.stopLoggingOnBufferOverflow ? 1 : 0);
    r.put<uint32_t>(at + kOpSamplingPeriod, o.samplingPeriodInCycles);
    r.put<uint32_t>(at + kOpPrecision, o.precision);
    r.put<uint8_t>(at + kOpDelimInLastCol, o.isDelimInLastCol ? 1 : 0);
    // The delimiter goes out one byte per character from kOpDelimiter, up to its first null and at
    // most maxLogDelimiterSize - 1 characters.
    for (size_t i = 0; i + 1 < constants::maxLogDelimiterSize && o.delimiter[i]; ++i)
        r.put<uint8_t>(at + kOpDelimiter + i, static_cast<uint8_t>(o.delimiter[i]));
    r.put<uint8_t>(at + kOpTriggerOnCondition, o.triggerOnCondition ? 1 : 0);
    r.put<uint8_t>(at + kOpTriggerOnEvent, o.triggerOnEvent ? 1 : 0);
    r.put<uint32_t>(at + kOpTriggerEventId, o.triggerEventID);
}

void GetOptions(const wire::Record& r, size_t at, LogChannelOptions* o) {
    // The fields are read into a local and copied out at the end, so *o is assigned once, after
    // every field has been read.
    LogChannelOptions v;
    v.maxLogFileSize = r.get<uint32_t>(at + kOpMaxFileSize);
    v.maxLogFileCount = r.get<uint32_t>(at + kOpMaxFileCount);
    v.samplingTimeMilliseconds = r.get<uint32_t>(at + kOpSamplingTime);
    v.isRotateFile = r.get<uint8_t>(at + kOpRotate) != 0;
    v.stopLoggingOnBufferOverflow = r.get<uint8_t>(at + kOpStopOnOverflow) != 0;
    v.samplingPeriodInCycles = r.get<uint32_t>(at + kOpSamplingPeriod);
    v.precision = r.get<uint32_t>(at + kOpPrecision);
    v.isDelimInLastCol = r.get<uint8_t>(at + kOpDelimInLastCol) != 0;
    // Reading stops at the first zero byte or after maxLogDelimiterSize - 1 bytes; later delimiter
    // slots keep the default value of v.
    for (size_t i = 0; i + 1 < constants::maxLogDelimiterSize; ++i) {
        char c = static_cast<char>(r.get<uint8_t>(at + kOpDelimiter + i));
        if (!c) break;
        v.delimiter[i] = c;
    }
    v.triggerOnCondition = r.get<uint8_t>(at + kOpTriggerOnCondition) != 0;
    v.triggerOnEvent = r.get<uint8_t>(at + kOpTriggerOnEvent) != 0;
    v.triggerEventID = r.get<uint32_t>(at + kOpTriggerEventId);
    *o = v;
}

// The answer has the state as u32 at 0, the buffer fields from 8 to 39, the interrupt period at
// 40, counts at 48 to 59 and the milliseconds written at 64; bytes 4 to 7 and 20 to 23 are not
// read.
void DecodeDetailStatus(const wire::Record& a, DetailLogStatus* s) {
    DetailLogStatus v;
    v.state = static_cast<DetailLogState::T>(a.get<uint32_t>(0));
    v.buffer.opened = a.get<uint8_t>(8) != 0;
    v.buffer.samplesToCollect = a.get<uint32_t>(12);
    v.buffer.samplesCollected = a.get<uint32_t>(16);
    v.buffer.millisecondsToCollect = a.get<double>(24);
    v.buffer.millisecondsCollected = a.get<double>(32);
    v.interruptPeriod = a.get<double>(40);
    v.logFileCount = a.get<uint32_t>(48);
    v.samplesWrittenSize = a.get<uint32_t>(52);
    v.samplesWritten = a.get<uint32_t>(56);
    v.millisecondsWritten = a.get<double>(64);
    *s = v;
}

LogStatus SummaryOf(const DetailLogStatus& d) {
    LogStatus s;
    s.bufferOpened = d.buffer.opened;
    // The switch works on the integer value, so a state read from the wire with no matching case
    // still lands in default.
    switch (static_cast<int32_t>(d.state)) {
        case DetailLogState::WaitingForTrigger:
        case DetailLogState::Running: s.logState = LogState::Running; break;
        case DetailLogState::WriteFail: s.logState = LogState::WriteFail; break;
        case DetailLogState::BufferOverflow: s.logState = LogState::BufferOverflow; break;
        case DetailLogState::Finished: s.logState = LogState::Finished; break;
        default: s.logState = LogState::Idle; break;
    }
    // Most counts and times come from the buffer part; samplesWritten and millisecondsWritten come
    // from the top level; logFileCount, interruptPeriod and samplesWrittenSize are dropped.
    s.samplesToCollect = d.buffer.samplesToCollect;
    s.samplesCollected = d.buffer.samplesCollected;
    s.samplesWritten = d.samplesWritten;
    s.millisecondsToCollect = d.buffer.millisecondsToCollect;
    s.millisecondsCollected = d.buffer.millisecondsCollected;
    s.millisecondsWritten = d.millisecondsWritten;
    return s;
}

}  // namespace zyraApi::log

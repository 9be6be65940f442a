// API-log text of the byte-image modules: process I/O (module 14) and user
// memory (module 18). Their records share one shape (a data record of
// address, bit, size and byte lists, or an analog record of address and
// value), so one decoder serves both, given each module's field widths,
// limits and command rows.
//
// Every value is read from inside the payload it was given (a field past
// its end reads as 0, a list prints no more entries than the payload holds),
// and sizes are read as unsigned, so a size field of 0xFFFF is 65535 (no
// list), never -1.
#ifndef ZYRA_API_IO_BYTELOGTEXT_H
#define ZYRA_API_IO_BYTELOGTEXT_H

#include <cstdint>
#include <memory>

#include "Text.h"
#include "TextFramework.h"
#include "Wire.h"
#include "zyraApi/ZYRAApi.h"

namespace zyraApi::bytelog {

// What a command's texts show.
enum class Shape : uint8_t {
    kName,         // the name only (request); a reply may still show a value
    kBitWrite,     // "addr: %d, bit: %d, data: 0x%02x"
    kByteWrite,    // "addr: %d, data: 0x%02x"
    kBytes,        // "addr: %d, size: %d, data[0->%d]:" and the list
    kBits,         // "addr: %d, size: %d, set[0->%d]:" ..., ", data[0->%d]:" ...
    kAddrSize,     // "addr: %d, size: %d"
    kAddr,         // "addr: %d"
    kInitialByte,  // "addr: %d, data: 0x%02x, enable: %d"
    kInitialBytes, // the data list, then ", enable[0->%d]:" and the enable list
    kAnalog,       // "addr: %d, data: %d" (analog record)
    kMode,         // "enable: %hhu" (payload byte 0)
    kBitRead,      // "addr: %d, bit: %d" (request) / "addr: %d, bit: %d, data: 0x%02x" (reply)
    kInterruptIds, // "addr: %d, size: %d, interruptId[0->%d]:" and the list
    kVersion,      // "v%d.%d.%d.%d"
};

struct Row {
    uint16_t id;
    const char16_t* name;
    Shape request;
    Shape reply;        // what a reply with result 0 shows after "name: "
    bool write;         // the result's text follows every reply
    int8_t analogWidth;  // analog records: 1, 2 or 4 bytes (signed)
};

struct Module {
    uint8_t moduleId;
    const char16_t* unknownName;  // "IO", "UserMemory"
    bool wide;                    // 32-bit address, bit and size (user memory); else 16-bit
    uint32_t maxList;             // larger sizes print no list
    uint32_t maxBitsList;         // the same for the two-array lists
    bool modeReplyAlways;         // command 26 of module 14: its payload whatever the result
    const Row* rows;
    size_t rowCount;
    int32_t (*errorText)(int32_t code, char16_t* text, uint32_t size);
    int32_t (*mapResult)(int32_t code);
};

class Decoder {
public:
    Decoder(const Module& m, const text::ApiLogRecord& log, text::Appender& out)
        : m_(m), log_(log), out_(out) {}

    uint32_t header() const { return m_.wide ? 12 : 6; }
    uint32_t addr() const { return m_.wide ? log_.Get<uint32_t>(0) : log_.Get<uint16_t>(0); }
    uint32_t bit() const { return m_.wide ? log_.Get<uint32_t>(4) : log_.Get<uint16_t>(2); }
    uint32_t size() const { return m_.wide ? log_.Get<uint32_t>(8) : log_.Get<uint16_t>(4); }

    // " 0x%02x" for each of n bytes from offset, as far as the payload holds them.
    void list(uint32_t offset, uint32_t n) {
        const uint32_t have = log_.PayloadLength() > offset ? log_.PayloadLength() - offset : 0;
        for (uint32_t i = 0; i < n && i < have; ++i)
            out_.Text(u" 0x").Hex(log_.Get<uint8_t>(offset + i), 2);
    }
    void addrSize() { out_.Text(u"addr: ").UInt(addr()).Text(u", size: ").UInt(size()); }
    void bytesList(const char16_t* label) {
        addrSize();
        const uint32_t n = size();
        if (n > m_.maxList) return;
        out_.Text(u", ").Text(label).Text(u"[0->").Int(int64_t{n} - 1).Text(u"]:");
        list(header(), n);
    }
    // Two arrays of size bytes: printed only when the payload holds both.
    bool holdsTwo() const {
        const uint64_t need = uint64_t{size()} * 2 + header();
        return size() <= m_.maxBitsList && log_.PayloadLength() >= need;
    }
    void value(int8_t width) {
        out_.Text(u"addr: ").UInt(log_.Get<uint32_t>(0)).Text(u", data: ");
        if (width == 1) out_.Int(log_.Get<int8_t>(4));
        else if (width == 2) out_.Int(log_.Get<int16_t>(4));
        else out_.Int(log_.Get<int32_t>(4));
    }

    void show(Shape s, const Row& row, bool reply) {
        const uint32_t h = header();
        switch (s) {
            case Shape::kName: break;
            case Shape::kBitWrite:
                out_.Text(u"addr: ").UInt(addr()).Text(u", bit: ").UInt(bit());
                out_.Text(u", data: 0x").Hex(log_.Get<uint8_t>(h), 2);
                break;
            case Shape::kByteWrite:
                out_.Text(u"addr: ").UInt(addr()).Text(u", data: 0x").Hex(log_.Get<uint8_t>(h), 2);
                break;
            case Shape::kBytes: bytesList(u"data"); break;
            case Shape::kBits: {
                addrSize();
                if (!holdsTwo()) break;
                const uint32_t n = size();
                out_.Text(u", set[0->").Int(int64_t{n} - 1).Text(u"]:");
                list(h + n, n);
                out_.Text(u", data[0->").Int(int64_t{n} - 1).Text(u"]:");
                list(h, n);
                break;
            }
            case Shape::kAddrSize: addrSize(); break;
            case Shape::kAddr: out_.Text(u"addr: ").UInt(addr()); break;
            case Shape::kInitialByte:
                out_.Text(u"addr: ").UInt(addr()).Text(u", data: 0x").Hex(log_.Get<uint8_t>(h), 2);
                out_.Text(u", enable: ").UInt(log_.Get<uint8_t>(h + 1));
                break;
            case Shape::kInitialBytes: {
                addrSize();
                if (!holdsTwo()) break;
                const uint32_t n = size();
                out_.Text(u", data[0->").Int(int64_t{n} - 1).Text(u"]:");
                list(h, n);
                out_.Text(u", enable[0->").Int(int64_t{n} - 1).Text(u"]:");
                list(h + n, n);
                break;
            }
            case Shape::kAnalog: value(row.analogWidth); break;
            case Shape::kMode: out_.Text(u"enable: ").UInt(log_.Get<uint8_t>(0)); break;
            case Shape::kBitRead:
                out_.Text(u"addr: ").UInt(addr()).Text(u", bit: ").UInt(bit());
                if (reply) out_.Text(u", data: 0x").Hex(log_.Get<uint8_t>(h), 2);
                break;
            case Shape::kInterruptIds: bytesList(u"interruptId"); break;
            case Shape::kVersion:
                out_.Text(u"v").Int(log_.Get<int32_t>(0)).Text(u".").Int(log_.Get<int32_t>(4));
                out_.Text(u".").Int(log_.Get<int32_t>(8)).Text(u".").Int(log_.Get<int32_t>(12));
                break;
        }
    }

private:
    const Module& m_;
    const text::ApiLogRecord& log_;
    text::Appender& out_;
};

inline int32_t ToString(const Module& m, const uint8_t* record, uint32_t length, char16_t* buffer,
                        uint32_t size) {
    if (!record || !buffer) return ErrorCode::ArgumentIsNull;
    if (length < text::ApiLogRecord::kHeaderSize || size == 0) return ErrorCode::ArgumentOutOfRange;
    const uint32_t payload = wire::LoadLE<uint32_t>(record + 12);
    if (payload > length - text::ApiLogRecord::kHeaderSize) return ErrorCode::ArgumentOutOfRange;
    if (record[3] != 3 || record[4] != 6 || record[5] != 0) return ErrorCode::ModuleVersionMismatch;
    if (record[6] != m.moduleId) return ErrorCode::InvalidModuleId;

    const text::ApiLogRecord log(record, payload);
    text::Appender out(buffer, size);
    Decoder d(m, log, out);
    const Row* row = nullptr;
    for (size_t i = 0; i < m.rowCount; ++i)
        if (m.rows[i].id == log.CommandId()) row = &m.rows[i];
    const bool reply = log.IsResponse();
    bool appendResult = reply && log.Result() != 0;
    if (!row) {
        out.Text(m.unknownName).Text(u" unknown API(").Int(log.CommandId()).Text(u")");
        if (reply) out.Text(u": ");
        appendResult = reply;
    } else if (!reply) {
        out.Text(row->name);
        if (row->request != Shape::kName) out.Text(u": ");
        d.show(row->request, *row, false);
    } else {
        out.Text(row->name).Text(u": ");
        const bool modeAlways = m.modeReplyAlways && row->reply == Shape::kMode;
        if (log.Result() == 0 || modeAlways) d.show(row->reply, *row, true);
        appendResult = appendResult || row->write;
    }
    if (out.Overflowed()) return ErrorCode::BufferTooSmall;
    if (appendResult) {
        const size_t used = out.Length();
        if (used + 1 >= size) return ErrorCode::BufferTooSmall;
        // The text of the mapped result, by the module's own table.
        const int32_t r = m.errorText(m.mapResult(log.Result()), buffer + used,
                                      static_cast<uint32_t>(size - used));
        if (r == ErrorCode::BufferTooSmall) return r;
    }
    return 0;
}

inline int32_t ToString(const Module& m, const uint8_t* record, uint32_t length, char* buffer,
                        uint32_t size) {
    if (!buffer) return ErrorCode::ArgumentIsNull;
    if (size == 0) return ErrorCode::ArgumentOutOfRange;
    // A list of 8000 bytes is 40 000 characters; user memory's longest list
    // is bounded by the record the caller holds (5 characters a byte).
    const uint64_t work64 = 1024 + uint64_t{length} * 10;
    const uint32_t work = work64 > 0x4000000 ? 0x4000000 : static_cast<uint32_t>(work64);
    std::unique_ptr<char16_t[]> wide(new char16_t[work]());
    if (int32_t r = ToString(m, record, length, wide.get(), work)) return r;
    const size_t units = text::Length16(wide.get());
    std::unique_ptr<char[]> narrow(new char[units * 3 + 1]());
    if (!text::Utf16ToUtf8(wide.get(), units + 1, narrow.get(), units * 3 + 1))
        return ErrorCode::StringConversionError;
    const size_t n = std::char_traits<char>::length(narrow.get());
    if (n >= size) return ErrorCode::BufferTooSmall;
    std::char_traits<char>::copy(buffer, narrow.get(), n + 1);
    return 0;
}

}  // namespace zyraApi::bytelog

#endif

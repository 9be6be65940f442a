// The log sources of modules 14 and 18 (see iosources.h).
#include "iosources.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "layout.h"
#include "le.h"
#include "machine.h"
#include "result_codes.h"

namespace zyra::engine::logs {

namespace L = layout;

namespace {

// Answer when the union of user-memory stretches covers more than maxBytes masked bytes;
// readAddresses hands it back through refusal.
constexpr int32_t kLengthOutOfRange = 69643;

// Which machine image a Part reads; ImageSource::sample maps each one to the matching Machine
// accessor.
enum class Image : uint8_t { Inputs, Outputs, UserMemory };

// Indexed by the format type 0..9; the name ends each value column, as in "In10_Short".
constexpr const char* kTypeNames[10] = {"Char", "Uchar", "Short", "Ushort", "Int",
                                        "Uint", "Long",  "Ulong", "Float",  "Double"};
// Bytes each type takes in the image, used to keep a value inside it; types 6 and 7 read 4 bytes
// like Int, and types 8 and 9 are the Real columns.
constexpr uint32_t kTypeBytes[10] = {1, 1, 2, 2, 4, 4, 4, 4, 4, 8};

// One format: the image byte where the value starts and its type index into the tables above.
struct Value {
    uint32_t byte, type;
};

// One image's selection: the masked bytes in address order with their masks,
// and the values.
struct Part {
    Image image;
    // Start of every column name of this part.
    const char* prefix;
    // Parallel to masks: masks[j] belongs to bytes[j], and the bytes ascend because setMasks fills
    // them from a std::map.
    std::vector<uint32_t> bytes;
    std::vector<uint8_t> masks;
    // Kept in list order, duplicates included, so each gets its own column and 8-byte slot.
    std::vector<Value> values;
};

// The union of the address stretches at `at` as byte -> mask; false when an
// entry lies outside an image of imageBytes or the union passes maxBytes.
bool readAddresses(const uint8_t* at, uint32_t count, uint64_t imageBytes, size_t maxBytes,
                   std::map<uint32_t, uint8_t>* masks, int32_t* refusal) {
    // Each entry is 12 bytes {i32 byte, i32 bit, i32 size}; the caller has already capped count.
    for (uint32_t i = 0; i < count; ++i, at += L::kEntrySize) {
        int32_t byte = le::getI32(at), bit = le::getI32(at + 4), size = le::getI32(at + 8);
        // Checked in 64 bits so byte * 8 cannot overflow; the stretch must end inside the image,
        // e.g. in 8000 bytes {7999, 7, 1} ends at bit 64000 and passes, while size 2 is refused.
        if (byte < 0 || bit < 0 || bit > 7 || size < 1 ||
            uint64_t(byte) * 8 + uint64_t(bit) + uint64_t(size) > imageBytes * 8) {
            *refusal = rc::kWrongInSize;
            return false;
        }
        const uint64_t first = uint64_t(byte) * 8 + uint64_t(bit);
        const uint64_t last = first + uint64_t(size) - 1;
        // Every byte the stretch touches gets the bits from lo to hi; e.g. {3, 6, 4} covers bits
        // 30..33, so byte 3 gets 0xC0 and byte 4 gets 0x03, and an overlap with an earlier stretch
        // ORs into the same byte.
        for (uint64_t b = first / 8; b <= last / 8; ++b) {
            uint32_t lo = b == first / 8 ? uint32_t(first % 8) : 0;
            uint32_t hi = b == last / 8 ? uint32_t(last % 8) : 7;
            (*masks)[uint32_t(b)] |= static_cast<uint8_t>((0xFFu >> (7 - hi)) & (0xFFu << lo));
            // Checked after each byte is added. For I/O, maxBytes equals the image size and every
            // key lies below it, so only user memory can reach this.
            if (masks->size() > maxBytes) {
                *refusal = kLengthOutOfRange;
                return false;
            }
        }
    }
    return true;
}

// Reads the byte at offset 0 and the type at offset 8, skipping the bit field; type is tested
// before it indexes kTypeBytes.
bool readFormats(const uint8_t* at, uint32_t count, uint64_t imageBytes, std::vector<Value>* out) {
    for (uint32_t i = 0; i < count; ++i, at += L::kEntrySize) {
        int32_t byte = le::getI32(at);
        uint32_t type = le::getU32(at + 8);
        if (byte < 0 || type > 9 || uint64_t(byte) + kTypeBytes[type] > imageBytes) return false;
        out->push_back({uint32_t(byte), type});
    }
    return true;
}

// Iterating the map gives ascending bytes, which sets the address order of the columns.
void setMasks(Part& part, const std::map<uint32_t, uint8_t>& masks) {
    for (const auto& [byte, mask] : masks) {
        part.bytes.push_back(byte);
        part.masks.push_back(mask);
    }
}

// Module 14's data as its two parts (inputs, outputs).
int32_t parseIo(const uint8_t* data, uint32_t size, Part* in, Part* out) {
    // Sizes are exact, so every fixed offset below lies inside data.
    if (size != L::kIoInputSize) return rc::kWrongInSize;
    *in = Part{Image::Inputs, "In", {}, {}, {}};
    *out = Part{Image::Outputs, "Out", {}, {}, {}};
    int32_t refusal = rc::kOk;
    // Each list is read only when its present byte is nonzero; otherwise that part stays empty.
    if (data[L::kIoAddrPresent]) {
        uint32_t inCount = le::getU32(data + L::kIoInAddrCount);
        uint32_t outCount = le::getU32(data + L::kIoOutAddrCount);
        // 256 entries of 12 bytes are 3072 bytes, which is the distance from kIoInAddr to
        // kIoOutAddr, so a list cannot run into the next one.
        if (inCount > L::kIoMaxAddresses || outCount > L::kIoMaxAddresses) return rc::kWrongInSize;
        std::map<uint32_t, uint8_t> inMasks, outMasks;
        // The refusal comes from the first list that fails, and the output list is not read once
        // the input list has failed.
        if (!readAddresses(data + L::kIoInAddr, inCount, L::kIoImageBytes, L::kIoImageBytes,
                           &inMasks, &refusal) ||
            !readAddresses(data + L::kIoOutAddr, outCount, L::kIoImageBytes, L::kIoImageBytes,
                           &outMasks, &refusal))
            return refusal;
        setMasks(*in, inMasks);
        setMasks(*out, outMasks);
    }
    if (data[L::kIoFmtPresent]) {
        uint32_t inCount = le::getU32(data + L::kIoInFmtCount);
        uint32_t outCount = le::getU32(data + L::kIoOutFmtCount);
        // 100 formats of 12 bytes fill the 1200 bytes from kIoInFmt to kIoOutFmt; any bad format
        // is answered as kWrongInSize.
        if (inCount > L::kMaxFormats || outCount > L::kMaxFormats ||
            !readFormats(data + L::kIoInFmt, inCount, L::kIoImageBytes, &in->values) ||
            !readFormats(data + L::kIoOutFmt, outCount, L::kIoImageBytes, &out->values))
            return rc::kWrongInSize;
    }
    return rc::kOk;
}

// Has no present bytes: both counts are always read, and a zero count leaves that list empty.
int32_t parseUserMemory(const uint8_t* data, uint32_t size, Part* part) {
    if (size != L::kUmInputSize) return rc::kWrongInSize;
    *part = Part{Image::UserMemory, "M", {}, {}, {}};
    uint32_t count = le::getU32(data + L::kUmAddrCount);
    uint32_t formats = le::getU32(data + L::kUmFmtCount);
    if (count > L::kUmMaxAddresses || formats > L::kMaxFormats) return rc::kWrongInSize;
    std::map<uint32_t, uint8_t> masks;
    int32_t refusal = rc::kOk;
    // The stretches may lie anywhere in the 2539520-byte image, but only 1500 distinct bytes may
    // be masked; more gives kLengthOutOfRange.
    if (!readAddresses(data + L::kUmAddr, count, L::kUserMemoryBytes, L::kUmMaskBytes, &masks,
                       &refusal))
        return refusal;
    setMasks(*part, masks);
    if (!readFormats(data + L::kUmFmt, formats, L::kUserMemoryBytes, &part->values))
        return rc::kWrongInSize;
    return rc::kOk;
}

// A value of the image as its 8 bytes in the ring: int64 or double.
void readValue(const uint8_t* p, uint32_t type, uint8_t* out) {
    // Integer types end in i, sign- or zero-extended to 64 bits, and Float and Double end in d;
    // out then gets the native bytes of that int64 or double.
    int64_t i = 0;
    double d = 0;
    switch (type) {
        case 0: i = static_cast<int8_t>(p[0]); break;
        case 1: i = p[0]; break;
        case 2: i = static_cast<int16_t>(le::getU16(p)); break;
        case 3: i = le::getU16(p); break;
        case 4:
        case 6: i = le::getI32(p); break;
        case 5:
        case 7: i = le::getU32(p); break;
        case 8: {
            uint32_t bits = le::getU32(p);
            float f;
            std::memcpy(&f, &bits, 4);
            // Widening a float to double is exact, so the ring holds the same value.
            d = f;
            std::memcpy(out, &d, 8);
            return;
        }
        default: d = le::getF64(p); std::memcpy(out, &d, 8); return;
    }
    std::memcpy(out, &i, 8);
}

class ImageSource final : public Source {
public:
    // Builds the columns in the order sample writes its bytes: for each part first the masked
    // bits, then the values.
    ImageSource(uint32_t moduleId, std::vector<Part> parts)
        : moduleId_(moduleId), parts_(std::move(parts)) {
        // One column per set mask bit, from bit 0 up; e.g. mask 0xC0 at input byte 3 gives "In3.6"
        // and "In3.7".
        for (const Part& p : parts_) {
            for (size_t j = 0; j < p.bytes.size(); ++j)
                for (uint32_t k = 0; k < 8; ++k)
                    if ((p.masks[j] >> k) & 1)
                        columns_.push_back({std::string(p.prefix) + std::to_string(p.bytes[j]) +
                                                "." + std::to_string(k),
                                            ColumnKind::Integer});
            for (const Value& v : p.values)
                columns_.push_back({std::string(p.prefix) + std::to_string(v.byte) + "_" +
                                        kTypeNames[v.type],
                                    v.type >= 8 ? ColumnKind::Real : ColumnKind::Integer});
            // One byte per masked byte and 8 per value, e.g. two masked bytes and one format give
            // 10 sample bytes for the part.
            bytes_ += static_cast<uint32_t>(p.bytes.size() + 8 * p.values.size());
        }
    }

    uint32_t moduleId() const override { return moduleId_; }
    const std::vector<Column>& columns() const override { return columns_; }
    uint32_t sampleBytes() const override { return bytes_; }

    void sample(const SampleContext& context, uint8_t* out) const override {
        for (const Part& p : parts_) {
            const uint8_t* image = p.image == Image::Inputs    ? context.machine.inputs()
                                   : p.image == Image::Outputs ? context.machine.outputs()
                                                               : context.machine.userMemory();
            // The whole byte is copied, unmasked bits included; format reads only the masked ones.
            for (uint32_t byte : p.bytes) *out++ = image[byte];
            for (const Value& v : p.values) {
                readValue(image + v.byte, v.type, out);
                out += 8;
            }
        }
    }

    // Walks the sample in the same order and with the same widths as sample wrote it, putting the
    // delimiter before every field.
    void format(const uint8_t* sample, const RowFormat& format, std::string& out) const override {
        for (const Part& p : parts_) {
            // sample moves one byte per masked byte, however many of its bits are columns.
            for (size_t j = 0; j < p.bytes.size(); ++j, ++sample)
                for (uint32_t k = 0; k < 8; ++k)
                    if ((p.masks[j] >> k) & 1) {
                        out += format.delimiter;
                        out += ((*sample >> k) & 1) ? '1' : '0';
                    }
            for (const Value& v : p.values) {
                // Float and Double (types 8 and 9) are written as Real; all other types are
                // written as Integer.
                appendValue(v.type >= 8 ? ColumnKind::Real : ColumnKind::Integer, sample, format,
                            out);
                sample += 8;
            }
        }
    }

private:
    uint32_t moduleId_;
    // Parts in the order they were given; each part's image, bytes and values drive all three of
    // columns_, sample and format.
    std::vector<Part> parts_;
    std::vector<Column> columns_;
    // Sum over the parts of the sample bytes each one takes, as counted in the constructor.
    uint32_t bytes_ = 0;
};

}  // namespace

// On a refusal the parse code is returned and *source is not set.
int32_t makeIoSource(const uint8_t* data, uint32_t size, std::unique_ptr<Source>* source) {
    Part in, out;
    if (int32_t result = parseIo(data, size, &in, &out)) return result;
    std::vector<Part> parts;
    // Inputs before outputs, which makes the column order input bits, input values, output bits,
    // output values.
    parts.push_back(std::move(in));
    parts.push_back(std::move(out));
    *source = std::make_unique<ImageSource>(14, std::move(parts));
    return rc::kOk;
}

int32_t makeUserMemorySource(const uint8_t* data, uint32_t size, std::unique_ptr<Source>* source) {
    Part part;
    if (int32_t result = parseUserMemory(data, size, &part)) return result;
    std::vector<Part> parts;
    parts.push_back(std::move(part));
    *source = std::make_unique<ImageSource>(18, std::move(parts));
    return rc::kOk;
}

// Parses again; if the data does not parse, it is left as it is.
void completeIoInput(uint8_t* data) {
    Part in, out;
    if (parseIo(data, L::kIoInputSize, &in, &out) != rc::kOk) return;
    // Clears both 8000-byte mask arrays at once, so a list that is absent, or one without
    // addresses, leaves its masks all zero.
    std::memset(data + L::kIoInMask, 0, 2 * L::kIoImageBytes);
    for (size_t j = 0; j < in.bytes.size(); ++j) data[L::kIoInMask + in.bytes[j]] = in.masks[j];
    for (size_t j = 0; j < out.bytes.size(); ++j) data[L::kIoOutMask + out.bytes[j]] = out.masks[j];
}

void completeUserMemoryInput(uint8_t* data) {
    Part part;
    if (parseUserMemory(data, L::kUmInputSize, &part) != rc::kOk) return;
    std::memset(data, 0, L::kUmAddrCount);  // length, byte list and mask
    // At most 1500 entries, since the parse refuses more, so the list ends at 4 + 4 * 1500 = 6004,
    // where the mask area begins.
    le::putU32(data + L::kUmMaskLength, static_cast<uint32_t>(part.bytes.size()));
    for (size_t j = 0; j < part.bytes.size(); ++j) {
        le::putU32(data + L::kUmBytes + 4 * j, part.bytes[j]);
        data[L::kUmMask + j] = part.masks[j];
    }
}

}  // namespace zyra::engine::logs

/*
 * Little-endian record access.
 *
 * Records that cross the transport are byte arrays with a documented layout;
 * they are read and written field by field with these helpers, never by
 * copying packed structs. Reader and Writer are bounds-checked: an access past
 * the end touches nothing, yields 0 and marks the object failed.
 */
#ifndef ZYRA_PLATFORM_COMMON_LE_H
#define ZYRA_PLATFORM_COMMON_LE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zyra::le {

// Writes are little-endian: the least significant byte goes to the lowest address, so putU16 of
// 0x1234 stores 0x34 then 0x12.
inline void putU8(uint8_t* p, uint8_t v) { p[0] = v; }
inline void putU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
// Byte i takes bits 8i..8i+7, so 0x12345678 is stored as 78 56 34 12; the same loop serves for 64
// bits with eight bytes.
inline void putU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void putU64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void putI32(uint8_t* p, int32_t v) { putU32(p, static_cast<uint32_t>(v)); }
inline void putI64(uint8_t* p, int64_t v) { putU64(p, static_cast<uint64_t>(v)); }
// memcpy takes the raw 64-bit pattern of the double without breaking aliasing rules; it is then
// stored byte by byte like an integer.
inline void putF64(uint8_t* p, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    putU64(p, bits);
}

inline uint8_t getU8(const uint8_t* p) { return p[0]; }
inline uint16_t getU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (static_cast<uint16_t>(p[1]) << 8));
}
// The loop starts at the highest byte and shifts it up as lower ones come in, so bytes 78 56 34 12
// read back as 0x12345678.
inline uint32_t getU32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
inline uint64_t getU64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
// The signed getters reinterpret the unsigned bits, so bytes FF FF FF FF read as -1.
inline int32_t getI32(const uint8_t* p) { return static_cast<int32_t>(getU32(p)); }
inline int64_t getI64(const uint8_t* p) { return static_cast<int64_t>(getU64(p)); }
inline double getF64(const uint8_t* p) {
    uint64_t bits = getU64(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

/* Sequential reader over size bytes at data. */
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // take advances the position first, so the value is read from the n bytes just passed (pos_ -
    // n); when take fails nothing is read and 0 is returned.
    uint8_t u8() { return take(1) ? getU8(data_ + pos_ - 1) : 0; }
    uint16_t u16() { return take(2) ? getU16(data_ + pos_ - 2) : 0; }
    uint32_t u32() { return take(4) ? getU32(data_ + pos_ - 4) : 0; }
    uint64_t u64() { return take(8) ? getU64(data_ + pos_ - 8) : 0; }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    int64_t i64() { return static_cast<int64_t>(u64()); }
    double f64() { return take(8) ? getF64(data_ + pos_ - 8) : 0.0; }
    /* Copies n bytes into dst (zero-filled when they are not there). */
    void bytes(void* dst, size_t n) {
        // A failed copy zero-fills dst, so the caller never sees stale bytes; n == 0 never calls
        // memcpy or memset.
        if (take(n)) {
            if (n) std::memcpy(dst, data_ + pos_ - n, n);
        } else if (n) {
            std::memset(dst, 0, n);
        }
    }
    // Skipping past the end fails the reader just as a read would.
    void skip(size_t n) { take(n); }
    /* Moves to an absolute offset [bytes]; past the end fails. */
    void seek(size_t offset) {
        // Seeking to exactly size_ is allowed and leaves nothing to read; seeking never clears an
        // earlier failure.
        if (offset > size_) {
            failed_ = true;
            pos_ = size_;
        } else {
            pos_ = offset;
        }
    }

    bool ok() const { return !failed_; }
    size_t offset() const { return pos_; }
    // pos_ never exceeds size_, so this subtraction cannot wrap.
    size_t remaining() const { return size_ - pos_; }

private:
    // n is compared with the room left rather than pos_ + n with size_, so a huge n cannot
    // overflow; with size 10 at pos 8, take(4) fails because 4 > 2 and pos stays 8. Failure is
    // sticky: every later take fails too.
    bool take(size_t n) {
        if (failed_ || n > size_ - pos_) {
            failed_ = true;
            return false;
        }
        pos_ += n;
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool failed_ = false;
};

/* Sequential writer into size bytes at data. */
class Writer {
public:
    Writer(uint8_t* data, size_t size) : data_(data), size_(size) {}

    void u8(uint8_t v) {
        if (uint8_t* p = take(1)) putU8(p, v);
    }
    void u16(uint16_t v) {
        if (uint8_t* p = take(2)) putU16(p, v);
    }
    void u32(uint32_t v) {
        if (uint8_t* p = take(4)) putU32(p, v);
    }
    void u64(uint64_t v) {
        if (uint8_t* p = take(8)) putU64(p, v);
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
    void f64(double v) {
        if (uint8_t* p = take(8)) putF64(p, v);
    }
    // A zero-length write succeeds without touching src.
    void bytes(const void* src, size_t n) {
        if (uint8_t* p = take(n)) {
            if (n) std::memcpy(p, src, n);
        }
    }
    void seek(size_t offset) {
        if (offset > size_) {
            failed_ = true;
            pos_ = size_;
        } else {
            pos_ = offset;
        }
    }

    bool ok() const { return !failed_; }
    size_t offset() const { return pos_; }

private:
    // Returns the start of the n-byte slot it just reserved, or null with the same sticky failure
    // rule as the reader.
    uint8_t* take(size_t n) {
        if (failed_ || n > size_ - pos_) {
            failed_ = true;
            return nullptr;
        }
        pos_ += n;
        return data_ + pos_ - n;
    }

    uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool failed_ = false;
};

}  // namespace zyra::le

#endif

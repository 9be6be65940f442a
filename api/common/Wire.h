// Little-endian wire records at fixed offsets.
//
// Every command record is built into a zero-filled heap buffer with put<T>()
// at its documented offset, and every answer is read with get<T>(), which
// never reads outside the record (an offset past the end reads as zero).
#ifndef ZYRA_API_COMMON_WIRE_H
#define ZYRA_API_COMMON_WIRE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace zyraApi::wire {

// On a little-endian host a scalar is its own wire form: it is stored and
// loaded as one (unaligned) access; elsewhere byte by byte.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
inline constexpr bool kHostIsLittleEndian = true;
#else
inline constexpr bool kHostIsLittleEndian = false;
#endif

template <typename T>
inline void StoreLE(uint8_t* p, T value) {
    static_assert(std::is_arithmetic_v<T>, "scalar types only");
    if constexpr (std::is_floating_point_v<T>) {
        using U = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
        U bits;
        std::memcpy(&bits, &value, sizeof bits);
        StoreLE<U>(p, bits);
    } else if constexpr (kHostIsLittleEndian) {
        std::memcpy(p, &value, sizeof value);  // one unaligned store
    } else {
        using U = std::make_unsigned_t<T>;
        U u = static_cast<U>(value);
        for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
    }
}

template <typename T>
inline T LoadLE(const uint8_t* p) {
    static_assert(std::is_arithmetic_v<T>, "scalar types only");
    if constexpr (std::is_floating_point_v<T>) {
        using U = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
        U bits = LoadLE<U>(p);
        T value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    } else if constexpr (kHostIsLittleEndian) {
        T value;
        std::memcpy(&value, p, sizeof value);  // one unaligned load
        return value;
    } else {
        using U = std::make_unsigned_t<T>;
        U u = 0;
        for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
        return static_cast<T>(u);
    }
}

// A zero-filled record of a fixed size.
class Record {
public:
    explicit Record(size_t size) : bytes_(size, 0) {}

    template <typename T>
    void put(size_t offset, T value) {
        if (offset <= bytes_.size() && sizeof(T) <= bytes_.size() - offset)
            StoreLE<T>(bytes_.data() + offset, value);
    }
    template <typename T>
    T get(size_t offset) const {
        if (offset <= bytes_.size() && sizeof(T) <= bytes_.size() - offset)
            return LoadLE<T>(bytes_.data() + offset);
        return T{};
    }
    // UTF-16 text of at most chars units at offset, zero-terminated within them.
    void putText16(size_t offset, const char16_t* text, size_t chars);
    // Copies at most chars units of UTF-16 text at offset (stops at a zero).
    size_t getText16(size_t offset, size_t chars, char16_t* out, size_t outChars) const;

    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }
    uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }

private:
    std::vector<uint8_t> bytes_;
};

inline void Record::putText16(size_t offset, const char16_t* text, size_t chars) {
    for (size_t i = 0; i < chars && text[i] != 0; ++i)
        put<uint16_t>(offset + 2 * i, static_cast<uint16_t>(text[i]));
}

inline size_t Record::getText16(size_t offset, size_t chars, char16_t* out,
                                size_t outChars) const {
    size_t n = 0;
    while (n < chars && n + 1 < outChars) {
        if (offset + 2 * n + 2 > bytes_.size()) break;
        char16_t c = static_cast<char16_t>(get<uint16_t>(offset + 2 * n));
        if (c == 0) break;
        out[n++] = c;
    }
    if (outChars > 0) out[n] = 0;
    return n;
}

// A read-only view of N bytes that the engine publishes (a status image, a
// region). Offsets are template arguments, so a read outside the N bytes does
// not compile; blocks are taken by index and an index past the last block
// reads as zeros.
template <size_t N>
class FixedView {
public:
    explicit FixedView(const uint8_t* bytes) : bytes_(bytes) {}

    template <typename T, size_t Offset>
    T get() const {
        static_assert(Offset + sizeof(T) <= N, "read outside the view");
        return LoadLE<T>(bytes_ + Offset);
    }
    // A value at an offset known only at run time; outside the view it reads 0.
    template <typename T>
    T at(size_t offset) const {
        if (offset <= N && sizeof(T) <= N - offset) return LoadLE<T>(bytes_ + offset);
        return T{};
    }
    // A one-byte flag: true exactly when the byte is not zero.
    template <size_t Offset>
    bool flag() const {
        return get<uint8_t, Offset>() != 0;
    }
    // Block `index` of Count blocks of M bytes that start at First.
    template <size_t M, size_t First, size_t Count>
    FixedView<M> block(size_t index) const {
        static_assert(First + M * Count <= N, "blocks outside the view");
        static const uint8_t kZeros[M] = {};
        return FixedView<M>(index < Count ? bytes_ + First + M * index : kZeros);
    }

private:
    const uint8_t* bytes_;
};

}  // namespace zyraApi::wire

#endif

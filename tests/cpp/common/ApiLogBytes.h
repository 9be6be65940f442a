// API-log records for tests, written byte by byte from the record layout:
// command id u16 at 0, version 3.6.0 at 3..5, module at 6, kind at 7
// (1: response), result i32 at 8, payload length u32 at 12, then the payload.
#ifndef ZYRA_TESTS_CPP_APILOGBYTES_H
#define ZYRA_TESTS_CPP_APILOGBYTES_H

#include <cstdint>
#include <vector>

namespace apilog_bytes {

using Bytes = std::vector<uint8_t>;

inline void PutLE32(Bytes& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline Bytes Record(uint8_t module, uint16_t id, bool response, int32_t result,
                    const Bytes& payload) {
    Bytes record(32, 0);
    record[0] = static_cast<uint8_t>(id & 0xFF);
    record[1] = static_cast<uint8_t>(id >> 8);
    record[3] = 3;
    record[4] = 6;
    record[5] = 0;
    record[6] = module;
    record[7] = response ? 1 : 0;
    PutLE32(record, 8, static_cast<uint32_t>(result));
    PutLE32(record, 12, static_cast<uint32_t>(payload.size()));
    record.insert(record.end(), payload.begin(), payload.end());
    return record;
}

}  // namespace apilog_bytes

#endif

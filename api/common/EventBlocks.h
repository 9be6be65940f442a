// The steps every event input/output class takes around its data block.
#ifndef ZYRA_API_COMMON_EVENTBLOCKS_H
#define ZYRA_API_COMMON_EVENTBLOCKS_H

#include <cstdint>
#include <cstring>

#include "zyraApi/CommonEnums.h"

namespace zyraApi::eventblocks {

// Before a getter writes its block: the checks (1556 null, 1555 a buffer
// smaller than the block, a negative size counting as smaller), then
// *dataSize 0 and the whole buffer zeroed. 0 when the block may be written.
inline int32_t Begin(uint8_t* buff, int32_t buffSize, int32_t* dataSize, int32_t blockSize) {
    if (!buff) return ErrorCode::ArgumentIsNull;
    if (buffSize < blockSize) return ErrorCode::ArgumentOutOfRange;
    if (dataSize) *dataSize = 0;
    std::memset(buff, 0, static_cast<size_t>(buffSize));
    return 0;
}

// Before a setter reads a block: 1556 null, 1555 any size but the block's.
inline int32_t CheckBlock(const uint8_t* data, int32_t dataSize, int32_t blockSize) {
    if (!data) return ErrorCode::ArgumentIsNull;
    return dataSize == blockSize ? 0 : ErrorCode::ArgumentOutOfRange;
}

}  // namespace zyraApi::eventblocks

#endif

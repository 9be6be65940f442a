/*
 * Module 18: offsets of its records and its region (little-endian, packed).
 */
#ifndef ZYRA_PLATFORM_ENGINE_USERMEMORY_LAYOUT_H
#define ZYRA_PLATFORM_ENGINE_USERMEMORY_LAYOUT_H

#include <cstdint>

namespace zyra::engine::usermemory::layout {

constexpr const char* kRegionName = "ZYRA_USER_MEMORY_SHARED_MEMORY";
constexpr uint32_t kMemoryBytes = 2539520;
// What one command moves at most, and what a multi-bit write spans at most.
constexpr uint32_t kMaxTransferBytes = 253952;
constexpr uint32_t kMaxBitsSpan = 126976;

// Data record of the bit and byte commands: u32 address, u32 bit, u32 size, then data.
constexpr uint32_t kDataAddr = 0;
constexpr uint32_t kDataBit = 4;
constexpr uint32_t kDataSize = 8;
constexpr uint32_t kDataBytes = 12;
// Analog record: u32 address, then the value (1, 2 or 4 bytes).
constexpr uint32_t kAnalogAddr = 0;
constexpr uint32_t kAnalogValue = 4;

constexpr uint32_t kVersionAnswerSize = 16;

}  // namespace zyra::engine::usermemory::layout

#endif

/*
 * Module 14: offsets of its records and regions (little-endian, packed).
 */
#ifndef ZYRA_PLATFORM_ENGINE_IO_LAYOUT_H
#define ZYRA_PLATFORM_ENGINE_IO_LAYOUT_H

#include <cstdint>

namespace zyra::engine::io::layout {

// The image: 8000 input bytes, then 8000 output bytes.
constexpr uint32_t kImageBytes = 8000;
constexpr const char* kIoRegionName = "ZYRAEngineIoShm";
constexpr uint32_t kIoRegionSize = 2 * kImageBytes;
constexpr uint32_t kOutputsOffset = kImageBytes;
// The output bit mask: one mask byte per output byte, then the mode byte.
constexpr const char* kMaskRegionName = "ZYRA_IO_Bitmask";
constexpr uint32_t kMaskRegionSize = kImageBytes + 1;
constexpr uint32_t kMaskModeOffset = kImageBytes;

// Data record of the digital commands: u16 address, u16 bit, u16 size, then data.
constexpr uint32_t kDataAddr = 0;
constexpr uint32_t kDataBit = 2;
constexpr uint32_t kDataSize = 4;
constexpr uint32_t kDataBytes = 6;  // the header; data follow
// Analog record: u32 address, then the value (1, 2 or 4 bytes).
constexpr uint32_t kAnalogAddr = 0;
constexpr uint32_t kAnalogValue = 4;

constexpr uint32_t kVersionAnswerSize = 16;

// Test hook 200: u32 address, u32 size, then size input bytes.
constexpr uint32_t kHookAddr = 0;
constexpr uint32_t kHookSize = 4;
constexpr uint32_t kHookBytes = 8;

}  // namespace zyra::engine::io::layout

#endif

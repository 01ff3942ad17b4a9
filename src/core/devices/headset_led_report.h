#pragma once
// The headset's LED output reports: twelve 17-byte reports (report ID 0xFF) carry the red, green
// and blue channel of its 13 LEDs, each to both LED banks (0x22 and 0x44):
//   0      0xFF
//   1      bank 0x22 or 0x44
//   2      0xAA red / 0xAB green / 0xAC blue of LEDs 0-6,
//          0xAD red / 0xAE green / 0xAF blue of LEDs 7-12
//   3      0
//   4-10   LEDs 0-6; for LEDs 7-12 bytes 4-9, byte 10 keeping the preceding report's value
//   11-16  0
// Order: 22 AA, 22 AD, 44 AA, 44 AD, 22 AB, 22 AE, 44 AB, 44 AE, 22 AC, 22 AF, 44 AC, 44 AF.
// Channel value of an LED = (colour x brightness) >> 8, at most 247.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zr::devices {

inline constexpr uint8_t kHeadsetLedReportId = 0xFF;
inline constexpr std::size_t kHeadsetLedReportSize = 17;
inline constexpr std::size_t kHeadsetLedReportCount = 12;
inline constexpr std::size_t kHeadsetLedCount = 13;
inline constexpr uint8_t kHeadsetChannelLimit = 247;

using HeadsetLedReport = std::array<uint8_t, kHeadsetLedReportSize>;
using HeadsetLedFrame = std::array<HeadsetLedReport, kHeadsetLedReportCount>;

uint8_t headsetChannelValue(uint8_t channel, uint8_t brightness);

// Builds the twelve reports from LED colour words (red bits 0-7, green 8-15, blue 16-23,
// brightness 24-31); LEDs beyond the span are dark. Allocation-free.
void buildHeadsetLedFrame(std::span<const uint32_t> colours, HeadsetLedFrame& frame);

}  // namespace zr::devices

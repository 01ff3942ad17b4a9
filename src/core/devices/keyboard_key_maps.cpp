/*
 * Turns the keyboard's key table into position maps and places lights in the per-key light map.
 * buildKeyMaps searches the table for each position's default code from defaultKeyCodes to fill
 * keyMap, then derives lightMap from it. lightMapPosition moves certain light positions to another
 * bit through kRemaps. buildLightMapBytes in the header uses that bit number.
 */
#include "core/devices/keyboard_key_maps.h"

#include <algorithm>

namespace zr::devices::keyboard {
namespace {

// An ordinary key's code: type 0x20, no modifier bits, then the usage byte.
constexpr KeyCode key(std::uint8_t usage) {
  return {0x20, 0x00, usage};
}
// A modifier key's code: type 0x20 with its modifier bits in the second byte and no usage.
constexpr KeyCode modifierKey(std::uint8_t bits) {
  return {0x20, bits, 0x00};
}

// Light positions that take another bit in the per-key light map: [first, last] -> first + shift
// (or to a fixed target when shift is 0).
struct Remap {
  std::size_t first;
  std::size_t last;
  std::size_t target;  // target of `first`; the range keeps its order
};
// Ranges are searched in order and the first one containing a position wins. A position in no
// range keeps its own number.
constexpr std::array<Remap, 15> kRemaps = {{
    {13, 13, 14},
    {14, 14, 15},
    {15, 15, 16},
    {62, 62, 75},
    {75, 75, 76},
    {76, 78, 80},
    {85, 94, 86},
    {95, 95, 97},
    {96, 99, 100},
    {102, 102, 85},
    {108, 108, 109},
    {109, 112, 111},
    {113, 117, 121},
    {118, 118, 104},
    {119, 119, 62},
}};

}  // namespace

// Indexed by key position 0-125. Positions 18, 19, 20 and 104 share the code {0x20, 0x00, 0x00},
// so all four resolve to the same slot if the keyboard has that code.
const std::array<KeyCode, kKeyPositions>& defaultKeyCodes() {
  static constexpr std::array<KeyCode, kKeyPositions> kCodes = {{
      key(0x29),          key(0x3A),          key(0x3B),          key(0x3C),           // 0-3
      key(0x3D),          key(0x3E),          key(0x3F),          key(0x40),           // 4-7
      key(0x41),          key(0x42),          key(0x43),          key(0x44),           // 8-11
      key(0x45),          key(0x46),          key(0x47),          key(0x48),           // 12-15
      {0xA0, 0x1B, 0x00}, {0xA0, 0x24, 0x00}, key(0x00),          key(0x00),           // 16-19
      key(0x00),          key(0x35),          key(0x1E),          key(0x1F),           // 20-23
      key(0x20),          key(0x21),          key(0x22),          key(0x23),           // 24-27
      key(0x24),          key(0x25),          key(0x26),          key(0x27),           // 28-31
      key(0x2D),          key(0x2E),          key(0x2A),          key(0x49),           // 32-35
      key(0x4A),          key(0x4B),          key(0x53),          key(0x54),           // 36-39
      key(0x55),          key(0x56),          key(0x2B),          key(0x14),           // 40-43
      key(0x1A),          key(0x08),          key(0x15),          key(0x17),           // 44-47
      key(0x1C),          key(0x18),          key(0x0C),          key(0x12),           // 48-51
      key(0x13),          key(0x2F),          key(0x30),          key(0x31),           // 52-55
      key(0x4C),          key(0x4D),          key(0x4E),          key(0x5F),           // 56-59
      key(0x60),          key(0x61),          key(0x32),          key(0x39),           // 60-63
      key(0x04),          key(0x16),          key(0x07),          key(0x09),           // 64-67
      key(0x0A),          key(0x0B),          key(0x0D),          key(0x0E),           // 68-71
      key(0x0F),          key(0x33),          key(0x34),          key(0x28),           // 72-75
      key(0x5C),          key(0x5D),          key(0x5E),          key(0x8A),           // 76-79
      key(0x8B),          key(0x90),          key(0x91),          key(0x88),           // 80-83
      modifierKey(0x02),  key(0x1D),          key(0x1B),          key(0x06),           // 84-87
      key(0x19),          key(0x05),          key(0x11),          key(0x10),           // 88-91
      key(0x36),          key(0x37),          key(0x38),          modifierKey(0x20),   // 92-95
      key(0x52),          key(0x59),          key(0x5A),          key(0x5B),           // 96-99
      key(0x87),          key(0x89),          key(0x64),          key(0x85),           // 100-103
      key(0x00),          modifierKey(0x01),  modifierKey(0x08),  modifierKey(0x04),   // 104-107
      key(0x2C),          modifierKey(0x40),  {0xA0, 0x01, 0x00}, key(0x65),           // 108-111
      modifierKey(0x10),  key(0x50),          key(0x51),          key(0x4F),           // 112-115
      key(0x62),          key(0x63),          key(0x58),          key(0x57),           // 116-119
      {0xD0, 0xA2, 0x01}, {0xD0, 0xA2, 0x02}, {0xD0, 0xA2, 0x03}, {0xD0, 0xA2, 0x04},  // 120-123
      {0xD0, 0xA2, 0x05}, modifierKey(0x80),                                           // 124-125
  }};
  return kCodes;
}

KeyMaps buildKeyMaps(std::span<const std::uint8_t> keyTable, std::size_t slotCount) {
  KeyMaps maps;  // cleared whole: nothing of an earlier device survives
  // The guard keeps the 3 * k reads inside the span. Too many slots, or a table too short for
  // them, leaves every position at kNoSlot.
  if (slotCount > kMaxKeySlots || slotCount * 3 > keyTable.size()) {
    return maps;
  }
  const auto& codes = defaultKeyCodes();
  // The lowest slot holding a position's default code wins. A position whose code is absent stays
  // kNoSlot. The search costs up to 126 × slotCount comparisons.
  for (std::size_t p = 0; p < kKeyPositions; ++p) {
    for (std::size_t k = 0; k < slotCount; ++k) {
      if (std::equal(codes[p].begin(), codes[p].end(), keyTable.begin() + 3 * k)) {
        maps.keyMap[p] = static_cast<std::int16_t>(k);
        break;
      }
    }
  }
  // Right shift is the keyboard's slot 82 wherever else its code also appears, provided the
  // keyboard has that slot.
  if (maps.keyMap[kRightShiftPosition] != kNoSlot &&
      static_cast<std::size_t>(kRightShiftSlot) < slotCount) {
    // This overrides the first-match slot, but only when the right shift code was found somewhere
    // at all.
    maps.keyMap[kRightShiftPosition] = kRightShiftSlot;
  }
  // Only positions below the slot count get a light. For example, with 100 slots, positions
  // 100-125 keep kNoSlot in lightMap even if they have a key slot.
  const std::size_t lights = std::min(slotCount, kKeyPositions);
  for (std::size_t i = 0; i < lights; ++i) {
    // A position mapped to slot 71 stays without a light.
    if (maps.keyMap[i] != kNoSlot && maps.keyMap[i] != kUnlitSlot) {
      maps.lightMap[i] = maps.keyMap[i];
    }
  }
  return maps;
}

// Worked example: position 110 falls in {109, 112, 111} and becomes 111 + (110 - 109) = 112. In
// the light map that is bit 112 / 21 = 5 of byte 112 % 21 = 7. Position 13 becomes 14, and 50
// stays 50.
std::size_t lightMapPosition(std::size_t lightPosition) {
  for (const Remap& r : kRemaps) {
    if (lightPosition >= r.first && lightPosition <= r.last) {
      return r.target + (lightPosition - r.first);
    }
  }
  return lightPosition;
}

}  // namespace zr::devices::keyboard

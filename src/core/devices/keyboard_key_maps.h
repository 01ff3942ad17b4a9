#pragma once
// Keyboard facts and the maps between the page's key positions and the keyboard's hardware
// key slots.
//
// The page numbers the keyboard's keys 0-125; the keyboard stores one 3-byte code per hardware
// slot in its own order. The slot of a position is found by looking its default code up in the
// key table read from the keyboard. The light map says which slot lights each light position.
//
// Slot numbers are kept as int16_t with kNoSlot (-1) for "none", so the marker can never equal
// a real slot whatever the keyboard reports.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zr::devices::keyboard {

inline constexpr std::size_t kKeyPositions = 126;
inline constexpr std::size_t kTableBytes = 512;               // key table and frame buffers
inline constexpr std::size_t kMaxKeySlots = kTableBytes / 3;  // 170 slots fit 512 bytes
inline constexpr std::int16_t kNoSlot = -1;

// Right shift: its code may sit at several slots; the keyboard's own right shift is slot 82.
inline constexpr std::size_t kRightShiftPosition = 95;
inline constexpr std::int16_t kRightShiftSlot = 82;
// A slot that never carries a light of its own.
inline constexpr std::int16_t kUnlitSlot = 71;

// Per-key light map of the custom lighting mode: 21 bytes, bit b of byte r for position
// q = 21 * b + r.
inline constexpr std::size_t kLightMapBytes = 21;
inline constexpr std::size_t kLightMapPositions = kLightMapBytes * 8;
// Bytes set whole once the page's bright-colour button was used.
inline constexpr std::size_t kLightMapBrightByteA = 16;
inline constexpr std::size_t kLightMapBrightByteB = 17;

using KeyCode = std::array<std::uint8_t, 3>;  // type, p1, p2
using SlotMap = std::array<std::int16_t, kKeyPositions>;

// The default code of each key position (type, modifier bits, usage for ordinary keys).
const std::array<KeyCode, kKeyPositions>& defaultKeyCodes();

struct KeyMaps {
  SlotMap keyMap;    // key position -> slot
  SlotMap lightMap;  // light position -> slot
  KeyMaps() { clear(); }
  void clear() {
    keyMap.fill(kNoSlot);
    lightMap.fill(kNoSlot);
  }
};

// Builds both maps from a key table of slotCount slots (3 bytes each). A slotCount above
// kMaxKeySlots or beyond the table's size yields empty maps.
KeyMaps buildKeyMaps(std::span<const std::uint8_t> keyTable, std::size_t slotCount);

// The bit position a light position takes in the per-key light map.
std::size_t lightMapPosition(std::size_t lightPosition);

// The 21-byte per-key light map: every light position that has a slot and is lit (lit(i)
// true) sets its bit. brightBytes sets bytes 16 and 17 whole.
template <typename Lit>
std::array<std::uint8_t, kLightMapBytes> buildLightMapBytes(const SlotMap& lightMap, Lit&& lit,
                                                            bool brightBytes) {
  std::array<std::uint8_t, kLightMapBytes> bytes{};
  for (std::size_t i = 0; i < lightMap.size(); ++i) {
    if (lightMap[i] == kNoSlot || !lit(i)) {
      continue;
    }
    const std::size_t q = lightMapPosition(i);
    if (q < kLightMapPositions) {
      bytes[q % kLightMapBytes] |= static_cast<std::uint8_t>(1U << (q / kLightMapBytes));
    }
  }
  if (brightBytes) {
    bytes[kLightMapBrightByteA] = 0xFF;
    bytes[kLightMapBrightByteB] = 0xFF;
  }
  return bytes;
}

}  // namespace zr::devices::keyboard

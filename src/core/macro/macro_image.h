#pragma once
// The image of all macros (or all fire-key sequences) that a device model downloads.
//
//   offset 0   AA 55               signature 0x55AA, little-endian
//          2   total length        16 bits, little-endian
//          4   sequence count n    16 bits, little-endian
//          6   10 zero bytes
//         16   n block offsets     16 bits each, from the start of the image
//       then   one block per sequence: event count (16 bits), 2 zero bytes, 4 bytes per event
//
// Length = 16 + 2n + sum(4 + 4 * events). A device with a macro memory of C bytes takes an
// image of at most C bytes; a larger one is refused with the number of events too many plus
// one, ((length - C) / 4) + 1, the count the page reports. Every image is refused above
// 0xFFFF bytes, since its length and offsets are 16-bit fields.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/macro/macro_event.h"

namespace zr::macro {

inline constexpr std::size_t kMacroImageHeaderBytes = 16;
inline constexpr std::size_t kMacroImageMaxBytes = 0xFFFF;
inline constexpr std::uint16_t kMacroImageSignature = 0x55AA;

using MacroSequence = std::vector<MacroEventRecord>;

enum class MacroImageStatus {
  Ok,
  ExceedsCapacity,  // longer than the device's macro memory; excessEvents says by how much
  TooLong,          // longer than 0xFFFF bytes: cannot be described by the header
};

struct MacroImage {
  MacroImageStatus status = MacroImageStatus::Ok;
  std::size_t length = 0;           // the computed total length, also when refused
  std::size_t excessEvents = 0;     // for ExceedsCapacity: events too many plus one
  std::vector<std::uint8_t> bytes;  // the image when Ok, else empty

  bool ok() const { return status == MacroImageStatus::Ok; }
};

// Length of an image holding sequences with these event counts.
std::size_t macroImageLength(std::span<const std::size_t> eventCounts);

// Capacity check alone: 0 when length fits capacity, else ((length - capacity) / 4) + 1.
std::size_t macroImageExcess(std::size_t length, std::size_t capacity);

// Builds the image; capacity is the device's macro memory in bytes (none for fire keys).
MacroImage buildMacroImage(std::span<const MacroSequence> sequences,
                           std::optional<std::size_t> capacity = std::nullopt);

}  // namespace zr::macro

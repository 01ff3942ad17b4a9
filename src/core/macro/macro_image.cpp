/*
 * Computes the length of a macro image and lays out its bytes: header, offset table, then one
 * block per sequence. buildMacroImage first derives the length with macroImageLength, refuses it
 * by capacity or by the 16-bit limit, and only then fills a zeroed buffer.
 */
#include "core/macro/macro_image.h"

namespace zr::macro {
namespace {

void put16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
}

}  // namespace

// Example: two sequences of 3 and 0 events give 16 + 4 + (4 + 12) + (4 + 0) = 40.
std::size_t macroImageLength(std::span<const std::size_t> eventCounts) {
  std::size_t length = kMacroImageHeaderBytes + 2 * eventCounts.size();
  for (const std::size_t events : eventCounts) {
    length += 4 + 4 * events;
  }
  return length;
}

// Example: length 40 and capacity 30 give 10 / 4 + 1 = 3.
std::size_t macroImageExcess(std::size_t length, std::size_t capacity) {
  return length <= capacity ? 0 : (length - capacity) / 4 + 1;
}

MacroImage buildMacroImage(std::span<const MacroSequence> sequences,
                           std::optional<std::size_t> capacity) {
  MacroImage image;
  std::vector<std::size_t> counts;
  counts.reserve(sequences.size());
  for (const MacroSequence& sequence : sequences) {
    counts.push_back(sequence.size());
  }
  image.length = macroImageLength(counts);
  // Capacity is checked before the 16-bit limit, so an oversized image with a capacity reports
  // ExceedsCapacity.
  if (capacity && image.length > *capacity) {
    image.status = MacroImageStatus::ExceedsCapacity;
    image.excessEvents = macroImageExcess(image.length, *capacity);
    return image;
  }
  if (image.length > kMacroImageMaxBytes) {
    image.status = MacroImageStatus::TooLong;
    return image;
  }

  std::vector<std::uint8_t>& bytes = image.bytes;
  // Zero filling supplies the reserved header bytes and the two zero bytes after each event count.
  bytes.assign(image.length, 0);
  put16(bytes, 0, kMacroImageSignature);
  put16(bytes, 2, image.length);
  put16(bytes, 4, sequences.size());
  std::size_t block = kMacroImageHeaderBytes + 2 * sequences.size();
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    put16(bytes, kMacroImageHeaderBytes + 2 * i, block);
    put16(bytes, block, sequences[i].size());
    // Events start 4 bytes into the block, after the count and its two zero bytes.
    std::size_t at = block + 4;
    for (const MacroEventRecord& record : sequences[i]) {
      const auto four = record.bytes();
      for (std::size_t k = 0; k < four.size(); ++k) {
        bytes[at + k] = four[k];
      }
      at += 4;
    }
    // The next block starts right after this block's last event.
    block = at;
  }
  return image;
}

}  // namespace zr::macro

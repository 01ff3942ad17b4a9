#pragma once
// Reduces the 500-value spectrum blocks of the audio capture to the keyboard's 25 band values:
// the absolute change of every value since the previous block, four of every five changes
// summed per band and averaged with the band's previous value. Every third block is handed on.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace zr::lighting {

class SpectrumReduction {
 public:
  static constexpr std::size_t kSpectrumValues = 500;
  static constexpr std::size_t kBands = 25;
  using Bands = std::array<std::int32_t, kBands>;

  // Takes one block; returns the band values on every third accepted block. A block that does
  // not hold exactly 500 values is rejected and changes nothing.
  std::optional<Bands> onSpectrum(std::span<const std::int32_t> block);

  const Bands& bands() const { return bands_; }
  std::uint64_t rejectedBlocks() const { return rejected_; }

 private:
  std::array<std::int32_t, kSpectrumValues> previous_{};
  Bands bands_{};
  unsigned counter_ = 0;
  std::uint64_t rejected_ = 0;
};

}  // namespace zr::lighting

/*
 * Keeps the previous block and the running band values between calls, so every result depends on
 * the block history; the first block is compared against all zeros.
 */
#include "core/lighting/band_reduction.h"

#include <algorithm>
#include <limits>

namespace zr::lighting {

std::optional<SpectrumReduction::Bands> SpectrumReduction::onSpectrum(
    std::span<const std::int32_t> block) {
  // A block of the wrong size returns before the counter or the stored previous block is touched.
  if (block.size() != kSpectrumValues) {
    ++rejected_;
    return std::nullopt;
  }
  ++counter_;
  // Differences and band sums in 64 bits: values from outside may span the whole int32 range.
  std::array<std::uint64_t, kSpectrumValues> diff{};
  for (std::size_t i = 0; i < kSpectrumValues; ++i) {
    const std::int64_t d = std::int64_t{block[i]} - std::int64_t{previous_[i]};
    diff[i] = static_cast<std::uint64_t>(d < 0 ? -d : d);
  }
  std::copy(block.begin(), block.end(), previous_.begin());
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  // Band j takes changes 5j to 5j+3 and skips 5j+4, so band 24 reads 120-123. The sum includes the
  // band's old value before dividing by four: old 100 with changes 10, 20, 30, 40 gives 200/4 =
  // 50, capped at the int32 maximum.
  for (std::size_t j = 0; j < kBands; ++j) {
    std::uint64_t sum = static_cast<std::uint64_t>(bands_[j]);
    for (std::size_t i = 0; i < 4; ++i) {
      sum += diff[5 * j + i];
    }
    bands_[j] = static_cast<std::int32_t>(std::min(sum / 4, kMax));
  }
  // The counter goes 1, 2, 3 over accepted blocks and bands are returned on 3, then it starts
  // over.
  if (counter_ > 2) {
    counter_ = 0;
    return bands_;
  }
  return std::nullopt;
}

}  // namespace zr::lighting

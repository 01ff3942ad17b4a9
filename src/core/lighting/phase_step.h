#pragma once
// The phase step every moving effect uses. Forwards: position + k, back to 0 when the result
// reaches the period (or lies beyond it). Backwards: position - k as an 8-bit value, and
// period - k when that is not below the period. The result always lies inside [0, period), so a
// position left over from another mode or period never indexes past a table.

#include <cstdint>

namespace zr::lighting {

constexpr std::uint8_t phaseStep(bool forwards, unsigned period, unsigned position, unsigned k) {
  if (period == 0) {
    return 0;
  }
  if (period > 256) {
    period = 256;
  }
  if (forwards) {
    const unsigned next = (position + k) & 0xFFU;
    const unsigned wide = position + k;
    return static_cast<std::uint8_t>(wide >= period || next >= period ? 0 : next);
  }
  const unsigned next = (position - k) & 0xFFU;
  if (next < period) {
    return static_cast<std::uint8_t>(next);
  }
  return static_cast<std::uint8_t>(k > 0 && k <= period ? period - k : 0);
}

}  // namespace zr::lighting

/*
 * Converts between a mouse's DPI slider positions and DPI values using a scale read from its
 * device information block. dpiToSlider inverts sliderToDpi, and dpiTextToSlider parses an edit's
 * leading digits before calling dpiToSlider.
 */
#include "core/devices/dpi_conversion.h"

#include <algorithm>
#include <cctype>

namespace zr::devices {
namespace {

// Little-endian: the low byte is at `at`; the caller checks that at + 1 is in range.
uint16_t le16(std::span<const uint8_t> bytes, std::size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

DpiScale DpiScale::fromDeviceInfo(std::span<const uint8_t> info) {
  DpiScale scale;
  // The base is the last field, so a block shorter than 16 bytes leaves every field zero.
  if (info.size() < kInfoDpiBase + 2) {
    return scale;
  }
  scale.sensor = le16(info, kInfoSensor);
  scale.step = info[kInfoDpiStep];
  scale.steps = le16(info, kInfoDpiSteps);
  scale.base = le16(info, kInfoDpiBase);
  return scale;
}

int32_t sliderToDpi(const DpiScale& scale, int32_t slider) {
  const int32_t s = std::max(slider, 0);
  if (scale.twoSlope() && s > kTwoSlopeKnee) {
    // Example with step 50, base 100, s 50: 50 x 48 + 2 x 200 + 100 = 2900.
    return scale.step * kTwoSlopeKnee + (s - kTwoSlopeKnee) * kTwoSlopeUpperStep + scale.base;
  }
  return s * scale.step + scale.base;
}

int32_t dpiToSlider(const DpiScale& scale, int64_t dpi) {
  const int64_t v = std::max<int64_t>(dpi, scale.base);
  int64_t slider = 0;
  // The DPI the knee position shows; above it the upper slope applies.
  const int64_t knee = int64_t{scale.step} * kTwoSlopeKnee + scale.base;
  if (scale.twoSlope() && v > knee) {
    // Example: the knee is 2500, so 2900 gives (2900 - 2500) / 200 + 48 = 50.
    slider = (v - knee) / kTwoSlopeUpperStep + kTwoSlopeKnee;
  } else if (scale.step != 0) {
    slider = (v - scale.base) / scale.step;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(slider, 0, scale.maxSlider()));
}

int32_t dpiTextToSlider(const DpiScale& scale, std::string_view text) {
  int64_t value = 0;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
      break;
    }
    // The cap stops value * 10 from overflowing on a long run of digits.
    value = std::min<int64_t>(value * 10 + (c - '0'), int64_t{1} << 40);
  }
  return dpiToSlider(scale, value);
}

}  // namespace zr::devices

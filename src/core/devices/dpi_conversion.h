#pragma once
// Conversions between a mouse's DPI slider positions and the DPI values shown and typed.
//
// The scale comes from the mouse's device information: the DPI step (DPI per slider step), the
// number of slider steps, the DPI at slider position 0 and the sensor identifier. Sensor 0x3325
// uses two slopes: up to slider position 48 one step is `step` DPI, above it one step is 200
// DPI.
//
//   sliderToDpi(s)   s <= 48 or another sensor: s x step + base
//                    sensor 0x3325, s > 48:      48 x step + (s - 48) x 200 + base
//   dpiToSlider(v)   the exact inverse of sliderToDpi, truncating between two shown values:
//                    typing the value a position shows gives that position back. Values below
//                    the base count as the base; the result is limited to the slider range.
//                    A step of 0 never divides (the lower slope then gives position 0).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zr::devices {

inline constexpr uint16_t kTwoSlopeSensor = 0x3325;
inline constexpr int32_t kTwoSlopeKnee = 48;        // last slider position of the lower slope
inline constexpr int32_t kTwoSlopeUpperStep = 200;  // DPI per step above the knee

// Device information bytes of the DPI scale.
inline constexpr std::size_t kInfoSensor = 9;     // 16 bits LE
inline constexpr std::size_t kInfoDpiStep = 11;   // 8 bits
inline constexpr std::size_t kInfoDpiSteps = 12;  // 16 bits LE
inline constexpr std::size_t kInfoDpiBase = 14;   // 16 bits LE

struct DpiScale {
  uint16_t sensor = 0;
  uint8_t step = 0;
  uint16_t steps = 0;  // slider maximum; 0 = not known (no upper limit but the 16-bit field)
  uint16_t base = 0;

  // Reads the scale from a device information block (zeros when the block is too short).
  static DpiScale fromDeviceInfo(std::span<const uint8_t> info);
  bool twoSlope() const { return sensor == kTwoSlopeSensor; }
  // Largest slider position (steps, or 65535 when steps is 0).
  int32_t maxSlider() const { return steps == 0 ? 0xFFFF : steps; }
  // Largest DPI the edit accepts (steps x step).
  int32_t maxDpi() const { return static_cast<int32_t>(steps) * step; }
};

// Negative positions count as 0.
int32_t sliderToDpi(const DpiScale& scale, int32_t slider);
int32_t dpiToSlider(const DpiScale& scale, int64_t dpi);
// The text of a DPI edit: empty counts as "0"; the leading decimal digits are the value
// (text without leading digits reads as 0).
int32_t dpiTextToSlider(const DpiScale& scale, std::string_view text);

}  // namespace zr::devices

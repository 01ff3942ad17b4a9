#pragma once
// The lighting values an animation works from, taken from a device's lighting record, and the
// two per-profile lists it plays: the custom light sequence and the per-LED effect list.

#include <cstdint>
#include <span>

#include "core/lighting/led_colour.h"

namespace zr::lighting {

struct LightSettings {
  std::uint8_t mode = 0;
  std::uint8_t brightness = 4;  // level 0-4 (larger values count as 4)
  std::uint8_t speed = 2;       // level 0-4 (larger values count as 4)
  std::uint8_t direction = 1;   // 0 backwards, non-zero forwards
  std::uint8_t multicolour = 0;
  Rgb colour{255, 255, 255};
  std::uint8_t zzccLedMode = 0;  // keyboard: picks the wheel colour of its mode 45

  bool forwards() const { return direction != 0; }
  bool multi() const { return multicolour != 0; }

  // Reads the working lighting record: byte 0 mode, 1 brightness, 2 speed, 3 direction,
  // 4 multicolour, 5-7 red, green, blue, 8-10 zero, 11 "ZZCCLedMode". Missing bytes keep their
  // defaults.
  static LightSettings fromRecord(std::span<const std::uint8_t> record);

  friend bool operator==(const LightSettings&, const LightSettings&) = default;
};

// One entry of the custom light sequence.
struct SequenceStep {
  std::uint8_t kind = 0;  // 0 breathing, 1 static, 2 flash, 4 wave, 5 colour cycle
  std::uint8_t brightness = 4;
  std::uint8_t speed = 2;
  std::uint8_t direction = 1;
  std::uint8_t multicolour = 0;
  Rgb colour{};
  std::int32_t durationMs = 1000;
};

// One LED's own effect from the profile's LED effect list.
struct LedEffectRecord {
  std::uint8_t mode = 0;  // 0 breathing, 1 static, 2 flash, 3 colour cycle
  std::uint8_t brightness = 4;
  std::uint8_t speed = 2;
  std::uint8_t direction = 0;
  std::uint8_t multicolour = 0;
  Rgb colour{};
  bool valid = false;
};

}  // namespace zr::lighting

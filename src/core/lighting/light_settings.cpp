#include "core/lighting/light_settings.h"

namespace zr::lighting {

namespace {
// Bytes 8-10 of the lighting record are always zero; the keyboard's mode-45 choice follows.
constexpr std::size_t kZzccLedModeByte = 11;
}  // namespace

LightSettings LightSettings::fromRecord(std::span<const std::uint8_t> record) {
  LightSettings s;
  auto at = [&](std::size_t i, std::uint8_t fallback) {
    return i < record.size() ? record[i] : fallback;
  };
  s.mode = at(0, s.mode);
  s.brightness = at(1, s.brightness);
  s.speed = at(2, s.speed);
  s.direction = at(3, s.direction);
  s.multicolour = at(4, s.multicolour);
  s.colour = Rgb{at(5, s.colour.red), at(6, s.colour.green), at(7, s.colour.blue)};
  s.zzccLedMode = at(kZzccLedModeByte, s.zzccLedMode);
  return s;
}

}  // namespace zr::lighting

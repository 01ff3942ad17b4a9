#pragma once
// One entry of a device's LED colour buffer: red, green, blue and a brightness byte (0-255).

#include <cstdint>

namespace zr::lighting {

struct LedColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t brightness = 0;

  friend bool operator==(const LedColour&, const LedColour&) = default;
};

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Brightness arithmetic used everywhere: the product of two 8-bit values shifted right by 8.
constexpr std::uint8_t scale8(unsigned a, unsigned b) {
  return static_cast<std::uint8_t>(((a & 0xFFU) * (b & 0xFFU)) >> 8);
}

constexpr LedColour withBrightness(Rgb c, std::uint8_t brightness) {
  return LedColour{c.red, c.green, c.blue, brightness};
}

// The 32-bit word form: red in bits 0-7, green 8-15, blue 16-23, brightness 24-31.
constexpr std::uint32_t packLedColour(LedColour c) {
  return static_cast<std::uint32_t>(c.red) | static_cast<std::uint32_t>(c.green) << 8 |
         static_cast<std::uint32_t>(c.blue) << 16 | static_cast<std::uint32_t>(c.brightness) << 24;
}

constexpr LedColour unpackLedColour(std::uint32_t word) {
  return LedColour{
      static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8 & 0xFF),
      static_cast<std::uint8_t>(word >> 16 & 0xFF), static_cast<std::uint8_t>(word >> 24 & 0xFF)};
}

}  // namespace zr::lighting

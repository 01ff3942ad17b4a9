/*
 * Builds and reads the three-byte key function codes whose parameters are packed: delay and speed
 * share p1 as two 4-bit nibbles, and p2 holds a direction bit above a 7-bit count. readMovement
 * undoes what makePointerMove and makeWheelMove pack, and formatKeyCode gives the hex text that
 * other code falls back on.
 */
#include "core/keys/key_code.h"

#include <cstdio>

namespace zr::keys {
namespace {

std::uint8_t delaySpeed(unsigned delay, unsigned speed) {
  return static_cast<std::uint8_t>((delay & 0x0F) << 4 | (speed & 0x0F));
}

}  // namespace

KeyFunctionCode makePointerMove(bool right, unsigned delay, unsigned speed, unsigned count) {
  const auto p2 = static_cast<std::uint8_t>(right ? ((count & 0x7F) | 0x80) : (count & 0x7F));
  return {KeyCodeType::PointerMove, delaySpeed(delay, speed), p2};
}

KeyFunctionCode makeWheelMove(bool down, unsigned delay, unsigned speed, unsigned count) {
  // A downward count is stored as 128 - count: count 5 gives 123 | 0x80 = 0xFB, count 128 gives
  // 0x80, and count 130 wraps to 0xFE and so reads back as 2.
  const auto p2 =
      static_cast<std::uint8_t>(down ? (((128U - count) & 0xFF) | 0x80) : (count & 0x7F));
  return {KeyCodeType::WheelMove, delaySpeed(delay, speed), p2};
}

KeyFunctionCode makeFire(std::uint8_t interval, std::uint8_t count) {
  return {KeyCodeType::Fire, interval, count};
}

std::optional<MovementParameters> readMovement(KeyFunctionCode code) {
  if (!code.is(KeyCodeType::PointerMove) && !code.is(KeyCodeType::WheelMove)) {
    return std::nullopt;
  }
  MovementParameters result;
  result.delay = code.p1 >> 4;
  result.speed = code.p1 & 0x0F;
  result.positive = (code.p2 & 0x80) != 0;
  if (code.is(KeyCodeType::WheelMove) && result.positive) {
    result.count = 128U - (code.p2 & 0x7FU);
  } else {
    result.count = code.p2 & 0x7FU;
  }
  return result;
}

std::string formatKeyCode(KeyFunctionCode code) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X", code.type, code.p1, code.p2);
  return text;
}

}  // namespace zr::keys

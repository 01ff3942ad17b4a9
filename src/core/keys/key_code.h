#pragma once
// The 3-byte key function code that a device stores per key or button slot: type, p1, p2.
// Profiles keep it as the integer type << 16 | p1 << 8 | p2.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zr::keys {

// Code types. Types the program only stores and transfers are listed as well so that callers
// can name them; they carry no label.
enum class KeyCodeType : std::uint8_t {
  None = 0x00,         // labelled like Keyboard
  MouseButton = 0x10,  // p1 button bit
  PointerMove = 0x11,  // p1 delay << 4 | speed, p2 bit 7 right, bits 0-6 count
  WheelMove = 0x12,    // p1 delay << 4 | speed, p2 bit 7 down (128 - count), else up (count)
  DpiStep = 0x13,      // p1 1 up, 2 down, 3 cycle
  Fire = 0x14,         // p1 interval, p2 count
  Type15 = 0x15,       // stored only
  DpiShift = 0x16,     // 0 0
  Keyboard = 0x20,     // p1 modifier bits, p2 HID keyboard usage
  Type21 = 0x21,       // stored only
  Shortcut = 0x22,     // p2 0 cut ... 8 open
  ShowWindow = 0x23,   // 0 0
  Consumer = 0x30,     // p1 usage low byte, p2 usage high byte
  System = 0x40,       // p1 0x01 power, 0x02 sleep, 0x04 wake up
  Type50 = 0x50,       // stored only
  Type60 = 0x60,       // stored only
  PlayMacro = 0x70,    // p1 macro number, p2 play mode 0-3
  RepeatMacro = 0x71,  // p1 macro number, p2 repeat count
  GunKey = 0x72,       // p1 selection in the gun-key list
  Special = 0xA0,      // p1 0x01 FN, 0x1B GM, 0x02 smart key, 0x00 off
  TypeB0 = 0xB0,       // stored only (shown in the combination category)
  TypeC0 = 0xC0,       // stored only
  MKey = 0xD0,         // p1 0xA2, p2 1-5
};

// Modifier bits of a keyboard code's p1 (and of macro modifier events).
namespace modifier {
inline constexpr std::uint8_t kLeftCtrl = 0x01;
inline constexpr std::uint8_t kLeftShift = 0x02;
inline constexpr std::uint8_t kLeftAlt = 0x04;
inline constexpr std::uint8_t kLeftWin = 0x08;
inline constexpr std::uint8_t kRightCtrl = 0x10;
inline constexpr std::uint8_t kRightShift = 0x20;
inline constexpr std::uint8_t kRightAlt = 0x40;
inline constexpr std::uint8_t kRightWin = 0x80;
}  // namespace modifier

// Mouse button bits (p1 of a mouse button code, "Button" of a macro mouse event).
namespace mouse_button {
inline constexpr std::uint8_t kLeft = 0x01;
inline constexpr std::uint8_t kRight = 0x02;
inline constexpr std::uint8_t kMiddle = 0x04;
inline constexpr std::uint8_t kBack = 0x08;
inline constexpr std::uint8_t kForward = 0x10;
}  // namespace mouse_button

struct KeyFunctionCode {
  std::uint8_t type = 0;
  std::uint8_t p1 = 0;
  std::uint8_t p2 = 0;

  constexpr KeyFunctionCode() = default;
  constexpr KeyFunctionCode(std::uint8_t t, std::uint8_t a, std::uint8_t b)
      : type(t), p1(a), p2(b) {}
  constexpr KeyFunctionCode(KeyCodeType t, std::uint8_t a, std::uint8_t b)
      : type(static_cast<std::uint8_t>(t)), p1(a), p2(b) {}

  constexpr KeyCodeType kind() const { return static_cast<KeyCodeType>(type); }
  constexpr bool is(KeyCodeType t) const { return type == static_cast<std::uint8_t>(t); }
  // A macro code (play or play a number of times); p1 is then the macro number.
  constexpr bool isMacro() const {
    return is(KeyCodeType::PlayMacro) || is(KeyCodeType::RepeatMacro);
  }

  // The profile-file integer: type << 16 | p1 << 8 | p2.
  constexpr std::uint32_t toInteger() const {
    return static_cast<std::uint32_t>(type) << 16 | static_cast<std::uint32_t>(p1) << 8 | p2;
  }
  // Takes bits 16-23, 8-15 and 0-7 of a profile-file integer; higher bits are ignored.
  static constexpr KeyFunctionCode fromInteger(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    return KeyFunctionCode(static_cast<std::uint8_t>(bits >> 16 & 0xFF),
                           static_cast<std::uint8_t>(bits >> 8 & 0xFF),
                           static_cast<std::uint8_t>(bits & 0xFF));
  }

  friend constexpr bool operator==(const KeyFunctionCode&, const KeyFunctionCode&) = default;
};

// Builders and readers of the parameterised codes. Delay and speed keep their low 4 bits.
// A pointer count and an upward wheel count keep their low 7 bits; a downward wheel count is
// stored as 128 - count with bit 7 set, so it reads back exactly for counts 1 to 128.
KeyFunctionCode makePointerMove(bool right, unsigned delay, unsigned speed, unsigned count);
KeyFunctionCode makeWheelMove(bool down, unsigned delay, unsigned speed, unsigned count);
KeyFunctionCode makeFire(std::uint8_t interval, std::uint8_t count);

struct MovementParameters {
  bool positive = false;  // pointer: right; wheel: down
  unsigned delay = 0;
  unsigned speed = 0;
  unsigned count = 0;
};
// Reads a pointer (0x11) or wheel (0x12) movement code; nullopt for other types.
std::optional<MovementParameters> readMovement(KeyFunctionCode code);

// "TT:P1:P2" in upper-case hex, e.g. "20:02:04".
std::string formatKeyCode(KeyFunctionCode code);

}  // namespace zr::keys

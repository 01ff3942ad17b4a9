#pragma once
// The four product kinds, one type for every layer. The names, rows and type codes other
// layers use are conversions at their own boundary:
//   folder name   "keyboard", "mouse", "MousePad", "HD"   (user data folders, DefaultData)
//   command word  "keyboard", "mouse", "pad", "headset"   (zrctl)
//   lighting row  mouse 0, keyboard 1, mouse pad 2, headset 3  ("default_light.json" rows)
//   sync row      keyboard 0, mouse 1, mouse pad 2, headset 3  (synchronised-lighting table)
//   type code     1/9 keyboard, 2/6 mouse, 3 mouse pad, 7 headset  (device table; cable code
//                 first, so kindCode gives 1, 2, 3, 7)

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zr {

enum class DeviceKind : std::uint8_t { Keyboard, Mouse, MousePad, Headset };

inline constexpr std::array<DeviceKind, 4> kAllDeviceKinds{
    DeviceKind::Keyboard, DeviceKind::Mouse, DeviceKind::MousePad, DeviceKind::Headset};

// False for a value outside the enumeration (a cast from a stored or received number).
constexpr bool isKnownKind(DeviceKind kind) {
  return static_cast<std::size_t>(kind) < kAllDeviceKinds.size();
}

std::string_view folderName(DeviceKind kind);
std::optional<DeviceKind> kindFromFolderName(std::string_view name);

std::string_view commandWord(DeviceKind kind);
std::optional<DeviceKind> kindFromCommandWord(std::string_view word);

std::size_t lightingRow(DeviceKind kind);
std::size_t syncRow(DeviceKind kind);

// The cable (or only) type code of the kind: 1, 2, 3 or 7.
int kindCode(DeviceKind kind);
// 1 and 9 keyboard, 2 and 6 mouse, 3 mouse pad, 7 headset; nullopt for any other code.
std::optional<DeviceKind> kindFromDeviceType(int deviceType);

}  // namespace zr

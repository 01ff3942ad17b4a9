#pragma once
// The four product kinds that carry lighting, with their kind names.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zr::lighting {

enum class DeviceKind : std::uint8_t { Keyboard, Mouse, MousePad, Headset };

// "keyboard", "mouse", "MousePad", "HD"; empty for a value outside the enumeration.
std::string_view kindName(DeviceKind kind);
std::optional<DeviceKind> kindFromName(std::string_view name);
// Device type codes of the device table: 1 and 9 keyboard, 2 and 6 mouse, 3 mouse pad, 7 headset.
std::optional<DeviceKind> kindFromDeviceType(int deviceType);

}  // namespace zr::lighting

/*
 * Maps between the kind enumeration, its kind names and the numeric device type codes.
 */
#include "core/lighting/device_kind.h"

namespace zr::lighting {

std::string_view kindName(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Keyboard:
      return "keyboard";
    case DeviceKind::Mouse:
      return "mouse";
    case DeviceKind::MousePad:
      return "MousePad";
    case DeviceKind::Headset:
      return "HD";
  }
  // Reached only for a value cast into the enumeration outside its four members.
  return {};
}

std::optional<DeviceKind> kindFromName(std::string_view name) {
  // Matches only the exact, case-sensitive names that kindName returns, so "HD" gives Headset and
  // "headset" gives nullopt.
  for (DeviceKind kind :
       {DeviceKind::Keyboard, DeviceKind::Mouse, DeviceKind::MousePad, DeviceKind::Headset}) {
    if (kindName(kind) == name) {
      return kind;
    }
  }
  return std::nullopt;
}

std::optional<DeviceKind> kindFromDeviceType(int deviceType) {
  switch (deviceType) {
    case 1:
    case 9:
      return DeviceKind::Keyboard;
    case 2:
    case 6:
      return DeviceKind::Mouse;
    case 3:
      return DeviceKind::MousePad;
    case 7:
      return DeviceKind::Headset;
    default:
      // Any other device type code has no lighting kind.
      return std::nullopt;
  }
}

}  // namespace zr::lighting

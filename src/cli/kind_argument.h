#pragma once
// The KIND word of the zrctl commands that act on a device kind's user data folder:
// keyboard, mouse, pad or headset (the folders "keyboard", "mouse", "MousePad" and "HD").

#include <optional>
#include <string_view>

#include "core/profiles/data_folders.h"

namespace zr::cli {

inline constexpr std::string_view kKindChoices = "keyboard, mouse, pad or headset";

inline std::optional<profiles::DeviceKind> parseKindArgument(std::string_view word) {
  if (word == "keyboard") {
    return profiles::DeviceKind::Keyboard;
  }
  if (word == "mouse") {
    return profiles::DeviceKind::Mouse;
  }
  if (word == "pad") {
    return profiles::DeviceKind::MousePad;
  }
  if (word == "headset") {
    return profiles::DeviceKind::Headset;
  }
  return std::nullopt;
}

}  // namespace zr::cli

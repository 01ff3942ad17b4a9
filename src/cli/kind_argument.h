#pragma once
// The KIND word of the zrctl commands: keyboard, mouse, pad or headset. The words and their
// conversions are those of the core's device kinds (commandWord, kindFromCommandWord).

#include <string_view>

#include "core/util/device_kind.h"

namespace zr::cli {

inline constexpr std::string_view kKindChoices = "keyboard, mouse, pad or headset";

}  // namespace zr::cli

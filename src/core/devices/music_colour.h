#pragma once
// The colour the music capture tints its level values with: the selected colour group of the
// user's "AudioFile.json" (made from the default copy when missing). Music colour mode (30)
// lights every key with those levels, so without it the mode shows plain white.

#include <optional>
#include <string>

#include "core/lighting/led_colour.h"

namespace zr::devices {

// nullopt (with the reason in error, when given) when neither the user's file nor the default
// copy can be read.
std::optional<lighting::Rgb> storedMusicColour(std::string* error = nullptr);

}  // namespace zr::devices

#pragma once
// Which of the system's audio devices the headset's settings go to, and what its supported-
// feature string says.
//
//   playback:  the first active device of type 1 (speakers), else 12 (headset), else 7, else 4
//   recording: the first device of type 2 (microphone), whatever its state
//   features:  "GetSupportFeature" text split at ","; seven or more integer fields are needed,
//              fields 0 (the feature mask), 4 and 6 are kept

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/audio/audio_config.h"

namespace zr::audio {

std::optional<AudioDeviceRecord> choosePlaybackDevice(std::span<const AudioDeviceRecord> devices);
std::optional<AudioDeviceRecord> chooseRecordingDevice(std::span<const AudioDeviceRecord> devices);

struct SupportedFeatures {
  int64_t mask = 0;
  int64_t field4 = 0;
  int64_t field6 = 0;
  bool voiceEffect() const { return (mask & 0x20000) != 0; }
};
// nullopt when fewer than seven fields or a kept field is not a number.
std::optional<SupportedFeatures> parseSupportedFeatures(std::string_view text);

// A decimal read value ("69", "-3", "0.690000"); nullopt for anything else.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace zr::audio

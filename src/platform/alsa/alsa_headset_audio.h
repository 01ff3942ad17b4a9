#pragma once
// The headset's audio configuration on this system: the ALSA mixer of the headset's own sound
// card (found by its USB identity), with the chip's processing settings kept in memory. Null
// when the headset has no sound card here.

#include <memory>
#include <string>
#include <string_view>

#include "core/audio/audio_config.h"

namespace zr::platform {

std::unique_ptr<audio::AudioConfig> openHeadsetAudio(std::string_view hidPath,
                                                     const std::string& sysfsRoot = "/sys");

}  // namespace zr::platform

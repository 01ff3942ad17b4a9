#pragma once
// Starts the headset's equaliser on the host for a HID device: the PipeWire adapter, told the
// headset's ALSA card (found by USB id) so it can tell the headset's output from the others.
// Null when no PipeWire server runs now: the settings are then stored only, and nothing is
// created or looked for again.

#include <memory>
#include <optional>
#include <string>

#include "core/audio/host_sound.h"
#include "platform/pipewire/pipewire_headset_sound.h"

namespace zr::platform::pipewire {

std::unique_ptr<audio::HostSound> openHeadsetSound(const std::string& hidPath,
                                                   std::optional<audio::BandGains> gains);

// The adapter in either role, once a server has answered; null without a server.
std::unique_ptr<PipewireHeadsetSound> startWithServer(SoundOptions options,
                                                      std::optional<audio::BandGains> gains);

}  // namespace zr::platform::pipewire

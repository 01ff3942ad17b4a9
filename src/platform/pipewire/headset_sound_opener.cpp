/*
 * Opens the PipeWire adapter for a HID headset, passing on the ALSA card found for that HID path
 * when there is one. It returns null unless a server answers within two seconds, so callers only
 * get an adapter that is connected.
 */
#include "platform/pipewire/headset_sound_opener.h"

#include "platform/alsa/sound_card_finder.h"

namespace zr::platform::pipewire {

std::unique_ptr<PipewireHeadsetSound> startWithServer(SoundOptions options,
                                                      std::optional<audio::BandGains> gains) {
  std::unique_ptr<PipewireHeadsetSound> sound = PipewireHeadsetSound::start(options, gains);
  // A local server answers at once; without one the connection fails at once too.
  if (!sound || !sound->waitSettled(std::chrono::seconds(2)) || !sound->state().server) {
    return nullptr;
  }
  return sound;
}

std::unique_ptr<audio::HostSound> openHeadsetSound(const std::string& hidPath,
                                                   std::optional<audio::BandGains> gains) {
  SoundOptions options;
  // Without a card the adapter can still match the headset, but only by its USB ids.
  if (const std::optional<SoundCardLocation> card = findHeadsetSoundCard(hidPath)) {
    options.headset.alsaCard = card->index;
  }
  return startWithServer(options, gains);
}

}  // namespace zr::platform::pipewire

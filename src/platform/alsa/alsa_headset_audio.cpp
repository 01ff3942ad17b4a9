/*
 * Turns a headset's HID path into an audio configuration: the sysfs search picks the headset's
 * ALSA card, that card's mixer is opened, and the mixer is handed to a MixerAudioConfig. Any
 * failed step gives null.
 */
#include "platform/alsa/alsa_headset_audio.h"

#include "core/audio/mixer_audio_config.h"
#include "platform/alsa/alsa_mixer.h"
#include "platform/alsa/sound_card_finder.h"

namespace zr::platform {

std::unique_ptr<audio::AudioConfig> openHeadsetAudio(std::string_view hidPath,
                                                     const std::string& sysfsRoot) {
  const std::optional<SoundCardLocation> card = findHeadsetSoundCard(hidPath, sysfsRoot);
  if (!card) {
    return nullptr;
  }
  std::unique_ptr<AlsaMixer> mixer = AlsaMixer::open(card->index);
  if (!mixer) {
    return nullptr;
  }
  return std::make_unique<audio::MixerAudioConfig>(std::move(mixer));
}

}  // namespace zr::platform

#pragma once
// AlsaMixer: the MixerPort of one ALSA card, through its simple mixer ("hw:N").
//
//   microphone  the element with a capture volume or switch named "Mic", "Headset",
//               "Capture" or "Headset Mic" (in that order of preference), else the first
//               element with a capture volume
//   monitor     the side-tone: the playback volume and switch of an element named "Mic",
//               "Sidetone", "Side Tone" or "Headset Mic" (USB audio cards call the side-tone
//               "Mic Playback")
//
// Values are read fresh from the card each time (another program may have moved them).

#include <memory>
#include <optional>
#include <string>

#include "core/audio/mixer_port.h"

typedef struct _snd_mixer snd_mixer_t;
typedef struct _snd_mixer_elem snd_mixer_elem_t;

namespace zr::platform {

class AlsaMixer : public audio::MixerPort {
 public:
  // Null when the card cannot be opened or has no microphone or side-tone element.
  static std::unique_ptr<AlsaMixer> open(int card);
  // The mixer of an ALSA control device by name ("hw:2", or a configured plugin device), shown
  // as card number `card`.
  static std::unique_ptr<AlsaMixer> openDevice(const std::string& device, int card);
  ~AlsaMixer() override;
  AlsaMixer(const AlsaMixer&) = delete;
  AlsaMixer& operator=(const AlsaMixer&) = delete;

  int cardIndex() const override { return card_; }
  std::string cardName() const override { return name_; }
  std::optional<audio::MixerRange> volumeRange(audio::MixerPath path) override;
  std::optional<long> volume(audio::MixerPath path) override;
  bool setVolume(audio::MixerPath path, long raw) override;
  std::optional<bool> switchOn(audio::MixerPath path) override;
  bool setSwitch(audio::MixerPath path, bool on) override;

 private:
  AlsaMixer(int card, snd_mixer_t* mixer);
  snd_mixer_elem_t* element(audio::MixerPath path) const;
  bool capture(audio::MixerPath path) const { return path == audio::MixerPath::Microphone; }

  int card_;
  std::string name_;
  snd_mixer_t* mixer_;
  snd_mixer_elem_t* microphone_ = nullptr;
  snd_mixer_elem_t* monitor_ = nullptr;
};

}  // namespace zr::platform

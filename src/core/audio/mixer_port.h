#pragma once
// MixerPort: the two mixer paths of a headset's own sound card that the audio settings reach —
// the microphone (capture volume and switch) and its monitoring, the side-tone fed back into the
// headphones (playback volume and switch of the microphone). Adapters: the ALSA simple mixer
// (platform/alsa) and the simulator's fake mixer.
//
// Volumes are the card's raw steps within volumeRange(); a switch that is on lets sound through
// (on = not muted). A path the card lacks answers nullopt / false.

#include <optional>
#include <string>

namespace zr::audio {

enum class MixerPath { Microphone, Monitor };

struct MixerRange {
  long min = 0;
  long max = 0;
};

class MixerPort {
 public:
  virtual ~MixerPort() = default;

  // The card's number and name, as the system lists them.
  virtual int cardIndex() const = 0;
  virtual std::string cardName() const = 0;

  virtual std::optional<MixerRange> volumeRange(MixerPath path) = 0;
  virtual std::optional<long> volume(MixerPath path) = 0;
  virtual bool setVolume(MixerPath path, long raw) = 0;
  virtual std::optional<bool> switchOn(MixerPath path) = 0;
  virtual bool setSwitch(MixerPath path, bool on) = 0;
};

}  // namespace zr::audio

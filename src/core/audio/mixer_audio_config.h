#pragma once
// MixerAudioConfig: the audio configuration of one headset sound card. The microphone and
// monitoring properties map to the card's mixer; everything else (the chip's processing) is
// kept in a MemoryAudioConfig.
//
//   "MuteControl" / "AAMuteControl"        the path's switch: 1 = muted (switch off), 0 = on
//   "VolumeScalarControl" / "AAVolume..."  a fraction 0-1 of the path's volume range; a
//                                          written fraction reads back as written while the
//                                          card still holds the step it was rounded to, so a
//                                          level of 69 reads 69 on a card with coarse steps
//   "VolumeControl" / "AAVolumeControl"    the raw step
//   "GetMaxVol", "GetMinVol", "GetVolStep" (and "GetAA...") the raw range and step 1
//
// The card offers one playback and one recording device (identifier: the card number).

#include <memory>
#include <mutex>
#include <optional>

#include "core/audio/audio_config.h"
#include "core/audio/audio_properties.h"
#include "core/audio/memory_audio_config.h"
#include "core/audio/mixer_port.h"

namespace zr::audio {

class MixerAudioConfig : public AudioConfig {
 public:
  // featureMask: see MemoryAudioConfig (the voice-effect bit is set when voice effects are kept).
  // processing: the store of the chip's settings to use (the simulator shares one across
  // attaches); null makes a new one for the card.
  explicit MixerAudioConfig(std::unique_ptr<MixerPort> mixer,
                            std::shared_ptr<MemoryAudioConfig> processing = nullptr,
                            int64_t featureMask = kFeatureVoiceEffect);

  int32_t initialise() override;
  std::vector<AudioDeviceRecord> devices(AudioFlow flow) override;
  int32_t readProperty(const AudioDeviceRecord& device, std::string_view name,
                       std::span<const int32_t> parameter, std::string& text) override;
  int32_t writeProperty(const AudioDeviceRecord& device, std::string_view name, PropertyValue value,
                        std::span<const int32_t> parameter) override;

  MixerPort& mixer() { return *mixer_; }
  MemoryAudioConfig& processing() { return *memory_; }
  AudioDeviceRecord playbackDevice() const;
  AudioDeviceRecord recordingDevice() const;

 private:
  struct Remembered {
    float fraction = 0;
    long raw = 0;
  };
  int32_t readMixer(MixerPath path, std::string_view what, std::string& text);
  int32_t writeMixer(MixerPath path, std::string_view what, const PropertyValue& value);
  std::optional<Remembered>& remembered(MixerPath path);

  std::unique_ptr<MixerPort> mixer_;
  std::shared_ptr<MemoryAudioConfig> memory_;
  std::mutex mutex_;  // one mixer operation at a time; guards the remembered fractions
  std::optional<Remembered> microphone_;
  std::optional<Remembered> monitor_;
};

}  // namespace zr::audio

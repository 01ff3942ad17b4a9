#pragma once
// MemoryAudioConfig: the audio configuration for what no mixer control on this system reaches —
// the audio chip's own processing (equaliser and bands, surround, room effect, voice effects,
// echo and noise reduction). Values are kept per device and property; the headset model stores
// them in its profile and gives them back here when the headset comes, so they survive a
// restart. They are not applied to the sound itself.
//
// Properties it does not know read and write as not supported. Thread-safe.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/audio/audio_config.h"

namespace zr::audio {

class MemoryAudioConfig : public AudioConfig {
 public:
  // featureMask is what "GetSupportFeature" reports in its first field.
  MemoryAudioConfig(std::vector<AudioDeviceRecord> playback,
                    std::vector<AudioDeviceRecord> recording, int64_t featureMask);

  int32_t initialise() override { return kAudioOk; }
  std::vector<AudioDeviceRecord> devices(AudioFlow flow) override;
  int32_t readProperty(const AudioDeviceRecord& device, std::string_view name,
                       std::span<const int32_t> parameter, std::string& text) override;
  int32_t writeProperty(const AudioDeviceRecord& device, std::string_view name, PropertyValue value,
                        std::span<const int32_t> parameter) override;

  // Whether name is a property kept here.
  static bool keeps(std::string_view name);
  // The value last written (tests, the simulator); nullopt when never written.
  std::optional<std::string> storedValue(const AudioDeviceRecord& device,
                                         std::string_view name) const;
  int writeCount() const;

 private:
  bool known(const AudioDeviceRecord& device) const;

  const std::vector<AudioDeviceRecord> playback_;
  const std::vector<AudioDeviceRecord> recording_;
  const int64_t featureMask_;
  mutable std::mutex mutex_;
  std::map<std::pair<int32_t, std::string>, std::string, std::less<>> values_;
  int writes_ = 0;
};

// Decimal text of a property value, as reads give it.
std::string propertyText(const PropertyValue& value);

}  // namespace zr::audio

#pragma once
// AudioConfig: the port to the headset's audio configuration — the operations the headset
// model and its audio pages use, addressed by property name. Results follow the audio
// library's convention: 0 is success, anything else a failure. A property that cannot be read
// is not supported on this system; nobody writes over it on the strength of a failed read.
//
// Reads give decimal text (integers, or a fraction for the scalar volumes); writes take a
// 32-bit integer or, for the scalar volumes, a 32-bit float. The parameter is the property's
// channel words (see audio_properties.h); an empty span means none.
//
// Adapters: MemoryAudioConfig (values kept per device and property), MixerAudioConfig (the
// microphone and side-tone on a sound card's mixer, the rest in memory).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zr::audio {

inline constexpr int32_t kAudioOk = 0;
inline constexpr int32_t kAudioNotSupported = -1;  // no such property on this device
inline constexpr int32_t kAudioNoDevice = -2;      // the device record names no device here
inline constexpr int32_t kAudioFailed = -3;        // the system refused the operation
inline constexpr int32_t kAudioBadValue = -4;      // value of the wrong type or out of range

enum class AudioFlow : int32_t { Playback = 0, Recording = 1 };

// Device types of the audio library's device records.
inline constexpr int32_t kAudioTypeSpeakers = 1;
inline constexpr int32_t kAudioTypeMicrophone = 2;
inline constexpr int32_t kAudioTypeHeadphones = 4;
inline constexpr int32_t kAudioTypeDigital = 7;
inline constexpr int32_t kAudioTypeHeadset = 12;
inline constexpr int32_t kAudioStateActive = 1;

struct AudioDeviceRecord {
  int32_t identifier = 0;
  int32_t type = 0;
  int32_t reserved = 0;  // not interpreted
  int32_t state = 0;
  bool operator==(const AudioDeviceRecord&) const = default;
};

using PropertyValue = std::variant<int32_t, float>;

class AudioConfig {
 public:
  virtual ~AudioConfig() = default;

  virtual int32_t initialise() = 0;
  // The playback or recording devices, in the system's order.
  virtual std::vector<AudioDeviceRecord> devices(AudioFlow flow) = 0;
  // 0 with text set, or a failure (text untouched).
  virtual int32_t readProperty(const AudioDeviceRecord& device, std::string_view name,
                               std::span<const int32_t> parameter, std::string& text) = 0;
  virtual int32_t writeProperty(const AudioDeviceRecord& device, std::string_view name,
                                PropertyValue value, std::span<const int32_t> parameter) = 0;
};

}  // namespace zr::audio

#pragma once
// SimAudio: the simulated headset's sound card — a fake mixer with a microphone and a side-tone
// path, and the store of the chip's processing settings — served to the headset's audio
// operations as the ALSA adapter serves a real card. The card belongs to the simulated
// headset's HID nodes only, and only while the headset is attached.
//
// Knobs: take the card away (a headset without a sound card), remove a path or make its reads
// fail, change the volume steps, move a value as another program would.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/audio/audio_config.h"
#include "core/audio/memory_audio_config.h"
#include "core/audio/mixer_port.h"

namespace zr::sim {

class SimTransport;

inline constexpr int kSimSoundCard = 1;

struct FakeMixerPath {
  bool present = true;
  bool readsFail = false;  // the element exists but the card refuses reads
  long min = 0;
  long max = 16;  // coarse steps, as many USB headsets have
  long raw = 8;
  bool on = true;  // switch: sound passes
};

struct FakeMixerState {
  FakeMixerPath microphone;
  FakeMixerPath monitor{true, false, 0, 31, 0, false};
  int writes = 0;  // volume and switch writes that reached the card
};

class SimAudio {
 public:
  explicit SimAudio(SimTransport& transport);

  // The card of the headset whose HID node is hidPath; null for any other path, while the
  // headset is detached or while the card is taken away.
  std::unique_ptr<audio::AudioConfig> open(std::string_view hidPath);

  void setCardPresent(bool present);
  // Runs f(FakeMixerState&) under the mixer's lock.
  template <typename F>
  auto withMixer(F&& f) {
    std::lock_guard lock(state_->mutex);
    return f(state_->mixer);
  }
  audio::MemoryAudioConfig& processing() { return *processing_; }
  audio::AudioDeviceRecord playbackDevice() const;
  audio::AudioDeviceRecord recordingDevice() const;

 private:
  struct Shared {
    std::mutex mutex;
    FakeMixerState mixer;
  };
  bool belongsToHeadset(std::string_view hidPath);

  SimTransport& transport_;
  std::shared_ptr<Shared> state_;
  std::shared_ptr<audio::MemoryAudioConfig> processing_;
  std::mutex presentMutex_;
  bool present_ = true;
};

}  // namespace zr::sim

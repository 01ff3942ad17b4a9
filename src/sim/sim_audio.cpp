/*
 * Serves the simulated headset's sound card. open first checks that the card is present, then
 * checks that the HID path is one of the attached headset's nodes. It then wraps a FakeMixer over
 * the shared mixer state, together with the shared processing store, in a MixerAudioConfig. Every
 * FakeMixer handed out holds the same shared_ptr to Shared, so values written through one config,
 * another open or withMixer are seen by all, and every access takes Shared's mutex. The presence
 * flag has its own mutex and is read only in open, so configs already handed out keep working
 * after setCardPresent(false).
 */
#include "sim/sim_audio.h"

#include "core/audio/audio_properties.h"
#include "core/audio/mixer_audio_config.h"
#include "sim/sim_transport.h"

namespace zr::sim {

namespace {

// The mixer port over the shared fake state (the state outlives every port handed out).
template <typename Shared>
class FakeMixer : public audio::MixerPort {
 public:
  explicit FakeMixer(std::shared_ptr<Shared> state) : state_(std::move(state)) {}

  int cardIndex() const override { return kSimSoundCard; }
  std::string cardName() const override { return "Simulated USB headset"; }

  // A removed path has no range; readsFail does not hide the range, only the value and switch
  // reads.
  std::optional<audio::MixerRange> volumeRange(audio::MixerPath path) override {
    std::lock_guard lock(state_->mutex);
    const FakeMixerPath& p = pathOf(path);
    if (!p.present) {
      return std::nullopt;
    }
    return audio::MixerRange{p.min, p.max};
  }
  std::optional<long> volume(audio::MixerPath path) override {
    std::lock_guard lock(state_->mutex);
    const FakeMixerPath& p = pathOf(path);
    if (!p.present || p.readsFail) {
      return std::nullopt;
    }
    return p.raw;
  }
  // Values outside [min, max] are refused without counting a write, e.g. 17 on the default
  // microphone range 0..16; an accepted write bumps mixer.writes even when the value is unchanged.
  bool setVolume(audio::MixerPath path, long raw) override {
    std::lock_guard lock(state_->mutex);
    FakeMixerPath& p = pathOf(path);
    if (!p.present || raw < p.min || raw > p.max) {
      return false;
    }
    p.raw = raw;
    ++state_->mixer.writes;
    return true;
  }
  std::optional<bool> switchOn(audio::MixerPath path) override {
    std::lock_guard lock(state_->mutex);
    const FakeMixerPath& p = pathOf(path);
    if (!p.present || p.readsFail) {
      return std::nullopt;
    }
    return p.on;
  }
  // Unlike the reads, a switch write ignores readsFail: only a removed path refuses it.
  bool setSwitch(audio::MixerPath path, bool on) override {
    std::lock_guard lock(state_->mutex);
    FakeMixerPath& p = pathOf(path);
    if (!p.present) {
      return false;
    }
    p.on = on;
    ++state_->mixer.writes;
    return true;
  }

 private:
  // Any path other than Microphone maps to the monitor path.
  FakeMixerPath& pathOf(audio::MixerPath path) {
    return path == audio::MixerPath::Microphone ? state_->mixer.microphone : state_->mixer.monitor;
  }
  std::shared_ptr<Shared> state_;
};

}  // namespace

// The processing store is made once and handed to every config from open, so its settings outlive
// each config; it lists one playback and one recording device on the simulated card.
SimAudio::SimAudio(SimTransport& transport)
    : transport_(transport),
      state_(std::make_shared<Shared>()),
      processing_(std::make_shared<audio::MemoryAudioConfig>(std::vector{playbackDevice()},
                                                             std::vector{recordingDevice()},
                                                             audio::kFeatureVoiceEffect)) {}

audio::AudioDeviceRecord SimAudio::playbackDevice() const {
  return {kSimSoundCard, audio::kAudioTypeSpeakers, 0, audio::kAudioStateActive};
}

audio::AudioDeviceRecord SimAudio::recordingDevice() const {
  return {kSimSoundCard, audio::kAudioTypeMicrophone, 0, audio::kAudioStateActive};
}

void SimAudio::setCardPresent(bool present) {
  std::lock_guard lock(presentMutex_);
  present_ = present;
}

// A path "N#suffix" is compared as "N". It matches only if it equals one of the headset's node
// paths. An empty node, a missing headset or a detached headset all give false.
bool SimAudio::belongsToHeadset(std::string_view hidPath) {
  const std::string_view node = hidPath.substr(0, hidPath.find('#'));
  SimDevice* headset = transport_.find(SimProduct::Headset);
  if (headset == nullptr || !headset->attached() || node.empty()) {
    return false;
  }
  for (std::size_t i = 0; i < headset->nodeCount(); ++i) {
    if (headset->node(i).nodePath() == node) {
      return true;
    }
  }
  return false;
}

// The presence check and the headset check are separate steps; the presence lock is released
// before the headset is looked up.
std::unique_ptr<audio::AudioConfig> SimAudio::open(std::string_view hidPath) {
  {
    std::lock_guard lock(presentMutex_);
    if (!present_) {
      return nullptr;
    }
  }
  if (!belongsToHeadset(hidPath)) {
    return nullptr;
  }
  return std::make_unique<audio::MixerAudioConfig>(std::make_unique<FakeMixer<Shared>>(state_),
                                                   processing_);
}

}  // namespace zr::sim

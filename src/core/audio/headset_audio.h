#pragma once
// HeadsetAudio: the headset's audio settings put into effect — the microphone and its
// monitoring, the equaliser with its presets and the user's custom equalisers, the voice
// effects. It joins the headset model (whose profile stores the settings) with the audio
// configuration of the headset's own sound card.
//
// attach() finds the card of the model's HID device (through the opener), starts it, probes
// which properties it supports, gives it the profile's processing settings and reads the
// microphone state back. A property that cannot be read counts as not supported: nothing is
// ever written over it (in particular a microphone is never set to 0 because a read failed).
// Without a card every operation fails quietly and changes nothing.
//
// Operations return 1 when done, 0 when refused or not applied; saveCustomEqualiser returns
// 1 saved, 0 the name exists, -1 refused (no name and no selection, or the list is full).
//
// The equaliser is also shaped on the host (HostSound) where the system can do it: the host
// adapter is made at the first attach() that finds the card, and every equaliser change goes to
// it as well ("no equaliser" switches it off). The microphone's noise suppression and echo
// cancellation exist on the host only: the profile keeps the switches and the adapter applies
// them.
//
// Threads: meant for the model's worker (the calls do mixer I/O and save the profile); every
// call is serialised, so tests may call from any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/audio/audio_config.h"
#include "core/audio/audio_properties.h"
#include "core/audio/host_sound.h"
#include "core/profiles/records.h"

namespace zr::devices {
class CTarvixRI6533Device;
}

namespace zr::audio {

// What the pages show.
struct HeadsetAudioState {
  bool cardFound = false;  // a sound card of this headset serves the settings
  std::string cardName;
  bool microphoneMute = false;  // what the card supports
  bool microphoneLevel = false;
  bool monitorMute = false;
  bool monitorLevel = false;
  bool voiceEffects = false;
  bool processing = false;  // equaliser bands and voice effects can be kept
  profiles::HeadsetAudioSettings settings;
  std::vector<int> bands;
  std::vector<std::string> customNames;
  MicProcessing mic;         // the microphone's processing switches as the profile stores them
  bool hostShaping = false;  // a host adapter exists (the system has a sound server for it)
  HostSoundState host;
};

inline constexpr int32_t kCustomSaved = 1;
inline constexpr int32_t kCustomNameExists = 0;
inline constexpr int32_t kCustomRefused = -1;

class HeadsetAudio {
 public:
  // Opens the audio configuration of the sound card that belongs to the HID device at the
  // given path; null when the headset has no card on this system.
  using ConfigOpener = std::function<std::unique_ptr<AudioConfig>(const std::string& hidPath)>;

  // Starts the host adapter for the HID device at the given path with the equaliser's gains
  // (nullopt: off); null where the system cannot shape the sound.
  using HostOpener = std::function<std::unique_ptr<HostSound>(const std::string& hidPath,
                                                              std::optional<BandGains> gains)>;

  HeadsetAudio(devices::CTarvixRI6533Device& model, ConfigOpener opener,
               HostOpener hostOpener = {});
  ~HeadsetAudio();
  HeadsetAudio(const HeadsetAudio&) = delete;
  HeadsetAudio& operator=(const HeadsetAudio&) = delete;

  // 1 when a card serves the headset, 0 when none does.
  int32_t attach();
  HeadsetAudioState state();

  int32_t setMicrophoneOn(bool on);
  int32_t setMicrophoneLevel(int level);
  int32_t setMonitorOn(bool on);
  int32_t setMonitorLevel(int level);
  int32_t setVoiceEffectOn(bool on);
  int32_t chooseVoiceEffect(int effect);  // 1-4
  // A band moved by the user: the equaliser becomes custom with no custom entry selected.
  int32_t setBand(int band, int value);
  // 1-12: a fixed preset; 13: the custom equaliser `selectedCustom` (nothing when it is -1).
  int32_t choosePreset(int preset, int selectedCustom);
  int32_t chooseCustomEqualiser(int index);
  // name empty: overwrite the selected entry `selectedCustom` with bands; else append a new one.
  int32_t saveCustomEqualiser(const std::string& name, std::span<const int> bands,
                              int selectedCustom);
  // Removes entry `index` (its name and its bands together). The equaliser shown afterwards is
  // the one applied: entry 0 of the rest, or preset 1 when none is left.
  int32_t deleteCustomEqualiser(int index);
  // No equaliser (preset 0): the sound passes unchanged; the bands stay as they are.
  int32_t switchEqualiserOff();
  // The microphone's noise suppression and echo cancellation on the host: stored in the profile
  // and given to the host adapter, which applies them where the system has the processing.
  int32_t setNoiseSuppression(bool on);
  int32_t setEchoCancellation(bool on);
  // Called (on the host adapter's thread) when what state().host says changes; empty: nobody.
  // When this returns, the previous listener is not running and is not called again.
  void setHostListener(std::function<void()> listener);

 private:
  struct Card {
    std::unique_ptr<AudioConfig> config;
    AudioDeviceRecord playback;
    AudioDeviceRecord recording;
    HeadsetAudioState support;  // the flags only
  };

  std::optional<std::string> read(const AudioDeviceRecord& device, std::string_view name,
                                  std::span<const int32_t> parameter = {});
  bool write(const AudioDeviceRecord& device, std::string_view name, PropertyValue value,
             std::span<const int32_t> parameter = {});
  bool applyEqualiser(std::span<const int> bands);
  void probe();
  void restoreProcessing();
  void readBack();
  // Moves unreadable audio sections of the profile aside and clamps what the model took.
  void repairProfile();
  void storeAndSave(bool save);
  // The equaliser the profile says is in effect, to the host adapter.
  void shapeOnHost();
  std::optional<BandGains> hostGains();
  MicProcessing storedMic();
  // Stores one switch of the microphone's processing and hands both to the host adapter.
  int32_t setMicSwitch(bool on, bool noise);

  devices::CTarvixRI6533Device& model_;
  ConfigOpener opener_;
  std::mutex mutex_;
  std::optional<Card> card_;
  HostOpener hostOpener_;
  std::unique_ptr<HostSound> host_;
  std::mutex listenerMutex_;
  std::function<void()> hostListener_;
};

}  // namespace zr::audio

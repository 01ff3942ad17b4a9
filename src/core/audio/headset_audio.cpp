/*
 * Carries the headset's audio settings between the model's profile and the sound card. attach
 * opens the card's configuration through the opener, picks its devices, probes which properties
 * can be read, replays the stored equaliser and voice effect, reads the microphone values back
 * into the profile, and opens or reshapes the host adapter. The public setters lock mutex_, write
 * the card, change the settings through model_.withAudioState and mostly save the profile;
 * equaliser and mic changes also reach the host through shapeOnHost. Setters that need the card
 * return 0, changing nothing, when it is absent or its property did not read.
 */
#include "core/audio/headset_audio.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/audio/device_choice.h"
#include "core/devices/headset_device.h"
#include "core/util/log.h"

namespace zr::audio {

namespace {

using profiles::HeadsetAudioSettings;
using Names = std::vector<std::string>;
using Bands = std::vector<int>;

// Used to compare custom equaliser names without regard to case, so that "Bass" and "BASS" fold
// alike.
std::string folded(std::string_view name) {
  std::string out(name);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    return {};
  }
  // All-blank text gives an empty string; "  Rock  " has first 2 and last 5, giving substr(2, 4) =
  // "Rock".
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The result always has ten entries: missing values become 0, extra values are ignored, and each
// kept one passes through clampBand.
Bands clampedBands(std::span<const int> values) {
  Bands bands(kBandCount, 0);
  for (std::size_t k = 0; k < bands.size() && k < values.size(); ++k) {
    bands[k] = clampBand(values[k]);
  }
  return bands;
}

Bands tableBands(int preset) {
  const BandValues& v = presetBands(preset);
  return Bands(v.begin(), v.end());
}

// A scalar volume read as a fraction becomes a level; a missing or unparsable read stays absent,
// so the caller leaves the profile's field alone.
std::optional<long> levelOf(const std::optional<std::string>& text) {
  if (!text) {
    return std::nullopt;
  }
  const std::optional<double> fraction = parseDecimal(*text);
  if (!fraction) {
    return std::nullopt;
  }
  // Rounded: 0.69 read back as a float is 68.99..., which is the level 69.
  return clampLevel(static_cast<int>(std::lround(*fraction * 100.0)));
}

std::optional<long> integerOf(const std::optional<std::string>& text) {
  if (!text) {
    return std::nullopt;
  }
  const std::optional<double> value = parseDecimal(*text);
  if (!value) {
    return std::nullopt;
  }
  // Parsed as a decimal, so a read such as "1.000000" still gives 1.
  return std::lround(*value);
}

// Removes element index of the array at key, when there is such an element.
void removeArrayElement(Json::Value& section, const char* key, std::size_t index) {
  if (!section.isObject() || !section.isMember(key) || !section[key].isArray()) {
    return;
  }
  Json::Value& array = section[key];
  // An out-of-range index leaves the array untouched.
  if (index < array.size()) {
    Json::Value removed;
    array.removeIndex(static_cast<Json::ArrayIndex>(index), &removed);
  }
}

}  // namespace

HeadsetAudio::HeadsetAudio(devices::CTarvixRI6533Device& model, ConfigOpener opener,
                           HostOpener hostOpener)
    : model_(model), opener_(std::move(opener)), hostOpener_(std::move(hostOpener)) {}

HeadsetAudio::~HeadsetAudio() {
  // The host adapter ends first (its listener refers to this object).
  host_.reset();
}

void HeadsetAudio::setHostListener(std::function<void()> listener) {
  // listenerMutex_ guards hostListener_ against the host adapter's callback, which locks the same
  // mutex when it fires.
  std::lock_guard lock(listenerMutex_);
  hostListener_ = std::move(listener);
}

std::optional<BandGains> HeadsetAudio::hostGains() {
  return model_.withAudioState([](HeadsetAudioSettings& s, Bands& bands, Names&,
                                  profiles::CRi6533Profiledata&) -> std::optional<BandGains> {
    // Preset none, or a type outside 1-13, gives no gains for the host.
    if (s.eqType < kPresetFirst || s.eqType > kPresetCustom) {
      return std::nullopt;
    }
    // A band's value is its gain in dB, as the page shows it.
    const Bands values = clampedBands(bands);
    BandGains gains{};
    for (std::size_t k = 0; k < gains.size(); ++k) {
      gains[k] = static_cast<float>(values[k]);
    }
    return gains;
  });
}

MicProcessing HeadsetAudio::storedMic() {
  return model_.withAudioState(
      [](HeadsetAudioSettings&, Bands&, Names&, profiles::CRi6533Profiledata& profile) {
        // The switches come from the stored profile, not from the card.
        const profiles::HeadsetMicProcessing stored = profile.GetMicProcessing();
        return MicProcessing{stored.noiseSuppression, stored.echoCancellation};
      });
}

void HeadsetAudio::shapeOnHost() {
  // Pushes the profile's current equaliser and mic switches to the host adapter, when one is open.
  if (host_) {
    host_->setEqualiser(hostGains());
    host_->setMicProcessing(storedMic());
  }
}

int32_t HeadsetAudio::setNoiseSuppression(bool on) {
  return setMicSwitch(on, true);
}

int32_t HeadsetAudio::setEchoCancellation(bool on) {
  return setMicSwitch(on, false);
}

int32_t HeadsetAudio::setMicSwitch(bool on, bool noise) {
  std::lock_guard lock(mutex_);
  // Without a card, nothing is stored and 0 is returned; the noise flag picks which of the two
  // profile switches is set.
  if (!card_) {
    return 0;
  }
  model_.withAudioState(
      [&](HeadsetAudioSettings&, Bands&, Names&, profiles::CRi6533Profiledata& profile) {
        if (noise) {
          profile.SetNoiseSuppression(on);
        } else {
          profile.SetEchoCancellation(on);
        }
      });
  // The host follows the switch even when the profile could not be written (the model holds
  // it until the next save); the caller hears that it was not kept.
  const bool saved = model_.saveProfile() == 1;
  if (host_) {
    host_->setMicProcessing(storedMic());
  }
  return saved ? 1 : 0;
}

int32_t HeadsetAudio::switchEqualiserOff() {
  std::lock_guard lock(mutex_);
  // Needs the card and a readable equaliser; otherwise nothing changes.
  if (!card_ || !card_->support.processing) {
    return 0;
  }
  // The profile records preset none whatever this write returns.
  write(card_->playback, property::kEqualiser, int32_t{0});
  model_.withAudioState(
      [](HeadsetAudioSettings& s, auto&, auto&, auto&) { s.eqType = kPresetNone; });
  storeAndSave(true);
  shapeOnHost();
  return 1;
}

std::optional<std::string> HeadsetAudio::read(const AudioDeviceRecord& device,
                                              std::string_view name,
                                              std::span<const int32_t> parameter) {
  std::string text;
  // Every card read goes through here, with mutex_ held by the caller: no card, or any non-zero
  // result, gives nullopt, which the probe takes as not supported.
  if (!card_ || card_->config->readProperty(device, name, parameter, text) != kAudioOk) {
    return std::nullopt;
  }
  return text;
}

bool HeadsetAudio::write(const AudioDeviceRecord& device, std::string_view name,
                         PropertyValue value, std::span<const int32_t> parameter) {
  return card_ && card_->config->writeProperty(device, name, value, parameter) == kAudioOk;
}

bool HeadsetAudio::applyEqualiser(std::span<const int> bands) {
  if (!card_ || !card_->support.processing) {
    return false;
  }
  // The switch is written first. Each band's write runs even after an earlier failure, because
  // write is evaluated before ok; the result is false if any write failed.
  bool ok = write(card_->playback, property::kEqualiser, int32_t{1});
  // At most ten bands are written; a shorter span writes only the bands it has.
  for (int b = 0; b < kBandCount && b < static_cast<int>(bands.size()); ++b) {
    ok = write(card_->playback, property::equaliserBand(b), int32_t{bands[b]}) && ok;
  }
  return ok;
}

int32_t HeadsetAudio::attach() {
  std::lock_guard lock(mutex_);
  // The old card is dropped first, so an attach that fails leaves no card, and each card setter
  // then returns 0.
  card_.reset();
  // The profile is repaired before any of it is replayed to the card.
  repairProfile();
  const std::string path = model_.boundSlot().devicePath;
  // No opener, or an opener that returns nothing, gives a quiet 0.
  std::unique_ptr<AudioConfig> config = opener_ ? opener_(path) : nullptr;
  if (!config) {
    return 0;
  }
  if (config->initialise() != kAudioOk) {
    log::warning("headset audio: the sound card's configuration did not start");
    return 0;
  }
  const std::vector<AudioDeviceRecord> playback = config->devices(AudioFlow::Playback);
  // The recording list may be empty; then no recording device is chosen.
  if (playback.empty()) {
    return 0;
  }
  const std::vector<AudioDeviceRecord> recording = config->devices(AudioFlow::Recording);
  const std::optional<AudioDeviceRecord> render = choosePlaybackDevice(playback);
  const std::optional<AudioDeviceRecord> capture = chooseRecordingDevice(recording);
  Card card;
  card.config = std::move(config);
  // A device that was not chosen becomes a record with identifier -1; the probe still reads
  // through it, and whatever fails there is marked unsupported.
  card.playback = render.value_or(AudioDeviceRecord{-1, 0, 0, 0});
  card.recording = capture.value_or(AudioDeviceRecord{-1, 0, 0, 0});
  card.support.cardFound = true;
  card_ = std::move(card);
  // The order is needed: probe sets the support flags that restoreProcessing and readBack consult,
  // and readBack runs after the replay, so the voice effect it records is what the card reports
  // once restored.
  probe();
  restoreProcessing();
  readBack();
  // The host adapter is opened once, on the first attach that has a host opener; later attaches
  // only reshape it. Its listener captures this and forwards under listenerMutex_, which is why
  // the destructor resets host_ first.
  if (!host_ && hostOpener_) {
    host_ = hostOpener_(path, hostGains());
    if (host_) {
      host_->setMicProcessing(storedMic());
      host_->setListener([this] {
        std::lock_guard listenerLock(listenerMutex_);
        if (hostListener_) {
          hostListener_();
        }
      });
    }
  } else {
    shapeOnHost();  // the profile may have been loaded anew
  }
  return 1;
}

void HeadsetAudio::probe() {
  HeadsetAudioState& s = card_->support;
  const AudioDeviceRecord& rec = card_->recording;
  const AudioDeviceRecord& play = card_->playback;
  // voiceEffects needs the mask's voice bit here and, further down, both voice-effect properties
  // to read; a list that cannot be parsed is only logged.
  if (const auto text = read(rec, property::kSupportFeature)) {
    if (const auto features = parseSupportedFeatures(*text)) {
      s.voiceEffects = features->voiceEffect();
    } else {
      log::warning("headset audio: the supported-feature list of the card is not readable");
    }
  }
  // Surround and noise reduction: the system resets them only when their read fails; a
  // property that cannot be read is not supported, so nothing is written to it.
  read(play, property::kSurround, property::kSurroundParameter);
  read(rec, property::kNoiseReduction);
  s.microphoneMute = read(rec, property::kMute).has_value();
  s.microphoneLevel = read(rec, property::kVolumeScalar, property::kMasterChannel).has_value();
  s.monitorMute = read(rec, property::kMonitorMute).has_value();
  s.monitorLevel = read(rec, property::kMonitorVolumeScalar, property::kMonitorChannel).has_value();
  // The equaliser counts as supported only when its switch and all ten bands read; after the first
  // failure, && skips the remaining band reads.
  bool processing = read(play, property::kEqualiser).has_value();
  for (int b = 0; b < kBandCount; ++b) {
    processing = processing && read(play, property::equaliserBand(b)).has_value();
  }
  s.processing = processing;
  s.voiceEffects = s.voiceEffects && read(rec, property::kVoiceEffect).has_value() &&
                   read(rec, property::kVoiceEffectChoice).has_value();
}

void HeadsetAudio::restoreProcessing() {
  // The settings and bands are copied out of withAudioState, so the card writes happen outside it.
  const auto [settings, bands] =
      model_.withAudioState([](HeadsetAudioSettings& s, Bands& b, Names&,
                               profiles::CRi6533Profiledata&) { return std::make_pair(s, b); });
  // Only presets 1-13 are replayed; preset none leaves the card's equaliser as it is.
  if (card_->support.processing && settings.eqType >= kPresetFirst &&
      settings.eqType <= kPresetCustom) {
    applyEqualiser(bands);
  }
  if (card_->support.voiceEffects) {
    write(card_->recording, property::kVoiceEffect, int32_t{settings.magicEnable != 0 ? 1 : 0});
    // Stored types 1-4 become the card's choices 0-3; for example, type 2 writes 1.
    if (settings.magicType >= kVoiceEffectFirst && settings.magicType <= kVoiceEffectLast) {
      write(card_->recording, property::kVoiceEffectChoice, int32_t{settings.magicType - 1});
    }
  }
}

void HeadsetAudio::readBack() {
  const AudioDeviceRecord& rec = card_->recording;
  const std::optional<long> mute = integerOf(read(rec, property::kMute));
  const std::optional<long> level =
      levelOf(read(rec, property::kVolumeScalar, property::kMasterChannel));
  std::optional<long> monitorMute;
  std::optional<long> monitorLevel;
  // The side-tone values are read only when the card answers the monitor maximum; otherwise they
  // stay absent and the profile keeps its own.
  if (read(rec, property::kMonitorMaxVolume)) {
    monitorMute = integerOf(read(rec, property::kMonitorMute));
    monitorLevel = levelOf(read(rec, property::kMonitorVolumeScalar, property::kMonitorChannel));
  }
  std::optional<long> magic;
  if (card_->support.voiceEffects) {
    magic = integerOf(read(rec, property::kVoiceEffect));
  }
  const std::optional<long> choice = integerOf(read(rec, property::kVoiceEffectChoice));
  model_.withAudioState(
      [&](HeadsetAudioSettings& s, Bands&, Names&, profiles::CRi6533Profiledata&) {
        // A property whose read failed leaves its field as the profile has it.
        if (mute) {
          // The card's mute 0 means the microphone is on, which the profile stores as select 1.
          s.micInSelect = *mute == 0 ? 1 : 0;
        }
        if (level) {
          s.micInValue = static_cast<int32_t>(*level);
        }
        if (monitorMute) {
          s.micMonitorSelect = *monitorMute == 0 ? 1 : 0;
        }
        if (monitorLevel) {
          s.micMonitorValue = static_cast<int32_t>(*monitorLevel);
        }
        if (magic) {
          s.magicEnable = *magic != 0 ? 1 : 0;
        }
        // The card's choice 0-3 becomes profile type 1-4; other values are ignored.
        if (choice && *choice >= 0 && *choice <= 3) {
          s.magicType = static_cast<int32_t>(*choice + 1);
        }
      });
}

void HeadsetAudio::repairProfile() {
  // Only when a section is set aside is the repaired profile saved at once; the clamps and the
  // preset curve stay in memory until the next save.
  bool keptAside = false;
  model_.withAudioState([&](HeadsetAudioSettings& s, Bands& bands, Names& names,
                            profiles::CRi6533Profiledata& profile) {
    Json::Value& section = profile.MutableSection();
    if (section.isObject()) {
      // A section of the wrong shape reads as absent (defaults); it is kept beside the others
      // under another key rather than lost at the next save.
      const std::pair<const char*, bool (Json::Value::*)() const> expected[] = {
          {"SystemSetStages", &Json::Value::isObject},
          {"EQHzValueInfo", &Json::Value::isArray},
          {"CustomEQNameInfo", &Json::Value::isArray},
          {"CustomEQHzValueInfo", &Json::Value::isArray}};
      for (const auto& [key, isRightShape] : expected) {
        // Example: an "EQHzValueInfo" holding an object is copied to "EQHzValueInfo_unreadable"
        // and removed, so the profile reads that key as absent.
        if (section.isMember(key) && !(section[key].*isRightShape)()) {
          section[std::string(key) + "_unreadable"] = section[key];
          section.removeMember(key);
          keptAside = true;
        }
      }
    }
    s.micInValue = clampLevel(s.micInValue);
    s.micMonitorValue = clampLevel(s.micMonitorValue);
    // An out-of-range type falls back to none.
    if (s.eqType < kPresetNone || s.eqType > kPresetCustom) {
      s.eqType = kPresetNone;
    }
    // A fixed preset is its table's curve: profiles (the default one too) may hold zeros for
    // it, and what the page shows must be what choosing the preset plays.
    if (s.eqType >= kPresetFirst && s.eqType <= kPresetLast) {
      bands = tableBands(s.eqType);
      profile.SetEqPreset(s.eqType, bands);
    }
    // Names beyond twenty are dropped from the list in memory.
    if (names.size() > kMaxCustomEqualisers) {
      names.resize(kMaxCustomEqualisers);
    }
    // Whatever the profile held, the bands end up as ten clamped values.
    bands = clampedBands(bands);
  });
  if (keptAside) {
    log::warning("headset audio: an unreadable audio section of the profile was kept aside");
    storeAndSave(true);
  }
}

void HeadsetAudio::storeAndSave(bool save) {
  // Copies the settings into the profile; with save, the profile is also written out, and its
  // result is not looked at.
  model_.withAudioState([](HeadsetAudioSettings& s, Bands&, Names&,
                           profiles::CRi6533Profiledata& profile) { profile.SetAudioSettings(s); });
  if (save) {
    model_.saveProfile();
  }
}

HeadsetAudioState HeadsetAudio::state() {
  std::lock_guard lock(mutex_);
  // Without a card, the support flags are the defaults, but the stored settings, bands, names and
  // mic switches are still reported.
  HeadsetAudioState out = card_ ? card_->support : HeadsetAudioState{};
  model_.withAudioState(
      [&](HeadsetAudioSettings& s, Bands& b, Names& n, profiles::CRi6533Profiledata&) {
        out.settings = s;
        out.bands = clampedBands(b);
        out.customNames = n;
      });
  out.mic = storedMic();
  if (card_) {
    // The card name is the recording device's identifier as text, which is -1 when no recording
    // device was chosen.
    out.cardName = std::to_string(card_->recording.identifier);
  }
  out.hostShaping = host_ != nullptr;
  if (host_) {
    out.host = host_->state();
  }
  return out;
}

int32_t HeadsetAudio::setMicrophoneOn(bool on) {
  std::lock_guard lock(mutex_);
  // The write must succeed before the profile changes; the card takes mute 1 for off and 0 for on,
  // the reverse of micInSelect.
  if (!card_ || !card_->support.microphoneMute ||
      !write(card_->recording, property::kMute, int32_t{on ? 0 : 1})) {
    return 0;
  }
  model_.withAudioState(
      [&](HeadsetAudioSettings& s, auto&, auto&, auto&) { s.micInSelect = on ? 1 : 0; });
  storeAndSave(true);
  return 1;
}

int32_t HeadsetAudio::setMicrophoneLevel(int level) {
  std::lock_guard lock(mutex_);
  level = clampLevel(level);
  // The level is clamped first and written as a fraction: 69 goes out as 0.69f and is kept as 69.
  if (!card_ || !card_->support.microphoneLevel ||
      !write(card_->recording, property::kVolumeScalar, static_cast<float>(level) / 100.0F,
             property::kMasterChannel)) {
    return 0;
  }
  model_.withAudioState(
      [&](HeadsetAudioSettings& s, auto&, auto&, auto&) { s.micInValue = level; });
  storeAndSave(true);
  return 1;
}

int32_t HeadsetAudio::setMonitorOn(bool on) {
  std::lock_guard lock(mutex_);
  if (!card_ || !card_->support.monitorMute ||
      !write(card_->recording, property::kMonitorMute, int32_t{on ? 0 : 1})) {
    return 0;
  }
  model_.withAudioState(
      [&](HeadsetAudioSettings& s, auto&, auto&, auto&) { s.micMonitorSelect = on ? 1 : 0; });
  storeAndSave(true);
  return 1;
}

int32_t HeadsetAudio::setMonitorLevel(int level) {
  std::lock_guard lock(mutex_);
  level = clampLevel(level);
  if (!card_ || !card_->support.monitorLevel ||
      !write(card_->recording, property::kMonitorVolumeScalar, static_cast<float>(level) / 100.0F,
             property::kMonitorChannel)) {
    return 0;
  }
  model_.withAudioState(
      [&](HeadsetAudioSettings& s, auto&, auto&, auto&) { s.micMonitorValue = level; });
  storeAndSave(true);
  return 1;
}

int32_t HeadsetAudio::setVoiceEffectOn(bool on) {
  std::lock_guard lock(mutex_);
  if (!card_ || !card_->support.voiceEffects) {
    return 0;
  }
  // Turning the effect on also writes mic echo off.
  write(card_->recording, property::kVoiceEffect, int32_t{on ? 1 : 0});
  if (on) {
    write(card_->recording, property::kMicEcho, int32_t{0});
  }
  // Kept whatever the writes returned: the choice is the user's, the effect follows it.
  model_.withAudioState(
      [&](HeadsetAudioSettings& s, auto&, auto&, auto&) { s.magicEnable = on ? 1 : 0; });
  storeAndSave(true);
  return 1;
}

int32_t HeadsetAudio::chooseVoiceEffect(int effect) {
  std::lock_guard lock(mutex_);
  if (!card_ || !card_->support.voiceEffects || effect < kVoiceEffectFirst ||
      effect > kVoiceEffectLast) {
    return 0;
  }
  // Effect 1-4 is written as choice 0-3; the profile keeps the effect whatever the write returns.
  write(card_->recording, property::kVoiceEffectChoice, int32_t{effect - 1});
  model_.withAudioState(
      [&](HeadsetAudioSettings& s, auto&, auto&, auto&) { s.magicType = effect; });
  storeAndSave(true);
  return 1;
}

int32_t HeadsetAudio::setBand(int band, int value) {
  std::lock_guard lock(mutex_);
  if (!card_ || !card_->support.processing || band < 0 || band >= kBandCount) {
    return 0;
  }
  value = clampBand(value);
  if (!write(card_->playback, property::equaliserBand(band), int32_t{value})) {
    return 0;
  }
  // The equaliser is now the user's own curve; it is kept in the profile once saved as a
  // custom equaliser (the profile file is not rewritten on every band move).
  model_.withAudioState(
      [&](HeadsetAudioSettings& s, Bands& bands, Names&, profiles::CRi6533Profiledata& profile) {
        bands = clampedBands(bands);
        // The bands are first normalised to ten clamped values, so the index is always in range,
        // and only the moved band's entry changes.
        bands[static_cast<std::size_t>(band)] = value;
        s.eqType = kPresetCustom;
        s.customEqSelectIndex = -1;  // the curve is no saved entry's any more
        profile.SetAudioSettings(s);
      });
  shapeOnHost();
  return 1;
}

int32_t HeadsetAudio::choosePreset(int preset, int selectedCustom) {
  // The custom case is passed on before locking, because chooseCustomEqualiser takes mutex_
  // itself.
  if (preset == kPresetCustom) {
    return chooseCustomEqualiser(selectedCustom);
  }
  std::lock_guard lock(mutex_);
  if (!card_ || !card_->support.processing || preset < kPresetFirst || preset > kPresetLast) {
    return 0;
  }
  const Bands values = tableBands(preset);
  // The preset is stored whatever applyEqualiser returns.
  applyEqualiser(values);
  model_.withAudioState(
      [&](HeadsetAudioSettings& s, Bands& bands, Names&, profiles::CRi6533Profiledata& profile) {
        s.eqType = preset;
        bands = values;
        // The profile's copy of the preset is what a later load shows: keep it the applied one.
        profile.SetEqPreset(preset, values);
      });
  storeAndSave(true);
  shapeOnHost();
  return 1;
}

int32_t HeadsetAudio::chooseCustomEqualiser(int index) {
  std::lock_guard lock(mutex_);
  if (!card_ || !card_->support.processing || index < 0) {
    return 0;
  }
  std::optional<Bands> values;
  model_.withAudioState(
      [&](HeadsetAudioSettings&, Bands&, Names& names, profiles::CRi6533Profiledata& profile) {
        // An index past the names gives no curve and a 0, as does a failed card write; in both
        // cases nothing is stored.
        if (static_cast<std::size_t>(index) < names.size()) {
          values = clampedBands(profile.GetCustomEq(static_cast<std::size_t>(index)));
        }
      });
  if (!values || !applyEqualiser(*values)) {
    return 0;
  }
  model_.withAudioState([&](HeadsetAudioSettings& s, Bands& bands, Names&, auto&) {
    s.eqType = kPresetCustom;
    s.customEqSelectIndex = index;
    bands = *values;
  });
  storeAndSave(true);
  shapeOnHost();
  return 1;
}

int32_t HeadsetAudio::saveCustomEqualiser(const std::string& name, std::span<const int> bands,
                                          int selectedCustom) {
  std::lock_guard lock(mutex_);
  const std::string wanted = trimmed(name);
  const Bands values = clampedBands(bands);
  const int32_t result =
      model_.withAudioState([&](HeadsetAudioSettings& s, Bands& current, Names& names,
                                profiles::CRi6533Profiledata& profile) -> int32_t {
        // An empty or all-blank name overwrites the selected custom entry's bands; any other name
        // adds a new entry, and with "Rock" saved, "rock" returns kCustomNameExists.
        if (wanted.empty()) {
          if (selectedCustom < 0 || static_cast<std::size_t>(selectedCustom) >= names.size()) {
            return kCustomRefused;
          }
          profile.SetCustomEq(static_cast<std::size_t>(selectedCustom), values);
          s.customEqSelectIndex = selectedCustom;
        } else {
          // Twenty entries is the limit.
          if (names.size() >= kMaxCustomEqualisers) {
            return kCustomRefused;
          }
          const std::string key = folded(wanted);
          for (const std::string& existing : names) {
            if (folded(existing) == key) {
              return kCustomNameExists;
            }
          }
          names.push_back(wanted);
          profile.SetCustomEq(names.size() - 1, values);
          profile.SetCustomEqNames(names);
          s.customEqSelectIndex = static_cast<int32_t>(names.size() - 1);
        }
        // The shown bands become the saved curve.
        current = values;
        return kCustomSaved;
      });
  // A refusal changes nothing, so only a save writes the profile.
  if (result == kCustomSaved) {
    storeAndSave(true);
  }
  return result;
}

int32_t HeadsetAudio::deleteCustomEqualiser(int index) {
  std::lock_guard lock(mutex_);
  bool custom = false;
  Bands shown;
  const bool removed =
      model_.withAudioState([&](HeadsetAudioSettings& s, Bands& bands, Names& names,
                                profiles::CRi6533Profiledata& profile) {
        if (index < 0 || static_cast<std::size_t>(index) >= names.size()) {
          return false;
        }
        // The name and its bands leave together, so every other name keeps its own curve.
        names.erase(names.begin() + index);
        removeArrayElement(profile.MutableSection(), "CustomEQHzValueInfo",
                           static_cast<std::size_t>(index));
        profile.SetCustomEqNames(names);
        // Deleting the last name falls back to preset 1 and its table curve. Otherwise the
        // selection moves to entry 0, and if a custom curve was in effect, entry 0's curve
        // replaces it.
        if (names.empty()) {
          s.eqType = kPresetFirst;
          s.customEqSelectIndex = 0;
          bands = tableBands(kPresetFirst);
          profile.SetEqPreset(kPresetFirst, bands);
          custom = true;  // preset 1 is now in effect
        } else {
          s.customEqSelectIndex = 0;
          if (s.eqType == kPresetCustom) {
            bands = clampedBands(profile.GetCustomEq(0));
            custom = true;
          }
        }
        shown = bands;
        return true;
      });
  if (!removed) {
    return 0;
  }
  // What the page shows after the delete is what the headset plays.
  if (custom) {
    // The card is rewritten only when the curve in effect changed; the profile is saved whatever
    // the write returns.
    applyEqualiser(shown);
  }
  storeAndSave(true);
  shapeOnHost();
  return 1;
}

}  // namespace zr::audio

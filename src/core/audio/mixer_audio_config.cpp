/*
 * Serves the microphone and monitor properties of the card's recording device from its mixer, and
 * hands every other property name to the MemoryAudioConfig store whatever the device. readProperty
 * and writeProperty find the name in a fixed table and refuse any device but the recording one.
 * Under mutex_ they then run readMixer or writeMixer, which turn the table's kind into MixerPort
 * calls. A scalar write remembers the fraction and the step it set for its path, so a later scalar
 * read returns that fraction while the card still holds that step; a raw write forgets it.
 */
#include "core/audio/mixer_audio_config.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/audio/audio_properties.h"

namespace zr::audio {

namespace {

// What a property asks of a mixer path.
struct MixerProperty {
  std::string_view name;
  MixerPath path;
  std::string_view what;  // "mute", "scalar", "raw", "max", "min", "step"
};

// Each name maps to one path and one kind; names absent here never reach the mixer and go to the
// store.
constexpr MixerProperty kMixerProperties[] = {
    {property::kMute, MixerPath::Microphone, "mute"},
    {property::kVolumeScalar, MixerPath::Microphone, "scalar"},
    {property::kVolume, MixerPath::Microphone, "raw"},
    {property::kMaxVolume, MixerPath::Microphone, "max"},
    {property::kMinVolume, MixerPath::Microphone, "min"},
    {property::kVolumeStep, MixerPath::Microphone, "step"},
    {property::kMonitorMute, MixerPath::Monitor, "mute"},
    {property::kMonitorVolumeScalar, MixerPath::Monitor, "scalar"},
    {property::kMonitorVolume, MixerPath::Monitor, "raw"},
    {property::kMonitorMaxVolume, MixerPath::Monitor, "max"},
    {property::kMonitorMinVolume, MixerPath::Monitor, "min"},
    {property::kMonitorVolumeStep, MixerPath::Monitor, "step"},
};

const MixerProperty* mixerProperty(std::string_view name) {
  for (const MixerProperty& p : kMixerProperties) {
    if (p.name == name) {
      return &p;
    }
  }
  return nullptr;
}

// Six decimals, so step 11 on a range of 0..16 reads "0.687500".
std::string fractionText(double fraction) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6f", fraction);
  return buffer;
}

// An integer converts exactly; otherwise the value is taken as a float, and NaN or infinity gives
// nullopt, which writeMixer turns into kAudioBadValue.
std::optional<double> numberOf(const PropertyValue& value) {
  if (const auto* i = std::get_if<int32_t>(&value)) {
    return *i;
  }
  const float f = std::get<float>(value);
  if (!std::isfinite(f)) {
    return std::nullopt;
  }
  return f;
}

}  // namespace

MixerAudioConfig::MixerAudioConfig(std::unique_ptr<MixerPort> mixer,
                                   std::shared_ptr<MemoryAudioConfig> processing,
                                   int64_t featureMask)
    : mixer_(std::move(mixer)), memory_(std::move(processing)) {
  // Without a shared store, a new one lists only this card's playback and recording devices; a
  // shared store keeps its own list, and devices() reports that list.
  if (!memory_) {
    memory_ = std::make_shared<MemoryAudioConfig>(std::vector{playbackDevice()},
                                                  std::vector{recordingDevice()}, featureMask);
  }
}

int32_t MixerAudioConfig::initialise() {
  return kAudioOk;
}

std::vector<AudioDeviceRecord> MixerAudioConfig::devices(AudioFlow flow) {
  return memory_->devices(flow);
}

AudioDeviceRecord MixerAudioConfig::playbackDevice() const {
  return {mixer_->cardIndex(), kAudioTypeSpeakers, 0, kAudioStateActive};
}

AudioDeviceRecord MixerAudioConfig::recordingDevice() const {
  return {mixer_->cardIndex(), kAudioTypeMicrophone, 0, kAudioStateActive};
}

std::optional<MixerAudioConfig::Remembered>& MixerAudioConfig::remembered(MixerPath path) {
  return path == MixerPath::Microphone ? microphone_ : monitor_;
}

int32_t MixerAudioConfig::readProperty(const AudioDeviceRecord& device, std::string_view name,
                                       std::span<const int32_t> parameter, std::string& text) {
  // The table is checked first, so a mixer name never reaches the store, even when asked for the
  // playback device; the device check runs before the lock is taken.
  const MixerProperty* p = mixerProperty(name);
  if (p == nullptr) {
    return memory_->readProperty(device, name, parameter, text);
  }
  // The microphone and its monitoring belong to the recording side.
  if (device != recordingDevice()) {
    return kAudioNotSupported;
  }
  std::lock_guard lock(mutex_);
  return readMixer(p->path, p->what, text);
}

int32_t MixerAudioConfig::writeProperty(const AudioDeviceRecord& device, std::string_view name,
                                        PropertyValue value, std::span<const int32_t> parameter) {
  const MixerProperty* p = mixerProperty(name);
  if (p == nullptr) {
    return memory_->writeProperty(device, name, value, parameter);
  }
  if (device != recordingDevice()) {
    return kAudioNotSupported;
  }
  std::lock_guard lock(mutex_);
  return writeMixer(p->path, p->what, value);
}

int32_t MixerAudioConfig::readMixer(MixerPath path, std::string_view what, std::string& text) {
  if (what == "mute") {
    const std::optional<bool> on = mixer_->switchOn(path);
    if (!on) {
      return kAudioNotSupported;
    }
    // Inverted on purpose: a switch that is on lets sound through and reads "0", and an off switch
    // reads "1" (muted).
    text.assign(1, *on ? '0' : '1');
    return kAudioOk;
  }
  const std::optional<MixerRange> range = mixer_->volumeRange(path);
  // An empty or inverted range, such as 0..0, makes every volume kind unsupported, raw reads
  // included.
  if (!range || range->max <= range->min) {
    return kAudioNotSupported;
  }
  if (what == "max" || what == "min" || what == "step") {
    text = std::to_string(what == "max" ? range->max : what == "min" ? range->min : 1L);
    return kAudioOk;
  }
  const std::optional<long> raw = mixer_->volume(path);
  if (!raw) {
    return kAudioFailed;
  }
  if (what == "raw") {
    text = std::to_string(*raw);
    return kAudioOk;
  }
  // The fraction written last, while nobody has moved the card away from its step.
  const std::optional<Remembered>& last = remembered(path);
  // Example: writing 0.69 on 0..16 set step 11; while the card reads 11 the text is "0.690000",
  // and once something else moves it to 12 the text is 12/16, "0.750000".
  if (last && last->raw == *raw) {
    text = fractionText(last->fraction);
    return kAudioOk;
  }
  text = fractionText(static_cast<double>(*raw - range->min) /
                      static_cast<double>(range->max - range->min));
  return kAudioOk;
}

int32_t MixerAudioConfig::writeMixer(MixerPath path, std::string_view what,
                                     const PropertyValue& value) {
  // The value is checked before the kind, so NaN sent to a read-only name still gives
  // kAudioBadValue.
  const std::optional<double> number = numberOf(value);
  if (!number) {
    return kAudioBadValue;
  }
  if (what == "mute") {
    if (!mixer_->switchOn(path)) {
      return kAudioNotSupported;
    }
    // Any nonzero number mutes: 1 or 0.5 turns the switch off, and only 0 turns it on.
    return mixer_->setSwitch(path, *number == 0) ? kAudioOk : kAudioFailed;
  }
  if (what != "scalar" && what != "raw") {
    return kAudioNotSupported;  // the range is read-only
  }
  const std::optional<MixerRange> range = mixer_->volumeRange(path);
  if (!range || range->max <= range->min) {
    return kAudioNotSupported;
  }
  long raw = 0;
  if (what == "scalar") {
    // Out-of-range fractions are clamped first: 1.5 becomes 1.0 and later reads back as
    // "1.000000".
    const double fraction = std::clamp(*number, 0.0, 1.0);
    // Rounded to the nearest step, never truncated: 0.69 of 0..16 is step 11 (68.75%).
    raw = range->min + std::lround(fraction * static_cast<double>(range->max - range->min));
    if (!mixer_->setVolume(path, raw)) {
      return kAudioFailed;
    }
    // Stored only after the card accepted the step, so a failed write keeps the earlier remembered
    // fraction.
    remembered(path) = Remembered{static_cast<float>(fraction), raw};
    return kAudioOk;
  }
  // Rounded, then clamped to the range: 20.6 on 0..16 becomes 21, then 16.
  raw = std::clamp(std::lround(*number), range->min, range->max);
  if (!mixer_->setVolume(path, raw)) {
    return kAudioFailed;
  }
  // A raw write drops the remembered fraction, so scalar reads go back to the fraction computed
  // from the step.
  remembered(path).reset();
  return kAudioOk;
}

}  // namespace zr::audio

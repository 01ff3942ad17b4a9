/*
 * An in-memory AudioConfig that keeps the chip's processing properties as text, one value per
 * physical device and name. Reads and writes first reject a device that matches none of the stored
 * records, then names outside the kept list or the band names, so other names report not
 * supported. A kept property reads back what was last written, or "0" before any write. The values
 * and the write counter are guarded by one mutex, and storedValue and writeCount let callers
 * inspect both without going through readProperty.
 */
#include "core/audio/memory_audio_config.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/audio/audio_properties.h"

namespace zr::audio {

namespace {

// The chip's processing settings; "EQ_Slider<n>" are recognised by prefix.
constexpr std::array<std::string_view, 11> kKeptProperties{
    property::kVoiceEffect,    property::kVoiceEffectChoice, property::kMicEcho,
    property::kNoiseReduction, property::kNoiseCalibration,  property::kEqualiser,
    property::kRoomEffect,     property::kEnvironment,       property::kRoomSize,
    property::kSurround,       "XearSurrHP_Enable"};

// Builds each band's name with property::equaliserBand and compares, so a name is a band only for
// indexes 0 to kBandCount-1.
bool isBandProperty(std::string_view name) {
  for (int b = 0; b < kBandCount; ++b) {
    if (name == property::equaliserBand(b)) {
      return true;
    }
  }
  return false;
}

// One key per physical device: the records of one device share its identifier and type.
int32_t deviceKey(const AudioDeviceRecord& device) {
  // For example, identifier 2 and type 3 give key 131; records that differ only in other fields
  // share their values.
  return device.identifier * 64 + device.type;
}

}  // namespace

// Integers print as plain decimals; floats get six decimals, so 1.5F is stored as "1.500000".
std::string propertyText(const PropertyValue& value) {
  if (const auto* i = std::get_if<int32_t>(&value)) {
    return std::to_string(*i);
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6f", static_cast<double>(std::get<float>(value)));
  return buffer;
}

MemoryAudioConfig::MemoryAudioConfig(std::vector<AudioDeviceRecord> playback,
                                     std::vector<AudioDeviceRecord> recording, int64_t featureMask)
    : playback_(std::move(playback)), recording_(std::move(recording)), featureMask_(featureMask) {}

// Returns a copy, so changing the result leaves the configured lists unchanged.
std::vector<AudioDeviceRecord> MemoryAudioConfig::devices(AudioFlow flow) {
  return flow == AudioFlow::Playback ? playback_ : recording_;
}

bool MemoryAudioConfig::keeps(std::string_view name) {
  return std::find(kKeptProperties.begin(), kKeptProperties.end(), name) != kKeptProperties.end() ||
         isBandProperty(name);
}

bool MemoryAudioConfig::known(const AudioDeviceRecord& device) const {
  return std::find(playback_.begin(), playback_.end(), device) != playback_.end() ||
         std::find(recording_.begin(), recording_.end(), device) != recording_.end();
}

int32_t MemoryAudioConfig::readProperty(const AudioDeviceRecord& device, std::string_view name,
                                        std::span<const int32_t> /*parameter*/, std::string& text) {
  if (!known(device)) {
    return kAudioNoDevice;
  }
  // Answered before the kept-name check and without the lock; mask 5 reads as "5,0,0,0,0,0,0".
  if (name == property::kSupportFeature) {
    text = std::to_string(featureMask_) + ",0,0,0,0,0,0";
    return kAudioOk;
  }
  if (!keeps(name)) {
    return kAudioNotSupported;
  }
  std::lock_guard lock(mutex_);
  const auto it = values_.find(std::make_pair(deviceKey(device), std::string(name)));
  text = it == values_.end() ? "0" : it->second;
  return kAudioOk;
}

int32_t MemoryAudioConfig::writeProperty(const AudioDeviceRecord& device, std::string_view name,
                                         PropertyValue value,
                                         std::span<const int32_t> /*parameter*/) {
  if (!known(device)) {
    return kAudioNoDevice;
  }
  if (!keeps(name)) {
    return kAudioNotSupported;
  }
  std::lock_guard lock(mutex_);
  // Overwrites any earlier text, and every accepted write counts, even one that repeats the stored
  // value.
  values_[std::make_pair(deviceKey(device), std::string(name))] = propertyText(value);
  ++writes_;
  return kAudioOk;
}

std::optional<std::string> MemoryAudioConfig::storedValue(const AudioDeviceRecord& device,
                                                          std::string_view name) const {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(std::make_pair(deviceKey(device), std::string(name)));
  if (it == values_.end()) {
    return std::nullopt;
  }
  return it->second;
}

int MemoryAudioConfig::writeCount() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

}  // namespace zr::audio

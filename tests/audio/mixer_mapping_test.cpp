// The property mapping of a sound card's audio configuration: the microphone and side-tone on
// the card's mixer (through a fake mixer), everything else in the processing store.

#include <gtest/gtest.h>

#include <cmath>

#include "core/audio/audio_properties.h"
#include "core/audio/device_choice.h"
#include "core/audio/mixer_audio_config.h"

namespace zr::audio {
namespace {

// This is one mixer path of the fake card. It defaults to present, with a range of 0..16, raw 0
// and the switch on.
struct Path {
  bool present = true;
  MixerRange range{0, 16};
  long raw = 0;
  bool on = true;
};

// Each setter stores the value before reporting whether the path is present. Checking raw or on
// therefore shows whether the config called the setter at all.
class TableMixer : public MixerPort {
 public:
  Path mic;
  Path monitor;
  int cardIndex() const override { return 3; }
  std::string cardName() const override { return "table"; }
  std::optional<MixerRange> volumeRange(MixerPath p) override {
    return of(p).present ? std::optional(of(p).range) : std::nullopt;
  }
  std::optional<long> volume(MixerPath p) override {
    return of(p).present ? std::optional(of(p).raw) : std::nullopt;
  }
  bool setVolume(MixerPath p, long raw) override {
    of(p).raw = raw;
    return of(p).present;
  }
  std::optional<bool> switchOn(MixerPath p) override {
    return of(p).present ? std::optional(of(p).on) : std::nullopt;
  }
  bool setSwitch(MixerPath p, bool on) override {
    of(p).on = on;
    return of(p).present;
  }
  Path& of(MixerPath p) { return p == MixerPath::Microphone ? mic : monitor; }
};

// MixerAudioConfig owns the TableMixer. mixer stays a plain pointer so tests can set up and
// inspect the table behind the config.
struct Card {
  Card() {
    auto owned = std::make_unique<TableMixer>();
    mixer = owned.get();
    config = std::make_unique<MixerAudioConfig>(std::move(owned));
  }
  // Any status other than kAudioOk reads as nullopt. Both read and write default to the recording
  // device.
  std::optional<std::string> read(std::string_view name, bool recording = true) {
    std::string text;
    const auto device = recording ? config->recordingDevice() : config->playbackDevice();
    if (config->readProperty(device, name, {}, text) != kAudioOk) {
      return std::nullopt;
    }
    return text;
  }
  int32_t write(std::string_view name, PropertyValue v, bool recording = true) {
    const auto device = recording ? config->recordingDevice() : config->playbackDevice();
    return config->writeProperty(device, name, v, {});
  }
  TableMixer* mixer = nullptr;
  std::unique_ptr<MixerAudioConfig> config;
};

// The scalar read must succeed and parse. The value is scaled to a whole percent by rounding.
long levelRead(Card& card, std::string_view name) {
  return std::lround(*parseDecimal(*card.read(name)) * 100.0);
}

// Level 69 maps to raw 5 on 0..7 (4.83 rounds up), 11 on 0..16 (11.04), 69 on 0..100, and -310 on
// -1000..0 (-1000 + 690).
TEST(MixerMappingTest, LevelsRoundTripOnEveryStepSize) {
  // Level 69 reads back 69 whether the card has 8, 17, 101 or 1001 steps, also as dB-style
  // negative ranges; the card itself holds the nearest step.
  const struct {
    MixerRange range;
    long expectedRaw;
  } cases[] = {{{0, 7}, 5}, {{0, 16}, 11}, {{0, 100}, 69}, {{-1000, 0}, -310}};
  for (const auto& c : cases) {
    Card card;
    card.mixer->mic.range = c.range;
    card.mixer->monitor.range = c.range;
    for (int level : {0, 1, 50, 69, 99, 100}) {
      ASSERT_EQ(card.write(property::kVolumeScalar, static_cast<float>(level) / 100.0F), kAudioOk);
      // The range maximum labels which case failed.
      EXPECT_EQ(levelRead(card, property::kVolumeScalar), level) << c.range.max;
      ASSERT_EQ(card.write(property::kMonitorVolumeScalar, static_cast<float>(level) / 100.0F),
                kAudioOk);
      EXPECT_EQ(levelRead(card, property::kMonitorVolumeScalar), level);
    }
    ASSERT_EQ(card.write(property::kVolumeScalar, 0.69F), kAudioOk);
    EXPECT_EQ(card.mixer->mic.raw, c.expectedRaw) << c.range.max;
  }
}

// Raw 4 of 16 reads back as 25. Reads follow what the card holds now, not the last value written.
TEST(MixerMappingTest, AValueMovedByAnotherProgramReadsAsTheCardHasIt) {
  Card card;
  ASSERT_EQ(card.write(property::kVolumeScalar, 0.69F), kAudioOk);
  card.mixer->mic.raw = 4;  // 4 of 16
  EXPECT_EQ(levelRead(card, property::kVolumeScalar), 25);
  EXPECT_EQ(card.read(property::kVolume), "4");
  EXPECT_EQ(card.read(property::kMaxVolume), "16");
  EXPECT_EQ(card.read(property::kMinVolume), "0");
}

// Mute 1 turns the path's switch off, and mute 0 turns it on.
TEST(MixerMappingTest, MuteIsTheSwitchTurnedOff) {
  Card card;
  EXPECT_EQ(card.read(property::kMute), "0");
  ASSERT_EQ(card.write(property::kMute, int32_t{1}), kAudioOk);
  EXPECT_FALSE(card.mixer->mic.on);
  EXPECT_EQ(card.read(property::kMute), "1");
  ASSERT_EQ(card.write(property::kMonitorMute, int32_t{0}), kAudioOk);
  EXPECT_TRUE(card.mixer->monitor.on);
  // The monitor write leaves the microphone switch off, as the earlier mute set it.
  EXPECT_TRUE(card.mixer->mic.on == false);  // the other path is untouched
}

TEST(MixerMappingTest, WhatTheCardLacksIsNotSupportedAndNothingIsWritten) {
  Card card;
  card.mixer->monitor.present = false;
  // With the monitor path absent, its mute and range reads fail instead of returning defaults.
  EXPECT_FALSE(card.read(property::kMonitorMute));
  EXPECT_FALSE(card.read(property::kMonitorMaxVolume));
  EXPECT_EQ(card.write(property::kMonitorVolumeScalar, 0.5F), kAudioNotSupported);
  // The microphone belongs to the recording device only.
  EXPECT_FALSE(card.read(property::kMute, /*recording=*/false));
  // Unknown names, and a non-finite level.
  EXPECT_EQ(card.write("NoSuchControl", int32_t{1}), kAudioNotSupported);
  // A NaN level is rejected as a bad value before the mixer is touched, so raw stays 0.
  EXPECT_EQ(card.write(property::kVolumeScalar, std::nanf("")), kAudioBadValue);
  EXPECT_EQ(card.mixer->mic.raw, 0);
  // The range is read-only.
  EXPECT_EQ(card.write(property::kMaxVolume, int32_t{99}), kAudioNotSupported);
}

TEST(MixerMappingTest, ProcessingSettingsAreKeptPerDevice) {
  Card card;
  EXPECT_EQ(card.read(property::kEqualiser, false), "0");
  // Band index 9 is stored as "EQ_Slider10". Playback and recording keep separate values, so the
  // recording device still reads "0".
  ASSERT_EQ(card.write(property::equaliserBand(9), int32_t{-7}, false), kAudioOk);
  EXPECT_EQ(card.read("EQ_Slider10", false), "-7");
  EXPECT_EQ(card.read("EQ_Slider10", true), "0");
  ASSERT_EQ(card.write(property::kVoiceEffectChoice, int32_t{2}), kAudioOk);
  EXPECT_EQ(card.read(property::kVoiceEffectChoice), "2");
  // The feature string read from the card must parse and must report voice effects.
  const auto features = parseSupportedFeatures(*card.read(property::kSupportFeature));
  ASSERT_TRUE(features);
  EXPECT_TRUE(features->voiceEffect());
  // A record that names no device of this card.
  std::string text;
  // A record whose identifier is not one of this card's devices gets kAudioNoDevice.
  EXPECT_EQ(
      card.config->readProperty(AudioDeviceRecord{9, 1, 0, 1}, property::kEqualiser, {}, text),
      kAudioNoDevice);
}

TEST(DeviceChoiceTest, PlaybackByTypeAndStateRecordingByType) {
  const std::vector<AudioDeviceRecord> playback{
      {1, 4, 0, 1}, {2, 1, 0, 0}, {3, 12, 0, 1}, {4, 1, 0, 1}};
  // Identifier 4 wins: it has type 1 and state 1. Identifier 2 also has type 1, but its state is
  // 0.
  EXPECT_EQ(choosePlaybackDevice(playback)->identifier, 4);  // active speakers first
  const std::vector<AudioDeviceRecord> noSpeakers{{1, 4, 0, 1}, {3, 7, 0, 1}, {5, 12, 0, 1}};
  // With no type-1 record, the type-12 record is picked over types 4 and 7.
  EXPECT_EQ(choosePlaybackDevice(noSpeakers)->identifier, 5);
  // A lone type-1 record with state 0 yields no choice.
  EXPECT_FALSE(choosePlaybackDevice(std::vector<AudioDeviceRecord>{{1, 1, 0, 0}}));
  const std::vector<AudioDeviceRecord> recording{{1, 5, 0, 1}, {2, 2, 0, 0}, {3, 2, 0, 1}};
  // Of the two type-2 records, identifier 2 is picked even though its state is 0.
  EXPECT_EQ(chooseRecordingDevice(recording)->identifier, 2);  // whatever its state

  // A six-field list is refused, and so is a list with a non-numeric field. Spaces around fields
  // are accepted, as are eight fields.
  EXPECT_FALSE(parseSupportedFeatures("131072,0,0,0,0,0"));
  EXPECT_FALSE(parseSupportedFeatures("x,0,0,0,0,0,0"));
  const auto f = parseSupportedFeatures("131073, 1,2,3, 4,5, 6 ,7");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->field4, 4);
  EXPECT_EQ(f->field6, 6);
  EXPECT_TRUE(f->voiceEffect());
  // A first field of 1 parses, but it gives no voice effect.
  EXPECT_FALSE(parseSupportedFeatures("1,0,0,0,0,0,0")->voiceEffect());
}

}  // namespace
}  // namespace zr::audio

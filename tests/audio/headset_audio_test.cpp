// The headset's audio operations on the headset model and the simulated headset's sound card:
// start-up, the microphone levels, the equaliser presets and the custom equalisers (names and
// bands stay paired), the profile file afterwards, and a card whose reads fail.

#include <gtest/gtest.h>

#include <json/json.h>

#include <fstream>

#include "common/data_home.h"
#include "core/audio/headset_audio.h"
#include "core/devices/headset_device.h"
#include "core/profiles/profile_data.h"
#include "sim/sim_paths.h"
#include "sim/sim_transport.h"

namespace zr::audio {
namespace {

using zr::testing::DataHome;

// Each test gets its own data home, a simulated transport with one headset attached, and a headset
// model bound to that headset's command node. SetUp loads the profile before any test body runs,
// and a fatal failure there skips the body.
class HeadsetAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hid::DeviceSlot slot;
    slot.deviceType = 7;
    // deviceType 7 and the headset's command node path identify the slot that the model reads and
    // writes.
    slot.devicePath = sim::commandPath(transport_, headset_);
    model_.bindSlot(slot);
    // The profile file must exist before HeadsetAudio attaches, because attach and the stored()
    // checks read it from the data home.
    ASSERT_EQ(model_.loadProfile(), 1);
  }
  sim::SimAudio& sim() { return transport_.audio(); }
  // This reads the processing-store value of one named setting on the simulated card's playback
  // device, or on its recording device when recording is true. It returns nullopt when the store
  // holds nothing under that name.
  std::optional<std::string> dsp(std::string_view name, bool recording = false) {
    return sim().processing().storedValue(
        recording ? sim().recordingDevice() : sim().playbackDevice(), name);
  }
  // A band missing from the store shows as "-". A comparison with numeric strings then fails and
  // prints the gap, where value() would throw.
  std::vector<std::string> bandsOnCard() {
    std::vector<std::string> out;
    for (int b = 0; b < kBandCount; ++b) {
      out.push_back(dsp(property::equaliserBand(b)).value_or("-"));
    }
    return out;
  }
  // The store keeps values as text, so expected integers are turned into decimal strings before
  // they are compared with bandsOnCard or dsp.
  static std::vector<std::string> text(const std::vector<int>& v) {
    std::vector<std::string> out;
    for (int x : v) {
      out.push_back(std::to_string(x));
    }
    return out;
  }
  // The profile as stored on disk.
  profiles::CRi6533Profiledata stored() {
    // The file is reloaded from the "HD" folder on every call, so assertions see what was written
    // to disk rather than the model's in-memory copy. A failed load is reported, but the empty
    // data is still returned.
    profiles::CRi6533Profiledata data;
    data.SetProfilePath(home_.kindFolder("HD") / (model_.profileName() + ".Json"));
    EXPECT_TRUE(data.LoadProfile(data.GetProfilePath()));
    return data;
  }

  // Members are built in declaration order. headset_ needs transport_, model_ needs transport_,
  // and audio_ needs model_, so this order must stay.
  DataHome home_;
  sim::SimTransport transport_;
  sim::SimDevice& headset_ = transport_.addDevice(sim::SimProduct::Headset);
  devices::CTarvixRI6533Device model_{transport_};
  // HeadsetAudio opens the card through the simulated sound card, by the path it is given.
  HeadsetAudio audio_{model_, [this](const std::string& path) { return sim().open(path); }};
};

// 69 percent of the default 0..16 microphone range is 11.04, so the card holds raw 11. Reading 11
// of 16 gives 68.75, which must round to 69 at the next start.
TEST_F(HeadsetAudioTest, MicrophoneLevel69RoundTripsThroughTheCardAndTheProfile) {
  ASSERT_EQ(audio_.attach(), 1);
  HeadsetAudioState s = audio_.state();
  EXPECT_TRUE(s.cardFound && s.microphoneLevel && s.microphoneMute && s.monitorLevel);
  // At start-up the card's raw 8 of 16 is read into the model as 50, replacing whatever the
  // profile held.
  EXPECT_EQ(s.settings.micInValue, 50);  // raw 8 of 16, read at start-up
  ASSERT_EQ(audio_.setMicrophoneLevel(69), 1);
  EXPECT_EQ(sim().withMixer([](sim::FakeMixerState& m) { return m.microphone.raw; }), 11);
  // 140 is clamped to 100, which the profile stores as micMonitorValue.
  ASSERT_EQ(audio_.setMonitorLevel(140), 1);  // clamped
  // Turning the microphone off turns the mixer switch off and stores micInSelect as 0.
  ASSERT_EQ(audio_.setMicrophoneOn(false), 1);
  EXPECT_FALSE(sim().withMixer([](sim::FakeMixerState& m) { return m.microphone.on; }));
  EXPECT_EQ(stored().GetAudioSettings().micInValue, 69);
  EXPECT_EQ(stored().GetAudioSettings().micMonitorValue, 100);
  EXPECT_EQ(stored().GetAudioSettings().micInSelect, 0);
  // The next start reads 69 back from the card, not 68.
  ASSERT_EQ(audio_.attach(), 1);
  // If the value were truncated, 68.75 would come back as 68.
  EXPECT_EQ(audio_.state().settings.micInValue, 69);
  EXPECT_EQ(audio_.state().settings.micInSelect, 0);
}

// The card refuses every microphone read and has no side-tone path. Attach still succeeds, but it
// must not push profile values onto a control it could not read.
TEST_F(HeadsetAudioTest, AReadFailureAtStartUpNeverWritesOverTheMicrophone) {
  sim().withMixer([](sim::FakeMixerState& m) {
    m.microphone.readsFail = true;
    m.microphone.raw = 12;
    m.monitor.present = false;
  });
  ASSERT_EQ(audio_.attach(), 1);
  // writes counts every mixer write, so zero shows that attach wrote neither path.
  EXPECT_EQ(sim().withMixer([](sim::FakeMixerState& m) { return m.writes; }), 0);
  EXPECT_EQ(sim().withMixer([](sim::FakeMixerState& m) { return m.microphone.raw; }), 12);
  const HeadsetAudioState s = audio_.state();
  // All four mixer capabilities read as absent, yet the processing store is separate from the
  // mixer and stays usable.
  EXPECT_FALSE(s.microphoneLevel || s.microphoneMute || s.monitorLevel || s.monitorMute);
  EXPECT_TRUE(s.processing);
  // Not supported: the operation changes nothing.
  EXPECT_EQ(audio_.setMicrophoneLevel(30), 0);
  // A refused level leaves raw 12 untouched.
  EXPECT_EQ(sim().withMixer([](sim::FakeMixerState& m) { return m.microphone.raw; }), 12);
}

// With no card, attach returns 0. Every later operation is refused and changes neither the model
// nor the profile on disk.
TEST_F(HeadsetAudioTest, WithoutASoundCardNothingIsAppliedOrChanged) {
  sim().setCardPresent(false);
  EXPECT_EQ(audio_.attach(), 0);
  EXPECT_FALSE(audio_.state().cardFound);
  EXPECT_EQ(audio_.choosePreset(3, -1), 0);
  EXPECT_EQ(audio_.setMicrophoneLevel(69), 0);
  // The model's eqType still equals the stored one, so the refused preset touched neither.
  EXPECT_EQ(model_.audioSettings().eqType, stored().GetAudioSettings().eqType);
  EXPECT_NE(model_.audioSettings().micInValue, 69);
}

// Presets write their own curves to the card. Moving a single band turns the equaliser into a
// custom one that has no saved entry selected.
TEST_F(HeadsetAudioTest, PresetsWriteTheirBandsAndBandMovesMakeTheEqualiserCustom) {
  ASSERT_EQ(audio_.attach(), 1);
  // The default profile's preset 1 is shown and played with its own curve.
  ASSERT_EQ(model_.audioSettings().eqType, 1);
  // The default profile selects preset 1, and the model shows that preset's curve.
  EXPECT_EQ(model_.equaliserBands(),
            std::vector<int>(presetBands(1).begin(), presetBands(1).end()));
  EXPECT_EQ(bandsOnCard(), text(model_.equaliserBands()));
  ASSERT_EQ(audio_.choosePreset(5, -1), 1);
  // Preset 5 is a flat curve, so every one of the ten bands is "0".
  EXPECT_EQ(bandsOnCard(), std::vector<std::string>(10, "0"));
  ASSERT_EQ(audio_.choosePreset(11, -1), 1);
  EXPECT_EQ(bandsOnCard(), text({18, 14, 8, 2, -3, -6, -1, 2, 5, 6}));
  // Choosing a preset also turns the card's equaliser on.
  EXPECT_EQ(dsp(property::kEqualiser), "1");
  EXPECT_EQ(stored().GetAudioSettings().eqType, 11);
  // Preset 0 and preset 14 are refused, and eqType stays at 11.
  EXPECT_EQ(audio_.choosePreset(0, -1), 0);  // none: nothing changes
  EXPECT_EQ(audio_.choosePreset(14, -1), 0);
  EXPECT_EQ(model_.audioSettings().eqType, 11);
  // Band index 2 is named "EQ_Slider3" on the card, because the card's names count from 1. The
  // value 99 is clamped to kBandMax.
  ASSERT_EQ(audio_.setBand(2, 99), 1);  // clamped
  EXPECT_EQ(dsp("EQ_Slider3"), std::to_string(kBandMax));
  EXPECT_EQ(model_.audioSettings().eqType, kPresetCustom);
  // After a band move, no custom entry is selected (-1), even though eqType is now custom.
  EXPECT_EQ(model_.audioSettings().customEqSelectIndex, -1);
  EXPECT_EQ(model_.equaliserBands()[2], kBandMax);
  // Band index 10 is past the ten bands, so it is refused.
  EXPECT_EQ(audio_.setBand(10, 1), 0);
  // Custom with no entry selected: nothing to apply.
  EXPECT_EQ(audio_.choosePreset(kPresetCustom, -1), 0);
}

// Custom equalisers are parallel lists of names and bands. Saving, overwriting and deleting must
// keep each name with its own ten values, both in the model and in the profile file.
TEST_F(HeadsetAudioTest, CustomEqualisersKeepNamesAndBandsPairedThroughSaveAndDelete) {
  ASSERT_EQ(audio_.attach(), 1);
  const std::vector<int> a{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const std::vector<int> b{2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  const std::vector<int> c{3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
  // An empty name with no selected entry has nothing to overwrite, so the save is refused.
  EXPECT_EQ(audio_.saveCustomEqualiser("", a, -1), kCustomRefused);  // no name, no selection
  EXPECT_EQ(audio_.saveCustomEqualiser("Alpha", a, -1), kCustomSaved);
  // A new name is appended even when an entry is selected.
  EXPECT_EQ(audio_.saveCustomEqualiser("Bravo", b, 0), kCustomSaved);
  EXPECT_EQ(audio_.saveCustomEqualiser("Charlie", c, 1), kCustomSaved);
  // "bRAVO" clashes with "Bravo", so names are compared without regard to case, and nothing is
  // saved.
  EXPECT_EQ(audio_.saveCustomEqualiser("bRAVO", c, 2), kCustomNameExists);
  // After three saves, the last one saved (index 2) is the selection.
  EXPECT_EQ(model_.audioSettings().customEqSelectIndex, 2);
  ASSERT_EQ(audio_.chooseCustomEqualiser(1), 1);
  EXPECT_EQ(bandsOnCard(), text(b));
  // Overwrite the selected entry by saving without a name.
  const std::vector<int> b2{4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
  // A name made only of spaces counts as no name, so selection 1 ("Bravo") is overwritten with b2.
  EXPECT_EQ(audio_.saveCustomEqualiser("  ", b2, 1), kCustomSaved);

  // Delete the first: every remaining name keeps its own bands, on disk too.
  ASSERT_EQ(audio_.deleteCustomEqualiser(0), 1);
  // Deleting Alpha shifts the entries down: Bravo becomes index 0 with b2, and Charlie becomes
  // index 1 with c.
  profiles::CRi6533Profiledata disk = stored();
  EXPECT_EQ(disk.GetCustomEqNames(), (std::vector<std::string>{"Bravo", "Charlie"}));
  EXPECT_EQ(disk.GetCustomEq(0), b2);
  EXPECT_EQ(disk.GetCustomEq(1), c);
  // Entry 0 is shown and is the one the headset plays.
  EXPECT_EQ(model_.audioSettings().customEqSelectIndex, 0);
  // The selection follows onto the new entry 0, and its bands are both shown and written to the
  // card.
  EXPECT_EQ(model_.equaliserBands(), b2);
  EXPECT_EQ(bandsOnCard(), text(b2));

  ASSERT_EQ(audio_.deleteCustomEqualiser(1), 1);
  ASSERT_EQ(audio_.deleteCustomEqualiser(0), 1);
  // None left: preset 1, shown and applied.
  const BandValues& p1 = presetBands(1);
  // Once the last custom entry is deleted, the equaliser falls back to preset 1, in the model and
  // on the card.
  EXPECT_EQ(model_.audioSettings().eqType, 1);
  EXPECT_EQ(model_.equaliserBands(), std::vector<int>(p1.begin(), p1.end()));
  EXPECT_EQ(bandsOnCard(), text(std::vector<int>(p1.begin(), p1.end())));
  EXPECT_TRUE(stored().GetCustomEqNames().empty());
  // Deleting from an empty list returns 0.
  EXPECT_EQ(audio_.deleteCustomEqualiser(0), 0);
}

// At most 20 custom equalisers are kept, and a refused save leaves the list as it was.
TEST_F(HeadsetAudioTest, TheTwentyFirstCustomEqualiserIsRefused) {
  ASSERT_EQ(audio_.attach(), 1);
  const std::vector<int> bands(10, 0);
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(audio_.saveCustomEqualiser("eq " + std::to_string(i), bands, -1), kCustomSaved);
  }
  EXPECT_EQ(audio_.saveCustomEqualiser("one more", bands, -1), kCustomRefused);
  EXPECT_EQ(model_.customEqualiserNames().size(), 20U);
}

TEST_F(HeadsetAudioTest, VoiceEffectsAndEqualiserComeBackAfterARestart) {
  ASSERT_EQ(audio_.attach(), 1);
  ASSERT_EQ(audio_.setVoiceEffectOn(true), 1);
  ASSERT_EQ(audio_.chooseVoiceEffect(3), 1);
  EXPECT_EQ(audio_.chooseVoiceEffect(5), 0);
  // Voice effect choice 3 appears on the recording device as "2". The refused choice 5 did not
  // replace it.
  EXPECT_EQ(dsp(property::kVoiceEffectChoice, true), "2");
  EXPECT_EQ(dsp(property::kMicEcho, true), "0");
  ASSERT_EQ(audio_.choosePreset(7, -1), 1);

  // A new run: a fresh card store, the same profile.
  sim::SimTransport transport;
  // This second transport has a fresh simulated card store but shares the fixture's data home.
  // Only the profile file carries settings across the restart.
  sim::SimDevice& headset = transport.addDevice(sim::SimProduct::Headset);
  devices::CTarvixRI6533Device model(transport);
  hid::DeviceSlot slot;
  slot.devicePath = sim::commandPath(transport, headset);
  model.bindSlot(slot);
  ASSERT_EQ(model.loadProfile(), 1);
  HeadsetAudio again(model, [&](const std::string& p) { return transport.audio().open(p); });
  // Attach restores the voice effect switch and choice from the profile, and writes the equaliser
  // to the new card.
  ASSERT_EQ(again.attach(), 1);
  EXPECT_EQ(again.state().settings.magicEnable, 1);
  EXPECT_EQ(again.state().settings.magicType, 3);
  // The fresh store held no bands, so this value could only have been written by attach from the
  // stored preset 7.
  EXPECT_EQ(
      transport.audio().processing().storedValue(transport.audio().playbackDevice(), "EQ_Slider1"),
      "14");
}

// The profile's audio sections are replaced with values of the wrong JSON type. Loading must still
// succeed, use defaults, and keep the bad values under other keys.
TEST_F(HeadsetAudioTest, AnUnreadableAudioSectionFallsBackToDefaultsAndIsKeptAside) {
  const std::filesystem::path file = home_.kindFolder("HD") / (model_.profileName() + ".Json");
  Json::Value doc;
  {
    std::ifstream in(file);
    in >> doc;
  }
  // SystemSetStages becomes a string where an object is read, and CustomEQNameInfo becomes a
  // number.
  doc["Device"][0]["SystemSetStages"] = "garbage";
  doc["Device"][0]["CustomEQNameInfo"] = 7;
  {
    std::ofstream out(file);
    out << doc;
  }
  ASSERT_EQ(model_.loadProfile(), 1);
  ASSERT_EQ(audio_.attach(), 1);
  // The unreadable name list yields no custom equalisers.
  EXPECT_EQ(audio_.state().customNames.size(), 0U);
  Json::Value after;
  std::ifstream in(file);
  in >> after;
  // Each bad value is kept under its key plus "_unreadable", and SystemSetStages is written back
  // as an object.
  EXPECT_EQ(after["Device"][0]["SystemSetStages_unreadable"].asString(), "garbage");
  EXPECT_EQ(after["Device"][0]["CustomEQNameInfo_unreadable"].asInt(), 7);
  EXPECT_TRUE(after["Device"][0]["SystemSetStages"].isObject());
}

}  // namespace
}  // namespace zr::audio

namespace zr::audio {
namespace {

// Records what the host adapter was asked to play.
class RecordingHostSound : public HostSound {
 public:
  // The asked vector is shared with the fixture, so the factory's initial gains and every later
  // setEqualiser call end up in one ordered list.
  explicit RecordingHostSound(std::vector<std::optional<BandGains>>& asked) : asked_(asked) {}
  void setEqualiser(std::optional<BandGains> gains) override { asked_.push_back(gains); }
  void setMicProcessing(MicProcessing processing) override { mic.push_back(processing); }
  // The reported state always claims a running server and an applied equaliser.
  HostSoundState state() const override {
    HostSoundState s;
    s.server = true;
    s.equaliserApplied = true;
    return s;
  }
  void setListener(std::function<void()>) override {}
  std::vector<MicProcessing> mic;

 private:
  std::vector<std::optional<BandGains>>& asked_;
};

// HeadsetAudio is built here with a host-sound factory as well. The factory is called when a card
// is opened and records what it is asked for.
class HeadsetAudioHostTest : public HeadsetAudioTest {
 protected:
  // Each band value n is expected as a gain of n, one to one.
  static BandGains gainsOf(const BandValues& v) {
    BandGains g{};
    for (std::size_t k = 0; k < g.size(); ++k) {
      g[k] = static_cast<float>(v[k]);
    }
    return g;
  }
  std::vector<std::optional<BandGains>> asked_;
  int opened_ = 0;
  // The factory counts its calls, records the initial gains as the first entry of asked_, and
  // keeps host_ as a plain pointer. HeadsetAudio owns the adapter it returns.
  HeadsetAudio hosted_{model_, [this](const std::string& path) { return sim().open(path); },
                       [this](const std::string&, std::optional<BandGains> gains) {
                         ++opened_;
                         asked_.push_back(gains);
                         auto host = std::make_unique<RecordingHostSound>(asked_);
                         host_ = host.get();
                         return host;
                       }};
  RecordingHostSound* host_ = nullptr;
};

// asked_ holds, in order: the factory's initial gains, preset 3, the moved band, off (nullopt),
// and off again at the second attach. The second attach tells the existing adapter; it does not
// build a new one.
TEST_F(HeadsetAudioHostTest, EveryEqualiserChangeReachesTheHostWithItsGainsInDecibels) {
  ASSERT_EQ(hosted_.attach(), 1);
  ASSERT_EQ(hosted_.choosePreset(3, -1), 1);
  // 25 is clamped to kBandMax, which is why the expected gains for band 4 use kBandMax.
  ASSERT_EQ(hosted_.setBand(4, 25), 1);  // clamped to the page's range
  BandGains moved = gainsOf(presetBands(3));
  moved[4] = static_cast<float>(kBandMax);
  ASSERT_EQ(hosted_.switchEqualiserOff(), 1);
  EXPECT_EQ(hosted_.state().settings.eqType, kPresetNone);
  ASSERT_EQ(hosted_.attach(), 1);  // the same adapter is told again, not made anew
  EXPECT_EQ(opened_, 1);
  ASSERT_EQ(asked_.size(), 5U);
  EXPECT_EQ(asked_[1], gainsOf(presetBands(3)));
  EXPECT_EQ(asked_[2], moved);
  EXPECT_EQ(asked_[3], std::nullopt);
  EXPECT_EQ(asked_[4], std::nullopt);
  EXPECT_TRUE(hosted_.state().hostShaping);
  EXPECT_TRUE(hosted_.state().host.equaliserApplied);
  // A refused band changes nothing on the host either.
  EXPECT_EQ(hosted_.setBand(kBandCount, 3), 0);
  EXPECT_EQ(asked_.size(), 5U);
}

TEST_F(HeadsetAudioHostTest, MicrophoneSwitchesAreStoredOnlyWhenChangedAndReachTheHost) {
  // This reads the SystemSetStages section from disk afresh each time.
  const auto stages = [this] { return stored().Section()["SystemSetStages"]; };
  ASSERT_EQ(hosted_.attach(), 1);
  ASSERT_NE(host_, nullptr);
  // A profile without the keys reads as both off, and other changes do not add them.
  EXPECT_EQ(hosted_.state().mic, MicProcessing{});
  // At attach, the host receives the microphone processing once, with both switches off.
  ASSERT_EQ(host_->mic.size(), 1U);
  EXPECT_EQ(host_->mic.back(), MicProcessing{});
  ASSERT_EQ(hosted_.choosePreset(2, -1), 1);
  // A profile written for another change does not gain the two switch keys.
  EXPECT_FALSE(stages().isMember("NoiseSuppression"));
  EXPECT_FALSE(stages().isMember("EchoCancellation"));

  ASSERT_EQ(hosted_.setNoiseSuppression(true), 1);
  // Each switch writes only its own key, as 1 or 0.
  EXPECT_EQ(stages()["NoiseSuppression"], 1);
  EXPECT_FALSE(stages().isMember("EchoCancellation"));
  EXPECT_EQ(host_->mic.back(), (MicProcessing{true, false}));
  ASSERT_EQ(hosted_.setEchoCancellation(true), 1);
  ASSERT_EQ(hosted_.setNoiseSuppression(false), 1);
  // The host always receives both switches together, never just the one that changed.
  EXPECT_EQ(host_->mic.back(), (MicProcessing{false, true}));
  EXPECT_EQ(stages()["NoiseSuppression"], 0);
  EXPECT_EQ(stages()["EchoCancellation"], 1);
  EXPECT_EQ(hosted_.state().mic, (MicProcessing{false, true}));
  // The eight settings written by another change keep the switches beside them.
  ASSERT_EQ(hosted_.setBand(3, 4), 1);
  // A band change rewrites the section, and the switches stored earlier survive it.
  EXPECT_EQ(stored().GetMicProcessing(), (profiles::HeadsetMicProcessing{false, true}));
}

// The card opener returns null, so attach fails before the factory is ever called.
TEST_F(HeadsetAudioHostTest, WithoutASoundCardNoHostAdapterIsMade) {
  HeadsetAudio none{model_, [](const std::string&) { return nullptr; },
                    [this](const std::string&, std::optional<BandGains>) {
                      ++opened_;
                      return std::make_unique<RecordingHostSound>(asked_);
                    }};
  EXPECT_EQ(none.attach(), 0);
  EXPECT_EQ(opened_, 0);
  EXPECT_FALSE(none.state().hostShaping);
}

}  // namespace
}  // namespace zr::audio

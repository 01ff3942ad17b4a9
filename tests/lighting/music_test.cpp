// Music lighting on a synthetic spectrum: the band reduction, the loudness waves and the seven
// visualisations, with the keyboard in light mode 29.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "core/lighting/band_reduction.h"
#include "core/lighting/key_grid_table.h"
#include "core/lighting/keyboard_animation.h"
#include "core/lighting/led_animation_tables.h"
#include "core/lighting/lighting_scheduler.h"
#include "core/lighting/music_feed.h"

namespace zr::lighting {
namespace {

using T = LedAnimationTables;
using G = KeyGridTable;

constexpr Rgb kBackground{1, 2, 3};
constexpr Rgb kForeground{200, 100, 50};

class Music : public ::testing::Test {
 protected:
  void setUp(std::uint8_t audioMode, bool wheel = false) {
    AudioLightSettings audio;
    audio.audioMode = audioMode;
    audio.background = kBackground;
    audio.foreground = kForeground;
    audio.wheelColours = wheel;
    kb.setAudioLight(audio);
    LightSettings s;
    s.mode = KeyboardAnimation::kMusicMode;
    s.brightness = 4;
    s.direction = 1;
    kb.applySettings(s);
  }
  void feed(std::int32_t value) {
    std::array<std::int32_t, 25> values{};
    values.fill(value);
    ASSERT_TRUE(kb.audioSpectrum(values));
  }
  void pass() { kb.pass(++tick * 15); }
  bool lit(std::uint8_t k) const { return kb.leds()[k].red == kForeground.red; }
  bool background(std::uint8_t k) const { return kb.leds()[k] == withBrightness(kBackground, 255); }

  KeyboardAnimation kb;
  int tick = 0;
};

TEST_F(Music, ColumnsSilenceLightsNothingLoudLightsRowsOneToFive) {
  setUp(0);
  feed(0);
  pass();
  for (std::uint8_t k = 0; k < 126; ++k) {
    if (G::find(k)) {
      EXPECT_TRUE(background(k)) << int(k);
    }
  }
  feed(2000);  // f = 0 → h = 1
  pass();
  pass();  // the step runs every second pass
  EXPECT_TRUE(background(*G::key(2, 0)));
  for (int y = 1; y < 6; ++y) {
    EXPECT_TRUE(lit(*G::key(2, y))) << y;
  }
  EXPECT_EQ(kb.keyLevels().level[*G::key(2, 3)], 255);
}

TEST_F(Music, BarsFromTheLeftAndAlternatingBarsInSilence) {
  setUp(5);
  feed(0);
  pass();  // n = -3: nothing lit
  for (std::uint8_t k = 0; k < 126; ++k) {
    if (G::find(k)) {
      EXPECT_FALSE(lit(k)) << int(k);
    }
  }
  setUp(6);
  feed(0);
  pass();  // n = 23: only column 0 of the odd rows is lit
  EXPECT_TRUE(lit(*G::key(0, 1)));
  EXPECT_TRUE(lit(*G::key(0, 3)));
  EXPECT_TRUE(lit(*G::key(0, 5)));
  EXPECT_FALSE(lit(*G::key(1, 1)));
  EXPECT_FALSE(lit(*G::key(1, 2)));
  EXPECT_FALSE(lit(*G::key(22, 2)));
}

TEST_F(Music, RingsLightEverythingWhenLoudAndNothingInSilence) {
  setUp(3);
  feed(2000);  // L = 0: all 12 groups
  pass();
  EXPECT_EQ(kb.keyLevels().level[51], 255);
  EXPECT_EQ(kb.keyLevels().level[41], 255);
  EXPECT_EQ(kb.keyLevels().level[16], 0);  // skipped position
  EXPECT_EQ(kb.leds()[51].brightness, scale8(255, 255));
  feed(0);  // L = 20: nothing newly lit, every ring fades
  pass();
  pass();
  EXPECT_EQ(kb.keyLevels().level[51], 215);
  EXPECT_EQ(kb.music().phase(), 20);  // P moved by L = 0, then by L = 20
}

TEST_F(Music, LoudnessStartsAWaveEveryThirdLoudSpectrum) {
  setUp(2);
  for (int call = 1; call <= 6; ++call) {
    feed(2000);  // every t at 0: level 25 per call
    const bool started = kb.music().waveMap(0, 10) != 0;
    EXPECT_EQ(started, call >= 3) << call;
    EXPECT_EQ(kb.music().loudness(), call % 3 == 0 ? 0 : (call % 3) * 25) << call;
  }
  // Values above 2000 make t negative, which counts as 500 (quiet).
  KeyboardAnimation quiet;
  AudioLightSettings audio;
  audio.audioMode = 2;
  quiet.setAudioLight(audio);
  LightSettings s;
  s.mode = 29;
  quiet.applySettings(s);
  std::array<std::int32_t, 25> loud{};
  loud.fill(std::numeric_limits<std::int32_t>::max());
  quiet.audioSpectrum(loud);
  EXPECT_EQ(quiet.music().loudness(), 25 - 500 * 25 / 600);
}

TEST_F(Music, SpectrumOutsideModeTwentyNineIsOnlyStored) {
  setUp(2);
  LightSettings s;
  s.mode = 6;
  kb.applySettings(s);
  feed(2000);
  feed(2000);
  feed(2000);
  EXPECT_EQ(kb.music().loudness(), 0);
  EXPECT_EQ(kb.music().spectrum()[0], 2000);
  EXPECT_FALSE(kb.audioSpectrum(std::array<std::int32_t, 24>{}));
}

TEST_F(Music, RippleSpreadsFromKey51AndDisappears) {
  setUp(2);
  kb.music().startWave(51);
  EXPECT_EQ(kb.music().waveMap(0, 10), 1 << 2);
  pass();
  EXPECT_TRUE(lit(51));
  for (int i = 0; i < 2 * 40; ++i) {
    pass();
  }
  for (std::size_t m = 0; m < 4; ++m) {
    for (std::size_t x = 0; x < 23; ++x) {
      EXPECT_EQ(kb.music().waveMap(m, x), 0) << m << " " << x;
    }
  }
  kb.music().startWave(126);  // not on the grid: nothing
  for (std::size_t x = 0; x < 23; ++x) {
    EXPECT_EQ(kb.music().waveMap(0, x), 0);
  }
}

TEST_F(Music, RippleReachesTheEdges) {
  setUp(2);
  kb.music().startWave(51);
  bool topLeft = false;
  bool bottomRight = false;
  for (int i = 0; i < 2 * 30; ++i) {
    pass();
    // Lit keys fade in the same pass, from 255 to 210.
    topLeft = topLeft || kb.keyLevels().level[*G::key(1, 1)] == 210;
    bottomRight = bottomRight || kb.keyLevels().level[*G::key(21, 5)] == 210;
  }
  EXPECT_TRUE(topLeft);
  EXPECT_TRUE(bottomRight);
}

TEST_F(Music, WheelColoursAndOtherModes) {
  setUp(1, true);
  feed(2000);
  pass();
  // Split rows at full volume light the keys with wheel colours.
  const LedColour c = kb.leds()[*G::key(4, 2)];
  EXPECT_EQ(c.brightness, scale8(255, 255));
  EXPECT_NE(Rgb(c.red, c.green, c.blue), kForeground);
  setUp(4);
  feed(2000);
  pass();
  EXPECT_EQ(kb.keyLevels().level[*G::key(3, 1)], 255);  // peak at the first row reached
  setUp(7);                                             // no such visualisation: draws nothing
  pass();
}

TEST_F(Music, MusicColourShowsTheFirstThreeLevels) {
  LightSettings s;
  s.mode = KeyboardAnimation::kMusicColourMode;
  s.brightness = 2;
  kb.applySettings(s);
  ASSERT_TRUE(kb.audioLevels(std::array<std::int32_t, 6>{0x1FF, 0x10, 0x20, 1, 2, 3}));
  EXPECT_FALSE(kb.audioLevels(std::array<std::int32_t, 5>{}));
  pass();
  EXPECT_EQ(kb.leds()[0], (LedColour{0xFF, 0x10, 0x20, 135}));
  EXPECT_EQ(kb.leds()[125], (LedColour{0xFF, 0x10, 0x20, 135}));
  EXPECT_TRUE(kb.streamsFrames());
}

// In silence every visualisation settles and then stops stepping (still), so a quiet capture
// costs no passes and no preview reads; the next sound, or a new setting, moves it again.
TEST_F(Music, EveryVisualisationStopsInSilenceAndMovesAgainWithSound) {
  for (std::uint8_t mode = 0; mode <= 6; ++mode) {
    SCOPED_TRACE(int(mode));
    setUp(mode, mode % 2 == 1);
    for (int i = 0; i < 6; ++i) {
      feed(i % 2 == 0 ? 2000 : 300);
      pass();
      pass();
    }
    EXPECT_NE(kb.passesUntilChange(), LedAnimation::kIdle);
    feed(0);
    int passes = 0;
    while (kb.passesUntilChange() != LedAnimation::kIdle && passes < 2000) {
      pass();
      ++passes;
    }
    ASSERT_LT(passes, 2000) << "never settled";
    // Settled means what it says: more passes draw the same frame.
    const std::vector<LedColour> settled(kb.leds().begin(), kb.leds().end());
    for (int i = 0; i < 64; ++i) {
      pass();
    }
    EXPECT_TRUE(std::equal(settled.begin(), settled.end(), kb.leds().begin()));
    feed(0);  // more silence changes nothing
    EXPECT_EQ(kb.passesUntilChange(), LedAnimation::kIdle);
    // Three loud blocks: in the ripple visualisation the third starts a wave (the first two
    // only add to the loudness, which shows nothing yet).
    feed(2000);
    feed(2000);
    feed(2000);
    EXPECT_NE(kb.passesUntilChange(), LedAnimation::kIdle);
    feed(0);
  }
}

TEST_F(Music, MusicColourStopsInSilenceAndAChangedBackgroundStillShows) {
  LightSettings s;
  s.mode = KeyboardAnimation::kMusicColourMode;
  s.brightness = 4;
  kb.applySettings(s);
  const std::array<std::int32_t, 6> loud{200, 100, 50, 1, 1, 1};
  ASSERT_TRUE(kb.audioLevels(loud));
  pass();
  ASSERT_TRUE(kb.audioLevels(std::array<std::int32_t, 6>{}));
  for (int i = 0; i < 64; ++i) {
    pass();
  }
  EXPECT_EQ(kb.passesUntilChange(), LedAnimation::kIdle);
  EXPECT_EQ(kb.leds()[0].red, 0);
  ASSERT_TRUE(kb.audioLevels(loud));
  EXPECT_NE(kb.passesUntilChange(), LedAnimation::kIdle);

  // Mode 29 in silence with a new background colour: drawn, though no sound came.
  setUp(0);
  feed(0);
  ASSERT_TRUE(kb.audioLevels(std::array<std::int32_t, 6>{}));
  for (int i = 0; i < 64; ++i) {
    pass();
  }
  ASSERT_EQ(kb.passesUntilChange(), LedAnimation::kIdle);
  AudioLightSettings audio;
  audio.background = Rgb{9, 9, 9};
  kb.setAudioLight(audio);
  ASSERT_NE(kb.passesUntilChange(), LedAnimation::kIdle);
  pass();
  pass();
  EXPECT_EQ(kb.leds()[*G::key(2, 3)], withBrightness(Rgb{9, 9, 9}, 255));
}

// Silence that goes on is handed to the keyboard once: further silent blocks neither wake the
// lighting thread nor move the preview's version; the first sound is handed on at once and
// reported, so readers that stopped asking start again.
TEST(MusicFeedSilence, RepeatedSilenceIsHandedOnOnceAndSoundIsReported) {
  ManualClock clock;
  LightingScheduler scheduler(clock);
  auto animation = std::make_unique<KeyboardAnimation>();
  LightSettings s;
  s.mode = KeyboardAnimation::kMusicMode;
  animation->applySettings(s);
  const auto id = scheduler.addDevice(std::move(animation), nullptr);
  MusicFeed feed(scheduler, id);
  const auto version = [&] {
    LightingScheduler::LedPreview preview;
    scheduler.previewOf(id, preview);
    return preview.version;
  };
  AudioFrame loud;
  for (std::size_t i = 0; i < loud.spectrum.size(); i += 2) {
    loud.spectrum[i] = 1500;
  }
  loud.levels = {100, 100, 100, 100, 100, 100};
  const AudioFrame quiet;

  EXPECT_TRUE(feed.onFrame(loud));  // the first frame: readers ask
  EXPECT_FALSE(feed.onFrame(loud));
  EXPECT_FALSE(feed.silent());
  // The bands fall to 0 over a few blocks (each a quarter of the one before), then stay there.
  int blocks = 0;
  while (!feed.silent() && blocks < 100) {
    EXPECT_FALSE(feed.onFrame(quiet));
    ++blocks;
  }
  ASSERT_TRUE(feed.silent());
  const std::uint64_t handedOn = feed.spectraHandedOn();
  const std::uint64_t before = version();
  for (int i = 0; i < 30; ++i) {
    EXPECT_FALSE(feed.onFrame(quiet));
  }
  EXPECT_EQ(version(), before);
  EXPECT_EQ(feed.spectraHandedOn(), handedOn);
  EXPECT_TRUE(scheduler.ledsOf(id).size() > 0);

  EXPECT_TRUE(feed.onFrame(loud));  // sound again: handed on (levels at once) and reported
  EXPECT_GT(version(), before);
  EXPECT_FALSE(feed.onFrame(loud));
}

TEST(SpectrumReduction, DifferencesAveragedIntoBandsEveryThirdBlock) {
  SpectrumReduction r;
  std::vector<std::int32_t> block(500, 0);
  for (std::size_t j = 0; j < 25; ++j) {
    for (std::size_t i = 0; i < 5; ++i) {
      block[5 * j + i] = 100;  // the fifth value of each run is not used
    }
  }
  EXPECT_FALSE(r.onSpectrum(block));
  EXPECT_EQ(r.bands()[0], 100);  // (0 + 4 x 100) / 4
  EXPECT_EQ(r.bands()[24], 100);
  EXPECT_FALSE(r.onSpectrum(block));  // identical: band falls to a quarter
  EXPECT_EQ(r.bands()[0], 25);
  const auto third = r.onSpectrum(block);
  ASSERT_TRUE(third);
  EXPECT_EQ((*third)[0], 6);
  EXPECT_FALSE(r.onSpectrum(block));
  EXPECT_FALSE(r.onSpectrum(std::vector<std::int32_t>(499)));
  EXPECT_FALSE(r.onSpectrum(std::vector<std::int32_t>(501)));
  EXPECT_EQ(r.rejectedBlocks(), 2U);
}

TEST(SpectrumReduction, ExtremeValuesDoNotOverflow) {
  SpectrumReduction r;
  std::vector<std::int32_t> high(500, std::numeric_limits<std::int32_t>::max());
  std::vector<std::int32_t> low(500, std::numeric_limits<std::int32_t>::min());
  r.onSpectrum(high);
  r.onSpectrum(low);
  r.onSpectrum(high);
  for (std::int32_t band : r.bands()) {
    EXPECT_EQ(band, std::numeric_limits<std::int32_t>::max());
  }
}

}  // namespace
}  // namespace zr::lighting

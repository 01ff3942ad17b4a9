// The level of what is played reaches the keyboard's music visualisation: sound played into a
// private PulseAudio server's null sink is captured, reduced to bands and shown by the spectrum
// bars (music mode 29, audio mode 0) on a keyboard animation, and the rows of the key grid that
// light are counted. Silence lights none, pink noise at an ordinary music loudness lights at
// least half of the rows, and a quiet beat lights fewer than a loud one. Skipped when no
// pulseaudio program is installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "common/private_sound_server.h"
#include "core/lighting/key_grid_table.h"
#include "core/lighting/keyboard_animation.h"
#include "core/lighting/lighting_scheduler.h"
#include "core/lighting/music_feed.h"
#include "platform/pulse/pulse_capture.h"

namespace zr::audio {
namespace {

using namespace std::chrono_literals;
using zr::testing::PrivateSoundServer;
using zr::testing::SamplePlayer;
using G = lighting::KeyGridTable;

// The rows of the key grid with at least one key in the lit (foreground) colour.
int litRows(const std::vector<lighting::LedColour>& leds) {
  int rows = 0;
  for (int y = 0; y < static_cast<int>(G::kRows); ++y) {
    bool lit = false;
    for (int x = 0; x < static_cast<int>(G::kColumns) && !lit; ++x) {
      const auto k = G::key(x, y);
      lit = k && *k < leds.size() && leds[*k].red == 255 && leds[*k].brightness > 200;
    }
    rows += lit ? 1 : 0;
  }
  return rows;
}

// One capture runs through all the sounds (a sound server takes a second or two to deliver its
// first captured block); between two sounds a gap of silence lets the lit keys fade.
class MusicCalibration : public ::testing::Test {
 protected:
  enum Sound { kSilence, kQuietBeat, kLoudBeat, kPinkNoise, kSounds };

  void SetUp() override {
    if (const std::string why = server_.start(); !why.empty()) {
      GTEST_SKIP() << why;
    }
  }

  // The lit rows of snapshots taken every 20 ms for 600 ms, from 200 ms after the sound began.
  std::vector<int> rowsOf(Sound sound) {
    sound_.store(kSilence);
    std::this_thread::sleep_for(400ms);
    sound_.store(sound);
    std::this_thread::sleep_for(200ms);
    std::vector<int> rows;
    for (int i = 0; i < 30; ++i) {
      rows.push_back(litRows(scheduler_.ledsOf(id_)));
      std::this_thread::sleep_for(20ms);
    }
    return rows;
  }

  static int median(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  static double mean(const std::vector<int>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
  }

  PrivateSoundServer server_;
  lighting::SteadyClock clock_;
  lighting::LightingScheduler scheduler_{clock_};
  lighting::LightingScheduler::DeviceId id_ = 0;
  std::atomic<int> sound_{kSilence};
};

TEST_F(MusicCalibration, TheRowsFollowTheLoudness) {
  // The spectrum bars (music mode 29, audio mode 0) in red on black.
  auto keyboard = std::make_unique<lighting::KeyboardAnimation>();
  lighting::AudioLightSettings audio;
  audio.audioMode = 0;
  audio.foreground = lighting::Rgb{255, 0, 0};
  audio.background = lighting::Rgb{0, 0, 0};
  keyboard->setAudioLight(audio);
  lighting::LightSettings music;
  music.mode = lighting::KeyboardAnimation::kMusicMode;
  keyboard->applySettings(music);
  id_ = scheduler_.addDevice(std::move(keyboard), nullptr);
  lighting::MusicFeed feed(scheduler_, id_);

  // The player's thread alone calls the generators; the test only switches between them.
  std::array<std::function<double()>, kSounds> sounds{
      [] { return 0.0; }, SamplePlayer::pulsedTone(1000, -30), SamplePlayer::pulsedTone(1000, -6),
      SamplePlayer::pinkNoise(-12)};
  SamplePlayer player(server_.address(), 1000, [&] { return sounds[sound_.load()](); });
  PulseCapture capture(PulseCaptureOptions{server_.address()});
  const auto status = capture.start([&](const lighting::AudioFrame& f) { feed.onFrame(f); });
  ASSERT_TRUE(status.ok) << status.message;
  scheduler_.start();
  const auto deadline = std::chrono::steady_clock::now() + 6s;
  while (capture.framesDelivered() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_GT(capture.framesDelivered(), 0U);

  const std::vector<int> silence = rowsOf(kSilence);
  const std::vector<int> quiet = rowsOf(kQuietBeat);
  const std::vector<int> loud = rowsOf(kLoudBeat);
  const std::vector<int> pink = rowsOf(kPinkNoise);
  capture.stop();
  scheduler_.stop();
  EXPECT_FALSE(player.failed());
  EXPECT_TRUE(capture.lastError().empty()) << capture.lastError();

  EXPECT_EQ(*std::max_element(silence.begin(), silence.end()), 0);
  EXPECT_GE(median(pink), 3) << "mean " << mean(pink);
  EXPECT_LT(mean(quiet), mean(loud));
  EXPECT_GT(mean(loud), 0.0);
  RecordProperty("pink_mean_rows", std::to_string(mean(pink)));
  RecordProperty("quiet_beat_mean_rows", std::to_string(mean(quiet)));
  RecordProperty("loud_beat_mean_rows", std::to_string(mean(loud)));
}

}  // namespace
}  // namespace zr::audio

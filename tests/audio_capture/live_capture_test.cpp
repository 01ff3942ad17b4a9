// Capture from a real sound server: the test starts a private PulseAudio server with a null sink
// (its own runtime folder and socket), plays a pulsed tone into the sink and checks that the
// captured spectrum peaks at the tone and that music lighting on a keyboard reacts to it.
// Skipped when no pulseaudio program is installed.

#include <pulse/error.h>
#include <pulse/simple.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <numbers>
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
namespace fs = std::filesystem;

using zr::testing::PrivateSoundServer;
using zr::testing::TonePlayer;

TEST(LiveCapture, NoServerGivesAClearMessage) {
  PulseCapture capture(PulseCaptureOptions{"unix:/nonexistent/zr-no-server"});
  const auto status = capture.start([](const lighting::AudioFrame&) {});
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.message.find("No sound server reachable"), std::string::npos) << status.message;
  capture.stop();  // harmless when not started
}

TEST(LiveCapture, CapturesATonePlayedIntoANullSinkAndDrivesMusicLighting) {
  PrivateSoundServer server;
  if (const std::string why = server.start(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  constexpr double kHz = 1000;

  // Keyboard in music mode 29, audio mode 0 (columns), driven by the captured audio.
  lighting::SteadyClock clock;
  lighting::LightingScheduler scheduler(clock);
  auto keyboard = std::make_unique<lighting::KeyboardAnimation>();
  lighting::AudioLightSettings audio;
  audio.audioMode = 0;
  audio.foreground = lighting::Rgb{255, 0, 0};
  keyboard->setAudioLight(audio);
  lighting::LightSettings music;
  music.mode = lighting::KeyboardAnimation::kMusicMode;
  keyboard->applySettings(music);
  const auto id = scheduler.addDevice(std::move(keyboard), nullptr);
  lighting::MusicFeed feed(scheduler, id);

  // The tone starts first: its short buffer brings the idle sink down to low latency.
  TonePlayer tone(server.address(), 500, TonePlayer::pulsed(kHz));
  std::mutex mutex;
  std::vector<std::size_t> peaks;
  std::vector<std::chrono::steady_clock::time_point> arrivals;
  PulseCaptureOptions options{server.address()};
  if (const char* f = std::getenv("ZR_TEST_FRAGMENT_MS")) {
    options.fragmentMs = static_cast<unsigned>(std::atoi(f));
  }
  PulseCapture capture(options);
  const auto status = capture.start([&](const lighting::AudioFrame& frame) {
    feed.onFrame(frame);
    {
      std::lock_guard lock(mutex);
      arrivals.push_back(std::chrono::steady_clock::now());
    }
    const auto peak = std::max_element(frame.spectrum.begin(), frame.spectrum.end());
    if (*peak > 1000) {
      std::lock_guard lock(mutex);
      peaks.push_back(static_cast<std::size_t>(peak - frame.spectrum.begin()));
    }
  });
  ASSERT_TRUE(status.ok) << status.message;
  scheduler.start();

  // 1000 Hz is FFT bin 21.3 at 48 kHz, spectrum value 20, which the reduction puts in band 4
  // and music mode 0 shows in column 4.
  const auto start = std::chrono::steady_clock::now();
  bool columnLit = false;
  std::size_t peaksSeen = 0;
  std::size_t framesSeen = 0;
  while (std::chrono::steady_clock::now() - start < 4s &&
         !(columnLit && peaksSeen >= 10 && framesSeen >= 100)) {
    std::this_thread::sleep_for(20ms);
    const auto leds = scheduler.ledsOf(id);
    for (int y = 0; y < 6; ++y) {
      if (const auto k = lighting::KeyGridTable::key(4, y)) {
        columnLit = columnLit || (leds[*k].red == 255 && leds[*k].brightness > 200);
      }
    }
    std::lock_guard lock(mutex);
    peaksSeen = peaks.size();
    framesSeen = arrivals.size();
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const auto stopStart = std::chrono::steady_clock::now();
  capture.stop();
  const auto stopTook = std::chrono::steady_clock::now() - stopStart;
  scheduler.stop();
  EXPECT_FALSE(tone.failed());
  ASSERT_GE(peaksSeen, 10U);
  {
    std::lock_guard lock(mutex);
    for (std::size_t p : peaks) {
      EXPECT_NEAR(static_cast<double>(p), 20.0, 1.0);
    }
  }
  EXPECT_TRUE(columnLit);
  EXPECT_GT(feed.spectraHandedOn(), 0U);
  EXPECT_TRUE(capture.lastError().empty()) << capture.lastError();
  // Delivery rate once frames flow, and the longest gap between two frames.
  std::lock_guard lock(mutex);
  ASSERT_GE(arrivals.size(), 2U);
  double longestGapMs = 0;
  for (std::size_t i = 1; i < arrivals.size(); ++i) {
    longestGapMs =
        std::max(longestGapMs,
                 std::chrono::duration<double, std::milli>(arrivals[i] - arrivals[i - 1]).count());
  }
  const double flowing = std::chrono::duration<double>(arrivals.back() - arrivals.front()).count();
  RecordProperty(
      "first_frame_ms",
      std::to_string(std::chrono::duration<double, std::milli>(arrivals.front() - start).count()));
  RecordProperty("frames", std::to_string(arrivals.size()));
  RecordProperty("frames_per_second", std::to_string((arrivals.size() - 1) / flowing));
  RecordProperty("longest_gap_ms", std::to_string(longestGapMs));
  RecordProperty("test_seconds", std::to_string(std::chrono::duration<double>(elapsed).count()));
  RecordProperty("stop_ms",
                 std::to_string(std::chrono::duration<double, std::milli>(stopTook).count()));
}

}  // namespace
}  // namespace zr::audio

// The sound server's client library synchronises its own threads in ways the thread sanitizer
// cannot see (it is not instrumented); its reports are about the library's inside, not ours.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libpulsecommon\nrace:libpulse.so\nrace:libpulse-simple\n"
         "called_from_lib:libpulsecommon\ncalled_from_lib:libpulse.so.0\n";
}

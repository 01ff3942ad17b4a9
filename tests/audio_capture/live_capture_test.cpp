// Capture from a real sound server: the test starts a private PulseAudio server with a null sink
// (its own runtime folder and socket), plays a pulsed tone into the sink and checks that the
// captured spectrum peaks at the tone and that music lighting on a keyboard reacts to it.
// Skipped when no pulseaudio program is installed.

#include <fcntl.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

#include "core/lighting/key_grid_table.h"
#include "core/lighting/keyboard_animation.h"
#include "core/lighting/lighting_scheduler.h"
#include "core/lighting/music_feed.h"
#include "platform/pulse/pulse_capture.h"

extern char** environ;

namespace zr::audio {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string findProgram(const std::string& name) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const fs::path p = fs::path(dir) / name;
    if (::access(p.c_str(), X_OK) == 0) {
      return p.string();
    }
  }
  return {};
}

// A private sound server with one null sink, stopped when the object goes.
class PrivateSoundServer {
 public:
  ~PrivateSoundServer() { stop(); }

  // Empty on success, else why it could not start.
  std::string start() {
    const std::string program = findProgram("pulseaudio");
    if (program.empty()) {
      return "no pulseaudio program";
    }
    char tmpl[] = "/tmp/zr-pulse-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) {
      return "no temporary folder";
    }
    dir_ = tmpl;
    socket_ = dir_ + "/native";
    std::vector<std::string> args = {
        program,
        "-n",
        "--daemonize=no",
        "--exit-idle-time=-1",
        "--use-pid-file=no",
        "--system=no",
        "--disallow-exit",
        "-L",
        "module-null-sink sink_name=zr_test_sink",
        "-L",
        "module-native-protocol-unix auth-anonymous=1 socket=" + socket_};
    std::vector<std::string> env = {"HOME=" + dir_, "XDG_RUNTIME_DIR=" + dir_,
                                    "PULSE_RUNTIME_PATH=" + dir_, "XDG_CONFIG_HOME=" + dir_,
                                    "PATH=/usr/bin:/bin"};
    std::vector<char*> argv;
    for (auto& a : args) {
      argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) {
      envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = dir_ + "/server.log";
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid_ = -1;
      return "could not start pulseaudio";
    }
    // Bounded wait for the server to accept clients.
    for (int i = 0; i < 60; ++i) {
      if (fs::exists(socket_)) {
        int error = 0;
        const pa_sample_spec spec{PA_SAMPLE_S16LE, 48000, 2};
        if (pa_simple* probe = pa_simple_new(address().c_str(), "probe", PA_STREAM_PLAYBACK,
                                             nullptr, "probe", &spec, nullptr, nullptr, &error)) {
          pa_simple_free(probe);
          return {};
        }
      }
      std::this_thread::sleep_for(50ms);
    }
    return "pulseaudio did not come up";
  }

  std::string address() const { return "unix:" + socket_; }

  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      for (int i = 0; i < 40 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(50ms);
      }
      if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
      }
      pid_ = -1;
    }
    if (!dir_.empty()) {
      std::error_code ec;
      fs::remove_all(dir_, ec);
      dir_.clear();
    }
  }

 private:
  pid_t pid_ = -1;
  std::string dir_;
  std::string socket_;
};

// Plays a tone switched on and off every 100 ms until stopped (at most a few seconds).
class TonePlayer {
 public:
  TonePlayer(const std::string& server, double hz) {
    thread_ = std::jthread([this, server, hz](std::stop_token stop) { play(stop, server, hz); });
  }
  bool failed() const { return failed_.load(); }

 private:
  void play(const std::stop_token& stop, const std::string& server, double hz) {
    constexpr unsigned kRate = 48000;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 2};
    // A short playback buffer keeps the sink, and so its monitor, running at low latency.
    pa_buffer_attr attr{};
    attr.maxlength = attr.prebuf = attr.minreq = attr.fragsize = static_cast<std::uint32_t>(-1);
    attr.tlength = kRate / 50 * 4;  // 20 ms
    int error = 0;
    pa_simple* out = pa_simple_new(server.c_str(), "tone", PA_STREAM_PLAYBACK, nullptr, "tone",
                                   &spec, nullptr, &attr, &error);
    if (out == nullptr) {
      failed_ = true;
      return;
    }
    std::vector<std::int16_t> chunk(480 * 2);  // 10 ms
    std::size_t n = 0;
    for (int block = 0; block < 500 && !stop.stop_requested(); ++block) {
      const bool on = (block / 10) % 2 == 0;
      for (std::size_t i = 0; i < 480; ++i, ++n) {
        const double v = on ? 0.5 * 32767 * std::sin(2 * std::numbers::pi * hz * n / kRate) : 0;
        chunk[2 * i] = chunk[2 * i + 1] = static_cast<std::int16_t>(v);
      }
      if (pa_simple_write(out, chunk.data(), chunk.size() * 2, &error) < 0) {
        failed_ = true;
        break;
      }
    }
    pa_simple_free(out);
  }

  std::atomic<bool> failed_{false};
  std::jthread thread_;
};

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
  TonePlayer tone(server.address(), kHz);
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

#pragma once
// Test helpers for code that talks to a real sound server: a private PulseAudio server with one
// null sink (its own runtime folder and socket, stopped and removed when the object goes), and
// players that send a pulsed tone, or any samples (pink noise, a tone at a level), into it
// through the simple API.

#include <fcntl.h>
#include <pulse/simple.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "common/spawn_logged.h"

namespace zr::testing {

class PrivateSoundServer {
 public:
  PrivateSoundServer() = default;
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;
  ~PrivateSoundServer() { stop(); }

  // Empty on success, else why it could not start (the caller skips its test then).
  std::string start() {
    using namespace std::chrono_literals;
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
    if (!zr::testing::spawnLogged(program, std::move(args), std::move(env), dir_ + "/server.log",
                                  &pid_)) {
      pid_ = -1;
      return "could not start pulseaudio";
    }
    // Bounded wait for the server to accept clients.
    for (int i = 0; i < 60; ++i) {
      if (std::filesystem::exists(socket_)) {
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
    using namespace std::chrono_literals;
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
      std::filesystem::remove_all(dir_, ec);
      dir_.clear();
    }
  }

 private:
  static std::string findProgram(const std::string& name) {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
      const std::filesystem::path p = std::filesystem::path(dir) / name;
      if (::access(p.c_str(), X_OK) == 0) {
        return p.string();
      }
    }
    return {};
  }

  pid_t pid_ = -1;
  std::string dir_;
  std::string socket_;
};

// Plays 10 ms blocks into a sound server until stopped or `blocks` have been played. The pitch of
// each block comes from `pitchOf(block)`; 0 Hz plays silence.
class TonePlayer {
 public:
  TonePlayer(std::string server, int blocks, std::function<double(int)> pitchOf)
      : thread_([this, s = std::move(server), blocks,
                 p = std::move(pitchOf)](std::stop_token stop) { play(stop, s, blocks, p); }) {}
  bool failed() const { return failed_.load(); }

  // A tone switched on and off every 100 ms.
  static std::function<double(int)> pulsed(double hz) {
    return [hz](int block) { return (block / 10) % 2 == 0 ? hz : 0.0; };
  }

 private:
  void play(const std::stop_token& stop, const std::string& server, int blocks,
            const std::function<double(int)>& pitchOf) {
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
    for (int block = 0; block < blocks && !stop.stop_requested(); ++block) {
      const double hz = pitchOf(block);
      for (std::size_t i = 0; i < 480; ++i, ++n) {
        const double v =
            hz > 0
                ? 0.5 * 32767 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(n) / kRate)
                : 0;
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

// Plays samples from next() (-1 to 1, the same on both channels) into a sound server in 10 ms
// blocks until stopped or `blocks` have been played.
class SamplePlayer {
 public:
  SamplePlayer(std::string server, int blocks, std::function<double()> next)
      : thread_([this, s = std::move(server), blocks, n = std::move(next)](std::stop_token stop) {
          play(stop, s, blocks, n);
        }) {}
  bool failed() const { return failed_.load(); }

  // Pink noise (equal power per octave, as music has about) at a level in dB below full scale,
  // measured as RMS.
  static std::function<double()> pinkNoise(double dbfs, unsigned seed = 7) {
    struct Pink {
      std::mt19937 random;
      std::normal_distribution<double> white{0.0, 1.0};
      std::array<double, 7> b{};
      explicit Pink(unsigned s) : random(s) {}
      // A sum of first-order filters whose slopes add up to -3 dB per octave.
      double next() {
        const double w = white(random);
        b[0] = 0.99886 * b[0] + w * 0.0555179;
        b[1] = 0.99332 * b[1] + w * 0.0750759;
        b[2] = 0.96900 * b[2] + w * 0.1538520;
        b[3] = 0.86650 * b[3] + w * 0.3104856;
        b[4] = 0.55000 * b[4] + w * 0.5329522;
        b[5] = -0.7616 * b[5] - w * 0.0168980;
        const double pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
        b[6] = w * 0.115926;
        return pink;
      }
    };
    // The filter's own RMS, measured on a second of its output, scales it to the level asked.
    Pink probe(seed);
    double squares = 0;
    for (int i = 0; i < 48000; ++i) {
      const double v = probe.next();
      squares += v * v;
    }
    const double gain = std::pow(10.0, dbfs / 20.0) / std::sqrt(squares / 48000);
    auto pink = std::make_shared<Pink>(seed + 1);
    return [pink, gain] { return std::clamp(pink->next() * gain, -1.0, 1.0); };
  }
  // A sine of the given peak level (dB below full scale) switched on and off every 100 ms, as
  // a beat would.
  static std::function<double()> pulsedTone(double hz, double dbfs) {
    const double amplitude = std::pow(10.0, dbfs / 20.0);
    return [hz, amplitude, n = std::size_t{0}]() mutable {
      const std::size_t i = n++;
      return (i / 4800) % 2 == 0
                 ? amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / 48000)
                 : 0.0;
    };
  }

 private:
  void play(const std::stop_token& stop, const std::string& server, int blocks,
            const std::function<double()>& next) {
    constexpr unsigned kRate = 48000;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 2};
    pa_buffer_attr attr{};
    attr.maxlength = attr.prebuf = attr.minreq = attr.fragsize = static_cast<std::uint32_t>(-1);
    attr.tlength = kRate / 50 * 4;  // 20 ms
    int error = 0;
    pa_simple* out = pa_simple_new(server.c_str(), "samples", PA_STREAM_PLAYBACK, nullptr,
                                   "samples", &spec, nullptr, &attr, &error);
    if (out == nullptr) {
      failed_ = true;
      return;
    }
    std::vector<std::int16_t> chunk(480 * 2);  // 10 ms
    for (int block = 0; block < blocks && !stop.stop_requested(); ++block) {
      for (std::size_t i = 0; i < 480; ++i) {
        chunk[2 * i] = chunk[2 * i + 1] = static_cast<std::int16_t>(std::lround(next() * 32767));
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

}  // namespace zr::testing

// zrctl music against a real sound server: a private PulseAudio server with a null sink (its own
// runtime folder and socket), a pulsed tone played into the sink, and the command run on the
// simulated keyboard. The band levels it prints must move and lighting frames must reach the
// keyboard. Skipped when no pulseaudio program is installed.

#include <fcntl.h>
#include <pulse/simple.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_registry.h"
#include "profiles/temp_folder.h"

extern char** environ;

namespace zr::cli {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class SoundServer {
 public:
  ~SoundServer() {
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
    }
  }

  // Empty on success, else why it could not start.
  std::string start() {
    const fs::path program = "/usr/bin/pulseaudio";
    if (::access(program.c_str(), X_OK) != 0) {
      return "no pulseaudio program";
    }
    const std::string dir = folder_.path().string();
    socket_ = dir + "/native";
    std::vector<std::string> args = {
        program.string(),
        "-n",
        "--daemonize=no",
        "--exit-idle-time=-1",
        "--use-pid-file=no",
        "--system=no",
        "--disallow-exit",
        "-L",
        "module-null-sink sink_name=zr_music_sink",
        "-L",
        "module-native-protocol-unix auth-anonymous=1 socket=" + socket_};
    std::vector<std::string> env = {"HOME=" + dir, "XDG_RUNTIME_DIR=" + dir,
                                    "PULSE_RUNTIME_PATH=" + dir, "XDG_CONFIG_HOME=" + dir,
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
    const std::string log = dir + "/server.log";
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid_ = -1;
      return "could not start pulseaudio";
    }
    for (int i = 0; i < 60; ++i) {  // bounded wait for the server to take clients
      int error = 0;
      const pa_sample_spec spec{PA_SAMPLE_S16LE, 48000, 2};
      if (fs::exists(socket_)) {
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

 private:
  zr::testing::TempFolder folder_;
  std::string socket_;
  pid_t pid_ = -1;
};

// Plays a tone switched on and off every 100 ms, its pitch changing every half second.
class Tone {
 public:
  explicit Tone(std::string server)
      : thread_([this, s = std::move(server)](std::stop_token stop) { play(stop, s); }) {}
  bool failed() const { return failed_.load(); }

 private:
  void play(const std::stop_token& stop, const std::string& server) {
    constexpr unsigned kRate = 48000;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 2};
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
    for (int block = 0; block < 600 && !stop.stop_requested(); ++block) {
      const bool on = (block / 10) % 2 == 0;
      const double hz = (block / 50) % 2 == 0 ? 440.0 : 2500.0;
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

class Env {
 public:
  Env(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      saved_ = old;
    }
    ::setenv(name, value.c_str(), 1);
  }
  ~Env() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(MusicLive, BandLevelsMoveAndFramesReachTheKeyboard) {
  SoundServer server;
  if (const std::string why = server.start(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  zr::testing::TempFolder data;
  const Env home("XDG_DATA_HOME", data.path().string());
  const Env pulse("PULSE_SERVER", server.address());
  std::ostringstream out;
  std::ostringstream err;
  int exit = -1;
  {
    Tone tone(server.address());
    exit = runZrctl({"--simulate=keyboard", "music", "keyboard", "--for", "2.5"}, out, err);
    ASSERT_FALSE(tone.failed());
  }
  ASSERT_EQ(exit, kExitOk) << err.str();

  std::set<std::string> bandLines;
  bool anyLevel = false;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find("bands");
    if (at == std::string::npos) {
      continue;
    }
    bandLines.insert(line.substr(at));
    std::istringstream values(line.substr(at + 5));
    for (int v = 0; values >> v;) {
      anyLevel = anyLevel || v > 0;
    }
  }
  EXPECT_GE(bandLines.size(), 2U) << out.str();  // the levels moved between the two lines
  EXPECT_TRUE(anyLevel) << out.str();
  std::smatch m;
  const std::string text = out.str();
  ASSERT_TRUE(std::regex_search(text, m, std::regex("simulated keyboard received (\\d+) lighting")))
      << text;
  EXPECT_GE(std::stoi(m[1]), 10) << text;
}

}  // namespace
}  // namespace zr::cli

// The sound server's client library synchronises its own threads in ways the thread sanitizer
// cannot see (it is not instrumented); its reports are about the library's inside, not ours.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libpulsecommon\nrace:libpulse.so\nrace:libpulse-simple\n"
         "called_from_lib:libpulsecommon\ncalled_from_lib:libpulse.so.0\n";
}

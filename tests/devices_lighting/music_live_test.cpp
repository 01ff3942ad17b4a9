// zrctl music against a real sound server: a private PulseAudio server with a null sink (its own
// runtime folder and socket), a pulsed tone played into the sink, and the command run on the
// simulated keyboard. The band levels it prints must move and lighting frames must reach the
// keyboard. Skipped when no pulseaudio program is installed.

#include <pulse/simple.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_registry.h"
#include "common/private_sound_server.h"
#include "common/scoped_env.h"
#include "profiles/temp_folder.h"

namespace zr::cli {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using zr::testing::PrivateSoundServer;
using zr::testing::TonePlayer;

// A tone switched on and off every 100 ms, its pitch changing every half second.
double musicPitch(int block) {
  if ((block / 10) % 2 != 0) {
    return 0.0;
  }
  return (block / 50) % 2 == 0 ? 440.0 : 2500.0;
}

TEST(MusicLive, BandLevelsMoveAndFramesReachTheKeyboard) {
  PrivateSoundServer server;
  if (const std::string why = server.start(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  zr::testing::TempFolder data;
  const zr::testing::ScopedEnv home("XDG_DATA_HOME", data.path().string());
  const zr::testing::ScopedEnv memory("ZR_SIM_STATE_DIR", (data.path() / "simulator").string());
  const zr::testing::ScopedEnv pulse("PULSE_SERVER", server.address());
  std::ostringstream out;
  std::ostringstream err;
  int exit = -1;
  {
    TonePlayer tone(server.address(), 600, musicPitch);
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

TEST(MusicLive, MusicColourModeTakesTheSelectedMusicColour) {
  PrivateSoundServer server;
  if (const std::string why = server.start(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  zr::testing::TempFolder data;
  const zr::testing::ScopedEnv home("XDG_DATA_HOME", data.path().string());
  const zr::testing::ScopedEnv memory("ZR_SIM_STATE_DIR", (data.path() / "simulator").string());
  const zr::testing::ScopedEnv pulse("PULSE_SERVER", server.address());
  fs::create_directories(data.path() / "ZR Keyboard");
  std::ofstream(data.path() / "ZR Keyboard" / "AudioFile.json")
      << R"({"Device": {"AudioLightInfo": {"nAudioStyle": 1,
          "nStyleR1": 0, "nStyleG1": 90, "nStyleB1": 200}}})";
  std::ostringstream out;
  std::ostringstream err;
  const int exit = runZrctl(
      {"--simulate=keyboard", "music", "keyboard", "--mode", "30", "--for", "0.3"}, out, err);
  ASSERT_EQ(exit, kExitOk) << err.str();
  EXPECT_NE(out.str().find("light mode 30, audio mode 0, music colour 0,90,200"), std::string::npos)
      << out.str();
}

}  // namespace
}  // namespace zr::cli

// The sound server's client library synchronises its own threads in ways the thread sanitizer
// cannot see (it is not instrumented); its reports are about the library's inside, not ours.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libpulsecommon\nrace:libpulse.so\nrace:libpulse-simple\n"
         "called_from_lib:libpulsecommon\ncalled_from_lib:libpulse.so.0\n";
}

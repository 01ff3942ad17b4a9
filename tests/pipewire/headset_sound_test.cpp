// The headset's equaliser on a private PipeWire server: the filter's sound, its live changes,
// the default output it takes and gives back, and what it leaves behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <sstream>
#include <thread>

#include "cli/command_registry.h"
#include "common/data_home.h"
#include "common/eventually.h"
#include "common/scoped_env.h"
#include "pipewire/private_pipewire.h"
#include "platform/pipewire/default_output.h"
#include "platform/pipewire/equaliser_graph.h"
#include "platform/pipewire/pipewire_headset_sound.h"

namespace zr::platform::pipewire {
namespace {

using namespace std::chrono_literals;
using testing::eventually;

constexpr const char* kHeadset = "zr_test_headset";

// The response in dB at hz of a peaking biquad (the standard audio-EQ design) at f0 with q.
double peakingResponse(double hz, double f0, double q, double gainDb) {
  const double a = std::pow(10.0, gainDb / 40.0);
  const double w0 = 2 * std::numbers::pi * f0 / 48000.0;
  const double alpha = std::sin(w0) / (2 * q);
  const double b0 = 1 + alpha * a;
  const double b1 = -2 * std::cos(w0);
  const double b2 = 1 - alpha * a;
  const double a0 = 1 + alpha / a;
  const double a1 = -2 * std::cos(w0);
  const double a2 = 1 - alpha / a;
  const std::complex<double> z = std::polar(1.0, -2 * std::numbers::pi * hz / 48000.0);
  const std::complex<double> h = (b0 + b1 * z + b2 * z * z) / (a0 + a1 * z + a2 * z * z);
  return 20 * std::log10(std::abs(h));
}

class HeadsetSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::PrivatePipewireServer::available()) {
      GTEST_SKIP() << "the pipewire program is not installed";
    }
    const std::string failure = server_.start();
    ASSERT_TRUE(failure.empty()) << failure;
    runtime_.emplace("PIPEWIRE_RUNTIME_DIR", server_.runtimeDir());
    graph_ = std::make_unique<testing::TestGraph>();
    ASSERT_TRUE(graph_->connected());
    ASSERT_TRUE(graph_->createHeadsetSink(kHeadset));
    ASSERT_TRUE(graph_->setMetadata(std::string(kConfiguredSinkKey), valueNamingNode(kHeadset)));
  }

  void TearDown() override {
    sound_.reset();
    graph_.reset();
    runtime_.reset();
    server_.stop();
  }

  void startSound(std::optional<audio::BandGains> gains = audio::BandGains{}) {
    SoundOptions options;
    options.retry = 100ms;
    sound_ = PipewireHeadsetSound::start(options, gains);
    ASSERT_NE(sound_, nullptr);
    ASSERT_TRUE(sound_->waitSettled(2s));
    ASSERT_TRUE(eventually([&] { return sound_->state().equaliserApplied; }, 3s))
        << "headset found: " << sound_->state().headsetOutput << ", " << sound_->state().failure
        << "; nodes: " << nodeNames();
  }

  std::string nodeNames() {
    std::string out;
    for (const testing::NodeView& n : graph_->nodes()) {
      out += n.name + " ";
    }
    return out;
  }

  std::optional<std::string> configuredSink() {
    const auto value = graph_->metadata(std::string(kConfiguredSinkKey));
    return value ? nodeNameInValue(*value) : std::nullopt;
  }

  bool filterNodesGone() {
    for (const testing::NodeView& n : graph_->nodes()) {
      if (n.name.starts_with("zr_headset")) {
        return false;
      }
    }
    return true;
  }

  // Plays into the filter and records the headset's monitor.
  void startSignalPath(double hz) {
    player_ = std::make_unique<testing::TonePlayer>("zr_test_player", hz);
    recorder_ = std::make_unique<testing::Recorder>("zr_test_recorder");
    ASSERT_TRUE(player_->started() && recorder_->started());
    ASSERT_TRUE(eventually([&] { return graph_->configurePorts("zr_test_player", false); }));
    ASSERT_TRUE(eventually([&] { return graph_->configurePorts("zr_test_recorder", true); }));
    ASSERT_TRUE(graph_->link("zr_test_player", "zr_headset"));
    ASSERT_TRUE(graph_->link(kHeadset, "zr_test_recorder", true));
  }

  // Changes the gains and waits until the filter itself reports them (the server has passed
  // them on and the filter took them).
  void applyGains(std::optional<audio::BandGains> gains) {
    sound_->setEqualiser(gains);
    const audio::BandGains expected = gains.value_or(audio::BandGains{});
    EXPECT_TRUE(eventually([&] { return sound_->gains(1s) == expected; }, 3s));
  }

  // The level at hz of what the headset plays once the last change has come through: windows
  // of 0.2 s are measured until two in a row agree (a slow machine may still be playing what
  // was on its way before the change).
  double levelNow(double hz) {
    EXPECT_TRUE(sound_->flush(2s));
    std::optional<double> previous;
    for (int attempt = 0; attempt < 20; ++attempt) {
      recorder_->clear();
      if (!eventually([&] { return recorder_->frames() >= 9600; }, 5s)) {
        break;
      }
      std::vector<float> samples = recorder_->left();
      samples.resize(9600);
      const double level = testing::peakLevel(samples);
      if (previous && std::fabs(level - *previous) < 0.2) {
        return level;
      }
      previous = level;
    }
    ADD_FAILURE() << "the level at " << hz << " Hz did not settle";
    return previous.value_or(-200.0);
  }

  testing::PrivatePipewireServer server_;
  std::optional<testing::ScopedEnv> runtime_;
  std::unique_ptr<testing::TestGraph> graph_;
  std::unique_ptr<PipewireHeadsetSound> sound_;
  std::unique_ptr<testing::TonePlayer> player_;
  std::unique_ptr<testing::Recorder> recorder_;
};

TEST_F(HeadsetSoundTest, TheFilterShapesWhatTheHeadsetPlaysByTheBandGains) {
  startSound();
  startSignalPath(1000);
  struct Case {
    double hz;
    int band;
    float gain;
  };
  const Case cases[] = {{1000, 5, 6.0F}, {1000, 5, -9.0F}, {100, 2, -10.0F}, {100, 2, 8.0F}};
  for (const Case& c : cases) {
    player_->setPitch(c.hz);
    applyGains(audio::BandGains{});
    const double flat = levelNow(c.hz);
    ASSERT_GT(flat, -30.0) << "no tone reached the headset at " << c.hz << " Hz";
    audio::BandGains gains{};
    gains[static_cast<std::size_t>(c.band)] = c.gain;
    applyGains(gains);
    const double expected = peakingResponse(
        c.hz, audio::kBandFrequencies[static_cast<std::size_t>(c.band)], kPeakingQ, c.gain);
    ASSERT_GT(std::fabs(expected), 3.0);  // the case moves the level
    EXPECT_NEAR(levelNow(c.hz) - flat, expected, 1.0)
        << c.hz << " Hz with band " << c.band << " at " << c.gain << " dB";
  }
  // Off passes the sound unchanged, whatever the gains were.
  player_->setPitch(1000);
  applyGains(audio::BandGains{});
  const double flat = levelNow(1000);
  audio::BandGains loud{};
  loud.fill(12.0F);
  applyGains(loud);
  EXPECT_GT(levelNow(1000) - flat, 6.0);
  applyGains(std::nullopt);
  EXPECT_NEAR(levelNow(1000) - flat, 0.0, 0.5);
  EXPECT_FALSE(sound_->state().equaliserOn);
}

// Sanitizer builds run the test's own player too slowly to meet every cycle's deadline: the
// server then plays a quantum of silence for it, whatever the filter does.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kRealTimeBuild = false;
#else
constexpr bool kRealTimeBuild = true;
#endif

TEST_F(HeadsetSoundTest, AGainChangeWhilePlayingLeavesNoGap) {
  if (!kRealTimeBuild) {
    GTEST_SKIP() << "a sanitizer build misses real-time deadlines of its own";
  }
  startSound();
  startSignalPath(1000);
  ASSERT_TRUE(eventually([&] { return recorder_->frames() >= 4800; }, 3s));
  // A gap the filter made would follow every change; one the busy machine made (the player late
  // for a cycle) comes now and then. So a run of six changes is tried up to three times.
  std::size_t longest = 0;
  audio::BandGains gains{};
  for (int attempt = 0; attempt < 3; ++attempt) {
    recorder_->clear();
    for (int step = 0; step < 6; ++step) {
      gains[5] = step % 2 == 0 ? 9.0F : -9.0F;
      sound_->setEqualiser(gains);
      ASSERT_TRUE(sound_->flush(2s));
      std::this_thread::sleep_for(30ms);
    }
    ASSERT_TRUE(eventually([&] { return recorder_->frames() >= 9600; }, 3s));
    // No gap longer than one quantum (256 samples) of silence came out.
    longest = testing::longestSilence(recorder_->left());
    if (longest <= 256U) {
      break;
    }
  }
  EXPECT_LE(longest, 256U);
}

TEST_F(HeadsetSoundTest, TheFilterIsTheDefaultWhileTheHeadsetIsAndLeavesNothingAtTheEnd) {
  startSound();
  EXPECT_TRUE(eventually([&] { return configuredSink() == "zr_headset"; }));
  EXPECT_TRUE(eventually([&] { return sound_->state().defaultOutput == "ZR Headset"; }));
  const std::optional<testing::NodeView> output = graph_->node("zr_headset.output");
  ASSERT_TRUE(output.has_value());
  EXPECT_EQ(output->props.at("target.object"), kHeadset);

  sound_.reset();
  EXPECT_TRUE(filterNodesGone());
  EXPECT_EQ(configuredSink(), kHeadset);
}

TEST_F(HeadsetSoundTest, AnotherDefaultIsLeftAloneAndTheUsersLaterChoiceIsKept) {
  ASSERT_TRUE(graph_->setMetadata(std::string(kConfiguredSinkKey), valueNamingNode("speakers")));
  startSound();
  EXPECT_EQ(configuredSink(), "speakers");  // the headset is not the default: nothing taken

  ASSERT_TRUE(graph_->setMetadata(std::string(kConfiguredSinkKey), valueNamingNode(kHeadset)));
  EXPECT_TRUE(eventually([&] { return configuredSink() == "zr_headset"; }));
  // The user picks another output while the filter is the default: it stays theirs.
  ASSERT_TRUE(graph_->setMetadata(std::string(kConfiguredSinkKey), valueNamingNode("hdmi")));
  ASSERT_TRUE(sound_->flush(2s));
  sound_.reset();
  EXPECT_EQ(configuredSink(), "hdmi");
}

TEST_F(HeadsetSoundTest, TheFilterFollowsTheHeadsetAwayAndBack) {
  startSound();
  ASSERT_TRUE(eventually([&] { return configuredSink() == "zr_headset"; }));
  const std::optional<testing::NodeView> headset = graph_->node(kHeadset);
  ASSERT_TRUE(headset.has_value());
  graph_->destroy(headset->id);
  EXPECT_TRUE(eventually([&] { return !sound_->state().headsetOutput; }));
  EXPECT_TRUE(eventually([&] { return filterNodesGone(); }));
  // The user's choice, for when the headset is back.
  EXPECT_TRUE(eventually([&] { return configuredSink() == kHeadset; }));

  ASSERT_TRUE(graph_->createHeadsetSink(kHeadset));
  EXPECT_TRUE(eventually([&] { return sound_->state().equaliserApplied; }, 3s));
  EXPECT_TRUE(eventually([&] { return configuredSink() == "zr_headset"; }));
}

TEST_F(HeadsetSoundTest, AFilterLeftByAKilledCopyIsRemovedAndOneOfALiveCopyIsUsed) {
  // A process that has ended stands for the killed copy.
  const pid_t gone = ::fork();
  if (gone == 0) {
    ::_exit(0);
  }
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  ASSERT_TRUE(graph_->createLeftover("zr_headset", gone));
  startSound();
  int filters = 0;
  for (const testing::NodeView& n : graph_->nodes()) {
    filters += n.name == "zr_headset" ? 1 : 0;
  }
  EXPECT_EQ(filters, 1);
  EXPECT_EQ(graph_->node("zr_headset")->props.at("zr.owner.pid"), std::to_string(::getpid()));

  // A second copy (zrctl eq) changes the running filter's gains and makes nothing.
  SoundOptions control;
  control.role = FilterRole::Control;
  auto second = PipewireHeadsetSound::start(control, std::nullopt);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(second->waitSettled(2s));
  ASSERT_TRUE(eventually([&] { return second->state().equaliserApplied; }));
  audio::BandGains gains{};
  gains[3] = 7.0F;
  second->setEqualiser(gains);
  ASSERT_TRUE(second->flush(2s));
  EXPECT_TRUE(eventually([&] {
    const std::optional<audio::BandGains> now = sound_->gains(1s);
    return now && (*now)[3] == 7.0F;
  }));
  second.reset();
  EXPECT_TRUE(graph_->node("zr_headset").has_value());
}

TEST_F(HeadsetSoundTest, TheServerRestartingIsFollowed) {
  startSound();
  graph_.reset();
  ASSERT_TRUE(server_.restart().empty());
  graph_ = std::make_unique<testing::TestGraph>();
  ASSERT_TRUE(graph_->createHeadsetSink(kHeadset));
  EXPECT_TRUE(eventually([&] { return sound_->state().equaliserApplied; }, 4s))
      << sound_->state().server << sound_->state().headsetOutput << " " << nodeNames();
}

extern "C" char** environ;

TEST_F(HeadsetSoundTest, ZrctlKeepsTheFilterAliveChangesItAndAKilledCopyLeavesNothingBehind) {
  testing::DataHome home;
  std::ostringstream out;
  std::ostringstream err;
  // No program keeps the filter alive yet: zrctl eq says so.
  EXPECT_EQ(cli::runZrctl({"eq", "headset", "show"}, out, err), cli::kExitFailed);
  EXPECT_NE(err.str().find("zrctl audio run"), std::string::npos) << err.str();

  std::vector<std::string> args = {ZR_ZRCTL_PATH, "--simulate=headset", "audio", "run", "--for",
                                   "30"};
  std::vector<char*> argv;
  for (auto& a : args) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  pid_t copy = -1;
  ASSERT_EQ(posix_spawn(&copy, ZR_ZRCTL_PATH, nullptr, nullptr, argv.data(), environ), 0);
  const bool running = eventually([&] { return graph_->node("zr_headset").has_value(); }, 10s);
  if (!running) {
    ::kill(copy, SIGKILL);
    ::waitpid(copy, nullptr, 0);
  }
  ASSERT_TRUE(running);
  EXPECT_TRUE(eventually([&] { return configuredSink() == "zr_headset"; }));

  out.str("");
  err.str("");
  ASSERT_EQ(cli::runZrctl({"eq", "headset", "band", "6", "5"}, out, err), cli::kExitOk)
      << err.str();
  EXPECT_NE(out.str().find("band  6   1 kHz   +5.0 dB"), std::string::npos) << out.str();
  out.str("");
  ASSERT_EQ(cli::runZrctl({"eq", "headset", "show"}, out, err), cli::kExitOk) << err.str();
  EXPECT_NE(out.str().find("band  6   1 kHz   +5.0 dB"), std::string::npos) << out.str();
  EXPECT_EQ(cli::runZrctl({"eq", "headset", "band", "11", "5"}, out, err), cli::kExitUsage);

  // Killed: the server removes its nodes; the default it held is left on the filter's name.
  ::kill(copy, SIGKILL);
  ::waitpid(copy, nullptr, 0);
  EXPECT_TRUE(eventually([&] { return filterNodesGone(); }, 3s));
  EXPECT_EQ(configuredSink(), "zr_headset");
  // The next copy takes that default over and gives the headset back at its end.
  startSound();
  sound_.reset();
  EXPECT_EQ(configuredSink(), kHeadset);
}

}  // namespace
}  // namespace zr::platform::pipewire

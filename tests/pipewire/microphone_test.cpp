// The headset's microphone through noise suppression and echo cancellation on a private
// PipeWire server: what the processed source records, the default input it takes and gives
// back, and what it leaves behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "cli/command_registry.h"
#include "common/data_home.h"
#include "common/eventually.h"
#include "common/scoped_env.h"
#include "pipewire/private_pipewire.h"
#include "platform/pipewire/default_output.h"
#include "platform/pipewire/echo_cancel_graph.h"
#include "platform/pipewire/pipewire_headset_sound.h"

namespace zr::platform::pipewire {
namespace {

using namespace std::chrono_literals;
using testing::eventually;

// kMic is the processed source's name. micNodes counts every node whose name starts with it, so
// "zr_headset_mic.capture" is counted too.
constexpr const char* kHeadset = "zr_test_headset";
constexpr const char* kHeadsetMic = "zr_test_headset_mic";
constexpr const char* kMic = "zr_headset_mic";

// Each test gets a fresh private server holding a headset sink and microphone, both set as the
// configured defaults, so every test starts from the headset's own devices.
class MicrophoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::PrivatePipewireServer::available()) {
      GTEST_SKIP() << "the pipewire program is not installed";
    }
    // Checked before the server starts, so a machine without the echo-cancel pieces skips the test
    // rather than failing it.
    if (!echoCancelInstalled()) {
      GTEST_SKIP() << "the echo-cancel module or its WebRTC processing is not installed";
    }
    const std::string failure = server_.start();
    ASSERT_TRUE(failure.empty()) << failure;
    // Points the test graph, the sound and any spawned zrctl at the private server; it must be set
    // before graph_ connects.
    runtime_.emplace("PIPEWIRE_RUNTIME_DIR", server_.runtimeDir());
    graph_ = std::make_unique<testing::TestGraph>();
    ASSERT_TRUE(graph_->connected());
    ASSERT_TRUE(graph_->createHeadsetSink(kHeadset));
    ASSERT_TRUE(graph_->createHeadsetMicrophone(kHeadsetMic));
    ASSERT_TRUE(graph_->setMetadata(std::string(kConfiguredSinkKey), valueNamingNode(kHeadset)));
    ASSERT_TRUE(
        graph_->setMetadata(std::string(kConfiguredSourceKey), valueNamingNode(kHeadsetMic)));
  }

  // Objects go in reverse order of creation. sound_ is reset while the server still runs, so it
  // can remove its nodes and give the defaults back before the server stops.
  void TearDown() override {
    recorder_.reset();
    noise_.reset();
    sound_.reset();
    graph_.reset();
    runtime_.reset();
    server_.stop();
  }

  // installed=false tells the sound that microphone processing is not available. Only waitSettled
  // is awaited here, so tests that need the processed source call waitMicApplied.
  void startSound(audio::MicProcessing mic, bool installed = true) {
    SoundOptions options;
    options.retry = 100ms;
    options.mic = mic;
    options.micProcessingInstalled = installed;
    sound_ = PipewireHeadsetSound::start(options, audio::BandGains{});
    ASSERT_NE(sound_, nullptr);
    ASSERT_TRUE(sound_->waitSettled(2s));
  }

  // On failure it reports whether the headset microphone was found, the failure text and the
  // current nodes, to tell a missing device from a failed module.
  void waitMicApplied() {
    ASSERT_TRUE(eventually([&] { return sound_->state().micApplied; }, 3s))
        << "headset microphone found: " << sound_->state().headsetInput << ", "
        << sound_->state().micFailure << "; nodes: " << nodeNames();
  }

  std::string nodeNames() {
    std::string out;
    for (const testing::NodeView& n : graph_->nodes()) {
      // Nodes carrying a zr.owner.pid property are marked as made by this program.
      out += n.name + (n.props.contains("zr.owner.pid") ? "(ours) " : " ");
    }
    return out;
  }

  // Returns nullopt both when the key is unset and when its value names no node.
  std::optional<std::string> configuredSource() {
    const auto value = graph_->metadata(std::string(kConfiguredSourceKey));
    return value ? nodeNameInValue(*value) : std::nullopt;
  }

  int micNodes() {
    int count = 0;
    for (const testing::NodeView& n : graph_->nodes()) {
      count += n.name.starts_with(kMic) ? 1 : 0;
    }
    return count;
  }

  // The node id tells a reloaded module (new id under the same name) from one that kept running.
  std::optional<uint32_t> micSourceId() {
    const std::optional<testing::NodeView> n = graph_->node(kMic);
    return n ? std::optional<uint32_t>(n->id) : std::nullopt;
  }

  // White noise into the headset's microphone; the processed source recorded.
  void startNoise() {
    // configurePorts is retried because the player's ports may not exist yet right after it
    // starts.
    noise_ = std::make_unique<testing::NoisePlayer>("zr_test_noise");
    ASSERT_TRUE(noise_->started());
    ASSERT_TRUE(eventually([&] { return graph_->configurePorts("zr_test_noise", false); }));
    ASSERT_TRUE(graph_->link("zr_test_noise", kHeadsetMic));
  }

  void recordMic() {
    // Each call makes a new recorder and drops the old one, so after a reload the recording links
    // to the new source.
    recorder_ = std::make_unique<testing::Recorder>("zr_test_recorder");
    ASSERT_TRUE(recorder_->started());
    ASSERT_TRUE(eventually([&] { return graph_->configurePorts("zr_test_recorder", true); }));
    ASSERT_TRUE(graph_->link(kMic, "zr_test_recorder"));
  }

  // The level of what the processed source gives, once the processing has had time to settle
  // on the noise (the suppressor learns its spectrum over the first second or so).
  double settledLevel() {
    // 96000 frames (two seconds at 48 kHz) pass first so the suppressor learns the noise. The
    // buffer is then cleared and one further second is measured.
    EXPECT_TRUE(eventually([&] { return recorder_->frames() >= 96000; }, 10s));
    recorder_->clear();
    EXPECT_TRUE(eventually([&] { return recorder_->frames() >= 48000; }, 10s));
    // RMS level in dB of the left channel, the same scale as the -30 dB floor checks.
    return testing::rmsLevel(recorder_->left());
  }

  testing::PrivatePipewireServer server_;
  std::optional<testing::ScopedEnv> runtime_;
  std::unique_ptr<testing::TestGraph> graph_;
  std::unique_ptr<PipewireHeadsetSound> sound_;
  std::unique_ptr<testing::NoisePlayer> noise_;
  std::unique_ptr<testing::Recorder> recorder_;
};

TEST_F(MicrophoneTest, NoiseSuppressionTakesWhiteNoiseDownByAtLeastTenDecibels) {
  // Echo cancellation alone: the processed source passes the noise (nothing plays to cancel).
  startSound({.noiseSuppression = false, .echoCancellation = true});
  waitMicApplied();
  startNoise();
  recordMic();
  const double without = settledLevel();
  // Without this floor, a silent path would pass the 10 dB comparison trivially.
  ASSERT_GT(without, -30.0) << "the noise did not come through the processed microphone";

  // Switching suppression on loads the module anew: a new source of the same name.
  const std::optional<uint32_t> before = micSourceId();
  // Waiting for a new id as well as micApplied matters: micApplied alone could still be true from
  // the old source.
  sound_->setMicProcessing({.noiseSuppression = true, .echoCancellation = true});
  ASSERT_TRUE(eventually(
      [&] {
        const std::optional<uint32_t> now = micSourceId();
        return now && now != before && sound_->state().micApplied;
      },
      3s));
  // The previous recorder was linked to the source that was just destroyed.
  recordMic();
  const double with = settledLevel();
  EXPECT_LE(with, without - 10.0) << "off " << without << " dB, on " << with << " dB";
}

TEST_F(MicrophoneTest, EchoCancellationTakesWhatTheHeadsetPlaysOutOfTheMicrophone) {
  // The headset's sound reaches its microphone (as from the ear cups): what it plays, after the
  // equaliser, is looped into the microphone.
  startSound({.noiseSuppression = true, .echoCancellation = true});
  waitMicApplied();
  ASSERT_TRUE(eventually([&] { return sound_->state().equaliserApplied; }, 3s));
  testing::TonePlayer music("zr_test_music", 440, 0.25F);
  ASSERT_TRUE(music.started());
  ASSERT_TRUE(eventually([&] { return graph_->configurePorts("zr_test_music", false); }));
  ASSERT_TRUE(graph_->link("zr_test_music", "zr_headset"));
  // The third argument links the headset's monitor, so what it plays after the equaliser is fed
  // into its microphone.
  ASSERT_TRUE(graph_->link(kHeadset, kHeadsetMic, true));
  // The microphone's own sound beside the processed one.
  testing::Recorder raw("zr_test_raw");
  ASSERT_TRUE(raw.started());
  ASSERT_TRUE(eventually([&] { return graph_->configurePorts("zr_test_raw", true); }));
  ASSERT_TRUE(graph_->link(kHeadsetMic, "zr_test_raw", true));
  recordMic();
  const double cancelled = settledLevel();
  // The raw recorder ran alongside the whole time, so its buffer holds the looped music without
  // processing.
  const double heard = testing::rmsLevel(raw.left());
  ASSERT_GT(heard, -30.0) << "the music did not reach the microphone";

  // Echo cancellation off: the reference is unlinked from the running module (no rebuild, the
  // same source goes on) and the music comes through, as far as noise suppression lets it.
  const std::optional<uint32_t> source = micSourceId();
  sound_->setMicProcessing({.noiseSuppression = true, .echoCancellation = false});
  // flush waits until the change has reached the server. The recorder is then cleared so audio
  // from before the switch is not measured.
  ASSERT_TRUE(sound_->flush(2s));
  recorder_->clear();
  const double passed = settledLevel();
  // The same id shows the reference was unlinked in place rather than the module being rebuilt.
  EXPECT_EQ(micSourceId(), source);
  // Cancelled must be at least 10 dB below the level with cancellation off; the raw level is
  // printed to show how loud the echo was.
  EXPECT_LE(cancelled, passed - 10.0) << "microphone " << heard << " dB, echo cancelled "
                                      << cancelled << " dB, not cancelled " << passed << " dB";
}

TEST_F(MicrophoneTest, TheProcessedMicrophoneIsTheDefaultInputWhileOnAndLeavesNothingBehind) {
  startSound({.noiseSuppression = true, .echoCancellation = false});
  waitMicApplied();
  EXPECT_TRUE(eventually([&] { return configuredSource() == kMic; }));
  EXPECT_TRUE(eventually([&] { return sound_->state().defaultInput == "ZR Headset Microphone"; }));
  // The module's capture side is aimed at the headset microphone by name through target.object.
  const std::optional<testing::NodeView> capture = graph_->node("zr_headset_mic.capture");
  ASSERT_TRUE(capture.has_value());
  EXPECT_EQ(capture->props.at("target.object"), kHeadsetMic);

  // Both switches off: the source goes and the headset's microphone is the default again.
  sound_->setMicProcessing({});
  EXPECT_TRUE(eventually([&] { return micNodes() == 0; }));
  EXPECT_TRUE(eventually([&] { return configuredSource() == kHeadsetMic; }));
  EXPECT_FALSE(sound_->state().micApplied);

  sound_->setMicProcessing({.noiseSuppression = false, .echoCancellation = true});
  waitMicApplied();
  EXPECT_TRUE(eventually([&] { return configuredSource() == kMic; }));
  // The equaliser runs beside it.
  EXPECT_TRUE(eventually([&] { return sound_->state().equaliserApplied; }));

  // Checked right after reset without waiting, so removing the nodes and restoring the default
  // must be done by the time the destructor returns.
  sound_.reset();
  EXPECT_EQ(micNodes(), 0);
  EXPECT_EQ(configuredSource(), kHeadsetMic);
}

TEST_F(MicrophoneTest, TheHeadsetsMicrophoneLeavingTakesTheProcessedOneAlong) {
  startSound({.noiseSuppression = true, .echoCancellation = true});
  waitMicApplied();
  ASSERT_TRUE(eventually([&] { return configuredSource() == kMic; }));
  const std::optional<testing::NodeView> headsetMic = graph_->node(kHeadsetMic);
  ASSERT_TRUE(headsetMic.has_value());
  graph_->destroy(headsetMic->id);
  // The sound must notice that the microphone is gone before its own nodes and the default are
  // checked.
  EXPECT_TRUE(eventually([&] { return !sound_->state().headsetInput; }));
  EXPECT_TRUE(eventually([&] { return micNodes() == 0; }));
  EXPECT_TRUE(eventually([&] { return configuredSource() == kHeadsetMic; }));

  // The same sound picks the recreated microphone up again without being restarted.
  ASSERT_TRUE(graph_->createHeadsetMicrophone(kHeadsetMic));
  waitMicApplied();
  EXPECT_TRUE(eventually([&] { return configuredSource() == kMic; }));
}

TEST_F(MicrophoneTest, ASourceLeftByAKilledCopyIsRemovedAndItsDefaultTakenBack) {
  // The child exits at once and is reaped, so its pid names no running process and stands for a
  // killed copy's owner.
  const pid_t gone = ::fork();
  if (gone == 0) {
    ::_exit(0);
  }
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  ASSERT_TRUE(graph_->createLeftover(kMic, gone));
  // The killed copy held the default input.
  ASSERT_TRUE(graph_->setMetadata(std::string(kConfiguredSourceKey), valueNamingNode(kMic)));
  startSound({.noiseSuppression = true, .echoCancellation = false});
  waitMicApplied();
  // Exactly one kMic node carrying this process's pid shows the leftover was removed and a new
  // source made.
  int sources = 0;
  for (const testing::NodeView& n : graph_->nodes()) {
    sources += n.name == kMic ? 1 : 0;
  }
  EXPECT_EQ(sources, 1);
  EXPECT_EQ(graph_->node(kMic)->props.at("zr.owner.pid"), std::to_string(::getpid()));
  sound_.reset();
  EXPECT_EQ(micNodes(), 0);
  EXPECT_EQ(configuredSource(), kHeadsetMic);
}

// Without processing the equaliser still runs and the headset microphone is still seen, but no
// source is made and the default input stays on the headset's microphone.
TEST_F(MicrophoneTest, WithoutTheProcessingNothingIsMadeAndTheStateSaysSo) {
  startSound({.noiseSuppression = true, .echoCancellation = true}, false);
  EXPECT_TRUE(eventually([&] { return sound_->state().equaliserApplied; }));
  EXPECT_FALSE(sound_->state().micProcessingInstalled);
  EXPECT_TRUE(sound_->state().headsetInput);
  EXPECT_FALSE(sound_->state().micApplied);
  EXPECT_EQ(micNodes(), 0);
  EXPECT_EQ(configuredSource(), kHeadsetMic);
}

extern "C" char** environ;

TEST_F(MicrophoneTest,
       ZrctlStoresTheSwitchesTheRunningProgramAppliesThemAndAKilledOneLeavesNothing) {
  testing::DataHome home;
  std::ostringstream out;
  std::ostringstream err;
  // Run in-process, zrctl stores the switch and reports that no program is processing the
  // microphone now.
  ASSERT_EQ(cli::runZrctl({"--simulate=headset", "mic", "headset", "noise", "on"}, out, err),
            cli::kExitOk)
      << err.str();
  EXPECT_NE(out.str().find("noise suppression: on\necho cancellation: off"), std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("microphone: not processed now"), std::string::npos) << out.str();
  // An unknown switch value is a usage error, not a failed command.
  EXPECT_EQ(cli::runZrctl({"--simulate=headset", "mic", "headset", "noise", "loud"}, out, err),
            cli::kExitUsage);

  // args owns the strings; argv holds their mutable pointers plus the terminating null that
  // posix_spawn needs.
  std::vector<std::string> args = {ZR_ZRCTL_PATH, "--simulate=headset", "audio", "run", "--for",
                                   "30"};
  std::vector<char*> argv;
  for (auto& a : args) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  pid_t copy = -1;
  // Passing environ hands the copy PIPEWIRE_RUNTIME_DIR, so it joins the private server.
  ASSERT_EQ(posix_spawn(&copy, ZR_ZRCTL_PATH, nullptr, nullptr, argv.data(), environ), 0);
  // The spawned copy making kMic shows it applied the stored noise switch.
  const bool running = eventually([&] { return graph_->node(kMic).has_value(); }, 10s);
  // Kills and reaps the copy before the failed assertion returns, so no child outlives the test.
  if (!running) {
    ::kill(copy, SIGKILL);
    ::waitpid(copy, nullptr, 0);
  }
  ASSERT_TRUE(running);
  EXPECT_TRUE(eventually([&] { return configuredSource() == kMic; }));
  out.str("");
  ASSERT_EQ(cli::runZrctl({"--simulate=headset", "mic", "headset", "show"}, out, err), cli::kExitOk)
      << err.str();
  EXPECT_NE(out.str().find("microphone: processed as ZR Headset Microphone"), std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("default input: ZR Headset Microphone"), std::string::npos) << out.str();

  // Killed: its nodes go with its connection, the default input is left on the source's name;
  // the next copy takes it over and gives the headset's microphone back at its end.
  ::kill(copy, SIGKILL);
  ::waitpid(copy, nullptr, 0);
  EXPECT_TRUE(eventually([&] { return micNodes() == 0; }, 3s));
  EXPECT_EQ(configuredSource(), kMic);
  // The new copy finds the default on kMic and takes it over, so its own end restores the headset
  // microphone.
  startSound({.noiseSuppression = true, .echoCancellation = false});
  waitMicApplied();
  sound_.reset();
  EXPECT_EQ(micNodes(), 0);
  EXPECT_EQ(configuredSource(), kHeadsetMic);
}

// The directory name carries the pid, so parallel runs do not share it. Empty files are enough
// because only their presence at the expected paths is looked for.
TEST(EchoCancelInstalled, IsLookedForWhereTheSoundLibraryLooks) {
  const std::filesystem::path empty =
      std::filesystem::temp_directory_path() / ("zr-no-aec-" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty);
  {
    testing::ScopedEnv plugins("SPA_PLUGIN_DIR", empty.string());
    // Each ScopedEnv lives in its own block, so the variable is restored before the next case.
    EXPECT_FALSE(echoCancelInstalled());
  }
  {
    testing::ScopedEnv modules("PIPEWIRE_MODULE_DIR", empty.string());
    EXPECT_FALSE(echoCancelInstalled());
  }
  std::filesystem::create_directories(empty / "aec");
  std::ofstream(empty / "aec" / "libspa-aec-webrtc.so") << "";
  std::ofstream(empty / "libpipewire-module-echo-cancel.so") << "";
  {
    // SPA_PLUGIN_DIR is a colon-separated list; the plugin must still be found when an earlier
    // entry does not exist.
    testing::ScopedEnv plugins("SPA_PLUGIN_DIR", "/nowhere:" + empty.string());
    testing::ScopedEnv modules("PIPEWIRE_MODULE_DIR", empty.string());
    EXPECT_TRUE(echoCancelInstalled());
  }
  // Removes the files created above so nothing is left in the temporary directory.
  std::filesystem::remove_all(empty);
}

}  // namespace
}  // namespace zr::platform::pipewire

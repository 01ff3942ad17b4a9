// The ALSA mixer adapter against a real ALSA control device: alsa-lib's PulseAudio control
// plugin on a private sound server (this machine has no sound card). The plugin offers a
// "Capture" element with a capture volume and switch, which the adapter takes as the
// microphone; it has no side-tone. Skipped where no sound server can be started.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "common/private_sound_server.h"
#include "core/audio/audio_properties.h"
#include "core/audio/device_choice.h"
#include "core/audio/mixer_audio_config.h"
#include "platform/alsa/alsa_mixer.h"
#include "profiles/temp_folder.h"

namespace zr::platform {
namespace {

TEST(AlsaMixerTest, MicrophoneLevelAndMuteThroughARealAlsaMixer) {
  testing::PrivateSoundServer server;
  if (const std::string why = server.start(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  testing::TempFolder folder;
  const std::filesystem::path conf = folder.path() / "asound.conf";
  std::ofstream(conf) << "ctl.zr_test { type pulse server \"" << server.address() << "\" }\n";
  // alsa-lib reads its configuration once per process: this test is the only one that opens
  // an ALSA device in this executable.
  ::setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + conf.string()).c_str(), 1);

  std::unique_ptr<AlsaMixer> mixer = AlsaMixer::openDevice("zr_test", 7);
  if (!mixer) {
    GTEST_SKIP() << "alsa-lib's PulseAudio control plugin is not installed";
  }
  ASSERT_TRUE(mixer->volumeRange(audio::MixerPath::Microphone));
  EXPECT_FALSE(mixer->volumeRange(audio::MixerPath::Monitor));
  audio::MixerAudioConfig config(std::move(mixer));
  const audio::AudioDeviceRecord mic = config.recordingDevice();
  EXPECT_EQ(mic.identifier, 7);
  for (int level : {69, 0, 100, 33}) {
    ASSERT_EQ(config.writeProperty(mic, audio::property::kVolumeScalar,
                                   static_cast<float>(level) / 100.0F, {}),
              audio::kAudioOk);
    std::string text;
    ASSERT_EQ(config.readProperty(mic, audio::property::kVolumeScalar, {}, text), audio::kAudioOk);
    EXPECT_EQ(std::lround(*audio::parseDecimal(text) * 100.0), level);
    // The card holds the nearest step.
    std::string raw;
    std::string min;
    std::string max;
    ASSERT_EQ(config.readProperty(mic, audio::property::kVolume, {}, raw), audio::kAudioOk);
    ASSERT_EQ(config.readProperty(mic, audio::property::kMinVolume, {}, min), audio::kAudioOk);
    ASSERT_EQ(config.readProperty(mic, audio::property::kMaxVolume, {}, max), audio::kAudioOk);
    const long lo = std::stol(min);
    const long hi = std::stol(max);
    EXPECT_NEAR(std::stol(raw), lo + std::lround(level / 100.0 * static_cast<double>(hi - lo)), 1)
        << level;
  }
  for (int32_t muted : {1, 0}) {
    ASSERT_EQ(config.writeProperty(mic, audio::property::kMute, muted, {}), audio::kAudioOk);
    std::string text;
    ASSERT_EQ(config.readProperty(mic, audio::property::kMute, {}, text), audio::kAudioOk);
    EXPECT_EQ(text, std::to_string(muted));
  }
  std::string text;
  EXPECT_EQ(config.readProperty(mic, audio::property::kMonitorMute, {}, text),
            audio::kAudioNotSupported);
}

}  // namespace
}  // namespace zr::platform

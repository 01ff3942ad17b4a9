/*
 * Opens the headset's model session, loads its profile and attaches the audio operations to its
 * sound card, through the simulator when the headset is simulated and through the platform adapter
 * otherwise; any failure returns an empty session.
 */
#include "cli/headset_audio_session.h"

#include "core/devices/headset_device.h"
#include "platform/alsa/alsa_headset_audio.h"

namespace zr::cli {

HeadsetAudioSession openHeadsetAudio(Invocation& call, std::string_view command,
                                     audio::HeadsetAudio::HostOpener hostOpener, int& exitCode) {
  HeadsetAudioSession out;
  out.session = ModelSession::open(call, command, DeviceKind::Headset, exitCode);
  if (!out.session) {
    return {};
  }
  auto* headset = dynamic_cast<devices::CTarvixRI6533Device*>(&out.session->model());
  if (headset == nullptr || headset->loadProfile() != 1) {
    exitCode = out.session->failed(call.err, "the headset's profile could not be loaded");
    return {};
  }
  sim::SimTransport* simulator = out.session->session().simulator();
  out.audio = std::make_unique<audio::HeadsetAudio>(
      *headset,
      [simulator](const std::string& path) -> std::unique_ptr<audio::AudioConfig> {
        if (simulator != nullptr) {
          return simulator->audio().open(path);
        }
        return platform::openHeadsetAudio(path);
      },
      std::move(hostOpener));
  if (out.audio->attach() != 1) {
    exitCode = refusal(call, command, "no sound card of the headset was found");
    return {};
  }
  return out;
}

}  // namespace zr::cli

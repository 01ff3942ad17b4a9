#pragma once
// The headset's audio operations for the zrctl commands that change them: the headset's model
// session with its profile loaded and the audio operations attached to its sound card (the
// simulator's where the headset is simulated).

#include <memory>
#include <string_view>

#include "cli/command_registry.h"
#include "cli/model_session.h"
#include "core/audio/headset_audio.h"

namespace zr::cli {

struct HeadsetAudioSession {
  std::unique_ptr<ModelSession> session;
  // Declared last: ends first, while the model exists.
  std::unique_ptr<audio::HeadsetAudio> audio;
};

// On failure writes the reason to call.err prefixed with `command`, sets exitCode and returns
// an empty session. hostOpener: the host adapter to start (empty: the settings are stored only).
HeadsetAudioSession openHeadsetAudio(Invocation& call, std::string_view command,
                                     audio::HeadsetAudio::HostOpener hostOpener, int& exitCode);

}  // namespace zr::cli

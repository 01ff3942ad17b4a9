#pragma once
// What the headset's sections say about the sound shaped on this system: the equaliser applied to
// the host's filter (and which output is the default), stored only and why, or off; the
// microphone's processing likewise.

#include <QString>

#include "core/audio/headset_audio.h"

namespace zr::pages {

QString equaliserNote(const audio::HeadsetAudioState& state);

// The same for the microphone's noise suppression and echo cancellation: applied (and which
// input is the default), stored only and why, or nothing while both are off.
QString microphoneProcessingNote(const audio::HeadsetAudioState& state);

}  // namespace zr::pages

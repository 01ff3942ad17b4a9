#pragma once
// What the equaliser section says about the headset's equaliser on this system: applied to the
// host's filter (and which output is the default), stored only and why, or off.

#include <QString>

#include "core/audio/headset_audio.h"

namespace zr::pages {

QString equaliserNote(const audio::HeadsetAudioState& state);

}  // namespace zr::pages

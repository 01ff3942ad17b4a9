#pragma once
// The equaliser as a graph of the sound server's filter chain: ten biquads in series — a low
// shelf at 31 Hz, peaking filters at 62 Hz ... 8 kHz, a high shelf at 16 kHz — run once per
// channel. The graph's input side is the virtual output the system's streams play into; its
// output side plays into the headset's device (linked by the adapter, not by a session manager,
// so it never goes anywhere else).

#include <string>
#include <string_view>

#include "core/audio/host_sound.h"

namespace zr::platform::pipewire {

// Filter quality: one octave per peaking band (neighbouring bands meet at their -3 dB points),
// the gentle slope of a first-order-like shelf at the ends.
inline constexpr float kPeakingQ = 1.41F;
inline constexpr float kShelfQ = 0.71F;

struct EqualiserNames {
  std::string sinkNode;     // node.name of the side streams play into
  std::string outputNode;   // node.name of the side that plays into the headset
  std::string description;  // what sound settings show
  std::string headsetNode;  // node.name of the headset's device (recorded as the target)
};

// The filter chain module's arguments (SPA-JSON), with the given starting gains.
std::string equaliserModuleArguments(const EqualiserNames& names, const audio::BandGains& gains);

// The control a band's gain is set through ("eq3:Gain").
std::string gainControl(int band);

// "Headset \"A\"" quoted for SPA-JSON.
std::string quoted(std::string_view text);

}  // namespace zr::platform::pipewire

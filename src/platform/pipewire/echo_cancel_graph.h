#pragma once
// The headset's microphone through the sound server's echo-cancel module with its WebRTC
// processing: a capture stream takes the headset's microphone, a virtual source ("ZR Headset
// Microphone") gives the processed sound to the programs that record, and a reference stream
// takes what the headset plays (the monitor of its playback device, after the equaliser), so
// that this sound can be taken out of the microphone. The adapter links the streams itself, as
// it does the equaliser's, so they never follow another device.
//
// The module reads its settings only when it is loaded: switching noise suppression rebuilds
// it. Echo cancellation is the reference being linked or not (without a reference there is
// nothing to take out), which needs no rebuild.

#include <string>
#include <string_view>

namespace zr::platform::pipewire {

struct MicNames {
  std::string sourceNode;     // node.name of the virtual source programs record from
  std::string captureNode;    // node.name of the stream that takes the headset's microphone
  std::string referenceNode;  // node.name of the stream that takes what the headset plays
  std::string description;    // what sound settings show
  std::string headsetNode;    // node.name of the headset's capture device (recorded as target)
};

// The names the processed microphone's nodes get from the virtual source's name.
MicNames micNamesFor(const std::string& sourceNode, const std::string& description);

// The echo-cancel module's arguments (SPA-JSON). `mark` is one more property line ("key =
// value") put on each of the module's nodes.
std::string echoCancelModuleArguments(const MicNames& names, bool noiseSuppression,
                                      std::string_view mark);

// Whether the module and its WebRTC processing are installed where the sound library looks for
// them (its module and plugin folders, or those its environment variables name).
bool echoCancelInstalled();

}  // namespace zr::platform::pipewire

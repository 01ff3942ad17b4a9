#pragma once
// Which of the sound server's nodes is the headset's playback device (or its microphone): an audio
// sink whose properties (or those of the device it belongs to) carry the headset's USB vendor and
// product ids, or whose ALSA card is the card the ALSA adapter matched to the headset.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zr::platform::pipewire {

using Properties = std::map<std::string, std::string, std::less<>>;

struct HeadsetIdentity {
  unsigned vendor = 0x0c76;
  unsigned product = 0x1630;
  std::optional<int> alsaCard;  // the headset's ALSA card number, when known
};

// "0x0c76", "0c76" or "3190" style ids as the server writes them; nullopt when not a number.
std::optional<unsigned> parseUsbId(std::string_view text);

// node: the node's properties; device: those of the device it belongs to (empty when none).
bool isHeadsetPlayback(const Properties& node, const Properties& device,
                       const HeadsetIdentity& headset);
// The same for the headset's microphone: an audio source (a virtual one too, as a loopback of
// the device shows itself) of the headset.
bool isHeadsetCapture(const Properties& node, const Properties& device,
                      const HeadsetIdentity& headset);

}  // namespace zr::platform::pipewire

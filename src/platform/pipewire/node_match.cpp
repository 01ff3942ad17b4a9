/*
 * Decides, from a node's properties and those of its device, whether the node is the headset's
 * playback sink or its microphone source. A node matches by the USB vendor and product ids on
 * either the node or its device. Failing that, it matches by ALSA card number, but only when the
 * headset's card is known.
 */
#include "platform/pipewire/node_match.h"

#include <charconv>

namespace zr::platform::pipewire {

namespace {

// A missing key gives an empty view, which none of the parsers below accepts.
std::string_view valueOf(const Properties& props, std::string_view key) {
  const auto it = props.find(key);
  return it == props.end() ? std::string_view{} : std::string_view(it->second);
}

bool idsMatch(const Properties& props, const HeadsetIdentity& headset) {
  const std::optional<unsigned> vendor = parseUsbId(valueOf(props, "device.vendor.id"));
  const std::optional<unsigned> product = parseUsbId(valueOf(props, "device.product.id"));
  // Both ids must parse and both must equal the headset's; a node carrying only a vendor id never
  // matches.
  return vendor && product && *vendor == headset.vendor && *product == headset.product;
}

std::optional<int> cardOf(const Properties& props) {
  // api.alsa.card is tried first. For example, "2" gives card 2, while "2a" or an empty value
  // falls through to alsa.card; if both fail the result is nullopt.
  for (const std::string_view key : {"api.alsa.card", "alsa.card"}) {
    const std::string_view text = valueOf(props, key);
    int card = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), card);
    if (!text.empty() && error == std::errc{} && end == text.data() + text.size()) {
      return card;
    }
  }
  return std::nullopt;
}

bool belongsToHeadset(const Properties& node, const Properties& device,
                      const HeadsetIdentity& headset) {
  if (idsMatch(node, headset) || idsMatch(device, headset)) {
    return true;
  }
  if (headset.alsaCard) {
    // The node's own card wins over its device's. If neither carries one, the nullopt below never
    // equals the known card, so the result is false.
    std::optional<int> card = cardOf(node);
    if (!card) {
      card = cardOf(device);
    }
    return card == headset.alsaCard;
  }
  return false;
}

}  // namespace

std::optional<unsigned> parseUsbId(std::string_view text) {
  // The server writes "0x0c76"; some devices give the bare hex digits the USB tools show.
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
  }
  unsigned value = 0;
  // The digits are always read as base 16, so "0c76" and "0x0c76" both give 3190.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // An empty text (including a bare "0x"), trailing characters or a value wider than 16 bits gives
  // nullopt.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > 0xffff) {
    return std::nullopt;
  }
  return value;
}

bool isHeadsetPlayback(const Properties& node, const Properties& device,
                       const HeadsetIdentity& headset) {
  // The media class must be exactly Audio/Sink; a virtual sink does not count as playback.
  return valueOf(node, "media.class") == "Audio/Sink" && belongsToHeadset(node, device, headset);
}

bool isHeadsetCapture(const Properties& node, const Properties& device,
                      const HeadsetIdentity& headset) {
  const std::string_view mediaClass = valueOf(node, "media.class");
  return (mediaClass == "Audio/Source" || mediaClass == "Audio/Source/Virtual") &&
         belongsToHeadset(node, device, headset);
}

}  // namespace zr::platform::pipewire

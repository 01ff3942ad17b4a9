#pragma once
// Which products a simulation attaches, written as a comma list:
//   keyboard, keyboard@receiver, mouse, mouse@receiver, pad, headset
// and the device-table extension that gives the simulated mouse, receivers and pad their
// vendor and product IDs (the built-in table leaves those products at 0).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr::sim {

enum class SimProduct { Keyboard, KeyboardReceiver, Mouse, MouseReceiver, Pad, Headset };

inline constexpr std::string_view kDefaultSimSpec = "keyboard,mouse,pad,headset";

struct SimSpec {
  std::vector<SimProduct> products;  // in the order given; a product may appear twice
};

// Parses a comma list (names are case-insensitive, blanks around them ignored). On failure
// returns nullopt and says why in error.
std::optional<SimSpec> parseSimSpec(std::string_view text, std::string& error);

// "keyboard", "keyboard@receiver", "mouse", "mouse@receiver", "pad", "headset".
std::string_view productName(SimProduct product);

struct UsbIds {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
};
// The USB IDs a simulated product shows (for a receiver, the receiver's own).
UsbIds productIds(SimProduct product);

// Device-table extension JSON naming the simulated products the built-in table leaves at 0.
std::string extensionText();

}  // namespace zr::sim

#pragma once
// Which products a simulation attaches, written as a comma list:
//   keyboard, keyboard@receiver, mouse, mouse@receiver, pad, headset
// Each name may be followed by power knobs separated by colons, so the power panel can be
// tried: "level=N" (battery level 0-100 percent) and one of "battery", "charging", "charged",
// e.g. "mouse@receiver:level=15:charging"; and "fresh": the product starts from its own
// memory instead of the one it kept from earlier runs (sim_memory_file.h).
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

// Power knobs of one product; unset fields keep the product's own values.
struct SimPower {
  std::optional<uint8_t> level;        // percent
  std::optional<uint8_t> chargeState;  // 0 on battery, 1 charging, 2 charged
};

struct SimSpec {
  std::vector<SimProduct> products;  // in the order given; a product may appear twice
  std::vector<SimPower> power;       // one per product when parsed from text
  std::vector<bool> fresh;           // one per product when parsed from text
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

/*
 * Parses the comma list that picks the simulated products, with power and fresh knobs for each
 * one, and builds the device-table extension JSON from one constant table. kProducts drives both:
 * parsing matches names against it, productName and productIds read it through facts, and
 * extensionText writes only the entries whose extension kind is not empty.
 */
#include "sim/sim_product_list.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace zr::sim {
namespace {

struct ProductFacts {
  SimProduct product;
  std::string_view name;
  UsbIds ids;
  // Device-table extension entry ("kind", "connection"); empty kind: built into the table.
  std::string_view extensionKind;
  std::string_view extensionConnection;
};

// The keyboard and headset IDs are the built-in table's; the others are the simulation's own.
constexpr std::array<ProductFacts, 6> kProducts = {{
    {SimProduct::Keyboard, "keyboard", {0x294B, 0x2004}, "", ""},
    {SimProduct::KeyboardReceiver, "keyboard@receiver", {0x294B, 0x2103}, "keyboard", "receiver"},
    {SimProduct::Mouse, "mouse", {0x294B, 0x2101}, "mouse", "cable"},
    {SimProduct::MouseReceiver, "mouse@receiver", {0x294B, 0x2102}, "mouse", "receiver"},
    {SimProduct::Pad, "pad", {0x294B, 0x2201}, "pad", "cable"},
    {SimProduct::Headset, "headset", {0x0C76, 0x1630}, "", ""},
}};

// Linear search; only an enum value outside the table falls back to its first entry, the keyboard.
const ProductFacts& facts(SimProduct product) {
  for (const ProductFacts& entry : kProducts) {
    if (entry.product == product) {
      return entry;
    }
  }
  return kProducts[0];
}

// Trims isspace characters at both ends and lowercases the rest; the unsigned char casts keep
// negative chars out of the ctype functions. Example: "  Mouse " gives "mouse".
std::string trimLower(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])) != 0) {
    ++begin;
  }
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])) != 0) {
    --end;
  }
  std::string out(text.substr(begin, end - begin));
  for (char& c : out) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// Lowercase with four digits: 0x294B becomes "0x294b", seven characters plus the terminator in the
// eight-byte buffer.
std::string hexId(uint16_t id) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04x", id);
  return text;
}

// "level=N", "battery", "charging", "charged", "fresh", separated by colons.
bool parseKnobs(std::string_view knobs, SimPower& power, bool& fresh, std::string& error) {
  std::size_t start = 0;
  // The loop runs while start <= size, so a trailing colon yields an empty last knob, which is
  // rejected as an unknown setting. Later knobs override earlier ones: "battery:charging" leaves
  // chargeState at 1.
  while (start <= knobs.size()) {
    const std::size_t colon = knobs.find(':', start);
    const std::string knob = trimLower(knobs.substr(
        start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    constexpr std::string_view kLevel = "level=";
    if (knob.rfind(kLevel, 0) == 0) {
      const std::string digits = knob.substr(kLevel.size());
      unsigned value = 0;
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
      // from_chars takes no sign or blanks; the end check rejects trailing text such as "15%", and
      // the range check rejects anything above 100.
      if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
          value > 100) {
        error = "battery level \"" + digits + "\" is not a percentage 0-100";
        return false;
      }
      power.level = static_cast<uint8_t>(value);
    } else if (knob == "battery") {
      power.chargeState = 0;
    } else if (knob == "charging") {
      power.chargeState = 1;
    } else if (knob == "charged") {
      power.chargeState = 2;
    } else if (knob == "fresh") {
      fresh = true;
    } else {
      error = "unknown setting \"" + knob +
              "\" (known: level=0-100, battery, charging, charged, fresh)";
      return false;
    }
    if (colon == std::string_view::npos) {
      break;
    }
    start = colon + 1;
  }
  return true;
}

}  // namespace

std::optional<SimSpec> parseSimSpec(std::string_view text, std::string& error) {
  SimSpec spec;
  std::size_t start = 0;
  // Each item is trimmed and lowercased, then split at its first colon; the name is trimmed again
  // so "mouse : level=5" works. Knobs are parsed before the name is checked, so a bad knob is
  // reported even on an unknown name. Empty text or a trailing comma gives an empty item and
  // fails.
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const std::string word = trimLower(item);
    const std::size_t colon = word.find(':');
    const std::string name = trimLower(std::string_view(word).substr(0, colon));
    SimPower power;
    bool fresh = false;
    if (colon != std::string::npos &&
        !parseKnobs(std::string_view(word).substr(colon + 1), power, fresh, error)) {
      return std::nullopt;
    }
    if (name.empty()) {
      error = "empty device name in \"" + std::string(text) + "\"";
      return std::nullopt;
    }
    bool known = false;
    // The three vectors grow together, one entry per product, which keeps them index-aligned.
    for (const ProductFacts& entry : kProducts) {
      if (entry.name == name) {
        spec.products.push_back(entry.product);
        spec.power.push_back(power);
        spec.fresh.push_back(fresh);
        known = true;
        break;
      }
    }
    if (!known) {
      // The message quotes the untrimmed original item, knobs included.
      error = "unknown device \"" + std::string(item) +
              "\" (known: keyboard, keyboard@receiver, mouse, mouse@receiver, pad, headset)";
      return std::nullopt;
    }
    if (comma == std::string_view::npos) {
      break;
    }
    start = comma + 1;
  }
  return spec;
}

std::string_view productName(SimProduct product) {
  return facts(product).name;
}

UsbIds productIds(SimProduct product) {
  return facts(product).ids;
}

// Skips the built-in entries (keyboard, headset), so four products are listed; the first flag puts
// ",\n" only between entries.
std::string extensionText() {
  std::string text = "{\n  \"products\": [\n";
  bool first = true;
  for (const ProductFacts& entry : kProducts) {
    if (entry.extensionKind.empty()) {
      continue;
    }
    if (!first) {
      text += ",\n";
    }
    first = false;
    text += "    { \"kind\": \"" + std::string(entry.extensionKind) + "\", \"connection\": \"" +
            std::string(entry.extensionConnection) + "\", \"vendorId\": \"" +
            hexId(entry.ids.vendorId) + "\", \"productId\": \"" + hexId(entry.ids.productId) +
            "\" }";
  }
  text += "\n  ]\n}\n";
  return text;
}

}  // namespace zr::sim

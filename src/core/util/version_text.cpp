/*
 * Formats version numbers for display. applicationVersionText drops one leading "V" or "v", splits
 * the rest into dotted decimal parts and pads them with zeros to four; anything else is returned
 * unchanged. buildVersionText applies it to ZR_VERSION, and firmwareVersionText writes a 16-bit
 * release number as "V" and four hex digits.
 */
#include "core/util/version_text.h"

#include <array>
#include <cstdio>
#include <vector>

namespace zr::util {
namespace {

constexpr std::size_t kApplicationParts = 4;

// The dotted numbers of text ("1.0.0" -> 1, 0, 0); empty when the text is anything else.
std::vector<std::string_view> dottedNumbers(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Running i up to size() treats the end like a final dot, so "1..2", "1." and "" all produce an
  // empty part and give {}.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '.') {
      const std::string_view part = text.substr(start, i - start);
      if (part.empty()) {
        return {};
      }
      parts.push_back(part);
      start = i + 1;
    } else if (text[i] < '0' || text[i] > '9') {
      return {};
    }
  }
  return parts;
}

}  // namespace

std::string applicationVersionText(std::string_view version) {
  std::string_view digits = version;
  if (!digits.empty() && (digits.front() == 'V' || digits.front() == 'v')) {
    digits.remove_prefix(1);
  }
  const std::vector<std::string_view> parts = dottedNumbers(digits);
  if (parts.empty() || parts.size() > kApplicationParts) {
    return std::string(version);
  }
  std::string text = "V";
  for (std::size_t i = 0; i < kApplicationParts; ++i) {
    if (i > 0) {
      text += '.';
    }
    text += i < parts.size() ? std::string(parts[i]) : std::string("0");
  }
  return text;
}

std::string buildVersionText() {
  return applicationVersionText(ZR_VERSION);
}

std::string firmwareVersionText(std::uint16_t bcdDevice) {
  if (bcdDevice == 0) {
    return {};
  }
  std::array<char, 8> text{};
  // %04x gives lower-case digits: 0x1a2b gives "V1a2b", six characters with the terminator.
  std::snprintf(text.data(), text.size(), "V%04x", static_cast<unsigned>(bcdDevice));
  return text.data();
}

}  // namespace zr::util

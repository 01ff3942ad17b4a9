#pragma once
// The INDEX word of the zrctl commands that pick an entry of a list as `list` numbers it
// (from 1).

#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>
#include <system_error>

namespace zr::cli {

// The 0-based position of a 1-based INDEX; nullopt for 0 or anything but a whole number.
inline std::optional<std::size_t> parseListIndex(std::string_view word) {
  std::size_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size() || value == 0) {
    return std::nullopt;
  }
  return value - 1;
}

}  // namespace zr::cli

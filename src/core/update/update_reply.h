#pragma once
// The update server's answer to one query: a JSON object with the string members "path",
// "name", "version_name" and "version" and the integer member "device_id".
//
// The answer comes from the network, so nothing in it is trusted:
//   - it is parsed through the non-throwing JSON layer; a root that is no object, a missing
//     member or a member of the wrong type makes the answer unusable (an error text says which);
//   - "version" must be a number in the row's base (hexadecimal digits for firmware, decimal
//     digits for the application, where dots are skipped as in "1.0.0.3"), at most 32 bits;
//   - texts meant for display are cut to kMaxShownBytes (on a UTF-8 boundary) with control
//     characters replaced, so a hostile name cannot drive a terminal or stretch a window;
//   - "path" is only kept as a page address when it is a plain https URL; it is never fetched.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/update/update_rows.h"

namespace zr::update {

inline constexpr std::size_t kMaxShownBytes = 64;
inline constexpr std::size_t kMaxPageUrlBytes = 2048;

struct UpdateReply {
  std::string path;
  std::string name;
  std::string versionName;
  std::string version;
  std::int64_t deviceId = 0;
};

struct ParsedReply {
  std::optional<UpdateReply> reply;
  std::string error;  // why the answer is unusable; empty when reply is set
};

ParsedReply parseUpdateReply(std::string_view text);

// The server's version as a number in the row's base; nullopt when it is not one.
std::optional<std::uint32_t> parseServerVersion(std::string_view text, VersionFormat format);

// Text safe to show: at most maxBytes, whole UTF-8 sequences only (invalid bytes and control
// characters become '?').
std::string displayText(std::string_view text, std::size_t maxBytes = kMaxShownBytes);

// path when it is an https URL of printable ASCII without spaces, else empty.
std::string pageUrlOf(std::string_view path);

}  // namespace zr::update

/*
 * Parses and checks the update server's JSON answer and prepares its texts for display.
 * parseUpdateReply requires the four string members in a fixed order and stops at the first one
 * that is missing or of the wrong type, so the error names only that member. parseServerVersion,
 * displayText and pageUrlOf then judge single members, and displayText relies on
 * utf8SequenceLength to keep only whole, valid sequences.
 */
#include "core/update/update_reply.h"

#include <cctype>

#include "core/profiles/json_access.h"
#include "core/profiles/json_file.h"

namespace zr::update {
namespace {

namespace json = profiles::json;

// Reads a required string member; false with error filled when it is missing or no string.
bool readString(const Json::Value& root, std::string_view key, std::string& out,
                std::string& error) {
  const Json::Value* member = json::find(root, key);
  if (member == nullptr) {
    error = "the member \"" + std::string(key) + "\" is missing";
    return false;
  }
  auto text = json::asString(member);
  if (!text) {
    error = "the member \"" + std::string(key) + "\" is not a string";
    return false;
  }
  out = std::move(*text);
  return true;
}

// Length of the UTF-8 sequence starting at text[i], 0 when it is not a valid one.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
  // The lead byte sets the length: 110xxxxx means two bytes, 1110xxxx three, 11110xxx four; a bare
  // continuation byte or 0xF8 and above returns 0.
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) {
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, code = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, code = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, code = lead & 0x07u;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid rather than read past the end.
  if (i + length > text.size()) {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      return 0;
    }
    code = (code << 6) | (next & 0x3Fu);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below the two-byte minimum 0x80), values above
  // U+10FFFF and UTF-16 surrogates.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return 0;
  }
  // C1 control characters (U+0080..U+009F) can drive a terminal too.
  if (code < 0xA0) {
    return 0;
  }
  return length;
}

}  // namespace

ParsedReply parseUpdateReply(std::string_view text) {
  ParsedReply parsed;
  const profiles::ReadResult read = profiles::CJsonFile::ParseText(text);
  if (!read.ok()) {
    parsed.error = read.status == profiles::ReadStatus::Empty ? "the answer is empty"
                                                              : "the answer is not JSON";
    return parsed;
  }
  if (!read.value.isObject()) {
    parsed.error = "the answer is not a JSON object";
    return parsed;
  }
  UpdateReply reply;
  if (!readString(read.value, "path", reply.path, parsed.error) ||
      !readString(read.value, "name", reply.name, parsed.error) ||
      !readString(read.value, "version_name", reply.versionName, parsed.error) ||
      !readString(read.value, "version", reply.version, parsed.error)) {
    return parsed;
  }
  const Json::Value* id = json::find(read.value, "device_id");
  // Booleans are refused explicitly, so true or false is reported as not an integer.
  if (id == nullptr || !id->isIntegral() || id->isBool()) {
    parsed.error = id == nullptr ? "the member \"device_id\" is missing"
                                 : "the member \"device_id\" is not an integer";
    return parsed;
  }
  reply.deviceId = *json::asInt(id);
  parsed.reply = std::move(reply);
  return parsed;
}

std::optional<std::uint32_t> parseServerVersion(std::string_view text, VersionFormat format) {
  const bool hex = format == VersionFormat::Hexadecimal;
  const std::uint64_t base = hex ? 16 : 10;
  std::uint64_t value = 0;
  bool anyDigit = false;
  for (char c : text) {
    if (!hex && c == '.') {
      continue;
    }
    int digit = -1;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    }
    if (digit < 0) {
      return std::nullopt;
    }
    anyDigit = true;
    value = value * base + static_cast<std::uint64_t>(digit);
    // Checked after every digit, so anything over 32 bits fails long before value * base could
    // overflow 64 bits.
    if (value > 0xFFFFFFFFu) {
      return std::nullopt;
    }
  }
  // Empty text, or text made only of dots, is no number.
  if (!anyDigit) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::string displayText(std::string_view text, std::size_t maxBytes) {
  std::string shown;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = utf8SequenceLength(text, i);
    const auto byte = static_cast<unsigned char>(text[i]);
    // Only single-byte controls and DEL are tested here; C1 controls already get length 0.
    const bool control = length == 1 && (byte < 0x20 || byte == 0x7F);
    std::string_view piece = text.substr(i, length);
    if (length == 0 || control) {
      piece = "?";
      length = 1;
    }
    // Stops before a piece that would pass maxBytes, so a sequence is never split. Example: with
    // 63 of 64 bytes shown, a following two-byte character and everything after it are dropped.
    if (shown.size() + piece.size() > maxBytes) {
      break;
    }
    shown += piece;
    i += length;
  }
  return shown;
}

std::string pageUrlOf(std::string_view path) {
  constexpr std::string_view scheme = "https://";
  if (path.size() <= scheme.size() || path.size() > kMaxPageUrlBytes ||
      path.substr(0, scheme.size()) != scheme) {
    return {};
  }
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // Every byte must be printable ASCII other than space, backslash, double quote or angle
    // brackets.
    if (byte <= 0x20 || byte >= 0x7F || c == '\\' || c == '"' || c == '<' || c == '>') {
      return {};
    }
  }
  // The host must begin right after the scheme; a slash, '@' or ':' in that place is refused.
  const char hostStart = path[scheme.size()];
  if (hostStart == '/' || hostStart == '@' || hostStart == ':') {
    return {};
  }
  return std::string(path);
}

}  // namespace zr::update

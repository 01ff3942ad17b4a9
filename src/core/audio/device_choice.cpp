/*
 * Picks the playback and recording device records that the headset's settings go to, and parses
 * the text that property reads return. The device choice scans the list once per type, in priority
 * order. Both parsers trim the text and accept it only when the whole of it is one number.
 */
#include "core/audio/device_choice.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace zr::audio {

// Type priority beats list order: with an active headset listed before active speakers, the
// speakers are chosen; inactive speakers are skipped, and the next type is tried.
std::optional<AudioDeviceRecord> choosePlaybackDevice(std::span<const AudioDeviceRecord> devices) {
  for (int32_t type :
       {kAudioTypeSpeakers, kAudioTypeHeadset, kAudioTypeDigital, kAudioTypeHeadphones}) {
    for (const AudioDeviceRecord& d : devices) {
      if (d.type == type && d.state == kAudioStateActive) {
        return d;
      }
    }
  }
  return std::nullopt;
}

std::optional<AudioDeviceRecord> chooseRecordingDevice(std::span<const AudioDeviceRecord> devices) {
  // The recording choice does not check state: the first microphone wins even if it is inactive.
  for (const AudioDeviceRecord& d : devices) {
    if (d.type == kAudioTypeMicrophone) {
      return d;
    }
  }
  return std::nullopt;
}

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
    s.remove_prefix(1);
  }
  // Spaces and tabs are dropped from both ends; newlines, carriage returns and NULs are dropped
  // only from the end.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' ||
                        s.back() == '\r' || s.back() == '\0')) {
    s.remove_suffix(1);
  }
  return s;
}

std::optional<int64_t> parseInteger(std::string_view text) {
  text = trim(text);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Empty text and partial parses are refused: for "12x" the parse ends before the last character.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<SupportedFeatures> parseSupportedFeatures(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    // Every comma starts a new field, so "1,,2" has an empty middle field and a trailing comma
    // adds an empty last field. Empty fields pass unless they are fields 0, 4 or 6. Example:
    // "131072,0,0,0,5,0,7" gives mask 131072, field4 5 and field6 7.
    const std::size_t comma = text.find(',', start);
    fields.push_back(
        text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
    if (comma == std::string_view::npos) {
      break;
    }
    start = comma + 1;
  }
  if (fields.size() < 7) {
    return std::nullopt;
  }
  const auto mask = parseInteger(fields[0]);
  const auto f4 = parseInteger(fields[4]);
  const auto f6 = parseInteger(fields[6]);
  if (!mask || !f4 || !f6) {
    return std::nullopt;
  }
  return SupportedFeatures{*mask, *f4, *f6};
}

std::optional<double> parseDecimal(std::string_view text) {
  text = trim(text);
  if (text.empty()) {
    return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text such as "inf" or "nan" parses but is refused as not finite; exponent forms such as "1e3"
  // are accepted.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace zr::audio

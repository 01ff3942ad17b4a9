/*
 * Converts macro events between their JSON objects and their 4-byte device records.
 * eventsFromDocument reads each element of "Events" through eventFromJson. toRecords maps each
 * event through toRecord, which reads the delay text with decimalValue. eventToJson writes an
 * event back in the text-delay form.
 */
#include "core/macro/macro_event.h"

#include <cctype>
#include <limits>

#include "core/profiles/json_access.h"

namespace zr::macro {

namespace json = profiles::json;

// Example: "  -12ab" skips the blanks, takes the minus sign, reads 12, stops at 'a' and returns
// -12.
std::int64_t decimalValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // value * 10 + digit would exceed kMax exactly when value > (kMax - digit) / 10; a negative
    // text then saturates at -kMax.
    if (value > (kMax - digit) / 10) {
      value = kMax;
      break;
    }
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

MacroEvent eventFromJson(const Json::Value* value) {
  MacroEvent event;
  if (!json::isObject(value)) {
    return event;
  }
  event.action = json::stringOr(value, "Action");
  event.type = json::intOr(value, "Type");
  event.button = json::intOr(value, "Button");
  const Json::Value* delay = json::find(value, "Delay");
  // Text delays are kept verbatim and integer delays become decimal text. Booleans are excluded,
  // so they leave the delay empty.
  if (auto text = json::asString(delay)) {
    event.delay = std::move(*text);
  } else if (auto number = json::asInt(delay); number && !delay->isBool()) {
    event.delay = std::to_string(*number);
  }
  return event;
}

std::vector<MacroEvent> eventsFromDocument(const Json::Value& document) {
  const Json::Value* events = json::find(document, "Events");
  std::vector<MacroEvent> result;
  if (!json::isArray(events)) {
    return result;
  }
  const std::size_t count = json::arraySize(events);
  result.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    result.push_back(eventFromJson(json::at(events, i)));
  }
  return result;
}

Json::Value eventToJson(const MacroEvent& event) {
  Json::Value value(Json::objectValue);
  value["Action"] = event.action;
  value["Type"] = static_cast<Json::Int64>(event.type);
  value["Button"] = static_cast<Json::Int64>(event.button);
  // An empty delay is written as "0", the value decimalValue gives it anyway.
  value["Delay"] = event.delay.empty() ? std::string("0") : event.delay;
  return value;
}

MacroEventRecord toRecord(const MacroEvent& event) {
  MacroEventRecord record;
  // Two's complement wrap: the value modulo 65536, also for negative texts.
  record.delay = static_cast<std::uint16_t>(static_cast<std::uint64_t>(decimalValue(event.delay)));
  // Example: type 1 with "down" gives 0x81, and type 0x85 with "up" gives 0x05.
  record.typeByte = static_cast<std::uint8_t>((static_cast<std::uint64_t>(event.type) & 0x7F) |
                                              (event.isDown() ? 0x80U : 0U));
  record.button = static_cast<std::uint8_t>(static_cast<std::uint64_t>(event.button) & 0xFF);
  return record;
}

std::vector<MacroEventRecord> toRecords(const std::vector<MacroEvent>& events) {
  std::vector<MacroEventRecord> records;
  records.reserve(events.size());
  for (const MacroEvent& event : events) {
    records.push_back(toRecord(event));
  }
  return records;
}

}  // namespace zr::macro

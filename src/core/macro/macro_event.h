#pragma once
// A macro event as the ".mac" and ".Shoot" files hold it, and its 4-byte device form.
//
// Event object: "Action" ("down" or anything else for up), "Type" (0-127), "Button" (0-255),
// "Delay" (decimal text, or an integer in files written by the fire-key editor). A key that
// is missing or of another type reads as 0 or empty text.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

namespace zr::macro {

// Event types the program creates.
enum class MacroEventType : std::uint8_t {
  MouseButton = 1,
  HorizontalMove = 4,  // "down" moves left, "up" moves right
  VerticalMove = 5,    // "down" moves up, "up" moves down
  ModifierKey = 9,     // "Button" is the modifier bit
  Key = 10,            // "Button" is the HID keyboard usage
};

inline constexpr std::string_view kActionDown = "down";
inline constexpr std::string_view kActionUp = "up";

struct MacroEvent {
  std::string action;  // as stored; only exactly "down" is a press
  std::int64_t type = 0;
  std::int64_t button = 0;
  std::string delay;  // decimal text as stored ("" when absent)

  bool isDown() const { return action == kActionDown; }
  friend bool operator==(const MacroEvent&, const MacroEvent&) = default;
};

// The value of a decimal text as a plain text-to-integer conversion reads it: leading blanks,
// an optional sign, then digits up to the first other character; no digits give 0. The
// result saturates at the int64 range.
std::int64_t decimalValue(std::string_view text);

// Reads one event object; anything that is not an object reads as an all-empty event.
MacroEvent eventFromJson(const Json::Value* value);
// The "Events" array of a macro or fire-key document, one entry per element (null elements
// give empty events, so the count is the array's length).
std::vector<MacroEvent> eventsFromDocument(const Json::Value& document);
// An event object with "Delay" as text, the form the macro editor writes.
Json::Value eventToJson(const MacroEvent& event);

// The 4-byte device form of an event.
struct MacroEventRecord {
  std::uint16_t delay = 0;    // "Delay" modulo 65536
  std::uint8_t typeByte = 0;  // "Type" in bits 0-6, bit 7 set for "down"
  std::uint8_t button = 0;    // low 8 bits of "Button"

  std::array<std::uint8_t, 4> bytes() const {
    return {static_cast<std::uint8_t>(delay & 0xFF), static_cast<std::uint8_t>(delay >> 8),
            typeByte, button};
  }
  friend bool operator==(const MacroEventRecord&, const MacroEventRecord&) = default;
};

MacroEventRecord toRecord(const MacroEvent& event);
std::vector<MacroEventRecord> toRecords(const std::vector<MacroEvent>& events);

}  // namespace zr::macro

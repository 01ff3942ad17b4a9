/*
 * Converts between the "LEDEffectList" array of a ".light" document and LightEffectStep values,
 * one object per step in array order. Parsing narrows each mode and colour field to a byte, and
 * writing emits all ten keys for every step.
 */
#include "core/profiles/light_effect.h"

#include "core/profiles/json_access.h"

namespace zr::profiles {

std::vector<LightEffectStep> parseLightEffect(const Json::Value& document) {
  std::vector<LightEffectStep> steps;
  const Json::Value* list = json::find(document, "LEDEffectList");
  for (std::size_t i = 0; i < json::arraySize(list); ++i) {
    const Json::Value* step = json::at(list, i);
    auto byte = [step](std::string_view key) {
      // The cast keeps the low 8 bits, so a stored 300 reads as 44.
      return static_cast<std::uint8_t>(json::intOr(step, key));
    };
    LightEffectStep s;
    s.mode = byte("LEDREGMode");
    s.brightness = byte("LEDBrightness");
    s.speed = byte("LEDSpeed");
    s.direction = byte("LEDDirection");
    s.multiColor = byte("LEDMultiColor");
    s.red = byte("red");
    s.green = byte("green");
    s.blue = byte("blue");
    s.time = static_cast<std::int32_t>(json::intOr(step, "Time"));
    // Both functions use the key "Cyle"; changing the spelling on one side alone would make saved
    // cycles read back as 0.
    s.cycles = static_cast<std::int32_t>(json::intOr(step, "Cyle"));
    steps.push_back(s);
  }
  return steps;
}

Json::Value lightEffectToJson(const std::vector<LightEffectStep>& steps) {
  Json::Value doc(Json::objectValue);
  Json::Value& list = doc["LEDEffectList"] = Json::Value(Json::arrayValue);
  for (const auto& s : steps) {
    Json::Value step(Json::objectValue);
    step["LEDREGMode"] = s.mode;
    step["LEDDirection"] = s.direction;
    step["LEDBrightness"] = s.brightness;
    step["LEDSpeed"] = s.speed;
    step["LEDMultiColor"] = s.multiColor;
    step["red"] = s.red;
    step["green"] = s.green;
    step["blue"] = s.blue;
    step["Time"] = s.time;
    step["Cyle"] = s.cycles;
    list.append(step);
  }
  return doc;
}

}  // namespace zr::profiles

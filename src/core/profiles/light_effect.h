#pragma once
// Steps of a custom light effect (".light" file, "LEDEffectList"): every field is read as an
// integer; a missing key reads as 0.

#include <vector>

#include <json/value.h>

#include "core/profiles/records.h"

namespace zr::profiles {

std::vector<LightEffectStep> parseLightEffect(const Json::Value& document);
Json::Value lightEffectToJson(const std::vector<LightEffectStep>& steps);

}  // namespace zr::profiles

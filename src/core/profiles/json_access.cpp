/*
 * Reads parsed JSON without throwing, so absent, null and wrongly typed values all come back as
 * nullptr or nullopt. Reads are layered: find and at locate a value, the as functions convert it,
 * and the Or helpers add a fallback. Every write goes through memberOf, which first turns a
 * non-object parent into an empty object.
 */
#include "core/profiles/json_access.h"

#include <cmath>
#include <limits>

namespace zr::profiles::json {

const Json::Value* find(const Json::Value& parent, std::string_view key) {
  if (!parent.isObject()) {
    return nullptr;
  }
  // The begin/end form looks the key up by range, so the string_view needs no terminating NUL.
  const Json::Value* member = parent.find(key.data(), key.data() + key.size());
  // A member stored as null counts as absent: intOr(p, "a", 7) on {"a": null} gives 7.
  if (member == nullptr || member->isNull()) {
    return nullptr;
  }
  return member;
}

const Json::Value* find(const Json::Value* parent, std::string_view key) {
  return parent == nullptr ? nullptr : find(*parent, key);
}

const Json::Value* at(const Json::Value& parent, std::size_t index) {
  if (!parent.isArray() || index >= parent.size()) {
    return nullptr;
  }
  const Json::Value& element = parent[static_cast<Json::ArrayIndex>(index)];
  return element.isNull() ? nullptr : &element;
}

const Json::Value* at(const Json::Value* parent, std::size_t index) {
  return parent == nullptr ? nullptr : at(*parent, index);
}

bool isObject(const Json::Value* value) {
  return value != nullptr && value->isObject();
}
bool isArray(const Json::Value* value) {
  return value != nullptr && value->isArray();
}

std::size_t arraySize(const Json::Value* value) {
  return isArray(value) ? value->size() : 0;
}

std::optional<std::int64_t> asInt(const Json::Value* value) {
  if (value == nullptr) {
    return std::nullopt;
  }
  switch (value->type()) {
    case Json::intValue:
      return static_cast<std::int64_t>(value->asLargestInt());
    case Json::uintValue: {
      const auto u = value->asLargestUInt();
      // Unsigned values above the int64 range, such as 2^63, give nullopt instead of wrapping
      // negative.
      if (u > static_cast<Json::LargestUInt>(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
      }
      return static_cast<std::int64_t>(u);
    }
    case Json::realValue: {
      const double d = value->asDouble();
      // 2^63 is exactly representable; anything at or above it does not fit.
      if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) {
        return std::nullopt;
      }
      // The conversion truncates toward zero: 2.9 gives 2 and -2.9 gives -2. -2^63 itself passes
      // the check and fits.
      return static_cast<std::int64_t>(d);
    }
    case Json::booleanValue:
      return value->asBool() ? 1 : 0;
    default:
      return std::nullopt;
  }
}

std::optional<bool> asBool(const Json::Value* value) {
  if (value == nullptr) {
    return std::nullopt;
  }
  switch (value->type()) {
    case Json::booleanValue:
      return value->asBool();
    case Json::intValue:
      return value->asLargestInt() != 0;
    case Json::uintValue:
      return value->asLargestUInt() != 0;
    case Json::realValue:
      return value->asDouble() != 0.0;
    default:
      return std::nullopt;
  }
}

std::optional<std::string> asString(const Json::Value* value) {
  if (value == nullptr || !value->isString()) {
    return std::nullopt;
  }
  return value->asString();
}

std::int64_t intOr(const Json::Value* parent, std::string_view key, std::int64_t fallback) {
  return asInt(find(parent, key)).value_or(fallback);
}

bool boolOr(const Json::Value* parent, std::string_view key, bool fallback) {
  return asBool(find(parent, key)).value_or(fallback);
}

std::string stringOr(const Json::Value* parent, std::string_view key, std::string_view fallback) {
  auto text = asString(find(parent, key));
  // Only an absent or non-string member gets the fallback; an empty string is kept.
  return text ? std::move(*text) : std::string(fallback);
}

namespace {

Json::Value& memberOf(Json::Value& parent, std::string_view key) {
  if (!parent.isObject()) {
    // Any earlier content of a non-object parent, such as an array, is discarded. operator[] then
    // adds the key as a null member when it is absent.
    parent = Json::Value(Json::objectValue);
  }
  return parent[std::string(key)];
}

}  // namespace

Json::Value& objectAt(Json::Value& parent, std::string_view key) {
  Json::Value& member = memberOf(parent, key);
  // A member of another type is replaced, so {"a": 5} becomes {"a": {}}.
  if (!member.isObject()) {
    member = Json::Value(Json::objectValue);
  }
  return member;
}

Json::Value& arrayAt(Json::Value& parent, std::string_view key) {
  Json::Value& member = memberOf(parent, key);
  if (!member.isArray()) {
    member = Json::Value(Json::arrayValue);
  }
  return member;
}

Json::Value* elementAt(Json::Value& array, std::size_t index) {
  // The cap is checked before the array grows. Index 4096 still passes and grows the array to 4097
  // elements, while 4097 returns nullptr and leaves the array unchanged.
  if (index > kMaxWriteIndex) {
    return nullptr;
  }
  if (!array.isArray()) {
    array = Json::Value(Json::arrayValue);
  }
  return &array[static_cast<Json::ArrayIndex>(index)];
}

void set(Json::Value& parent, std::string_view key, Json::Value value) {
  memberOf(parent, key) = std::move(value);
}

}  // namespace zr::profiles::json

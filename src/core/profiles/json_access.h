#pragma once
// Non-throwing access to parsed JSON documents.
//
// Every profile, list and lighting file can hold anything a user or another tool put there, so
// values are read through these helpers instead of the library's own accessors (which throw on
// a type mismatch). A value of the wrong type counts as absent. Conversions follow the stored
// files' conventions: an integer may be stored as a boolean or a number with a fraction
// (truncated), a boolean as any number (non-zero is true). Strings are never converted.
//
// Read side (never modifies the document):
//   find(parent, key)        member of an object; nullptr when parent is no object or the
//                            member is absent or null
//   at(parent, index)        element of an array; nullptr when not an array, out of range or null
//   isObject/isArray(p)      type tests on a possibly-null pointer
//   arraySize(p)             element count of an array, 0 for anything else
//   asInt/asBool/asString(p) converted value or nullopt
//   intOr/boolOr/stringOr(parent, key, fallback)   member read with a fallback
// Write side (repairs the shape on the way, never throws):
//   objectAt(parent, key)    the member as an object; parent becomes an object and a member of
//                            another type is replaced by an empty object
//   arrayAt(parent, key)     the same for an array member
//   elementAt(array, index)  the element (array grown with nulls); a non-array becomes an array
//   set(parent, key, value)  parent becomes an object when it is not one
//
// Indices for elementAt are capped (kMaxWriteIndex): the program never needs more, and a bad
// index computed from a file must not allocate gigabytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <json/value.h>

namespace zr::profiles::json {

inline constexpr std::size_t kMaxWriteIndex = 4096;

const Json::Value* find(const Json::Value& parent, std::string_view key);
const Json::Value* find(const Json::Value* parent, std::string_view key);
const Json::Value* at(const Json::Value& parent, std::size_t index);
const Json::Value* at(const Json::Value* parent, std::size_t index);

bool isObject(const Json::Value* value);
bool isArray(const Json::Value* value);
std::size_t arraySize(const Json::Value* value);

std::optional<std::int64_t> asInt(const Json::Value* value);
std::optional<bool> asBool(const Json::Value* value);
std::optional<std::string> asString(const Json::Value* value);

std::int64_t intOr(const Json::Value* parent, std::string_view key, std::int64_t fallback = 0);
bool boolOr(const Json::Value* parent, std::string_view key, bool fallback = false);
std::string stringOr(const Json::Value* parent, std::string_view key,
                     std::string_view fallback = {});
inline std::int64_t intOr(const Json::Value& parent, std::string_view key,
                          std::int64_t fallback = 0) {
  return intOr(&parent, key, fallback);
}
inline bool boolOr(const Json::Value& parent, std::string_view key, bool fallback = false) {
  return boolOr(&parent, key, fallback);
}
inline std::string stringOr(const Json::Value& parent, std::string_view key,
                            std::string_view fallback = {}) {
  return stringOr(&parent, key, fallback);
}

Json::Value& objectAt(Json::Value& parent, std::string_view key);
Json::Value& arrayAt(Json::Value& parent, std::string_view key);
// Returns nullptr only when index exceeds kMaxWriteIndex.
Json::Value* elementAt(Json::Value& array, std::size_t index);
void set(Json::Value& parent, std::string_view key, Json::Value value);

}  // namespace zr::profiles::json

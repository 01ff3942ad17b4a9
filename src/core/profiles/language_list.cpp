/*
 * Turns the "Language" array of a parsed document into LanguageEntry values in array order, and
 * finds an entry's position by ID. Loading goes through CJsonFile::Read, so a file that cannot be
 * used yields an empty list.
 */
#include "core/profiles/language_list.h"

#include <algorithm>

#include "core/profiles/json_access.h"
#include "core/profiles/json_file.h"

namespace zr::profiles {

std::vector<LanguageEntry> parseLanguageList(const Json::Value& document) {
  std::vector<LanguageEntry> list;
  const Json::Value* languages = json::find(document, "Language");
  // Elements past json::kMaxWriteIndex are not read.
  const std::size_t count = std::min(json::arraySize(languages), json::kMaxWriteIndex);
  for (std::size_t i = 0; i < count; ++i) {
    const Json::Value* entry = json::at(languages, i);
    list.push_back({json::intOr(entry, "Language_ID"), json::stringOr(entry, "Language_name"),
                    json::stringOr(entry, "Language_file"),
                    json::stringOr(entry, "Language_text")});
  }
  return list;
}

std::vector<LanguageEntry> loadLanguageList(const std::filesystem::path& file) {
  return parseLanguageList(CJsonFile().Read(file));
}

std::size_t indexOfLanguageId(const std::vector<LanguageEntry>& list, std::int64_t id) {
  const auto it =
      std::find_if(list.begin(), list.end(), [id](const LanguageEntry& e) { return e.id == id; });
  // An ID that is not found gives 0, the same answer as a match at position 0.
  return it == list.end() ? 0 : static_cast<std::size_t>(it - list.begin());
}

}  // namespace zr::profiles

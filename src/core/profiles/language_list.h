#pragma once
// The language list "Language.config" of the program data folder:
//   {"Language": [{"Language_ID": int, "Language_name": text, "Language_file": text,
//                  "Language_text": text}, ...]}
// A language's position in the array is its language index.
//
//   parseLanguageList(document) / loadLanguageList(file)   entries in order; an entry whose
//                                     members are missing or of the wrong type keeps its
//                                     position with empty texts and ID 0
//   indexOfLanguageId(list, id)       position of the first entry with the ID, else 0

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <json/value.h>

namespace zr::profiles {

inline constexpr const char* kLanguageFileName = "Language.config";
inline constexpr std::int64_t kDefaultLanguageId = 520;

struct LanguageEntry {
  std::int64_t id = 0;
  std::string name;     // handed to the text loader
  std::string file;     // the language's text file
  std::string textKey;  // text key of the entry in the language chooser
  bool operator==(const LanguageEntry&) const = default;
};

std::vector<LanguageEntry> parseLanguageList(const Json::Value& document);
std::vector<LanguageEntry> loadLanguageList(const std::filesystem::path& file);
std::size_t indexOfLanguageId(const std::vector<LanguageEntry>& list, std::int64_t id);

}  // namespace zr::profiles

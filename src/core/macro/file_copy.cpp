#include "core/macro/file_copy.h"

#include "core/profiles/json_access.h"

namespace zr::macro {

namespace json = profiles::json;

std::optional<std::string> readEventFileBytes(const fs::path& source, std::string* error) {
  const profiles::CJsonFile file;
  const profiles::ReadResult read = file.ReadChecked(source);
  if (!read.ok()) {
    if (error != nullptr) {
      *error = read.error.empty() ? source.string() + ": cannot be read" : read.error;
    }
    return std::nullopt;
  }
  if (!read.value.isObject() || !json::isArray(json::find(read.value, "Events"))) {
    if (error != nullptr) {
      *error = source.string() + " is not a macro file (a JSON object with an \"Events\" list)";
    }
    return std::nullopt;
  }
  std::string bytes = file.ReadText(source);
  if (bytes.empty()) {
    if (error != nullptr) {
      *error = source.string() + ": cannot be read";
    }
    return std::nullopt;
  }
  return bytes;
}

profiles::WriteResult replaceFileBytes(const fs::path& path, std::string_view bytes) {
  profiles::WriteResult result;
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec))) {
    if (!fs::is_regular_file(fs::status(path, ec))) {
      result.error = path.string() + " exists and is not a regular file";
      return result;
    }
    if (profiles::CJsonFile().ReadChecked(path).unusable()) {
      std::string error;
      auto kept = profiles::keepCorruptFile(path, &error);
      if (!kept) {
        result.error = "cannot keep the unreadable file " + path.string() + ": " + error;
        return result;
      }
      result.keptCorrupt = std::move(kept);
    }
  }
  profiles::WriteResult written = profiles::writeFileAtomically(path, bytes);
  written.keptCorrupt = std::move(result.keptCorrupt);
  return written;
}

}  // namespace zr::macro

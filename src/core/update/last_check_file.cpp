/*
 * Stores and reads the date of the last update check in a small JSON file in the user data folder.
 * formatCheckDate builds the text that writeLastCheckDate stores, and readLastCheckDate hands that
 * text back unchanged, so readers see exactly the form that was written.
 */
#include "core/update/last_check_file.h"

#include <ctime>

#include "core/profiles/data_folders.h"
#include "core/profiles/json_access.h"
#include "core/profiles/json_file.h"

namespace zr::update {

namespace fs = std::filesystem;
namespace json = profiles::json;

std::string formatCheckDate(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  // The local broken-down time, so the date follows the user's time zone; tm_mon counts from 0 and
  // tm_year from 1900, hence the offsets below.
  localtime_r(&seconds, &local);
  return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
         std::to_string(local.tm_mday);
}

std::optional<std::string> readLastCheckDate(const fs::path& dataFolder) {
  const Json::Value root = profiles::CJsonFile().Read(dataFolder / kLastCheckFileName);
  return json::asString(json::find(json::find(root, "updatelasttime"), "value"));
}

bool writeLastCheckDate(const fs::path& dataFolder, std::string_view date, std::string* error) {
  if (!profiles::ensureFolder(dataFolder, error)) {
    return false;
  }
  const fs::path path = dataFolder / kLastCheckFileName;
  profiles::CJsonFile file;
  // The current content is read first, so members other than updatelasttime are kept when the file
  // is written back.
  Json::Value root = file.Read(path);
  json::set(json::objectAt(root, "updatelasttime"), "value", Json::Value(std::string(date)));
  const profiles::WriteResult written = file.Write(path, root);
  if (!written && error != nullptr) {
    *error = written.error;
  }
  return written.ok;
}

}  // namespace zr::update

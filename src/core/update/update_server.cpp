/*
 * Decides where the update check sends its queries: the built-in base URL, which a "server" member
 * in the user's settings file can replace, plus an optional "caFile". updateSettingsPath finds the
 * file. loadUpdateServerConfig reads it into an UpdateServerConfig that collects problems instead
 * of failing, and updatesUrl turns the base into the query address.
 */
#include "core/update/update_server.h"

#include <cstdlib>

#include "core/profiles/json_access.h"
#include "core/profiles/json_file.h"

#ifndef ZR_UPDATE_SERVER
#define ZR_UPDATE_SERVER ""
#endif

namespace zr::update {

namespace fs = std::filesystem;

std::string_view builtInUpdateServer() {
  return ZR_UPDATE_SERVER;
}

fs::path updateSettingsPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, and HOME/.config is used instead.
  if (xdg != nullptr && xdg[0] == '/') {
    return fs::path(xdg) / "ZR Keyboard" / kUpdateSettingsFileName;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    return {};
  }
  return fs::path(home) / ".config" / "ZR Keyboard" / kUpdateSettingsFileName;
}

UpdateServerConfig loadUpdateServerConfig(const fs::path& settingsFile) {
  UpdateServerConfig config;
  config.baseUrl = std::string(builtInUpdateServer());
  if (settingsFile.empty()) {
    return config;
  }
  const profiles::ReadResult read = profiles::CJsonFile().ReadChecked(settingsFile);
  if (read.status == profiles::ReadStatus::Missing) {
    return config;
  }
  const std::string where = settingsFile.string();
  if (!read.ok()) {
    config.problems.push_back(where + ": " + read.error);
    return config;
  }
  if (!read.value.isObject()) {
    config.problems.push_back(where + ": not a JSON object");
    return config;
  }
  auto readMember = [&](std::string_view key, std::string& target) {
    const Json::Value* member = profiles::json::find(read.value, key);
    if (member == nullptr) {
      return;
    }
    // A member of another type is reported and leaves the target unchanged, so a non-string
    // "server" keeps the built-in URL.
    if (auto text = profiles::json::asString(member)) {
      target = *text;
    } else {
      config.problems.push_back(where + ": \"" + std::string(key) + "\" is not a string");
    }
  };
  readMember("server", config.baseUrl);
  readMember("caFile", config.caFile);
  return config;
}

std::string updatesUrl(std::string_view baseUrl) {
  std::string url(baseUrl);
  if (!url.empty() && url.back() != '/') {
    url += '/';
  }
  return url + "updates";
}

}  // namespace zr::update

#pragma once
// Where the update check sends its queries.
//
// The server's API base (an https URL ending in "/api/" by convention) is a build-time setting
// (CMake cache variable ZR_UPDATE_SERVER, empty by default). The user's settings file
// $XDG_CONFIG_HOME/ZR Keyboard/update.json may override it and name extra trusted authorities:
//
//   { "server": "https://updates.example.net/api/", "caFile": "/path/to/authority.pem" }
//
// A missing file is no problem; an unreadable or malformed one, or a member of the wrong type,
// is reported in `problems` and the built-in value stays. With no server at all the check says
// so and sends nothing.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zr::update {

inline constexpr std::string_view kUpdateSettingsFileName = "update.json";

struct UpdateServerConfig {
  std::string baseUrl;  // empty: none configured
  std::string caFile;   // empty: the system's authorities
  std::vector<std::string> problems;
};

std::string_view builtInUpdateServer();
// $XDG_CONFIG_HOME/ZR Keyboard/update.json (XDG_CONFIG_HOME defaults to ~/.config); empty when
// neither gives a folder.
std::filesystem::path updateSettingsPath();
UpdateServerConfig loadUpdateServerConfig(const std::filesystem::path& settingsFile);
inline UpdateServerConfig loadUpdateServerConfig() {
  return loadUpdateServerConfig(updateSettingsPath());
}

// The query address: the base followed by "updates" (a '/' is put between when missing).
std::string updatesUrl(std::string_view baseUrl);

}  // namespace zr::update

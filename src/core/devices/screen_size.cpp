/*
 * Finds, reads and writes the stored screen size file. Both loading and storing go through
 * screenSizePath and usable, so a size is accepted or written only when each side is within 1 ..
 * 65535.
 */
#include "core/devices/screen_size.h"

#include <cstdlib>
#include <system_error>

#include <json/value.h>

#include "core/profiles/json_file.h"

namespace zr::devices {
namespace {

namespace fs = std::filesystem;

// The settings block holds each side in 16 bits.
constexpr int kMaxSide = 65535;

bool usable(const ScreenSize& size) {
  return size.width > 0 && size.width <= kMaxSide && size.height > 0 && size.height <= kMaxSide;
}

}  // namespace

fs::path screenSizePath() {
  fs::path base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Only absolute values are used: a relative XDG_CONFIG_HOME falls back to HOME, and a missing or
  // relative HOME gives an empty path.
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      return {};
    }
    base = fs::path(home) / ".config";
  }
  return base / "ZR Keyboard" / "screen.json";
}

std::optional<ScreenSize> loadStoredScreenSize() {
  const fs::path path = screenSizePath();
  if (path.empty()) {
    return std::nullopt;
  }
  const profiles::ReadResult read = profiles::CJsonFile().ReadChecked(path);
  if (!read.ok() || !read.value.isObject()) {
    return std::nullopt;
  }
  const Json::Value& width = read.value["width"];
  const Json::Value& height = read.value["height"];
  // Both keys must hold integers; a missing key reads as null and is refused here.
  if (!width.isInt() || !height.isInt()) {
    return std::nullopt;
  }
  const ScreenSize size{width.asInt(), height.asInt()};
  if (!usable(size)) {
    return std::nullopt;
  }
  return size;
}

bool storeScreenSize(ScreenSize size) {
  const fs::path path = screenSizePath();
  if (path.empty() || !usable(size)) {
    return false;
  }
  std::error_code error;
  const fs::path folder = path.parent_path();
  if (!fs::exists(folder, error)) {
    if (!fs::create_directories(folder, error)) {
      return false;
    }
    // Only a folder created here is narrowed to its owner; an existing folder keeps its
    // permissions.
    fs::permissions(folder, fs::perms::owner_all, error);
  }
  Json::Value document(Json::objectValue);
  document["width"] = size.width;
  document["height"] = size.height;
  if (!profiles::writeFileAtomically(path, profiles::CJsonFile::ToStyledText(document))) {
    return false;
  }
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, error);
  // The result reflects the file's permission change; the file has already been written when this
  // reports false.
  return !error;
}

}  // namespace zr::devices

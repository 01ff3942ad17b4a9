#include "core/profiles/data_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/profiles/json_file.h"

namespace zr::profiles {

namespace {

std::optional<fs::path> executableFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) {
    return std::nullopt;
  }
  return exe.parent_path();
}

bool isFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

}  // namespace

fs::path userDataRoot() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  fs::path base;
  if (xdg != nullptr && xdg[0] == '/') {  // relative values are ignored, as the XDG rules say
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home != nullptr && home[0] != '\0' ? home : "/tmp") / ".local" / "share";
  }
  return base / "ZR Keyboard";
}

bool ensureFolder(const fs::path& folder, std::string* error) {
  if (isFolder(folder)) {
    return true;  // an existing folder keeps its mode
  }
  // Each missing level is made private (0700): macros can hold typed text. mkdir is used
  // instead of create_directories, whose mode follows the umask only.
  int failure = 0;
  fs::path prefix;
  for (const fs::path& part : folder) {
    prefix /= part;
    if (prefix == prefix.root_path() || isFolder(prefix)) {
      continue;
    }
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      failure = errno;
      break;
    }
  }
  if (isFolder(folder)) {
    return true;
  }
  if (error != nullptr) {
    *error = "cannot create folder " + folder.string() +
             (failure != 0 ? std::string(": ") + std::strerror(failure) : std::string());
  }
  return false;
}

std::optional<fs::path> userDeviceFolder(DeviceKind kind, std::string* error) {
  fs::path folder = userDataRoot() / std::string(folderName(kind));
  if (!ensureFolder(folder, error)) {
    return std::nullopt;
  }
  return folder;
}

std::optional<fs::path> programDataFolder() {
  std::vector<fs::path> candidates;
  if (const char* dir = std::getenv("ZR_DATA_DIR"); dir != nullptr && dir[0] != '\0') {
    candidates.emplace_back(fs::path(dir) / "DefaultData");
  }
  if (auto exeDir = executableFolder()) {
    fs::path up = *exeDir;
    for (int level = 0; level < 3; ++level) {
      up = up.parent_path();
      candidates.emplace_back(up / "share" / "zr-keyboard" / "DefaultData");
    }
  }
#ifdef ZR_INSTALL_DATA_DIR
  candidates.emplace_back(fs::path(ZR_INSTALL_DATA_DIR) / "DefaultData");
#endif
  for (const auto& candidate : candidates) {
    if (isFolder(candidate)) {
      return candidate;
    }
  }
  return std::nullopt;
}

std::optional<fs::path> defaultProfilePath(DeviceKind kind) {
  auto folder = programDataFolder();
  if (!folder) {
    return std::nullopt;
  }
  return *folder / (std::string(folderName(kind)) + ".Json");
}

bool isSafeFileId(std::string_view id) {
  // An identifier of blanks only would also be a profile's shown name when it has none, and
  // a file name nobody can see.
  const bool blank = std::all_of(id.begin(), id.end(), [](char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
  });
  return !blank && id.size() <= kMaxIdLength && id.find('/') == std::string_view::npos &&
         id.find('\\') == std::string_view::npos && id.find('\0') == std::string_view::npos &&
         id.find("..") == std::string_view::npos;
}

std::string makeUniqueId(const fs::path& folder, std::string_view extension,
                         const std::function<bool(const std::string&)>& taken) {
  // Identifiers issued by this process only ever move forward in time, so two calls within
  // the same millisecond still get different ones.
  static std::mutex mutex;
  static std::chrono::system_clock::time_point lastIssued;
  std::lock_guard lock(mutex);
  auto time = std::max(std::chrono::system_clock::now(), lastIssued + std::chrono::milliseconds(1));
  for (;;) {
    std::string id = CJsonFile::MakeTimestampId(time);
    std::error_code ec;
    const bool exists = fs::exists(fs::symlink_status(folder / (id + std::string(extension)), ec));
    if (!exists && !(taken && taken(id))) {
      lastIssued = time;
      return id;
    }
    time += std::chrono::milliseconds(1);
  }
}

}  // namespace zr::profiles

/*
 * Finds or makes a folder that only the current user can write to, for run-time files.
 * privateRuntimeFolder first tries XDG_RUNTIME_DIR as it stands. Otherwise it falls back to a
 * fixed subfolder of the user's cache folder, which ensurePrivateFolder creates 0700 when missing.
 * Both paths end in checkPrivateFolder, which returns a reason string on refusal and nullopt on
 * acceptance.
 */
#include "core/util/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/util/log.h"

namespace zr::util {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFallbackName = "zr-keyboard-runtime";

std::optional<fs::path> absoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') {
    return std::nullopt;  // unset, empty or relative: such a value is to be ignored
  }
  return fs::path(value);
}

}  // namespace

std::optional<std::string> checkPrivateFolder(const fs::path& folder) {
  struct stat info {};
  // lstat rather than stat, so a symbolic link at the path is seen and refused instead of followed
  // to the folder it names.
  if (::lstat(folder.c_str(), &info) != 0) {
    return folder.string() + ": " + std::strerror(errno);
  }
  if (S_ISLNK(info.st_mode)) {
    return folder.string() + " is a symbolic link";
  }
  if (!S_ISDIR(info.st_mode)) {
    return folder.string() + " is not a folder";
  }
  // Ownership is compared with the effective user id, the one that files created by this process
  // get.
  if (info.st_uid != ::geteuid()) {
    return folder.string() + " belongs to another user (uid " + std::to_string(info.st_uid) + ")";
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return folder.string() + " may be written by other users";
  }
  return std::nullopt;
}

bool ensurePrivateFolder(const fs::path& folder, std::string* error) {
  // EEXIST is not a failure, but the existing folder must still pass the check, so one made
  // beforehand by another user is refused.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    if (error != nullptr) {
      *error = "cannot create " + folder.string() + ": " + std::strerror(errno);
    }
    return false;
  }
  if (auto refused = checkPrivateFolder(folder)) {
    if (error != nullptr) {
      *error = std::move(*refused);
    }
    return false;
  }
  return true;
}

std::optional<fs::path> privateRuntimeFolder(std::string* error) {
  std::string why;
  if (auto runtime = absoluteFromEnvironment("XDG_RUNTIME_DIR")) {
    auto refused = checkPrivateFolder(*runtime);
    if (!refused) {
      return runtime;
    }
    // A refused XDG_RUNTIME_DIR is logged, then the cache fallback is tried; the refused folder is
    // never created or changed here.
    why = "XDG_RUNTIME_DIR is not used: " + *refused;
    log::warning(why);
  }
  // The user's own cache folder: only the user can create names in it.
  std::optional<fs::path> cache = absoluteFromEnvironment("XDG_CACHE_HOME");
  if (!cache) {
    if (auto home = absoluteFromEnvironment("HOME")) {
      cache = *home / ".cache";
    }
  }
  if (!cache) {
    if (error != nullptr) {
      *error = "no private run-time folder: neither XDG_RUNTIME_DIR nor HOME is usable";
    }
    return std::nullopt;
  }
  std::error_code ec;
  // The cache folder itself is made 0700 only when missing; unlike the subfolder, it is not
  // checked for ownership.
  if (!fs::is_directory(*cache, ec) && ::mkdir(cache->c_str(), 0700) != 0 && errno != EEXIST) {
    if (error != nullptr) {
      *error = "cannot create " + cache->string() + ": " + std::strerror(errno);
    }
    return std::nullopt;
  }
  const fs::path folder = *cache / kFallbackName;
  std::string failure;
  if (!ensurePrivateFolder(folder, &failure)) {
    if (error != nullptr) {
      *error = "no private run-time folder: " + failure;
    }
    return std::nullopt;
  }
  return folder;
}

}  // namespace zr::util

#include "core/profiles/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "core/profiles/json_file.h"

namespace zr::profiles {

namespace {

// Folders whose lock this thread holds, with the nesting depth. flock() itself would make a
// second lock on a new file description wait for the first, even in the same thread.
std::map<std::string, int>& heldByThisThread() {
  thread_local std::map<std::string, int> held;
  return held;
}

std::string keyFor(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, ec);
  return (ec ? folder : canonical).lexically_normal().string();
}

}  // namespace

FolderLock::FolderLock(const std::filesystem::path& folder) : key_(keyFor(folder)) {
  auto& held = heldByThisThread();
  if (auto it = held.find(key_); it != held.end()) {
    ++it->second;
    held_ = true;
    nested_ = true;
    return;
  }
  const std::filesystem::path lockPath = folder / kLockFileName;
  fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kPrivateFileMode);
  if (fd_ < 0) {
    error_ = "cannot open the lock file " + lockPath.string() + ": " + std::strerror(errno);
    return;
  }
  int rc = 0;
  do {
    rc = ::flock(fd_, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    error_ = "cannot lock " + lockPath.string() + ": " + std::strerror(errno);
    ::close(fd_);
    fd_ = -1;
    return;
  }
  held[key_] = 1;
  held_ = true;
}

FolderLock::~FolderLock() {
  if (!held_) {
    return;
  }
  auto& held = heldByThisThread();
  auto it = held.find(key_);
  if (nested_) {
    if (it != held.end()) {
      --it->second;
    }
    return;
  }
  if (it != held.end()) {
    held.erase(it);
  }
  // Closing the file description releases the flock.
  ::close(fd_);
}

}  // namespace zr::profiles

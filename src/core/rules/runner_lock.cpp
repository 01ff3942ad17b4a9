/*
 * Takes a nonblocking exclusive flock on a lock file, in the private run-time folder unless one is
 * given. On success it writes who holds it and keeps the descriptor until destruction. When
 * another process holds it, the holder's line is read for holder(); any other failure goes to
 * error().
 */
#include "core/rules/runner_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/util/runtime_folder.h"

namespace zr::rules {

RunnerLock::RunnerLock(std::string_view who, std::filesystem::path folder) {
  if (folder.empty()) {
    const auto runtime = util::privateRuntimeFolder(&error_);
    if (!runtime) {
      return;
    }
    folder = *runtime;
  }
  const std::filesystem::path path = folder / kFileName;
  // O_NOFOLLOW refuses a symbolic link at the path, and a new file is created 0600.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error_ = "cannot open " + path.string() + ": " + std::strerror(errno);
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int code = errno;
    char text[256] = {};
    // Read before the descriptor is closed, for the message shown when another process holds the
    // lock.
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    ::close(fd);
    if (code != EWOULDBLOCK) {
      error_ = "cannot lock " + path.string() + ": " + std::strerror(code);
      return;
    }
    // Trailing newlines and NULs are trimmed; text that ends up empty falls back to "another
    // copy".
    holder_ = n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string("another copy");
    while (!holder_.empty() && (holder_.back() == '\n' || holder_.back() == '\0')) {
      holder_.pop_back();
    }
    if (holder_.empty()) {
      holder_ = "another copy";
    }
    return;
  }
  const std::string line = std::string(who) + " (pid " + std::to_string(::getpid()) + ")\n";
  // Truncated first so that a shorter line leaves no tail of an earlier holder's longer line. A
  // failed write is ignored and the lock stays held.
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, line.data(), line.size(), 0);
  }
  // Stored only once the lock is taken, so held() is true only with the lock.
  fd_ = fd;
}

RunnerLock::~RunnerLock() {
  if (fd_ >= 0) {
    ::close(fd_);  // releases the lock
  }
}

}  // namespace zr::rules

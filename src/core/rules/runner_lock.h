#pragma once
// RunnerLock: at most one rule runner per user acts - the window's or "zrctl rules run".
//
// The lock is an flock() on "zr-keyboard-rules.lock" in the user's private run-time folder,
// held for the life of the object; the holder writes who it is ("the window (pid 123)") into
// the file, so a second runner can say which one is active. The kernel drops the lock when
// the holder ends, however it ends.
//
//   RunnerLock lock("zrctl rules run");
//   if (!lock.held()) print("... " + lock.holder() + " is already active");

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zr::rules {

class RunnerLock {
 public:
  static constexpr const char* kFileName = "zr-keyboard-rules.lock";

  // folder: where the lock lives; empty uses util::privateRuntimeFolder().
  explicit RunnerLock(std::string_view who, std::filesystem::path folder = {});
  ~RunnerLock();
  RunnerLock(const RunnerLock&) = delete;
  RunnerLock& operator=(const RunnerLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // Who holds it when this object does not (as that holder wrote it), else empty.
  const std::string& holder() const { return holder_; }
  // Why the lock file could not be used at all (no run-time folder, ...), else empty.
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string holder_;
  std::string error_;
};

}  // namespace zr::rules

#pragma once
// FolderLock: serialises the writers of one user device folder, across threads and processes.
//
// Every operation that reads, changes and writes back files of a kind's folder (the profile
// list, the macro list, profile files, journalled operations) holds the lock from its read to
// its last write, so a window and a zrctl run (or two windows) never overwrite each other's
// changes. The lock is an advisory flock() on the file ".lock" in the folder, taken on a file
// description of its own; locks held by one thread nest (a journalled operation calls the
// ordinary writers), while other threads and processes wait.
//
//   FolderLock lock(folder);   blocks until the lock is held (or it cannot be had)
//   lock.held()                false when the lock file could not be opened or locked
//   lock.error()               why not
//
// When the lock file cannot be made (a read-only folder), callers go on without it: the files
// then cannot be written either, and that failure is the one reported.

#include <filesystem>
#include <string>

namespace zr::profiles {

class FolderLock {
 public:
  static constexpr const char* kLockFileName = ".lock";

  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool held() const { return held_; }
  const std::string& error() const { return error_; }

 private:
  std::string key_;
  bool held_ = false;
  bool nested_ = false;
  int fd_ = -1;
  std::string error_;
};

}  // namespace zr::profiles

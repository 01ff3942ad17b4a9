#pragma once
// ProcessWatcher: the starts and ends of the user's processes that interest the caller, found
// by reading a /proc tree when asked (the rule runner asks at most once a second).
//
// Each scan reads the tree's folder once. Only entries not seen before are read (their owner,
// then name, arguments, executable and, when asked, environment); a process that does not
// interest the caller is remembered by PID and inode and never read again. The one exception is
// a process seen in its first moments: a fork shows its parent's name until it executes its own
// program, so a process younger than kYoungTicks that did not interest the caller is read once
// more at the next scan. Followed processes (those that interested the caller) have their start
// time checked at every scan, so one that ended and whose PID was taken by another is reported
// as ended even when the folder's inode came back the same (an ordinary file system in tests).
//
// Not thread-safe: one thread scans.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/rules/process_facts.h"

namespace zr::rules {

class ProcessWatcher {
 public:
  // A quarter of a second at the usual 100 ticks a second.
  static constexpr std::uint64_t kYoungTicks = 25;

  ProcessWatcher(std::filesystem::path root, uid_t uid);

  struct Changes {
    std::vector<ProcessFacts> started;  // oldest first
    std::vector<pid_t> ended;
  };
  using Interest = std::function<bool(const ProcessFacts&)>;
  Changes scan(const Interest& interest, bool wantEnvironment);

  // Every process is read again at the next scan (what interests the caller changed);
  // followed processes stay followed.
  void forgetSeen();
  // Forgets everything, followed processes too (no ends are reported for them).
  void clear();

  std::size_t processReads() const { return reads_; }
  std::size_t followedCount() const { return followed_.size(); }

 private:
  std::filesystem::path root_;
  uid_t uid_;
  std::unordered_map<pid_t, std::uint64_t> seen_;  // pid -> inode
  struct Followed {
    std::uint64_t inode = 0;
    std::uint64_t startTime = 0;
  };
  std::unordered_map<pid_t, Followed> followed_;
  std::unordered_set<pid_t> young_;  // read once more at the next scan
  std::size_t reads_ = 0;
};

}  // namespace zr::rules

/*
 * Scans the tree by comparing one listing against the previous scan's PID-to-inode map. Followed
 * processes are checked again by inode and start time, and only new or still-young entries owned
 * by uid_ are read in full. The interest callback decides which of those become followed. The
 * others are skipped until their entry changes, or kept in young_ for one more read.
 */
#include "core/rules/process_watcher.h"

#include <algorithm>
#include <optional>

namespace zr::rules {

ProcessWatcher::ProcessWatcher(std::filesystem::path root, uid_t uid)
    : root_(std::move(root)), uid_(uid) {}

void ProcessWatcher::forgetSeen() {
  seen_.clear();
  young_.clear();
}

void ProcessWatcher::clear() {
  forgetSeen();
  followed_.clear();
}

ProcessWatcher::Changes ProcessWatcher::scan(const Interest& interest, bool wantEnvironment) {
  Changes changes;
  const std::vector<ProcessEntry> entries = listProcesses(root_);
  std::unordered_map<pid_t, std::uint64_t> seen;
  seen.reserve(entries.size());
  std::vector<pid_t> fresh;
  for (const ProcessEntry& entry : entries) {
    seen.emplace(entry.pid, entry.inode);
    const auto known = seen_.find(entry.pid);
    // An entry counts as already seen only when both PID and inode match the last scan, so a
    // reused PID with a new inode is read again.
    const bool sameEntry = known != seen_.end() && known->second == entry.inode;
    if (const auto followed = followed_.find(entry.pid); followed != followed_.end()) {
      // A changed inode skips the start-time read and goes straight to ended.
      const auto start =
          followed->second.inode == entry.inode ? readStartTime(root_, entry.pid) : std::nullopt;
      if (start && *start == followed->second.startTime) {
        continue;  // still the same process
      }
      changes.ended.push_back(entry.pid);  // ended; the PID now belongs to another (or none)
      followed_.erase(followed);
      // Queued for reading too, so a process that took over the PID can be reported as started in
      // this same scan, after its end.
      fresh.push_back(entry.pid);
      continue;
    }
    if (!sameEntry || young_.count(entry.pid) != 0) {
      fresh.push_back(entry.pid);
    }
  }
  // Followed PIDs missing from the listing ended between scans.
  for (auto it = followed_.begin(); it != followed_.end();) {
    if (seen.count(it->first) == 0) {
      changes.ended.push_back(it->first);
      it = followed_.erase(it);
    } else {
      ++it;
    }
  }
  seen_ = std::move(seen);

  std::unordered_set<pid_t> young;
  std::optional<std::uint64_t> now;
  for (const pid_t pid : fresh) {
    const std::uint64_t inode = seen_[pid];
    // A young PID is read at most twice: on its second look it is never put back into young.
    const bool secondLook = young_.count(pid) != 0;
    const auto owner = processOwner(root_, pid);
    // An entry of another user, or one already gone, is still in seen_ and is not read again
    // unless its inode changes.
    if (!owner || *owner != uid_) {
      continue;
    }
    ++reads_;
    const auto facts = readProcess(root_, pid, wantEnvironment);
    if (!facts) {
      continue;  // ended while being read
    }
    if (interest(*facts)) {
      followed_[pid] = Followed{inode, facts->startTime};
      changes.started.push_back(*facts);
      continue;
    }
    if (!secondLook) {
      if (!now) {
        now = readUptimeTicks(root_);
      }
      // Example: a process started at tick 1000 with uptime 1010 gives 1025 > 1010, so it is read
      // again next scan; at uptime 1030 it is not.
      if (now && facts->startTime + kYoungTicks > *now) {
        young.insert(pid);
      }
    }
  }
  young_ = std::move(young);
  std::sort(changes.started.begin(), changes.started.end(),
            [](const ProcessFacts& a, const ProcessFacts& b) {
              return a.startTime != b.startTime ? a.startTime < b.startTime : a.pid < b.pid;
            });
  return changes;
}

}  // namespace zr::rules

#pragma once
// RuleRunner: the thread that makes profiles follow the programs of the rules.
//
// It reads the rule file, and while there are rules and they are not paused it scans the
// process tree every interval (a second unless said) with a ProcessWatcher and hands the starts
// and ends of matching processes to a RuleEngine. With no rules (or paused) it does not scan at
// all: it sleeps until the rule file changes (inotify on its folder) or it is stopped - no
// wake-ups. A change of the file is read at once; pausing, or removing the last rule, ends every
// hold (each kind returns to the profile before, see rule_engine.h), as does stop().
//
//   RuleRunner runner(port, &observer, {});
//   runner.start();   ...   runner.stop();
//
// holding(kind), rules() and the counters may be asked from any thread and never wait for the
// runner's file or device work (they read a copy the runner updates); events reach the observer
// on the runner's thread.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "core/rules/process_watcher.h"
#include "core/rules/rule_engine.h"
#include "core/rules/rule_set.h"

namespace zr::rules {

struct RunnerOptions {
  std::filesystem::path procRoot = "/proc";
  std::filesystem::path ruleFile;  // empty: ruleFilePath()
  std::chrono::milliseconds interval{1000};
  std::optional<uid_t> uid;  // whose processes; empty: this process's user
};

class RuleRunner {
 public:
  RuleRunner(ProfilePort& port, RuleObserver* observer, RunnerOptions options);
  ~RuleRunner();
  RuleRunner(const RuleRunner&) = delete;
  RuleRunner& operator=(const RuleRunner&) = delete;

  // False with *error when the thread or its file watch could not be set up.
  bool start(std::string* error = nullptr);
  // Ends every hold, then the thread. Idempotent.
  void stop();
  bool running() const { return thread_.joinable(); }

  // Reads the rule file again now (a front end that changed it need not wait for the watch).
  void reload();
  // Tries refused selections again now (the device the port called busy is free again).
  void reconsider();

  std::optional<RuleEngine::Hold> holding(DeviceKind kind) const;
  RuleSet rules() const;
  // Scans of the process tree so far, and processes read (each is read once).
  std::size_t scans() const { return scans_.load(); }
  std::size_t processReads() const { return reads_.load(); }
  // Loops of the thread (wake-ups), for the benchmark.
  std::size_t wakeUps() const { return wakeUps_.load(); }

 private:
  void run();
  void loadRules();
  void wake();
  void publish();

  ProfilePort& port_;
  RuleObserver* observer_;
  RunnerOptions options_;
  // Used on the runner's thread only.
  RuleEngine engine_;
  ProcessWatcher watcher_;
  // What other threads read.
  mutable std::mutex mutex_;
  std::map<DeviceKind, RuleEngine::Hold> holds_;
  RuleSet shownRules_;
  int wakeFd_ = -1;    // eventfd: stop and reload
  int notifyFd_ = -1;  // inotify on the rule file's folder
  std::atomic<bool> stopping_{false};
  std::atomic<bool> reloadWanted_{true};
  std::atomic<bool> retryWanted_{false};
  std::atomic<std::size_t> scans_{0};
  std::atomic<std::size_t> reads_{0};
  std::atomic<std::size_t> wakeUps_{0};
  std::thread thread_;
};

}  // namespace zr::rules

/*
 * Runs the rule thread. start() opens an eventfd for wake requests and an inotify watch on the
 * rule file's folder, then launches run(). Each loop of run() drains both descriptors and reloads
 * the rules when the file changed or a reload was asked. While the rules are active it also scans
 * processes, hands their ends and starts to the engine, and publishes a copy of the holds and
 * rules under mutex_ before it polls. reload(), reconsider() and stop() only set atomic flags and
 * write to the eventfd, so the engine and watcher are touched on the runner's thread alone.
 */
#include "core/rules/rule_runner.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/profiles/data_folders.h"
#include "core/util/log.h"
#include "core/util/thread_name.h"

namespace zr::rules {

// Relies on member declaration order: engine_ uses port_ and observer_, and watcher_ uses
// options_, all declared before them. The watcher gets the options' uid or, when that is unset,
// this process's real user id.
RuleRunner::RuleRunner(ProfilePort& port, RuleObserver* observer, RunnerOptions options)
    : port_(port),
      observer_(observer),
      options_(std::move(options)),
      engine_(port_, observer_),
      watcher_(options_.procRoot, options_.uid.value_or(::getuid())) {
  // ruleFilePath() may itself return an empty path; start() then refuses to run.
  if (options_.ruleFile.empty()) {
    options_.ruleFile = ruleFilePath();
  }
}

RuleRunner::~RuleRunner() {
  stop();
}

bool RuleRunner::start(std::string* error) {
  // A thread that is already running makes start() succeed without setting anything up again.
  if (thread_.joinable()) {
    return true;
  }
  // fail closes whichever descriptors are already open and sets them back to -1, so a later
  // start() begins fresh.
  auto fail = [&](const std::string& why) {
    if (error != nullptr) {
      *error = why;
    }
    if (wakeFd_ >= 0) {
      ::close(wakeFd_);
      wakeFd_ = -1;
    }
    if (notifyFd_ >= 0) {
      ::close(notifyFd_);
      notifyFd_ = -1;
    }
    return false;
  };
  if (options_.ruleFile.empty()) {
    return fail("no configuration folder (neither XDG_CONFIG_HOME nor HOME is set)");
  }
  // Nonblocking, so run() can drain it by reading until read fails instead of blocking.
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    return fail(std::string("eventfd: ") + std::strerror(errno));
  }
  const std::filesystem::path folder = options_.ruleFile.parent_path();
  std::string why;
  // The folder must exist before inotify can watch it; a missing rule file itself is fine.
  if (!profiles::ensureFolder(folder, &why)) {
    return fail(why);
  }
  // The folder is watched rather than the file, so a rule file that is created later, replaced by
  // a rename or deleted is still seen; run() picks out events by name.
  notifyFd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (notifyFd_ < 0 || ::inotify_add_watch(notifyFd_, folder.c_str(),
                                           IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM |
                                               IN_DELETE | IN_CREATE) < 0) {
    return fail("cannot watch " + folder.string() + ": " + std::strerror(errno));
  }
  // reloadWanted_ is true so that the first loop reads the file.
  stopping_ = false;
  reloadWanted_ = true;
  // The thread is started last, once both descriptors are valid, because run() uses them without
  // checking.
  thread_ = std::thread([this] { run(); });
  return true;
}

void RuleRunner::wake() {
  if (wakeFd_ >= 0) {
    const std::uint64_t one = 1;
    // The eventfd counter adds up and run() drains it, so several wakes before the thread runs
    // cost one loop. A failed write is ignored.
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
  }
}

void RuleRunner::stop() {
  if (!thread_.joinable()) {
    return;
  }
  // stopping_ is set before the wake, so the loop sees it as soon as poll returns.
  stopping_ = true;
  wake();
  thread_.join();
  ::close(wakeFd_);
  ::close(notifyFd_);
  // Reset so that a later wake() writes nothing.
  wakeFd_ = -1;
  notifyFd_ = -1;
}

void RuleRunner::reload() {
  reloadWanted_ = true;
  wake();
}

void RuleRunner::reconsider() {
  retryWanted_ = true;
  wake();
}

// Reads the copy publish() made, so the caller waits for the mutex only, never for engine work.
std::optional<RuleEngine::Hold> RuleRunner::holding(DeviceKind kind) const {
  std::lock_guard lock(mutex_);
  const auto it = holds_.find(kind);
  return it == holds_.end() ? std::nullopt : std::optional<RuleEngine::Hold>(it->second);
}

RuleSet RuleRunner::rules() const {
  std::lock_guard lock(mutex_);
  return shownRules_;
}

// Holds are gathered from the engine before the lock is taken, so the mutex is held only while the
// copies are swapped in.
void RuleRunner::publish() {
  std::map<DeviceKind, RuleEngine::Hold> holds;
  for (DeviceKind kind : kAllDeviceKinds) {
    if (auto hold = engine_.holding(kind)) {
      holds.emplace(kind, std::move(*hold));
    }
  }
  std::lock_guard lock(mutex_);
  holds_ = std::move(holds);
  shownRules_ = engine_.rules();
}

void RuleRunner::loadRules() {
  const RuleLoad load = loadRuleFile(options_.ruleFile);
  if (!load.ok) {
    log::warning("rules: " + load.error);
    return;  // the rules stay as they were until the file can be read
  }
  for (const std::string& note : load.notes) {
    log::warning("rules: " + note);
  }
  // The whole set is compared, paused and notify included; an identical set changes nothing.
  if (load.set == engine_.rules()) {
    return;
  }
  // Compared before setRules replaces the engine's set.
  const bool sameRules = load.set.rules == engine_.rules().rules;
  engine_.setRules(load.set);
  // Paused or empty: every hold ends and the watcher forgets its processes, since no scan runs
  // until the set is active again.
  if (!load.set.active()) {
    engine_.releaseAll();
    watcher_.clear();
  } else if (!sameRules) {
    watcher_.forgetSeen();  // every process is matched against the new rules
  }
}

void RuleRunner::run() {
  nameThisThread("zr-rules");
  // read returns whole inotify records, each a header followed by its name.
  char events[4096];
  while (!stopping_) {
    ++wakeUps_;
    // Drain both descriptors: a change of the folder may concern the rule file.
    std::uint64_t count = 0;
    // Drained until read fails, which empties the counter.
    while (::read(wakeFd_, &count, sizeof count) > 0) {
    }
    bool fileChanged = false;
    for (ssize_t n = 0; (n = ::read(notifyFd_, events, sizeof events)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        // Only events naming the rule file count. For example, a file renamed onto rules.json
        // gives IN_MOVED_TO with that name.
        if (event->len > 0 && std::strcmp(event->name, kRuleFileName) == 0) {
          fileChanged = true;
        }
        // Steps over the header and its name to reach the next record.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    // When fileChanged is true the exchange does not run, so a pending reload request stays set
    // and is served on the next loop.
    if (fileChanged || reloadWanted_.exchange(false)) {
      loadRules();
    }
    if (stopping_) {
      break;
    }
    // Read after loading, so the new set decides both scanning and the poll timeout.
    const bool active = engine_.rules().active();
    if (retryWanted_.exchange(false)) {
      engine_.retry();  // paused too: a hold whose return was refused ends now
    }
    if (active) {
      // The predicate lets the watcher ask whether a process matches any rule.
      const ProcessWatcher::Changes changes = watcher_.scan(
          [this](const ProcessFacts& p) { return engine_.matchingRule(p) != nullptr; },
          engine_.wantsEnvironment());
      for (const pid_t pid : changes.ended) {
        engine_.ended(pid);
      }
      for (const ProcessFacts& process : changes.started) {
        engine_.started(process);
      }
      ++scans_;
      // Set, not added: the watcher keeps its own running total.
      reads_ = watcher_.processReads();
    }
    publish();
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {notifyFd_, POLLIN, 0}};
    // With an interval of 1000 ms an active runner wakes each second. When inactive, -1 makes poll
    // sleep until the eventfd or inotify has something to read.
    const int timeout = active ? static_cast<int>(options_.interval.count()) : -1;
    ::poll(fds, 2, timeout);
  }
  // After the loop every hold ends and a last publish() shows other threads no holds.
  engine_.releaseAll();
  watcher_.clear();
  publish();
}

}  // namespace zr::rules

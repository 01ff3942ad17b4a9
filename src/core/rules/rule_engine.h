#pragma once
// RuleEngine: which profile each device kind should have while the programs of the rules run.
//
// The engine is told which matching processes started and ended (by the runner, from the
// process watcher) and decides per kind:
//   - among the running matching processes whose rule names a profile of that kind (and whose
//     profile still exists), the newest-started one holds the kind; its rule's profile is
//     selected when the holding rule changes (another process of the same rule takes over
//     silently) (a rule naming a deleted profile is skipped with a note
//     and stays in the file; the next newest then counts);
//   - the profile selected before the first hold is remembered; when no process holds the kind
//     any more it is selected again - unless the user selected another profile meanwhile (what
//     is selected is no longer what the rule selected), which then stays;
//   - releaseAll() (rules paused, runner stopped) ends every hold the same way.
// A selection the port refuses (the device is busy, the list cannot be written) is noted and
// tried again at the next change or retry(); a hold whose profile before could not be selected
// again stays until it can.
// A user's own choice while a rule holds is left alone until another rule takes the kind.
//
// The engine does no I/O of its own: profiles are read and selected through a ProfilePort, and
// what happened is told to a RuleObserver. Not thread-safe: the runner calls it from one thread.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/rules/process_facts.h"
#include "core/rules/rule_set.h"
#include "core/util/device_kind.h"

namespace zr::rules {

// How the engine sees the profiles (and, behind them, the devices).
class ProfilePort {
 public:
  virtual ~ProfilePort() = default;
  // The identifier of the kind's selected profile; nullopt when the list cannot be read.
  virtual std::optional<std::string> selectedProfile(DeviceKind kind) = 0;
  virtual bool profileExists(DeviceKind kind, const std::string& uuid) = 0;
  // Selects the profile and has it written to the attached device of the kind (if any).
  virtual bool selectProfile(DeviceKind kind, const std::string& uuid, std::string* error) = 0;
};

struct RuleEvent {
  enum class Type {
    Switched,  // a rule selected `profile` for `kind` because `program` runs
    Returned,  // the last matching program ended: `profile` (the one before) is selected again
    Kept,      // the last matching program ended; the user's own choice (or, when the profile
               // before was deleted, the rule's) stays
    Note,      // something for the user (`text`): a rule names a deleted profile, a failure
  };
  Type type = Type::Note;
  DeviceKind kind = DeviceKind::Keyboard;
  std::string program;  // the rule's shown name
  std::string profile;  // identifier
  std::string text;
};

class RuleObserver {
 public:
  virtual ~RuleObserver() = default;
  // Called on the runner's thread.
  virtual void onRuleEvent(const RuleEvent& event) = 0;
};

class RuleEngine {
 public:
  RuleEngine(ProfilePort& port, RuleObserver* observer);

  // New rules: holds of removed rules (or of kinds a rule no longer names) end, a changed
  // profile of a holding rule is selected.
  void setRules(const RuleSet& set);
  const RuleSet& rules() const { return set_; }

  // The first rule (in file order) the process matches.
  const Rule* matchingRule(const ProcessFacts& process) const;
  // True when a rule matches by Steam app id (only then are environments read).
  bool wantsEnvironment() const;

  void started(const ProcessFacts& process);
  void ended(pid_t pid);
  // Every running process is forgotten and every hold ends (paused, stopping).
  void releaseAll();
  // Decides every kind again: a selection the port refused before (the device was busy) is
  // tried once more.
  void retry() { resolve(); }

  struct Hold {
    std::string ruleId;
    std::string program;  // the rule's shown name
    std::string profile;  // identifier
  };
  std::optional<Hold> holding(DeviceKind kind) const;
  std::size_t runningCount() const { return running_.size(); }

 private:
  struct Running {
    pid_t pid = 0;
    std::uint64_t startTime = 0;
    std::string ruleId;
  };
  struct KindState {
    bool held = false;
    std::string before;   // selected before the first hold
    std::string applied;  // what the holding rule selected
    pid_t holder = 0;
    std::string ruleId;
    std::string program;
  };
  void resolve();
  void resolveKind(DeviceKind kind);
  void release(DeviceKind kind, KindState& state);
  void tell(RuleEvent event);

  ProfilePort& port_;
  RuleObserver* observer_;
  RuleSet set_;
  std::vector<Running> running_;  // newest first
  std::map<DeviceKind, KindState> kinds_;
  std::set<std::tuple<std::string, DeviceKind, std::string>> noted_;  // deleted profiles told
};

}  // namespace zr::rules

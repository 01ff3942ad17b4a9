/*
 * Keeps a newest-first list of running matching processes and, after every change, decides each
 * device kind's hold again. started and ended adjust running_, setRules and releaseAll reset it,
 * and each ends in resolve, which runs resolveKind for every kind in kAllDeviceKinds. resolveKind
 * picks the first running entry whose rule names an existing profile for the kind, selects it
 * through the port, and keeps the previous selection in KindState. release restores or keeps a
 * selection once nothing holds the kind, and every outcome reaches the observer as a RuleEvent.
 */
#include "core/rules/rule_engine.h"

#include <algorithm>

#include "core/rules/program_match.h"

namespace zr::rules {

RuleEngine::RuleEngine(ProfilePort& port, RuleObserver* observer)
    : port_(port), observer_(observer) {}

void RuleEngine::tell(RuleEvent event) {
  if (observer_ != nullptr) {
    observer_->onRuleEvent(event);
  }
}

void RuleEngine::setRules(const RuleSet& set) {
  set_ = set;
  // Processes whose rule is gone no longer count; the runner reads every process again, so a
  // process matching a new or changed rule is reported as started then.
  std::erase_if(running_, [this](const Running& r) { return set_.find(r.ruleId) == nullptr; });
  // Clearing noted_ lets a rule that still names a deleted profile be noted again after the rules
  // are set.
  noted_.clear();
  resolve();
}

const Rule* RuleEngine::matchingRule(const ProcessFacts& process) const {
  // File order decides: a process matching several rules counts only for the first.
  for (const Rule& rule : set_.rules) {
    if (processMatches(rule, process)) {
      return &rule;
    }
  }
  return nullptr;
}

bool RuleEngine::wantsEnvironment() const {
  return std::any_of(set_.rules.begin(), set_.rules.end(),
                     [](const Rule& rule) { return rule.match == MatchBy::SteamApp; });
}

void RuleEngine::started(const ProcessFacts& process) {
  const Rule* rule = matchingRule(process);
  if (rule == nullptr) {
    return;
  }
  // Removing the PID first keeps one entry per PID when a start is reported again or the PID was
  // reused.
  std::erase_if(running_, [&](const Running& r) { return r.pid == process.pid; });
  Running entry{process.pid, process.startTime, rule->id};
  // Newest first; for equal start times the higher PID counts as newer.
  const auto at = std::find_if(running_.begin(), running_.end(), [&](const Running& r) {
    return std::tie(r.startTime, r.pid) < std::tie(entry.startTime, entry.pid);
  });
  running_.insert(at, std::move(entry));
  resolve();
}

void RuleEngine::ended(pid_t pid) {
  const auto before = running_.size();
  std::erase_if(running_, [&](const Running& r) { return r.pid == pid; });
  // resolve runs only when the PID was one of the running entries.
  if (running_.size() != before) {
    resolve();
  }
}

void RuleEngine::releaseAll() {
  running_.clear();
  resolve();
}

std::optional<RuleEngine::Hold> RuleEngine::holding(DeviceKind kind) const {
  const auto it = kinds_.find(kind);
  if (it == kinds_.end() || !it->second.held) {
    return std::nullopt;
  }
  return Hold{it->second.ruleId, it->second.program, it->second.applied};
}

void RuleEngine::resolve() {
  for (DeviceKind kind : kAllDeviceKinds) {
    resolveKind(kind);
  }
}

void RuleEngine::resolveKind(DeviceKind kind) {
  // operator[] creates an unheld KindState the first time a kind is seen.
  KindState& state = kinds_[kind];
  const Running* winner = nullptr;
  const Rule* winningRule = nullptr;
  for (const Running& r : running_) {
    const Rule* rule = set_.find(r.ruleId);
    if (rule == nullptr) {
      continue;
    }
    const auto profile = rule->profiles.find(kind);
    if (profile == rule->profiles.end()) {
      continue;
    }
    if (!port_.profileExists(kind, profile->second)) {
      // Keyed on rule, kind and profile, so each missing profile is told once until the next
      // setRules.
      if (noted_.insert({rule->id, kind, profile->second}).second) {
        tell({RuleEvent::Type::Note, kind, rule->shownName(), profile->second,
              "the rule for " + rule->shownName() + " names a " + std::string(commandWord(kind)) +
                  " profile that no longer exists; it is skipped"});
      }
      continue;
    }
    winner = &r;
    winningRule = rule;
    break;
  }

  if (winner == nullptr) {
    if (state.held) {
      release(kind, state);
    }
    return;
  }
  const std::string& wanted = winningRule->profiles.at(kind);
  if (state.held && state.ruleId == winningRule->id && state.applied == wanted) {
    // The same rule still holds it (maybe through another of the game's processes): nothing is
    // selected again, and a choice the user made meanwhile stays.
    state.holder = winner->pid;
    return;
  }
  // before is taken only on the first hold. When another rule takes over, the original before
  // stays, so the release goes back to what was selected before any rule.
  if (!state.held) {
    state.before = port_.selectedProfile(kind).value_or(std::string());
  }
  std::string error;
  // On failure the state is untouched: an unheld kind stays unheld, and a held one keeps its old
  // rule and applied profile.
  if (!port_.selectProfile(kind, wanted, &error)) {
    tell({RuleEvent::Type::Note, kind, winningRule->shownName(), wanted,
          "the " + std::string(commandWord(kind)) + " profile of the rule for " +
              winningRule->shownName() + " could not be selected: " + error});
    return;  // tried again when the running programs change
  }
  state.held = true;
  state.applied = wanted;
  state.holder = winner->pid;
  state.ruleId = winningRule->id;
  state.program = winningRule->shownName();
  tell({RuleEvent::Type::Switched, kind, state.program, wanted, {}});
}

void RuleEngine::release(DeviceKind kind, KindState& state) {
  const std::optional<std::string> now = port_.selectedProfile(kind);
  const std::string program = state.program;
  // The user counts as having chosen only when the list was readable and shows something other
  // than applied. An unreadable list counts as no choice.
  const bool userChose = now && *now != state.applied;
  if (!userChose && state.before == state.applied) {
    tell({RuleEvent::Type::Returned, kind, program, state.before, {}});  // nothing to change
  } else if (!userChose && !state.before.empty() && port_.profileExists(kind, state.before)) {
    std::string error;
    if (!port_.selectProfile(kind, state.before, &error)) {
      tell({RuleEvent::Type::Note, kind, program, state.before,
            "the " + std::string(commandWord(kind)) + " profile before " + program +
                " could not be selected again: " + error});
      return;  // still held: tried again at the next change (or retry())
    }
    tell({RuleEvent::Type::Returned, kind, program, state.before, {}});
  } else {
    tell({RuleEvent::Type::Kept, kind, program, now.value_or(std::string()), {}});
  }
  // Reached only after a Returned or Kept event; resetting the state ends the hold, so the next
  // winner takes a fresh before.
  state = KindState{};
}

}  // namespace zr::rules

// zrctl rules ...: profiles that follow the programs the user runs - the rules in the rule file,
// and "rules run", which follows them without the window.

#include <chrono>
#include <iomanip>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "cli/index_argument.h"
#include "cli/kind_argument.h"
#include "cli/run_time.h"
#include "cli/timed_lines.h"
#include "core/devices/device_manager.h"
#include "core/devices/model_factories.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/profile_list.h"
#include "core/rules/profile_switch.h"
#include "core/rules/rule_runner.h"
#include "core/rules/rule_set.h"
#include "core/rules/runner_lock.h"

namespace zr::cli {
namespace {

namespace fs = std::filesystem;
using rules::MatchBy;
using rules::Rule;
using rules::RuleSet;

// Put in front of every message, and passed to usageError and refusal.
constexpr std::string_view kCommand = "zrctl rules";
constexpr std::string_view kUsage =
    "usage: zrctl rules list\n"
    "       zrctl rules add name|path|steam PROGRAM [--title TITLE] KIND=PROFILE...\n"
    "       zrctl rules remove NUMBER|PROGRAM\n"
    "       zrctl rules pause|resume\n"
    "       zrctl rules run [--for SECONDS]\n";

// Prints the problem with kUsage and returns the exit code usageError gives. Every argument error
// below goes through it.
int usage(Invocation& call, std::string_view problem) {
  return usageError(call, kCommand, kUsage, problem);
}

// A Load that fails still counts as usable when it produced entries. Only a failed load with an
// empty list is an error, and that error is its reason. A kind without a default profile path gets
// an empty path.
std::optional<profiles::ProfileList> loadProfiles(DeviceKind kind, std::string* error) {
  const auto folder = profiles::userDeviceFolder(kind, error);
  if (!folder) {
    return std::nullopt;
  }
  profiles::ProfileList list(kind, *folder,
                             profiles::defaultProfilePath(kind).value_or(fs::path()));
  const profiles::ProfileResult loaded = list.Load();
  if (!loaded && list.Count() == 0) {
    *error = loaded.reason;
    return std::nullopt;
  }
  return list;
}

// "Gaming", or "(deleted profile <id>)" when the list no longer names it.
std::string profileLabel(DeviceKind kind, const std::string& uuid) {
  const auto folder = profiles::userDeviceFolder(kind);
  if (folder) {
    if (auto name = profiles::profileNameInList(*folder, uuid)) {
      return "\"" + *name + "\"";
    }
  }
  return "(deleted profile " + uuid + ")";
}

// Notes from loading the rule file go to the error stream, and the command still succeeds.
void printLoadNotes(Invocation& call, const rules::RuleLoad& load) {
  for (const std::string& note : load.notes) {
    call.err << kCommand << ": " << note << "\n";
  }
}

// Rules are numbered from 1 in file order, the same numbers remove accepts.
int list(Invocation& call) {
  const rules::RuleLoad load = rules::loadRuleFile(rules::ruleFilePath());
  if (!load.ok) {
    return refusal(call, kCommand, load.error);
  }
  printLoadNotes(call, load);
  call.out << "rules: " << (load.set.paused ? "paused" : "on") << ", " << load.set.rules.size()
           << (load.set.rules.size() == 1 ? " rule" : " rules") << "\n";
  for (std::size_t i = 0; i < load.set.rules.size(); ++i) {
    const Rule& rule = load.set.rules[i];
    call.out << "  " << (i + 1) << "  " << rules::matchWord(rule.match) << " " << rule.program;
    if (!rule.title.empty()) {
      call.out << " (" << rule.title << ")";
    }
    call.out << "\n";
    // One line per kind the rule sets, naming the profile or marking it deleted.
    for (const auto& [kind, uuid] : rule.profiles) {
      call.out << "       " << commandWord(kind) << ": " << profileLabel(kind, uuid) << "\n";
    }
  }
  return kExitOk;
}

// KIND=PROFILE with PROFILE a name (any case) or a 1-based position in the kind's list.
std::optional<std::pair<DeviceKind, std::string>> profileChoice(Invocation& call,
                                                                const std::string& word,
                                                                int& exit) {
  // A word without "=" has no kind, so "Gaming" alone is a usage error.
  const std::size_t equals = word.find('=');
  const auto kind =
      equals == std::string::npos ? std::nullopt : kindFromCommandWord(word.substr(0, equals));
  if (!kind) {
    exit = usage(call, "expected KIND=PROFILE (KIND: " + std::string(kKindChoices) + "), not \"" +
                           word + "\"");
    return std::nullopt;
  }
  const std::string wanted = word.substr(equals + 1);
  std::string error;
  const auto profiles = loadProfiles(*kind, &error);
  if (!profiles) {
    exit = refusal(call, kCommand,
                   "the " + std::string(commandWord(*kind)) + " profiles cannot be read: " + error);
    return std::nullopt;
  }
  // A name match is tried first, so a profile named "2" wins over the second profile in the list.
  for (const profiles::ProfileEntry& entry : profiles->Entries()) {
    if (profiles::sameProfileName(entry.name, wanted)) {
      return std::make_pair(*kind, entry.uuid);
    }
  }
  // parseListIndex yields a 0-based index here. For example "mouse=3" with four profiles picks
  // Entries()[2], while "mouse=5" falls through to the refusal.
  if (const auto index = parseListIndex(wanted); index && *index < profiles->Count()) {
    return std::make_pair(*kind, profiles->Entries()[*index].uuid);
  }
  exit = refusal(call, kCommand,
                 "there is no " + std::string(commandWord(*kind)) + " profile \"" + wanted + "\"");
  return std::nullopt;
}

// A corrupt rule file that was kept aside is reported even when the write then fails. The success
// text is printed only when write converts to true.
int finishChange(Invocation& call, const rules::RuleWrite& write, const std::string& done) {
  if (write.keptCorrupt) {
    call.err << kCommand << ": the previous rule file could not be used whole; it was kept as "
             << write.keptCorrupt->string() << "\n";
  }
  if (!write) {
    return refusal(call, kCommand, write.error);
  }
  call.out << done << "\n";
  return kExitOk;
}

// The arguments here are "add", the match word, the program, and then KIND=PROFILE words and
// --title options in any order.
int add(Invocation& call) {
  const auto& args = call.args;
  if (args.size() < 3) {
    return usage(call, "add takes a way of matching, a PROGRAM and at least one KIND=PROFILE");
  }
  Rule rule;
  const auto by = rules::matchFromWord(args[1]);
  if (!by) {
    return usage(call, "match by name, path or steam, not \"" + args[1] + "\"");
  }
  rule.match = *by;
  rule.program = args[2];
  if (const std::string why = rules::checkProgram(rule.match, rule.program); !why.empty()) {
    return usage(call, why);
  }
  for (std::size_t i = 3; i < args.size(); ++i) {
    // --title takes the next word as its text. A later --title replaces an earlier one.
    if (args[i] == "--title") {
      if (i + 1 >= args.size()) {
        return usage(call, "--title needs a text");
      }
      rule.title = args[++i];
      continue;
    }
    int exit = kExitOk;
    const auto choice = profileChoice(call, args[i], exit);
    if (!choice) {
      return exit;
    }
    // Naming a kind twice keeps the later choice. For example "keyboard=1 keyboard=Gaming" maps
    // the keyboard to Gaming.
    rule.profiles[choice->first] = choice->second;
  }
  if (rule.profiles.empty()) {
    return usage(call, "name at least one KIND=PROFILE");
  }
  const rules::RuleWrite write =
      rules::changeRuleFile(rules::ruleFilePath(), [&rule](RuleSet& set, std::string* refusal) {
        // The rule limit is checked before the duplicate check.
        if (set.rules.size() >= rules::kMaxRules) {
          *refusal = "there are already " + std::to_string(rules::kMaxRules) + " rules";
          return false;
        }
        for (const Rule& other : set.rules) {
          // Duplicates are judged by match and program only, so a different title does not make a
          // second rule. The rule number shown is the pointer offset plus 1, which matches list's
          // numbering.
          if (other.match == rule.match && other.program == rule.program) {
            *refusal = "a rule for " + std::string(rules::matchWord(rule.match)) + " " +
                       rule.program + " exists already (rule " +
                       std::to_string(&other - set.rules.data() + 1) + ")";
            return false;
          }
        }
        rule.id = rules::newRuleId(set);
        set.rules.push_back(rule);
        return true;
      });
  return finishChange(call, write, "added a rule for " + rule.shownName());
}

// Arguments are "remove" and one word.
int remove(Invocation& call) {
  if (call.args.size() != 2) {
    return usage(call, "remove takes the rule's NUMBER (as list shows it) or its PROGRAM");
  }
  const std::string& which = call.args[1];
  std::string removed;
  const rules::RuleWrite write =
      rules::changeRuleFile(rules::ruleFilePath(), [&](RuleSet& set, std::string* refusal) {
        auto found = set.rules.end();
        // An in-range number is tried first. For example with three rules, "2" removes the second
        // even if some rule's program is "2".
        if (const auto index = parseListIndex(which); index && *index < set.rules.size()) {
          found = set.rules.begin() + static_cast<long>(*index);
        }
        // Without a number match, the first rule whose program or non-empty title equals the word
        // is chosen.
        for (auto it = set.rules.begin(); it != set.rules.end() && found == set.rules.end(); ++it) {
          if (it->program == which || (!it->title.empty() && it->title == which)) {
            found = it;
          }
        }
        if (found == set.rules.end()) {
          *refusal = "there is no rule " + which;
          return false;
        }
        // The name is copied before erase, which invalidates found.
        removed = found->shownName();
        set.rules.erase(found);
        return true;
      });
  return finishChange(call, write, "removed the rule for " + removed);
}

// Writes the flag even when it already has that value, and succeeds either way.
int setPaused(Invocation& call, bool paused) {
  if (call.args.size() != 1) {
    return usage(call, std::string(paused ? "pause" : "resume") + " takes no more words");
  }
  const rules::RuleWrite write =
      rules::changeRuleFile(rules::ruleFilePath(), [paused](RuleSet& set, std::string*) {
        set.paused = paused;
        return true;
      });
  return finishChange(call, write, paused ? "rules paused" : "rules on");
}

// Prints what the rules do as it happens, with the time since the start.
class RunPrinter : public rules::RuleObserver {
 public:
  explicit RunPrinter(std::ostream& out) : lines_(out) {}
  void onRuleEvent(const rules::RuleEvent& event) override {
    const std::string kind(commandWord(event.kind));
    switch (event.type) {
      case rules::RuleEvent::Type::Switched:
        print(kind + ": " + profileLabel(event.kind, event.profile) + " for " + event.program);
        break;
      // Returned means the profile selected before came back. Kept means the user chose another
      // profile while the program ran, so nothing was restored.
      case rules::RuleEvent::Type::Returned:
        print(kind + ": " + profileLabel(event.kind, event.profile) + " again (" + event.program +
              " ended)");
        break;
      case rules::RuleEvent::Type::Kept:
        print(kind + ": " + event.program + " ended; the profile chosen meanwhile stays");
        break;
      case rules::RuleEvent::Type::Note:
        print("note: " + event.text);
        break;
    }
  }

 private:
  void print(const std::string& line) { lines_.print(line); }

  TimedLines lines_;
};

// "--for" is the only option. Given as the last word without a value, it is reported as an
// unexpected argument.
int run(Invocation& call) {
  std::optional<double> seconds;
  for (std::size_t i = 1; i < call.args.size(); ++i) {
    if (call.args[i] == "--for" && i + 1 < call.args.size()) {
      seconds = parseRunSeconds(call.args[++i]);
      if (!seconds) {
        return usage(call, "--for needs a number of seconds, not \"" + call.args[i] + "\"");
      }
    } else {
      return usage(call, "unexpected argument \"" + call.args[i] + "\"");
    }
  }
  // Only the holder of this lock follows the rules. An empty error means another holder has it,
  // and its name is shown. Any other error is shown as it is.
  rules::RunnerLock lock("zrctl rules run");
  if (!lock.held()) {
    return refusal(call, kCommand,
                   lock.error().empty() ? "the rules are already followed by " + lock.holder() +
                                              "; only one copy acts on them"
                                        : lock.error());
  }
  // Before any thread starts, so that every thread leaves the signals to the wait below.
  InterruptWait interrupts;
  int exitCode = kExitOk;
  // On failure create has set exitCode, and the interrupt wait and the lock are released on
  // return.
  std::unique_ptr<DeviceSession> session = DeviceSession::create(call.options, call.err, exitCode);
  if (!session) {
    return exitCode;
  }
  devices::DeviceManagerOptions options;
  options.arrivals = session->arrivals();
  devices::DeviceManager manager(session->transport(), session->table(), nullptr, options);
  devices::registerBuiltInModels(manager);
  RunPrinter printer(call.out);
  // Profile switches requested by the runner are applied through the manager.
  rules::ProfileListPort port(rules::applyThroughManager(manager));
  rules::RuleRunner runner(port, &printer, {});
  // The manager is started before the runner and stopped after it, so the runner's switches,
  // including the returns on stop, reach running devices.
  manager.start();
  // Said before the runner starts: from then on its thread writes the output (the printer).
  const RuleSet set = rules::loadRuleFile(rules::ruleFilePath()).set;
  call.out << "following " << set.rules.size() << (set.rules.size() == 1 ? " rule" : " rules")
           << (set.paused ? " (paused)" : "") << "; Ctrl-C ends\n"
           << std::flush;
  std::string error;
  // A runner that fails to start still needs the already started manager stopped.
  if (!runner.start(&error)) {
    manager.stop();
    return refusal(call, kCommand, error);
  }
  // Blocks until Ctrl-C or until the --for seconds pass. Without --for, only an interrupt ends the
  // wait.
  interrupts.wait(seconds);
  runner.stop();  // every kind a rule holds returns to its profile before
  manager.stop();
  return kExitOk;
}

// args[0] is the subcommand, and each handler sees the full argument list including it.
int runRules(Invocation& call) {
  if (call.args.empty()) {
    return usage(call, "no subcommand given");
  }
  const std::string& sub = call.args[0];
  if (sub == "list") {
    return call.args.size() == 1 ? list(call) : usage(call, "list takes no more words");
  }
  if (sub == "add") {
    return add(call);
  }
  if (sub == "remove") {
    return remove(call);
  }
  if (sub == "pause" || sub == "resume") {
    return setPaused(call, sub == "pause");
  }
  if (sub == "run") {
    return run(call);
  }
  return usage(call, "unknown subcommand \"" + sub + "\"");
}

}  // namespace

// Registers runRules under the word "rules".
ZRCTL_COMMAND("rules", "rules list|add|remove|pause|resume|run ...",
              "    Profiles that follow the programs you run: while a program a rule names runs,\n"
              "    each device kind gets the rule's profile; when the last one ends, the profile\n"
              "    selected before comes back (unless you chose another meanwhile). A program is\n"
              "    named by its file name (name), its full path (path) or its Steam app id\n"
              "    (steam). add takes KIND=PROFILE for each kind (a profile name or its number\n"
              "    in 'zrctl profile list') and --title TITLE for the name shown; remove takes\n"
              "    the number 'rules list' shows or the program. run follows the rules without\n"
              "    the window, until SECONDS have passed or until interrupted with Ctrl-C;\n"
              "    only one copy (the window or run) acts.\n"
              "    The rules are kept in $XDG_CONFIG_HOME/ZR Keyboard/rules.json.\n",
              runRules);

}  // namespace zr::cli

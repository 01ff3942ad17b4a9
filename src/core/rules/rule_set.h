#pragma once
// The rules that make profiles follow the programs the user runs, and the file that keeps them:
// "$XDG_CONFIG_HOME/ZR Keyboard/rules.json".
//
// A rule names one program and, per device kind, the profile to select while it runs. The
// program is named one of three ways:
//   Name      the executable's file name ("game", "Game.exe"); compared without regard to the
//             case of ASCII letters with the process's command name, the file name of its
//             first argument (a Windows path too, as Wine and Proton give it) and the file name
//             of its executable
//   Path      the executable's full path, compared exactly with the process's executable
//   SteamApp  the app id Steam gives every game it starts in the environment (SteamAppId or
//             SteamGameId), Proton games included
// Profiles are named by identifier, so renaming a profile keeps the rule.
//
//   {"paused": false, "notify": false,
//    "rules": [{"id": "...", "match": "name", "program": "game", "title": "Game",
//               "profiles": {"keyboard": "<id>", "mouse": "<id>"}}]}
//
// loadRuleFile reads what can be used and says what was left out; a file that cannot be read
// as rules at all (not JSON, the wrong shape, entries left out) is kept aside as
// "rules.json.corrupt-<time>" before the next write replaces it (saveRuleFile), so nothing the
// user wrote is lost. changeRuleFile reads, changes and writes under the folder's lock, so the
// window and zrctl never overwrite each other's changes. Writes are atomic and 0600.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "core/util/device_kind.h"

namespace zr::rules {

namespace fs = std::filesystem;

enum class MatchBy { Name, Path, SteamApp };

// "name", "path", "steam".
std::string_view matchWord(MatchBy by);
std::optional<MatchBy> matchFromWord(std::string_view word);

struct Rule {
  std::string id;  // unique within the file; made when the rule is added
  MatchBy match = MatchBy::Name;
  std::string program;                         // the name, the path or the app id
  std::string title;                           // what the user sees; the program when empty
  std::map<DeviceKind, std::string> profiles;  // kind -> profile identifier

  std::string shownName() const { return title.empty() ? program : title; }
  bool operator==(const Rule&) const = default;
};

struct RuleSet {
  bool paused = false;
  bool notify = false;  // a desktop notification when a rule switches profiles
  std::vector<Rule> rules;

  // True when the watcher has something to do.
  bool active() const { return !paused && !rules.empty(); }
  const Rule* find(std::string_view id) const;
  bool operator==(const RuleSet&) const = default;
};

inline constexpr std::size_t kMaxRules = 200;
inline constexpr const char* kRuleFileName = "rules.json";

// $XDG_CONFIG_HOME/ZR Keyboard/rules.json (~/.config when XDG_CONFIG_HOME is unset or not
// absolute); empty when neither gives a folder.
fs::path ruleFilePath();

// A program text usable for its kind of match: not blank, no control characters, a path
// absolute, an app id all digits. Empty when usable, else why not.
std::string checkProgram(MatchBy by, std::string_view program);

struct RuleLoad {
  RuleSet set;
  bool ok = true;                  // false: the file could not be read (I/O error); set empty
  bool lossy = false;              // part of the file could not be used (notes say what)
  std::vector<std::string> notes;  // what was left out, for the user
  std::string error;               // why the file could not be read
};

RuleSet parseRuleSet(const Json::Value& document, std::vector<std::string>* notes, bool* lossy);
Json::Value ruleSetDocument(const RuleSet& set);

RuleLoad loadRuleFile(const fs::path& path);

struct RuleWrite {
  bool ok = false;
  std::string error;
  std::optional<fs::path> keptCorrupt;  // where an unusable previous file was kept
  explicit operator bool() const { return ok; }
};

// Reads the file under the folder's lock, lets change edit the set (returning false leaves
// the file alone, with *refusal for the caller), and writes it back. The set as written is
// returned in *result when given.
using RuleChange = std::function<bool(RuleSet& set, std::string* refusal)>;
RuleWrite changeRuleFile(const fs::path& path, const RuleChange& change, RuleSet* result = nullptr);

// A fresh rule identifier not used in set.
std::string newRuleId(const RuleSet& set);

}  // namespace zr::rules

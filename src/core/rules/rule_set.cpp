/*
 * Reads, checks, writes and rewrites the rule file. parseRuleSet turns a JSON document into a
 * RuleSet: parseRule handles each entry and uses checkProgram for the program text, and every
 * entry left out adds a note and marks the load lossy. loadRuleFile turns the file reader's
 * statuses into a RuleLoad. changeRuleFile loads under the folder lock, applies the caller's
 * change, keeps a copy when the load was lossy, then writes ruleSetDocument back. newRuleId
 * supplies identifiers for rules whose id is missing, unusable or repeated.
 */
#include "core/rules/rule_set.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "core/profiles/data_folders.h"
#include "core/profiles/folder_lock.h"
#include "core/profiles/json_access.h"
#include "core/profiles/json_file.h"

namespace zr::rules {

namespace json = profiles::json;

namespace {

// True for empty text too.
bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Bytes below 0x20 and DEL count as control characters; bytes from 0x80 up, as in UTF-8 text,
// pass.
bool hasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

constexpr std::size_t kMaxProgramBytes = 4096;
constexpr std::size_t kMaxTitleBytes = 200;

// Counts from 1 for the user: index 0 gives "rule 1".
std::string describeEntry(std::size_t index) {
  return "rule " + std::to_string(index + 1);
}

// Returns nullopt for an entry that cannot be used, after adding a note and setting lossy. A kept
// rule can still lose its title or single profiles, and that sets lossy too.
std::optional<Rule> parseRule(const Json::Value& entry, std::size_t index,
                              std::vector<std::string>& notes, bool& lossy) {
  if (!entry.isObject()) {
    notes.push_back(describeEntry(index) + " is not an object; left out");
    lossy = true;
    return std::nullopt;
  }
  Rule rule;
  // Any word other than name, path or steam leaves the entry out.
  const auto by = matchFromWord(json::stringOr(&entry, "match"));
  if (!by) {
    notes.push_back(describeEntry(index) +
                    " has no known \"match\" (name, path or steam); left out");
    lossy = true;
    return std::nullopt;
  }
  rule.match = *by;
  rule.program = json::stringOr(&entry, "program");
  if (const std::string why = checkProgram(rule.match, rule.program); !why.empty()) {
    notes.push_back(describeEntry(index) + ": " + why + "; left out");
    lossy = true;
    return std::nullopt;
  }
  rule.id = json::stringOr(&entry, "id");
  rule.title = json::stringOr(&entry, "title");
  // An overlong title or one with control characters is dropped without a note and the rule is
  // kept; shownName() then falls back to the program.
  if (rule.title.size() > kMaxTitleBytes || hasControl(rule.title)) {
    rule.title.clear();
    lossy = true;
  }
  // When "profiles" is absent or not an object, the rule keeps no profiles and no note is added.
  if (const Json::Value* profiles = json::find(entry, "profiles"); json::isObject(profiles)) {
    for (const std::string& key : profiles->getMemberNames()) {
      const auto kind = kindFromCommandWord(key);
      const auto uuid = json::asString(json::find(*profiles, key));
      // Each unusable pair is left out on its own; the other kinds stay.
      if (!kind || !uuid || !profiles::isSafeFileId(*uuid)) {
        notes.push_back(describeEntry(index) + ": the profile for \"" + key +
                        "\" cannot be used; left out");
        lossy = true;
        continue;
      }
      rule.profiles[*kind] = *uuid;
    }
  }
  return rule;
}

}  // namespace

std::string_view matchWord(MatchBy by) {
  switch (by) {
    case MatchBy::Name:
      return "name";
    case MatchBy::Path:
      return "path";
    case MatchBy::SteamApp:
      return "steam";
  }
  // Reached only for a value outside the three enumerators.
  return "name";
}

std::optional<MatchBy> matchFromWord(std::string_view word) {
  // Exact and case-sensitive: "Name" does not match.
  for (MatchBy by : {MatchBy::Name, MatchBy::Path, MatchBy::SteamApp}) {
    if (matchWord(by) == word) {
      return by;
    }
  }
  return std::nullopt;
}

const Rule* RuleSet::find(std::string_view id) const {
  for (const Rule& rule : rules) {
    if (rule.id == id) {
      return &rule;
    }
  }
  return nullptr;
}

// For example, XDG_CONFIG_HOME=/x gives /x/ZR Keyboard/rules.json. With it unset or relative and
// HOME=/home/u, the result is /home/u/.config/ZR Keyboard/rules.json.
fs::path ruleFilePath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    return fs::path(xdg) / "ZR Keyboard" / kRuleFileName;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    return {};
  }
  return fs::path(home) / ".config" / "ZR Keyboard" / kRuleFileName;
}

std::string checkProgram(MatchBy by, std::string_view program) {
  if (program.empty() || blank(program)) {
    return "no program is named";
  }
  // The limit is in bytes, not characters.
  if (program.size() > kMaxProgramBytes || hasControl(program)) {
    return "the program text cannot be used";
  }
  switch (by) {
    case MatchBy::Name:
      if (program.find('/') != std::string_view::npos) {
        return "a program name has no '/' (match by path for a full path)";
      }
      break;
    case MatchBy::Path:
      if (program.front() != '/') {
        return "a program path starts with '/'";
      }
      break;
    case MatchBy::SteamApp:
      // Digits only, at most 20; leading zeros pass.
      if (program.size() > 20 || !std::all_of(program.begin(), program.end(),
                                              [](char c) { return c >= '0' && c <= '9'; })) {
        return "a Steam app id is a number";
      }
      break;
  }
  return {};
}

RuleSet parseRuleSet(const Json::Value& document, std::vector<std::string>* notes, bool* lossy) {
  std::vector<std::string> ownNotes;
  bool ownLossy = false;
  // Notes and lossy go to the caller's variables when given, else to locals. lossy is only ever
  // set true, never cleared.
  std::vector<std::string>& said = notes != nullptr ? *notes : ownNotes;
  bool& lost = lossy != nullptr ? *lossy : ownLossy;
  RuleSet set;
  if (!document.isObject()) {
    said.push_back("the rule file is not a JSON object");
    lost = true;
    return set;
  }
  set.paused = json::boolOr(&document, "paused", false);
  set.notify = json::boolOr(&document, "notify", false);
  const Json::Value* list = json::find(document, "rules");
  // Without "rules" the set is valid and empty, with no note.
  if (list == nullptr) {
    return set;
  }
  if (!list->isArray()) {
    said.push_back("\"rules\" is not a list");
    lost = true;
    return set;
  }
  for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
    // Checked before each entry, so at most kMaxRules rules are kept and entries that fail do not
    // count. For example, 205 valid entries keep 200 and add a note.
    if (set.rules.size() >= kMaxRules) {
      said.push_back("more than " + std::to_string(kMaxRules) + " rules; the rest left out");
      lost = true;
      break;
    }
    auto rule = parseRule((*list)[i], i, said, lost);
    if (!rule) {
      continue;
    }
    // Uses find on the rules kept so far, so the first of two equal ids keeps it and the later one
    // gets a new id; this is not lossy.
    if (rule->id.empty() || !profiles::isSafeFileId(rule->id) || set.find(rule->id) != nullptr) {
      rule->id = newRuleId(set);  // a usable, unique identifier; the rule itself is kept
    }
    set.rules.push_back(std::move(*rule));
  }
  return set;
}

Json::Value ruleSetDocument(const RuleSet& set) {
  Json::Value document(Json::objectValue);
  document["paused"] = set.paused;
  document["notify"] = set.notify;
  Json::Value list(Json::arrayValue);
  for (const Rule& rule : set.rules) {
    Json::Value entry(Json::objectValue);
    entry["id"] = rule.id;
    entry["match"] = std::string(matchWord(rule.match));
    entry["program"] = rule.program;
    // An empty title is left out, so reading the file back gives the same empty title.
    if (!rule.title.empty()) {
      entry["title"] = rule.title;
    }
    Json::Value profiles(Json::objectValue);
    for (const auto& [kind, uuid] : rule.profiles) {
      profiles[std::string(commandWord(kind))] = uuid;
    }
    entry["profiles"] = profiles;
    list.append(entry);
  }
  document["rules"] = list;
  return document;
}

RuleLoad loadRuleFile(const fs::path& path) {
  RuleLoad load;
  const profiles::ReadResult read = profiles::CJsonFile().ReadChecked(path);
  switch (read.status) {
    case profiles::ReadStatus::Ok:
      load.set = parseRuleSet(read.value, &load.notes, &load.lossy);
      return load;
    // A missing or empty file gives an empty, usable set with ok still true.
    case profiles::ReadStatus::Missing:
    case profiles::ReadStatus::Empty:
      return load;
    case profiles::ReadStatus::IoError:
    case profiles::ReadStatus::NotRegular:
      // ok false: loadRules keeps the current rules and changeRuleFile refuses to write.
      load.ok = false;
      load.error = "cannot read " + path.string() + ": " + read.error;
      return load;
    case profiles::ReadStatus::TooLarge:
    case profiles::ReadStatus::ParseError:
      break;
  }
  // Too large or not parsable: an empty set marked lossy, so a later changeRuleFile writes over it
  // only through the steps that keep what was there.
  load.lossy = true;
  load.notes.push_back(path.string() + " cannot be read as rules (" + read.error +
                       "); it is kept aside at the next change");
  return load;
}

RuleWrite changeRuleFile(const fs::path& path, const RuleChange& change, RuleSet* result) {
  RuleWrite write;
  if (path.empty()) {
    write.error = "no configuration folder (neither XDG_CONFIG_HOME nor HOME is set)";
    return write;
  }
  if (!profiles::ensureFolder(path.parent_path(), &write.error)) {
    return write;
  }
  // Held until the function returns, covering the read, the change and the write.
  profiles::FolderLock lock(path.parent_path());
  RuleLoad load = loadRuleFile(path);
  if (!load.ok) {
    write.error = load.error;  // content unknown: never replaced
    return write;
  }
  std::string refusal;
  // change edits load.set in place; a refusal leaves the file untouched.
  if (!change(load.set, &refusal)) {
    write.error = refusal;
    return write;
  }
  if (load.lossy) {
    // Part of what the user wrote would be lost by the rewrite: a copy is kept first. A file
    // that is not JSON at all is moved aside by the write itself.
    const profiles::ReadResult read = profiles::CJsonFile().ReadChecked(path);
    // Only a file that still reads as JSON is copied here, and a failed copy stops the write.
    if (read.ok()) {
      std::string error;
      write.keptCorrupt = profiles::keepCopyOfFile(path, &error);
      if (!write.keptCorrupt) {
        write.error = "cannot keep a copy of " + path.string() + ": " + error;
        return write;
      }
    }
  }
  const profiles::WriteResult written =
      profiles::CJsonFile().Write(path, ruleSetDocument(load.set));
  if (!written) {
    write.error = written.error;
    return write;
  }
  // Set only when the writer itself moved a file aside.
  if (written.keptCorrupt) {
    write.keptCorrupt = written.keptCorrupt;
  }
  write.ok = true;
  if (result != nullptr) {
    *result = std::move(load.set);
  }
  return write;
}

std::string newRuleId(const RuleSet& set) {
  const auto now = std::chrono::system_clock::now();
  std::string id = "rule-" + profiles::CJsonFile::MakeTimestampId(now);
  // Equal timestamps get suffixes: "rule-<time>" taken gives "rule-<time>-1", then "-2", until one
  // is unused.
  for (int step = 1; set.find(id) != nullptr; ++step) {
    id = "rule-" + profiles::CJsonFile::MakeTimestampId(now) + "-" + std::to_string(step);
  }
  return id;
}

}  // namespace zr::rules

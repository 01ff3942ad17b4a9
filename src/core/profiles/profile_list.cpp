/*
 * Keeps the named profiles of one device kind: a JSON list file plus one profile file per entry,
 * with the object's entries_, selected_ and listDocument_ showing the last state read or written.
 * Load must run first. Each change then takes the folder lock and calls Refresh, which finishes
 * interrupted journals and runs LoadLocked. LoadLocked parses the list with parseProfileList,
 * adopts orphan profile files, keeps copies of anything a rewrite would lose, and rewrites the
 * list when needed. The change then builds a new entry vector and writes it through Commit
 * (journalled) or WriteList, and only success updates the shown state. Results from several steps
 * are joined by merged, so repair notes from the refresh come first.
 */
#include "core/profiles/profile_list.h"

#include <algorithm>
#include <cctype>

#include "core/profiles/folder_lock.h"
#include "core/profiles/json_access.h"
#include "core/util/log.h"

namespace zr::profiles {

namespace {

// Compared exactly, so a file ending in ".json" is never adopted as a profile.
constexpr const char* kProfileExtension = ".Json";

// Folds only A-Z; bytes of UTF-8 letters pass unchanged, so "Ä" and "ä" stay different.
char foldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// index keeps its default -1, so a failed result never points at an entry.
ProfileResult fail(ProfileStatus status, std::string reason) {
  ProfileResult result;
  result.status = status;
  result.reason = std::move(reason);
  return result;
}

// status keeps its default Ok.
ProfileResult success(int index) {
  ProfileResult result;
  result.index = index;
  return result;
}

std::string quotedName(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// For example "abc" gives "abc.Json"; the identifier is used as it stands, so callers check it
// with isSafeFileId first.
std::string fileNameOf(const std::string& uuid) {
  return uuid + kProfileExtension;
}

// Carries the notes and kept file of an earlier step (the re-read) into a result.
ProfileResult merged(ProfileResult result, const ProfileResult& earlier) {
  // Earlier notes go in front so they read in the order things happened; a kept file of the result
  // itself wins over the earlier one.
  result.notes.insert(result.notes.begin(), earlier.notes.begin(), earlier.notes.end());
  if (!result.keptCorrupt) {
    result.keptCorrupt = earlier.keptCorrupt;
  }
  return result;
}

}  // namespace

// The sizes are compared first, which lets the three-iterator std::equal stay inside b. "Game" and
// "gAME" match; "Game" and "Games" do not.
bool sameProfileName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return foldAscii(x) == foldAscii(y);
         });
}

// An empty name counts as blank because all_of is true on an empty range; the cast keeps isspace
// away from negative char values.
bool isBlankName(std::string_view name) {
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

// Unlike parseProfileList, this skips only unsafe identifiers; a duplicated identifier yields its
// path twice.
std::vector<fs::path> listedProfilePaths(const fs::path& folder) {
  std::vector<fs::path> paths;
  const Json::Value list = CJsonFile().Read(folder / ProfileList::kListFileName);
  const Json::Value* entries = json::find(list, "profilelist");
  for (std::size_t i = 0; i < json::arraySize(entries); ++i) {
    const std::string uuid = json::stringOr(json::at(entries, i), "profileUUID");
    if (isSafeFileId(uuid)) {
      paths.push_back(folder / fileNameOf(uuid));
    }
  }
  return paths;
}

// An I/O failure is kept apart from a missing or malformed list. A usable list with no entries
// counts as NoList, because the next load rebuilds it.
EntryState profileEntryState(const fs::path& folder, std::string_view uuid) {
  const ReadResult read = CJsonFile().ReadChecked(folder / ProfileList::kListFileName);
  if (read.ioFailed()) {
    return EntryState::Unreadable;
  }
  const ParsedProfileList parsed = parseProfileList(read);
  if (!parsed.usable || parsed.entries.empty()) {
    return EntryState::NoList;
  }
  const bool listed = std::any_of(parsed.entries.begin(), parsed.entries.end(),
                                  [&](const ProfileEntry& e) { return e.uuid == uuid; });
  return listed ? EntryState::Listed : EntryState::Gone;
}

// The first entry with the identifier and a non-blank name wins; a matching entry whose name is
// blank is passed over and the search goes on.
std::optional<std::string> profileNameInList(const fs::path& folder, std::string_view uuid) {
  const Json::Value list = CJsonFile().Read(folder / ProfileList::kListFileName);
  const Json::Value* entries = json::find(list, "profilelist");
  for (std::size_t i = 0; i < json::arraySize(entries); ++i) {
    const Json::Value* item = json::at(entries, i);
    if (json::stringOr(item, "profileUUID") == uuid) {
      const std::string name = json::stringOr(item, "profilename");
      if (!isBlankName(name)) {
        return name;
      }
    }
  }
  return std::nullopt;
}

ProfileList::ProfileList(DeviceKind kind, fs::path folder, fs::path defaultProfilePath)
    : kind_(kind), folder_(std::move(folder)), defaultPath_(std::move(defaultProfilePath)) {}

// Gives an empty string when nothing is selected (-1) or the selection lies past the entries.
std::string ProfileList::CurrentUuid() const {
  if (selected_ < 0 || static_cast<std::size_t>(selected_) >= entries_.size()) {
    return {};
  }
  return entries_[static_cast<std::size_t>(selected_)].uuid;
}

// Gives an empty path for an index past the entries.
fs::path ProfileList::ProfilePathAt(std::size_t index) const {
  if (index >= entries_.size()) {
    return {};
  }
  return folder_ / (entries_[index].uuid + kProfileExtension);
}

fs::path ProfileList::CurrentProfilePath() const {
  return selected_ < 0 ? fs::path() : ProfilePathAt(static_cast<std::size_t>(selected_));
}

// except is the one index skipped, so an entry may take its own name in another case; -1 skips
// none.
bool ProfileList::NameExists(std::string_view name, int except) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (static_cast<int>(i) != except && sameProfileName(entries_[i].name, name)) {
      return true;
    }
  }
  return false;
}

// Gives the first match, or -1 when no entry has the identifier.
int ProfileList::IndexOf(const std::string& uuid) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].uuid == uuid) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool ProfileList::UuidExists(const std::string& uuid) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const ProfileEntry& e) { return e.uuid == uuid; });
}

// The predicate also rejects identifiers already in entries_, not only names taken in the folder.
std::string ProfileList::NewUuid() const {
  return makeUniqueId(folder_, kProfileExtension,
                      [this](const std::string& id) { return UuidExists(id); });
}

// failure must point to a result. The default must be a JSON object with a "Device" array; its
// stored name and identifier are replaced by the entry's.
std::optional<Json::Value> ProfileList::DefaultDocument(const ProfileEntry& entry,
                                                        ProfileResult* failure) const {
  const ReadResult read = jsonFile_.ReadChecked(defaultPath_);
  if (!read.ok() || !read.value.isObject() || !json::isArray(json::find(read.value, "Device"))) {
    *failure = fail(ProfileStatus::NoDefault, "the default profile " + defaultPath_.string() +
                                                  " cannot be used" +
                                                  (read.error.empty() ? "" : ": " + read.error));
    return std::nullopt;
  }
  Json::Value document = read.value;
  document["profilename"] = entry.name;
  document["profileUUID"] = entry.uuid;
  return document;
}

Json::Value ProfileList::ListDocument(const std::vector<ProfileEntry>& entries,
                                      int selected) const {
  // Starts from the last document read, so keys this program does not use are written back
  // unchanged.
  Json::Value document = listDocument_;
  if (!document.isObject()) {
    document = Json::Value(Json::objectValue);
  }
  Json::Value list(Json::arrayValue);
  for (const auto& entry : entries) {
    Json::Value item(Json::objectValue);
    item["profilename"] = entry.name;
    item["profileUUID"] = entry.uuid;
    // Every entry is written with these two link fields at fixed values; nothing in the entries
    // carries them.
    item["profileislink"] = 0;
    item["profilelinkmame"] = "";
    list.append(std::move(item));
  }
  document["profilelist"] = std::move(list);
  document["profileselect"] = selected;
  return document;
}

// Writes only the list, without the journal; the shown state changes only once the write
// succeeded, so a failure leaves it as it was.
ProfileResult ProfileList::WriteList(const std::vector<ProfileEntry>& entries, int selected) {
  Json::Value document = ListDocument(entries, selected);
  WriteResult written = jsonFile_.Write(ListPath(), document);
  if (!written) {
    return fail(ProfileStatus::WriteFailed, written.error);
  }
  listDocument_ = std::move(document);
  entries_ = entries;
  selected_ = selected;
  ProfileResult result;
  // The writer may have set an unreadable list aside; its path goes back to the caller.
  result.keptCorrupt = std::move(written.keptCorrupt);
  return result;
}

// listFirst puts the list write before the plan's steps (Delete, Rename); otherwise it comes after
// them, as when a new file is added.
ProfileResult ProfileList::Commit(JournalPlan plan, const std::vector<ProfileEntry>& entries,
                                  int selected, bool listFirst) {
  Json::Value document = ListDocument(entries, selected);
  JournalPlan ordered;
  if (listFirst) {
    ordered.writeJson(kListFileName, document);
  }
  for (const auto& step : plan.steps()) {
    if (step.kind == JournalPlan::StepKind::Write) {
      ordered.write(step.name, step.content);
    } else {
      ordered.remove(step.name);
    }
  }
  if (!listFirst) {
    ordered.writeJson(kListFileName, document);
  }
  // The journal runs every step; done.committed tells whether the change is recorded, and only
  // when it is not does the reason add that nothing changed.
  const JournalResult done = runJournal(folder_, ordered);
  if (!done) {
    return fail(ProfileStatus::WriteFailed,
                done.committed ? done.error : done.error + "; nothing was changed");
  }
  listDocument_ = std::move(document);
  entries_ = entries;
  selected_ = selected;
  // Callers set the index themselves, since only they know which entry changed.
  return success(-1);
}

std::vector<ProfileEntry> ProfileList::OrphanProfiles(
    const std::vector<ProfileEntry>& entries) const {
  std::vector<ProfileEntry> found;
  std::error_code ec;
  // A directory error ends the loop and returns what was found so far; files whose stem is empty,
  // starts with '.', is unsafe, or is not a regular file are skipped.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    const std::string stem = path.stem().string();
    if (path.extension() != kProfileExtension || stem.empty() || stem[0] == '.' ||
        !isSafeFileId(stem) || !it->is_regular_file(ec)) {
      continue;
    }
    if (std::any_of(entries.begin(), entries.end(),
                    [&](const ProfileEntry& e) { return e.uuid == stem; })) {
      continue;
    }
    const ReadResult read = jsonFile_.ReadChecked(path);
    if (!read.ok() || !read.value.isObject() || !json::isArray(json::find(read.value, "Device"))) {
      // Not a profile document: left alone, it may be a user's own file.
      log::trace("not adopting " + path.string() + ": it holds no profile");
      continue;
    }
    const std::string name = json::stringOr(read.value, "profilename");
    // A blank stored name is replaced by the identifier, as parseProfileList does for entries.
    found.push_back({isBlankName(name) ? stem : name, stem});
  }
  // Identifiers are creation times, so this is the order the profiles were made in.
  std::sort(found.begin(), found.end(),
            [](const ProfileEntry& a, const ProfileEntry& b) { return a.uuid < b.uuid; });
  return found;
}

// Works on a copy, so entries_ stays untouched when Commit fails; the list is written after the
// new file.
ProfileResult ProfileList::AddProfile(const ProfileEntry& entry, const Json::Value& document) {
  auto entries = entries_;
  entries.push_back(entry);
  JournalPlan plan;
  plan.writeJson(fileNameOf(entry.uuid), document);
  ProfileResult result = Commit(std::move(plan), entries, selected_, false);
  if (result) {
    // Commit has replaced entries_ by now, so the last index is the appended entry.
    result.index = static_cast<int>(entries_.size() - 1);
  }
  return result;
}

// Missing or empty input gives an unusable, clean result with no notes. Valid JSON of the wrong
// shape is dirty and kept. An unreadable file is dirty but not kept here. An object with no
// "profilelist" member is usable with zero entries.
ParsedProfileList parseProfileList(const ReadResult& read) {
  ParsedProfileList parsed;
  std::vector<ProfileEntry>& entries = parsed.entries;
  const Json::Value* list = read.ok() ? json::find(read.value, "profilelist") : nullptr;
  if (read.ok() && read.value.isObject() && (list == nullptr || list->isArray())) {
    parsed.usable = true;
    for (std::size_t i = 0; i < json::arraySize(list); ++i) {
      const Json::Value* item = json::at(list, i);
      const std::string uuid = json::stringOr(item, "profileUUID");
      std::string name = json::stringOr(item, "profilename");
      // The entry number is 1-based; entry index 2 named A reads as 'ProfileList.ini: entry 3
      // "A"'.
      const std::string label = std::string(ProfileList::kListFileName) + ": entry " +
                                std::to_string(i + 1) +
                                (name.empty() ? "" : " " + quotedName(name));
      std::string why;
      if (!json::isObject(item)) {
        why = "it is not a profile entry";
      } else if (!isSafeFileId(uuid)) {
        why = "it has no usable identifier" + (uuid.empty() ? "" : " (" + quotedName(uuid) + ")");
      } else if (const int earlier =
                     [&] {
                       for (std::size_t j = 0; j < entries.size(); ++j) {
                         if (entries[j].uuid == uuid) {
                           return static_cast<int>(j);
                         }
                       }
                       return -1;
                     }();
                 earlier >= 0) {
        why = "it has the same identifier " + quotedName(uuid) + " as " +
              quotedName(entries[static_cast<std::size_t>(earlier)].name);
      }
      if (!why.empty()) {
        parsed.notes.push_back(label + " was left out: " + why);
        // Leaving an entry out loses it on rewrite, so a copy is kept as well as a rewrite being
        // needed.
        parsed.keepCopy = true;
        parsed.dirty = true;
        continue;
      }
      // A blank name is replaced by the identifier, so every kept entry has a name.
      entries.push_back({isBlankName(name) ? uuid : std::move(name), uuid});
    }
    // Stored as read; LoadLocked brings an out-of-range value back to 0.
    parsed.selected = static_cast<int>(json::intOr(read.value, "profileselect"));
  } else if (read.ok()) {
    // Valid JSON of the wrong shape: nothing in it can be used, but it is kept.
    parsed.notes.push_back(std::string(ProfileList::kListFileName) +
                           " does not hold a profile list");
    parsed.keepCopy = true;
    parsed.dirty = true;
  } else if (read.status != ReadStatus::Missing && read.status != ReadStatus::Empty) {
    // Unreadable: CJsonFile::Write keeps it aside as it rewrites it.
    parsed.notes.push_back(std::string(ProfileList::kListFileName) + " cannot be read (" +
                           read.error + ")");
    parsed.dirty = true;
  }
  return parsed;
}

ProfileResult ProfileList::Load() {
  std::string error;
  // Without the folder nothing can be read or written, so the shown list is emptied.
  if (!ensureFolder(folder_, &error)) {
    entries_.clear();
    selected_ = -1;
    return fail(ProfileStatus::WriteFailed, error);
  }
  FolderLock lock(folder_);
  return Refresh();
}

ProfileResult ProfileList::Refresh() {
  // Recovery runs before the read, so a journal killed halfway is finished before the list is
  // parsed.
  const FolderRecovery recovery = recoverFolder(folder_);
  ProfileResult result = LoadLocked();
  if (recovery.journalCompleted) {
    result.notes.insert(result.notes.begin(), "an interrupted change was finished");
  }
  if (!recovery.error.empty()) {
    // Inserted after the completion note, so a recovery error becomes the first note.
    result.notes.insert(result.notes.begin(), recovery.error);
  }
  return result;
}

ProfileResult ProfileList::RefreshAndFind(int index, std::size_t* found) {
  // A negative index stands for the current selection.
  const int shown = index < 0 ? selected_ : index;
  if (shown < 0 || static_cast<std::size_t>(shown) >= entries_.size()) {
    // The message counts from 1, so index 4 is reported as "profile 5".
    return index < 0
               ? fail(ProfileStatus::NoSelection, "no profile is selected")
               : fail(ProfileStatus::BadIndex, "there is no profile " + std::to_string(index + 1));
  }
  // Copied before Refresh, which replaces entries_.
  const ProfileEntry wanted = entries_[static_cast<std::size_t>(shown)];
  ProfileResult refreshed = Refresh();
  if (!refreshed) {
    return refreshed;
  }
  // Found again by identifier, because the index may shift: if the wanted entry was index 2 and
  // another program deleted index 0, it is now index 1.
  const int now = IndexOf(wanted.uuid);
  if (now < 0) {
    return merged(fail(ProfileStatus::Changed, "the profile " + quotedName(wanted.name) +
                                                   " was deleted by another program meanwhile"),
                  refreshed);
  }
  *found = static_cast<std::size_t>(now);
  return refreshed;
}

ProfileResult ProfileList::LoadLocked() {
  const ReadResult read = jsonFile_.ReadChecked(ListPath());
  if (read.ioFailed()) {
    // Too many open files, EIO, no permission: the list is not known, so nothing is rebuilt,
    // adopted or kept aside, and what was shown stays; a later load tries again.
    return fail(ProfileStatus::ReadFailed, "cannot read " + ListPath().string() + " (" +
                                               read.error + "); nothing was changed");
  }
  // Cleared only after a successful read, so each later return shows just what this load decides.
  entries_.clear();
  selected_ = -1;
  listDocument_ = Json::Value(Json::objectValue);
  // For example a directory standing where the list file should be.
  if (read.status == ReadStatus::NotRegular) {
    return fail(ProfileStatus::ReadFailed, ListPath().string() + " is not a regular file");
  }

  ParsedProfileList parsed = parseProfileList(read);
  ProfileResult result;
  result.notes = std::move(parsed.notes);
  std::vector<ProfileEntry> entries = std::move(parsed.entries);
  int selected = parsed.selected;
  bool dirty = parsed.dirty;
  // Set when the rewrite would lose something of the file as it is: a copy is kept first.
  bool keepCopy = parsed.keepCopy;
  if (parsed.usable) {
    listDocument_ = read.value;
  }

  // Profile files no entry names: left by a program killed while making one, or put there by
  // the user. They are adopted rather than deleted, so no settings are lost.
  const bool rebuilding = entries.empty();
  for (ProfileEntry orphan : OrphanProfiles(entries)) {
    const std::string stored = orphan.name;
    // Suffixes add up: if "A" is taken the name becomes "A(1)", and if that is taken too,
    // "A(1)(2)".
    for (int counter = 1;
         std::any_of(entries.begin(), entries.end(),
                     [&](const ProfileEntry& e) { return sameProfileName(e.name, orphan.name); });
         ++counter) {
      orphan.name += "(" + std::to_string(counter) + ")";
    }
    if (!rebuilding) {
      result.notes.push_back("the profile file " + fileNameOf(orphan.uuid) +
                             " was in no list entry and was added as " + quotedName(orphan.name));
    }
    entries.push_back(std::move(orphan));
    dirty = true;
  }
  if (rebuilding && !entries.empty()) {
    result.notes.push_back("profile list rebuilt from " + std::to_string(entries.size()) +
                           " profile files");
  }
  // An out-of-range selection falls back to 0; stored 7 with 3 entries gives 0.
  if (selected < 0 || static_cast<std::size_t>(selected) >= entries.size()) {
    selected = 0;
  }

  if (dirty && !keepCopy && read.ok() &&
      CJsonFile::RewriteLoses(jsonFile_.ReadText(ListPath()), read.value)) {
    // Members the program does not own (text that is not UTF-8, say) or text after the list
    // would not survive the rewrite: the list as it was is kept too.
    keepCopy = true;
  }
  // The copy is made before any rewrite; without it, the code below does not write the list.
  if (keepCopy) {
    std::string error;
    auto kept = keepCopyOfFile(ListPath(), &error);
    if (!kept) {
      // The list is shown as read, but never rewritten without its copy.
      entries_ = entries;
      selected_ = entries.empty() ? -1 : selected;
      return merged(
          fail(ProfileStatus::WriteFailed, "cannot keep a copy of " + ListPath().string() + " (" +
                                               error + "); nothing was changed"),
          result);
    }
    result.notes.push_back("the list as it was is kept as " + kept->filename().string());
    result.keptCorrupt = std::move(kept);
  }
  // The front end says each note once; the log repeats them only while tracing.
  for (const std::string& note : result.notes) {
    log::trace(note);
  }

  if (entries.empty()) {
    // First start: one profile made from the default profile, file and list together.
    const ProfileEntry first{"profile1", makeUniqueId(folder_, kProfileExtension)};
    ProfileResult failure;
    auto document = DefaultDocument(first, &failure);
    if (!document) {
      return merged(failure, result);
    }
    // The commit below overwrites the list, so an unreadable one is set aside first unless a copy
    // was already kept.
    if (read.unusable() && !result.keptCorrupt) {
      std::string error;
      auto kept = keepCorruptFile(ListPath(), &error);
      if (!kept) {
        return merged(
            fail(ProfileStatus::WriteFailed,
                 "cannot keep the unreadable " + ListPath().string() + " aside (" + error + ")"),
            result);
      }
      result.notes.push_back("the unreadable list is kept as " + kept->filename().string());
      result.keptCorrupt = std::move(kept);
    }
    JournalPlan plan;
    plan.writeJson(fileNameOf(first.uuid), *document);
    // Commit sets entries_ to this one profile and the selection to 0.
    ProfileResult committed = Commit(std::move(plan), {first}, 0, false);
    if (!committed) {
      return merged(committed, result);
    }
  } else if (dirty) {
    // On success WriteList has set entries_ and selected_.
    ProfileResult written = WriteList(entries, selected);
    if (!written) {
      // Shown as read even though the rewrite failed.
      entries_ = entries;
      selected_ = selected;
      return merged(written, result);
    }
    if (written.keptCorrupt) {
      result.notes.push_back("the unreadable list is kept as " +
                             written.keptCorrupt->filename().string());
      result.keptCorrupt = std::move(written.keptCorrupt);
    }
  } else {
    // Nothing changed on disk; the parsed state is shown as it stands.
    entries_ = std::move(entries);
    selected_ = selected;
  }
  // Taken from the object, so it reflects whichever branch ran, such as 0 after the first start.
  result.index = selected_;
  return result;
}

ProfileResult ProfileList::Select(int index) {
  // Checked before locking; a negative index would otherwise mean "the selection" in
  // RefreshAndFind.
  if (index < 0) {
    return fail(ProfileStatus::BadIndex, "there is no profile " + std::to_string(index + 1));
  }
  FolderLock lock(folder_);
  std::size_t found = 0;
  ProfileResult refreshed = RefreshAndFind(index, &found);
  if (!refreshed) {
    return refreshed;
  }
  // Writes the refreshed entries with the found position, so a concurrent change elsewhere is
  // kept.
  ProfileResult result = WriteList(entries_, static_cast<int>(found));
  result.index = static_cast<int>(found);
  return merged(std::move(result), refreshed);
}

ProfileResult ProfileList::Create() {
  FolderLock lock(folder_);
  ProfileResult refreshed = Refresh();
  if (!refreshed) {
    return refreshed;
  }
  // Counted after the refresh, so profiles added by another program count too.
  if (entries_.size() >= kMaxProfiles) {
    return merged(fail(ProfileStatus::LimitReached,
                       "there are already " + std::to_string(kMaxProfiles) + " profiles"),
                  refreshed);
  }
  std::string name;
  // Takes the smallest free number: with profile1 and profile3 present, profile2. NameExists
  // ignores case, so "Profile2" blocks it.
  for (int n = 1;; ++n) {
    name = "profile" + std::to_string(n);
    if (!NameExists(name)) {
      break;
    }
  }
  const ProfileEntry entry{name, NewUuid()};
  ProfileResult failure;
  auto document = DefaultDocument(entry, &failure);
  if (!document) {
    return merged(failure, refreshed);
  }
  return merged(AddProfile(entry, *document), refreshed);
}

ProfileResult ProfileList::Copy() {
  FolderLock lock(folder_);
  std::size_t found = 0;
  ProfileResult refreshed = RefreshAndFind(-1, &found);
  if (!refreshed) {
    return refreshed;
  }
  // Copied before AddProfile replaces entries_.
  const ProfileEntry source = entries_[found];
  std::string name = source.name + " copy";
  // "A copy" taken gives "A copy copy", then "A copy copy copy".
  while (NameExists(name)) {
    name += " copy";
  }
  const ProfileEntry entry{name, NewUuid()};
  const ReadResult read = jsonFile_.ReadChecked(ProfilePathAt(found));
  Json::Value document;
  // A readable source is copied with the new name and identifier; a missing or empty one falls
  // back to the default; any other failure refuses the copy.
  if (read.ok() && read.value.isObject()) {
    document = read.value;
    document["profilename"] = entry.name;
    document["profileUUID"] = entry.uuid;
  } else if (read.status == ReadStatus::Missing || read.status == ReadStatus::Empty) {
    ProfileResult failure;
    auto fallback = DefaultDocument(entry, &failure);
    if (!fallback) {
      return merged(failure, refreshed);
    }
    document = std::move(*fallback);
  } else {
    return merged(fail(ProfileStatus::ReadFailed,
                       "the profile " + quotedName(source.name) + " cannot be read: " + read.error),
                  refreshed);
  }
  return merged(AddProfile(entry, document), refreshed);
}

ProfileResult ProfileList::Delete() {
  FolderLock lock(folder_);
  std::size_t removed = 0;
  ProfileResult refreshed = RefreshAndFind(-1, &removed);
  if (!refreshed) {
    return refreshed;
  }
  // Counted after the refresh, which may have removed others.
  if (entries_.size() < 2) {
    return merged(fail(ProfileStatus::LastProfile, "the last profile cannot be deleted"),
                  refreshed);
  }
  const std::string removedUuid = entries_[removed].uuid;
  auto entries = entries_;
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(removed));
  // The entry before the removed one is selected: removing index 3 selects 2; removing index 0
  // selects the new first entry.
  const int selection = removed == 0 ? 0 : static_cast<int>(removed) - 1;
  // The list without the entry first, then the file: both or neither.
  JournalPlan plan;
  plan.remove(fileNameOf(removedUuid));
  ProfileResult result = Commit(std::move(plan), entries, selection, true);
  if (result) {
    result.index = selection;
  }
  return merged(std::move(result), refreshed);
}

ProfileResult ProfileList::Rename(std::string_view name) {
  // Checked before taking the lock, since the list is not needed for it.
  if (isBlankName(name)) {
    return fail(ProfileStatus::NameBlank, "the name is blank");
  }
  FolderLock lock(folder_);
  std::size_t found = 0;
  ProfileResult refreshed = RefreshAndFind(-1, &found);
  if (!refreshed) {
    return refreshed;
  }
  // The renamed entry itself is skipped, so "game" can become "Game".
  if (NameExists(name, static_cast<int>(found))) {
    return merged(
        fail(ProfileStatus::NameTaken, "another profile is already called " + quotedName(name)),
        refreshed);
  }
  auto entries = entries_;
  ProfileEntry& entry = entries[found];
  entry.name = std::string(name);
  // The name is stored in the profile file too. An unreadable file is kept aside and made
  // again from the default profile, so it carries the name from now on.
  const fs::path path = ProfilePathAt(found);
  const ReadResult read = jsonFile_.ReadChecked(path);
  std::optional<Json::Value> document;
  std::string partly;
  std::optional<fs::path> kept;
  // A readable file keeps its settings and gets only the new name.
  if (read.ok() && read.value.isObject()) {
    document = read.value;
    (*document)["profilename"] = entry.name;
  } else if (read.ioFailed()) {
    return merged(fail(ProfileStatus::ReadFailed, "cannot read the profile file " + path.string() +
                                                      " (" + read.error + "); nothing was renamed"),
                  refreshed);
  } else {
    ProfileResult failure;
    document = DefaultDocument(entry, &failure);
    if (!document) {
      // The list is still renamed; the plan holds no file write and the result turns PartlyDone
      // below.
      partly = "only the list was renamed: the profile file " + path.filename().string() +
               " cannot be read (" + (read.error.empty() ? "missing" : read.error) +
               ") and cannot be made again (" + failure.reason + ")";
    } else if (read.status != ReadStatus::Missing && read.status != ReadStatus::Empty) {
      std::string error;
      // A file that exists but cannot be parsed is set aside before the default overwrites it; a
      // missing or empty one has nothing to keep.
      kept = keepCorruptFile(path, &error);
      if (!kept) {
        return merged(fail(ProfileStatus::WriteFailed, "cannot keep the unreadable profile file " +
                                                           path.string() + " aside (" + error +
                                                           "); nothing was renamed"),
                      refreshed);
      }
    }
  }
  JournalPlan plan;
  if (document) {
    plan.writeJson(fileNameOf(entry.uuid), *document);
  }
  // The selection stays as the refresh left it.
  ProfileResult result = Commit(std::move(plan), entries, selected_, true);
  if (!result) {
    return merged(std::move(result), refreshed);
  }
  result.index = static_cast<int>(found);
  // Set even when empty; merged then takes a file kept during the refresh instead.
  result.keptCorrupt = kept;
  if (kept) {
    result.notes.push_back("the unreadable profile file was kept as " + kept->filename().string() +
                           " and made again from the defaults");
  }
  if (!partly.empty()) {
    result.status = ProfileStatus::PartlyDone;
    result.reason = partly;
  }
  return merged(std::move(result), refreshed);
}

ProfileResult ProfileList::Import(const fs::path& file) {
  const ReadResult read = jsonFile_.ReadChecked(file);
  // Every check on the file runs before the lock is taken.
  if (!read.ok()) {
    return fail(ProfileStatus::BadImport,
                file.string() + " cannot be imported: " +
                    (read.status == ReadStatus::Missing ? "no such file" : read.error));
  }
  const Json::Value& document = read.value;
  if (!document.isObject()) {
    return fail(ProfileStatus::BadImport, file.string() + " is not a profile (no JSON object)");
  }
  // Stricter than the default profile: the first "Device" element must be an object.
  if (!json::isObject(json::at(json::find(document, "Device"), 0))) {
    return fail(ProfileStatus::BadImport,
                file.string() + " is not a profile (no \"Device\" settings)");
  }
  if (!json::asString(json::find(document, "profilename")) ||
      !json::asString(json::find(document, "profileUUID"))) {
    return fail(ProfileStatus::BadImport,
                file.string() + " is not a profile (no \"profilename\" or \"profileUUID\")");
  }
  FolderLock lock(folder_);
  ProfileResult refreshed = Refresh();
  if (!refreshed) {
    return refreshed;
  }
  // With a blank title the name follows the same rule as Create.
  std::string name = CJsonFile::FileTitle(file);
  if (isBlankName(name)) {
    // A blank file title names the profile as a new one would be named.
    for (int n = 1;; ++n) {
      name = "profile" + std::to_string(n);
      if (!NameExists(name)) {
        break;
      }
    }
  }
  // "game" taken gives "game(1)"; if that is also taken the next pass gives "game(1)(2)".
  for (int counter = 1; NameExists(name); ++counter) {
    name += "(" + std::to_string(counter) + ")";
  }
  const ProfileEntry entry{name, NewUuid()};
  // The file's own name and identifier are replaced, so an imported identifier never collides with
  // a listed one.
  Json::Value imported = document;
  imported["profilename"] = entry.name;
  imported["profileUUID"] = entry.uuid;
  return merged(AddProfile(entry, imported), refreshed);
}

ProfileResult ProfileList::Export(const fs::path& file) const {
  // Uses the selection as last shown, with no refresh; only the read of the profile file is
  // locked.
  if (selected_ < 0) {
    return fail(ProfileStatus::NoSelection, "no profile is selected");
  }
  const ProfileEntry& entry = entries_[static_cast<std::size_t>(selected_)];
  ReadResult read;
  {
    FolderLock lock(folder_);  // not while another program rewrites the file
    read = jsonFile_.ReadChecked(CurrentProfilePath());
  }
  Json::Value document;
  if (read.ok() && read.value.isObject()) {
    document = read.value;
  } else if (read.status == ReadStatus::Missing || read.status == ReadStatus::Empty) {
    ProfileResult failure;
    auto fallback = DefaultDocument(entry, &failure);  // what loading it would create
    if (!fallback) {
      return failure;
    }
    document = std::move(*fallback);
  } else {
    return fail(ProfileStatus::ReadFailed,
                "the profile " + quotedName(entry.name) + " cannot be read: " + read.error);
  }
  // The destination is written after the lock is released; it is outside the profile folder's
  // files.
  WriteResult written = jsonFile_.Write(file, document);
  if (!written) {
    return fail(ProfileStatus::WriteFailed, written.error);
  }
  ProfileResult result = success(selected_);
  result.keptCorrupt = std::move(written.keptCorrupt);
  return result;
}

// Only the profile file changes, so a single direct write is used instead of the journal.
ProfileResult ProfileList::Reset() {
  FolderLock lock(folder_);
  std::size_t found = 0;
  ProfileResult refreshed = RefreshAndFind(-1, &found);
  if (!refreshed) {
    return refreshed;
  }
  const ProfileEntry entry = entries_[found];
  ProfileResult failure;
  auto document = DefaultDocument(entry, &failure);
  if (!document) {
    return merged(failure, refreshed);
  }
  const fs::path path = ProfilePathAt(found);
  // Copies the two preset keys from the first "Device" element of the current file into that of
  // the default; a key absent from the current file is not copied.
  if (kind_ == DeviceKind::Headset) {
    // The user's own equaliser presets survive a reset.
    const Json::Value current = jsonFile_.Read(path);
    const Json::Value* section = json::at(json::find(current, "Device"), 0);
    Json::Value* target = json::elementAt(json::arrayAt(*document, "Device"), 0);
    for (const char* key : {"CustomEQNameInfo", "CustomEQHzValueInfo"}) {
      if (const Json::Value* kept = json::find(section, key); kept != nullptr && target) {
        json::set(*target, key, *kept);
      }
    }
  }
  WriteResult written = jsonFile_.Write(path, *document);
  if (!written) {
    return merged(fail(ProfileStatus::WriteFailed, written.error), refreshed);
  }
  // The reset entry's position after the refresh.
  ProfileResult result = success(static_cast<int>(found));
  result.keptCorrupt = std::move(written.keptCorrupt);
  return merged(std::move(result), refreshed);
}

}  // namespace zr::profiles

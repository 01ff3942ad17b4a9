/*
 * Keeps a folder's macro list, an ordered "MacroInfo" array of name and identifier pairs, together
 * with one event file per identifier. Each change takes a WriterLock and then re-reads the list
 * through readDocument, which first finishes any pending journal. It edits the JSON root in memory
 * and writes it back through writeDocument, or through a journal when the list and a macro file
 * must change together. Read-only calls read the list afresh without the lock. remove reads first
 * and then lets removeEntry re-check the identifier under the lock.
 */
#include "core/macro/macro_store.h"

#include <algorithm>

#include "core/macro/file_copy.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/folder_lock.h"
#include "core/profiles/journal.h"
#include "core/profiles/json_access.h"
#include "core/profiles/profile_list.h"
#include "core/util/log.h"

namespace zr::macro {

namespace json = profiles::json;

namespace {

// Only error is set; ok stays false, index 0 and name empty.
Outcome refused(std::string error) {
  Outcome outcome;
  outcome.error = std::move(error);
  return outcome;
}

// Called once per array position, even for elements that lack these fields, so entry positions
// stay aligned with positions in "MacroInfo".
MacroEntry entryFrom(const Json::Value* element) {
  return MacroEntry{json::stringOr(element, "MacroName"), json::stringOr(element, "Guid")};
}

// Held by every change from its read to its write. The folder is made first, so the lock
// file has a place.
struct WriterLock {
  // Members are built in declaration order, so ensureFolder runs before FolderLock needs the
  // folder; a failure here surfaces later, when the write calls ensureFolder again and reports it.
  explicit WriterLock(const fs::path& folder)
      : made(profiles::ensureFolder(folder)), lock(folder) {}
  // Must stay declared before lock; the initializer list order does not decide construction order.
  bool made;
  profiles::FolderLock lock;
};

}  // namespace

// Any parse failure, non-object document, non-string name, blank name, name longer than
// kMaxMacroNameLength or clash with an existing entry falls back to nextMacroName. For example, a
// 70-byte "MacroName" is dropped.
std::string importedName(std::string_view fileBytes, std::span<const MacroEntry> entries) {
  const profiles::ReadResult parsed = profiles::CJsonFile::ParseText(fileBytes);
  const Json::Value* name =
      parsed.ok() && parsed.value.isObject() ? json::find(parsed.value, "MacroName") : nullptr;
  if (name != nullptr && name->isString()) {
    const std::string text = name->asString();
    if (!profiles::isBlankName(text) && text.size() <= kMaxMacroNameLength &&
        !nameTaken(entries, text)) {
      return text;
    }
  }
  return nextMacroName(entries);
}

// Tries "macro_1", "macro_2", … and returns the first free one. With macro_1 and macro_3 taken,
// the result is "macro_2". The loop needs at most entries.size() + 1 tries.
std::string nextMacroName(std::span<const MacroEntry> entries) {
  for (std::size_t n = 1;; ++n) {
    std::string name = "macro_" + std::to_string(n);
    if (!nameTaken(entries, name)) {
      return name;
    }
  }
}

// Checks every entry, including one being renamed, so renaming a macro to its own name (as
// sameProfileName compares) is refused.
bool nameTaken(std::span<const MacroEntry> entries, std::string_view name) {
  return std::any_of(entries.begin(), entries.end(), [name](const MacroEntry& entry) {
    return profiles::sameProfileName(entry.name, name);
  });
}

// entries is parsed once, at read time, and is not updated by later edits to root's array. Callers
// rely on this, using entries.size() and entries[index] as the state from before the edit.
struct MacroStore::ListDocument {
  Json::Value root{Json::objectValue};
  std::vector<MacroEntry> entries;
  profiles::ReadStatus status = profiles::ReadStatus::Missing;
  std::string error;
  bool wrongShape = false;  // parsed, but not an object: kept aside before it is replaced

  Json::Value& array() { return json::arrayAt(root, "MacroInfo"); }
};

MacroStore::MacroStore(fs::path folder, std::string listFile)
    : folder_(std::move(folder)), listFile_(std::move(listFile)) {}

// Finishing the journal first means a rename interrupted halfway is completed before anyone reads,
// or builds on, the list.
MacroStore::ListDocument MacroStore::readDocument() const {
  profiles::completePendingJournal(folder_);
  return shapeDocument(jsonFile_.ReadChecked(listPath()), listPath());
}

// A missing file gives an empty document with no error. Other read failures carry an error text. A
// parsed non-object is flagged wrongShape. In each of these cases root stays an empty object, so a
// later write starts a fresh list.
MacroStore::ListDocument MacroStore::shapeDocument(profiles::ReadResult read,
                                                   const fs::path& listPath) {
  ListDocument document;
  document.status = read.status;
  if (!read.ok()) {
    if (read.status != profiles::ReadStatus::Missing) {
      document.error = describeReadFailure(listPath, read);
    }
    return document;
  }
  if (!read.value.isObject()) {
    document.wrongShape = true;
    document.error = listPath.string() + " does not hold a macro list";
    return document;
  }
  document.root = std::move(read.value);
  const Json::Value* info = json::find(document.root, "MacroInfo");
  const std::size_t count = json::arraySize(info);
  for (std::size_t i = 0; i < count; ++i) {
    document.entries.push_back(entryFrom(json::at(info, i)));
  }
  return document;
}

// ok is set only after the list file was written. keptCorrupt is reported whether or not the write
// succeeded.
Outcome MacroStore::writeDocument(ListDocument& document) const {
  Outcome outcome;
  std::string error;
  if (!profiles::ensureFolder(folder_, &error)) {
    return refused(error);
  }
  // A file that parsed but is not an object is moved aside before it gets overwritten. Clearing
  // the flag stops a second write of the same document from trying again.
  if (document.wrongShape) {
    auto kept = profiles::keepCorruptFile(listPath(), &error);
    if (!kept) {
      return refused("cannot keep the unusable file " + listPath().string() + ": " + error);
    }
    outcome.keptCorrupt = std::move(kept);
    document.wrongShape = false;
  }
  profiles::WriteResult written = jsonFile_.Write(listPath(), document.root);
  if (written.keptCorrupt) {
    outcome.keptCorrupt = written.keptCorrupt;
  }
  if (!written) {
    outcome.error = written.error;
    return outcome;
  }
  outcome.ok = true;
  return outcome;
}

MacroListRead MacroStore::readList() const {
  return listRead(readDocument());
}

MacroListRead MacroStore::parseList(std::string_view text, const fs::path& listPath) {
  return listRead(shapeDocument(profiles::CJsonFile::ParseText(text), listPath));
}

// A wrong-shaped list keeps the status it was read with and has no entries, but its error is still
// passed on. A missing list gives no error.
MacroListRead MacroStore::listRead(ListDocument document) {
  MacroListRead result;
  result.entries = std::move(document.entries);
  result.status = document.status;
  if (document.status != profiles::ReadStatus::Ok &&
      document.status != profiles::ReadStatus::Missing) {
    result.error = document.error;
  } else if (document.wrongShape) {
    result.error = document.error;
  }
  return result;
}

// Re-reads the list on each call. An empty guid never matches, even against entries that have no
// identifier.
std::optional<std::size_t> MacroStore::indexOf(std::string_view guid) const {
  const std::vector<MacroEntry> entries = list();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!guid.empty() && entries[i].guid == guid) {
      return i;
    }
  }
  return std::nullopt;
}

// Blank identifiers and those containing '/', '\\', NUL or "..", or longer than kMaxIdLength, give
// nullopt, so a path never leaves folder_.
std::optional<fs::path> MacroStore::macroFilePath(std::string_view guid) const {
  if (!profiles::isSafeFileId(guid)) {
    return std::nullopt;
  }
  return folder_ / (std::string(guid) + std::string(kMacroFileExtension));
}

// The 50-macro limit is checked against the list read under the lock, so two writers cannot both
// pass it.
Outcome MacroStore::add() {
  const WriterLock lock(folder_);
  ListDocument document = readDocument();
  if (document.entries.size() >= kMaxMacros) {
    return refused("the device already has " + std::to_string(kMaxMacros) +
                   " macros, the most it can hold");
  }
  const std::string name = nextMacroName(document.entries);
  // The identifier must be free both as a file in the folder and among the list's identifiers.
  const std::string guid =
      profiles::makeUniqueId(folder_, kMacroFileExtension, [&document](const std::string& id) {
        return std::any_of(document.entries.begin(), document.entries.end(),
                           [&id](const MacroEntry& entry) { return entry.guid == id; });
      });
  Json::Value element(Json::objectValue);
  element["MacroName"] = name;
  element["Guid"] = guid;
  Json::Value& array = document.array();
  // Sizing the array to the parsed count first makes the appended element land at position
  // entries.size(). With 3 entries, the new macro is number 3.
  array.resize(static_cast<Json::ArrayIndex>(document.entries.size()));
  array.append(element);
  Outcome outcome = writeDocument(document);
  // entries still holds the old count, which is the new macro's position; it is set even when the
  // write failed.
  outcome.index = document.entries.size();
  outcome.name = name;
  return outcome;
}

// Checks run in this order: position, blank name, name clash, then the JSON element itself.
Outcome MacroStore::rename(std::size_t index, std::string_view newName) {
  const WriterLock lock(folder_);
  ListDocument document = readDocument();
  if (index >= document.entries.size()) {
    return refused("there is no such macro");
  }
  if (profiles::isBlankName(newName)) {
    return refused("the new name is blank");
  }
  if (nameTaken(document.entries, newName)) {
    return refused("a macro named \"" + std::string(newName) + "\" already exists");
  }
  Json::Value* element = json::elementAt(document.array(), index);
  if (element == nullptr) {
    return refused("there is no such macro");
  }
  json::set(*element, "MacroName", Json::Value(std::string(newName)));
  // The macro's file carries its name too (an exported file is imported under it): the list
  // and the file change together, as one journalled change. A file never saved has nothing
  // to change; an unreadable one is left as it is (it is kept aside at its next save).
  profiles::JournalPlan plan;
  plan.writeJson(listPath().filename().string(), document.root);
  // An unsafe identifier, a missing file or a non-object file leaves only the list in the plan.
  if (const auto path = macroFilePath(document.entries[index].guid)) {
    profiles::ReadResult read = jsonFile_.ReadChecked(*path);
    if (read.ok() && read.value.isObject()) {
      read.value["MacroName"] = std::string(newName);
      plan.writeJson(path->filename().string(), read.value);
    }
  }
  std::string error;
  // The journal writes into folder_, so the folder must exist first.
  if (!profiles::ensureFolder(folder_, &error)) {
    return refused(error);
  }
  const profiles::JournalResult done = profiles::runJournal(folder_, plan);
  if (!done) {
    // committed means the journal was recorded but not fully applied. readDocument's
    // completePendingJournal finishes it on the next operation, and the result here is still
    // reported as not ok.
    return refused(done.committed
                       ? done.error + "; the rename is finished when the folder is next loaded"
                       : done.error + "; the macro was not renamed");
  }
  Outcome outcome;
  outcome.ok = true;
  outcome.index = index;
  outcome.name = std::string(newName);
  return outcome;
}

// The expectedGuid check catches another program having changed the list between the caller's read
// and this locked re-read.
Outcome MacroStore::removeEntry(std::size_t index, std::string_view expectedGuid) {
  const WriterLock lock(folder_);
  ListDocument document = readDocument();
  if (index >= document.entries.size()) {
    return refused("there is no such macro");
  }
  if (document.entries[index].guid != expectedGuid) {
    return refused("the macro list changed meanwhile; nothing was deleted");
  }
  Json::Value& array = document.array();
  Json::Value removed;
  array.removeIndex(static_cast<Json::ArrayIndex>(index), &removed);
  Outcome outcome = writeDocument(document);
  outcome.index = index;
  // entries was not changed by removeIndex, so this is still the removed macro's name.
  outcome.name = document.entries[index].name;
  return outcome;
}

// Takes no WriterLock and writes nothing; the caller applies the returned root. On refusal, error
// is written without a null check, so callers must pass one.
std::optional<Json::Value> MacroStore::documentWithout(std::size_t index,
                                                       std::string_view expectedGuid,
                                                       std::string* error) const {
  ListDocument document = readDocument();
  if (index >= document.entries.size()) {
    *error = "there is no such macro";
    return std::nullopt;
  }
  if (document.entries[index].guid != expectedGuid) {
    *error = "the macro list changed meanwhile; nothing was deleted";
    return std::nullopt;
  }
  Json::Value removed;
  document.array().removeIndex(static_cast<Json::ArrayIndex>(index), &removed);
  return std::move(document.root);
}

// std::filesystem::remove with an error_code reports a missing file as false with no error, so a
// missing file counts as success.
bool MacroStore::deleteMacroFile(std::string_view guid, std::string* error) const {
  const auto path = macroFilePath(guid);
  if (!path) {
    return true;  // an unsafe identifier never named a file of ours
  }
  std::error_code ec;
  fs::remove(*path, ec);
  if (ec) {
    if (error != nullptr) {
      *error = "cannot delete " + path->string() + ": " + ec.message();
    }
    return false;
  }
  return true;
}

// The first read is unlocked. removeEntry re-reads under the lock and refuses if the identifier at
// index moved. The file is deleted only after the list no longer names it.
Outcome MacroStore::remove(std::size_t index) {
  const std::vector<MacroEntry> entries = list();
  if (index >= entries.size()) {
    return refused("there is no such macro");
  }
  Outcome outcome = removeEntry(index, entries[index].guid);
  if (outcome && !deleteMacroFile(entries[index].guid, &outcome.error)) {
    log::warning(outcome.error);
    outcome.error.clear();  // the list no longer names it; a stray file harms nothing
  }
  return outcome;
}

// Order matters: lock, limit check, source bytes, folder, name, identifier, the macro file, and
// then the list.
Outcome MacroStore::importMacro(const fs::path& source) {
  const WriterLock lock(folder_);
  ListDocument document = readDocument();
  if (document.entries.size() >= kMaxMacros) {
    return refused("the device already has " + std::to_string(kMaxMacros) +
                   " macros; nothing was imported");
  }
  std::string error;
  const auto bytes = readEventFileBytes(source, &error);
  if (!bytes) {
    return refused(error);
  }
  if (!profiles::ensureFolder(folder_, &error)) {
    return refused(error);
  }
  const std::string name = importedName(*bytes, document.entries);
  const std::string guid =
      profiles::makeUniqueId(folder_, kMacroFileExtension, [&document](const std::string& id) {
        return std::any_of(document.entries.begin(), document.entries.end(),
                           [&id](const MacroEntry& entry) { return entry.guid == id; });
      });
  // The file first: until the list names it, a half-done import leaves only a stray file.
  const fs::path file = *macroFilePath(guid);
  const profiles::WriteResult written = profiles::writeFileAtomically(file, *bytes);
  if (!written) {
    return refused(written.error);
  }
  Json::Value element(Json::objectValue);
  element["MacroName"] = name;
  element["Guid"] = guid;
  Json::Value& array = document.array();
  array.resize(static_cast<Json::ArrayIndex>(document.entries.size()));
  array.append(element);
  // If the list write fails, the freshly written file is removed again, leaving the folder as
  // before.
  Outcome outcome = writeDocument(document);
  if (!outcome) {
    std::error_code ec;
    fs::remove(file, ec);
  }
  outcome.index = document.entries.size();
  outcome.name = name;
  return outcome;
}

// Takes no lock; it only reads the list and the macro file.
Outcome MacroStore::exportMacro(std::size_t index, const fs::path& target) {
  const std::vector<MacroEntry> entries = list();
  if (index >= entries.size()) {
    return refused("there is no such macro");
  }
  if (target.empty()) {
    return refused("no file to export to");
  }
  const MacroEntry& entry = entries[index];
  std::string bytes;
  const auto path = macroFilePath(entry.guid);
  const profiles::ReadResult read = path ? jsonFile_.ReadChecked(*path) : profiles::ReadResult{};
  // Missing or Empty builds the document a save would write. Ok and ParseError both copy the
  // stored text byte for byte, so an unparseable file exports as it is. Any other status is
  // refused with the read error.
  switch (read.status) {
    case profiles::ReadStatus::Missing:
    case profiles::ReadStatus::Empty: {
      // Never saved: export what saving it would write.
      Json::Value document(Json::objectValue);
      document["MacroName"] = entry.name;
      document["Guid"] = entry.guid;
      document["Events"] = Json::Value(Json::arrayValue);
      document["Version"] = kMacroFileVersion;
      bytes = profiles::CJsonFile::ToStyledText(document);
      break;
    }
    case profiles::ReadStatus::Ok:
    case profiles::ReadStatus::ParseError:
      bytes = jsonFile_.ReadText(*path);  // unchanged, as stored
      break;
    default:
      return refused(read.error);
  }
  std::error_code ec;
  // Checked after the bytes are built but before anything is written to target.
  if (fs::is_directory(target, ec)) {
    return refused(target.string() + " is a folder");
  }
  const profiles::WriteResult written = profiles::writeFileAtomically(target, bytes);
  if (!written) {
    return refused(written.error);
  }
  Outcome outcome;
  outcome.ok = true;
  outcome.index = index;
  outcome.name = entry.name;
  return outcome;
}

// Returns nothing for an unknown position or an unsafe identifier; uses Read, not ReadChecked, so
// read failures are not reported.
std::vector<MacroEvent> MacroStore::loadEvents(std::size_t index) const {
  const std::vector<MacroEntry> entries = list();
  if (index >= entries.size()) {
    return {};
  }
  const auto path = macroFilePath(entries[index].guid);
  if (!path) {
    return {};
  }
  return eventsFromDocument(jsonFile_.Read(*path));
}

Outcome MacroStore::saveEvents(std::size_t index, const std::vector<MacroEvent>& events) {
  // The lock serialises this write with other writers; the list is only read, and the name and
  // identifier written come from it.
  const WriterLock lock(folder_);
  const std::vector<MacroEntry> entries = list();
  if (index >= entries.size()) {
    return refused("there is no such macro");
  }
  const MacroEntry& entry = entries[index];
  const auto path = macroFilePath(entry.guid);
  if (!path) {
    return refused("the macro's identifier \"" + entry.guid + "\" cannot name a file");
  }
  Json::Value document(Json::objectValue);
  document["MacroName"] = entry.name;
  document["Guid"] = entry.guid;
  // From here, list names this events array and hides the member function list().
  Json::Value& list = document["Events"] = Json::Value(Json::arrayValue);
  for (const MacroEvent& event : events) {
    MacroEvent normalised = event;
    // Each delay is rewritten as std::to_string of decimalValue, whatever text the caller passed.
    normalised.delay = std::to_string(decimalValue(event.delay));
    list.append(eventToJson(normalised));
  }
  document["Version"] = kMacroFileVersion;
  // Write reports keptCorrupt when an unreadable file was kept aside before being replaced.
  const profiles::WriteResult written = jsonFile_.Write(*path, document);
  Outcome outcome;
  outcome.ok = written.ok;
  outcome.error = written.error;
  outcome.keptCorrupt = written.keptCorrupt;
  outcome.index = index;
  outcome.name = entry.name;
  return outcome;
}

// Needs a list that read as Ok, so a missing list yields "no macro list". Blocks follow
// macroNumbers in order, and a repeated number yields a repeated block. An unsafe identifier
// contributes an empty sequence. A number past the end stops with an error before any image is
// built.
StoredMacroImage buildStoredMacroImage(const MacroStore& store,
                                       std::span<const std::size_t> macroNumbers,
                                       std::optional<std::size_t> capacity) {
  StoredMacroImage result;
  const MacroListRead list = store.readList();
  if (list.status != profiles::ReadStatus::Ok) {
    result.error = list.error.empty() ? "no macro list" : list.error;
    return result;
  }
  std::vector<MacroSequence> sequences;
  // A local reader is used because the store's jsonFile_ is private.
  const profiles::CJsonFile file;
  for (const std::size_t number : macroNumbers) {
    if (number >= list.entries.size()) {
      result.error = "there is no macro number " + std::to_string(number);
      return result;
    }
    const auto path = store.macroFilePath(list.entries[number].guid);
    sequences.push_back(path ? toRecords(eventsFromDocument(file.Read(*path))) : MacroSequence{});
  }
  result.image = buildMacroImage(sequences, capacity);
  result.ok = true;
  return result;
}

}  // namespace zr::macro

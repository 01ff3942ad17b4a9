#pragma once
// The macro store of one device kind: the list "macro.config" and one ".mac" file per macro,
// both in the user device folder.
//
//   "macro.config"  {"MacroInfo": [{"MacroName": name, "Guid": identifier}, ...]}
//                   the position in "MacroInfo" is the macro number key assignments use
//   <Guid>.mac      {"MacroName", "Guid", "Events": [event, ...], "Version": 64}
//
// Every operation re-reads the list from disk, changes it in memory and writes it back
// atomically, holding the folder's lock (FolderLock) from the read to the write; a change left
// half done by a killed program (a journal) is finished before the list is read. An unreadable list
// reads as empty and is never overwritten silently: the next write keeps it as
// "macro.config.corrupt-<time>" and says so (Outcome::keptCorrupt). A
// ".mac" file is only ever addressed through an identifier that is a safe file name.
//
// Names: a new macro is called "macro_<n>" with the smallest n >= 1 that no macro uses
// (compared without regard to case), an imported one keeps the name in its file when free; a new
// name must not be blank and must not equal any macro's name, the macro's own included, without
// regard to case. At most 50 macros.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/macro/macro_event.h"
#include "core/macro/macro_image.h"
#include "core/profiles/json_file.h"

namespace zr::macro {

namespace fs = std::filesystem;

inline constexpr std::size_t kMaxMacros = 50;
inline constexpr std::size_t kMaxRecordedEvents = 4000;
// The longest name the window's name field takes; longer names in imported files are not used.
inline constexpr std::size_t kMaxMacroNameLength = 64;
inline constexpr int kMacroFileVersion = 64;
inline constexpr std::string_view kMacroListFile = "macro.config";
// The headset's device model reads its macro names from this list instead (same layout).
inline constexpr std::string_view kHeadsetMacroListFile = "brimo_macro.config";
inline constexpr std::string_view kMacroFileExtension = ".mac";

struct MacroEntry {
  std::string name;  // "MacroName"
  std::string guid;  // "Guid"
};

// Result of a store operation. ok is false when the operation was refused or failed; error
// then says why in words fit for the user.
struct Outcome {
  bool ok = false;
  std::string error;
  std::optional<fs::path> keptCorrupt;  // an unreadable file was kept aside under this name
  std::size_t index = 0;                // the macro concerned
  std::string name;                     // its (new) name

  explicit operator bool() const { return ok; }
};

struct MacroListRead {
  std::vector<MacroEntry> entries;
  profiles::ReadStatus status = profiles::ReadStatus::Missing;
  std::string error;  // set when the list file exists but cannot be used
};

// Naming rules on their own, for callers that check before they ask the store (blank names:
// profiles::isBlankName).
std::string nextMacroName(std::span<const MacroEntry> entries);
// The name an imported macro file gets: its own "MacroName" when that is a name no macro has
// (not blank, at most kMaxMacroNameLength bytes), or else nextMacroName.
std::string importedName(std::string_view fileBytes, std::span<const MacroEntry> entries);
bool nameTaken(std::span<const MacroEntry> entries, std::string_view name);

class MacroStore {
 public:
  explicit MacroStore(fs::path folder, std::string listFile = std::string(kMacroListFile));

  const fs::path& folder() const { return folder_; }
  fs::path listPath() const { return folder_ / listFile_; }

  // The list as stored now. Entries whose "MacroInfo" element is not an object read as
  // nameless entries without an identifier, so positions stay the macro numbers.
  MacroListRead readList() const;
  // The same reading of a list given as text (what readList does with the file's bytes);
  // listPath only names the list in error texts.
  static MacroListRead parseList(std::string_view text, const fs::path& listPath = kMacroListFile);
  std::vector<MacroEntry> list() const { return readList().entries; }
  // The position of the macro with this identifier now (another program may have moved it).
  std::optional<std::size_t> indexOf(std::string_view guid) const;

  // ".mac" file of an identifier; nullopt for an identifier that is not a safe file name.
  std::optional<fs::path> macroFilePath(std::string_view guid) const;

  Outcome add();
  // Renames in the list and in the macro's ".mac" file, both in one journalled change.
  Outcome rename(std::size_t index, std::string_view newName);
  // Removes the entry and then its ".mac" file (no key assignment repair; see
  // macro_deletion.h for the deletion the pages use).
  Outcome remove(std::size_t index);
  // Adds a macro whose ".mac" file is a byte copy of source, named as importedName says. The source
  // must be a JSON object with an "Events" array. Refused (nothing written) when 50 macros exist.
  Outcome importMacro(const fs::path& source);
  // Copies the macro's ".mac" file to target unchanged; a macro never saved is exported as an
  // empty macro document.
  Outcome exportMacro(std::size_t index, const fs::path& target);

  // Events of a macro (empty for a missing or unreadable file; the file is left as it is).
  std::vector<MacroEvent> loadEvents(std::size_t index) const;
  // Writes the macro's ".mac" file: its current name and identifier, the events with every
  // "Delay" as decimal text (empty as "0"), and "Version" 64.
  Outcome saveEvents(std::size_t index, const std::vector<MacroEvent>& events);

  // Removes entry `index` from the list after checking that its identifier is still
  // expectedGuid; the ".mac" file stays (deleteMacroFile removes it).
  Outcome removeEntry(std::size_t index, std::string_view expectedGuid);
  // The list document without entry `index`, whose identifier must still be expectedGuid
  // (for a deletion carried out as a journalled change); nullopt with *error otherwise.
  std::optional<Json::Value> documentWithout(std::size_t index, std::string_view expectedGuid,
                                             std::string* error) const;
  // Deletes the ".mac" file of an identifier; a missing file is not an error.
  bool deleteMacroFile(std::string_view guid, std::string* error = nullptr) const;

 private:
  struct ListDocument;
  ListDocument readDocument() const;
  static ListDocument shapeDocument(profiles::ReadResult read, const fs::path& listPath);
  static MacroListRead listRead(ListDocument document);
  Outcome writeDocument(ListDocument& document) const;

  fs::path folder_;
  std::string listFile_;
  profiles::CJsonFile jsonFile_;
};

// The macro image of the listed macros, in the order given (the device models' macro list):
// each block holds the events of that macro's ".mac" file.
struct StoredMacroImage {
  bool ok = false;    // false: the list could not be read or a number is not in it
  std::string error;  // why
  MacroImage image;   // when ok; check image.status for the capacity rule
};
StoredMacroImage buildStoredMacroImage(const MacroStore& store,
                                       std::span<const std::size_t> macroNumbers,
                                       std::optional<std::size_t> capacity);

}  // namespace zr::macro

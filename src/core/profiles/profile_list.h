#pragma once
// ProfileList: the named profiles of one device kind, kept in "ProfileList.ini" (a JSON file)
// of the user device folder, with one "<identifier>.Json" profile file per entry.
//
// The list on disk is the truth. Every change takes the folder's lock (FolderLock), re-reads
// the list (a window and zrctl may both have changed it), applies the change to what it read
// and writes it back before the lock is released; the object's entries then show the new
// state. Operations on "the selected profile" act on the profile this object showed as
// selected, found again by its identifier (refused when it was deleted meanwhile). Changes to
// several files (a profile file and the list) go through one journal (journal.h), so a kill
// leaves either the old state or the new one.
//
//   Load()                 completes an interrupted change, removes stale temp files, and reads
//                          the list. A missing or empty list is rebuilt from the profile files
//                          present, or else created with one profile "profile1" made from the
//                          default profile. Whatever would be lost by the rewrite - an unreadable
//                          list, a list of the wrong shape, entries without a usable identifier
//                          or with the identifier of an earlier entry - is first kept as
//                          "ProfileList.ini.corrupt-<time>" and named in the result's notes.
//                          Profile files no entry names are adopted (appended to the list under
//                          their stored name).
//   Entries() / SelectedIndex() / CurrentUuid() / ProfilePathAt(i) / CurrentProfilePath()
//                          as of the last Load or change
//   Select(i)              makes entry i (as this object shows it) the selected one
//   Create()               "profile<n>" with the smallest free n (names compare without
//                          regard to case); refused at kMaxProfiles entries
//   Copy()                 "<name> copy" (then "<name> copy copy", ...) of the selected profile
//   Delete()               the selected profile; the last one cannot be deleted; the entry
//                          before it becomes selected (the first when the first was deleted)
//   Rename(name)           refused when blank or when another entry has the name. The name is
//                          written into the profile file as well; an unreadable profile file is
//                          kept aside and rebuilt from the default profile with the new name.
//                          When even that is impossible only the list is renamed, and the
//                          result says so (PartlyDone).
//   Import(file)           a profile document from elsewhere, named after the file
//                          ("game", "game(1)", "game(1)(2)", ...)
//   Export(file)           the selected profile's document, unchanged
//   Reset()                the selected profile back to the default profile (a headset keeps
//                          its custom equalisers)
// Create, Copy and Import leave the selection unchanged. Results carry a status and a reason
// for the user; nothing throws.
//
// profileNameInList(folder, uuid)  the name "ProfileList.ini" of that folder gives a profile
//                                  (for a profile file rebuilt from the defaults)
// listedProfilePaths(folder)       the profile files that list names, as stored now
// profileEntryState(folder, uuid)  whether that list still names the profile (a save checks it
//                                  under the folder lock, so a profile another program deleted
//                                  is never written again)

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "core/profiles/data_folders.h"
#include "core/profiles/journal.h"
#include "core/profiles/json_file.h"

namespace zr::profiles {

enum class ProfileStatus {
  Ok,
  LimitReached,  // kMaxProfiles entries already
  LastProfile,   // the only profile cannot be deleted
  NameBlank,
  NameTaken,
  NoSelection,
  BadIndex,
  BadImport,    // the chosen file is not a profile
  ReadFailed,   // a needed file could not be read
  WriteFailed,  // a file could not be written; nothing changed (or, when the reason says so,
                // the change is recorded and finished at the next load)
  NoDefault,    // the default profile is missing or unusable
  Changed,      // the profile concerned was deleted by another program meanwhile
  PartlyDone,   // the list changed but a profile file could not be (reason says which)
};

struct ProfileResult {
  ProfileStatus status = ProfileStatus::Ok;
  std::string reason;                   // for the user; empty on plain success
  int index = -1;                       // the entry the operation made or changed
  std::optional<fs::path> keptCorrupt;  // an unreadable file that was kept aside
  std::vector<std::string> notes;       // repairs made on the way (entries left out, ...)

  bool ok() const { return status == ProfileStatus::Ok; }
  explicit operator bool() const { return ok(); }
};

struct ProfileEntry {
  std::string name;
  std::string uuid;
  bool operator==(const ProfileEntry&) const = default;
};

// Names compare equal when they differ only in the case of ASCII letters.
bool sameProfileName(std::string_view a, std::string_view b);
// True when the name is empty or only white space.
bool isBlankName(std::string_view name);
// The "profilename" of the entry with that identifier in folder's "ProfileList.ini", if any.
std::optional<std::string> profileNameInList(const fs::path& folder, std::string_view uuid);
enum class EntryState {
  Listed,      // the list names the profile
  Gone,        // the list was read and no entry names it: deleted or replaced elsewhere
  NoList,      // no usable list (missing or unparseable); the next load rebuilds it
  Unreadable,  // the list could not be read (an I/O error)
};
EntryState profileEntryState(const fs::path& folder, std::string_view uuid);
// The profile files folder's "ProfileList.ini" names now (entries with usable identifiers).
std::vector<fs::path> listedProfilePaths(const fs::path& folder);

// What a read of "ProfileList.ini" yields before the folder is looked at: the usable entries
// in order (each with a safe, unique identifier and a name that is not blank), the stored
// selection (not yet checked against the entries), the notes on what was left out, whether
// the document is a list at all (usable), whether a rewrite is needed (dirty) and whether that
// rewrite would lose part of the file, so a copy must be kept first (keepCopy). Load() reads
// the file this way; tests and fuzzers give it parsed text.
struct ParsedProfileList {
  std::vector<ProfileEntry> entries;
  int selected = 0;
  bool usable = false;
  bool dirty = false;
  bool keepCopy = false;
  std::vector<std::string> notes;
};
ParsedProfileList parseProfileList(const ReadResult& read);

class ProfileList {
 public:
  static constexpr std::size_t kMaxProfiles = 50;
  static constexpr const char* kListFileName = "ProfileList.ini";

  ProfileList(DeviceKind kind, fs::path folder, fs::path defaultProfilePath);

  ProfileResult Load();

  const std::vector<ProfileEntry>& Entries() const { return entries_; }
  std::size_t Count() const { return entries_.size(); }
  int SelectedIndex() const { return selected_; }
  std::string CurrentUuid() const;
  fs::path ProfilePathAt(std::size_t index) const;
  fs::path CurrentProfilePath() const;
  fs::path ListPath() const { return folder_ / kListFileName; }
  const fs::path& Folder() const { return folder_; }
  DeviceKind Kind() const { return kind_; }

  ProfileResult Select(int index);
  ProfileResult Create();
  ProfileResult Copy();
  ProfileResult Delete();
  ProfileResult Rename(std::string_view name);
  ProfileResult Import(const fs::path& file);
  ProfileResult Export(const fs::path& file) const;
  ProfileResult Reset();

 private:
  bool NameExists(std::string_view name, int except = -1) const;
  bool UuidExists(const std::string& uuid) const;
  int IndexOf(const std::string& uuid) const;
  std::string NewUuid() const;
  // The default profile document with the given name and identifier, or nullopt.
  std::optional<Json::Value> DefaultDocument(const ProfileEntry& entry,
                                             ProfileResult* failure) const;
  Json::Value ListDocument(const std::vector<ProfileEntry>& entries, int selected) const;
  // Reads the list under the held lock (Load without the folder recovery).
  ProfileResult LoadLocked();
  // Lock held: completes interrupted changes and re-reads the list. The result's notes and
  // kept file are carried into the operation's result.
  ProfileResult Refresh();
  // Refresh, then finds the profile this object showed at `index` (the selection when -1).
  ProfileResult RefreshAndFind(int index, std::size_t* found);
  ProfileResult WriteList(const std::vector<ProfileEntry>& entries, int selected);
  // Runs plan plus the write of the list as entries/selected; on success the object shows it.
  ProfileResult Commit(JournalPlan plan, const std::vector<ProfileEntry>& entries, int selected,
                       bool listFirst);
  // Adds the profile file and its entry in one journalled change (the selection stays).
  ProfileResult AddProfile(const ProfileEntry& entry, const Json::Value& document);
  // Profile files that no entry names and that hold a profile document.
  std::vector<ProfileEntry> OrphanProfiles(const std::vector<ProfileEntry>& entries) const;

  DeviceKind kind_;
  fs::path folder_;
  fs::path defaultPath_;
  CJsonFile jsonFile_;
  Json::Value listDocument_{Json::objectValue};  // keeps keys this program does not use
  std::vector<ProfileEntry> entries_;
  int selected_ = -1;
};

}  // namespace zr::profiles

#pragma once
// ProfileList: the named profiles of one device kind, kept in "ProfileList.ini" (a JSON file)
// of the user device folder, with one "<identifier>.Json" profile file per entry.
//
// The object's entries and selection are the truth; every change is written to the list file
// atomically before it takes effect in memory (a failed write changes nothing). Order of steps:
// a new profile file is written before the list that names it; a deleted profile's file is
// removed only after the list without it is written.
//
//   Load()                 reads the list; a missing or empty list is rebuilt from the profile
//                          files present, or else created with one profile "profile1" made
//                          from the default profile; an unreadable list is kept as
//                          "ProfileList.ini.corrupt-<time>" and rebuilt the same way
//   Entries() / SelectedIndex() / CurrentUuid() / ProfilePathAt(i) / CurrentProfilePath()
//   Select(i)              makes entry i the selected one
//   Create()               "profile<n>" with the smallest free n (names compare without
//                          regard to case); refused at kMaxProfiles entries
//   Copy()                 "<name> copy" (then "<name> copy copy", ...) of the selected profile
//   Delete()               the selected profile; the last one cannot be deleted; the entry
//                          before it becomes selected (the first when the first was deleted)
//   Rename(name)           refused when blank or when another entry has the name
//   Import(file)           a profile document from elsewhere, named after the file
//                          ("game", "game(1)", "game(1)(2)", ...)
//   Export(file)           the selected profile's document, unchanged
//   Reset()                the selected profile back to the default profile (a headset keeps
//                          its custom equalisers)
// Create, Copy and Import leave the selection unchanged. Results carry a status and a reason
// for the user; nothing throws.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "core/profiles/data_folders.h"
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
  WriteFailed,  // a file could not be written; nothing changed
  NoDefault,    // the default profile is missing or unusable
};

struct ProfileResult {
  ProfileStatus status = ProfileStatus::Ok;
  std::string reason;                   // for the user; empty on plain success
  int index = -1;                       // the entry the operation made or changed
  std::optional<fs::path> keptCorrupt;  // an unreadable file that was kept aside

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
  std::string NewUuid() const;
  // The default profile document with the given name and identifier, or nullopt.
  std::optional<Json::Value> DefaultDocument(const ProfileEntry& entry,
                                             ProfileResult* failure) const;
  ProfileResult WriteList(const std::vector<ProfileEntry>& entries, int selected);
  ProfileResult WriteProfile(const ProfileEntry& entry, const Json::Value& document) const;
  // Writes the profile file and appends the entry to the list (the selection stays); the file
  // is removed again when the list cannot be written. The result's index is the new entry's.
  ProfileResult AddProfile(const ProfileEntry& entry, const Json::Value& document);
  std::vector<ProfileEntry> ScanProfileFiles() const;

  DeviceKind kind_;
  fs::path folder_;
  fs::path defaultPath_;
  CJsonFile jsonFile_;
  Json::Value listDocument_{Json::objectValue};  // keeps keys this program does not use
  std::vector<ProfileEntry> entries_;
  int selected_ = -1;
};

}  // namespace zr::profiles

#include "core/profiles/profile_list.h"

#include <algorithm>
#include <cctype>

#include "core/profiles/json_access.h"
#include "core/util/log.h"

namespace zr::profiles {

namespace {

constexpr const char* kProfileExtension = ".Json";

char foldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

ProfileResult fail(ProfileStatus status, std::string reason) {
  ProfileResult result;
  result.status = status;
  result.reason = std::move(reason);
  return result;
}

ProfileResult success(int index) {
  ProfileResult result;
  result.index = index;
  return result;
}

}  // namespace

bool sameProfileName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return foldAscii(x) == foldAscii(y);
         });
}

bool isBlankName(std::string_view name) {
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

ProfileList::ProfileList(DeviceKind kind, fs::path folder, fs::path defaultProfilePath)
    : kind_(kind), folder_(std::move(folder)), defaultPath_(std::move(defaultProfilePath)) {}

std::string ProfileList::CurrentUuid() const {
  if (selected_ < 0 || static_cast<std::size_t>(selected_) >= entries_.size()) {
    return {};
  }
  return entries_[static_cast<std::size_t>(selected_)].uuid;
}

fs::path ProfileList::ProfilePathAt(std::size_t index) const {
  if (index >= entries_.size()) {
    return {};
  }
  return folder_ / (entries_[index].uuid + kProfileExtension);
}

fs::path ProfileList::CurrentProfilePath() const {
  return selected_ < 0 ? fs::path() : ProfilePathAt(static_cast<std::size_t>(selected_));
}

bool ProfileList::NameExists(std::string_view name, int except) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (static_cast<int>(i) != except && sameProfileName(entries_[i].name, name)) {
      return true;
    }
  }
  return false;
}

bool ProfileList::UuidExists(const std::string& uuid) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const ProfileEntry& e) { return e.uuid == uuid; });
}

std::string ProfileList::NewUuid() const {
  return makeUniqueId(folder_, kProfileExtension,
                      [this](const std::string& id) { return UuidExists(id); });
}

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

ProfileResult ProfileList::WriteList(const std::vector<ProfileEntry>& entries, int selected) {
  Json::Value document = listDocument_;
  if (!document.isObject()) {
    document = Json::Value(Json::objectValue);
  }
  Json::Value list(Json::arrayValue);
  for (const auto& entry : entries) {
    Json::Value item(Json::objectValue);
    item["profilename"] = entry.name;
    item["profileUUID"] = entry.uuid;
    item["profileislink"] = 0;
    item["profilelinkmame"] = "";
    list.append(std::move(item));
  }
  document["profilelist"] = std::move(list);
  document["profileselect"] = selected;
  WriteResult written = jsonFile_.Write(ListPath(), document);
  if (!written) {
    return fail(ProfileStatus::WriteFailed, written.error);
  }
  listDocument_ = std::move(document);
  entries_ = entries;
  selected_ = selected;
  ProfileResult result;
  result.keptCorrupt = std::move(written.keptCorrupt);
  return result;
}

ProfileResult ProfileList::WriteProfile(const ProfileEntry& entry,
                                        const Json::Value& document) const {
  WriteResult written = jsonFile_.Write(folder_ / (entry.uuid + kProfileExtension), document);
  if (!written) {
    return fail(ProfileStatus::WriteFailed, written.error);
  }
  ProfileResult result;
  result.keptCorrupt = std::move(written.keptCorrupt);
  return result;
}

std::vector<ProfileEntry> ProfileList::ScanProfileFiles() const {
  std::vector<ProfileEntry> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    const std::string stem = path.stem().string();
    if (path.extension() != kProfileExtension || stem.empty() || stem[0] == '.' ||
        !isSafeFileId(stem) || !it->is_regular_file(ec)) {
      continue;
    }
    const Json::Value document = jsonFile_.Read(path);
    std::string name = json::stringOr(document, "profilename");
    found.push_back({isBlankName(name) ? stem : name, stem});
  }
  // Identifiers are creation times, so this is the order the profiles were made in.
  std::sort(found.begin(), found.end(),
            [](const ProfileEntry& a, const ProfileEntry& b) { return a.uuid < b.uuid; });
  return found;
}

ProfileResult ProfileList::AddProfile(const ProfileEntry& entry, const Json::Value& document) {
  if (ProfileResult written = WriteProfile(entry, document); !written) {
    return written;
  }
  auto entries = entries_;
  entries.push_back(entry);
  ProfileResult result = WriteList(entries, selected_);
  if (!result) {
    std::error_code ec;
    fs::remove(folder_ / (entry.uuid + kProfileExtension), ec);
    return result;
  }
  result.index = static_cast<int>(entries_.size() - 1);
  return result;
}

ProfileResult ProfileList::Load() {
  entries_.clear();
  selected_ = -1;
  listDocument_ = Json::Value(Json::objectValue);

  std::string error;
  if (!ensureFolder(folder_, &error)) {
    return fail(ProfileStatus::WriteFailed, error);
  }
  const ReadResult read = jsonFile_.ReadChecked(ListPath());
  if (read.status == ReadStatus::NotRegular) {
    return fail(ProfileStatus::ReadFailed, ListPath().string() + " is not a regular file");
  }

  std::vector<ProfileEntry> entries;
  int selected = 0;
  bool dirty = false;
  std::optional<fs::path> keptList;
  if (read.ok() && read.value.isObject()) {
    listDocument_ = read.value;
    const Json::Value* list = json::find(read.value, "profilelist");
    for (std::size_t i = 0; i < json::arraySize(list); ++i) {
      const Json::Value* item = json::at(list, i);
      const std::string uuid = json::stringOr(item, "profileUUID");
      const bool duplicate = std::any_of(entries.begin(), entries.end(),
                                         [&](const ProfileEntry& e) { return e.uuid == uuid; });
      if (!isSafeFileId(uuid) || duplicate) {
        // Left out here; the file itself is rewritten only by the next change.
        log::warning("ProfileList.ini: entry " + std::to_string(i) +
                     " has no usable identifier and is left out");
        continue;
      }
      std::string name = json::stringOr(item, "profilename");
      entries.push_back({name.empty() ? uuid : std::move(name), uuid});
    }
    selected = static_cast<int>(json::intOr(read.value, "profileselect"));
  } else if (read.ok()) {
    // Valid JSON but not a list: keep it rather than replace it.
    auto kept = keepCorruptFile(ListPath(), &error);
    if (!kept) {
      return fail(ProfileStatus::WriteFailed,
                  "cannot keep " + ListPath().string() + " aside: " + error);
    }
    keptList = std::move(kept);
  } else if (read.status != ReadStatus::Missing && read.status != ReadStatus::Empty) {
    dirty = true;  // unreadable: rebuilt below and kept aside on writing
  }

  ProfileResult result;
  result.keptCorrupt = keptList;
  if (entries.empty()) {
    entries = ScanProfileFiles();
    dirty = true;
    if (!entries.empty()) {
      // Returned in the result; the front end says it once.
      result.reason = "profile list rebuilt from " + std::to_string(entries.size()) +
                      " profile files in " + folder_.string();
    }
  }
  if (entries.empty()) {
    // First start: one profile made from the default profile.
    ProfileEntry first{"profile1", makeUniqueId(folder_, kProfileExtension)};
    ProfileResult failure;
    auto document = DefaultDocument(first, &failure);
    if (!document) {
      return failure;
    }
    ProfileResult written = WriteProfile(first, *document);
    if (!written) {
      return written;
    }
    entries.push_back(first);
    selected = 0;
  }
  if (selected < 0 || static_cast<std::size_t>(selected) >= entries.size()) {
    selected = 0;
  }
  if (dirty) {
    ProfileResult written = WriteList(entries, selected);
    if (!written) {
      return written;
    }
    if (written.keptCorrupt) {
      result.keptCorrupt = std::move(written.keptCorrupt);
    }
  } else {
    entries_ = std::move(entries);
    selected_ = selected;
  }
  result.index = selected_;
  return result;
}

ProfileResult ProfileList::Select(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
    return fail(ProfileStatus::BadIndex, "there is no profile " + std::to_string(index + 1));
  }
  ProfileResult result = WriteList(entries_, index);
  result.index = index;
  return result;
}

ProfileResult ProfileList::Create() {
  if (entries_.size() >= kMaxProfiles) {
    return fail(ProfileStatus::LimitReached,
                "there are already " + std::to_string(kMaxProfiles) + " profiles");
  }
  std::string name;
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
    return failure;
  }
  return AddProfile(entry, *document);
}

ProfileResult ProfileList::Copy() {
  if (selected_ < 0) {
    return fail(ProfileStatus::NoSelection, "no profile is selected");
  }
  const ProfileEntry& source = entries_[static_cast<std::size_t>(selected_)];
  std::string name = source.name + " copy";
  while (NameExists(name)) {
    name += " copy";
  }
  const ProfileEntry entry{name, NewUuid()};
  const ReadResult read = jsonFile_.ReadChecked(CurrentProfilePath());
  Json::Value document;
  if (read.ok() && read.value.isObject()) {
    document = read.value;
    document["profilename"] = entry.name;
    document["profileUUID"] = entry.uuid;
  } else if (read.status == ReadStatus::Missing || read.status == ReadStatus::Empty) {
    ProfileResult failure;
    auto fallback = DefaultDocument(entry, &failure);
    if (!fallback) {
      return failure;
    }
    document = std::move(*fallback);
  } else {
    return fail(ProfileStatus::ReadFailed,
                "the profile \"" + source.name + "\" cannot be read: " + read.error);
  }
  return AddProfile(entry, document);
}

ProfileResult ProfileList::Delete() {
  if (selected_ < 0) {
    return fail(ProfileStatus::NoSelection, "no profile is selected");
  }
  if (entries_.size() < 2) {
    return fail(ProfileStatus::LastProfile, "the last profile cannot be deleted");
  }
  const std::size_t removed = static_cast<std::size_t>(selected_);
  const fs::path removedPath = ProfilePathAt(removed);
  auto entries = entries_;
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(removed));
  const int selection = removed == 0 ? 0 : static_cast<int>(removed) - 1;
  ProfileResult result = WriteList(entries, selection);
  if (!result) {
    return result;
  }
  std::error_code ec;
  fs::remove(removedPath, ec);
  if (ec) {
    result.reason =
        "the profile file " + removedPath.string() + " could not be removed: " + ec.message();
    log::warning(result.reason);
  }
  result.index = selection;
  return result;
}

ProfileResult ProfileList::Rename(std::string_view name) {
  if (isBlankName(name)) {
    return fail(ProfileStatus::NameBlank, "the name is blank");
  }
  if (selected_ < 0) {
    return fail(ProfileStatus::NoSelection, "no profile is selected");
  }
  if (NameExists(name, selected_)) {
    return fail(ProfileStatus::NameTaken,
                "another profile is already called \"" + std::string(name) + "\"");
  }
  auto entries = entries_;
  entries[static_cast<std::size_t>(selected_)].name = std::string(name);
  ProfileResult result = WriteList(entries, selected_);
  if (!result) {
    return result;
  }
  result.index = selected_;
  // The name is stored in the profile file too; an unreadable file is left as it is.
  const fs::path path = CurrentProfilePath();
  const ReadResult read = jsonFile_.ReadChecked(path);
  if (read.ok() && read.value.isObject()) {
    Json::Value document = read.value;
    document["profilename"] = std::string(name);
    if (WriteResult written = jsonFile_.Write(path, document); !written) {
      result.reason = "the list was renamed but the profile file was not: " + written.error;
    }
  }
  return result;
}

ProfileResult ProfileList::Import(const fs::path& file) {
  const ReadResult read = jsonFile_.ReadChecked(file);
  if (!read.ok()) {
    return fail(ProfileStatus::BadImport,
                file.string() + " cannot be imported: " +
                    (read.status == ReadStatus::Missing ? "no such file" : read.error));
  }
  const Json::Value& document = read.value;
  if (!document.isObject()) {
    return fail(ProfileStatus::BadImport, file.string() + " is not a profile (no JSON object)");
  }
  if (!json::isObject(json::at(json::find(document, "Device"), 0))) {
    return fail(ProfileStatus::BadImport,
                file.string() + " is not a profile (no \"Device\" settings)");
  }
  if (!json::asString(json::find(document, "profilename")) ||
      !json::asString(json::find(document, "profileUUID"))) {
    return fail(ProfileStatus::BadImport,
                file.string() + " is not a profile (no \"profilename\" or \"profileUUID\")");
  }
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
  for (int counter = 1; NameExists(name); ++counter) {
    name += "(" + std::to_string(counter) + ")";
  }
  const ProfileEntry entry{name, NewUuid()};
  Json::Value imported = document;
  imported["profilename"] = entry.name;
  imported["profileUUID"] = entry.uuid;
  return AddProfile(entry, imported);
}

ProfileResult ProfileList::Export(const fs::path& file) const {
  if (selected_ < 0) {
    return fail(ProfileStatus::NoSelection, "no profile is selected");
  }
  const ProfileEntry& entry = entries_[static_cast<std::size_t>(selected_)];
  const ReadResult read = jsonFile_.ReadChecked(CurrentProfilePath());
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
                "the profile \"" + entry.name + "\" cannot be read: " + read.error);
  }
  WriteResult written = jsonFile_.Write(file, document);
  if (!written) {
    return fail(ProfileStatus::WriteFailed, written.error);
  }
  ProfileResult result = success(selected_);
  result.keptCorrupt = std::move(written.keptCorrupt);
  return result;
}

ProfileResult ProfileList::Reset() {
  if (selected_ < 0) {
    return fail(ProfileStatus::NoSelection, "no profile is selected");
  }
  const ProfileEntry& entry = entries_[static_cast<std::size_t>(selected_)];
  ProfileResult failure;
  auto document = DefaultDocument(entry, &failure);
  if (!document) {
    return failure;
  }
  if (kind_ == DeviceKind::Headset) {
    // The user's own equaliser presets survive a reset.
    const Json::Value current = jsonFile_.Read(CurrentProfilePath());
    const Json::Value* section = json::at(json::find(current, "Device"), 0);
    Json::Value* target = json::elementAt(json::arrayAt(*document, "Device"), 0);
    for (const char* key : {"CustomEQNameInfo", "CustomEQHzValueInfo"}) {
      if (const Json::Value* kept = json::find(section, key); kept != nullptr && target) {
        json::set(*target, key, *kept);
      }
    }
  }
  ProfileResult result = WriteProfile(entry, *document);
  result.index = selected_;
  return result;
}

}  // namespace zr::profiles

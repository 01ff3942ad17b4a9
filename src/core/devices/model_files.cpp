/*
 * Resolves the files a device model works with: the kind's data folder, a profile JSON chosen by
 * the model's own identifier or else by the current entry of the kind's profile list, and an
 * optional light configuration file. It also counts the macros in a folder's macro store. Each
 * failure returns nullopt and, when a pointer is given, a message in *error.
 */
#include "core/devices/model_files.h"

#include "core/profiles/data_folders.h"
#include "core/profiles/profile_list.h"

namespace zr::devices {

std::optional<ModelPaths> resolveModelPaths(const CTarvixUSBDevice& model, std::string* error) {
  const std::optional<DeviceKind> kind = model.kind();
  ModelPaths paths;
  paths.folder = model.userDataFolder();
  if (!kind || paths.folder.empty()) {
    if (error != nullptr) {
      *error = "no data folder for the device kind \"" + model.kindName() + "\"";
    }
    return std::nullopt;
  }
  paths.defaults = model.defaultDataFile();
  paths.profileId = model.profileId();
  // Only an empty identifier consults the list. A failed load is tolerated while the list still
  // holds entries, and its current one is then used.
  if (paths.profileId.empty()) {
    profiles::ProfileList list(*kind, paths.folder,
                               profiles::defaultProfilePath(*kind).value_or(paths.defaults));
    const profiles::ProfileResult loaded = list.Load();
    if (!loaded && list.Count() == 0) {
      if (error != nullptr) {
        *error = "the profile list could not be read: " + loaded.reason;
      }
      return std::nullopt;
    }
    paths.profileId = list.CurrentUuid();
  }
  // The identifier becomes part of a file name, so it must pass isSafeFileId whichever way it was
  // obtained.
  if (!profiles::isSafeFileId(paths.profileId)) {
    if (error != nullptr) {
      *error = "no usable profile is selected";
    }
    return std::nullopt;
  }
  paths.profile = paths.folder / (paths.profileId + ".Json");
  const std::string lightName = model.lightControlName();
  // A light name that fails the check only leaves lightConfig empty; the resolve still succeeds.
  if (profiles::isSafeFileId(lightName)) {
    paths.lightConfig = paths.folder / (lightName + ".config");
  }
  return paths;
}

std::optional<std::size_t> macroCount(const std::filesystem::path& folder, std::string* error) {
  const macro::MacroStore store(folder);
  const macro::MacroListRead list = store.readList();
  if (!list.error.empty()) {
    if (error != nullptr) {
      *error = list.error;
    }
    return std::nullopt;
  }
  return list.entries.size();
}

}  // namespace zr::devices

/*
 * Deletes a macro and repairs every key assignment that refers to it by position.
 * repairKeysForDeletedMacro fixes one key list. planMacroDeletion reads each profile and builds
 * the repaired documents in memory without writing anything. applyMacroDeletion takes the folder
 * lock, finishes any pending journal and plans again from the files as they are now. It then
 * checks that the macro identity and the consent still hold before it journals the new list, the
 * repaired profiles and the macro file's removal. deleteMacroWithRepair loads the profile list,
 * plans, stops for consent, applies and reports with profile names.
 */
#include "core/macro/macro_deletion.h"

#include <algorithm>
#include <map>

#include "core/profiles/data_folders.h"
#include "core/profiles/folder_lock.h"
#include "core/profiles/journal.h"
#include "core/profiles/json_access.h"
#include "core/profiles/profile_data.h"
#include "core/profiles/profile_list.h"
#include "core/util/log.h"

namespace zr::macro {

namespace json = profiles::json;

// Example for deleted = 2: a key playing macro 2 gets its default back, a key playing 5 now plays
// 4, and a key playing 1 stays as it is. The positions of the changed keys are recorded so the
// caller can report them.
KeyListRepair repairKeysForDeletedMacro(profiles::KeyList& keys, std::size_t deleted) {
  KeyListRepair repair;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    profiles::KeyAssignmentRecord& key = keys[i];
    if (!key.playsMacro()) {
      continue;
    }
    if (key.macroNumber() == deleted) {
      key.restoreDefault();
      repair.reset.push_back(i);
    } else if (key.macroNumber() > deleted) {
      // macroNumber() is greater than deleted here, so the subtraction never goes below zero.
      key.setMacroNumber(static_cast<std::uint8_t>(key.macroNumber() - 1));
      repair.renumbered.push_back(i);
    }
  }
  return repair;
}

MacroDeletionPlan planMacroDeletion(const MacroStore& store, std::size_t index,
                                    std::span<const fs::path> profilePaths,
                                    const fs::path& currentProfile, std::size_t deviceIndex) {
  MacroDeletionPlan plan;
  plan.index = index;
  plan.profilePaths.assign(profilePaths.begin(), profilePaths.end());
  plan.currentProfile = currentProfile;
  plan.deviceIndex = deviceIndex;
  const MacroListRead list = store.readList();
  // plan.ok stays false, so applyMacroDeletion refuses this plan.
  if (index >= list.entries.size()) {
    plan.error = "there is no such macro";
    return plan;
  }
  plan.macro = list.entries[index];
  const profiles::CJsonFile file;
  for (const fs::path& path : profilePaths) {
    // A missing file is skipped silently. An unreadable one is named in skipped and left
    // untouched, and it does not stop the plan.
    profiles::ReadResult read = file.ReadChecked(path);
    if (read.status == profiles::ReadStatus::Missing) {
      continue;  // made from the default profile when first loaded: nothing to repair
    }
    if (!read.ok()) {
      plan.skipped.push_back(path.string() + ": " + read.error);
      continue;
    }
    // A profile with no object at "Device"[deviceIndex] has no keys to repair and gets no entry.
    const Json::Value* section = json::at(json::find(read.value, "Device"), deviceIndex);
    if (!json::isObject(section)) {
      continue;
    }
    ProfileRepair repair;
    repair.keys = profiles::readKeyList(*section);
    repair.repair = repairKeysForDeletedMacro(repair.keys, index);
    if (!repair.repair.changed()) {
      continue;
    }
    repair.path = path;
    // An empty currentProfile marks no profile as current.
    repair.current = !currentProfile.empty() && path == currentProfile;
    // Only keys that lose the macro need consent; renumbered keys keep playing the same macro
    // under its new number.
    if (repair.current && !repair.repair.reset.empty()) {
      plan.currentUsesMacro = true;
    }
    repair.document = std::move(read.value);
    // The keys are written into the moved document's own Device element; if that element cannot be
    // reached, the profile is dropped from the repairs.
    Json::Value* target = json::elementAt(json::arrayAt(repair.document, "Device"), deviceIndex);
    if (target == nullptr) {
      continue;
    }
    profiles::writeKeyList(*target, repair.keys);
    plan.repairs.push_back(std::move(repair));
  }
  // The plan is ok even when some profiles were skipped.
  plan.ok = true;
  return plan;
}

MacroDeletionResult applyMacroDeletion(MacroStore& store, const MacroDeletionPlan& plan) {
  MacroDeletionResult result;
  if (!plan.ok) {
    result.error = plan.error;
    return result;
  }
  const fs::path& folder = store.folder();
  std::string error;
  if (!profiles::ensureFolder(folder, &error)) {
    result.error = error;
    return result;
  }
  // The lock lives until the function returns, so replanning and the journal run under it.
  profiles::FolderLock lock(folder);
  // A half-done earlier change is finished first, so that replanning reads settled files.
  if (const auto pending = profiles::completePendingJournal(folder); !pending) {
    result.error = "an earlier change could not be finished: " + pending.error;
    return result;
  }

  // Plan again from the files as they are now, with every profile the list names now.
  std::vector<fs::path> paths = plan.profilePaths;
  // Profiles added to the list since planning are repaired too.
  for (const fs::path& listed : profiles::listedProfilePaths(folder)) {
    if (std::find(paths.begin(), paths.end(), listed) == paths.end()) {
      paths.push_back(listed);
    }
  }
  MacroDeletionPlan fresh =
      planMacroDeletion(store, plan.index, paths, plan.currentProfile, plan.deviceIndex);
  // If another macro now sits at the index, deleting by position would remove the wrong one.
  if (!fresh.ok || fresh.macro.guid != plan.macro.guid) {
    result.error = "the macro list changed meanwhile; nothing was deleted";
    return result;
  }
  // Consent given for the old plan does not cover a current profile that only now plays the macro.
  if (fresh.currentUsesMacro && !plan.currentUsesMacro) {
    result.error = "the selected profile now plays the macro; nothing was deleted";
    return result;
  }
  for (const std::string& skipped : fresh.skipped) {
    log::warning("macro deletion: profile left unrepaired, it cannot be read: " + skipped);
  }

  std::optional<Json::Value> list = store.documentWithout(plan.index, plan.macro.guid, &error);
  if (!list) {
    result.error = error;
    return result;
  }
  profiles::JournalPlan journal;
  for (const ProfileRepair& repair : fresh.repairs) {
    // Journal entries are file names relative to the folder, so a profile outside it would refuse
    // the whole deletion before anything is written.
    if (repair.path.parent_path() != folder) {
      result.error = repair.path.string() + " is not in the device folder; nothing was deleted";
      return result;
    }
    journal.writeJson(repair.path.filename().string(), repair.document);
  }
  journal.writeJson(store.listPath().filename().string(), *list);
  if (const auto file = store.macroFilePath(plan.macro.guid)) {
    journal.remove(file->filename().string());
  }
  const profiles::JournalResult done = profiles::runJournal(folder, journal);
  // The repairs are handed back also on failure, so the report can name them.
  result.repairs = std::move(fresh.repairs);
  if (!done) {
    result.pending = done.committed;
    // When the journal was committed, the change is finished later and the error stands alone;
    // otherwise nothing happened.
    result.error = done.committed ? done.error : done.error + "; nothing was deleted";
    return result;
  }
  result.ok = true;
  return result;
}

// True only after a real deletion in which a repaired profile was the selected one.
bool MacroDeletionReport::currentProfileChanged() const {
  return deleted() && std::any_of(repaired.begin(), repaired.end(),
                                  [](const RepairedProfile& profile) { return profile.current; });
}

MacroDeletionReport deleteMacroWithRepair(MacroStore& store, const MacroDeletionRequest& request) {
  MacroDeletionReport report;
  profiles::ProfileList profileList(
      request.kind, store.folder(),
      profiles::defaultProfilePath(request.kind).value_or(fs::path()));
  const profiles::ProfileResult loaded = profileList.Load();
  report.listNotes = loaded.notes;
  report.keptCorrupt = loaded.keptCorrupt;
  if (!loaded) {
    report.error = "cannot read the profile list (" + loaded.reason + "); nothing was deleted";
    return report;
  }
  std::vector<fs::path> paths;
  std::map<fs::path, std::string> names;
  for (std::size_t i = 0; i < profileList.Count(); ++i) {
    paths.push_back(profileList.ProfilePathAt(i));
    names[paths.back()] = profileList.Entries()[i].name;
  }
  const fs::path current = profileList.CurrentProfilePath();
  // A current profile missing from the list gives an empty name here.
  report.currentProfileName = names[current];
  const MacroDeletionPlan plan = planMacroDeletion(store, request.index, paths, current);
  report.macro = plan.macro;
  if (!plan.ok) {
    report.error = plan.error;
    return report;
  }
  // The identity check comes before consent, so a changed list is never put to the user.
  if (!request.expectedGuid.empty() && plan.macro.guid != request.expectedGuid) {
    report.error = "the macro list changed meanwhile; nothing was deleted";
    return report;
  }
  report.skipped = plan.skipped;
  // The report already holds the macro and the profile name, which the caller needs to ask the
  // user; nothing is written.
  if (plan.currentUsesMacro && !request.currentUseConfirmed) {
    report.status = MacroDeletionStatus::NeedsConsent;
    return report;
  }
  MacroDeletionResult result = applyMacroDeletion(store, plan);
  if (result.keptCorrupt) {
    report.keptCorrupt = result.keptCorrupt;
  }
  for (ProfileRepair& repair : result.repairs) {
    const auto name = names.find(repair.path);
    // Profiles added by replanning may be missing from names, so their file stem stands in for the
    // name.
    report.repaired.push_back(
        RepairedProfile{name != names.end() ? name->second : repair.path.stem().string(),
                        repair.path, std::move(repair.repair), repair.current});
  }
  // repaired is filled before this check, so a pending or failed deletion still reports its
  // profiles.
  if (!result) {
    report.error = result.error;
    report.pending = result.pending;
    return report;
  }
  report.status = MacroDeletionStatus::Deleted;
  return report;
}

}  // namespace zr::macro

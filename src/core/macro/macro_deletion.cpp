#include "core/macro/macro_deletion.h"

#include "core/profiles/json_access.h"
#include "core/profiles/profile_data.h"
#include "core/util/log.h"

namespace zr::macro {

namespace json = profiles::json;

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
  const MacroListRead list = store.readList();
  if (index >= list.entries.size()) {
    plan.error = "there is no such macro";
    return plan;
  }
  plan.macro = list.entries[index];
  const profiles::CJsonFile file;
  for (const fs::path& path : profilePaths) {
    profiles::ReadResult read = file.ReadChecked(path);
    if (read.status == profiles::ReadStatus::Missing) {
      continue;  // made from the default profile when first loaded: nothing to repair
    }
    if (!read.ok()) {
      plan.skipped.push_back(path.string() + ": " + read.error);
      continue;
    }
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
    repair.current = !currentProfile.empty() && path == currentProfile;
    if (repair.current && !repair.repair.reset.empty()) {
      plan.currentUsesMacro = true;
    }
    repair.document = std::move(read.value);
    Json::Value* target = json::elementAt(json::arrayAt(repair.document, "Device"), deviceIndex);
    if (target == nullptr) {
      continue;
    }
    profiles::writeKeyList(*target, repair.keys);
    plan.repairs.push_back(std::move(repair));
  }
  plan.ok = true;
  return plan;
}

MacroDeletionResult applyMacroDeletion(MacroStore& store, const MacroDeletionPlan& plan) {
  MacroDeletionResult result;
  if (!plan.ok) {
    result.error = plan.error;
    return result;
  }
  // 1. The list: from now on the macro numbers of the repaired profiles are the right ones.
  Outcome removed = store.removeEntry(plan.index, plan.macro.guid);
  result.keptCorrupt = removed.keptCorrupt;
  if (!removed) {
    result.error = removed.error;
    return result;
  }
  result.ok = true;
  // 2. The profiles.
  const profiles::CJsonFile file;
  for (const ProfileRepair& repair : plan.repairs) {
    const profiles::WriteResult written = file.Write(repair.path, repair.document);
    if (!written) {
      result.failedProfiles.push_back(repair.path);
      log::warning("macro deletion: " + written.error);
      if (result.error.empty()) {
        result.error = "could not repair the key assignments of " + repair.path.string() + ": " +
                       written.error;
      }
    }
  }
  // 3. The macro's own file, which nothing refers to any more.
  std::string error;
  if (!store.deleteMacroFile(plan.macro.guid, &error)) {
    log::warning(error);
  }
  return result;
}

}  // namespace zr::macro

#pragma once
// Deleting a macro together with the repair of every key assignment that refers to it.
//
// Macro numbers are positions in the macro list, so deleting macro d changes every profile of
// the device kind: a key that plays macro d gets its default function back, a key that plays
// a later macro has its number lowered by one. The deletion is planned first, entirely in
// memory (the page asks the user when the current profile uses the macro). Applying it takes
// the folder's lock, plans again from the files as they are then (another program may have
// changed them; the profiles the profile list names now are included), and carries out the
// new list, every repaired profile and the removal of the macro's file as one journalled
// change: a kill or a full disk at any point leaves all of it done or none of it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <json/value.h>

#include "core/macro/macro_store.h"
#include "core/profiles/records.h"
#include "core/util/device_kind.h"

namespace zr::macro {

struct KeyListRepair {
  std::vector<std::size_t> reset;       // positions given their default function back
  std::vector<std::size_t> renumbered;  // positions whose macro number went down by one
  bool changed() const { return !reset.empty() || !renumbered.empty(); }
};

// Repairs one key list for the deletion of macro `deleted`.
KeyListRepair repairKeysForDeletedMacro(profiles::KeyList& keys, std::size_t deleted);

struct ProfileRepair {
  fs::path path;
  Json::Value document;  // the whole profile file with the repaired "KeyList"
  profiles::KeyList keys;
  KeyListRepair repair;
  bool current = false;  // the device's current profile
};

struct MacroDeletionPlan {
  bool ok = false;
  std::string error;
  std::size_t index = 0;
  MacroEntry macro;
  std::vector<ProfileRepair> repairs;  // the profiles that change
  std::vector<std::string> skipped;    // profiles that could not be read, left untouched
  // True when a key of the current profile plays the macro: the user is asked first.
  bool currentUsesMacro = false;
  // What the plan was made from, so that applying it can plan again under the lock.
  std::vector<fs::path> profilePaths;
  fs::path currentProfile;
  std::size_t deviceIndex = 0;
};

// Plans the deletion of macro `index` over the given profile files ("Device"[deviceIndex] of
// each); currentProfile is the one whose use of the macro needs the user's consent.
MacroDeletionPlan planMacroDeletion(const MacroStore& store, std::size_t index,
                                    std::span<const fs::path> profilePaths,
                                    const fs::path& currentProfile, std::size_t deviceIndex = 0);

struct MacroDeletionResult {
  bool ok = false;    // the macro is gone from the list and every repair is written
  std::string error;  // why not
  // Profiles whose repair could not be written. Kept for callers; a journalled deletion
  // writes all of them or none, so this stays empty.
  std::vector<fs::path> failedProfiles;
  std::optional<fs::path> keptCorrupt;
  // The profiles that were repaired (planned again when the deletion was applied).
  std::vector<ProfileRepair> repairs;
  // The deletion is recorded but a step failed; it is finished when the folder is next loaded.
  bool pending = false;
  explicit operator bool() const { return ok; }
};

MacroDeletionResult applyMacroDeletion(MacroStore& store, const MacroDeletionPlan& plan);

// ---- the deletion as the window and zrctl ask for it ----
//
// deleteMacroWithRepair reads the kind's profile list from the store's folder, plans the
// deletion over every listed profile, stops for consent when the selected profile plays the
// macro (unless given), and applies it. What is left to the caller: asking the user, and
// writing the keys to the device when the selected profile changed (its key table and macro
// image follow the new macro numbers).

struct MacroDeletionRequest {
  DeviceKind kind = DeviceKind::Keyboard;  // whose profile list is repaired
  std::size_t index = 0;                   // the macro's position in the list
  // The macro's identifier as the caller saw it; when the list holds another macro at index
  // by then (changed by another program), nothing is deleted. Empty: whatever macro is there.
  std::string expectedGuid;
  // The user agreed that keys of the selected profile lose the macro.
  bool currentUseConfirmed = false;
};

enum class MacroDeletionStatus {
  Deleted,       // the macro is gone and every readable profile repaired
  NeedsConsent,  // the selected profile plays the macro: nothing done, ask and try again
  Refused,       // nothing deleted (error says why), or pending (see below)
};

struct RepairedProfile {
  std::string name;  // the profile's name in the list
  fs::path path;
  KeyListRepair repair;
  bool current = false;  // the selected profile
};

struct MacroDeletionReport {
  MacroDeletionStatus status = MacroDeletionStatus::Refused;
  std::string error;
  MacroEntry macro;                // the macro concerned
  std::string currentProfileName;  // the selected profile (for the consent question)
  std::vector<RepairedProfile> repaired;
  std::vector<std::string> skipped;    // profiles that could not be read, left unrepaired
  std::vector<std::string> listNotes;  // repairs made while the profile list was read
  std::optional<fs::path> keptCorrupt;
  // The deletion is recorded but a step failed; it is finished when the folder is next loaded.
  bool pending = false;

  bool deleted() const { return status == MacroDeletionStatus::Deleted; }
  // The selected profile's keys changed: the device needs them again.
  bool currentProfileChanged() const;
};

MacroDeletionReport deleteMacroWithRepair(MacroStore& store, const MacroDeletionRequest& request);

}  // namespace zr::macro

#pragma once
// Writing a profile to a device, for every device model through its virtual operations.
//
// applyProfile (a profile was selected, or is to be written again):
//   1. loadProfile: the model reads its current profile file;
//   2. applyLighting: the working lighting records follow the profile;
//   3. writeSettings(0, 0, ...): the settings block;
//   4. writeKeysToDevice, below.
// writeKeysToDevice (the key page's "save to device", also step 4 above):
//   1. L = listMacrosUsed(); r = writeMacros(L);
//   2. r > 0: the macros do not fit the device's macro memory; r says by how many events (plus
//      one). Nothing further is written and nothing is saved;
//   3. r == -1: the macro image could not be built (files); the key table is still written;
//   4. r < -1: a macro packet failed; nothing further is written;
//   5. writeKeyTableForProfile(0), then saveProfile.
//
// The macro list is whatever the model's listMacrosUsed gives; it is handed unchanged to its
// writeMacros (the keyboard and the mouse give macro numbers as decimal text, in first-use
// order, so that a key's macro number becomes its place in the list).
//
// Each step's failure is also reported by the model to its observer with a plain-words reason.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/devices/usb_device.h"

namespace zr::devices {

enum class ApplyStatus {
  Done,              // everything was written
  ProfileNotLoaded,  // the profile file could not be loaded; nothing was written
  SettingsFailed,    // the settings block was not written; nothing further was
  MacrosDoNotFit,    // the macro image is too large; the key table was not written
  MacroWriteFailed,  // a macro packet failed; the key table was not written
  KeyTableFailed,    // the key table was not written
  SaveFailed,        // everything reached the device but the profile could not be saved
};

struct ApplyOutcome {
  ApplyStatus status = ApplyStatus::Done;
  int32_t result = 1;                  // the failing operation's result code (1 when done)
  std::size_t excessEvents = 0;        // MacrosDoNotFit: events too many plus one
  std::size_t macrosWritten = 0;       // macros in the image that was written
  bool macroImageUnavailable = false;  // the image could not be built; keys were still written

  bool ok() const { return status == ApplyStatus::Done; }
};

// writeMacros results besides 0 (written or nothing to write) and > 0 (excess count).
inline constexpr int32_t kMacroImageUnavailable = -1;

ApplyOutcome applyProfile(CTarvixUSBDevice& model);
ApplyOutcome writeKeysToDevice(CTarvixUSBDevice& model);
// After a change to the current profile's file that the model did not make (deleting a macro
// repairs the key assignments of every profile): loadProfile, then writeKeysToDevice, so the
// device's key table and macro image follow the renumbered macros.
ApplyOutcome writeKeysAfterProfileRepair(CTarvixUSBDevice& model);

// A short description of an outcome for the user ("the macros do not fit ...").
std::string describeOutcome(const ApplyOutcome& outcome);

}  // namespace zr::devices

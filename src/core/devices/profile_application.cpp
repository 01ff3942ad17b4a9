/*
 * Runs the profile-writing sequences against a model through its virtual operations and folds each
 * step's result code into an ApplyOutcome, stopping at the first failure. applyProfile and
 * writeKeysAfterProfileRepair both load the profile first and end in writeKeysToDevice, which
 * writes the macros before the key table and the key table before the save. describeOutcome turns
 * the finished outcome into a sentence for the user.
 */
#include "core/devices/profile_application.h"

#include <string>
#include <vector>

#include "core/protocol/result_codes.h"

namespace zr::devices {

ApplyOutcome writeKeysToDevice(CTarvixUSBDevice& model) {
  ApplyOutcome outcome;
  const std::vector<std::string> used = model.listMacrosUsed();
  const int32_t macros = model.writeMacros(used);
  // A positive result is the excess count, kept both as the result code and as excessEvents;
  // nothing after the macros is written. For example, r = 5 gives MacrosDoNotFit with result 5 and
  // excessEvents 5.
  if (macros > 0) {
    outcome.status = ApplyStatus::MacrosDoNotFit;
    outcome.result = macros;
    outcome.excessEvents = static_cast<std::size_t>(macros);
    return outcome;
  }
  // Only results below -1 stop here; -1 falls through so the key table is still written, with
  // macrosWritten left at 0.
  if (macros < kMacroImageUnavailable) {
    outcome.status = ApplyStatus::MacroWriteFailed;
    outcome.result = macros;
    return outcome;
  }
  outcome.macroImageUnavailable = macros == kMacroImageUnavailable;
  outcome.macrosWritten = outcome.macroImageUnavailable ? 0 : used.size();
  const int32_t table = model.writeKeyTableForProfile(0);
  if (table != protocol::kResultOk) {
    outcome.status = ApplyStatus::KeyTableFailed;
    outcome.result = table;
    return outcome;
  }
  const int32_t saved = model.saveProfile();
  if (saved != protocol::kResultOk) {
    outcome.status = ApplyStatus::SaveFailed;
    outcome.result = saved;
  }
  // On a save failure the outcome still counts the macros written, since they did reach the
  // device.
  return outcome;
}

ApplyOutcome writeKeysAfterProfileRepair(CTarvixUSBDevice& model) {
  const int32_t loaded = model.loadProfile();
  if (loaded != protocol::kResultOk) {
    ApplyOutcome outcome;
    outcome.status = ApplyStatus::ProfileNotLoaded;
    outcome.result = loaded;
    return outcome;
  }
  return writeKeysToDevice(model);
}

ApplyOutcome applyProfile(CTarvixUSBDevice& model) {
  ApplyOutcome outcome;
  const int32_t loaded = model.loadProfile();
  if (loaded != protocol::kResultOk) {
    outcome.status = ApplyStatus::ProfileNotLoaded;
    outcome.result = loaded;
    return outcome;
  }
  // The lighting step's result is not checked; the settings are written whatever it returns.
  model.applyLighting();
  const int32_t settings = model.writeSettings(0, 0, 0, 0, 0);
  if (settings != protocol::kResultOk) {
    outcome.status = ApplyStatus::SettingsFailed;
    outcome.result = settings;
    return outcome;
  }
  return writeKeysToDevice(model);
}

std::string describeOutcome(const ApplyOutcome& outcome) {
  switch (outcome.status) {
    case ApplyStatus::Done:
      return outcome.macroImageUnavailable
                 ? "written, but the macro image could not be built (keys were written)"
                 : "written";
    case ApplyStatus::ProfileNotLoaded:
      return "the profile could not be loaded; nothing was written";
    case ApplyStatus::SettingsFailed:
      return "the settings could not be written";
    case ApplyStatus::MacrosDoNotFit:
      return "the macros do not fit the device's memory (excess count " +
             std::to_string(outcome.excessEvents) + "); the key table was not written";
    case ApplyStatus::MacroWriteFailed:
      return "the macros could not be written; the key table was not written";
    case ApplyStatus::KeyTableFailed:
      return "the key table could not be written";
    case ApplyStatus::SaveFailed:
      return "the device was written but the profile could not be saved";
  }
  // Reached only when status holds a value outside the listed enumerators.
  return "unknown outcome";
}

}  // namespace zr::devices

// zrctl apply KIND [PROFILE]: writes the selected profile (or the named one, which becomes the
// selected profile) to the device: settings, the macros its keys play, the key table.

#include <charconv>
#include <optional>
#include <ostream>
#include <string>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "cli/model_session.h"
#include "core/devices/profile_application.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/profile_list.h"

namespace zr::cli {
namespace {

constexpr std::string_view kCommand = "zrctl apply";
constexpr std::string_view kUsage = "usage: zrctl apply KIND [PROFILE]\n";

// Prints the problem and the usage text on the error stream and returns kExitUsage.
int usage(Invocation& call, std::string_view problem) {
  call.err << kCommand << ": " << problem << "\n" << kUsage;
  return kExitUsage;
}

// The entry PROFILE names: a name (any case) or a 1-based position.
std::optional<std::size_t> findProfile(const profiles::ProfileList& list, std::string_view word) {
  // Names are tried first, so a profile named "2" wins over position 2.
  for (std::size_t i = 0; i < list.Count(); ++i) {
    if (profiles::sameProfileName(list.Entries()[i].name, word)) {
      return i;
    }
  }
  std::size_t position = 0;
  // The whole word must be digits. With three entries, "3" gives index 2, while "4", "0" or "2x"
  // give nothing.
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), position);
  if (ec == std::errc() && end == word.data() + word.size() && position >= 1 &&
      position <= list.Count()) {
    return position - 1;
  }
  return std::nullopt;
}

int runApply(Invocation& call) {
  // Accepts one or two arguments, no more.
  if (call.args.empty() || call.args.size() > 2) {
    return usage(call, "expected KIND and an optional PROFILE");
  }
  const auto kind = kindFromCommandWord(call.args[0]);
  if (!kind) {
    return usage(call, "unknown KIND \"" + call.args[0] + "\" (" + std::string(kKindChoices) + ")");
  }
  int exit = kExitOk;
  // On failure, open stores the exit code in exit, and that code is returned.
  auto session = ModelSession::open(call, kCommand, *kind, exit);
  if (!session) {
    return exit;
  }
  devices::CTarvixUSBDevice& model = session->model();

  const std::optional<DeviceKind> dataKind = model.kind();
  const std::filesystem::path folder = model.userDataFolder();
  // Both the data kind and the folder are needed to build the profile list.
  if (!dataKind || folder.empty()) {
    return session->failed(call.err, "the user data folder cannot be used");
  }
  profiles::ProfileList list(*dataKind, folder, model.defaultDataFile());
  // A load failure stops the command only when nothing at all was loaded; a partly read list is
  // still used.
  if (const profiles::ProfileResult loaded = list.Load(); !loaded && list.Count() == 0) {
    return session->failed(call.err, "the profile list cannot be read: " + loaded.reason);
  }
  if (call.args.size() == 2) {
    const auto index = findProfile(list, call.args[1]);
    if (!index) {
      call.err << kCommand << ": there is no " << commandWord(*kind) << " profile \""
               << call.args[1] << "\"\n";
      return kExitFailed;
    }
    // The named profile is selected in the list before anything is written.
    if (const profiles::ProfileResult selected = list.Select(static_cast<int>(*index)); !selected) {
      return session->failed(call.err, "the profile could not be selected: " + selected.reason);
    }
  }
  // The model takes the list's current uuid whether or not PROFILE was given, and applyProfile
  // works from the model.
  model.setProfileId(list.CurrentUuid());
  // The name shown in the message is the selected entry's name, or the uuid when no entry is
  // selected.
  const std::string name = list.SelectedIndex() >= 0
                               ? list.Entries()[static_cast<std::size_t>(list.SelectedIndex())].name
                               : list.CurrentUuid();

  const devices::ApplyOutcome outcome = devices::applyProfile(model);
  if (!outcome.ok()) {
    return session->failed(call.err, devices::describeOutcome(outcome));
  }
  call.out << "wrote profile \"" << name << "\" to the " << commandWord(*kind);
  // Macros are counted only when some were written: "(1 macro)", "(3 macros)".
  if (outcome.macrosWritten > 0) {
    call.out << " (" << outcome.macrosWritten << " macro" << (outcome.macrosWritten == 1 ? "" : "s")
             << ")";
  }
  call.out << "\n";
  // The command still exits OK here because the keys were written; the session's recorded failures
  // are listed after the note.
  if (outcome.macroImageUnavailable) {
    call.err << kCommand << ": the macro image could not be built; the keys were written\n";
    for (const std::string& failure : session->failures()) {
      call.err << kCommand << ": " << failure << "\n";
    }
  }
  return kExitOk;
}

}  // namespace

// Registers the command under the word "apply" with its synopsis and help text.
ZRCTL_COMMAND("apply", "apply KIND [PROFILE]",
              "Writes the selected profile of a device kind to the attached device: the\n"
              "settings block, the macros its keys play and the key table. With PROFILE\n"
              "(a name or a 1-based position in the list) that profile is selected first.\n"
              "KIND is keyboard, mouse, pad or headset.\n",
              runApply);

}  // namespace zr::cli

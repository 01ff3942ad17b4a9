// zrctl macro ...: the macro list of a device kind in the user data folder.

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/command_registry.h"
#include "cli/index_argument.h"
#include "cli/kind_argument.h"
#include "cli/model_session.h"
#include "core/devices/profile_application.h"
#include "core/macro/macro_deletion.h"
#include "core/macro/macro_store.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/journal.h"

namespace zr::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsage =
    "usage: zrctl macro list KIND\n"
    "       zrctl macro add KIND\n"
    "       zrctl macro rename KIND INDEX NEWNAME\n"
    "       zrctl macro delete KIND INDEX [--yes]\n"
    "       zrctl macro import KIND FILE\n"
    "       zrctl macro export KIND INDEX FILE\n";

int usage(Invocation& call, std::string_view problem) {
  return usageError(call, "zrctl macro", kUsage, problem);
}

int refuse(Invocation& call, std::string_view reason) {
  return refusal(call, "zrctl macro", reason);
}

// Prints only when the store returned a path for an unreadable file it set aside.
void noteKept(Invocation& call, const std::optional<std::filesystem::path>& kept) {
  if (kept) {
    call.err << "zrctl macro: an unreadable file was kept as " << kept->string() << "\n";
  }
}

// plural(1, "key") gives "1 key" and plural(3, "key") gives "3 keys".
std::string plural(std::size_t count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

// A list that cannot be read is reported on the error stream, but the command still succeeds and
// shows what it got. Entries are numbered from 1, as INDEX arguments expect.
int listMacros(Invocation& call, const macro::MacroStore& store) {
  const macro::MacroListRead read = store.readList();
  if (!read.error.empty()) {
    call.err << "zrctl macro: " << read.error << " (shown as an empty list)\n";
  }
  if (read.entries.empty()) {
    call.out << "no macros\n";
  }
  for (std::size_t i = 0; i < read.entries.size(); ++i) {
    call.out << (i + 1) << "  " << read.entries[i].name << "\n";
  }
  return kExitOk;
}

// The selected profile's keys changed with the macro numbers: an attached device gets its key
// table and macro image again, or it would play other macros than its keys now say.
int writeRepairedKeys(Invocation& call, DeviceKind kind) {
  // Only keyboard and mouse are written; other kinds return success at once.
  if (kind != DeviceKind::Keyboard && kind != DeviceKind::Mouse) {
    return kExitOk;
  }
  std::ostringstream why;
  // This Invocation has its own error stream, so open's message is captured rather than printed. A
  // missing device then becomes one note instead of a failure.
  Invocation probe{call.options, {}, call.out, why};
  int exitCode = kExitOk;
  auto session = ModelSession::open(probe, "zrctl macro", kind, exitCode);
  if (!session) {
    std::string reason = why.str();
    // Strips trailing newlines and the "zrctl macro: " prefix, so a captured "zrctl macro: X\n"
    // reads as "was not written (X)".
    while (!reason.empty() && reason.back() == '\n') {
      reason.pop_back();
    }
    if (const std::string prefix = "zrctl macro: "; reason.starts_with(prefix)) {
      reason.erase(0, prefix.size());
    }
    call.err << "zrctl macro: the " << commandWord(kind) << " was not written (" << reason
             << "); the next apply writes its keys\n";
    // Returns success, because the deletion and the profile repair have already happened on disk.
    return kExitOk;
  }
  const devices::ApplyOutcome outcome = devices::writeKeysAfterProfileRepair(session->model());
  if (!outcome.ok()) {
    return session->failed(call.err, "the " + std::string(commandWord(kind)) +
                                         "'s keys: " + devices::describeOutcome(outcome));
  }
  call.out << "wrote the keys of the selected profile to the " << commandWord(kind) << "\n";
  return kExitOk;
}

int deleteMacro(Invocation& call, DeviceKind kind, macro::MacroStore& store, std::size_t index,
                bool confirmed) {
  macro::MacroDeletionRequest request;
  request.kind = kind;
  request.index = index;
  request.currentUseConfirmed = confirmed;
  const macro::MacroDeletionReport report = macro::deleteMacroWithRepair(store, request);
  // List notes come first; the note about a kept file is printed only when there were no list
  // notes.
  for (const std::string& note : report.listNotes) {
    call.err << "zrctl macro: " << note << "\n";
  }
  if (report.listNotes.empty()) {
    noteKept(call, report.keptCorrupt);
  }
  // Without --yes, a macro that keys of the selected profile play stops here with a refusal.
  if (report.status == macro::MacroDeletionStatus::NeedsConsent) {
    return refuse(call, "macro \"" + report.macro.name +
                            "\" is assigned to keys of the selected "
                            "profile \"" +
                            report.currentProfileName +
                            "\"; give --yes to delete it and give "
                            "those keys their default functions back");
  }
  for (const std::string& skipped : report.skipped) {
    call.err << "zrctl macro: profile left unrepaired, it cannot be read: " << skipped << "\n";
  }
  // Profiles that could not be read are listed above even when the deletion itself failed.
  if (!report.deleted()) {
    return refuse(call, report.error);
  }
  // index is zero-based and is printed plus one to match 'macro list'.
  call.out << "deleted macro " << (index + 1) << " \"" << report.macro.name << "\"\n";
  for (const macro::RepairedProfile& profile : report.repaired) {
    call.out << "profile \"" << profile.name << "\": " << plural(profile.repair.reset.size(), "key")
             << " back to the default, " << plural(profile.repair.renumbered.size(), "key")
             << " renumbered\n";
  }
  // The device is written only when the selected profile's keys changed.
  return report.currentProfileChanged() ? writeRepairedKeys(call, kind) : kExitOk;
}

int runMacro(Invocation& call) {
  // This is a reference, so the pop_back below changes call.args itself.
  auto& args = call.args;
  if (args.empty()) {
    return usage(call, "missing subcommand");
  }
  const std::string& sub = args[0];
  bool confirmed = false;
  // --yes counts only for delete and only as the last word. "delete keyboard 3 --yes" becomes
  // three words; a --yes anywhere else stays a word and fails the count.
  if (sub == "delete" && !args.empty() && args.back() == "--yes") {
    confirmed = true;
    args.pop_back();
  }
  // Counts include the subcommand word, so "rename KIND INDEX NEWNAME" is 4.
  const std::map<std::string_view, std::size_t> arity = {
      {"list", 2}, {"add", 2}, {"rename", 4}, {"delete", 3}, {"import", 3}, {"export", 4}};
  const auto expected = arity.find(sub);
  if (expected == arity.end()) {
    return usage(call, "unknown subcommand '" + sub + "'");
  }
  if (args.size() != expected->second) {
    return usage(call, "wrong number of arguments for '" + sub + "'");
  }
  const auto kind = kindFromCommandWord(args[1]);
  if (!kind) {
    return usage(call, "KIND must be " + std::string(kKindChoices) + ", not '" + args[1] + "'");
  }
  // Only rename, delete and export name an existing macro. The parsed index is zero-based, as the
  // plus one in the output shows.
  std::optional<std::size_t> index;
  if (sub == "rename" || sub == "delete" || sub == "export") {
    index = parseListIndex(args[2]);
    if (!index) {
      return usage(call,
                   "INDEX must be a macro number as 'macro list' shows it, not '" + args[2] + "'");
    }
  }
  std::string error;
  const auto folder = profiles::userDeviceFolder(*kind, &error);
  if (!folder) {
    return refuse(call, "no user data folder: " + error);
  }
  // Loading the folder finishes a change a killed program left half done and clears its
  // temporary files.
  const profiles::FolderRecovery recovery = profiles::recoverFolder(*folder);
  // A recovery error is printed but does not stop the command.
  if (!recovery.error.empty()) {
    call.err << "zrctl macro: " << recovery.error << "\n";
  }
  macro::MacroStore store(*folder);

  if (sub == "list") {
    return listMacros(call, store);
  }
  if (sub == "delete") {
    return deleteMacro(call, *kind, store, *index, confirmed);
  }
  // add and import choose the new macro's number themselves; outcome.index and outcome.name feed
  // the label below for all four actions.
  macro::Outcome outcome;
  if (sub == "add") {
    outcome = store.add();
  } else if (sub == "rename") {
    outcome = store.rename(*index, args[3]);
  } else if (sub == "import") {
    outcome = store.importMacro(args[2]);
  } else {
    outcome = store.exportMacro(*index, args[3]);
  }
  noteKept(call, outcome.keptCorrupt);
  if (!outcome) {
    return refuse(call, outcome.error);
  }
  // outcome.index is zero-based, so the third macro prints as "macro 3".
  const std::string label =
      "macro " + std::to_string(outcome.index + 1) + " \"" + outcome.name + "\"";
  if (sub == "add") {
    call.out << "added " << label << "\n";
  } else if (sub == "rename") {
    call.out << "renamed " << label << "\n";
  } else if (sub == "import") {
    call.out << "imported " << args[2] << " as " << label << "\n";
  } else {
    call.out << "exported " << label << " to " << args[3] << "\n";
  }
  return kExitOk;
}

}  // namespace

ZRCTL_COMMAND("macro", "macro list|add|rename|delete|import|export KIND ...",
              "  the macros of a device kind (KIND: keyboard, mouse, pad or headset), numbered\n"
              "  from 1 as 'macro list' shows them:\n"
              "    macro list KIND                   the macro names in order\n"
              "    macro add KIND                    a new empty macro named macro_<n>\n"
              "    macro rename KIND INDEX NEWNAME   a new name (not blank, not used yet)\n"
              "    macro delete KIND INDEX [--yes]   delete it; keys that play it get their\n"
              "                                      default back in every profile, keys of\n"
              "                                      later macros follow the new numbers;\n"
              "                                      --yes is needed when the selected\n"
              "                                      profile uses it\n"
              "    macro import KIND FILE            a macro file as a new macro\n"
              "    macro export KIND INDEX FILE      the macro's file, unchanged\n",
              runMacro);

}  // namespace zr::cli

// zrctl keys KIND assign POSITION CODE / zrctl keys KIND default POSITION: changes one key's
// assignment in the selected profile, then writes the macros the keys play and the key table
// to the device, and saves the profile.

#include <charconv>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "cli/model_session.h"
#include "core/devices/model_files.h"
#include "core/devices/profile_application.h"
#include "core/keys/key_code.h"
#include "core/keys/key_code_text.h"
#include "core/macro/macro_store.h"
#include "core/profiles/profile_data.h"
#include "core/protocol/result_codes.h"

namespace zr::cli {
namespace {

constexpr std::string_view kCommand = "zrctl keys";
constexpr std::string_view kUsage =
    "usage: zrctl keys KIND assign POSITION CODE\n"
    "       zrctl keys KIND default POSITION\n";

// Prints the problem and both usage lines, then returns kExitUsage.
int usage(Invocation& call, std::string_view problem) {
  call.err << kCommand << ": " << problem << "\n" << kUsage;
  return kExitUsage;
}

// Only bare decimal digits are accepted; empty text, a sign or trailing characters give nullopt.
// There is no upper bound here: runKeys checks the value against the profile's key list once that
// is loaded.
std::optional<std::size_t> parsePosition(std::string_view text) {
  std::size_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

int runKeys(Invocation& call) {
  // args[0] is KIND, args[1] the action, args[2] the position and, for assign, args[3] the code.
  if (call.args.size() < 3) {
    return usage(call, "expected KIND, an action and a POSITION");
  }
  const auto kind = kindFromCommandWord(call.args[0]);
  if (!kind) {
    return usage(call, "unknown KIND \"" + call.args[0] + "\" (" + std::string(kKindChoices) + ")");
  }
  const std::string& action = call.args[1];
  const bool assign = action == "assign";
  if (!assign && action != "default") {
    return usage(call, "unknown action \"" + action + "\"");
  }
  // Word counts are exact: assign needs four words and default three, so extra words are refused
  // rather than ignored.
  if (call.args.size() != (assign ? 4U : 3U)) {
    return usage(call, assign ? "assign takes POSITION and CODE" : "default takes POSITION");
  }
  const auto position = parsePosition(call.args[2]);
  if (!position) {
    return usage(call, "bad POSITION \"" + call.args[2] + "\"");
  }
  // Stays empty for default, which sends the later branch to restoreDefault.
  std::optional<keys::KeyFunctionCode> code;
  if (assign) {
    // CODE is parsed before any device is opened, so a bad code is a usage error carrying the
    // parser's own message.
    const keys::KeyCodeParseResult parsed = keys::parseKeyCode(call.args[3]);
    if (!parsed.code) {
      return usage(call, "bad CODE \"" + call.args[3] + "\": " + parsed.error);
    }
    code = parsed.code;
  }

  int exit = kExitOk;
  auto session = ModelSession::open(call, kCommand, *kind, exit);
  if (!session) {
    return exit;
  }
  devices::CTarvixUSBDevice& model = session->model();
  std::string error;
  // The defaults file, the profile file, the profile id and the data folder all come from these
  // paths.
  const auto paths = devices::resolveModelPaths(model, &error);
  if (!paths) {
    return session->failed(call.err, error);
  }
  // The profile is edited as a file here, apart from the model: it is loaded, changed and saved
  // before the device is written.
  profiles::CBasicProfiledata data(paths->defaults);
  data.SetProfilePath(paths->profile);
  if (const auto loaded = data.LoadProfile(paths->profile); !loaded) {
    return session->failed(call.err, "the profile could not be loaded: " + loaded.error);
  }
  profiles::KeyList keyList = data.GetKeyList();
  if (keyList.empty()) {
    call.err << kCommand << ": the " << commandWord(*kind) << " has no key assignments\n";
    return kExitUsage;
  }
  // Example: a list of 126 entries allows 0-125, and position 126 gets "has keys 0-125; there is
  // no key 126".
  if (*position >= keyList.size()) {
    call.err << kCommand << ": the " << commandWord(*kind) << " has keys 0-" << keyList.size() - 1
             << "; there is no key " << *position << "\n";
    return kExitUsage;
  }
  profiles::KeyAssignmentRecord& key = keyList[*position];
  if (code) {
    if (code->isMacro()) {
      // A macro code's p1 must be below the number of macros in the folder. With 3 macros, p1 3 is
      // refused before anything is saved.
      const std::size_t macros = macro::MacroStore(paths->folder).list().size();
      if (code->p1 >= macros) {
        call.err << kCommand << ": there is no macro number " << int{code->p1} << " (" << macros
                 << " macros)\n";
        return kExitFailed;
      }
    }
    key.setCurrentCode(code->toInteger());
  } else {
    key.restoreDefault();
  }
  // keyList is a copy, so the edit reaches the profile data only through SetKeyList.
  data.SetKeyList(keyList);
  if (const profiles::WriteResult saved = data.SaveProfile(); !saved) {
    return session->failed(call.err, "the profile could not be saved: " + saved.error);
  }

  // The model then reads the profile just saved, so the device gets the new assignment. The save
  // comes first and stays even if the device write fails, which the message below says.
  model.setProfileId(paths->profileId);
  if (model.loadProfile() != protocol::kResultOk) {
    return session->failed(call.err, "the profile could not be loaded");
  }
  const devices::ApplyOutcome outcome = devices::writeKeysToDevice(model);
  if (!outcome.ok()) {
    return session->failed(call.err,
                           "saved in the profile, but " + devices::describeOutcome(outcome));
  }
  // Read back from the edited record, so for default this prints the code the key got back.
  const auto current = keys::KeyFunctionCode::fromInteger(key.currentCode());
  call.out << "key " << *position << ": " << keys::keyCodeName(current) << " ("
           << keys::formatKeyCode(current) << "); saved and written to the " << commandWord(*kind)
           << "\n";
  return kExitOk;
}

}  // namespace

ZRCTL_COMMAND("keys", "keys KIND assign POSITION CODE | keys KIND default POSITION",
              "Changes one key's assignment in the selected profile (assign: CODE as TT:P1:P2\n"
              "in hex or a key name such as \"Ctrl+A\" or \"media_play\"; default: the key's own\n"
              "function), saves the profile and writes the key table, with the macros the\n"
              "keys play, to the attached device. POSITION is the key's number (0-125 on the\n"
              "keyboard). KIND is keyboard or mouse.\n",
              runKeys);

}  // namespace zr::cli

// zrctl system keyboard: the keyboard's system settings (Windows-key lock, W flag, six-key mode,
// key repeat, report rate). A change goes through the keyboard model's one entry point, as the
// window's page does: written to the keyboard, then stored in the selected profile and saved.
// The settings are printed afterwards.

#include <charconv>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command_registry.h"
#include "cli/model_session.h"
#include "core/devices/keyboard_device.h"
#include "core/devices/keyboard_system.h"
#include "core/protocol/result_codes.h"

namespace zr::cli {
namespace {

namespace kb = devices::keyboard;

// Parses the options after "keyboard" into a kb::SystemChange, then opens a keyboard model
// session. If no change field is set it shows the selected profile's settings; otherwise it hands
// the whole change to changeSystemSettings in one call. parseOptions only checks and fills fields
// and never touches the device, so a bad option ends the command with exit code 2 before any
// device is opened. Either the result's settings or the freshly loaded profile go through
// printSettings, followed by the profile id.
constexpr std::string_view kCommand = "zrctl system";
constexpr std::string_view kUsage =
    "usage: zrctl system keyboard [--win-lock 0|1] [--w-flag 0|1] [--six-key 0|1]\n"
    "                             [--repeat-delay MS] [--repeat-rate N] [--reset-repeat]\n"
    "                             [--rate HZ]\n";

// Shared end for every command-line problem: the problem after the command name, then the full
// usage text, all on stderr, returning kExitUsage (2).
int usage(Invocation& call, std::string_view problem) {
  call.err << kCommand << ": " << problem << "\n" << kUsage;
  return kExitUsage;
}

// Accepts only a whole decimal int. "250" gives 250, but "250ms" stops early, so end misses the
// text's end and the result is nullopt. An empty text or a number out of int range also gives
// nullopt.
std::optional<int> parseInt(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Joins the values with commas and appends unit; {125, 250, 500, 1000} with " (Hz)" gives "125,
// 250, 500, 1000 (Hz)".
std::string joined(std::initializer_list<int> values, std::string_view unit) {
  std::string text;
  for (int v : values) {
    text += (text.empty() ? "" : ", ") + std::to_string(v);
  }
  return text + std::string(unit);
}

// Fills change from the options after "keyboard"; returns the problem, empty when none.
std::string parseOptions(const std::vector<std::string>& args, kb::SystemChange& change) {
  // Starts at 1 to skip "keyboard". An option given twice keeps its last value, and --reset-repeat
  // is the only option that takes no value.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--reset-repeat") {
      change.resetRepeat = true;
      continue;
    }
    const bool known = option == "--win-lock" || option == "--w-flag" || option == "--six-key" ||
                       option == "--repeat-delay" || option == "--repeat-rate" ||
                       option == "--rate";
    if (!known) {
      return "unknown option \"" + option + "\"";
    }
    // A valued option given as the last word has nothing to take, e.g. "keyboard --rate".
    if (i + 1 >= args.size()) {
      return option + " needs a value";
    }
    const std::string& value = args[++i];
    if (option == "--win-lock" || option == "--w-flag" || option == "--six-key") {
      if (value != "0" && value != "1") {
        return option + " must be 0 or 1, not \"" + value + "\"";
      }
      // The conditional below picks which field gets the flag; only these three options reach this
      // branch.
      const bool on = value == "1";
      (option == "--win-lock" ? change.winLock
       : option == "--w-flag" ? change.wFlag
                              : change.sixKey) = on;
    } else if (option == "--repeat-delay") {
      const auto ms = parseInt(value);
      // A non-number and a number that repeatDelayStepOf does not map both end as nullopt, so both
      // get the same message.
      const auto step = ms ? kb::repeatDelayStepOf(*ms) : std::nullopt;
      if (!step) {
        return "--repeat-delay must be one of 250, 500, 750, 1000 (ms), not \"" + value + "\"";
      }
      change.repeatDelayStep = *step;
    } else if (option == "--repeat-rate") {
      const auto rate = parseInt(value);
      // The range is inclusive at both ends, so 0 and kRepeatRateMax are accepted.
      if (!rate || *rate < 0 || *rate > kb::kRepeatRateMax) {
        return "--repeat-rate must be 0 to " + std::to_string(kb::kRepeatRateMax) +
               " (0 slowest), not \"" + value + "\"";
      }
      change.repeatRate = *rate;
    } else {
      // Only --rate can arrive here, since unknown options were already rejected.
      const auto hz = parseInt(value);
      const auto index = hz ? kb::reportRateIndexOf(*hz) : std::nullopt;
      if (!index) {
        return "--rate must be one of " + joined({125, 250, 500, 1000}, " (Hz)") + ", not \"" +
               value + "\"";
      }
      change.reportRateIndex = *index;
    }
  }
  return {};
}

// Any nonzero value reads as on.
const char* onOff(int value) {
  return value != 0 ? "on" : "off";
}

void printSettings(std::ostream& out, const profiles::KeyboardSystemSettings& s) {
  out << "Windows key lock: " << onOff(s.winFlag) << "\n";
  out << "W flag: " << onOff(s.wFlag) << "\n";
  out << "6-key mode: " << onOff(s.key6Flag) << "\n";
  out << "repeat rate: " << s.repeat << " (0-" << kb::kRepeatRateMax << ")\n";
  // The profile holds the delay as a step and the report rate as an index; repeatDelayMs and
  // reportRateHz turn them back into ms and Hz for display.
  out << "repeat delay: " << kb::repeatDelayMs(s.repeatDelay) << " ms\n";
  out << "report rate: " << kb::reportRateHz(s.pollingRate) << " Hz\n";
}

int runSystem(Invocation& call) {
  // args[0] must name the device; the options are parsed only after it.
  if (call.args.empty() || call.args[0] != "keyboard") {
    return usage(call, "only the keyboard has these settings (expected: keyboard)");
  }
  kb::SystemChange change;
  if (const std::string problem = parseOptions(call.args, change); !problem.empty()) {
    return usage(call, problem);
  }
  int exit = kExitOk;
  auto session = ModelSession::open(call, kCommand, DeviceKind::Keyboard, exit);
  if (!session) {
    return exit;
  }
  // changeSystemSettings and the profile calls belong to the keyboard device class, so the
  // session's generic model must be that class. If it is another type, the command ends with exit
  // code 1.
  auto* keyboard = dynamic_cast<devices::CTarvixKeyboardDevice*>(&session->model());
  if (keyboard == nullptr) {
    call.err << kCommand << ": there is no keyboard model in this build\n";
    return kExitFailed;
  }
  // When none of these fields is set, nothing is sent to the keyboard or saved, and the branch
  // below only shows the profile.
  const bool changes =
      change.resetRepeat || change.touchesKeyboard() || change.repeatRate || change.repeatDelayStep;
  if (!changes) {
    // Without options the command only shows what the selected profile holds.
    if (keyboard->loadProfile() != protocol::kResultOk) {
      return session->failed(call.err, "the profile could not be loaded");
    }
    printSettings(call.out, keyboard->systemSettings());
    call.out << "profile " << keyboard->profileId() << "\n";
    return kExitOk;
  }
  // A single call both writes to the keyboard and stores in the profile. On failure its reason
  // goes to session->failed; on success result.settings is printed instead of reloading the
  // profile.
  const kb::SystemResult result = keyboard->changeSystemSettings(change);
  if (!result.ok()) {
    return session->failed(call.err, result.reason);
  }
  printSettings(call.out, result.settings);
  call.out << "saved in profile " << keyboard->profileId() << "\n";
  return kExitOk;
}

}  // namespace

ZRCTL_COMMAND("system",
              "system keyboard [--win-lock 0|1] [--w-flag 0|1] [--six-key 0|1] "
              "[--repeat-delay MS] [--repeat-rate N] [--reset-repeat] [--rate HZ]",
              "Changes the keyboard's system settings in the selected profile: the settings\n"
              "the keyboard takes are written to it first, and the profile is saved only when\n"
              "it took them. Options:\n"
              "  --win-lock 0|1    lock the Windows key\n"
              "  --w-flag 0|1      the keyboard's W flag\n"
              "  --six-key 0|1     six-key mode (at most six keys reported at once)\n"
              "  --rate HZ         report rate: 125, 250, 500 or 1000\n"
              "  --repeat-delay MS key repeat delay: 250, 500, 750 or 1000 (kept in the\n"
              "                    profile; the keyboard does not take it)\n"
              "  --repeat-rate N   key repeat rate, 0 (slowest) to 31 (kept in the profile)\n"
              "  --reset-repeat    repeat rate and delay as in the default profile\n"
              "Prints the settings afterwards; without options it only prints them.\n",
              runSystem);

}  // namespace zr::cli

// zrctl dpi mouse / rate mouse: the mouse's DPI stages and report rate. Each change is stored
// in the selected profile, the profile is saved and the settings block is written to the mouse,
// as the mouse's page does.

#include <charconv>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "cli/model_session.h"
#include "core/devices/dpi_conversion.h"
#include "core/devices/mouse_device.h"
#include "core/protocol/result_codes.h"

namespace zr::cli {
namespace {

using devices::CTarvixMouseDevice;
using devices::MouseEditResult;

constexpr std::string_view kDpiCommand = "zrctl dpi";
constexpr std::string_view kDpiUsage =
    "usage: zrctl dpi mouse --stage N [--dpi VALUE] [--enable 0|1] [--active] "
    "[--color RRGGBB]\n";
constexpr std::string_view kRateCommand = "zrctl rate";
constexpr std::string_view kRateUsage = "usage: zrctl rate mouse INDEX\n";

// Writes "command: problem" and then the usage text to the error stream, and returns kExitUsage so
// callers can return its result directly.
int usage(Invocation& call, std::string_view command, std::string_view usageText,
          std::string_view problem) {
  call.err << command << ": " << problem << "\n" << usageText;
  return kExitUsage;
}

// Accepts only a whole string that parses in the given base and falls in 0..max. "12x" fails the
// end check, "-1" parses but fails value < 0, an empty string is rejected, and a number too large
// for long long fails with a non-zero ec.
std::optional<long long> parseNumber(std::string_view text, long long max, int base = 10) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0 ||
      value > max) {
    return std::nullopt;
  }
  return value;
}

// Each optional stays empty when its option was not given. stage is the only one required after
// parsing, and colour holds 0xRRGGBB packed into one value.
struct DpiChanges {
  std::optional<int> stage;
  std::optional<long long> dpi;
  std::optional<bool> enable;
  bool active = false;
  std::optional<unsigned> colour;
};

// Starts at index 1 because args[0] is the "mouse" word that runDpi has already checked. It
// returns an empty string on success and otherwise the message for the first problem found. An
// option given twice keeps its last value.
std::string parseDpiOptions(const std::vector<std::string>& args, DpiChanges& changes) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--active") {
      changes.active = true;
      continue;
    }
    if (option != "--stage" && option != "--dpi" && option != "--enable" && option != "--color") {
      return "unknown option \"" + option + "\"";
    }
    // Checked before ++i, so an option at the end of the line is reported instead of reading past
    // args.
    if (i + 1 >= args.size()) {
      return option + " needs a value";
    }
    const std::string& value = args[++i];
    if (option == "--stage") {
      // The stage is limited to 0..kMouseStageCount - 1.
      const auto n = parseNumber(value, devices::kMouseStageCount - 1);
      if (!n) {
        return "--stage must be 0 to 4, not \"" + value + "\"";
      }
      changes.stage = static_cast<int>(*n);
    } else if (option == "--dpi") {
      const auto n = parseNumber(value, 1000000);
      if (!n) {
        return "--dpi must be a number of DPI, not \"" + value + "\"";
      }
      changes.dpi = *n;
    } else if (option == "--enable") {
      if (value != "0" && value != "1") {
        return "--enable must be 0 or 1, not \"" + value + "\"";
      }
      changes.enable = value == "1";
    } else {
      // The length check comes first, so "fff" and "0000ff0" are rejected. from_chars in base 16
      // accepts either letter case, and "00ff00" becomes 0x00FF00.
      const auto n = value.size() == 6 ? parseNumber(value, 0xFFFFFF, 16) : std::nullopt;
      if (!n) {
        return "--color must be six hex digits RRGGBB, not \"" + value + "\"";
      }
      changes.colour = static_cast<unsigned>(*n);
    }
  }
  // The stage is checked after the loop, so --stage may appear anywhere among the options.
  if (!changes.stage) {
    return "--stage is required";
  }
  return {};
}

// Opens the mouse's model; null (with exit set) when there is none.
std::unique_ptr<ModelSession> openMouse(Invocation& call, std::string_view command, int& exit,
                                        CTarvixMouseDevice*& mouse) {
  auto session = ModelSession::open(call, command, DeviceKind::Mouse, exit);
  if (!session) {
    return nullptr;
  }
  // The cast checks that the kind's model really is a mouse model. On failure the session is
  // released and exit is set to kExitFailed.
  mouse = dynamic_cast<CTarvixMouseDevice*>(&session->model());
  if (mouse == nullptr) {
    call.err << command << ": there is no mouse model in this build\n";
    exit = kExitFailed;
    return nullptr;
  }
  return session;
}

// Returns true when the edit succeeded. Otherwise it prints the edit's reason and then every
// failure the session has collected, all under the dpi command's name.
bool applyEdit(Invocation& call, ModelSession& session, std::string_view what,
               const MouseEditResult& result) {
  if (result.ok()) {
    return true;
  }
  call.err << kDpiCommand << ": " << what << ": " << result.reason << "\n";
  for (const std::string& failure : session.failures()) {
    call.err << kDpiCommand << ": " << failure << "\n";
  }
  return false;
}

void printStage(Invocation& call, CTarvixMouseDevice& mouse, int stage) {
  // An index beyond the model's stage list prints nothing.
  const auto stages = mouse.dpiStages();
  if (static_cast<std::size_t>(stage) >= stages.size()) {
    return;
  }
  const profiles::DpiStage& s = stages[static_cast<std::size_t>(stage)];
  char colour[8];
  std::snprintf(colour, sizeof colour, "%02x%02x%02x", s.red, s.green, s.blue);
  // The DPI shown is computed from the stage's slider position s.x, using the mouse's DPI scale.
  // The colour is printed as six hex digits.
  call.out << "stage " << stage << ": " << devices::sliderToDpi(mouse.dpiScale(), s.x)
           << " DPI (slider " << s.x << "), " << (s.enabled != 0 ? "enabled" : "disabled")
           << (mouse.activeStage() == stage ? ", active" : "") << ", colour " << colour << "\n";
}

int runDpi(Invocation& call) {
  if (call.args.empty() || call.args[0] != "mouse") {
    return usage(call, kDpiCommand, kDpiUsage, "only the mouse has DPI stages");
  }
  DpiChanges changes;
  if (const std::string problem = parseDpiOptions(call.args, changes); !problem.empty()) {
    return usage(call, kDpiCommand, kDpiUsage, problem);
  }
  int exit = kExitOk;
  CTarvixMouseDevice* mouse = nullptr;
  auto session = openMouse(call, kDpiCommand, exit, mouse);
  if (!session) {
    return exit;
  }
  // The DPI scale comes from the mouse's device information.
  if (mouse->readDeviceInfoAndButtons() != protocol::kResultOk || !mouse->deviceInfo()) {
    return session->failed(call.err, "the mouse's device information could not be read");
  }
  // Enabling runs first, so the other edits apply to a stage that is already on, and disabling
  // runs last. Each edit runs only if the earlier ones succeeded, and edits already made are not
  // undone here.
  const int stage = *changes.stage;
  bool ok = true;
  if (changes.enable && *changes.enable) {
    ok = applyEdit(call, *session, "enable", mouse->setStageEnabled(stage, true));
  }
  if (ok && changes.dpi) {
    ok = applyEdit(call, *session, "dpi", mouse->setStageDpi(stage, *changes.dpi));
  }
  if (ok && changes.colour) {
    const unsigned c = *changes.colour;
    ok = applyEdit(
        call, *session, "color",
        mouse->setStageColour(stage, static_cast<uint8_t>(c >> 16 & 0xFF),
                              static_cast<uint8_t>(c >> 8 & 0xFF), static_cast<uint8_t>(c & 0xFF)));
  }
  if (ok && changes.active) {
    ok = applyEdit(call, *session, "active", mouse->setActiveStage(stage));
  }
  if (ok && changes.enable && !*changes.enable) {
    ok = applyEdit(call, *session, "enable", mouse->setStageEnabled(stage, false));
  }
  // The reasons have already been printed by applyEdit.
  if (!ok) {
    return kExitFailed;
  }
  // Printed from the model after every edit, so the output shows the stage as it now stands.
  printStage(call, *mouse, stage);
  return kExitOk;
}

// Expects exactly "mouse INDEX", with INDEX in 0..kMouseReportRates - 1. Unlike runDpi, it does
// not read the device information before the edit.
int runRate(Invocation& call) {
  if (call.args.size() != 2 || call.args[0] != "mouse") {
    return usage(call, kRateCommand, kRateUsage, "expected: mouse INDEX");
  }
  const auto index = parseNumber(call.args[1], devices::kMouseReportRates - 1);
  if (!index) {
    return usage(call, kRateCommand, kRateUsage,
                 "INDEX must be 0 to 4, not \"" + call.args[1] + "\"");
  }
  int exit = kExitOk;
  CTarvixMouseDevice* mouse = nullptr;
  auto session = openMouse(call, kRateCommand, exit, mouse);
  if (!session) {
    return exit;
  }
  // On failure, the edit's reason is handed to the session, which reports it and returns the exit
  // code.
  const MouseEditResult result = mouse->setReportRate(static_cast<int>(*index));
  if (!result.ok()) {
    return session->failed(call.err, result.reason);
  }
  call.out << "report rate index " << *index << "\n";
  return kExitOk;
}

}  // namespace

ZRCTL_COMMAND("dpi", "dpi mouse --stage N [--dpi VALUE] [--enable 0|1] [--active] [--color RRGGBB]",
              "Changes one DPI stage (0-4) of the mouse in the selected profile, saves the\n"
              "profile and writes the settings to the mouse. Options:\n"
              "  --dpi VALUE     the stage's sensitivity in DPI (taken to the mouse's nearest\n"
              "                  step at or below it)\n"
              "  --enable 0|1    switch the stage on or off (the active stage and the last\n"
              "                  enabled stage stay on)\n"
              "  --active        make the stage the active one\n"
              "  --color RRGGBB  the stage's colour, in hex\n"
              "Prints the stage as it is afterwards.\n",
              runDpi);

ZRCTL_COMMAND("rate", "rate mouse INDEX",
              "Sets the mouse's report-rate index (0-4) in the selected profile, saves the\n"
              "profile and writes the settings to the mouse.\n",
              runRate);

}  // namespace zr::cli

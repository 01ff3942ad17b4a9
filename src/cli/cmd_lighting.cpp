// zrctl lighting KIND [options]: changes the lighting of the selected profile: writes the
// settings to the device, then saves the profile (the core's lighting edit).

#include <charconv>
#include <optional>
#include <ostream>
#include <string>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "cli/model_session.h"
#include "core/devices/lighting_edit.h"
#include "core/lighting/light_mode_table.h"
#include "core/profiles/records.h"
#include "core/protocol/result_codes.h"

namespace zr::cli {
namespace {

constexpr std::string_view kCommand = "zrctl lighting";
constexpr std::string_view kUsage =
    "usage: zrctl lighting KIND [--mode N] [--brightness 0-4] [--speed 0-4] [--direction N]\n"
    "                           [--multicolor 0|1] [--color RRGGBB]\n";

int usage(Invocation& call, std::string_view problem) {
  call.err << kCommand << ": " << problem << "\n" << kUsage;
  return kExitUsage;
}

// Base comes last, so most callers pass only the limit. The whole text must be a number no larger
// than max, otherwise the result is nullopt.
std::optional<unsigned> parseNumber(std::string_view text, unsigned max, int base = 10) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > max) {
    return std::nullopt;
  }
  return value;
}

// "1-23, 26-30, 40-46": the modes of the kind that may be chosen.
std::string selectableModes(DeviceKind kind) {
  // Builds one entry per run of visible modes. A run starts only at a visible mode whose
  // predecessor is hidden, or at index 0, and last then extends over the visible modes that
  // follow. A run of one mode prints a single number. The table index is the mode number.
  std::string text;
  const auto modes = lighting::lightModes(kind);
  for (std::size_t i = 0; i < modes.size(); ++i) {
    if (!modes[i].visible || (i > 0 && modes[i - 1].visible)) {
      continue;
    }
    std::size_t last = i;
    while (last + 1 < modes.size() && modes[last + 1].visible) {
      ++last;
    }
    text += (text.empty() ? "" : ", ") + std::to_string(i);
    if (last > i) {
      text += "-" + std::to_string(last);
    }
  }
  return text;
}

// Each field stays empty unless its option was given, and runLighting overwrites only the matching
// profile fields.
struct Changes {
  std::optional<unsigned> mode, brightness, speed, direction, multiColor, colour;
};

// Parses the options; returns the problem text, empty when they are fine.
std::string parseOptions(const std::vector<std::string>& args, Changes& changes) {
  // args[0] is KIND, so options start at 1 and come in option-value pairs; a repeated option keeps
  // its last value. Example: "keyboard --mode 3 --speed 2" reads pairs at 1 and 3.
  for (std::size_t i = 1; i < args.size(); i += 2) {
    const std::string& option = args[i];
    // The missing value is checked before the option name, so any word left last, known or not,
    // reports "needs a value".
    if (i + 1 >= args.size()) {
      return option + " needs a value";
    }
    const std::string& value = args[i + 1];
    std::optional<unsigned>* target = nullptr;
    std::optional<unsigned> parsed;
    if (option == "--mode") {
      target = &changes.mode;
      // Mode and direction only have to fit a byte here; runLighting checks the mode against the
      // kind's table.
      parsed = parseNumber(value, 255);
    } else if (option == "--brightness") {
      target = &changes.brightness;
      parsed = parseNumber(value, profiles::kLightLevelMax);
    } else if (option == "--speed") {
      target = &changes.speed;
      parsed = parseNumber(value, profiles::kLightLevelMax);
    } else if (option == "--direction") {
      target = &changes.direction;
      parsed = parseNumber(value, 255);
    } else if (option == "--multicolor") {
      target = &changes.multiColor;
      parsed = parseNumber(value, 1);
    } else if (option == "--color") {
      target = &changes.colour;
      // The value must be exactly six hex digits, so "fff" is refused even though it parses.
      parsed = value.size() == 6 ? parseNumber(value, 0xFFFFFF, 16) : std::nullopt;
    } else {
      return "unknown option " + option;
    }
    if (!parsed) {
      return "bad value \"" + value + "\" for " + option;
    }
    *target = parsed;
  }
  return {};
}

int runLighting(Invocation& call) {
  if (call.args.empty()) {
    return usage(call, "expected KIND");
  }
  const auto kind = kindFromCommandWord(call.args[0]);
  if (!kind) {
    return usage(call, "unknown KIND \"" + call.args[0] + "\" (" + std::string(kKindChoices) + ")");
  }
  Changes changes;
  if (const std::string problem = parseOptions(call.args, changes); !problem.empty()) {
    return usage(call, problem);
  }
  // This check uses only the mode table, so it runs before the device is opened.
  if (changes.mode && !lighting::lightModeSelectable(*kind, static_cast<int>(*changes.mode))) {
    // Hidden (reserved) numbers are refused like numbers outside the list: the device would
    // take them and go dark.
    return usage(call, "light mode " + std::to_string(*changes.mode) + " is not a mode of the " +
                           std::string(commandWord(*kind)) + " (" + selectableModes(*kind) + ")");
  }

  int exit = kExitOk;
  auto session = ModelSession::open(call, kCommand, *kind, exit);
  if (!session) {
    return exit;
  }
  devices::CTarvixUSBDevice& model = session->model();
  // lightInfo below reads the profile loaded here, and the edited copy starts from its current
  // values.
  if (model.loadProfile() != protocol::kResultOk) {
    return session->failed(call.err, "the profile could not be loaded");
  }
  profiles::LightInfoRecord light = model.lightInfo();
  // Writes an option into its byte field only when it was given. Every parse limit is at most 255,
  // so the cast keeps the value.
  const auto set = [](std::optional<unsigned> value, std::uint8_t& field) {
    if (value) {
      field = static_cast<std::uint8_t>(*value);
    }
  };
  set(changes.mode, light.mode);
  set(changes.brightness, light.brightness);
  set(changes.speed, light.speed);
  set(changes.direction, light.direction);
  set(changes.multiColor, light.multiColor);
  if (changes.colour) {
    // Example: 0xFF8000 gives red 255, green 128 and blue 0.
    light.red = static_cast<std::uint8_t>(*changes.colour >> 16 & 0xFF);
    light.green = static_cast<std::uint8_t>(*changes.colour >> 8 & 0xFF);
    light.blue = static_cast<std::uint8_t>(*changes.colour & 0xFF);
  }
  // Written first, saved only when the device took it: a failed write leaves the profile as it
  // was.
  const devices::LightingEditResult edit = devices::changeLighting(model, nullptr, light);
  if (!edit.ok()) {
    return session->failed(call.err, devices::describeLightingEdit(edit));
  }
  // Prints every resulting setting, not only the changed ones, with the colour as decimal
  // components.
  call.out << "lighting: mode " << int{light.mode} << ", brightness " << int{light.brightness}
           << ", speed " << int{light.speed} << ", direction " << int{light.direction}
           << ", multicolour " << (light.multiColor != 0 ? "on" : "off") << ", colour "
           << int{light.red} << "," << int{light.green} << "," << int{light.blue}
           << "; saved and written to the " << commandWord(*kind) << "\n";
  return kExitOk;
}

}  // namespace

ZRCTL_COMMAND("lighting", "lighting KIND [--mode N] [--brightness 0-4] [--speed 0-4] ...",
              "Changes the lighting of the selected profile of a device kind: writes the\n"
              "settings to the attached device, then saves the profile (a failed write\n"
              "leaves the profile as it was). Options:\n"
              "  --mode N            light mode (a number of the kind's built-in list that the\n"
              "                      kind offers; reserved numbers are refused)\n"
              "  --brightness 0-4    --speed 0-4    --direction N    --multicolor 0|1\n"
              "  --color RRGGBB      the fixed colour, in hex\n"
              "Options not given keep their value. KIND is keyboard, mouse, pad or headset.\n",
              runLighting);

}  // namespace zr::cli

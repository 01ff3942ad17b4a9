// zrctl keylight keyboard ...: the per-key colours of the keyboard's custom light mode (21),
// kept in the selected profile's custom group, and the per-key light map the keyboard gets.

#include <charconv>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "cli/model_session.h"
#include "core/devices/key_paint.h"
#include "core/devices/keyboard_device.h"
#include "core/devices/keyboard_key_maps.h"
#include "core/lighting/led_colour.h"
#include "core/protocol/result_codes.h"

namespace zr::cli {
namespace {

using devices::CTarvixKeyboardDevice;

// Prefix of every error line here, and the command name handed to ModelSession::open.
constexpr std::string_view kCommand = "zrctl keylight";
constexpr std::string_view kUsage =
    "usage: zrctl keylight keyboard show\n"
    "       zrctl keylight keyboard set POSITION... --color RRGGBB\n"
    "       zrctl keylight keyboard write\n";
// The selected profile's lightInfo().mode must equal this number before show, set or write runs;
// any other mode ends with kExitFailed.
constexpr uint8_t kCustomMode = 21;

// Prints the problem and the whole usage text to the error stream. Every command-line mistake
// returns kExitUsage this way; device-side failures return other codes.
int usage(Invocation& call, std::string_view problem) {
  call.err << kCommand << ": " << problem << "\n" << kUsage;
  return kExitUsage;
}

// Accepts only text that is entirely a number no larger than max. Empty text, a sign or trailing
// characters give nullopt. With base 16, "ff00aa" gives 0xFF00AA, while "0xff00aa" stops at the x
// and is refused.
std::optional<unsigned> parseNumber(std::string_view text, int base, unsigned max) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > max) {
    return std::nullopt;
  }
  return value;
}

// Eight bytes hold six hex digits plus the terminator. Each byte prints as two lowercase digits,
// so 255, 0, 16 becomes "ff0010".
std::string hexColour(uint8_t red, uint8_t green, uint8_t blue) {
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", red, green, blue);
  return text;
}

// Filled by parseRequest. For show and write, positions and colour stay empty.
struct KeylightRequest {
  std::string action;
  std::vector<int32_t> positions;  // set
  std::optional<unsigned> colour;  // set: 0xRRGGBB
};

// Empty on success, else what is wrong with the words.
std::string parseRequest(const std::vector<std::string>& args, KeylightRequest& request) {
  // args[0] must be "keyboard" and args[1] the action, so at least two words are needed.
  if (args.size() < 2 || args[0] != "keyboard") {
    return "only the keyboard has per-key colours; expected: keyboard show|set|write";
  }
  request.action = args[1];
  if (request.action == "show" || request.action == "write") {
    return args.size() == 2 ? "" : request.action + " takes no further arguments";
  }
  if (request.action != "set") {
    return "unknown action \"" + request.action + "\"";
  }
  // Words after the action may come in any order: --color takes the following word, and every
  // other word must be a key position. A second --color replaces the first, and the same position
  // may appear twice.
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--color") {
      // The assignment inside the condition stores the parsed colour. The value must also be
      // exactly six characters, so "ff" is refused even though it parses.
      if (i + 1 == args.size() || !(request.colour = parseNumber(args[i + 1], 16, 0xFFFFFF)) ||
          args[i + 1].size() != 6) {
        return "--color needs RRGGBB in hex";
      }
      // Skips the colour word so the loop does not read it as a position.
      ++i;
      continue;
    }
    // Positions run from 0 to kKeyPositions - 1; a larger number fails like a non-number.
    const auto position = parseNumber(args[i], 10, devices::keyboard::kKeyPositions - 1);
    if (!position) {
      return "POSITION must be a key number 0-" +
             std::to_string(devices::keyboard::kKeyPositions - 1) + ", not \"" + args[i] + "\"";
    }
    request.positions.push_back(static_cast<int32_t>(*position));
  }
  // Both parts are required. This is what lets runKeylight read *request.colour and keys.front()
  // without checking them.
  if (request.positions.empty() || !request.colour) {
    return "set needs at least one POSITION and --color RRGGBB";
  }
  return "";
}

// Puts the profile's per-key colours into the keyboard's LED buffer, which setKeyLight and
// writeLightMap work from.
void loadCustomColours(CTarvixKeyboardDevice& keyboard) {
  // Copies each profile colour, alpha included, as one LedColour in the same order, so buffer
  // entry i holds the colour that show prints for key i.
  std::vector<lighting::LedColour> colours;
  for (const profiles::CustomLightColor& c : keyboard.customLightColours()) {
    colours.push_back(lighting::LedColour{c.red, c.green, c.blue, c.alpha});
  }
  keyboard.setLedColours(colours);
}

int runKeylight(Invocation& call) {
  KeylightRequest request;
  // The words are checked before any device is opened, so a bad command line never touches the
  // keyboard.
  if (const std::string problem = parseRequest(call.args, request); !problem.empty()) {
    return usage(call, problem);
  }
  int exit = kExitOk;
  // When open fails it has already reported the problem and set exit, which is returned unchanged.
  auto session = ModelSession::open(call, kCommand, DeviceKind::Keyboard, exit);
  if (!session) {
    return exit;
  }
  auto* keyboard = dynamic_cast<CTarvixKeyboardDevice*>(&session->model());
  if (keyboard == nullptr) {
    call.err << kCommand << ": there is no keyboard model in this build\n";
    return kExitFailed;
  }
  // lightInfo and customLightColours read the profile loaded here, so this call must come first.
  if (keyboard->loadProfile() != protocol::kResultOk) {
    return session->failed(call.err, "the profile could not be loaded");
  }
  const profiles::LightInfoRecord light = keyboard->lightInfo();
  // The mode check also runs for show, so per-key colours are never printed for a profile in
  // another mode.
  if (light.mode != kCustomMode) {
    call.err << kCommand << ": per-key colours belong to the custom light mode " << int{kCustomMode}
             << "; the selected profile is in mode " << int{light.mode}
             << " (zrctl lighting keyboard --mode " << int{kCustomMode} << " first)\n";
    return kExitFailed;
  }
  if (request.action == "show") {
    const std::vector<profiles::CustomLightColor> colours = keyboard->customLightColours();
    // One line per run of neighbouring keys with the same colour.
    std::size_t lit = 0;
    // A run compares red, green and blue only; alpha is ignored. Example: keys 0-3 ff0000, key 4
    // black, keys 5-6 00ff00 print "0-3  ff0000" and "5-6  00ff00" with lit 6. Black runs print
    // nothing.
    for (std::size_t i = 0; i < colours.size();) {
      const profiles::CustomLightColor& c = colours[i];
      std::size_t end = i + 1;
      while (end < colours.size() && colours[end].red == c.red && colours[end].green == c.green &&
             colours[end].blue == c.blue) {
        ++end;
      }
      if (c.red != 0 || c.green != 0 || c.blue != 0) {
        call.out << i;
        // A one-key run prints as a single number, "7" rather than "7-7".
        if (end - i > 1) {
          call.out << "-" << end - 1;
        }
        call.out << "  " << hexColour(c.red, c.green, c.blue) << "\n";
        // lit counts keys, not printed lines.
        lit += end - i;
      }
      i = end;
    }
    call.out << lit << " of " << colours.size() << " keys lit (custom group "
             << int{light.customGroup} << ")\n";
    return kExitOk;
  }
  // The light map holds the keyboard's slot of each key: the device tables come first.
  if (keyboard->readDeviceTables() != protocol::kResultOk) {
    return session->failed(call.err, "the keyboard's key table could not be read");
  }
  // Refills the LED buffer from the profile, so write sends the saved colours and set paints on
  // top of them.
  loadCustomColours(*keyboard);
  if (request.action == "write") {
    if (keyboard->writeLightMap() != protocol::kResultOk) {
      return session->failed(call.err, "the per-key light map was not written");
    }
    call.out << "wrote the per-key light map to the keyboard\n";
    return kExitOk;
  }
  // The same edit as the window's painting: written first, saved only when the keyboard took it.
  const auto colour = *request.colour;
  std::vector<devices::KeyPaint> keys;
  for (int32_t position : request.positions) {
    // Here >> binds tighter than &, so 0x12AB34 splits into red 0x12, green 0xAB and blue 0x34.
    // Every listed key gets the same colour.
    keys.push_back(devices::KeyPaint{position, static_cast<uint8_t>(colour >> 16 & 0xFF),
                                     static_cast<uint8_t>(colour >> 8 & 0xFF),
                                     static_cast<uint8_t>(colour & 0xFF)});
  }
  // The switch reports the failed step. A Check or Write failure leaves the profile unchanged; a
  // Save failure means the keyboard already shows the new colours.
  const devices::KeyPaintResult painted = devices::paintKeyColours(*keyboard, nullptr, keys);
  switch (painted.failed) {
    case devices::KeyPaintResult::Step::None:
      break;
    case devices::KeyPaintResult::Step::Check:
    case devices::KeyPaintResult::Step::Write:
      return session->failed(call.err,
                             "the per-key light map was not written; nothing was changed");
    case devices::KeyPaintResult::Step::Save:
      return session->failed(call.err,
                             "the colours were written to the keyboard but the profile could not "
                             "be saved");
  }
  call.out << "keys";
  for (int32_t position : request.positions) {
    call.out << " " << position;
  }
  // All painted keys share one colour, so the first entry stands for every one of them.
  call.out << " now " << hexColour(keys.front().red, keys.front().green, keys.front().blue)
           << "; saved and written to the keyboard\n";
  return kExitOk;
}

}  // namespace

ZRCTL_COMMAND("keylight", "keylight keyboard show|set|write ...",
              "The keyboard's per-key colours in the custom light mode (21), kept in the\n"
              "selected profile:\n"
              "  keylight keyboard show                        the lit keys and their colours\n"
              "  keylight keyboard set POSITION... --color RRGGBB\n"
              "                                                colour keys (0-125; 000000 puts\n"
              "                                                them out), save the profile and\n"
              "                                                write the per-key light map\n"
              "  keylight keyboard write                       write the light map again\n",
              runKeylight);

}  // namespace zr::cli

// zrctl firekey mouse ...: the mouse's four fire-key sequences (guns 1-4, 30 shots each) in the
// user data folder, and their download to the mouse.

#include <charconv>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "cli/model_session.h"
#include "core/devices/mouse_device.h"
#include "core/macro/fire_key_store.h"
#include "core/profiles/data_folders.h"
#include "core/protocol/result_codes.h"

namespace zr::cli {
namespace {

constexpr std::string_view kCommand = "zrctl firekey";
constexpr std::string_view kUsage =
    "usage: zrctl firekey mouse show GUN\n"
    "       zrctl firekey mouse set GUN SHOT [--left|--right N] [--up|--down N] [--delay MS]\n"
    "       zrctl firekey mouse reset GUN\n"
    "       zrctl firekey mouse import GUN FILE\n"
    "       zrctl firekey mouse export GUN FILE\n"
    "       zrctl firekey mouse download\n";

// Binds the firekey command name and usage text to usageError.
int usage(Invocation& call, std::string_view problem) {
  return usageError(call, kCommand, kUsage, problem);
}

// Binds the firekey command name to refusal.
int refuse(Invocation& call, std::string_view reason) {
  return refusal(call, kCommand, reason);
}

// Accepts only a whole unsigned number within min..max. For example, "31" with max 30 fails, and
// "-1" fails because from_chars does not parse a sign into an unsigned type.
std::optional<unsigned> parseNumber(std::string_view text, unsigned min, unsigned max) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min ||
      value > max) {
    return std::nullopt;
  }
  return value;
}

// A shot with left set, x 5, up clear, y 3 and delay 40 gives "left 5, down 3, then 40 ms".
std::string describeShot(const macro::Shot& shot) {
  return std::string(shot.left ? "left " : "right ") + std::to_string(shot.x) +
         (shot.up ? ", up " : ", down ") + std::to_string(shot.y) + ", then " +
         std::to_string(shot.delay) + " ms";
}

// Applies the --left/--right/--up/--down/--delay options to shot; empty on success.
std::string applyShotOptions(const std::vector<std::string>& args, std::size_t from,
                             macro::Shot& shot) {
  // Options are read as pairs starting at from. A final option with no value is reported. When an
  // option is repeated, the last one wins.
  for (std::size_t i = from; i < args.size(); i += 2) {
    const std::string& option = args[i];
    if (i + 1 == args.size()) {
      return option + " needs a value";
    }
    const std::string& value = args[i + 1];
    if (option == "--delay") {
      const auto delay = parseNumber(value, 0, 0xFFFF);
      if (!delay) {
        return "--delay must be 0-65535 ms, not \"" + value + "\"";
      }
      shot.delay = static_cast<uint16_t>(*delay);
      continue;
    }
    // The direction flag and the distance are set together, so --right 10 after --left 5 leaves
    // left false and x 10.
    const bool horizontal = option == "--left" || option == "--right";
    if (!horizontal && option != "--up" && option != "--down") {
      return "unknown option \"" + option + "\"";
    }
    const auto distance = parseNumber(value, 0, 0xFF);
    if (!distance) {
      return option + " must be a distance 0-255, not \"" + value + "\"";
    }
    if (horizontal) {
      shot.left = option == "--left";
      shot.x = static_cast<uint8_t>(*distance);
    } else {
      shot.up = option == "--up";
      shot.y = static_cast<uint8_t>(*distance);
    }
  }
  return "";
}

// Opens the mouse model and writes all four fire-key sequences to the mouse in one call. This is
// the only action that talks to the device.
int download(Invocation& call) {
  int exit = kExitOk;
  auto session = ModelSession::open(call, kCommand, DeviceKind::Mouse, exit);
  if (!session) {
    return exit;
  }
  auto* mouse = dynamic_cast<devices::CTarvixMouseDevice*>(&session->model());
  if (mouse == nullptr) {
    return refuse(call, "there is no mouse model in this build");
  }
  if (mouse->writeFireKeys() != protocol::kResultOk) {
    return session->failed(call.err, "the fire-key sequences were not written to the mouse");
  }
  call.out << "wrote the four fire-key sequences to the mouse\n";
  return kExitOk;
}

// "download" is handled before any GUN is parsed, because it takes no further arguments. Every
// other action needs GUN as args[2].
int runFirekey(Invocation& call) {
  const std::vector<std::string>& args = call.args;
  if (args.size() < 2 || args[0] != "mouse") {
    return usage(call, "only the mouse has fire keys; expected: mouse ACTION ...");
  }
  const std::string& action = args[1];
  if (action == "download") {
    return args.size() == 2 ? download(call) : usage(call, "download takes no further arguments");
  }
  const bool known = action == "show" || action == "set" || action == "reset" ||
                     action == "import" || action == "export";
  if (!known) {
    return usage(call, "unknown action \"" + action + "\"");
  }
  if (args.size() < 3) {
    return usage(call, action + " needs a GUN (1-" + std::to_string(macro::kGunCount) + ")");
  }
  const auto gunNumber = parseNumber(args[2], 1, macro::kGunCount);
  if (!gunNumber) {
    return usage(call,
                 "GUN must be 1-" + std::to_string(macro::kGunCount) + ", not \"" + args[2] + "\"");
  }
  // GUN is 1-based on the command line and 0-based in the store, so GUN 4 becomes index 3.
  const int gun = static_cast<int>(*gunNumber) - 1;
  // show and reset take exactly "mouse ACTION GUN". import and export also take FILE. set has a
  // variable length and is checked in its own branch.
  const std::size_t expected = action == "import" || action == "export" ? 4 : 3;
  if (action != "set" && args.size() != expected) {
    return usage(call, "wrong number of arguments for '" + action + "'");
  }
  std::string error;
  const auto folder = profiles::userDeviceFolder(DeviceKind::Mouse, &error);
  if (!folder) {
    return refuse(call, "no user data folder: " + error);
  }
  // The store is given both the user device folder and the program data folder.
  macro::FireKeyStore store(*folder, profiles::programDataFolder());
  // A missing or unreadable file starts from the default one, as the page does at set-up.
  if (action != "reset" && action != "import") {
    // A failure here is only printed. The command still goes on to read or write the gun.
    if (const macro::Outcome ensured = store.ensureFiles(); !ensured) {
      call.err << kCommand << ": " << ensured.error << "\n";
    } else if (ensured.keptCorrupt) {
      call.err << kCommand << ": an unreadable file was kept as " << ensured.keptCorrupt->string()
               << "\n";
    }
  }

  if (action == "show") {
    // Prints every shot of the gun, numbered from 1.
    for (int s = 0; s < macro::kShotCount; ++s) {
      call.out << "shot " << (s + 1) << ": " << describeShot(store.readShot(gun, s)) << "\n";
    }
    return kExitOk;
  }
  if (action == "set") {
    if (args.size() < 4) {
      return usage(call, "set needs GUN and SHOT (1-" + std::to_string(macro::kShotCount) + ")");
    }
    const auto shotNumber = parseNumber(args[3], 1, macro::kShotCount);
    if (!shotNumber) {
      return usage(call, "SHOT must be 1-" + std::to_string(macro::kShotCount) + ", not \"" +
                             args[3] + "\"");
    }
    const int shotIndex = static_cast<int>(*shotNumber) - 1;
    // Starts from the stored shot, so options that are not given keep their current values.
    macro::Shot shot = store.readShot(gun, shotIndex);
    if (const std::string problem = applyShotOptions(args, 4, shot); !problem.empty()) {
      return usage(call, problem);
    }
    // Only the file changes. The mouse keeps its old sequence until download is run.
    const macro::Outcome written = store.writeShot(gun, shotIndex, shot);
    if (!written) {
      return refuse(call, written.error);
    }
    call.out << "gun " << (gun + 1) << " shot " << *shotNumber << ": " << describeShot(shot)
             << " (zrctl firekey mouse download sends it to the mouse)\n";
    return kExitOk;
  }
  // reset, import and export share the outcome handling below.
  macro::Outcome outcome;
  if (action == "reset") {
    outcome = store.reset(gun);
  } else if (action == "import") {
    outcome = store.importFile(gun, args[3]);
  } else {
    outcome = store.exportFile(gun, args[3]);
  }
  // A kept unreadable file is reported even when the outcome failed, before the refusal message.
  if (outcome.keptCorrupt) {
    call.err << kCommand << ": an unreadable file was kept as " << outcome.keptCorrupt->string()
             << "\n";
  }
  if (!outcome) {
    return refuse(call, outcome.error);
  }
  if (action == "reset") {
    call.out << "gun " << (gun + 1) << " has its default sequence again\n";
  } else if (action == "import") {
    call.out << "imported " << args[3] << " as gun " << (gun + 1) << "\n";
  } else {
    call.out << "exported gun " << (gun + 1) << " to " << args[3] << "\n";
  }
  return kExitOk;
}

}  // namespace

ZRCTL_COMMAND("firekey", "firekey mouse show|set|reset|import|export|download ...",
              "The mouse's four fire-key sequences (GUN 1-4, each 30 shots, SHOT 1-30): per\n"
              "shot a left click, a pull of the cursor and a wait. Edits change the files in\n"
              "the user data folder; download sends all four to the mouse.\n"
              "  firekey mouse show GUN               every shot of the gun\n"
              "  firekey mouse set GUN SHOT [--left|--right N] [--up|--down N] [--delay MS]\n"
              "                                       change one shot (distances 0-255, delay\n"
              "                                       0-65535 ms); options not given stay\n"
              "  firekey mouse reset GUN              the gun's default sequence\n"
              "  firekey mouse import GUN FILE        a sequence file as the gun's\n"
              "  firekey mouse export GUN FILE        the gun's file, unchanged\n"
              "  firekey mouse download               write the four sequences to the mouse\n",
              runFirekey);

}  // namespace zr::cli

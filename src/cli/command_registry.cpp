#include "cli/command_registry.h"

#include <algorithm>
#include <ostream>

#include "core/util/log.h"

namespace zr::cli {
namespace {

std::vector<CommandInfo>& table() {
  static std::vector<CommandInfo> entries;
  return entries;
}

constexpr std::string_view kDefaultSimulation = "keyboard,mouse,pad,headset";

void printHelp(std::ostream& out) {
  out << "zrctl - configure ZR Keyboard peripherals from the command line\n\n"
         "usage: zrctl [--simulate[=SPEC]] [--trace] COMMAND [ARGS...]\n\n"
         "global options:\n"
         "  --simulate[=SPEC]  use simulated devices instead of the attached ones. SPEC is a\n"
         "                     comma list of keyboard, keyboard@receiver, mouse,\n"
         "                     mouse@receiver, pad, headset; plain --simulate attaches\n"
         "                     keyboard,mouse,pad,headset\n"
         "  --trace            print every command packet and reply on stderr (also ZR_TRACE=1)\n"
         "  --help             show this text\n\n"
         "commands:\n";
  std::vector<CommandInfo> sorted = table();
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const CommandInfo& a, const CommandInfo& b) { return a.name < b.name; });
  for (const CommandInfo& info : sorted) {
    out << "  zrctl " << info.synopsis << "\n" << info.help;
    if (!info.help.empty() && info.help.back() != '\n') {
      out << '\n';
    }
  }
  out << "\nThe mouse's settings carry the primary screen size that the ZR Keyboard window last\n"
         "stored (in $XDG_CONFIG_HOME/ZR Keyboard/screen.json), or 1920 x 1080 when it never\n"
         "ran.\n";
  out << "\nexit status: 0 success, 1 a device or file operation failed, 2 usage error\n";
}

}  // namespace

bool registerCommand(const CommandInfo& info) {
  table().push_back(info);
  return true;
}

const std::vector<CommandInfo>& commands() {
  return table();
}

int runZrctl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  GlobalOptions options;
  std::size_t index = 0;
  for (; index < args.size(); ++index) {
    const std::string& arg = args[index];
    if (arg == "--help" || arg == "-h") {
      printHelp(out);
      return kExitOk;
    }
    if (arg == "--trace") {
      options.trace = true;
    } else if (arg == "--simulate") {
      options.simulateSpec = std::string(kDefaultSimulation);
    } else if (arg.rfind("--simulate=", 0) == 0) {
      options.simulateSpec = arg.substr(std::string_view("--simulate=").size());
      if (options.simulateSpec->empty()) {
        err << "zrctl: --simulate= needs a device list\n";
        return kExitUsage;
      }
    } else if (arg.rfind("--", 0) == 0) {
      err << "zrctl: unknown option " << arg << " (see zrctl --help)\n";
      return kExitUsage;
    } else {
      break;
    }
  }
  if (index == args.size()) {
    err << "zrctl: no command given (see zrctl --help)\n";
    return kExitUsage;
  }
  if (options.trace) {
    log::setTraceEnabled(true);
  }
  const std::string& name = args[index];
  for (const CommandInfo& info : table()) {
    if (info.name == name) {
      Invocation invocation{
          options, {args.begin() + static_cast<std::ptrdiff_t>(index) + 1, args.end()}, out, err};
      return info.run(invocation);
    }
  }
  err << "zrctl: unknown command '" << name << "' (see zrctl --help)\n";
  return kExitUsage;
}

}  // namespace zr::cli

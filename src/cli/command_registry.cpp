#include "cli/command_registry.h"

#include <algorithm>
#include <ostream>

#include "core/util/log.h"

namespace zr::cli {

int usageError(Invocation& call, std::string_view command, std::string_view usage,
               std::string_view problem) {
  call.err << command << ": " << problem << "\n" << usage;
  return kExitUsage;
}

int refusal(Invocation& call, std::string_view command, std::string_view reason) {
  call.err << command << ": " << reason << "\n";
  return kExitFailed;
}
namespace {

std::vector<CommandInfo>& table() {
  static std::vector<CommandInfo> entries;
  return entries;
}

constexpr std::string_view kDefaultSimulation = "keyboard,mouse,pad,headset";

// Prints a command's help text four spaces in from the left margin, whatever indentation the
// text was written with: the common leading blanks of its lines are replaced, deeper
// indentation within the text is kept.
void printIndented(std::ostream& out, std::string_view help) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < help.size();) {
    std::size_t end = help.find('\n', start);
    if (end == std::string_view::npos) {
      end = help.size();
    }
    lines.push_back(help.substr(start, end - start));
    start = end + 1;
  }
  std::size_t common = std::string_view::npos;
  for (std::string_view line : lines) {
    const std::size_t text = line.find_first_not_of(' ');
    if (text != std::string_view::npos) {
      common = std::min(common, text);
    }
  }
  for (std::string_view line : lines) {
    if (line.find_first_not_of(' ') == std::string_view::npos) {
      out << '\n';
    } else {
      out << "    " << line.substr(common) << '\n';
    }
  }
}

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
    out << "  zrctl " << info.synopsis << "\n";
    printIndented(out, info.help);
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

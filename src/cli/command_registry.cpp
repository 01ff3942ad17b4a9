/*
 * Keeps the command table that the ZRCTL_COMMAND initialisers of the command files fill, and sends
 * a command line to one of its entries. The table is a function-local static, so it exists before
 * the first registration whatever order the files' static initialisers run in. runZrctl reads
 * leading words that start with "--" as global options and stops at the first other word. It takes
 * that word as the command name and passes the remaining words as the invocation's args.
 */
#include "cli/command_registry.h"

#include <algorithm>
#include <ostream>

#include "cli/help_text.h"
#include "core/util/log.h"
#include "core/util/version_text.h"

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
    if (arg == "--man") {  // not listed in --help: the build writes the manual page with it
      printManPage(out, util::buildVersionText());
      return kExitOk;
    }
    if (arg == "--trace") {
      options.trace = true;
    } else if (arg == "--simulate") {
      options.simulateSpec = std::string(kDefaultSimulation);
    } else if (arg.rfind("--simulate=", 0) == 0) {
      // For example, "--simulate=mouse,pad" gives "mouse,pad", while a bare "--simulate" gives the
      // default list.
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
    // Tracing is turned on only once the whole option list has been accepted, just before the
    // command runs.
    log::setTraceEnabled(true);
  }
  const std::string& name = args[index];
  // If two commands register the same name, the first entry found wins.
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

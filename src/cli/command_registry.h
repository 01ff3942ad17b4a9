#pragma once
// zrctl's command table. Each command group lives in its own source file and registers itself
// with ZRCTL_COMMAND; main() parses the global options and dispatches on the first word.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr::cli {

// Exit codes of zrctl.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a device or file operation failed
inline constexpr int kExitUsage = 2;   // the command line was wrong

struct GlobalOptions {
  // Set when --simulate was given; holds the SPEC ("keyboard,mouse,pad,headset" by default).
  std::optional<std::string> simulateSpec;
  bool trace = false;
};

struct Invocation {
  const GlobalOptions& options;
  std::vector<std::string> args;  // words after the command name
  std::ostream& out;
  std::ostream& err;
};

// The two early ends of a command: a wrong command line (the problem and the usage text, exit 2)
// and a refused or failed operation (the reason, exit 1), each said on stderr after the command.
int usageError(Invocation& call, std::string_view command, std::string_view usage,
               std::string_view problem);
int refusal(Invocation& call, std::string_view command, std::string_view reason);

using CommandFunction = int (*)(Invocation& invocation);

struct CommandInfo {
  std::string_view name;      // first word, e.g. "list"
  std::string_view synopsis;  // e.g. "list"  or  "profile list KIND"
  std::string_view help;      // several lines, shown by --help
  CommandFunction run;
};

// Registers a command; used through ZRCTL_COMMAND at namespace scope.
bool registerCommand(const CommandInfo& info);
const std::vector<CommandInfo>& commands();

// Runs zrctl with the given arguments (argv[0] excluded); returns the exit code.
int runZrctl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zr::cli

#define ZRCTL_CONCAT_INNER(a, b) a##b
#define ZRCTL_CONCAT(a, b) ZRCTL_CONCAT_INNER(a, b)
#define ZRCTL_COMMAND(...)                                                     \
  [[maybe_unused]] static const bool ZRCTL_CONCAT(zrctlRegistered, __LINE__) = \
      ::zr::cli::registerCommand(::zr::cli::CommandInfo{__VA_ARGS__})

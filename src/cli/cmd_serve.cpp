// zrctl serve: runs the SDK server, so that the lighting clients a user already has list the
// attached devices and drive their lighting, until the time given with --for has passed or the
// user interrupts.

#include <charconv>
#include <mutex>
#include <ostream>
#include <string>

#include "cli/command_registry.h"
#include "cli/lighting_run.h"
#include "cli/run_time.h"
#include "core/sdk/sdk_service.h"

namespace zr::cli {
namespace {

// Only "serve", so messages here begin "serve:" rather than "zrctl serve:".
constexpr std::string_view kCommand = "serve";
constexpr std::string_view kUsage =
    "usage: zrctl serve [--address A] [--port P] [--allow-remote] [--for SECONDS]\n";

// Prints the problem and the usage text to the error stream and returns kExitUsage.
int usage(Invocation& call, std::string_view problem) {
  call.err << kCommand << ": " << problem << "\n" << kUsage;
  return kExitUsage;
}

// Each value option takes the next word. A value option given as the last word is reported as
// unexpected, and a repeated option keeps its last value.
int runServe(Invocation& call) {
  sdk::ServerOptions options;
  std::optional<double> seconds;
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    const std::string& arg = call.args[i];
    const bool hasValue = i + 1 < call.args.size();
    if (arg == "--address" && hasValue) {
      options.address = call.args[++i];
    } else if (arg == "--port" && hasValue) {
      const std::string& text = call.args[++i];
      unsigned port = 0;
      // The whole text must parse. For example "80x" stops early, "-1" does not parse as unsigned,
      // and "0" or "70000" fall outside 1 to 65535, so each is a usage error.
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
      if (text.empty() || ec != std::errc() || end != text.data() + text.size() || port == 0 ||
          port > 65535) {
        return usage(call, "--port needs a number from 1 to 65535, not \"" + text + "\"");
      }
      // The range check above means the cast cannot truncate.
      options.port = static_cast<std::uint16_t>(port);
    } else if (arg == "--allow-remote") {
      options.allowRemote = true;
    } else if (arg == "--for" && hasValue) {
      seconds = parseRunSeconds(call.args[++i]);
      if (!seconds) {
        return usage(call, "--for needs a number of seconds, not \"" + call.args[i] + "\"");
      }
    } else {
      return usage(call, "unexpected argument \"" + arg + "\"");
    }
  }

  // Created before LightingRun starts any thread.
  InterruptWait interrupts;  // before any thread starts
  int exitCode = kExitOk;
  std::unique_ptr<LightingRun> run = LightingRun::start(call, kCommand, exitCode);
  if (!run) {
    return exitCode;
  }
  // Counted once, before serving starts.
  const std::size_t attached = run->attachedModels().size();
  sdk::SdkService server(run->manager(), run->driver());
  // The listener runs on the server's thread while this one prints too: one lock for stdout.
  std::mutex outLock;
  // Called whenever control passes to a client or back. An empty client name prints "(unnamed)",
  // and std::endl flushes each line right away.
  server.setControlListener([&call, &outLock](bool inControl, const std::string& name) {
    const std::lock_guard lock(outLock);
    call.out << (inControl ? "client in control: " + (name.empty() ? "(unnamed)" : name)
                           : std::string("no client in control; devices back to their profiles"))
             << std::endl;
  });
  // On failure, lastError explains why, and run is released on return.
  if (!server.start(options)) {
    call.err << kCommand << ": " << server.lastError() << "\n";
    return kExitFailed;
  }
  {
    // Locked because the listener may already print once start has returned.
    const std::lock_guard lock(outLock);
    call.out << "serving " << attached << (attached == 1 ? " device" : " devices") << " on "
             << options.address << ":" << server.port() << "; stop with Ctrl-C" << std::endl;
  }
  // Serving continues on the server's thread during this wait.
  interrupts.wait(seconds);
  server.stop();
  call.out << "server stopped" << std::endl;
  return kExitOk;
}

}  // namespace

ZRCTL_COMMAND("serve", "serve [--address A] [--port P] [--allow-remote] [--for SECONDS]",
              "Lets lighting programs that speak the common SDK network protocol list the\n"
              "attached devices and set their modes and LED colours. Listens on 127.0.0.1:6742\n"
              "unless told otherwise; an address other than a loopback one needs --allow-remote,\n"
              "because the protocol has no authentication. Runs until Ctrl-C or --for SECONDS.\n"
              "Only one server runs at a time.\n",
              runServe);

}  // namespace zr::cli

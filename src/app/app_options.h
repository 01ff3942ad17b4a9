#pragma once
// The command line of zr-keyboard:
//   --demo[=SPEC]   simulated devices instead of the machine's (SPEC as zrctl --simulate;
//                   default: keyboard, mouse, mouse pad and headset)
//   --hidden        start hidden in the tray (desktop autostart)
//   --help, --version
// The toolkit's own options (-platform NAME, -style NAME, -reverse ...) are let through to it.
//
// main() reads the command line before the toolkit or the single-instance check start, so
// --help, --version and a wrong option are answered without a display and without waking a
// copy that already runs.

#include <QStringList>
#include <optional>
#include <string>

#include "sim/sim_product_list.h"

namespace zr::app {

struct AppOptions {
  std::optional<sim::SimSpec> demo;
  bool startHidden = false;
  bool help = false;
  bool version = false;
};

// Parses the arguments after the program name. On a bad argument returns nullopt and says why
// in error.
std::optional<AppOptions> parseAppOptions(const QStringList& arguments, QString& error);

QString appUsage();
// The line that follows the reason for a wrong option.
QString appUsageHint();

}  // namespace zr::app

#pragma once
// The command line of zr-keyboard:
//   --demo[=SPEC]   simulated devices instead of the machine's (SPEC as zrctl --simulate;
//                   default: keyboard, mouse, mouse pad and headset)
//   --hidden        start hidden in the tray (desktop autostart)
//   --help

#include <QStringList>
#include <optional>
#include <string>

#include "sim/sim_product_list.h"

namespace zr::app {

struct AppOptions {
  std::optional<sim::SimSpec> demo;
  bool startHidden = false;
  bool help = false;
};

// Parses the arguments after the program name. On a bad argument returns nullopt and says why
// in error.
std::optional<AppOptions> parseAppOptions(const QStringList& arguments, QString& error);

QString appUsage();

}  // namespace zr::app

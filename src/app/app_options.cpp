#include "app/app_options.h"

namespace zr::app {

std::optional<AppOptions> parseAppOptions(const QStringList& arguments, QString& error) {
  AppOptions options;
  for (const QString& arg : arguments) {
    if (arg == QLatin1String("--demo") || arg.startsWith(QLatin1String("--demo="))) {
      const QString spec =
          arg == QLatin1String("--demo")
              ? QString::fromLatin1(sim::kDefaultSimSpec.data(), sim::kDefaultSimSpec.size())
              : arg.mid(7);
      std::string problem;
      auto parsed = sim::parseSimSpec(spec.toStdString(), problem);
      if (!parsed) {
        error = QStringLiteral("--demo: %1").arg(QString::fromStdString(problem));
        return std::nullopt;
      }
      options.demo = std::move(parsed);
    } else if (arg == QLatin1String("--hidden")) {
      options.startHidden = true;
    } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
      options.help = true;
    } else {
      error = QStringLiteral("unknown argument \"%1\"").arg(arg);
      return std::nullopt;
    }
  }
  return options;
}

QString appUsage() {
  return QStringLiteral(
      "usage: zr-keyboard [--demo[=SPEC]] [--hidden]\n"
      "  --demo[=SPEC]  try the program with simulated devices; SPEC is a comma list of\n"
      "                 keyboard, keyboard@receiver, mouse, mouse@receiver, pad, headset\n"
      "                 (default: keyboard,mouse,pad,headset); the devices keep their\n"
      "                 memory between runs, shared with zrctl --simulate, unless named\n"
      "                 with :fresh (keyboard:fresh)\n"
      "  --hidden       start in the tray without showing the window\n");
}

}  // namespace zr::app

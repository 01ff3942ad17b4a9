/*
 * Reads the arguments after the program name left to right, skipping toolkit options and their
 * values, and records the program's own four options in an AppOptions. The first unknown argument
 * or unreadable demo spec ends the parse with nullopt and a reason in error. appUsage and
 * appUsageHint give the texts printed for --help and after an error.
 */
#include "app/app_options.h"

namespace zr::app {
namespace {

// How many arguments a toolkit option at arguments[i] takes (itself and its value); 0 when it
// is not one. The toolkit reads these itself once it starts.
qsizetype toolkitOptionLength(const QStringList& arguments, qsizetype i) {
  // Options that take a value, either as the next argument or joined as "-style=fusion".
  static const QStringList kWithValue = {
      QStringLiteral("-platform"),        QStringLiteral("-platformpluginpath"),
      QStringLiteral("-platformtheme"),   QStringLiteral("-plugin"),
      QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowicon"),
      QStringLiteral("-qwindowtitle"),    QStringLiteral("-style"),
      QStringLiteral("-stylesheet"),      QStringLiteral("-display"),
      QStringLiteral("-session")};
  static const QStringList kFlags = {QStringLiteral("-reverse"), QStringLiteral("-nograb"),
                                     QStringLiteral("-dograb"), QStringLiteral("-sync")};
  const QString& arg = arguments[i];
  if (kFlags.contains(arg)) {
    return 1;
  }
  if (kWithValue.contains(arg)) {
    // A value option as the last argument has no value, so it counts as 0 and is then reported as
    // unknown, e.g. ["-style"] fails with unknown argument "-style".
    return i + 1 < arguments.size() ? 2 : 0;
  }
  const qsizetype equals = arg.indexOf(QLatin1Char('='));
  // "-style=fusion" has '=' at index 6 and "-style" before it, so it is one argument; "=x" has '='
  // at 0 and is not a toolkit option.
  return equals > 0 && kWithValue.contains(arg.left(equals)) ? 1 : 0;
}

}  // namespace

std::optional<AppOptions> parseAppOptions(const QStringList& arguments, QString& error) {
  AppOptions options;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    if (const qsizetype skip = toolkitOptionLength(arguments, i); skip > 0) {
      // The loop's ++i moves one more, so skip 2 passes over the option and its value.
      i += skip - 1;
      continue;
    }
    const QString& arg = arguments[i];
    // "--demo=" is 7 characters, so mid(7) is the text after '='; an empty spec after "--demo="
    // still goes to parseSimSpec.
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
      // A repeated --demo replaces the spec of the earlier one.
      options.demo = std::move(parsed);
    } else if (arg == QLatin1String("--hidden")) {
      options.startHidden = true;
    } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
      options.help = true;
    } else if (arg == QLatin1String("--version")) {
      options.version = true;
    } else {
      // Any argument not recognised, including a bare word, ends the parse here.
      error = QStringLiteral("unknown argument \"%1\"").arg(arg);
      return std::nullopt;
    }
  }
  // An empty list gives the defaults: no demo, shown, neither help nor version.
  return options;
}

QString appUsage() {
  return QStringLiteral(
      "usage: zr-keyboard [--demo[=SPEC]] [--hidden] [--help] [--version]\n"
      "  --demo[=SPEC]  try the program with simulated devices; SPEC is a comma list of\n"
      "                 keyboard, keyboard@receiver, mouse, mouse@receiver, pad, headset\n"
      "                 (default: keyboard,mouse,pad,headset); the devices keep their\n"
      "                 memory between runs, shared with zrctl --simulate, unless named\n"
      "                 with :fresh (keyboard:fresh)\n"
      "  --hidden       start in the tray without showing the window\n"
      "  --help         show this text\n"
      "  --version      show the program's version\n");
}

QString appUsageHint() {
  return QStringLiteral("Try 'zr-keyboard --help' for the options.\n");
}

}  // namespace zr::app

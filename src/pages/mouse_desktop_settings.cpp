/*
 * Finds the program that opens the running desktop's mouse settings and starts it detached. The
 * XDG_CURRENT_DESKTOP names are matched against kDesktops, the match is kept only if its program
 * is on PATH, and that command is launched.
 */
#include "pages/mouse_desktop_settings.h"

#include <QProcess>
#include <QStandardPaths>
#include <array>

namespace zr::pages {
namespace {

// An empty string in arguments means the program starts with no argument.
struct KnownDesktop {
  const char* name;  // as XDG_CURRENT_DESKTOP spells it, compared without case
  const char* program;
  std::array<const char*, 1> arguments;  // empty strings are left out
};

// Each desktop's own mouse settings page.
constexpr std::array<KnownDesktop, 8> kDesktops{{
    {"GNOME", "gnome-control-center", {"mouse"}},
    {"Unity", "gnome-control-center", {"mouse"}},
    {"Budgie", "gnome-control-center", {"mouse"}},
    {"KDE", "systemsettings", {"kcm_mouse"}},
    {"XFCE", "xfce4-mouse-settings", {""}},
    {"X-Cinnamon", "cinnamon-settings", {"mouse"}},
    {"MATE", "mate-mouse-properties", {""}},
    {"LXQt", "lxqt-config-input", {""}},
}};

}  // namespace

std::optional<DesktopCommand> desktopMouseSettingsFor(const QString& desktopList) {
  // The session's list order wins over the table order: for "ubuntu:GNOME", "ubuntu" matches
  // nothing and "GNOME" gives gnome-control-center with the argument mouse.
  for (const QString& desktop : desktopList.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    for (const KnownDesktop& known : kDesktops) {
      if (desktop.trimmed().compare(QLatin1String(known.name), Qt::CaseInsensitive) == 0) {
        DesktopCommand command{QString::fromLatin1(known.program), {}};
        for (const char* argument : known.arguments) {
          if (*argument != '\0') {
            command.arguments << QString::fromLatin1(argument);
          }
        }
        return command;
      }
    }
  }
  return std::nullopt;
}

std::optional<DesktopCommand> desktopMouseSettings() {
  auto command = desktopMouseSettingsFor(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
  // An unset variable gives an empty list, and so nullopt.
  if (!command || QStandardPaths::findExecutable(command->program).isEmpty()) {
    return std::nullopt;
  }
  return command;
}

bool openDesktopMouseSettings(const DesktopCommand& command) {
  // True means only that the process was started.
  return QProcess::startDetached(command.program, command.arguments);
}

}  // namespace zr::pages

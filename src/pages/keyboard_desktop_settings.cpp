/*
 * Finds the program that opens the running desktop's own keyboard settings. The
 * XDG_CURRENT_DESKTOP list is matched against a fixed table of desktop names and their program and
 * argument. For the live session, the command is kept only when its program is found on PATH.
 */
#include "pages/keyboard_desktop_settings.h"

#include <QStandardPaths>
#include <array>

namespace zr::pages {
namespace {

struct KnownDesktop {
  const char* name;  // as XDG_CURRENT_DESKTOP spells it, compared without case
  const char* program;
  const char* argument;  // empty: none
};

// Each desktop's own keyboard settings page.
constexpr std::array<KnownDesktop, 8> kDesktops{{
    {"GNOME", "gnome-control-center", "keyboard"},
    {"Unity", "gnome-control-center", "keyboard"},
    {"Budgie", "gnome-control-center", "keyboard"},
    {"KDE", "systemsettings", "kcm_keyboard"},
    {"XFCE", "xfce4-keyboard-settings", ""},
    {"X-Cinnamon", "cinnamon-settings", "keyboard"},
    {"MATE", "mate-keyboard-properties", ""},
    {"LXQt", "lxqt-config-input", ""},
}};

}  // namespace

// Names are tried in the list's order, each against every row. For example, "ubuntu:GNOME" skips
// ubuntu, which has no row, and returns gnome-control-center with "keyboard". Spaces around a name
// are trimmed and case is ignored.
std::optional<DesktopCommand> desktopKeyboardSettingsFor(const QString& desktopList) {
  for (const QString& desktop : desktopList.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    for (const KnownDesktop& known : kDesktops) {
      if (desktop.trimmed().compare(QLatin1String(known.name), Qt::CaseInsensitive) == 0) {
        DesktopCommand command{QString::fromLatin1(known.program), {}};
        // An empty argument adds nothing, so XFCE, MATE and LXQt give commands with no arguments.
        if (*known.argument != '\0') {
          command.arguments << QString::fromLatin1(known.argument);
        }
        return command;
      }
    }
  }
  return std::nullopt;
}

std::optional<DesktopCommand> desktopKeyboardSettings() {
  // An unset variable gives an empty list, so no desktop matches and the result is nullopt.
  auto command = desktopKeyboardSettingsFor(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
  if (!command || QStandardPaths::findExecutable(command->program).isEmpty()) {
    return std::nullopt;
  }
  return command;
}

}  // namespace zr::pages

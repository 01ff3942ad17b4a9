#pragma once
// The desktop's own mouse settings: which program opens them for the running desktop
// (XDG_CURRENT_DESKTOP), and starting it detached. The mouse page shows its button only when
// such a program is known and installed.

#include <QString>
#include <QStringList>
#include <optional>

namespace zr::pages {

struct DesktopCommand {
  QString program;
  QStringList arguments;
};

// The command for the desktops named in desktopList (XDG_CURRENT_DESKTOP: names separated by
// ':'), the first known one winning; nullopt when none is known. Does not look at PATH.
std::optional<DesktopCommand> desktopMouseSettingsFor(const QString& desktopList);
// The command for this session, only when its program is found on PATH.
std::optional<DesktopCommand> desktopMouseSettings();
// Starts the command detached from this program; false when it could not be started.
bool openDesktopMouseSettings(const DesktopCommand& command);

}  // namespace zr::pages

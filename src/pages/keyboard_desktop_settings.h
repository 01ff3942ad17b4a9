#pragma once
// The desktop's own keyboard settings: which program opens them for the running desktop
// (XDG_CURRENT_DESKTOP). The keyboard's system section shows its button only when such a
// program is known and installed; it is started as the mouse page starts the mouse settings.

#include <QString>
#include <optional>

#include "pages/mouse_desktop_settings.h"

namespace zr::pages {

// The command for the desktops named in desktopList (names separated by ':'), the first known
// one winning; nullopt when none is known. Does not look at PATH.
std::optional<DesktopCommand> desktopKeyboardSettingsFor(const QString& desktopList);
// The command for this session, only when its program is found on PATH.
std::optional<DesktopCommand> desktopKeyboardSettings();

}  // namespace zr::pages

#pragma once
// The theme colours as QColor values for the shell windows' painting. The values themselves
// live once, in controls/palette.h.

#include <QColor>

#include "controls/palette.h"

namespace zr::shell::colours {

namespace p = zr::controls::palette;
inline const QColor window = p::color(p::kWindow);
inline const QColor panel = p::color(p::kPanel);
inline const QColor raised = p::color(p::kRaised);
inline const QColor border = p::color(p::kBorder);
inline const QColor text = p::color(p::kText);
inline const QColor dimText = p::color(p::kDimText);
inline const QColor disabled = p::color(p::kDisabled);
inline const QColor accent = p::color(p::kAccent);
inline const QColor accentHover = p::color(p::kAccentHover);
inline const QColor focus = p::color(p::kFocus);
inline const QColor success = p::color(p::kSuccess);
inline const QColor warning = p::color(p::kWarning);
inline const QColor error = p::color(p::kError);

}  // namespace zr::shell::colours

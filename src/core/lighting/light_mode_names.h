#pragma once
// The English names of the lighting modes' text ids ("light_mode_static" -> "Static"), for
// output without the window's translations (zrctl). The window shows the same names from its
// translation files; a test keeps the two in step.

#include <string>
#include <string_view>

namespace zr::lighting {

// The English name of a mode's text id; an id this table does not know (an edited data file)
// is returned as it stands.
std::string lightModeEnglishName(std::string_view nameId);

}  // namespace zr::lighting

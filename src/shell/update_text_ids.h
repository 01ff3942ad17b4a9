#pragma once
// The update check's texts in the window's language. The core names every row state, failure
// and overall status by a text id (src/core/update); this file gives lupdate those ids with
// their English, so both translation files carry them.

#include <QString>
#include <string_view>

namespace zr::shell {

// The translated text of one of the update check's ids; the core's English when the loaded
// translations lack it (never the bare id).
QString updateText(std::string_view textId);

}  // namespace zr::shell

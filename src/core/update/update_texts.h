#pragma once
// English wording of the update check's text ids, for zrctl and as the window's fallback
// when a translation lacks an id. Unknown ids come back unchanged.

#include <string_view>

namespace zr::update {

std::string_view englishText(std::string_view textId);

}  // namespace zr::update

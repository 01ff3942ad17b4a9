#pragma once
// The shown name of a light mode from its "LightName" text id in the built-in mode list.

#include <QString>
#include <string>

namespace zr::pages {

QString lightModeName(const std::string& nameId);

}  // namespace zr::pages

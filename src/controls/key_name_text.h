#pragma once
// Texts of the key tables' name ids, and the legend of each keyboard key position.

#include <QString>
#include <string_view>

namespace zr::controls {

// The installed translation of a key name id; the English name when no translation has it;
// the id itself only for ids that are not key names at all.
QString keyNameText(std::string_view nameId);

// The legend of key position 0-125: the name of its default key code ("Esc", "A", "Num 7"),
// empty for positions without a key of their own.
QString keyPositionLabel(int position);

// What a key position is called to the user: its legend, or for a key without one its place
// on the drawing of the given layout ("Unlabelled key, 18 from the left in row 1"); empty for
// a position the layout does not draw.
QString keyPositionName(int position, int layoutIndex);

}  // namespace zr::controls

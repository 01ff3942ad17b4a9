#pragma once
// The texts of key function codes on the key assignment page and the key labels: the name ids
// of the code tables in the current language, and a code's label as one text.

#include <QString>
#include <span>
#include <string>
#include <string_view>

#include "core/keys/key_code.h"
#include "core/keys/key_label.h"
#include "core/keys/key_tables.h"
#include "pages/key_assignment_form.h"

namespace zr::pages {

// The text of any name id of the code tables (function names and key names) in the current
// language; English when no translation has it.
QString functionNameText(std::string_view nameId);

// A code's label: its name ids' texts joined with "+", a macro's name as stored, or a fixed
// text; empty when the code has no label (the key keeps what it showed).
QString keyLabelText(keys::KeyFunctionCode code, std::span<const std::string> macroNames);

// The name of the key name table row equal to code in all three bytes (a key's own name for
// its default code); empty when there is none.
QString defaultKeyName(keys::KeyFunctionCode code);

// The name of a function category (the items of the page's function list).
QString categoryText(KeyCategory category);

// The name of mouse button 0-10 (the page's button list and the drawing's tips).
QString mouseButtonName(int button);

}  // namespace zr::pages

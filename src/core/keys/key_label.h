#pragma once
// The label of a key function code: the name ids (language keys) that name it, a macro's
// name, or a fixed text. Localisation is left to the caller.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/keys/key_code.h"

namespace zr::keys {

struct KeyLabel {
  enum class Kind {
    None,       // the code has no label; a key keeps the label it had
    NameIds,    // nameIds, localised and joined with "+"
    MacroName,  // text: the macro's name as stored (not localised)
    Text,       // text: a fixed text shown as it stands
  };
  Kind kind = Kind::None;
  std::vector<std::string_view> nameIds;
  std::string text;

  bool empty() const { return kind == Kind::None; }
};

// The fixed text of codes of unknown types.
inline constexpr std::string_view kUnknownCodeText = "关闭";

// Labels a code. Keyboard codes (types 0x00 and 0x20) are labelled from the code itself: the
// key's own row when one matches exactly, else one name per modifier bit that is set (left
// Ctrl ... right Windows) followed by the key's name; both bytes 0 give "close_text". Macro
// codes are labelled with macroNames[p1] (no label when p1 is not below its size).
KeyLabel labelForCode(KeyFunctionCode code, std::span<const std::string> macroNames = {});

// The label as text: name ids are passed through localize and joined with "+".
std::string labelText(const KeyLabel& label,
                      const std::function<std::string(std::string_view)>& localize);

}  // namespace zr::keys

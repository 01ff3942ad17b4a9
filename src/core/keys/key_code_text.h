#pragma once
// The text forms of a key function code used on the command line: "TT:P1:P2" in hex, or a
// name — a name id ("keyboard_key_A", "media_play"), a key name without its "keyboard_key_"
// prefix ("A", "Num 1", "Volume Up"), or modifiers and a key joined with "+" ("Ctrl+Shift+A",
// "RAlt+F4"; Ctrl, Shift, Alt and Win mean the left-hand keys). Names ignore case.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/keys/key_code.h"

namespace zr::keys {

struct KeyCodeParseResult {
  std::optional<KeyFunctionCode> code;
  std::string error;  // why the text was refused; empty on success
};

KeyCodeParseResult parseKeyCode(std::string_view text);

// A readable name for a code that parseKeyCode reads back to the same code where the code
// has a name ("LCtrl+A", "media_play", "mouse_key_left"); macro codes name the macro from
// macroNames when it exists; other codes give their hex form.
std::string keyCodeName(KeyFunctionCode code, std::span<const std::string> macroNames = {});

}  // namespace zr::keys

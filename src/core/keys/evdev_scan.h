#pragma once
// Linux key codes (the KEY_* numbers of the kernel's input layer) as the PC set-1 scan code and
// extended flag that the key table's capture entries hold, so that a key caught in the window
// finds the same row as a key reported by a keyboard in its scan code form.
//
// The kernel numbers the main block of keys like their set-1 make codes, so most codes map to
// themselves; the keys a keyboard sends with the 0xE0 prefix (right Ctrl and Alt, the Windows
// and menu keys, keypad Enter and /, Print, the navigation block, the arrows) and the
// international keys have codes of their own and are listed one by one. Right Shift and
// Num Lock follow the key table's entries (extended), Pause the plain 0x45.

#include <cstdint>
#include <optional>

namespace zr::keys {

struct ScanCode {
  std::uint16_t code = 0;
  bool extended = false;
};

// The scan code and extended flag of a Linux key code, as the key table stores them; nullopt
// for keys it has no row for.
std::optional<ScanCode> scanCodeFromEvdev(std::uint32_t evdevCode);

}  // namespace zr::keys

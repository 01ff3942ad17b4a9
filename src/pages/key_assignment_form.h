#pragma once
// What the key assignment page shows, without its widgets: the chosen function category and
// the choices and numbers of each category's controls. readAssignment turns the form into a
// key function code and showCode fills the form from one, both working on the page's working
// record (current half and default half of the key being edited).
//
// Choices are list positions (-1: nothing chosen); the lists hold their entries in the order of
// the code tables (mouse buttons, DPI, media, system, combination keys). Numbers are what the
// fields hold (a field that is not a number counts as 0); they are cut to the bits their code
// byte has when a code is made.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/keys/key_code.h"
#include "core/profiles/records.h"

namespace zr::pages {

// The function categories of "keyset_function_combo"; each is also the number of its tab.
enum class KeyCategory : int {
  None = -1,  // a code the page has no controls for
  Default = 0,
  MouseButton = 1,
  PointerMove = 2,
  WheelMove = 3,
  DpiStep = 4,
  Fire = 5,
  KeyboardKey = 6,
  Media = 7,
  System = 8,
  Macro = 9,
  GunKey = 10,
  Combination = 11,
};
inline constexpr int kKeyCategoryCount = 12;

// The options of the keyboard key category: no modifier, Ctrl, Shift, Alt, Windows.
inline constexpr int kModifierOptionCount = 5;
// The entry of the macro mode list that plays the macro a number of times.
inline constexpr int kRepeatMacroMode = 4;

struct KeyAssignmentForm {
  KeyCategory category = KeyCategory::None;
  int mouseButton = -1;
  // Pointer and wheel movement: direction 0 left / up, 1 right / down.
  int pointerDirection = -1;
  unsigned pointerCount = 0, pointerDelay = 0, pointerSpeed = 0;
  int wheelDirection = -1;
  unsigned wheelCount = 0, wheelDelay = 0, wheelSpeed = 0;
  int dpiStep = -1;
  unsigned fireInterval = 0, fireCount = 0;
  // Keyboard key: the modifier option (-1 none chosen) and the key's name id; an empty id is an
  // empty key field.
  int modifier = -1;
  std::string_view keyNameId;
  int media = -1;
  int system = -1;
  int macro = -1;
  int macroMode = -1;
  unsigned macroRepeat = 0;
  bool repeatVisible = false;
  int gunKey = -1;
  int combination = -1;
};

// The code half of a working record (bytes 2-4 of its current or default half).
keys::KeyFunctionCode currentCodeOf(const profiles::KeyAssignmentRecord& record);
keys::KeyFunctionCode defaultCodeOf(const profiles::KeyAssignmentRecord& record);
void setCurrentCode(profiles::KeyAssignmentRecord& record, keys::KeyFunctionCode code);

// The code the form stands for; it becomes the working record's current code (bytes 0-1 and 5
// of the current half are kept). The default category (or None)
// gives the default code; a list without a choice and a macro that does not exist (or none
// chosen) leave the code as it was. Returns the new current code.
keys::KeyFunctionCode readAssignment(const KeyAssignmentForm& form,
                                     profiles::KeyAssignmentRecord& working,
                                     std::size_t macroCount);

// Fills the form's controls for code (the choices of other categories stay as they are). A code
// equal to the working record's default shows the default category. A keyboard code whose key
// has no name becomes a keyboard code without key in the working record. Sets form.category
// (None: the page has no controls for the code and hides its panel).
void showCode(KeyAssignmentForm& form, keys::KeyFunctionCode code,
              profiles::KeyAssignmentRecord& working, std::size_t macroCount);

// The modifier option of a modifier key row 0-7 (left or right Ctrl 1, Shift 2, Alt 3,
// Windows 4), and the modifier bits of an option (0 for "none" and out of range).
int modifierOptionOfRow(std::size_t row);
std::uint8_t modifierBitsOfOption(int option);

// A key captured from the keyboard, as the key name row it matches (rows 0-112): a modifier
// row picks its modifier option and leaves no key; another key keeps the chosen modifier (none
// chosen: the "no modifier" option) and becomes the key. The form switches to the keyboard key
// category and its code becomes the working record's current code, which is returned. Rows
// without a capture entry change nothing.
keys::KeyFunctionCode captureKey(KeyAssignmentForm& form, std::size_t row,
                                 profiles::KeyAssignmentRecord& working, std::size_t macroCount);

}  // namespace zr::pages

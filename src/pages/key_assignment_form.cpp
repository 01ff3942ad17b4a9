#include "pages/key_assignment_form.h"

#include <optional>
#include <span>

#include "core/keys/key_tables.h"

namespace zr::pages {
namespace {

using keys::KeyCodeType;
using keys::KeyFunctionCode;

// Modifier key rows 0-7 of the key name table and the first row of ordinary keys.
constexpr std::size_t kModifierRows = 8;

std::optional<KeyFunctionCode> rowOf(std::span<const keys::KeyCodeRow> table, int choice) {
  if (choice < 0 || static_cast<std::size_t>(choice) >= table.size()) {
    return std::nullopt;
  }
  return table[static_cast<std::size_t>(choice)].code;
}

// The position of the row with the code's p1 and p2 (type not compared), or -1.
int choiceOf(std::span<const keys::KeyCodeRow> table, KeyFunctionCode code) {
  const auto row =
      keys::findRow(table, [&](KeyFunctionCode c) { return c.p1 == code.p1 && c.p2 == code.p2; });
  return row ? static_cast<int>(*row) : -1;
}

std::uint8_t low8(unsigned value) {
  return static_cast<std::uint8_t>(value & 0xFF);
}

// Keyboard codes: the key field, the modifier option and (for a code without a named key)
// a keyboard code without key in the working record.
KeyCategory showKeyboardCode(KeyAssignmentForm& form, KeyFunctionCode code,
                             profiles::KeyAssignmentRecord& working) {
  const auto names = keys::keyNameTable();
  if (code.p1 == 0) {
    for (const keys::KeyNameRow& row : names) {
      if (row.code.p1 == code.p1 && row.code.p2 == code.p2) {
        form.modifier = 0;
        form.keyNameId = row.nameId;
        return KeyCategory::KeyboardKey;
      }
    }
    form.modifier = -1;
    form.keyNameId = {};
    setCurrentCode(working, KeyFunctionCode(KeyCodeType::Keyboard, 0, 0));
    return KeyCategory::KeyboardKey;
  }
  if (code.p1 <= 128) {
    form.modifier = 0;  // several modifier bits have no option of their own
    for (std::size_t i = 0; i < kModifierRows; ++i) {
      const KeyFunctionCode row = names[i].code;
      if (row.is(KeyCodeType::Keyboard) && row.p1 == code.p1 && row.p2 == 0) {
        form.modifier = modifierOptionOfRow(i);
        break;
      }
    }
    // A modifier without key (p2 0) or a key without name leaves the key field empty rather
    // than showing the key chosen before.
    form.keyNameId = {};
    for (std::size_t i = kModifierRows; i < names.size(); ++i) {
      const KeyFunctionCode row = names[i].code;
      if (row.is(KeyCodeType::Keyboard) && row.p1 == 0 && row.p2 == code.p2) {
        form.keyNameId = names[i].nameId;
        break;
      }
    }
    return KeyCategory::KeyboardKey;
  }
  form.combination = choiceOf(keys::combinationKeyTable(), code);
  return KeyCategory::Combination;
}

}  // namespace

KeyFunctionCode currentCodeOf(const profiles::KeyAssignmentRecord& record) {
  return KeyFunctionCode(record.bytes[2], record.bytes[3], record.bytes[4]);
}

KeyFunctionCode defaultCodeOf(const profiles::KeyAssignmentRecord& record) {
  return KeyFunctionCode(record.bytes[8], record.bytes[9], record.bytes[10]);
}

void setCurrentCode(profiles::KeyAssignmentRecord& record, KeyFunctionCode code) {
  record.bytes[2] = code.type;
  record.bytes[3] = code.p1;
  record.bytes[4] = code.p2;
}

int modifierOptionOfRow(std::size_t row) {
  // Rows 0-3 are the left keys, 4-7 the right ones, both in the order Ctrl, Shift, Alt, Win.
  return row < kModifierRows ? static_cast<int>(row % 4) + 1 : 0;
}

std::uint8_t modifierBitsOfOption(int option) {
  return option >= 1 && option < kModifierOptionCount
             ? static_cast<std::uint8_t>(1U << (option - 1))
             : 0;
}

KeyFunctionCode readAssignment(const KeyAssignmentForm& form,
                               profiles::KeyAssignmentRecord& working, std::size_t macroCount) {
  std::optional<KeyFunctionCode> code;
  switch (form.category) {
    case KeyCategory::MouseButton:
      code = rowOf(keys::mouseButtonTable(), form.mouseButton);
      break;
    case KeyCategory::PointerMove:
      // Without a direction chosen the pointer moves left, as the list's first entry says.
      code = keys::makePointerMove(form.pointerDirection == 1, form.pointerDelay, form.pointerSpeed,
                                   low8(form.pointerCount));
      break;
    case KeyCategory::WheelMove:
      code = keys::makeWheelMove(form.wheelDirection == 1, form.wheelDelay, form.wheelSpeed,
                                 low8(form.wheelCount));
      break;
    case KeyCategory::DpiStep:
      code = rowOf(keys::dpiTable(), form.dpiStep);
      break;
    case KeyCategory::Fire:
      code = keys::makeFire(low8(form.fireInterval), low8(form.fireCount));
      break;
    case KeyCategory::KeyboardKey: {
      const std::uint8_t key = form.keyNameId.empty() ? 0 : currentCodeOf(working).p2;
      code = KeyFunctionCode(KeyCodeType::Keyboard, modifierBitsOfOption(form.modifier), key);
      break;
    }
    case KeyCategory::Media:
      code = rowOf(keys::mediaTable(), form.media);
      break;
    case KeyCategory::System:
      code = rowOf(keys::systemTable(), form.system);
      break;
    case KeyCategory::Macro:
      // A macro that no longer exists, or none chosen, leaves the code as it was.
      if (form.macro >= 0 && static_cast<std::size_t>(form.macro) < macroCount) {
        const auto number = static_cast<std::uint8_t>(form.macro);
        if (form.macroMode == kRepeatMacroMode) {
          code = KeyFunctionCode(KeyCodeType::RepeatMacro, number, low8(form.macroRepeat));
        } else {
          code =
              KeyFunctionCode(KeyCodeType::PlayMacro, number,
                              static_cast<std::uint8_t>(form.macroMode < 0 ? 0 : form.macroMode));
        }
      }
      break;
    case KeyCategory::GunKey:
      if (form.gunKey >= 0) {
        code = KeyFunctionCode(KeyCodeType::GunKey, low8(static_cast<unsigned>(form.gunKey)), 0);
      }
      break;
    case KeyCategory::Combination:
      code = rowOf(keys::combinationKeyTable(), form.combination);
      break;
    case KeyCategory::Default:
    case KeyCategory::None:
      working.restoreDefault();
      return currentCodeOf(working);
  }
  // A list without a choice leaves the code as it was.
  if (code) {
    setCurrentCode(working, *code);
  }
  return currentCodeOf(working);
}

void showCode(KeyAssignmentForm& form, KeyFunctionCode code, profiles::KeyAssignmentRecord& working,
              std::size_t macroCount) {
  const std::uint8_t type = code == defaultCodeOf(working) ? 0 : code.type;
  switch (static_cast<KeyCodeType>(type)) {
    case KeyCodeType::None:
      form.category = KeyCategory::Default;
      return;
    case KeyCodeType::MouseButton:
      form.mouseButton = choiceOf(keys::mouseButtonTable(), code);
      form.category = KeyCategory::MouseButton;
      return;
    case KeyCodeType::PointerMove:
      form.pointerDelay = code.p1 >> 4;
      form.pointerSpeed = code.p1 & 0x0F;
      form.pointerCount = code.p2 & 0x7F;
      form.pointerDirection = (code.p2 & 0x80) != 0 ? 1 : 0;
      form.category = KeyCategory::PointerMove;
      return;
    case KeyCodeType::WheelMove:
      form.wheelDelay = code.p1 >> 4;
      form.wheelSpeed = code.p1 & 0x0F;
      if ((code.p2 & 0x80) != 0) {
        form.wheelCount = 128U - (code.p2 & 0x7FU);
        form.wheelDirection = 1;
      } else {
        form.wheelCount = code.p2;
        form.wheelDirection = 0;
      }
      form.category = KeyCategory::WheelMove;
      return;
    case KeyCodeType::DpiStep:
      form.dpiStep = choiceOf(keys::dpiTable(), code);
      form.category = KeyCategory::DpiStep;
      return;
    case KeyCodeType::Fire:
      form.fireInterval = code.p1;
      form.fireCount = code.p2;
      form.category = KeyCategory::Fire;
      return;
    case KeyCodeType::Keyboard:
      form.category = showKeyboardCode(form, code, working);
      return;
    case KeyCodeType::Consumer:
      form.media = choiceOf(keys::mediaTable(), code);
      form.category = KeyCategory::Media;
      return;
    case KeyCodeType::System:
      form.system = choiceOf(keys::systemTable(), code);
      form.category = KeyCategory::System;
      return;
    case KeyCodeType::PlayMacro:
    case KeyCodeType::RepeatMacro: {
      // A macro number past the list (a macro since deleted) shows no choice at all.
      const bool known = code.p1 < macroCount;
      const bool repeat = code.is(KeyCodeType::RepeatMacro);
      form.macro = known ? code.p1 : -1;
      if (!known) {
        form.macroMode = -1;
      } else if (repeat) {
        form.macroMode = kRepeatMacroMode;
        form.macroRepeat = code.p2;
      } else {
        form.macroMode = code.p2 < kRepeatMacroMode ? code.p2 : -1;
      }
      form.repeatVisible = known && repeat;
      form.category = KeyCategory::Macro;
      return;
    }
    case KeyCodeType::GunKey:
      form.gunKey = code.p1;
      form.category = KeyCategory::GunKey;
      return;
    case KeyCodeType::TypeB0:
      form.category = KeyCategory::Combination;
      return;
    default:
      form.category = KeyCategory::None;
      return;
  }
}

KeyFunctionCode captureKey(KeyAssignmentForm& form, std::size_t row,
                           profiles::KeyAssignmentRecord& working, std::size_t macroCount) {
  const auto names = keys::keyNameTable();
  if (row >= keys::kCaptureRowCount) {
    return currentCodeOf(working);
  }
  form.category = KeyCategory::KeyboardKey;
  if (row < kModifierRows) {
    // A modifier on its own: its option is chosen and the key field emptied, so the code is
    // the modifier alone (a right-hand modifier is stored as the left-hand one).
    form.modifier = modifierOptionOfRow(row);
    form.keyNameId = {};
  } else {
    if (form.modifier < 0) {
      form.modifier = 0;
    }
    form.keyNameId = names[row].nameId;
    setCurrentCode(working,
                   KeyFunctionCode(KeyCodeType::Keyboard, modifierBitsOfOption(form.modifier),
                                   names[row].code.p2));
  }
  return readAssignment(form, working, macroCount);
}

}  // namespace zr::pages

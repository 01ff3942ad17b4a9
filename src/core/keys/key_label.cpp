/*
 * Labels key function codes according to their type. Keyboard codes are built from their modifier
 * bits and the key's usage. Most other types are found by a search of their page table from
 * key_tables. Macro codes take their name from the caller's list, and the stored-only types get no
 * label. labelText joins name ids through a localizer the caller supplies, and type bytes outside
 * the enum fall through the switch to the fixed kUnknownCodeText.
 */
#include "core/keys/key_label.h"

#include "core/keys/key_tables.h"

namespace zr::keys {
namespace {

// An empty id list leaves the label of kind None, so callers see "no label" rather than an empty
// name.
KeyLabel names(std::vector<std::string_view> ids) {
  KeyLabel label;
  if (!ids.empty()) {
    label.kind = KeyLabel::Kind::NameIds;
    label.nameIds = std::move(ids);
  }
  return label;
}

// No matching row, or a matching row whose id is empty, gives no label.
KeyLabel rowLabel(std::span<const KeyCodeRow> table, std::optional<std::size_t> row) {
  if (!row || table[*row].nameId.empty()) {
    return {};
  }
  return names({table[*row].nameId});
}

KeyLabel keyboardLabel(KeyFunctionCode code) {
  if (code.p1 == 0 && code.p2 == 0) {
    return names({"close_text"});
  }
  const auto rows = keyNameTable();
  // A single modifier or a plain key has a row of its own.
  for (const KeyNameRow& row : rows) {
    if (row.code.is(KeyCodeType::Keyboard) && row.code.p1 == code.p1 && row.code.p2 == code.p2) {
      return names({row.nameId});
    }
  }
  std::vector<std::string_view> ids;
  // Bits are walked from 0 to 7, and rows 0 to 7 hold the modifiers in the same bit order. So p1
  // 0x21 yields the ids of rows 0 and 5, in that order, before the key's id.
  for (std::size_t bit = 0; bit < 8; ++bit) {
    if ((code.p1 >> bit & 1U) != 0) {
      ids.push_back(rows[bit].nameId);
    }
  }
  if (code.p2 != 0) {
    const auto usageRow = findUsageRow(code.p2);
    if (!usageRow) {
      return {};  // an unknown key is not shown as its modifiers alone
    }
    ids.push_back(rows[*usageRow].nameId);
  }
  return names(std::move(ids));
}

}  // namespace

KeyLabel labelForCode(KeyFunctionCode code, std::span<const std::string> macroNames) {
  const auto sameParams = [code](KeyFunctionCode row) {
    return row.p1 == code.p1 && row.p2 == code.p2;
  };
  switch (code.kind()) {
    case KeyCodeType::None:
    case KeyCodeType::Keyboard:
      return keyboardLabel(code);
    case KeyCodeType::MouseButton:
      // Mouse buttons and DPI steps match on p1 alone, so any p2 gets the same label.
      return rowLabel(mouseButtonTable(), findRow(mouseButtonTable(), [code](KeyFunctionCode row) {
                        return row.p1 == code.p1;
                      }));
    case KeyCodeType::PointerMove:
      return names({(code.p2 & 0x80) != 0 ? "mouse_key_right_Swing" : "mouse_key_left_Swing"});
    case KeyCodeType::WheelMove:
      return names({(code.p2 & 0x80) != 0 ? "mouse_key_down_Swing" : "mouse_key_up_Swing"});
    case KeyCodeType::DpiStep:
      return rowLabel(dpiTable(), findRow(dpiTable(), [code](KeyFunctionCode row) {
                        return row.p1 == code.p1;
                      }));
    case KeyCodeType::Fire:
      return names({"mouse_key_fire_key"});
    case KeyCodeType::DpiShift:
      // Every DpiShift code maps to the one function row of that type, whatever its bytes hold.
      return rowLabel(functionTable(), findRow(functionTable(), [](KeyFunctionCode row) {
                        return row.is(KeyCodeType::DpiShift);
                      }));
    case KeyCodeType::Shortcut:
      // sameParams compares p1 and p2 only; the case has already fixed the type.
      return rowLabel(shortcutTable(), findRow(shortcutTable(), sameParams));
    case KeyCodeType::ShowWindow:
      return rowLabel(functionTable(), findRow(functionTable(), [code](KeyFunctionCode row) {
                        return row == code;
                      }));
    case KeyCodeType::Consumer:
      return rowLabel(mediaTable(), findRow(mediaTable(), sameParams));
    case KeyCodeType::System:
      return rowLabel(systemTable(), findRow(systemTable(), sameParams));
    case KeyCodeType::PlayMacro:
    case KeyCodeType::RepeatMacro: {
      KeyLabel label;
      if (code.p1 < macroNames.size()) {
        label.kind = KeyLabel::Kind::MacroName;
        label.text = macroNames[code.p1];
      }
      return label;
    }
    case KeyCodeType::Special:
    case KeyCodeType::MKey: {
      // Special and M-key codes first match the function table on type and p1; for type 0xA0 this
      // matches p1 0x02 or 0x00. The rest, FN 0xA0 0x01, GM 0x1B and the M keys 0xD0 0xA2 1 to 5,
      // fall back to an exact row of the key name table.
      const auto row = findRow(functionTable(), [code](KeyFunctionCode r) {
        return r.type == code.type && r.p1 == code.p1;
      });
      if (row) {
        return rowLabel(functionTable(), row);
      }
      for (const KeyNameRow& keyRow : keyNameTable()) {
        if (keyRow.code == code) {
          return names({keyRow.nameId});
        }
      }
      return {};
    }
    case KeyCodeType::Type15:
    case KeyCodeType::Type21:
    case KeyCodeType::Type50:
    case KeyCodeType::Type60:
    case KeyCodeType::GunKey:
    case KeyCodeType::TypeB0:
    case KeyCodeType::TypeC0:
      return {};
  }
  // Reached only for type bytes that no case names, such as 0x17.
  KeyLabel label;
  label.kind = KeyLabel::Kind::Text;
  label.text = std::string(kUnknownCodeText);
  return label;
}

std::string labelText(const KeyLabel& label,
                      const std::function<std::string(std::string_view)>& localize) {
  if (label.kind != KeyLabel::Kind::NameIds) {
    return label.text;
  }
  std::string text;
  for (std::size_t i = 0; i < label.nameIds.size(); ++i) {
    if (i > 0) {
      text += '+';
    }
    // Without a localizer, the ids are joined as they stand.
    text += localize ? localize(label.nameIds[i]) : std::string(label.nameIds[i]);
  }
  return text;
}

}  // namespace zr::keys

/*
 * Turns command-line text into key function codes and turns codes back into text. parseKeyCode
 * tries each form in turn: the hex form (any text with a colon), a single modifier name, a name
 * from the key tables through findNamed, and last a "+" combination through parseCombination.
 * keyCodeName builds a name from labelForCode and strips the "keyboard_key_" prefix. It keeps that
 * name only when parseKeyCode reads it back to the same code, so every name it prints is one the
 * parser accepts.
 */
#include "core/keys/key_code_text.h"

#include <array>
#include <cctype>
#include <charconv>

#include "core/keys/key_label.h"
#include "core/keys/key_tables.h"

namespace zr::keys {
namespace {

constexpr std::string_view kKeyPrefix = "keyboard_key_";

// Case folding is whatever std::tolower does in the current locale, applied byte by byte, so
// strings of different byte length never match.
bool equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) {
    text.remove_suffix(1);
  }
  return text;
}

// Ids without the prefix come back unchanged, so the short form of a non-keyboard id is the id
// itself.
std::string_view shortName(std::string_view nameId) {
  if (nameId.substr(0, kKeyPrefix.size()) == kKeyPrefix) {
    nameId.remove_prefix(kKeyPrefix.size());
  }
  return nameId;
}

// The first two parts end at a colon and the third is the rest of the text, and each part must be
// one or two hex digits of either case. "1:a:FF" gives 01 0A FF, while "20:02:04:05" fails because
// its third part is "04:05".
std::optional<KeyFunctionCode> parseHex(std::string_view text) {
  std::array<std::uint8_t, 3> bytes{};
  std::size_t index = 0;
  while (index < 3) {
    const std::size_t colon = text.find(':');
    const std::string_view part = index < 2 ? text.substr(0, colon) : text;
    if ((index < 2 && colon == std::string_view::npos) || part.empty() || part.size() > 2) {
      return std::nullopt;
    }
    unsigned value = 0;
    // The whole part must be consumed, so a sign, an "0x" prefix or a space inside a part is
    // refused; two digits keep the value within 0xFF for the cast.
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value, 16);
    if (ec != std::errc() || end != part.data() + part.size()) {
      return std::nullopt;
    }
    bytes[index++] = static_cast<std::uint8_t>(value);
    if (index < 3) {
      text.remove_prefix(colon + 1);
    }
  }
  return KeyFunctionCode(bytes[0], bytes[1], bytes[2]);
}

// Codes reachable by one name, in the order names are looked up: the key name table first,
// then the page lists and the label-only tables.
std::optional<KeyFunctionCode> findNamed(std::string_view name) {
  // The key name table accepts both the full id and its short form, but the page tables below
  // accept only the full id. Because this table is searched first, a name found in several tables
  // takes the key name table's code.
  for (const KeyNameRow& row : keyNameTable()) {
    if (equalNoCase(name, row.nameId) || equalNoCase(name, shortName(row.nameId))) {
      return row.code;
    }
  }
  const std::array<std::span<const KeyCodeRow>, 6> tables = {mouseButtonTable(), dpiTable(),
                                                             mediaTable(),       systemTable(),
                                                             shortcutTable(),    functionTable()};
  for (const auto& table : tables) {
    for (const KeyCodeRow& row : table) {
      // Rows with an empty id, such as those of the combination table, cannot be reached by name.
      if (!row.nameId.empty() && equalNoCase(name, row.nameId)) {
        return row.code;
      }
    }
  }
  return std::nullopt;
}

// The modifier bit of a modifier name ("LCtrl", "keyboard_key_LCtrl", "Ctrl"), or 0.
std::uint8_t modifierBit(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::uint8_t>, 4> kAliases = {{
      {"Ctrl", modifier::kLeftCtrl},
      {"Shift", modifier::kLeftShift},
      {"Alt", modifier::kLeftAlt},
      {"Win", modifier::kLeftWin},
  }};
  for (const auto& [alias, bit] : kAliases) {
    if (equalNoCase(name, alias)) {
      return bit;
    }
  }
  // Rows 0 to 7 of the key name table are the eight modifiers, each with p1 = 1 << row and p2 0,
  // so the row's own p1 is the bit.
  const auto rows = keyNameTable();
  for (std::size_t i = 0; i < 8; ++i) {
    if (equalNoCase(name, rows[i].nameId) || equalNoCase(name, shortName(rows[i].nameId))) {
      return rows[i].code.p1;
    }
  }
  return 0;
}

// "MOD+MOD+KEY" or "MOD+MOD": the modifier part is split at each "+", the last part is a key
// of the keyboard rows (so "Ctrl+Num +" reads as Ctrl with the keypad plus).
std::optional<KeyFunctionCode> parseCombination(std::string_view text, std::string& error) {
  std::uint8_t modifiers = 0;
  for (;;) {
    // The whole remaining text is checked before it is split, so a name that holds "+" is taken as
    // one name. For example, "Ctrl+Num +" first gives Ctrl; then "Num +" is found whole and ends
    // the loop.
    if (modifierBit(text) != 0 || findNamed(text)) {
      break;  // the rest is one name, even when it holds a "+"
    }
    const std::size_t plus = text.find('+');
    // A leading "+", or no "+" left, ends the split, and the remaining text must be one key or
    // modifier name. "Ctrl+" leaves empty text here, and the check below catches it.
    if (plus == std::string_view::npos || plus == 0) {
      break;
    }
    const std::uint8_t bit = modifierBit(trim(text.substr(0, plus)));
    if (bit == 0) {
      error = "\"" + std::string(trim(text.substr(0, plus))) + "\" is not a modifier key";
      return std::nullopt;
    }
    modifiers |= bit;
    text = trim(text.substr(plus + 1));
  }
  if (text.empty()) {
    error = "a key must follow the last \"+\"";
    return std::nullopt;
  }
  // A last part that is itself a modifier adds its bit with no key, so "Ctrl+Shift" gives
  // 20:03:00.
  if (const std::uint8_t bit = modifierBit(text); bit != 0) {
    return KeyFunctionCode(KeyCodeType::Keyboard, static_cast<std::uint8_t>(modifiers | bit), 0);
  }
  const auto code = findNamed(text);
  // After modifiers, only a plain keyboard row (type 0x20, p1 0) may follow. A consumer name such
  // as "Volume Up" is refused, and so is "win_key_text", whose function row has p1 0x80.
  if (!code || !code->is(KeyCodeType::Keyboard) || code->p1 != 0) {
    error = "\"" + std::string(text) + "\" is not a keyboard key";
    return std::nullopt;
  }
  return KeyFunctionCode(KeyCodeType::Keyboard, modifiers, code->p2);
}

}  // namespace

KeyCodeParseResult parseKeyCode(std::string_view text) {
  KeyCodeParseResult result;
  text = trim(text);
  if (text.empty()) {
    result.error = "empty key code";
    return result;
  }
  // Any colon sends the text to the hex parser alone; if it fails, no name lookup is tried.
  if (text.find(':') != std::string_view::npos) {
    result.code = parseHex(text);
    if (!result.code) {
      result.error = "\"" + std::string(text) + "\" is not a code of the form TT:P1:P2 (hex)";
    }
    return result;
  }
  // Lone modifier aliases are tried before the tables, so that "Ctrl", "Shift", "Alt" and "Win"
  // give the left-hand keys as p1 bits.
  if (const std::uint8_t bit = modifierBit(text); bit != 0) {
    result.code = KeyFunctionCode(KeyCodeType::Keyboard, bit, 0);
    return result;
  }
  if ((result.code = findNamed(text))) {
    return result;
  }
  // The text is split at "+" only when the whole text is no known name.
  if (text.find('+') != std::string_view::npos) {
    result.code = parseCombination(text, result.error);
    return result;
  }
  result.error = "unknown key name \"" + std::string(text) +
                 "\" (give a key name such as Ctrl+A or a code TT:P1:P2)";
  return result;
}

std::string keyCodeName(KeyFunctionCode code, std::span<const std::string> macroNames) {
  const KeyLabel label = labelForCode(code, macroNames);
  // A macro's stored name is not something the parser reads, so the hex code is appended to keep
  // the output exact.
  if (label.kind == KeyLabel::Kind::MacroName) {
    return "macro \"" + label.text + "\" (" + formatKeyCode(code) + ")";
  }
  if (label.kind != KeyLabel::Kind::NameIds) {
    return formatKeyCode(code);
  }
  // Only names that read back as the very same code stand for it.
  std::string name =
      labelText(label, [](std::string_view id) { return std::string(shortName(id)); });
  // For example, p1 0x03 with p2 0x04 is labelled with the ids of key rows 0, 1 and 8, and
  // parseCombination reads that name back. Every fire code is labelled "mouse_key_fire_key", but
  // that name parses to 14:50:02, so a code such as 14:20:05 falls through to its hex form.
  const KeyCodeParseResult back = parseKeyCode(name);
  if (back.code && *back.code == code) {
    return name;
  }
  return formatKeyCode(code);
}

}  // namespace zr::keys

#pragma once
// The built-in key code tables and the name-id list the labels come from. Name ids are keys
// of the language files; the tables keep the order of the page's choice lists.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/keys/key_code.h"

namespace zr::keys {

// The name-id list: positions 0-57 name the page-list and label-only tables, positions
// 58-199 the rows 0-141 of the key name table.
inline constexpr std::size_t kNameIdCount = 200;
inline constexpr std::size_t kKeyNameIdBase = 58;
std::span<const std::string_view> nameIdList();

// One row of a code table. nameId is empty for rows without a name (combination keys).
struct KeyCodeRow {
  KeyFunctionCode code;
  std::string_view nameId;
};

// One row of the key name table; virtualKey is the virtual-key code of the key (0 where the
// key has none), kept for the recorder of key events.
struct KeyNameRow {
  std::uint16_t virtualKey;
  KeyFunctionCode code;
  std::string_view nameId;
};

inline constexpr std::size_t kKeyNameRowCount = 142;
// Rows 0-7 modifiers, 8-113 keyboard keys, 114-131 consumer keys, 132-134 system,
// 135-139 M1-M5, 140 FN, 141 GM.
std::span<const KeyNameRow> keyNameTable();

// Scan code and extended flag that a keyboard reports for rows 0-112 of the key name table
// (PC set-1 make codes). Row 113 has no entry.
struct CaptureScanEntry {
  std::uint16_t scanCode;
  bool extended;
};
inline constexpr std::size_t kCaptureRowCount = 113;
std::span<const CaptureScanEntry> captureScanTable();
// The key name row whose capture entry matches, or nullopt.
std::optional<std::size_t> findCaptureRow(std::uint16_t scanCode, bool extended);

// Page list tables (index = position in the page's choice list).
std::span<const KeyCodeRow> mouseButtonTable();     // 5
std::span<const KeyCodeRow> dpiTable();             // 3
std::span<const KeyCodeRow> mediaTable();           // 18
std::span<const KeyCodeRow> systemTable();          // 3
std::span<const KeyCodeRow> combinationKeyTable();  // 11, unnamed
// Label-only tables.
std::span<const KeyCodeRow> shortcutTable();  // 9
std::span<const KeyCodeRow> functionTable();  // 15

// First row of a table that satisfies the predicate; nullopt when none does.
template <typename Pred>
std::optional<std::size_t> findRow(std::span<const KeyCodeRow> table, Pred pred) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (pred(table[i].code)) {
      return i;
    }
  }
  return std::nullopt;
}

// The key name row for a keyboard usage (rows 8-113, type 0x20, p1 0), or nullopt.
std::optional<std::size_t> findUsageRow(std::uint8_t usage);

}  // namespace zr::keys

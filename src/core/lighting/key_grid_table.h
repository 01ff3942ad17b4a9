#pragma once
// The keyboard seen as 23 columns by 6 rows of key positions (row 0 is the top row). A value of
// 126 or more means that the grid cell holds no key.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zr::lighting {

struct KeyGridTable {
  static constexpr std::size_t kColumns = 23;
  static constexpr std::size_t kRows = 6;
  static constexpr std::uint8_t kKeyPositions = 126;  // key positions 0-125
  static constexpr std::uint8_t kNoKey = 126;

  static const std::array<std::array<std::uint8_t, kRows>, kColumns> kGrid;

  // Key position at (column, row), or nullopt when the cell holds no key or lies off the grid.
  static std::optional<std::uint8_t> key(int column, int row);
  struct Cell {
    std::uint8_t column;
    std::uint8_t row;
  };
  // First cell (columns searched from 0, rows from 0) holding the key position.
  static std::optional<Cell> find(std::uint8_t position);
};

}  // namespace zr::lighting

/*
 * Holds a fixed 23-column by 6-row grid of key positions, indexed column first, and answers
 * lookups in both directions. Any cell whose value is kNoKey or above is treated as empty.
 */
#include "core/lighting/key_grid_table.h"

namespace zr::lighting {

const std::array<std::array<std::uint8_t, KeyGridTable::kRows>, KeyGridTable::kColumns>
    KeyGridTable::kGrid{{
        {126, 120, 121, 122, 123, 124},  // column 0
        {126, 21, 42, 63, 84, 105},     {0, 22, 43, 64, 102, 106},    {1, 23, 44, 65, 85, 20},
        {2, 24, 45, 66, 86, 107},       {3, 25, 46, 67, 87, 126},     {4, 26, 47, 68, 88, 127},
        {18, 27, 48, 69, 89, 108},      {5, 28, 49, 70, 90, 128},     {6, 29, 50, 71, 91, 129},
        {7, 30, 51, 72, 92, 109},  // column 10
        {8, 31, 52, 73, 93, 125},       {9, 32, 53, 74, 94, 110},     {10, 33, 54, 62, 100, 111},
        {11, 34, 55, 75, 19, 130},      {12, 101, 103, 79, 95, 112},  {13, 35, 56, 82, 80, 113},
        {14, 36, 57, 83, 96, 114},      {15, 37, 58, 17, 81, 115},    {126, 38, 59, 76, 97, 116},
        {126, 39, 60, 77, 98, 104},  // column 20
        {126, 40, 61, 78, 99, 117},     {126, 41, 16, 119, 118, 131},
    }};

// Out-of-range coordinates and empty cells both give nullopt, so callers need no separate bounds
// check; key(1, 1) gives 21.
std::optional<std::uint8_t> KeyGridTable::key(int column, int row) {
  if (column < 0 || row < 0 || column >= static_cast<int>(kColumns) ||
      row >= static_cast<int>(kRows)) {
    return std::nullopt;
  }
  const std::uint8_t k = kGrid[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
  if (k >= kNoKey) {
    return std::nullopt;
  }
  return k;
}

// Positions at or above kNoKey never match, even where they appear in the grid.
std::optional<KeyGridTable::Cell> KeyGridTable::find(std::uint8_t position) {
  if (position >= kNoKey) {
    return std::nullopt;
  }
  // The search runs column by column and returns the first match: find(21) gives column 1, row 1,
  // and find(0) gives column 2, row 0.
  for (std::size_t x = 0; x < kColumns; ++x) {
    for (std::size_t y = 0; y < kRows; ++y) {
      if (kGrid[x][y] == position) {
        return Cell{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)};
      }
    }
  }
  return std::nullopt;
}

}  // namespace zr::lighting

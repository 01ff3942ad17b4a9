#pragma once
// The keyboard as a client's matrix: rows and columns of cells, each empty or holding one LED.
// It comes from the keyboard layout the window draws (data/layouts/*.json: every key position
// with its place and size in key units): a key lands in the cell under its centre, rows and
// columns counted in whole key units. Positions the layout does not draw have no LED. Without
// a readable layout the 23 x 6 key grid of the lighting effects is used.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace zr::sdk {

struct KeyMatrix {
  std::uint32_t height = 0;
  std::uint32_t width = 0;
  // LED i of the zone is key position positions[i]; LEDs run row by row, left to right.
  std::vector<std::uint8_t> positions;
  // height x width, row-major: the LED index in the zone, or 0xFFFFFFFF for no key.
  std::vector<std::uint32_t> cells;
};

// From the text of a layout file; nullopt when it has no usable key. Keys with a position
// outside 0-125, given twice, or without a place are left out; a key whose cell is taken
// goes to the nearest free cell to its right in the same row.
std::optional<KeyMatrix> keyMatrixFromLayout(std::string_view json);
// The layout file serving layout index 0 in folder (the first file in name order when none
// names it); nullopt when no file there gives a matrix.
std::optional<KeyMatrix> keyMatrixFromFolder(const std::filesystem::path& folder);
KeyMatrix keyMatrixFromGrid();
// The program's layouts ("layouts" beside "DefaultData"), else the key grid.
KeyMatrix programKeyMatrix();

}  // namespace zr::sdk

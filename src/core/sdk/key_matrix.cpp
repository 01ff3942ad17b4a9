/*
 * Turns a keyboard layout into a KeyMatrix. Each usable key of the JSON becomes a Placed record
 * with its key position and the row and column under its centre. build() sorts those records,
 * moves a key whose cell is taken to the right, and numbers the LEDs row by row.
 * keyMatrixFromFolder() tries the .json files of a folder in name order, and programKeyMatrix()
 * falls back to the fixed rows and columns of lighting::KeyGridTable when no layout file gives a
 * matrix.
 */
#include "core/sdk/key_matrix.h"

#include <json/json.h>
#include <algorithm>
#include <array>
#include <cmath>

#include "core/lighting/key_grid_table.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/json_file.h"

namespace zr::sdk {
namespace {

constexpr std::size_t kPositions = lighting::KeyGridTable::kKeyPositions;
constexpr std::uint32_t kEmpty = 0xFFFFFFFFU;
constexpr double kMaxUnits = 64.0;  // a board is never wider or taller than this

// A missing field returns the fallback unchecked. A field that is present but not a number, not
// finite, negative or above kMaxUnits gives nullopt, and the caller drops the key. The bound keeps
// x + w / 2 at most 96, so the floor and uint32 cast that follow stay small.
std::optional<double> number(const Json::Value& key, const char* name, double fallback) {
  const Json::Value& v = key[name];
  if (v.isNull()) {
    return fallback;
  }
  if (!v.isNumeric()) {
    return std::nullopt;
  }
  const double d = v.asDouble();
  if (!std::isfinite(d) || d < 0 || d > kMaxUnits) {
    return std::nullopt;
  }
  return d;
}

struct Placed {
  std::uint8_t position;
  std::uint32_t row;
  std::uint32_t column;
};

// The stable sort keeps input order among keys on the same cell, so the first of them takes the
// cell and the later ones slide right.
KeyMatrix build(std::vector<Placed> keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const Placed& a, const Placed& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });
  KeyMatrix m;
  for (const Placed& k : keys) {
    m.height = std::max(m.height, k.row + 1);
    m.width = std::max(m.width, k.column + 1);
  }
  std::vector<std::vector<std::int64_t>> grid(m.height);
  std::vector<Placed> placed;
  for (const Placed& k : keys) {
    auto& row = grid[k.row];
    std::uint32_t column = k.column;
    // Example: two keys both centred on row 0, column 3. The first gets column 3; the second finds
    // it taken and lands in column 4, or further right if 4 is taken too. Width grows to match.
    while (column < row.size() && row[column] >= 0) {
      ++column;
    }
    if (row.size() <= column) {
      row.resize(column + 1, -1);
    }
    row[column] = k.position;
    m.width = std::max(m.width, column + 1);
  }
  // This is filled only after every collision is settled, so width is final. LED indices are
  // handed out in row-major visiting order, which makes positions[] run row by row. Cells past the
  // end of a short row stay kEmpty.
  m.cells.assign(std::size_t{m.height} * m.width, kEmpty);
  for (std::uint32_t r = 0; r < m.height; ++r) {
    for (std::uint32_t c = 0; c < grid[r].size(); ++c) {
      if (grid[r][c] >= 0) {
        m.cells[std::size_t{r} * m.width + c] = static_cast<std::uint32_t>(m.positions.size());
        m.positions.push_back(static_cast<std::uint8_t>(grid[r][c]));
      }
    }
  }
  return m;
}

bool servesIndexZero(const Json::Value& root) {
  const Json::Value& indices = root["layoutIndices"];
  if (!indices.isArray()) {
    return false;
  }
  for (const Json::Value& i : indices) {
    if (i.isInt() && i.asInt() == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<KeyMatrix> keyMatrixFromLayout(std::string_view json) {
  const profiles::ReadResult parsed = profiles::CJsonFile::ParseText(json);
  const Json::Value& root = parsed.value;
  if (!root.isObject() || !root["keys"].isArray()) {
    return std::nullopt;
  }
  std::vector<Placed> keys;
  // seen is set only once a key is accepted. So the first valid key at a position wins, and a
  // rejected entry does not block a later one with the same position.
  std::array<bool, kPositions> seen{};
  for (const Json::Value& key : root["keys"]) {
    if (!key.isObject() || !key["position"].isInt()) {
      continue;
    }
    const int position = key["position"].asInt();
    if (position < 0 || position >= static_cast<int>(kPositions) ||
        seen[static_cast<std::size_t>(position)]) {
      continue;
    }
    // x and y fall back to -1, which the check below rejects, so a key without a place is dropped.
    // w and h fall back to one key unit.
    const auto x = number(key, "x", -1);
    const auto y = number(key, "y", -1);
    const auto w = number(key, "w", 1);
    const auto h = number(key, "h", 1);
    if (!x || !y || !w || !h || *x < 0 || *y < 0) {
      continue;
    }
    seen[static_cast<std::size_t>(position)] = true;
    // Row and column are the key unit under the centre. For example, x 2.5 with w 1.5 gives
    // floor(3.25) = column 3, and y 1 with h 2 gives floor(2.0) = row 2.
    keys.push_back(Placed{static_cast<std::uint8_t>(position),
                          static_cast<std::uint32_t>(std::floor(*y + *h / 2)),
                          static_cast<std::uint32_t>(std::floor(*x + *w / 2))});
  }
  if (keys.empty()) {
    return std::nullopt;
  }
  return build(std::move(keys));
}

std::optional<KeyMatrix> keyMatrixFromFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".json") {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  const profiles::CJsonFile reader;
  std::optional<KeyMatrix> first;
  for (const auto& file : files) {
    const std::string text = reader.ReadText(file);
    auto matrix = keyMatrixFromLayout(text);
    if (!matrix) {
      continue;
    }
    // The first file in name order that serves layout index 0 wins at once. The text is parsed a
    // second time here for its layoutIndices.
    if (servesIndexZero(profiles::CJsonFile::ParseText(text).value)) {
      return matrix;
    }
    if (!first) {
      first = std::move(matrix);
    }
  }
  return first;
}

KeyMatrix keyMatrixFromGrid() {
  std::vector<Placed> keys;
  std::array<bool, kPositions> seen{};
  for (std::size_t row = 0; row < lighting::KeyGridTable::kRows; ++row) {
    for (std::size_t column = 0; column < lighting::KeyGridTable::kColumns; ++column) {
      const auto key = lighting::KeyGridTable::key(static_cast<int>(column), static_cast<int>(row));
      if (key && !seen[*key]) {
        seen[*key] = true;
        keys.push_back(
            Placed{*key, static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column)});
      }
    }
  }
  // build() sizes the matrix to its outermost keys, and the copy below widens it to the table's
  // size. Keys keep their row and column, so the row-major order and the LED indices in cells
  // still match positions.
  KeyMatrix m = build(std::move(keys));
  // The grid's own size, even where its edge columns hold no key.
  if (m.width < lighting::KeyGridTable::kColumns || m.height < lighting::KeyGridTable::kRows) {
    KeyMatrix full;
    full.height = lighting::KeyGridTable::kRows;
    full.width = lighting::KeyGridTable::kColumns;
    full.positions = m.positions;
    full.cells.assign(std::size_t{full.height} * full.width, kEmpty);
    for (std::uint32_t r = 0; r < m.height; ++r) {
      for (std::uint32_t c = 0; c < m.width; ++c) {
        full.cells[std::size_t{r} * full.width + c] = m.cells[std::size_t{r} * m.width + c];
      }
    }
    return full;
  }
  return m;
}

KeyMatrix programKeyMatrix() {
  // The layouts folder is a sibling of the program data folder, under its parent.
  if (const auto data = profiles::programDataFolder()) {
    if (auto m = keyMatrixFromFolder(data->parent_path() / "layouts")) {
      return std::move(*m);
    }
  }
  return keyMatrixFromGrid();
}

}  // namespace zr::sdk

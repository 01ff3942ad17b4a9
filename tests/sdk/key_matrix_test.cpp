// The keyboard's matrix zone from the layout files the window draws, and from broken ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/sdk/key_matrix.h"
#include "profiles/temp_folder.h"

namespace zr::sdk {
namespace {

constexpr std::uint32_t kEmpty = 0xFFFFFFFFU;

// Every LED sits in exactly one cell, and that cell names it.
void expectConsistent(const KeyMatrix& m) {
  ASSERT_EQ(m.cells.size(), std::size_t{m.height} * m.width);
  std::vector<int> seen(m.positions.size(), 0);
  for (std::uint32_t cell : m.cells) {
    if (cell != kEmpty) {
      ASSERT_LT(cell, m.positions.size());
      ++seen[cell];
    }
  }
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
  EXPECT_EQ(std::set<std::uint8_t>(m.positions.begin(), m.positions.end()).size(),
            m.positions.size());
}

TEST(KeyMatrix, TheShippedLayoutsPlaceEveryKeyOnce) {
  // The build tree's copy of data/layouts, where the program finds them.
  const std::filesystem::path folder = std::string(ZR_BUILD_DATA_DIR) + "/layouts";
  for (const char* name : {"ansi.json", "iso.json"}) {
    SCOPED_TRACE(name);
    std::ifstream in(folder / name);
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    const auto m = keyMatrixFromLayout(json);
    ASSERT_TRUE(m);
    std::size_t keys = 0;
    for (std::size_t at = json.find("\"position\""); at != std::string::npos;
         at = json.find("\"position\"", at + 1)) {
      ++keys;
    }
    EXPECT_EQ(m->positions.size(), keys);
    EXPECT_EQ(m->height, 6U);
    expectConsistent(*m);
  }
  // The folder gives the layout that serves index 0.
  const auto fromFolder = keyMatrixFromFolder(folder);
  ASSERT_TRUE(fromFolder);
  std::ifstream in(folder / "ansi.json");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(fromFolder->positions, keyMatrixFromLayout(text.str())->positions);
}

TEST(KeyMatrix, CentresPickTheCellAndTakenCellsMoveRight) {
  // Row 0: two keys whose centres fall in cell 1, the second moves to cell 2; a wide key at 3.
  // Row 1: one key. Broken entries are left out.
  const auto m = keyMatrixFromLayout(R"({"keys": [
      {"position": 5, "x": 0.75, "y": 0},
      {"position": 6, "x": 1.0, "y": 0.25},
      {"position": 7, "x": 2.5, "y": 0, "w": 2},
      {"position": 9, "x": 0, "y": 1},
      {"position": 9, "x": 4, "y": 1},
      {"position": 126, "x": 1, "y": 1},
      {"position": 8, "x": "a", "y": 1},
      {"position": 10, "y": 1},
      {"x": 1, "y": 1}]})");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->positions, (std::vector<std::uint8_t>{5, 6, 7, 9}));
  EXPECT_EQ(m->height, 2U);
  EXPECT_EQ(m->width, 4U);
  EXPECT_EQ(m->cells, (std::vector<std::uint32_t>{kEmpty, 0, 1, 2, 3, kEmpty, kEmpty, kEmpty}));

  EXPECT_FALSE(keyMatrixFromLayout("{\"keys\": []}"));
  EXPECT_FALSE(keyMatrixFromLayout("not json"));
}

TEST(KeyMatrix, FallsBackToTheKeyGrid) {
  zr::testing::TempFolder empty;
  EXPECT_FALSE(keyMatrixFromFolder(empty.path()));
  const KeyMatrix grid = keyMatrixFromGrid();
  EXPECT_EQ(grid.height, 6U);
  EXPECT_EQ(grid.width, 23U);
  expectConsistent(grid);
}

}  // namespace
}  // namespace zr::sdk

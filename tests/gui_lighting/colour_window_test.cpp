// The colour window: edits clamp, hex entry, favourites remembered in the palette file, and an
// unreadable palette file kept aside.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>

#include "common/data_home.h"
#include "core/profiles/data_folders.h"
#include "pages/colour_palette_file.h"
#include "pages/colour_window.h"

namespace zr::pages {
namespace {

TEST(ColourWindow, EditsClampAndHexEntrySetsTheColour) {
  testing::DataHome home;
  QColor chosen;
  ColourWindow* window =
      ColourWindow::open(nullptr, QColor(1, 2, 3), [&](QColor c) { chosen = c; });
  EXPECT_EQ(ColourWindow::open(nullptr, Qt::red, [](QColor) {}), window);  // one at a time
  auto* g = window->findChild<QLineEdit*>("color_edit_g");
  g->setText("999");
  emit g->editingFinished();
  EXPECT_EQ(g->text(), "255");
  EXPECT_EQ(window->colour(), QColor(1, 255, 3));
  auto* hex = window->findChild<QLineEdit*>("color_edit_hex");
  hex->setText("#zz");  // refused: the current colour stays
  emit hex->editingFinished();
  EXPECT_EQ(window->colour(), QColor(1, 255, 3));
  hex->setText("80C0FF");
  emit hex->editingFinished();
  window->findChild<QPushButton*>("okbtn")->click();
  EXPECT_EQ(chosen, QColor(0x80, 0xC0, 0xFF));
}

TEST(ColourWindow, CheckedFavouriteKeepsTheChosenColourAcrossOpenings) {
  testing::DataHome home;
  {
    ColourWindow window(nullptr, Qt::black);
    window.findChild<QToolButton*>("collect_color_option_3")->click();  // empty: selected only
    window.findChild<QToolButton*>("color_option_0")->click();          // stored in it
  }
  ColourPaletteFile file = ColourPaletteFile::standard();
  file.load();
  EXPECT_EQ(file.selectedFavourite, 3);
  EXPECT_TRUE(file.favourites[3].used);
  EXPECT_EQ(file.favourites[3].colour, ColourPaletteFile::presetColours()[0]);
  EXPECT_EQ(file.selectedPreset, 0);

  ColourWindow again(nullptr, Qt::black);
  again.findChild<QToolButton*>("collect_color_option_3")->click();
  EXPECT_EQ(again.colour(), ColourPaletteFile::presetColours()[0]);
}

// Moving the focus through the red, green, blue and hex edits chooses nothing: the checked
// favourite keeps the colour it holds.
TEST(ColourWindow, FocusThroughTheEditsKeepsTheCheckedFavourite) {
  testing::DataHome home;
  {
    ColourWindow window(nullptr, Qt::black);
    window.findChild<QToolButton*>("collect_color_option_3")->click();
    window.findChild<QToolButton*>("color_option_0")->click();  // favourite 3 holds preset 0
  }
  ColourWindow window(nullptr, QColor(10, 20, 30));  // favourite 3 is checked again
  for (const char* name : {"color_edit_r", "color_edit_g", "color_edit_b", "color_edit_hex"}) {
    emit window.findChild<QLineEdit*>(name)->editingFinished();
  }
  EXPECT_EQ(window.colour(), QColor(10, 20, 30));
  ColourPaletteFile file = ColourPaletteFile::standard();
  file.load();
  EXPECT_EQ(file.favourites[3].colour, ColourPaletteFile::presetColours()[0]);
}

TEST(ColourWindow, UnreadablePaletteFileIsKeptAside) {
  testing::DataHome home;
  const auto path = profiles::userDataRoot() / ColourPaletteFile::kFileName;
  std::filesystem::create_directories(path.parent_path());
  QFile bad(QString::fromStdString(path.string()));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("{ not json");
  bad.close();
  ColourPaletteFile file = ColourPaletteFile::standard();
  file.load();
  ASSERT_TRUE(file.keptAside);
  EXPECT_TRUE(std::filesystem::exists(*file.keptAside));
  EXPECT_FALSE(file.favourites[0].used);
  EXPECT_TRUE(file.saveFavourites());
}

}  // namespace
}  // namespace zr::pages

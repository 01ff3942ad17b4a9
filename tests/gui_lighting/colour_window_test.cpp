// The colour window: edits clamp, hex entry, favourites remembered in the palette file, and an
// unreadable palette file kept aside.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "common/data_home.h"
#include "core/profiles/data_folders.h"
#include "core/util/file_read.h"
#include "pages/colour_palette_file.h"
#include "pages/colour_window.h"

namespace zr::pages {
namespace {

// The callback records the colour that OK hands back. A second open() returns the same pointer
// instead of a new window.
TEST(ColourWindow, EditsClampAndHexEntrySetsTheColour) {
  testing::DataHome home;
  QColor chosen;
  ColourWindow* window =
      ColourWindow::open(nullptr, QColor(1, 2, 3), [&](QColor c) { chosen = c; });
  EXPECT_EQ(ColourWindow::open(nullptr, Qt::red, [](QColor) {}), window);  // one at a time
  auto* g = window->findChild<QLineEdit*>("color_edit_g");
  // "999" is above the 0–255 component range, so on editingFinished the edit is rewritten to 255
  // and only green changes: (1,2,3) becomes (1,255,3).
  g->setText("999");
  // setText alone does not emit editingFinished, so the test emits it by hand to run the window's
  // handler as if focus had left the field.
  emit g->editingFinished();
  EXPECT_EQ(g->text(), "255");
  EXPECT_EQ(window->colour(), QColor(1, 255, 3));
  auto* hex = window->findChild<QLineEdit*>("color_edit_hex");
  hex->setText("#zz");  // refused: the current colour stays
  emit hex->editingFinished();
  EXPECT_EQ(window->colour(), QColor(1, 255, 3));
  // Hex is accepted without a leading '#': 80C0FF splits into 0x80, 0xC0 and 0xFF, that is 128,
  // 192 and 255.
  hex->setText("80C0FF");
  emit hex->editingFinished();
  // The callback only fires on OK, so chosen stays a default QColor until this click.
  window->findChild<QPushButton*>("okbtn")->click();
  EXPECT_EQ(chosen, QColor(0x80, 0xC0, 0xFF));
}

TEST(ColourWindow, CheckedFavouriteKeepsTheChosenColourAcrossOpenings) {
  testing::DataHome home;
  {
    // The window lives in an inner scope so it is destroyed before the palette file is read back,
    // and the checks below expect the favourite choices to be on disk by then.
    ColourWindow window(nullptr, Qt::black);
    window.findChild<QToolButton*>("collect_color_option_3")->click();  // empty: selected only
    window.findChild<QToolButton*>("color_option_0")->click();          // stored in it
  }
  // The file keeps the selected favourite, that favourite's colour and the selected preset index.
  ColourPaletteFile file = ColourPaletteFile::standard();
  file.load();
  EXPECT_EQ(file.selectedFavourite, 3);
  EXPECT_TRUE(file.favourites[3].used);
  EXPECT_EQ(file.favourites[3].colour, ColourPaletteFile::presetColours()[0]);
  EXPECT_EQ(file.selectedPreset, 0);

  // A new window reads the same file, so checking favourite 3 now gives preset 0's colour instead
  // of black.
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
  // The colour passed in wins over the checked favourite's colour, and emitting editingFinished on
  // unchanged edits must change neither the window nor the file.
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
  // The palette path lies under the user data root; create_directories makes any missing parent
  // folders so the invalid JSON can be written there.
  const auto path = profiles::userDataRoot() / ColourPaletteFile::kFileName;
  std::filesystem::create_directories(path.parent_path());
  QFile bad(QString::fromStdString(path.string()));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("{ not json");
  bad.close();
  ColourPaletteFile file = ColourPaletteFile::standard();
  file.load();
  // load() sets keptAside to a path that must exist afterwards. The favourites fall back to
  // unused, and a save then succeeds.
  ASSERT_TRUE(file.keptAside);
  EXPECT_TRUE(std::filesystem::exists(*file.keptAside));
  EXPECT_FALSE(file.favourites[0].used);
  EXPECT_TRUE(file.saveFavourites());
}

// Four cases, each in its own data home: a FIFO, a symlink to /dev/zero, a 2 GiB sparse file and a
// readable file whose read is made to fail with EMFILE. In every case load() must return with the
// built-in colours.
TEST(ColourWindow, APaletteFileThatIsNoFileOrCannotBeReadNeverHoldsTheWindow) {
  // A pipe once blocked the colour window in open(); /dev/zero or a sparse 2 GiB file ended in
  // std::bad_alloc; a read error was taken for corruption.
  enum class Hostile { Fifo, DevZero, Sparse, TooManyFiles };
  for (const Hostile hostile :
       {Hostile::Fifo, Hostile::DevZero, Hostile::Sparse, Hostile::TooManyFiles}) {
    // SCOPED_TRACE tags failures with the enum's integer so the failing case can be told apart.
    SCOPED_TRACE(static_cast<int>(hostile));
    testing::DataHome home;
    const auto path = profiles::userDataRoot() / ColourPaletteFile::kFileName;
    std::filesystem::create_directories(path.parent_path());
    // Valid palette JSON, used only in the EMFILE case to check that the file is left byte for
    // byte as written.
    const std::string good = R"({"coloroptioninfo": {"palletDialogcoloroption_selectitem": 7}})";
    switch (hostile) {
      case Hostile::Fifo:
        // Opening a FIFO for reading waits for a writer, so load() must not open it the usual way.
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
      case Hostile::DevZero:
        std::filesystem::create_symlink("/dev/zero", path);
        break;
      case Hostile::Sparse:
        std::ofstream(path).close();
        // std::uintmax_t{2} << 30 is 2,147,483,648 bytes, and resize_file extends the empty file
        // without writing any data.
        std::filesystem::resize_file(path, std::uintmax_t{2} << 30);
        break;
      case Hostile::TooManyFiles:
        std::ofstream(path) << good;
        // The hook returns EMFILE only for the palette path and 0 for any other, so no other read
        // fails.
        util::setReadFaultHookForTesting(
            [path](const std::filesystem::path& p) { return p == path ? EMFILE : 0; });
        break;
    }
    ColourPaletteFile file = ColourPaletteFile::standard();
    file.load();  // returns, with the built-in colours
    EXPECT_FALSE(file.favourites[0].used);
    // A read error is not taken as corruption: nothing is kept aside, saving refuses, and once the
    // hook is cleared the file still holds exactly good.
    if (hostile == Hostile::TooManyFiles) {
      EXPECT_FALSE(file.keptAside);
      EXPECT_FALSE(file.saveFavourites()) << "its other part is unknown: not rewritten";
      util::setReadFaultHookForTesting({});
      QFile kept(QString::fromStdString(path.string()));
      ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
      EXPECT_EQ(kept.readAll().toStdString(), good);
    } else {
      // In the other cases saving succeeds, and because symlink_status does not follow links, the
      // FIFO and the /dev/zero link must have been replaced by a regular file.
      EXPECT_TRUE(file.saveFavourites());
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
    }
  }
}

}  // namespace
}  // namespace zr::pages

// The Fire keys section of the mouse page, end to end: widgets → sequence files in the user's
// mouse folder → the fire-key image on the simulated mouse; an unreadable file at start; the
// file dialogs through their seam.

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/macro/fire_key_store.h"
#include "core/profiles/data_folders.h"
#include "mouse_page_fixture.h"
#include "pages/fire_key_section.h"

namespace zr::testing {
namespace {

namespace fs = std::filesystem;

QByteArray readFile(const fs::path& path) {
  QFile file(QString::fromStdString(path.string()));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FireKeyTest : public MousePageTest {
 protected:
  void TearDown() override {
    pages::FireKeySection::setFileChooser({});
    MousePageTest::TearDown();
  }

  pages::FireKeySection* openSection() {
    if (openMouseSection(QStringLiteral("fire_key_section")) == nullptr) {
      return nullptr;
    }
    auto* section = child<pages::FireKeySection>(QStringLiteral("fire_key_section"));
    // The first shot is on the page once the files are set up.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !edit("bullet_delay_eidt")->text().isEmpty(); }, 5000));
    return section;
  }
  QLineEdit* edit(const char* name) { return child<QLineEdit>(QString::fromLatin1(name)); }
  QPushButton* button(const char* name) { return child<QPushButton>(QString::fromLatin1(name)); }
  QCheckBox* check(const char* name) { return child<QCheckBox>(QString::fromLatin1(name)); }

  // Chooses a shot and waits until its values are shown.
  void showShot(pages::FireKeySection& section, const char* gunButton, const char* shotButton) {
    QSignalSpy shown(&section, &pages::FireKeySection::shotShown);
    button(gunButton)->click();
    button(shotButton)->click();
    // The first read is dropped: the shot chosen next is shown instead, once (a later answer to
    // the first choice would be counted as the next action's).
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() >= 1; }, 5000));
    QTest::qWait(100);
    ASSERT_EQ(shown.count(), 1);
  }
  void type(const char* name, const char* text) {
    QLineEdit* e = edit(name);
    e->clear();
    QTest::keyClicks(e, QString::fromLatin1(text));
    QTest::keyClick(e, Qt::Key_Return);
  }
  void setChecked(const char* name, bool on) {
    if (check(name)->isChecked() != on) {
      check(name)->click();
    }
  }
};

TEST_F(FireKeyTest, AnEditedShotReachesTheMousesImage) {
  start("mouse");
  pages::FireKeySection* section = openSection();
  ASSERT_NE(section, nullptr);
  ASSERT_NO_FATAL_FAILURE(showShot(*section, "shoot_gun_op_2", "bullet_op_3"));
  EXPECT_EQ(child<QLabel>(QStringLiteral("bullet_select_index"))->text(), "4");

  QSignalSpy finished(section, &pages::FireKeySection::actionFinished);
  type("bullet_x_eidt", "12");
  type("bullet_y_eidt", "7");
  type("bullet_delay_eidt", "40");
  setChecked("bullet_x_check", true);   // pull to the left
  setChecked("bullet_y_check", false);  // pull downwards
  EXPECT_EQ(check("bullet_x_check")->text(), "To the left");
  EXPECT_EQ(check("bullet_y_check")->text(), "Downwards");
  button("shootdate_save_btn")->click();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return button("shootdate_save_btn")->isEnabled() && finished.count() >= 1; }, 5000));

  const std::vector<uint8_t> image = fireKeyMemory();
  ASSERT_GE(image.size(), 24U);
  EXPECT_EQ(image[0], 0xAA);
  EXPECT_EQ(image[1], 0x55);
  EXPECT_EQ(image[4] | image[5] << 8, 4);  // four sequences
  const std::size_t block = image[16 + 2 * 2] | image[16 + 2 * 2 + 1] << 8;
  const std::size_t events = block + 4 + 4 * 18;  // shot 3 = events 18-23
  ASSERT_GE(image.size(), events + 24);
  const std::vector<uint8_t> expected{10, 0, 0x81, 0x01,  // left button down, 10 ms
                                      0,  0, 0x01, 0x01,  // up
                                      5,  0, 0x84, 12,  // 12 to the left ("down" sets bit 7), 5 ms
                                      40, 0, 0x05, 7,   // 7 downwards ("up"), then the shot's 40 ms
                                      0,  0, 0x84, 0,   // back to distance 0
                                      0,  0, 0x05, 0};
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + static_cast<std::ptrdiff_t>(events),
                                 image.begin() + static_cast<std::ptrdiff_t>(events + 24)),
            expected);

  // Shown again from the file after choosing another shot and coming back.
  ASSERT_NO_FATAL_FAILURE(showShot(*section, "shoot_gun_op_2", "bullet_op_4"));
  ASSERT_NO_FATAL_FAILURE(showShot(*section, "shoot_gun_op_2", "bullet_op_3"));
  EXPECT_EQ(edit("bullet_x_eidt")->text(), "12");
  EXPECT_TRUE(check("bullet_x_check")->isChecked());
}

TEST_F(FireKeyTest, AnUnreadableFileIsKeptAsideTheDefaultUsedAndThePageSaysSo) {
  const fs::path folder = home_.kindFolder("mouse");
  fs::create_directories(folder);
  std::ofstream(folder / "ShootData_1.Shoot") << "{ \"Events\": [ broken";
  start("mouse");
  ASSERT_NE(openSection(), nullptr);
  auto* notice = child<QLabel>(QStringLiteral("fire_key_status"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return notice->text().contains("corrupt"); }, 5000))
      << notice->text().toStdString();

  bool keptAside = false;
  for (const auto& entry : fs::directory_iterator(folder)) {
    keptAside |= entry.path().filename().string().starts_with("ShootData_1.Shoot.corrupt-");
  }
  EXPECT_TRUE(keptAside);
  const auto defaults = profiles::programDataFolder();
  ASSERT_TRUE(defaults);
  EXPECT_EQ(readFile(folder / "ShootData_1.Shoot"), readFile(*defaults / "ShootData_1.Shoot"));
}

TEST_F(FireKeyTest, ImportExportAndResetWorkOnTheChosenGun) {
  QTemporaryDir scratch;
  const QString exported = scratch.filePath(QStringLiteral("out.shoot"));
  QString offered;
  pages::FireKeySection::setFileChooser(
      [&](QWidget*, bool save, const QString& suggested) -> QString {
        offered = suggested;
        return save ? exported : QString();
      });
  start("mouse");
  pages::FireKeySection* section = openSection();
  ASSERT_NE(section, nullptr);
  ASSERT_NO_FATAL_FAILURE(showShot(*section, "shoot_gun_op_0", "bullet_op_0"));
  type("bullet_x_eidt", "99");
  QSignalSpy finished(section, &pages::FireKeySection::actionFinished);
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));  // the shot written

  button("shootdate_export_btn")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, 5000));
  EXPECT_EQ(offered, "ShootData_0.Shoot");
  const fs::path gun0 = home_.kindFolder("mouse") / "ShootData_0.Shoot";
  EXPECT_EQ(readFile(exported.toStdString()), readFile(gun0));

  // The exported sequence becomes gun 3's.
  pages::FireKeySection::setFileChooser(
      [&](QWidget*, bool, const QString&) -> QString { return exported; });
  ASSERT_NO_FATAL_FAILURE(showShot(*section, "shoot_gun_op_3", "bullet_op_0"));
  QSignalSpy shown(section, &pages::FireKeySection::shotShown);
  button("shootdate_import_btn")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() >= 1; }, 5000));
  EXPECT_EQ(edit("bullet_x_eidt")->text(), "99");
  EXPECT_EQ(readFile(home_.kindFolder("mouse") / "ShootData_3.Shoot"), readFile(gun0));

  // Reset brings gun 3's default back; gun 0 keeps its edit.
  button("shootdate_reset_btn")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() >= 2; }, 5000));
  EXPECT_NE(edit("bullet_x_eidt")->text(), "99");
  const auto defaults = profiles::programDataFolder();
  ASSERT_TRUE(defaults);
  EXPECT_EQ(readFile(home_.kindFolder("mouse") / "ShootData_3.Shoot"),
            readFile(*defaults / "ShootData_3.Shoot"));
}

TEST_F(FireKeyTest, PreviousAndNextStopAtTheFirstAndLastShot) {
  start("mouse");
  pages::FireKeySection* section = openSection();
  ASSERT_NE(section, nullptr);
  button("bullet_selected_prev")->click();
  EXPECT_EQ(section->shot(), 0);
  section->selectShot(29);
  EXPECT_FALSE(button("bullet_selected_next")->isEnabled());
  section->selectShot(40);
  EXPECT_EQ(section->shot(), 29);
  EXPECT_TRUE(button("bullet_op_29")->isChecked());
}

}  // namespace
}  // namespace zr::testing

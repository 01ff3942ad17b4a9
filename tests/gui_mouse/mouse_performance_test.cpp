// The Performance section of the mouse page, end to end: widgets → mouse model on its worker →
// profile file → simulated mouse. The simulated mouse reports sensor 0x3325, a DPI step of 50,
// 239 slider steps and a base of 50 DPI; its profile starts from the default mouse profile
// (stages 6/14/30/62/126 in red, green, blue, yellow, magenta; stage 1 active; report rate 3;
// lift-off "Medium" = 2/2).

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <filesystem>
#include <fstream>
#include <string>

#include <json/json.h>

#include "core/protocol/packet.h"
#include "mouse_page_fixture.h"
#include "pages/mouse_desktop_settings.h"
#include "pages/mouse_stage_colour.h"

namespace zr::testing {
namespace {

constexpr uint8_t kWriteSettings = 0x06;

class MousePerformanceTest : public MousePageTest {
 protected:
  void SetUp() override {
    start("mouse");
    ASSERT_NE(openMouseSection(QStringLiteral("mouse_performance_section")), nullptr);
    // The section shows the profile's stages once the model has read them.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return child<QLineEdit>(QStringLiteral("DPI_edit_0"))->text() == "350"; }, 5000));
  }
  void TearDown() override {
    pages::setStageColourChooser({});
    MousePageTest::TearDown();
  }

  template <typename T>
  T* named(const char* name) {
    // Looked up in the mouse's section: the keyboard page's System section has report-rate
    // options of the same names.
    auto* section = child<QWidget>(QStringLiteral("mouse_performance_section"));
    T* widget = section != nullptr ? section->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  void typeDpi(int stage, const char* text) {
    auto* edit = named<QLineEdit>(("DPI_edit_" + std::to_string(stage)).c_str());
    edit->clear();
    QTest::keyClicks(edit, QString::fromLatin1(text));
    QTest::keyClick(edit, Qt::Key_Return);
  }

  // "Device"[0] of the selected (only) mouse profile file.
  Json::Value profile() {
    for (const auto& entry : std::filesystem::directory_iterator(home_.kindFolder("mouse"))) {
      if (entry.path().extension() == ".Json") {
        std::ifstream in(entry.path());
        Json::Value root;
        Json::Reader reader;
        if (reader.parse(in, root) && root.isObject()) {
          return root["Device"][0];
        }
      }
    }
    return {};
  }
};

TEST_F(MousePerformanceTest, StageEditsReachTheSettingsBlockByteForByte) {
  pages::setStageColourChooser(
      [](QWidget*, const QColor&) -> std::optional<QColor> { return QColor(0x12, 0x34, 0x56); });

  typeDpi(0, "1000");  // (1000 - 50) / 50 = slider 19
  ASSERT_TRUE(waitForBlock(14 + 2, 19));
  EXPECT_EQ(named<QLineEdit>("DPI_edit_0")->text(), "1000");
  typeDpi(4, "5400");  // above the knee (48 x 50 + 50 = 2450): 48 + (5400 - 2450) / 200 = 62
  ASSERT_TRUE(waitForBlock(14 + 36 + 2, 62));
  EXPECT_EQ(named<QLineEdit>("DPI_edit_4")->text(), "5250");  // what position 62 stands for

  named<QPushButton>("DPI_color_option_2")->click();
  ASSERT_TRUE(waitForBlock(14 + 18 + 8, 0x56));
  named<QRadioButton>("DPI_select_check_3")->click();
  ASSERT_TRUE(waitForBlock(12, 3));
  named<QCheckBox>("DPI_enable_check_1")->click();  // stage 1 off (no longer the active one)
  ASSERT_TRUE(waitForBlock(14 + 9, 0));

  const std::vector<uint8_t> block = settingsBlock();
  const std::vector<uint8_t> expected{
      3, 3, 0,                                // 11 report rate, 12 active stage, 13
      1, 0, 19, 0, 6,   0, 0xFF, 0x00, 0x00,  // stage 0: on, X 19, Y 6, red
      0, 0, 14, 0, 14,  0, 0x00, 0xFF, 0x00,  // stage 1: off
      1, 0, 30, 0, 30,  0, 0x12, 0x34, 0x56,  // stage 2: the chosen colour
      1, 0, 62, 0, 62,  0, 0xFF, 0xFF, 0x00,  // stage 3
      1, 0, 62, 0, 126, 0, 0xFF, 0x00, 0xFF,  // stage 4: X 62
      1};                                     // 59
  EXPECT_EQ(std::vector<uint8_t>(block.begin() + 11, block.begin() + 60), expected);
  EXPECT_EQ(block[64], 2);  // lift-off "Medium"
  EXPECT_EQ(block[65], 2);

  // The page follows: stage 3 active, so its enable option is locked; stage 1's row is off.
  EXPECT_FALSE(named<QCheckBox>("DPI_enable_check_3")->isEnabled());
  EXPECT_FALSE(named<QWidget>("DPI_layout_1")->isEnabled());
  // Every change is in the profile file too.
  const Json::Value stage2 = profile()["DPIStages"]["StageDPIs"][2];
  EXPECT_EQ(stage2["StageColorR"].asInt(), 0x12);
  EXPECT_EQ(stage2["StageColorB"].asInt(), 0x56);
  EXPECT_EQ(profile()["DPIStages"]["StageActive"].asInt(), 3);
}

TEST_F(MousePerformanceTest, ATypedDpiTheMouseCannotTakeIsShownAsStoredWithANote) {
  auto* note = named<QLabel>("DPI_note_4");
  typeDpi(4, "5400");
  ASSERT_TRUE(waitForBlock(14 + 36 + 2, 62));
  EXPECT_EQ(named<QLineEdit>("DPI_edit_4")->text(), "5250");
  EXPECT_TRUE(note->isVisibleTo(named<QWidget>("DPI_layout_4")));
  EXPECT_EQ(note->text(), QStringLiteral("rounded from 5400"));
  EXPECT_TRUE(note->toolTip().contains(QStringLiteral("5250"))) << note->toolTip().toStdString();
  // A value it takes exactly needs no note; moving the slider ends the note.
  typeDpi(0, "1000");
  ASSERT_TRUE(waitForBlock(14 + 2, 19));
  EXPECT_FALSE(named<QLabel>("DPI_note_0")->isVisibleTo(named<QWidget>("DPI_layout_0")));
  named<QSlider>("DPI_slider_4")->setValue(70);
  EXPECT_FALSE(note->isVisibleTo(named<QWidget>("DPI_layout_4")));
  ASSERT_TRUE(waitForBlock(14 + 36 + 2, 70));
}

TEST_F(MousePerformanceTest, ASliderDragSendsOneWriteOfTheLastValue) {
  auto* slider = named<QSlider>("DPI_slider_3");
  mouse().clearPacketLog();
  slider->setSliderDown(true);
  for (int value = 63; value <= 90; ++value) {
    slider->setValue(value);  // the edit follows the thumb ...
  }
  EXPECT_EQ(named<QLineEdit>("DPI_edit_3")->text(),
            QString::number(48 * 50 + (90 - 48) * 200 + 50));
  QTest::qWait(100);
  EXPECT_EQ(writesOf(kWriteSettings), 0);  // ... but nothing is sent while it is held
  slider->setSliderDown(false);
  ASSERT_TRUE(waitForBlock(14 + 27 + 2, 90));
  QTest::qWait(200);
  EXPECT_EQ(writesOf(kWriteSettings), 1);
}

TEST_F(MousePerformanceTest, ReportRateAndLiftOffAreWrittenPointerValuesOnlySaved) {
  named<QRadioButton>("polling_rate_option_1")->click();
  ASSERT_TRUE(waitForBlock(11, 1));
  auto* lift = named<QComboBox>("mouse_lift_off_combo");
  ASSERT_EQ(lift->count(), 3);
  lift->setCurrentIndex(2);
  emit lift->activated(2);  // "High": 3/3
  ASSERT_TRUE(waitForBlock(64, 3));
  EXPECT_EQ(settingsBlock()[65], 3);

  mouse().clearPacketLog();
  named<QPushButton>("mouse_performance_option_1")->click();
  named<QSlider>("pointer_speed_slider")->setValue(8);
  named<QCheckBox>("pointer_precision_check")->click();  // on → off
  named<QSlider>("double_click_slider")->setValue(2);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const Json::Value system = profile()["SystemStages"];
        return system["MouseSpeed"].asInt() == 8 && system["PointerPrecision"].asInt() == 0 &&
               system["DoubleClickTime"].asInt() == 2;
      },
      5000));
  EXPECT_EQ(profile()["SystemStages"]["WheelScorlllinse"].asInt(), 2);
  // The report rate kept with the pointer values stays the chosen one.
  EXPECT_EQ(profile()["ReportStages"]["StageActive"].asInt(), 1);
  EXPECT_EQ(writesOf(kWriteSettings), 0);
}

TEST_F(MousePerformanceTest, AChangeTheUnpluggedMouseMissesIsKeptAndTheUserTold) {
  mouse().unplug();
  QString message;
  answerNextMessage(&message);
  named<QRadioButton>("polling_rate_option_0")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, 5000));
  EXPECT_TRUE(message.contains("did not reach the mouse")) << message.toStdString();
  EXPECT_EQ(profile()["ReportStages"]["StageActive"].asInt(), 0);  // nothing lost
  EXPECT_EQ(settingsBlock()[11], 3);
}

TEST(DesktopMouseSettings, KnownDesktopsOpenTheirOwnMouseSettings) {
  struct Case {
    const char* desktops;
    const char* program;  // nullptr: none known
    QStringList arguments;
  };
  const Case cases[] = {
      {"GNOME", "gnome-control-center", {"mouse"}},
      {"ubuntu:GNOME", "gnome-control-center", {"mouse"}},
      {"KDE", "systemsettings", {"kcm_mouse"}},
      {"XFCE", "xfce4-mouse-settings", {}},
      {"", nullptr, {}},
      {"sway", nullptr, {}},
  };
  for (const Case& c : cases) {
    const auto command = pages::desktopMouseSettingsFor(QString::fromLatin1(c.desktops));
    if (c.program == nullptr) {
      EXPECT_FALSE(command) << c.desktops;
      continue;
    }
    ASSERT_TRUE(command) << c.desktops;
    EXPECT_EQ(command->program, QString::fromLatin1(c.program));
    EXPECT_EQ(command->arguments, c.arguments);
  }
}

}  // namespace
}  // namespace zr::testing

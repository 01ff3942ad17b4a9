// The lighting tab end to end: widgets driven by name → the model's worker → the simulated
// device's bytes and the profile file; a failed write; a slider drag; key colours; music.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <cstdlib>

#include "app/demo_devices.h"
#include "controls/keyboard_picture.h"
#include "core/devices/keyboard_device.h"
#include "core/devices/model_files.h"
#include "core/protocol/packet.h"
#include "gui_support/demo_session.h"
#include "pages/colour_window.h"
#include "pages/lighting_section.h"
#include "pages/music_session.h"

namespace zr::testing {
namespace {

class LightingPageTest : public DemoSessionTest {
 protected:
  // Message windows are modal: answer each one and count it.
  void SetUp() override {
    QObject::connect(&messageCloser_, &QTimer::timeout, [this] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == "msgwnd" && top->isVisible()) {
          ++messages_;
          top->findChild<QPushButton*>("confirm_btn")->click();
        }
      }
    });
    messageCloser_.start(50);
  }
  QTimer messageCloser_;
  int messages_ = 0;

  // The kind's page once its device is set up (profile loaded, lighting registered).
  pages::LightingSection* openLighting(DeviceKind kind) {
    app::DevicePage* page = openPage(kind);
    devices::CTarvixUSBDevice* model = modelOf(kind);
    if (page == nullptr ||
        !QTest::qWaitFor(
            [&] { return model->attached() && session().runtime().lighting().registered(*model); },
            5000)) {
      return nullptr;
    }
    auto* section = page->findChild<pages::LightingSection*>("brimo_light");
    // The record the page shows after the set-up's refresh.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return section->shownRecord() == model->lightInfo(); }, 2000));
    return section;
  }
  // Runs the change and waits for its result.
  int waitChange(pages::LightingSection* section, const std::function<void()>& act) {
    QSignalSpy done(section, &pages::LightingSection::changeFinished);
    act();
    if (!done.wait(5000)) {
      return -1000;
    }
    return done.takeFirst().at(0).toInt();
  }
  std::vector<uint8_t> settingsOf(DeviceKind kind) {
    const auto product = kind == DeviceKind::Keyboard   ? sim::SimProduct::Keyboard
                         : kind == DeviceKind::Mouse    ? sim::SimProduct::Mouse
                         : kind == DeviceKind::MousePad ? sim::SimProduct::Pad
                                                        : sim::SimProduct::Headset;
    return simulator().find(product)->withFirmware(
        [](sim::CommandFirmware& f) { return f.settings(); });
  }
  std::size_t writeBlocks(sim::SimProduct product) {
    std::size_t n = 0;
    for (const auto& r : simulator().find(product)->commandRequests()) {
      if (r.bytes.size() > protocol::kCommandByte &&
          r.bytes[protocol::kCommandByte] == static_cast<uint8_t>(protocol::Command::WriteBlock)) {
        ++n;
      }
    }
    return n;
  }
  // The bytes of the kind's current profile file.
  std::string profileFile(DeviceKind kind) {
    std::string error;
    const auto paths = devices::resolveModelPaths(*modelOf(kind), &error);
    EXPECT_TRUE(paths.has_value()) << error;
    QFile file(QString::fromStdString(paths ? paths->profile.string() : std::string()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
  }
  QJsonObject keyboardLightInfo() {
    auto* keyboard = dynamic_cast<devices::CTarvixKeyboardDevice*>(modelOf(DeviceKind::Keyboard));
    QFile file(QString::fromStdString(keyboard->profilePath().string()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll())
        .object()["Device"]
        .toArray()
        .at(0)
        .toObject()["LightInfo"]
        .toObject();
  }
};

// A mode and a brightness chosen on each kind's page reach the device's settings block.
TEST_F(LightingPageTest, ModeAndBrightnessReachEachDevice) {
  start(sim::kDefaultSimSpec);
  for (DeviceKind kind : {DeviceKind::Keyboard, DeviceKind::MousePad, DeviceKind::Headset}) {
    auto* section = openLighting(kind);
    ASSERT_NE(section, nullptr) << folderName(kind);
    auto* modes = section->findChild<QComboBox*>("light_combo_modeSelect");
    auto* brightness = section->findChild<QSlider*>("deng_light_slider");
    ASSERT_TRUE(QTest::qWaitFor([&] { return modes->currentIndex() >= 0; }, 3000));
    const int mode = kind == DeviceKind::Keyboard ? 6 : 2;  // breathing on each
    EXPECT_EQ(waitChange(section, [&] { emit modes->activated(mode); }), 1) << folderName(kind);
    const int level = brightness->value() == 1 ? 3 : 1;
    EXPECT_EQ(waitChange(section, [&] { brightness->setValue(level); }), 1);
    EXPECT_EQ(settingsOf(kind)[2], level) << folderName(kind);
    EXPECT_EQ(section->shownRecord().mode, mode);
  }
  EXPECT_EQ(messages_, 0);
  EXPECT_EQ(keyboardLightInfo()["SelectItem"].toInt(), 6);
}

// A drag sends one write, of the value the slider was let go at.
TEST_F(LightingPageTest, SliderDragSendsOneWriteOfTheLastValue) {
  start(sim::kDefaultSimSpec);
  auto* section = openLighting(DeviceKind::MousePad);
  ASSERT_NE(section, nullptr);
  auto* speed = section->findChild<QSlider*>("deng_speed_slider");
  QTest::qWait(300);
  const std::size_t before = writeBlocks(sim::SimProduct::Pad);
  const int result = waitChange(section, [&] {
    speed->setSliderDown(true);
    for (int v : {0, 1, 2, 3, 4, 2}) {
      speed->setValue(v);
    }
    speed->setSliderDown(false);  // released
  });
  EXPECT_EQ(result, 1);
  QTest::qWait(200);
  EXPECT_EQ(writeBlocks(sim::SimProduct::Pad), before + 1);
  EXPECT_EQ(settingsOf(DeviceKind::MousePad)[3], 4 - 2);  // speed goes out as 4 - speed
}

// A refresh of the page still on its way when the slider moves answers with the brightness from
// before: the page keeps the value moved to. A change by another program after that shows.
TEST_F(LightingPageTest, ARefreshInFlightDoesNotUndoTheSliderOnScreen) {
  start(sim::kDefaultSimSpec);
  auto* section = openLighting(DeviceKind::Keyboard);
  ASSERT_NE(section, nullptr);
  devices::CTarvixUSBDevice* model = modelOf(DeviceKind::Keyboard);
  auto* brightness = section->findChild<QSlider*>("deng_light_slider");
  QTest::qWait(300);
  const int level = brightness->value() == 1 ? 3 : 1;
  const int result = waitChange(section, [&] {
    window().pageFor(model)->refresh();  // reads posted before the edit
    brightness->setValue(level);
  });
  EXPECT_EQ(result, 1);
  QTest::qWait(300);  // every read answered
  EXPECT_EQ(brightness->value(), level);
  EXPECT_EQ(section->shownRecord().brightness, level);
  EXPECT_EQ(keyboardLightInfo()["Light"].toInt(), level);
  EXPECT_EQ(settingsOf(DeviceKind::Keyboard)[2], level);

  // Another program changes the brightness afterwards and says so: the page follows.
  const int other = level == 1 ? 2 : 1;
  model->run([other](devices::CTarvixUSBDevice& m) {
    profiles::LightInfoRecord r = m.lightInfo();
    r.brightness = static_cast<std::uint8_t>(other);
    const auto w = r.toWords();
    m.setLightingRecord(w[0], w[1], w[2], w[3]);
    m.refreshPage();
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return brightness->value() == other; }, 3000));
}

// Moving the focus through the colour edits with multicolour on, or typing the value a field
// already holds, is no edit: nothing reaches the device or the profile file, and multicolour
// stays on (keyboard and mouse pages alike).
TEST_F(LightingPageTest, FocusThroughTheColourEditsChangesNothing) {
  start(sim::kDefaultSimSpec);
  for (DeviceKind kind : {DeviceKind::Keyboard, DeviceKind::Mouse}) {
    auto* section = openLighting(kind);
    ASSERT_NE(section, nullptr) << folderName(kind);
    auto* modes = section->findChild<QComboBox*>("light_combo_modeSelect");
    auto* multi = section->findChild<QCheckBox*>("deng_7color_check");
    const int mode = kind == DeviceKind::Keyboard ? 6 : 2;  // breathing: takes multicolour
    ASSERT_EQ(waitChange(section, [&] { emit modes->activated(mode); }), 1);
    if (!multi->isChecked()) {
      ASSERT_EQ(waitChange(section, [&] { multi->click(); }), 1);
    }
    ASSERT_TRUE(multi->isChecked());
    QTest::qWait(200);
    const auto product =
        kind == DeviceKind::Keyboard ? sim::SimProduct::Keyboard : sim::SimProduct::Mouse;
    const std::size_t writes = writeBlocks(product);
    const std::string profile = profileFile(kind);
    for (const char* name : {"deng_edit_R", "deng_edit_G", "deng_edit_B"}) {
      auto* edit = section->findChild<QLineEdit*>(name);
      emit edit->editingFinished();  // what leaving the field by Tab does
      edit->setText(edit->text());   // the same value typed again
      emit edit->editingFinished();
    }
    QTest::qWait(300);
    EXPECT_EQ(writeBlocks(product), writes) << folderName(kind);
    EXPECT_TRUE(profileFile(kind) == profile) << folderName(kind);  // the file is untouched
    EXPECT_TRUE(multi->isChecked());
    EXPECT_EQ(section->shownRecord().multiColor, 1);
  }
}

// The hidden ("Reserved") modes cannot be chosen on the keyboard's effect list: the arrow keys,
// Home, End and the wheel step over them, and choosing one by its index does nothing.
TEST_F(LightingPageTest, HiddenModesCannotBeChosen) {
  start(sim::kDefaultSimSpec);
  auto* section = openLighting(DeviceKind::Keyboard);
  ASSERT_NE(section, nullptr);
  auto* modes = section->findChild<QComboBox*>("light_combo_modeSelect");
  ASSERT_EQ(waitChange(section, [&] { emit modes->activated(23); }), 1);
  const auto lands = [&](const std::function<void()>& input) {
    QSignalSpy done(section, &pages::LightingSection::changeFinished);
    input();
    done.wait(1000);
    QTest::qWait(100);
    return modes->currentIndex();
  };
  EXPECT_EQ(lands([&] { QTest::keyClick(modes, Qt::Key_Down); }), 26);  // over 24 and 25
  EXPECT_EQ(lands([&] { QTest::keyClick(modes, Qt::Key_Up); }), 23);
  EXPECT_EQ(lands([&] { QTest::keyClick(modes, Qt::Key_Home); }), 1);  // not 0
  ASSERT_EQ(waitChange(section, [&] { emit modes->activated(40); }), 1);
  EXPECT_EQ(lands([&] { QTest::keyClick(modes, Qt::Key_Up); }), 30);  // over 31-39
  EXPECT_EQ(lands([&] { QTest::keyClick(modes, Qt::Key_End); }), 46);
  ASSERT_EQ(waitChange(section, [&] { emit modes->activated(26); }), 1);
  EXPECT_EQ(lands([&] {
              QWheelEvent up(QPointF(5, 5), modes->mapToGlobal(QPointF(5, 5)), QPoint(),
                             QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                             false);
              QApplication::sendEvent(modes, &up);
            }),
            23);
  // Asked for by index (as the list's own signal would), a hidden mode is refused.
  const std::size_t writes = writeBlocks(sim::SimProduct::Keyboard);
  for (int hidden : {0, 24, 25, 31, 39}) {
    emit modes->activated(hidden);
    EXPECT_EQ(modes->currentIndex(), 23) << hidden;
  }
  QTest::qWait(300);
  EXPECT_EQ(writeBlocks(sim::SimProduct::Keyboard), writes);
  EXPECT_EQ(keyboardLightInfo()["SelectItem"].toInt(), 23);
}

// A write the device refuses shows the message window and leaves the profile file as it was.
TEST_F(LightingPageTest, FailedWriteShowsTheMessageAndKeepsTheSavedProfile) {
  start(sim::kDefaultSimSpec);
  auto* section = openLighting(DeviceKind::Keyboard);
  ASSERT_NE(section, nullptr);
  QTest::qWait(300);
  const QJsonObject before = keyboardLightInfo();
  simulator().find(sim::SimProduct::Keyboard)->updateFaults([](sim::FaultKnobs& f) {
    f.writeErrors = 1000;
  });
  auto* edit = section->findChild<QLineEdit*>("deng_edit_G");
  const int result = waitChange(section, [&] {
    edit->setText("300");
    emit edit->editingFinished();
    EXPECT_EQ(edit->text(), "255");  // clamped at once
  });
  EXPECT_NE(result, 1);
  EXPECT_EQ(messages_, 1);
  EXPECT_EQ(keyboardLightInfo(), before);
  // The page shows the record the model kept again.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return edit->text() == QString::number(before["Green"].toInt()); }, 3000));
}

// Custom mode: keys selected on the drawing take the colour picked, on the picture and in the
// keyboard's per-key colour map.
TEST_F(LightingPageTest, SelectedKeysTakeThePickedColour) {
  start(sim::kDefaultSimSpec);
  auto* section = openLighting(DeviceKind::Keyboard);
  app::DevicePage* page = window().pageFor(modelOf(DeviceKind::Keyboard));
  ASSERT_NE(section, nullptr);
  auto* modes = section->findChild<QComboBox*>("light_combo_modeSelect");
  ASSERT_EQ(waitChange(section, [&] { emit modes->activated(21); }), 1);
  auto* picture = qobject_cast<controls::KeyboardPicture*>(page->picture());
  const std::vector<uint8_t> mapBefore =
      simulator().find(sim::SimProduct::Keyboard)->withFirmware([](sim::CommandFirmware& f) {
        return f.indexedData();
      });
  const int result = waitChange(section, [&] {
    picture->setSelection({10, 11});
    pages::ColourWindow* window = pages::ColourWindow::current();
    ASSERT_NE(window, nullptr);
    window->findChild<QLineEdit*>("color_edit_hex")->setText("#12AB34");
    emit window->findChild<QLineEdit*>("color_edit_hex")->editingFinished();
    window->findChild<QPushButton*>("okbtn")->click();
  });
  EXPECT_EQ(result, 1);
  // The picture shows the animation's colour (full brightness scales 0x12 to 0x11) once the
  // scheduler has computed it, and keeps it although the effect stands still.
  const auto shown = [&] {
    return std::abs(picture->keyColour(10).green() - 0xAB) <= 1 &&
           std::abs(picture->keyColour(11).red() - 0x12) <= 1;
  };
  EXPECT_TRUE(QTest::qWaitFor(shown, 2000));
  QTest::qWait(600);
  EXPECT_TRUE(shown());
  // The keyboard's light map now lights the keys, and the profile keeps their colours.
  const std::vector<uint8_t> map =
      simulator().find(sim::SimProduct::Keyboard)->withFirmware([](sim::CommandFirmware& f) {
        return f.indexedData();
      });
  EXPECT_NE(map, mapBefore);
  auto* keyboard = dynamic_cast<devices::CTarvixKeyboardDevice*>(modelOf(DeviceKind::Keyboard));
  const auto colours = keyboard->customLightColours();
  ASSERT_GT(colours.size(), 11U);
  EXPECT_EQ(colours[10], (profiles::CustomLightColor{0x12, 0xAB, 0x34, 0xFF}));
  EXPECT_EQ(colours[11], (profiles::CustomLightColor{0x12, 0xAB, 0x34, 0xFF}));
}

// The keyboard's colour window goes when the keyboard goes (another device leaving keeps it).
TEST_F(LightingPageTest, TheColourWindowClosesWhenItsDeviceLeaves) {
  app::AppSession& s = start(sim::kDefaultSimSpec);
  auto* section = openLighting(DeviceKind::Keyboard);
  ASSERT_NE(section, nullptr);
  auto* modes = section->findChild<QComboBox*>("light_combo_modeSelect");
  ASSERT_EQ(waitChange(section, [&] { emit modes->activated(4); }), 1);  // takes a colour
  section->findChild<QToolButton*>("deng_colordp_btn")->click();
  ASSERT_NE(pages::ColourWindow::current(), nullptr);

  s.demo()->setAttached(sim::SimProduct::Mouse, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window().selector().shownCount() == 3; }, 5000));
  EXPECT_NE(pages::ColourWindow::current(), nullptr);

  s.demo()->setAttached(sim::SimProduct::Keyboard, false);
  EXPECT_TRUE(QTest::qWaitFor([&] { return pages::ColourWindow::current() == nullptr; }, 5000));
  EXPECT_EQ(messages_, 0);
}

class FailingCapture : public lighting::AudioCapture {
 public:
  Status start(FrameHandler) override { return {false, "no sound server"}; }
  void stop() override {}
  void setColour(lighting::Rgb) override {}
};

class SteadyCapture : public lighting::AudioCapture {
 public:
  Status start(FrameHandler handler) override {
    lighting::AudioFrame frame;
    for (int i = 0; i < 6; ++i) {  // changing spectra: the bands rise
      frame.spectrum.fill(i % 2 == 0 ? 1500 : 0);
      handler(frame);
    }
    return {true, {}};
  }
  void stop() override { ++stops; }
  void setColour(lighting::Rgb) override {}
  static inline int stops = 0;
};

// The music mode starts the capture while the page is shown and stops it on another mode; with
// no sound server the page says so.
TEST_F(LightingPageTest, MusicModeRunsTheCaptureOnlyWhileChosen) {
  start(sim::kDefaultSimSpec);
  auto* section = openLighting(DeviceKind::Keyboard);
  ASSERT_NE(section, nullptr);
  auto* modes = section->findChild<QComboBox*>("light_combo_modeSelect");
  auto* notice = section->findChild<QLabel*>("music_notice");

  pages::MusicSession::setCaptureFactory([] { return std::make_unique<FailingCapture>(); });
  ASSERT_EQ(waitChange(section, [&] { emit modes->activated(29); }), 1);
  EXPECT_TRUE(notice->isVisibleTo(section)) << section->isVisible();
  EXPECT_FALSE(section->currentBands());

  ASSERT_EQ(waitChange(section, [&] { emit modes->activated(5); }), 1);
  pages::MusicSession::setCaptureFactory([] { return std::make_unique<SteadyCapture>(); });
  ASSERT_EQ(waitChange(section, [&] { emit modes->activated(29); }), 1);
  EXPECT_FALSE(notice->isVisibleTo(section));
  ASSERT_TRUE(section->currentBands());
  EXPECT_GT((*section->currentBands())[0], 0);

  const int stopsBefore = SteadyCapture::stops;
  ASSERT_EQ(waitChange(section, [&] { emit modes->activated(5); }), 1);
  EXPECT_EQ(SteadyCapture::stops, stopsBefore + 1);
  EXPECT_FALSE(section->currentBands());
  pages::MusicSession::setCaptureFactory({});
}

}  // namespace
}  // namespace zr::testing

// The lighting tab end to end: widgets driven by name → the model's worker → the simulated
// device's bytes and the profile file; a failed write; a slider drag; music.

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
#include <mutex>

#include "app/demo_devices.h"
#include "controls/keyboard_picture.h"
#include "core/devices/keyboard_device.h"
#include "core/devices/model_files.h"
#include "core/protocol/packet.h"
#include "gui_lighting/lighting_page_fixture.h"
#include "gui_support/demo_session.h"
#include "pages/colour_window.h"
#include "pages/lighting_preview.h"
#include "pages/lighting_section.h"
#include "pages/music_session.h"

namespace zr::testing {
namespace {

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

// A capture the test drives: it hands the frames it is given to the session (the test's thread
// standing in for the capture thread).
class HandCapture : public lighting::AudioCapture {
 public:
  Status start(FrameHandler handler) override {
    std::lock_guard lock(mutex);
    handler_ = std::move(handler);
    return {true, {}};
  }
  void stop() override {
    std::lock_guard lock(mutex);
    handler_ = nullptr;
  }
  void setColour(lighting::Rgb) override {}
  static void play(const lighting::AudioFrame& frame, int times) {
    for (int i = 0; i < times; ++i) {
      std::lock_guard lock(mutex);
      if (handler_) {
        handler_(frame);
      }
    }
  }
  static inline std::mutex mutex;
  static inline FrameHandler handler_;
};

// In silence the keys stop moving and the drawing's preview stops reading the scheduler (no
// wake-ups of the window for a quiet capture); the next sound starts it again.
TEST_F(LightingPageTest, SilentMusicCostsThePreviewNothingUntilSoundComes) {
  start(sim::kDefaultSimSpec);
  auto* section = openLighting(DeviceKind::Keyboard);
  ASSERT_NE(section, nullptr);
  auto* modes = section->findChild<QComboBox*>("light_combo_modeSelect");
  pages::MusicSession::setCaptureFactory([] { return std::make_unique<HandCapture>(); });
  ASSERT_EQ(waitChange(section, [&] { emit modes->activated(29); }), 1);
  ASSERT_TRUE(section->music()->running());
  pages::LightingPreview* preview = section->preview();

  lighting::AudioFrame loud;
  for (std::size_t i = 0; i < loud.spectrum.size(); i += 2) {
    loud.spectrum[i] = 1500;
  }
  loud.levels.fill(100);
  HandCapture::play(loud, 3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return preview->polling(); }, 2000));
  HandCapture::play(lighting::AudioFrame{}, 40);  // the bands fall to 0 and stay there
  ASSERT_TRUE(QTest::qWaitFor([&] { return !preview->polling(); }, 5000));
  const quint64 reads = preview->reads();
  HandCapture::play(lighting::AudioFrame{}, 40);  // more silence
  QTest::qWait(200);
  EXPECT_FALSE(preview->polling());
  EXPECT_EQ(preview->reads(), reads);

  QSignalSpy resumed(section->music(), &pages::MusicSession::soundResumed);
  HandCapture::play(loud, 3);
  ASSERT_TRUE(resumed.wait(2000));
  EXPECT_EQ(resumed.count(), 1);
  EXPECT_GT(preview->reads(), reads);
  EXPECT_TRUE(QTest::qWaitFor([&] { return preview->polling(); }, 2000));

  ASSERT_EQ(waitChange(section, [&] { emit modes->activated(5); }), 1);
  pages::MusicSession::setCaptureFactory({});
}

}  // namespace
}  // namespace zr::testing

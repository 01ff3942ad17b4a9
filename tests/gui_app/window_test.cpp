// The window end to end: AppSession on simulated devices (the real device manager, models,
// workers and simulator firmware), driven through the widgets by their object names.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <memory>
#include <set>

#include "app/app_session.h"
#include "app/child_windows.h"
#include "app/demo_devices.h"
#include "app/device_option_ui.h"
#include "app/device_page.h"
#include "app/game_events.h"
#include "app/host_lighting.h"
#include "app/main_window.h"
#include "app/screen_size_follower.h"
#include "app/sdk_switch.h"
#include "app/tray_controller.h"
#include "common/data_home.h"
#include "controls/keyboard_picture.h"
#include "controls/theme.h"
#include "core/devices/lighting_driver.h"
#include "core/devices/lighting_edit.h"
#include "core/devices/screen_size.h"
#include "core/profiles/records.h"
#include "core/sdk/sdk_wire.h"
#include "pages/device_events_bridge.h"
#include "pages/device_operations.h"
#include "shell/dbus_service.h"
#include "shell/device_table_block.h"
#include "shell/language.h"
#include "shell/settings_file.h"
#include "shell/settings_window.h"
#include "shell/update_list_row.h"

namespace zr::app {
namespace {

using pages::DeviceEventsBridge;
using pages::DeviceOperations;
using sim::SimProduct;

class WindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (session_) {
      session_->stop();
    }
    session_.reset();
  }

  AppSession& start(std::string_view spec,
                    const std::function<void(sim::SimTransport&)>& beforeStart = {}) {
    SessionOptions options;
    std::string problem;
    options.runtime.simulate = sim::parseSimSpec(spec, problem);
    EXPECT_TRUE(options.runtime.simulate) << problem;
    options.demo = true;
    options.startHidden = startHidden_;
    // Never the bus of the user running the tests (bus_services_test.cpp uses a private one).
    options.busServices = false;
    // The SDK server on any free port, its single-server lock in the test's own folder.
    options.sdk.port = sdkPort_;
    options.sdk.lockFolder = sdkLocks_.path().toStdString();
    options.rules.lockFolder = sdkLocks_.path().toStdString();
    options.language = language_;
    session_ = std::make_unique<AppSession>(std::move(options));
    if (beforeStart) {
      beforeStart(*session_->runtime().simulator());
    }
    session_->start();
    return *session_;
  }

  MainWindow& window() { return session_->window(); }
  template <typename T>
  T* child(const char* name) {
    return window().findChild<T*>(QString::fromLatin1(name));
  }
  devices::CTarvixUSBDevice* modelOf(DeviceKind kind) {
    for (auto* m : window().models()) {
      if (kindFromDeviceType(m->deviceType()) == kind) {
        return m;
      }
    }
    return nullptr;
  }
  int indexOf(DeviceKind kind) {
    const auto models = window().models();
    for (int i = 0; i < static_cast<int>(models.size()); ++i) {
      if (kindFromDeviceType(models[i]->deviceType()) == kind) {
        return i;
      }
    }
    return -1;
  }
  bool waitShown(int count, int ms = 5000) {
    return QTest::qWaitFor([&] { return window().selector().shownCount() == count; }, ms);
  }

  testing::DataHome home_;
  QTemporaryDir sdkLocks_;
  std::uint16_t sdkPort_ = 0;
  bool startHidden_ = false;
  shell::Language* language_ = nullptr;  // null: the session's own
  std::unique_ptr<AppSession> session_;
};

TEST_F(WindowTest, ShowsAfterTheFirstScanWithEveryDemoDeviceInTheSelector) {
  AppSession& s = start(sim::kDefaultSimSpec);
  EXPECT_FALSE(window().isVisible());  // hidden until the first scan is done
  ASSERT_TRUE(QTest::qWaitFor([&] { return window().isVisible(); }, 5000));
  ASSERT_TRUE(waitShown(4));
  EXPECT_EQ(window().windowTitle(), QStringLiteral("ZR Keyboard"));
  EXPECT_EQ(window().size(), MainWindow::kBaseSize);
  EXPECT_FALSE(child<QWidget>("No_device_Link")->isVisibleTo(&window()));

  // One entry per product, named by its kind; the first to arrive is the selected one.
  const QList<CDeviceOptionUI*> entries = window().findChildren<CDeviceOptionUI*>();
  ASSERT_EQ(entries.size(), 4);
  int selected = 0;
  for (CDeviceOptionUI* e : entries) {
    EXPECT_TRUE(e->isVisibleTo(&window()));
    EXPECT_NE(e->findChild<QToolButton*>(QStringLiteral("device_select")), nullptr);
    EXPECT_NE(e->findChild<QWidget*>(QStringLiteral("device_select_name")), nullptr);
    selected += e->isSelected() ? 1 : 0;
  }
  EXPECT_EQ(selected, 1);
  ASSERT_NE(window().currentDevice(), nullptr);

  // Each page learns its device's connection and information from the model's worker.
  DevicePage* keyboardPage = window().pageFor(modelOf(DeviceKind::Keyboard));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return keyboardPage->summary().opened && !keyboardPage->summary().info.empty(); },
      5000));
  EXPECT_FALSE(keyboardPage->summary().receiver);
  EXPECT_EQ(keyboardPage->summary().vendorId, 0x294B);
  EXPECT_NE(keyboardPage->summary().firmware, 0);
  EXPECT_NE(s.demo(), nullptr);
}

// The theme's style sheet gives buttons a least height; a button the code sized smaller (a
// colour swatch, an arrow) must keep its size, not end up taller than its own maximum and cut
// off by the row it sits in.
TEST_F(WindowTest, UnderTheThemeNoWidgetOnAnyPageWantsMoreThanItsMaximum) {
  start(sim::kDefaultSimSpec);
  ASSERT_TRUE(waitShown(4));
  window().setStyleSheet(controls::themeStyleSheet());
  for (devices::CTarvixUSBDevice* model : window().models()) {
    window().entryFor(model)->selectButton()->click();
    DevicePage* page = window().pageFor(model);
    for (const QString& section : page->sectionNames()) {
      page->selectSection(section);
      QCoreApplication::processEvents();
      for (const QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisible()) {
          continue;
        }
        EXPECT_LE(w->minimumHeight(), w->maximumHeight())
            << section.toStdString() << " " << w->metaObject()->className() << " "
            << w->objectName().toStdString();
        EXPECT_LE(w->minimumWidth(), w->maximumWidth())
            << section.toStdString() << " " << w->objectName().toStdString();
      }
    }
  }
  window().setStyleSheet(QString());
}

TEST_F(WindowTest, KeyboardAndMousePagesExistFromTheStartWithHiddenEntries) {
  start("pad");
  ASSERT_TRUE(waitShown(1));
  ASSERT_NE(modelOf(DeviceKind::Keyboard), nullptr);
  ASSERT_NE(modelOf(DeviceKind::Mouse), nullptr);
  EXPECT_FALSE(window().entryFor(modelOf(DeviceKind::Keyboard))->isVisibleTo(&window()));
  EXPECT_FALSE(window().entryFor(modelOf(DeviceKind::Mouse))->isVisibleTo(&window()));
  EXPECT_EQ(window().currentDevice(), modelOf(DeviceKind::MousePad));
  EXPECT_EQ(modelOf(DeviceKind::Headset), nullptr);  // built when one first arrives
}

TEST_F(WindowTest, UnpluggingTheOpenPageMovesTheSelectionAndTheLastShowsTheNotice) {
  AppSession& s = start(sim::kDefaultSimSpec);
  ASSERT_TRUE(waitShown(4));
  auto* headset = modelOf(DeviceKind::Headset);
  DevicePage* headsetPage = window().pageFor(headset);
  window().entryFor(headset)->selectButton()->click();
  ASSERT_EQ(window().currentDevice(), headset);
  auto* pages = child<QStackedWidget>("device_switch");
  EXPECT_EQ(pages->currentWidget(), headsetPage);

  s.demo()->setAttached(SimProduct::Headset, false);
  ASSERT_TRUE(waitShown(3));
  // The first remaining entry in selector order, not the neighbour.
  EXPECT_EQ(window().selector().selected(), 0);
  EXPECT_NE(window().currentDevice(), headset);
  EXPECT_NE(pages->currentWidget(), headsetPage);
  EXPECT_EQ(window().pageFor(headset), headsetPage);  // kept for the next arrival

  for (SimProduct p : {SimProduct::Keyboard, SimProduct::Mouse, SimProduct::Pad}) {
    s.demo()->setAttached(p, false);
  }
  ASSERT_TRUE(waitShown(0));
  EXPECT_TRUE(child<QWidget>("No_device_Link")->isVisibleTo(&window()));
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(child<QStackedWidget>("device_power_switch")->currentIndex(), 0);
  EXPECT_EQ(window().currentDevice(), nullptr);

  // Plugged in again: the entry comes back and, being the only one, is selected.
  s.demo()->setAttached(SimProduct::Headset, true);
  ASSERT_TRUE(waitShown(1));
  EXPECT_EQ(window().currentDevice(), headset);
  EXPECT_FALSE(child<QWidget>("No_device_Link")->isVisibleTo(&window()));
}

TEST_F(WindowTest, PreviousAndNextStopAtTheEnds) {
  start(sim::kDefaultSimSpec);
  ASSERT_TRUE(waitShown(4));
  auto* prev = child<QToolButton>("device_select_prev");
  auto* next = child<QToolButton>("device_select_next");
  const auto models = window().models();
  window().entryFor(models.front())->selectButton()->click();
  EXPECT_FALSE(prev->isEnabled());
  window().selectPrevious();  // also when called directly: nothing at the first entry
  EXPECT_EQ(window().currentDevice(), models.front());
  for (std::size_t i = 1; i < models.size(); ++i) {
    next->click();
    EXPECT_EQ(window().currentDevice(), models[i]);
  }
  EXPECT_FALSE(next->isEnabled());
  window().selectNext();
  EXPECT_EQ(window().currentDevice(), models.back());
  prev->click();
  EXPECT_EQ(window().currentDevice(), models[models.size() - 2]);
}

TEST_F(WindowTest, MovingTheKeyboardToItsReceiverKeepsItsEntryAndShowsTheNewLink) {
  AppSession& s = start("keyboard,mouse");
  ASSERT_TRUE(waitShown(2));
  auto* keyboard = modelOf(DeviceKind::Keyboard);
  DevicePage* page = window().pageFor(keyboard);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->summary().opened; }, 5000));
  ASSERT_FALSE(page->summary().receiver);

  ASSERT_TRUE(s.demo()->moveConnection(SimProduct::Keyboard));
  EXPECT_TRUE(s.demo()->onReceiver(SimProduct::Keyboard));
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->summary().receiver; }, 5000));
  EXPECT_TRUE(window().selector().shown(indexOf(DeviceKind::Keyboard)));

  ASSERT_TRUE(s.demo()->moveConnection(SimProduct::Keyboard));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return page->summary().opened && !page->summary().receiver; }, 5000));
  EXPECT_EQ(window().selector().shownCount(), 2);
}

TEST_F(WindowTest, CloseHidesToTheTrayOrMinimisesAndOnlyExitEnds) {
  AppSession& s = start("pad");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window().isVisible(); }, 5000));
  window().setHidesToTray(true);
  window().close();
  EXPECT_FALSE(window().isVisible());
  EXPECT_FALSE(window().exiting());
  s.tray().activate(QSystemTrayIcon::Trigger);  // left click shows it again
  EXPECT_TRUE(window().isVisible());
  s.tray().activate(QSystemTrayIcon::Trigger);  // and hides it
  EXPECT_FALSE(window().isVisible());
  s.tray().activate(QSystemTrayIcon::Context);  // right click: the menu, no toggle
  EXPECT_FALSE(window().isVisible());

  window().showAndRaise();
  window().setHidesToTray(false);  // no tray on this desktop
  window().close();
  EXPECT_TRUE(window().isVisible());
  EXPECT_TRUE(window().isMinimized());

  for (const char* name : {"exit", "about_menu", "setwnd_menu"}) {
    EXPECT_NE(s.tray().action(QString::fromLatin1(name)), nullptr) << name;
  }
  QSignalSpy quit(qApp, &QCoreApplication::aboutToQuit);
  s.tray().action(QStringLiteral("exit"))->trigger();
  EXPECT_TRUE(window().exiting());
  EXPECT_FALSE(window().isVisible());
}

// Without a tray, the no-device notice's OK must not hide the window where nobody can reach it.
TEST_F(WindowTest, NoDeviceOkHidesToTheTrayOnlyWhereThereIsOne) {
  AppSession& s = start("pad");
  ASSERT_TRUE(waitShown(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window().isVisible(); }, 5000));
  s.demo()->setAttached(SimProduct::Pad, false);
  ASSERT_TRUE(waitShown(0));
  auto* ok = child<QPushButton>("nodevice_ok_btn");
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(ok->isVisibleTo(&window()));

  window().setHidesToTray(false);
  ok->click();
  EXPECT_TRUE(window().isVisible());
  EXPECT_TRUE(window().isMinimized());

  window().showAndRaise();
  window().setHidesToTray(true);
  ok->click();
  EXPECT_FALSE(window().isVisible());
}

// Started hidden in the tray, the window makes no page; showing it makes the selected one.
TEST_F(WindowTest, StartedHiddenMakesNoPageUntilTheWindowShows) {
  startHidden_ = true;
  std::unique_ptr<QSignalSpy> firstScan;
  start("pad", [&](sim::SimTransport&) {
    firstScan =
        std::make_unique<QSignalSpy>(&session_->events(), &DeviceEventsBridge::firstScanDone);
  });
  ASSERT_TRUE(waitShown(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return firstScan->size() == 1; }, 5000));
  ASSERT_EQ(window().currentDevice(), modelOf(DeviceKind::MousePad));
  for (devices::CTarvixUSBDevice* model : window().models()) {
    EXPECT_FALSE(window().pageFor(model)->isBuilt());
  }
  window().showAndRaise();
  DevicePage* page = window().pageFor(modelOf(DeviceKind::MousePad));
  EXPECT_TRUE(page->isBuilt());
  ASSERT_NE(page->currentSection(), nullptr);
  EXPECT_EQ(page->currentSection()->objectName(), QStringLiteral("brimo_light"));
  EXPECT_TRUE(page->currentSection()->isVisible());
  EXPECT_FALSE(window().pageFor(modelOf(DeviceKind::Keyboard))->isBuilt());
}

// A device plugged in while the window is hidden or minimised brings it to the front; the
// devices of the first scan do not, when the program was started hidden.
TEST_F(WindowTest, ADeviceArrivingShowsTheHiddenWindow) {
  startHidden_ = true;
  std::unique_ptr<QSignalSpy> firstScan;
  AppSession& s = start("pad", [&](sim::SimTransport&) {
    firstScan =
        std::make_unique<QSignalSpy>(&session_->events(), &DeviceEventsBridge::firstScanDone);
  });
  ASSERT_TRUE(waitShown(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return firstScan->size() == 1; }, 5000));
  EXPECT_FALSE(window().isVisible());

  s.demo()->setAttached(SimProduct::Pad, false);
  ASSERT_TRUE(waitShown(0));
  EXPECT_FALSE(window().isVisible());  // a removal leaves it where it is
  s.demo()->setAttached(SimProduct::Pad, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window().isVisible(); }, 5000));
  EXPECT_TRUE(waitShown(1));

  window().showMinimized();
  ASSERT_TRUE(window().isMinimized());
  s.demo()->setAttached(SimProduct::Pad, false);
  ASSERT_TRUE(waitShown(0));
  s.demo()->setAttached(SimProduct::Pad, true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window().isMinimized(); }, 5000));
}

TEST_F(WindowTest, ChildWindowsOpenOnceAndCloseWithTheTrayToggle) {
  AppSession& s = start("pad");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window().isVisible(); }, 5000));
  int made = 0;
  auto factory = [&made](QWidget* owner) {
    ++made;
    return new QDialog(owner);
  };
  QDialog* first = s.childWindows().open(QStringLiteral("about"), factory);
  QDialog* second = s.childWindows().open(QStringLiteral("about"), factory);
  EXPECT_EQ(first, second);
  EXPECT_EQ(made, 1);
  window().setHidesToTray(true);
  s.tray().activate(QSystemTrayIcon::Trigger);
  EXPECT_FALSE(s.childWindows().isOpen(QStringLiteral("about")));
  EXPECT_FALSE(window().isVisible());
  s.childWindows().open(QStringLiteral("about"), factory);
  EXPECT_EQ(made, 2);
}

TEST_F(WindowTest, GameEventShowsItsModeThenTheDeviceGetsItsOwnBack) {
  AppSession& s = start("keyboard");
  ASSERT_TRUE(waitShown(1));
  auto* keyboard = modelOf(DeviceKind::Keyboard);
  ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard->attached(); }, 5000));
  const auto before = profiles::LightInfoRecord::fromWords(keyboard->lightingRecord());
  const uint8_t game = before.mode == 3 ? 4 : 3;
  s.gameEvents().setRestoreDelay(300);
  QSignalSpy applied(&s.gameEvents(), &GameEvents::applied);
  s.gameEvents().handle(QStringLiteral("Game_Start"), 0, game);
  ASSERT_TRUE(applied.wait(3000));
  EXPECT_EQ(applied.at(0).at(1).toInt(), 1);  // written to the device
  auto during = profiles::LightInfoRecord::fromWords(keyboard->lightingRecord());
  EXPECT_EQ(during.mode, game);
  EXPECT_EQ(during.oldLedMode, (before.mode == 0 || before.mode > 20) ? 1 : before.mode);
  ASSERT_TRUE(applied.wait(3000));  // the restore timer
  EXPECT_EQ(profiles::LightInfoRecord::fromWords(keyboard->lightingRecord()).mode,
            during.oldLedMode);

  // While suspended, game events are ignored (no timer either).
  s.hostLighting().suspend();
  s.gameEvents().handle(QStringLiteral("Game_Death"), 1, 9);
  EXPECT_FALSE(s.gameEvents().restoreTimer().isActive());
  s.hostLighting().resume();
  EXPECT_TRUE(s.hostLighting().handlingEvents());
}

// Other programs learn at start whether this one drives the lighting, before any toggle.
TEST_F(WindowTest, LightControlIsAnnouncedOnceAtStart) {
  std::unique_ptr<QSignalSpy> notices;
  start("pad", [&](sim::SimTransport&) {
    notices =
        std::make_unique<QSignalSpy>(&session_->dbus(), &shell::DbusService::LightControlNotice);
  });
  ASSERT_TRUE(waitShown(1));
  ASSERT_EQ(notices->size(), 1);
  EXPECT_EQ(notices->at(0).at(0).toInt(), 1);
}

TEST_F(WindowTest, LightControlToggleAnnouncesAndAnOutsideRequestDoesNot) {
  AppSession& s = start("keyboard");
  ASSERT_TRUE(waitShown(1));
  auto* keyboard = modelOf(DeviceKind::Keyboard);
  QSignalSpy notices(&s.hostLighting(), &HostLighting::lightControlNotice);
  auto* toggle = child<QToolButton>("control_light_status");
  ASSERT_NE(toggle, nullptr);
  toggle->click();
  toggle->click();
  ASSERT_EQ(notices.size(), 2);
  EXPECT_EQ(notices.at(0).at(0).toInt(), 0);
  EXPECT_EQ(notices.at(1).at(0).toInt(), 1);
  s.hostLighting().setState(0, false);
  EXPECT_EQ(notices.size(), 2);
  EXPECT_FALSE(toggle->isChecked());
  ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard->lightingControl() == 0; }, 3000));
}

// A device that stalls every reply for seconds keeps its worker busy, never the GUI thread:
// a 5 ms GUI timer keeps firing within 50 ms while the user clicks around and page, power,
// game-event and lighting requests to the stalled device are pending.
TEST_F(WindowTest, AnUnresponsiveDeviceNeverFreezesTheWindow) {
  AppSession& s = start("keyboard,pad");
  ASSERT_TRUE(waitShown(2));
  auto* keyboard = modelOf(DeviceKind::Keyboard);
  ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard->attached(); }, 5000));
  s.runtime().simulator()->find(SimProduct::Keyboard)->updateFaults([](sim::FaultKnobs& f) {
    f.replyDelay = std::chrono::milliseconds(3000);
  });

  DeviceOperations operations;
  QElapsedTimer sinceRequest;
  sinceRequest.start();
  qint64 answeredAt = -1;
  QObject::connect(&operations, &DeviceOperations::finished,
                   [&] { answeredAt = sinceRequest.elapsed(); });
  ASSERT_TRUE(operations.request(keyboard, QStringLiteral("power"),
                                 [](devices::CTarvixUSBDevice& m) { return m.readPowerStatus(); }));

  auto* pad = modelOf(DeviceKind::MousePad);
  // Both pages shown once first: their first layout is GUI work, not waiting on a device.
  window().entryFor(pad)->selectButton()->click();
  window().entryFor(keyboard)->selectButton()->click();
  QTest::qWait(20);

  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  qint64 worstGap = 0;
  int ticks = 0;
  int late = 0;
  QTimer tick;
  tick.setInterval(5);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    worstGap = std::max(worstGap, now - last);
    ++ticks;
    late += (now - last) >= 50 ? 1 : 0;
    last = now;
  });
  tick.start();
  for (int round = 0; round < 15; ++round) {
    window().entryFor(round % 2 == 0 ? keyboard : pad)->selectButton()->click();
    window().pageFor(keyboard)->refresh();
    s.gameEvents().handle(QStringLiteral("Game_Start"), 0, 5);
    s.hostLighting().setState(round % 2, true);
    QTest::qWait(100);
  }
  tick.stop();
  // Served within 50 ms, but for the odd tick a loaded machine's scheduler takes away: a wait
  // on the device would stall for its full 3 s delay.
  ASSERT_GT(ticks, 50);
  EXPECT_LE(late * 20, ticks) << late << " of " << ticks << " ticks came 50 ms or more late";
  EXPECT_LT(worstGap, 1000) << "the GUI thread stalled for " << worstGap << " ms";
  // The device really was stalling: the power request was not answered meanwhile.
  EXPECT_TRUE(answeredAt < 0 || answeredAt >= 2500) << "answered after " << answeredAt << " ms";
}

}  // namespace
}  // namespace zr::app

namespace zr::app {
namespace {

// The outside messages reach the window through the D-Bus service object (called directly here;
// the service's own tests run it on a private bus).
TEST_F(WindowTest, OutsideMessagesDriveTheWindowAndItsLighting) {
  AppSession& s = start("keyboard,mouse");
  ASSERT_TRUE(waitShown(2));
  shell::DbusService& dbus = s.dbus();
  QSignalSpy notices(&dbus, &shell::DbusService::LightControlNotice);

  dbus.SetLightControl(0);  // another program takes the lighting: no announcement back
  EXPECT_EQ(s.hostLighting().state(), 0);
  EXPECT_FALSE(child<QToolButton>("control_light_status")->isChecked());
  EXPECT_EQ(notices.size(), 0);
  child<QToolButton>("control_light_status")->click();  // the user takes it back: announced
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices.at(0).at(0).toInt(), 1);

  // The device table lists the simulated products' rows (the mouse's IDs come from the
  // simulator's table extension, not the built-in zeros).
  const QByteArray table = dbus.DeviceTable();
  ASSERT_EQ(table.size(), 1024);
  const QByteArray expected = shell::deviceTableBlock(s.runtime().table().pageRows());
  EXPECT_EQ(table, expected);

  QSignalSpy applied(&s.gameEvents(), &GameEvents::applied);
  s.gameEvents().setRestoreDelay(60000);
  dbus.GameEvent(QStringLiteral("Game_Kill"), 1, 4);
  ASSERT_TRUE(applied.wait(3000));
  EXPECT_EQ(applied.at(0).at(0).value<devices::CTarvixUSBDevice*>(), window().currentDevice());
  EXPECT_TRUE(s.gameEvents().restoreTimer().isActive());

  window().hideToTray();
  dbus.Activate();
  EXPECT_TRUE(window().isVisible());
}

TEST_F(WindowTest, LanguageSwitchRelabelsTheOpenWindowAndTheTray) {
  QTemporaryDir dir;
  shell::Language::Paths paths = shell::Language::defaultPaths();
  paths.settingsFile = dir.filePath(QStringLiteral("settings.ini"));
  shell::Language language(paths);
  const auto languages = language.languages();
  int chinese = -1;
  for (std::size_t i = 0; i < languages.size(); ++i) {
    if (languages[i].file.find("zh") != std::string::npos) {
      chinese = static_cast<int>(i);
    }
  }
  ASSERT_GE(chinese, 0);
  const int english = chinese == 0 ? 1 : 0;
  ASSERT_TRUE(language.apply(english));  // English first

  language_ = &language;
  AppSession& s = start("keyboard");
  ASSERT_TRUE(waitShown(1));
  CDeviceOptionUI* entry = window().entryFor(modelOf(DeviceKind::Keyboard));
  EXPECT_EQ(entry->nameText(), QStringLiteral("Keyboard"));
  EXPECT_EQ(s.tray().action(QStringLiteral("exit"))->text(), QStringLiteral("Exit"));

  ASSERT_TRUE(language.apply(chinese));
  EXPECT_TRUE(QTest::qWaitFor([&] { return entry->nameText() == QStringLiteral("键盘"); }, 2000));
  EXPECT_EQ(s.tray().action(QStringLiteral("exit"))->text(), QStringLiteral("退出"));
  auto* toggle = child<QToolButton>("control_light_status");
  EXPECT_EQ(toggle->text(), QStringLiteral("灯光：由本程序控制"));
  // No text of the window is left as a bare id.
  for (QLabel* label : window().findChildren<QLabel*>()) {
    EXPECT_FALSE(label->text().endsWith(QStringLiteral("_text"))) << label->text().toStdString();
  }
  ASSERT_TRUE(language.apply(english));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return entry->nameText() == QStringLiteral("Keyboard"); }, 2000));
}

TEST_F(WindowTest, TheKeyboardPictureFollowsTheLanguagesKeyLayout) {
  QTemporaryDir dir;
  shell::Language::Paths paths = shell::Language::defaultPaths();
  paths.settingsFile = dir.filePath(QStringLiteral("settings.ini"));
  shell::Language language(paths);
  const int count = static_cast<int>(language.languages().size());
  ASSERT_GE(count, 2);
  ASSERT_TRUE(language.apply(1));
  language_ = &language;
  start("keyboard");
  ASSERT_TRUE(waitShown(1));
  auto* picture = qobject_cast<controls::KeyboardPicture*>(
      window().pageFor(modelOf(DeviceKind::Keyboard))->picture());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->layoutIndex(), 1);
  // A live switch, and a language past the last key layout taking the last one.
  ASSERT_TRUE(language.apply(0));
  EXPECT_EQ(picture->layoutIndex(), 0);
  if (count > shell::Language::kMaxKeyboardLayout + 1) {
    ASSERT_TRUE(language.apply(count - 1));
    EXPECT_EQ(picture->layoutIndex(), shell::Language::kMaxKeyboardLayout);
  }
}

// An effect the keyboard runs itself is drawn on the host only for the preview on its page:
// it moves while the window shows the keyboard's lighting, and stands still in the tray.
TEST_F(WindowTest, TheKeyboardsOwnEffectIsAnimatedOnlyWhileItsPreviewIsShown) {
  start("keyboard");
  ASSERT_TRUE(waitShown(1));
  devices::CTarvixUSBDevice* keyboard = modelOf(DeviceKind::Keyboard);
  ASSERT_NE(keyboard, nullptr);
  devices::LightingDriver& driver = session_->runtime().lighting();
  ASSERT_TRUE(driver.waitRegistered(*keyboard, std::chrono::seconds(5)));
  profiles::LightInfoRecord wave = keyboard->lightInfo();
  wave.mode = 1;  // the wave, which the keyboard runs itself
  wave.speed = 4;
  ASSERT_EQ(devices::changeLighting(*keyboard, &driver, wave, {}).failed,
            devices::LightingEditResult::Step::None);
  const auto version = [&] {
    lighting::LightingScheduler::LedPreview preview;
    driver.scheduler().previewOf(driver.idOf(*keyboard), preview);
    return preview.version;
  };
  std::uint64_t before = version();
  EXPECT_TRUE(QTest::qWaitFor([&] { return version() > before + 3; }, 5000));

  window().hide();
  QTest::qWait(100);
  before = version();
  QTest::qWait(500);  // about 30 steps of the wave at this speed
  EXPECT_EQ(version(), before);

  window().show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return version() > before + 3; }, 5000));
}

TEST_F(WindowTest, SettingsOpenOnceFromTheButtonAndTheTrayWithTheAttachedProducts) {
  AppSession& s = start("keyboard,mouse");
  ASSERT_TRUE(waitShown(2));
  for (auto kind : {DeviceKind::Keyboard, DeviceKind::Mouse}) {
    DevicePage* page = window().pageFor(modelOf(kind));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->summary().opened; }, 5000));
  }
  auto settingsWindows = [] {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      count += qobject_cast<shell::SettingsWindow*>(w) != nullptr && w->isVisible() ? 1 : 0;
    }
    return count;
  };

  child<QToolButton>("setbtn")->click();
  auto* settings =
      qobject_cast<shell::SettingsWindow*>(s.childWindows().window(QStringLiteral("settings")));
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(settings->isVisible());
  // One line per attached product with the release its page read, beside the application's.
  ASSERT_TRUE(QTest::qWaitFor([&] { return settings->rows().size() == 3; }, 3000));
  std::set<DeviceKind> kinds;
  for (shell::UpdateListRow* row : settings->rows()) {
    if (const auto kind = row->item().kind) {
      kinds.insert(*kind);
      EXPECT_FALSE(row->item().currentVersionText.empty());
    }
  }
  EXPECT_EQ(kinds, (std::set<DeviceKind>{DeviceKind::Keyboard, DeviceKind::Mouse}));

  // The tray entry raises the open one instead of making a second.
  QAction* menuEntry = s.tray().action(QStringLiteral("setwnd_menu"));
  ASSERT_NE(menuEntry, nullptr);
  EXPECT_TRUE(menuEntry->isVisible());
  menuEntry->trigger();
  EXPECT_EQ(s.childWindows().window(QStringLiteral("settings")), settings);
  EXPECT_EQ(settingsWindows(), 1);

  // Hidden in the tray, the menu entry brings the window back with the settings over it.
  window().hideToTray();
  EXPECT_TRUE(QTest::qWaitFor([&] { return settingsWindows() == 0; }, 3000));
  menuEntry->trigger();
  EXPECT_TRUE(window().isVisible());
  EXPECT_TRUE(s.childWindows().isOpen(QStringLiteral("settings")));
  EXPECT_EQ(settingsWindows(), 1);
}

bool rememberedSdkSwitch(AppSession& s) {
  const shell::IniFile settings(s.language().paths().settingsFile);
  return settings.value(QStringLiteral("SDK_SERVER")).toInt() != 0;
}

TEST_F(WindowTest, SdkSwitchServesRemembersAndShowsTheClientInControl) {
  AppSession& s = start("keyboard");
  ASSERT_TRUE(waitShown(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return modelOf(DeviceKind::Keyboard)->attached(); }, 5000));
  EXPECT_FALSE(s.sdkSwitch().serving());  // off by default
  child<QToolButton>("setbtn")->click();
  auto* settings =
      qobject_cast<shell::SettingsWindow*>(s.childWindows().window(QStringLiteral("settings")));
  ASSERT_NE(settings, nullptr);
  auto* sdkSwitch = settings->findChild<QCheckBox*>(QStringLiteral("sdk_server_switch"));
  ASSERT_NE(sdkSwitch, nullptr);
  EXPECT_FALSE(sdkSwitch->isChecked());

  sdkSwitch->click();
  ASSERT_TRUE(s.sdkSwitch().serving());
  EXPECT_TRUE(sdkSwitch->isChecked());
  EXPECT_TRUE(rememberedSdkSwitch(s));

  // A client that takes the lighting shows in the hand-over state with its name, and leaves it.
  auto* toggle = child<QToolButton>("control_light_status");
  const QString before = toggle->text();
  {
    QTcpSocket client;
    client.connectToHost(QStringLiteral("127.0.0.1"), s.sdkSwitch().port());
    ASSERT_TRUE(client.waitForConnected(3000));
    const std::vector<std::uint8_t> clientName{'v', 'i', 's', 0};
    const auto name = sdk::packet(0, sdk::kSetClientName, clientName);
    const auto custom = sdk::packet(0, sdk::kSetCustomMode, {});
    client.write(reinterpret_cast<const char*>(name.data()), static_cast<qint64>(name.size()));
    client.write(reinterpret_cast<const char*>(custom.data()), static_cast<qint64>(custom.size()));
    ASSERT_TRUE(client.waitForBytesWritten(3000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window().sdkInControl() && window().sdkClient() == QStringLiteral("vis"); },
        3000));
    EXPECT_NE(toggle->text(), before);
    client.disconnectFromHost();
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window().sdkInControl(); }, 3000));
  EXPECT_EQ(toggle->text(), before);

  sdkSwitch->click();
  EXPECT_FALSE(s.sdkSwitch().serving());
  EXPECT_FALSE(rememberedSdkSwitch(s));
}

TEST_F(WindowTest, SdkSwitchLeftOnStartsTheServerAgainOnTheNextRun) {
  {
    AppSession& s = start("keyboard");
    ASSERT_TRUE(waitShown(1));
    ASSERT_TRUE(s.sdkSwitch().setOn(true));
    session_->stop();
    session_.reset();
  }
  AppSession& s = start("keyboard");
  EXPECT_TRUE(s.sdkSwitch().serving());
}

TEST_F(WindowTest, ARefusedSdkServerIsReportedAndTheSwitchTurnsBackOff) {
  QTcpServer busy;  // someone else has the port
  ASSERT_TRUE(busy.listen(QHostAddress::LocalHost, 0));
  sdkPort_ = busy.serverPort();
  AppSession& s = start("keyboard");
  ASSERT_TRUE(waitShown(1));
  child<QToolButton>("setbtn")->click();
  auto* settings =
      qobject_cast<shell::SettingsWindow*>(s.childWindows().window(QStringLiteral("settings")));
  ASSERT_NE(settings, nullptr);
  auto* sdkSwitch = settings->findChild<QCheckBox*>(QStringLiteral("sdk_server_switch"));

  // Answers the message window when it shows (it runs its own modal loop).
  QString shown;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* message = QApplication::activeModalWidget();
    if (message == nullptr || message->objectName() != QStringLiteral("msgwnd")) {
      return;
    }
    if (auto* text = message->findChild<QLabel*>(QStringLiteral("MessageText"))) {
      shown = text->text();
    }
    if (auto* ok = message->findChild<QPushButton*>(QStringLiteral("confirm_btn"))) {
      ok->click();
    }
  });
  answer.start(20);
  sdkSwitch->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000));
  EXPECT_FALSE(s.sdkSwitch().serving());
  EXPECT_FALSE(sdkSwitch->isChecked());
  EXPECT_FALSE(rememberedSdkSwitch(s));
}

TEST_F(WindowTest, StartUpStoresThePrimaryScreenSizeForProgramsWithoutAScreen) {
  ASSERT_FALSE(devices::loadStoredScreenSize());
  AppSession& s = start("mouse");
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QSize expected = (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize();
  EXPECT_EQ(s.screenSize().size(), expected);
  const auto stored = devices::loadStoredScreenSize();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->width, expected.width());
  EXPECT_EQ(stored->height, expected.height());
}

TEST(DemoDevicesMenu, ItsTitleChangesLanguageWhileItIsClosed) {
  sim::SimTransport simulator;
  DemoDevices demo(simulator);
  QMenu tray;
  QMenu menu;
  demo.populate(&menu);
  tray.addMenu(&menu);
  QTranslator chinese;
  ASSERT_TRUE(chinese.load(QStringLiteral(ZR_BUILD_DATA_DIR "/translations/zr_zh_CN.qm")));
  QApplication::installTranslator(&chinese);
  // Never opened: the entry in the tray menu is in Chinese all the same.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return menu.menuAction()->text() == QStringLiteral("演示设备"); }, 2000))
      << menu.menuAction()->text().toStdString();
  QApplication::removeTranslator(&chinese);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return menu.menuAction()->text() == qtTrId("demo_devices_menu_text"); }, 2000));
}

}  // namespace
}  // namespace zr::app

// zr-keyboard-screenshots: renders the window offscreen to PNG files, for looking at the window
// without a display and for the README. One run renders one language at the scale factor of
// the environment (QT_SCALE_FACTOR); scripts/screenshots.sh runs it for every combination.
//
//   zr-keyboard-screenshots --out DIR --lang en|zh_CN --tag 1x

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QTimer>
#include <cstdio>

#include "app/app_session.h"
#include "app/app_theme.h"
#include "app/child_windows.h"
#include "app/demo_devices.h"
#include "app/device_option_ui.h"
#include "app/device_page.h"
#include "app/device_sections.h"
#include "app/main_window.h"
#include "app/tray_controller.h"
#include "controls/keyboard_picture.h"
#include "pages/colour_window.h"
#include "pages/key_assignment_section.h"
#include "pages/lighting_section.h"
#include "pages/music_window.h"
#include "pages/profile_control.h"
#include "shell/language.h"
#include "shell/settings_window.h"
#include "shell/skin_frame.h"

namespace {

// Runs the event loop until done() or the time-out.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
  // Polls done() with rounds of up to 20 ms of event processing and a 5 ms sleep, so queued work
  // and other threads can progress. done() is checked first, so a condition that is already true
  // returns at once, and false comes back once timeoutMs has passed.
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

void settle() {
  // Ten rounds of event processing with 10 ms sleeps, at least a tenth of a second, so layouts and
  // repaints finish before a grab.
  for (int i = 0; i < 10; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
}

bool save(QWidget* widget, const QString& file) {
  // Grabs the widget as it paints and reports the result on stderr; callers add one failure per
  // false result.
  const bool ok = widget->grab().save(file);
  std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ZR Keyboard"));
  QString out = QStringLiteral("build/screenshots");
  QString lang = QStringLiteral("en");
  QString tag = QStringLiteral("1x");
  const QStringList args = QApplication::arguments();
  // Arguments are read as flag and value pairs; an unknown flag skips its value, and a last flag
  // with no value is ignored.
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--out")) {
      out = args[i + 1];
    } else if (args[i] == QLatin1String("--lang")) {
      lang = args[i + 1];
    } else if (args[i] == QLatin1String("--tag")) {
      tag = args[i + 1];
    }
  }
  QDir().mkpath(out);
  zr::app::applyLook(app);
  // The language is chosen in a throw-away settings file, never the user's.
  QTemporaryDir scratch;
  // Data written during the run lands in the scratch folder, which QTemporaryDir removes when main
  // returns.
  qputenv("XDG_DATA_HOME", scratch.filePath(QStringLiteral("data")).toUtf8());
  zr::shell::Language::Paths paths = zr::shell::Language::defaultPaths();
  paths.settingsFile = scratch.filePath(QStringLiteral("settings.ini"));
  zr::shell::Language language(paths);
  const auto languages = language.languages();
  int index = 0;
  for (std::size_t i = 0; i < languages.size(); ++i) {
    // A language counts as Chinese when its file name contains "zh". The first match is taken: a
    // Chinese one for any --lang but en, otherwise the first non-Chinese one; index stays 0 when
    // none matches.
    const bool chinese = languages[i].file.find("zh") != std::string::npos;
    if (chinese == (lang != QLatin1String("en"))) {
      index = static_cast<int>(i);
      break;
    }
  }
  language.apply(index);

  zr::app::SessionOptions options;
  std::string problem;
  // The default simulated device set; problem receives any parse message and is not read.
  options.runtime.simulate = zr::sim::parseSimSpec(zr::sim::kDefaultSimSpec, problem);
  options.demo = true;
  // Demo mode runs without bus services, and the skin record is kept in the scratch folder rather
  // than the user's.
  options.busServices = false;
  options.skinRecordPath = scratch.filePath(QStringLiteral("main.ini"));
  options.language = &language;
  zr::app::AppSession session(std::move(options));
  zr::app::MainWindow& window = session.window();
  session.start();
  int failures = 0;
  // The demo set is expected to show four devices before any grab; otherwise the run exits with 1.
  if (!waitFor([&] { return window.isVisible() && window.selector().shownCount() == 4; }, 10000)) {
    std::fprintf(stderr, "the demo devices did not appear in time\n");
    return 1;
  }
  // Every file starts with out/lang-tag-, which is build/screenshots/en-1x- with the defaults.
  const QString prefix = QStringLiteral("%1/%2-%3-").arg(out, lang, tag);
  const auto models = window.models();
  for (zr::devices::CTarvixUSBDevice* model : models) {
    // Clicking the entry's select button shows the model's page as a user would.
    window.entryFor(model)->selectButton()->click();
    zr::app::DevicePage* page = window.pageFor(model);
    // A time-out here is not fatal: the page is grabbed anyway, and only failed writes count.
    waitFor([&] { return page->summary().opened && !page->summary().info.empty(); }, 3000);
    settle();
    // The kind is the page's object name up to the first underscore.
    const QString kind = page->objectName().section(QLatin1Char('_'), 0, 0);
    // Every section of the page, each as the user sees it after clicking its tab.
    for (const QString& section : page->sectionNames()) {
      page->selectSection(section);
      settle();
      // mouse_performance_section gives mouse_performance; names without the suffix stay whole.
      const QString name = QString(section).remove(QStringLiteral("_section"));
      failures += save(&window, prefix + QStringLiteral("main-%1-%2.png").arg(kind, name)) ? 0 : 1;
    }
    // Back to the first section, so later steps start from the page's default view.
    page->selectSection(page->sectionNames().front());
    settle();
  }
  // The keyboard's lighting in its custom and music effects.
  if (auto* lighting = window.pageFor(models[1])->findChild<zr::pages::LightingSection*>()) {
    window.entryFor(models[1])->selectButton()->click();
    zr::app::DevicePage* page = window.pageFor(models[1]);
    page->selectSection(lighting->objectName());
    auto* modes = lighting->findChild<QComboBox*>(QStringLiteral("light_combo_modeSelect"));
    const int first = modes->currentIndex();
    for (const auto& [state, mode] : {std::pair{"custom", "light_mode_custom"},
                                      std::pair{"music", "light_mode_music_visual"}}) {
      // Modes are looked up by item data, so a mode the model lacks is skipped.
      const int modeIndex = modes->findData(QString::fromLatin1(mode));
      if (modeIndex < 0) {
        continue;
      }
      modes->setCurrentIndex(modeIndex);
      // setCurrentIndex doesn't emit activated, the signal a user's choice sends, so it is emitted
      // by hand.
      emit modes->activated(modeIndex);
      // Waits until the section shows the record in the new mode.
      waitFor([&] { return lighting->shownRecord().mode == modeIndex; }, 3000);
      settle();
      failures +=
          save(&window,
               prefix + QStringLiteral("main-keyboard-%1.png").arg(QString::fromLatin1(state)))
              ? 0
              : 1;
    }
    // The mode found at the start is put back the same way.
    modes->setCurrentIndex(first);
    emit modes->activated(first);
    settle();
  }
  // The child windows over the keyboard page.
  window.entryFor(models[1])->selectButton()->click();
  settle();
  session.openAbout();
  settle();
  if (QDialog* about = session.childWindows().window(QStringLiteral("about"))) {
    failures += save(about, prefix + QStringLiteral("about.png")) ? 0 : 1;
  }
  session.childWindows().closeAll();
  settle();
  // The settings window, alone and centred over the main window as the user sees it.
  session.openSettings();
  if (auto* settings = qobject_cast<zr::shell::SettingsWindow*>(
          session.childWindows().window(QStringLiteral("settings")))) {
    // Waits for the window's check to end, so the grab shows its result.
    waitFor([&] { return !settings->isChecking(); }, 5000);
    settle();
    failures += save(settings, prefix + QStringLiteral("settings.png")) ? 0 : 1;
    QPixmap scene = window.grab();
    {
      QPainter painter(&scene);
      // The window is dimmed with translucent black and the settings grab is drawn centred on it:
      // a 1000x700 window and a 400x300 settings window place it at (300, 200).
      painter.fillRect(QRect(QPoint(0, 0), window.size()), QColor(0, 0, 0, 96));
      const QPoint at((window.width() - settings->width()) / 2,
                      (window.height() - settings->height()) / 2);
      painter.drawPixmap(at, settings->grab());
    }
    const QString file = prefix + QStringLiteral("main-with-settings.png");
    const bool ok = scene.save(file);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    failures += ok ? 0 : 1;
  }
  session.childWindows().closeAll();
  settle();
  session.openSkin();
  settle();
  // The skin frame is a top-level window, found by type among the visible ones.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* frame = qobject_cast<zr::shell::SkinFrame*>(w);
        frame != nullptr && frame->isVisible()) {
      failures += save(frame, prefix + QStringLiteral("skin-frame.png")) ? 0 : 1;
      frame->close();
    }
  }
  settle();
  // The mouse page's Performance section on its second sub-page, the pointer values.
  for (zr::devices::CTarvixUSBDevice* model : models) {
    zr::app::DevicePage* page = window.pageFor(model);
    auto* pointer = page->findChild<QPushButton*>(QStringLiteral("mouse_performance_option_1"));
    // Only a page with both the button and the section is grabbed, and the file name is fixed to
    // the mouse.
    if (pointer == nullptr || !page->selectSection(QStringLiteral("mouse_performance_section"))) {
      continue;
    }
    window.entryFor(model)->selectButton()->click();
    pointer->click();
    settle();
    failures += save(&window, prefix + QStringLiteral("main-mouse-mouse_pointer.png")) ? 0 : 1;
    // option_0 brings back the first sub-page before the page is left.
    page->findChild<QPushButton*>(QStringLiteral("mouse_performance_option_0"))->click();
    page->selectSection(page->sectionNames().front());
    settle();
  }
  // The keyboard's lighting tab in the custom colours (a few keys painted, two more gathered
  // with Ctrl, the paint panel beside) and in the music mode; then back to its effect.
  {
    zr::devices::CTarvixUSBDevice* model = models[1];
    zr::app::DevicePage* page = window.pageFor(model);
    auto* lighting = page->findChild<zr::pages::LightingSection*>(QStringLiteral("brimo_light"));
    auto* picture = qobject_cast<zr::controls::KeyboardPicture*>(page->picture());
    if (lighting != nullptr && picture != nullptr &&
        page->selectSection(QStringLiteral("brimo_light"))) {
      window.entryFor(model)->selectButton()->click();
      auto* modes = lighting->findChild<QComboBox*>(QStringLiteral("light_combo_modeSelect"));
      const int effect = modes->currentIndex();
      const auto chooseMode = [&](int mode) {
        int finished = 0;
        // Connected before the change is started, so its finish can't be missed, and disconnected
        // afterwards, so the counter's stack frame isn't used later.
        const auto done = QObject::connect(lighting, &zr::pages::LightingSection::changeFinished,
                                           [&](int) { ++finished; });
        emit modes->activated(mode);
        waitFor([&] { return finished > 0; }, 3000);
        QObject::disconnect(done);
        settle();
      };
      const auto paint = [&](const char* swatch, const QList<int>& keys) {
        int finished = 0;
        const auto done = QObject::connect(lighting, &zr::pages::LightingSection::changeFinished,
                                           [&](int) { ++finished; });
        picture->setSelection(keys);
        // The swatch's click applies to the keys set as the picture's selection just above.
        lighting->findChild<QToolButton*>(QString::fromLatin1(swatch))->click();
        waitFor([&] { return finished > 0; }, 3000);
        QObject::disconnect(done);
      };
      chooseMode(21);
      QList<int> all;
      for (const auto& key : picture->layout()->keys) {
        all.append(key.position);
      }
      // The eraser clears every key, then three runs of positions are painted: 0-15, 16-45 and
      // 46-59 in the layout's key order.
      paint("key_paint_eraser", all);
      paint("key_paint_swatch_5", all.mid(0, 16));
      paint("key_paint_swatch_4", all.mid(16, 30));
      paint("key_paint_swatch_0", all.mid(46, 14));
      // Positions 70 and 71 are only selected, not painted, so the grab shows a live selection;
      // QList::mid gives fewer when the layout is shorter.
      picture->setSelection(all.mid(70, 2));
      settle();
      failures += save(&window, prefix + QStringLiteral("main-keyboard-light-custom.png")) ? 0 : 1;
      picture->clearSelection();
      chooseMode(29);
      failures += save(&window, prefix + QStringLiteral("main-keyboard-light-music.png")) ? 0 : 1;
      // Back to the combo index read before any change.
      chooseMode(effect);
      page->selectSection(page->sectionNames().front());
      settle();
    }
  }
  // The key page of the keyboard and the mouse while a key is edited: one key given another
  // function (its label and mark on the drawing), then the busiest tab on another key.
  for (zr::devices::CTarvixUSBDevice* model : models) {
    zr::app::DevicePage* page = window.pageFor(model);
    auto* keys =
        page->findChild<zr::pages::KeyAssignmentSection*>(QStringLiteral("KeySetControlItem"));
    if (keys == nullptr || !page->selectSection(QStringLiteral("KeySetControlItem"))) {
      continue;
    }
    window.entryFor(model)->selectButton()->click();
    // The assignments are loaded before any key is chosen.
    waitFor([&] { return !keys->assignments().empty(); }, 3000);
    const bool keyboard = page->kind() == zr::DeviceKind::Keyboard;
    auto* function = keys->findChild<QComboBox*>(QStringLiteral("keyset_function_combo"));
    auto choose = [&](zr::pages::KeyCategory category) {
      function->setCurrentIndex(function->findData(static_cast<int>(category)));
    };
    // Keys differ by kind, 40 to 42 on the keyboard and 3 to 5 on the mouse, one per step.
    keys->selectKey(keyboard ? 40 : 3);
    choose(zr::pages::KeyCategory::Media);
    keys->findChild<QComboBox*>(QStringLiteral("keyset_media_combo"))->setCurrentIndex(6);
    keys->selectKey(keyboard ? 41 : 4);
    choose(zr::pages::KeyCategory::PointerMove);
    settle();
    const QString name =
        keyboard ? QStringLiteral("keyboard-keys-edit") : QStringLiteral("mouse-buttons-edit");
    failures += save(&window, prefix + QStringLiteral("main-%1.png").arg(name)) ? 0 : 1;
    keys->selectKey(keyboard ? 42 : 5);
    choose(keyboard ? zr::pages::KeyCategory::KeyboardKey : zr::pages::KeyCategory::Macro);
    settle();
    failures += save(&window, prefix + QStringLiteral("main-%1-second.png").arg(name)) ? 0 : 1;
    // The edits are dropped again: the question that would ask is answered "Don't save".
    QTimer::singleShot(0, [] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("msgwnd") && top->isVisible()) {
          if (auto* discard = top->findChild<QPushButton*>(QStringLiteral("discard_btn"))) {
            discard->click();
          }
        }
      }
    });
    bool settled = false;
    keys->settleUnsaved([&settled](bool) { settled = true; });
    // settled is set by the callback once the unsaved edits are settled either way.
    waitFor([&] { return settled; }, 3000);
    page->selectSection(page->sectionNames().front());
    settle();
  }
  // The profile control's menu open over the keyboard page, and the music window with a live
  // spectrum (a fixed rising pattern stands in for music).
  if (auto* profiles = window.pageFor(models[1])->findChild<zr::pages::CDeviceProfileUI*>()) {
    window.entryFor(models[1])->selectButton()->click();
    settle();
    profiles->showMenu(true);
    settle();
    QPixmap scene = window.grab();
    if (auto* menu = profiles->findChild<QWidget*>(QStringLiteral("profile_menu_layout"))) {
      QPainter painter(&scene);
      // The menu's own grab is drawn over the window grab at its spot, mapped through global
      // coordinates into the window's.
      painter.drawPixmap(window.mapFromGlobal(menu->mapToGlobal(QPoint(0, 0))), menu->grab());
    }
    const QString file = prefix + QStringLiteral("main-profile-menu.png");
    const bool ok = scene.save(file);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    failures += ok ? 0 : 1;
    profiles->showMenu(false);
    settle();
  }
  if (zr::pages::MusicWindow* music = zr::app::openMusicWindow(session.childWindows(), [] {
        zr::pages::MusicSpectrumView::Bands bands{};
        for (std::size_t i = 0; i < bands.size(); ++i) {
          // Each band adds 37 and wraps within 40 to 359: band 0 is 40, band 1 is 77, and band 9
          // is 40 + 333 % 320 = 53.
          bands[i] = static_cast<int>(40 + (i * 37) % 320);
        }
        return std::optional<zr::pages::MusicSpectrumView::Bands>(bands);
      })) {
    settle();
    failures += save(music, prefix + QStringLiteral("music-window.png")) ? 0 : 1;
  }
  // The colour window, opened from the keyboard's lighting tab.
  if (auto* colour = zr::pages::ColourWindow::open(window.pageFor(models[1]), QColor(0, 180, 255),
                                                   [](QColor) {})) {
    settle();
    failures += save(colour, prefix + QStringLiteral("colour-window.png")) ? 0 : 1;
    colour->close();
    settle();
  }
  session.childWindows().closeAll();
  settle();
  // The tray menu with the demo submenu.
  QMenu* menu = session.tray().menu();
  menu->adjustSize();
  failures += save(menu, prefix + QStringLiteral("tray-menu.png")) ? 0 : 1;
  for (QAction* action : menu->actions()) {
    if (action->menu() != nullptr) {
      // Each submenu is sized, sent aboutToShow so connected code can fill it, and sized again;
      // every one is saved under the same file name.
      action->menu()->adjustSize();
      emit action->menu()->aboutToShow();
      action->menu()->adjustSize();
      failures += save(action->menu(), prefix + QStringLiteral("tray-demo-menu.png")) ? 0 : 1;
    }
  }
  // Every device unplugged: the notice.
  if (zr::app::DemoDevices* demo = session.demo()) {
    for (auto product : {zr::sim::SimProduct::Keyboard, zr::sim::SimProduct::Mouse,
                         zr::sim::SimProduct::Pad, zr::sim::SimProduct::Headset}) {
      // Each of the four products is detached, and the grab waits until no device is shown.
      demo->setAttached(product, false);
    }
    waitFor([&] { return !window.selector().anyShown(); }, 5000);
    settle();
    failures += save(&window, prefix + QStringLiteral("main-no-device.png")) ? 0 : 1;
  }
  session.stop();
  // Exit status is 1 when any file failed to write, and 0 otherwise.
  return failures == 0 ? 0 : 1;
}

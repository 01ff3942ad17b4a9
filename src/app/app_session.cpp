#include "app/app_session.h"

#include "app/attached_products.h"
#include "app/child_windows.h"
#include "app/demo_devices.h"
#include "app/device_option_ui.h"
#include "app/game_events.h"
#include "app/host_lighting.h"
#include "app/low_battery_notice.h"
#include "app/main_window.h"
#include "app/screen_size_follower.h"
#include "app/sdk_switch.h"
#include "app/tray_controller.h"
#include "app/window_size_record.h"
#include "pages/device_events_bridge.h"
#include "shell/about_window.h"
#include "shell/dbus_service.h"
#include "shell/device_table_block.h"
#include "shell/language.h"
#include "shell/message_window.h"
#include "shell/settings_window.h"
#include "shell/skin_choice.h"
#include "shell/skin_frame.h"
#include "shell/sleep_watcher.h"

namespace zr::app {

AppSession::AppSession(SessionOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
  if (options_.language == nullptr) {
    ownLanguage_ = std::make_unique<shell::Language>();
  }
  language_ = options_.language != nullptr ? options_.language : ownLanguage_.get();
  events_ = std::make_unique<pages::DeviceEventsBridge>();
  runtime_ = std::make_unique<DeviceRuntime>(options_.runtime, events_.get());
  window_ = std::make_unique<MainWindow>(*events_);
  window_->setPageServices(
      &runtime_->lighting(), &runtime_->manager(),
      [this](devices::CTarvixUSBDevice* model) { return runtime_->headsetAudio(model); });
  childWindows_ = std::make_unique<ChildWindows>(window_.get());
  window_->setChildWindows(childWindows_.get());
  // The keyboard's key layout follows the language, also on a live switch.
  window_->setKeyboardLayout(language_->keyboardLayoutIndex());
  connect(language_, &shell::Language::languageChanged, window_.get(),
          [this] { window_->setKeyboardLayout(language_->keyboardLayoutIndex()); });
  window_->setCloseChildWindows([this] { childWindows_->closeAll(); });
  // The window comes back at the size the user left it.
  windowSize_ = std::make_unique<WindowSizeRecord>(*window_, language_->paths().settingsFile);
  windowSize_->restore();
  if (options_.demo && runtime_->simulator() != nullptr) {
    DemoDevices::prepare(*runtime_->simulator());
    demo_ = std::make_unique<DemoDevices>(*runtime_->simulator());
  }
  tray_ = std::make_unique<TrayController>(*window_, demo_.get());
  connect(tray_.get(), &TrayController::settingsRequested, this, &AppSession::openSettings);
  connect(tray_.get(), &TrayController::aboutRequested, this, &AppSession::openAbout);
  connect(window_.get(), &MainWindow::settingsRequested, this, &AppSession::openSettings);
  connect(window_.get(), &MainWindow::skinRequested, this, &AppSession::openSkin);

  MainWindow* window = window_.get();
  hostLighting_ =
      std::make_unique<HostLighting>(runtime_->lighting(), [window] { return window->models(); });
  connect(window_.get(), &MainWindow::lightControlToggled, hostLighting_.get(),
          [this](bool on) { hostLighting_->setState(on ? 1 : 0, true); });
  connect(hostLighting_.get(), &HostLighting::stateChanged, window_.get(),
          &MainWindow::setLightControlState);

  HostLighting* host = hostLighting_.get();
  gameEvents_ = std::make_unique<GameEvents>(
      runtime_->lighting(), [window] { return window->currentDevice(); },
      [host] { return host->handlingEvents(); });
  // The screen size: stored for zrctl, given to the mouse models and the game events.
  GameEvents* games = gameEvents_.get();
  screenSize_ = std::make_unique<ScreenSizeFollower>(
      [games](QSize size) { games->setScreenSize(size.width(), size.height()); });
  connect(events_.get(), &pages::DeviceEventsBridge::modelCreated, screenSize_.get(),
          &ScreenSizeFollower::follow);
  // Outside messages: the D-Bus service stands for the window messages of other programs.
  dbus_ = std::make_unique<shell::DbusService>();
  const hid::DeviceTable* table = &runtime_->table();
  dbus_->setDeviceTableProvider([table] { return shell::deviceTableBlock(table->pageRows()); });
  connect(dbus_.get(), &shell::DbusService::activateRequested, window_.get(),
          &MainWindow::showAndRaise);
  connect(dbus_.get(), &shell::DbusService::lightControlRequested, hostLighting_.get(),
          [host](int state) { host->setState(state, false); });
  connect(dbus_.get(), &shell::DbusService::gameEventReceived, gameEvents_.get(),
          &GameEvents::handle);
  connect(hostLighting_.get(), &HostLighting::lightControlNotice, dbus_.get(),
          &shell::DbusService::announceLightControl);
  sdk_ = std::make_unique<SdkSwitch>(*runtime_, language_->paths().settingsFile, options_.sdk);
  connect(sdk_.get(), &SdkSwitch::controlChanged, window_.get(),
          [window](bool inControl, const QString& client) {
            window->setSdkClient(inControl ? client : QString(), inControl);
          });
  connect(sdk_.get(), &SdkSwitch::servingChanged, this, [this](bool serving) {
    if (auto* settings = qobject_cast<shell::SettingsWindow*>(
            childWindows_->window(QStringLiteral("settings")))) {
      settings->setSdkSwitch(serving);
    }
    if (!serving) {
      window_->setSdkClient(QString(), false);
    }
  });
  // The refusal is shown once the switch is back off (the message window is modal).
  connect(
      sdk_.get(), &SdkSwitch::refused, this,
      [this](const QString& detail) {
        QWidget* over = childWindows_->window(QStringLiteral("settings"));
        //% "Other lighting programs cannot be let in: %1"
        shell::showMessageText(over != nullptr ? over : window_.get(),
                               qtTrId("sdk_server_refused_text").arg(detail), false);
      },
      Qt::QueuedConnection);
  RuleFollowerOptions ruleOptions = options_.rules;
  // Notifications go over the session bus: only where the bus services run.
  ruleOptions.notifications = ruleOptions.notifications && options_.busServices;
  rules_ = std::make_unique<RuleFollower>(runtime_->manager(), ruleOptions);
  // A game's event lighting takes precedence over a rule's profile while it shows.
  connect(gameEvents_.get(), &GameEvents::eventLightingShown, rules_.get(),
          [this](devices::CTarvixUSBDevice* model) {
            if (const auto kind = model->kind()) {
              rules_->setEventLighting(*kind, true);
            }
          });
  connect(gameEvents_.get(), &GameEvents::eventLightingEnded, rules_.get(), [this] {
    for (DeviceKind kind : kAllDeviceKinds) {
      rules_->setEventLighting(kind, false);
    }
  });
  connect(rules_.get(), &RuleFollower::holderChanged, window_.get(),
          [this](int kind, const QString& program) {
            window_->setRuleHolder(static_cast<DeviceKind>(kind), program);
          });
  connect(rules_.get(), &RuleFollower::followedElsewhereChanged, this, [this](const QString& who) {
    if (auto* settings = qobject_cast<shell::SettingsWindow*>(
            childWindows_->window(QStringLiteral("settings")))) {
      settings->setRulesFollowedElsewhere(who);
    }
  });
  // A battery running low is told on the desktop (the settings window turns it off).
  lowBattery_ =
      std::make_unique<LowBatteryNotice>(language_->paths().settingsFile, &sendDesktopNotification);
  connect(events_.get(), &pages::DeviceEventsBridge::powerStatus, lowBattery_.get(),
          [this](devices::CTarvixUSBDevice* model, const QByteArray& status) {
            const auto kind = kindFromDeviceType(model->deviceType());
            if (!kind || !model->showsPower()) {
              return;
            }
            const PowerDisplay display = powerDisplay(
                model->deviceType(), std::span(reinterpret_cast<const uint8_t*>(status.data()),
                                               static_cast<std::size_t>(status.size())));
            lowBattery_->report(model, deviceName(*kind, 0), display);
          });
  sleep_ = std::make_unique<shell::SleepWatcher>();
  connect(sleep_.get(), &shell::SleepWatcher::aboutToSleep, hostLighting_.get(),
          &HostLighting::suspend);
  connect(sleep_.get(), &shell::SleepWatcher::resumed, hostLighting_.get(), &HostLighting::resume);

  const shell::SkinRecord record = options_.skinRecordPath.isEmpty()
                                       ? shell::SkinRecord()
                                       : shell::SkinRecord(options_.skinRecordPath);
  if (const auto skin = record.read()) {
    applySkin(*skin);
  }
  // Started hidden, the first scan does not show the window; the tray, a second start or a
  // device plugged in later does.
  window_->setShowsAfterFirstScan(!options_.startHidden);
}

AppSession::~AppSession() {
  stop();
}

void AppSession::start() {
  // Companion programs reach the window through the session bus; suspend and resume come from
  // logind on the system bus. Without a bus the window runs on (the service says so once).
  if (options_.busServices) {
    dbus_->start();
    sleep_->start();
  }
  // Other programs learn at once whether this one drives the lighting, not only after a toggle.
  hostLighting_->announce();
  runtime_->start();
  sdk_->restore();
  rules_->start();
}

void AppSession::stop() {
  // The server drives the devices through the runtime: it ends first.
  if (sdk_) {
    sdk_->shutdown();
  }
  // The rules hand profiles to the models' workers: they end (and give the profiles before
  // back) while the devices still run.
  if (rules_) {
    rules_->stop();
  }
  if (runtime_) {
    runtime_->stop();
  }
  if (childWindows_) {
    childWindows_->closeAll();
  }
}

void AppSession::openSettings() {
  // From the tray the window may be hidden; the settings window belongs over it.
  if (!window_->isVisible() || window_->isMinimized()) {
    window_->showAndRaise();
  }
  const MainWindow* window = window_.get();
  const hid::DeviceTable* table = &runtime_->table();
  childWindows_->open(QStringLiteral("settings"), [this, window, table](QWidget* owner) {
    auto* settings = new shell::SettingsWindow(
        *language_, [window] { return attachedProductsOf(*window); }, owner);
    const auto rows = table->modelRows();
    settings->setModelEntries({rows.begin(), rows.end()});
    settings->setSdkSwitch(sdk_->serving());
    settings->setLowBatterySwitch(lowBattery_->enabled());
    connect(settings, &shell::SettingsWindow::lowBatterySwitchToggled, lowBattery_.get(),
            &LowBatteryNotice::setEnabled);
    connect(settings, &shell::SettingsWindow::sdkSwitchToggled, this,
            [this, settings](bool on) { settings->setSdkSwitch(sdk_->setOn(on)); });
    settings->setRulesFollowedElsewhere(rules_->followedElsewhere());
    connect(settings, &shell::SettingsWindow::rulesChanged, rules_.get(), &RuleFollower::reload);
    return settings;
  });
}

void AppSession::openAbout() {
  childWindows_->open(QStringLiteral("about"),
                      [](QWidget* owner) { return new shell::AboutWindow(owner); });
}

void AppSession::openSkin() {
  QWidget* button = window_->findChild<QWidget*>(QStringLiteral("skinbtn"));
  shell::SkinFrame* frame = shell::SkinFrame::open(button);
  if (!options_.skinRecordPath.isEmpty()) {
    frame->setRecord(shell::SkinRecord(options_.skinRecordPath));
  }
  connect(frame, &shell::SkinFrame::skinChanged, this, &AppSession::applySkin);
}

void AppSession::applySkin(const shell::SkinChoice& choice) {
  window_->setSkinStyleSheet(shell::skinStyleSheet(choice));
}

}  // namespace zr::app

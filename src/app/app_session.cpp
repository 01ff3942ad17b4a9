#include "app/app_session.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/child_windows.h"
#include "app/demo_devices.h"
#include "app/device_events_bridge.h"
#include "app/game_events.h"
#include "app/host_lighting.h"
#include "app/main_window.h"
#include "app/tray_controller.h"

namespace zr::app {

AppSession::AppSession(SessionOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
  events_ = std::make_unique<DeviceEventsBridge>();
  runtime_ = std::make_unique<DeviceRuntime>(options_.runtime, events_.get());
  window_ = std::make_unique<MainWindow>(*events_);
  childWindows_ = std::make_unique<ChildWindows>(window_.get());
  window_->setCloseChildWindows([this] { childWindows_->closeAll(); });
  if (options_.demo && runtime_->simulator() != nullptr) {
    DemoDevices::prepare(*runtime_->simulator());
    demo_ = std::make_unique<DemoDevices>(*runtime_->simulator());
  }
  tray_ = std::make_unique<TrayController>(*window_, demo_.get());
  connect(tray_.get(), &TrayController::aboutRequested, this, &AppSession::openAbout);
  connect(tray_.get(), &TrayController::settingsRequested, this, &AppSession::openSettings);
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
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize size = screen->size() * screen->devicePixelRatio();
    gameEvents_->setScreenSize(size.width(), size.height());
  }
  if (options_.startHidden) {
    // The first scan does not show the window; the tray (or a second start) does.
    disconnect(events_.get(), &DeviceEventsBridge::firstScanDone, window_.get(), nullptr);
  }
}

AppSession::~AppSession() {
  stop();
}

void AppSession::start() {
  runtime_->start();
}

void AppSession::stop() {
  if (runtime_) {
    runtime_->stop();
  }
  if (childWindows_) {
    childWindows_->closeAll();
  }
}

void AppSession::openAbout() {
  // The about window comes from the shell; without it there is nothing to open.
}

void AppSession::openSettings() {}

void AppSession::openSkin() {}

}  // namespace zr::app

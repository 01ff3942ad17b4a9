#pragma once
// AppSession: the running program put together — the events bridge, the device runtime, the
// main window, the tray, the demo devices, the lighting hand-over, game events and the child
// windows — wired to each other. main() makes one; the tests and the screenshot tool make
// theirs the same way.
//
// Destruction order matters: the runtime (every core thread) stops before any widget or bridge
// it reports to goes away; the destructor does that first.

#include <QObject>
#include <memory>

#include "app/device_runtime.h"

namespace zr::app {

class ChildWindows;
class DemoDevices;
class DeviceEventsBridge;
class GameEvents;
class HostLighting;
class MainWindow;
class TrayController;

struct SessionOptions {
  RuntimeOptions runtime;
  bool demo = false;  // the tray's "Demo devices" submenu (needs runtime.simulate)
  bool startHidden = false;
};

class AppSession : public QObject {
  Q_OBJECT
 public:
  explicit AppSession(SessionOptions options, QObject* parent = nullptr);
  ~AppSession() override;

  // Starts the devices; the window shows itself after the first scan (unless startHidden).
  void start();
  void stop();

  MainWindow& window() { return *window_; }
  DeviceEventsBridge& events() { return *events_; }
  DeviceRuntime& runtime() { return *runtime_; }
  TrayController& tray() { return *tray_; }
  HostLighting& hostLighting() { return *hostLighting_; }
  GameEvents& gameEvents() { return *gameEvents_; }
  ChildWindows& childWindows() { return *childWindows_; }
  DemoDevices* demo() { return demo_.get(); }

  // Opens the about / settings window (once at a time).
  void openAbout();
  void openSettings();
  void openSkin();

 private:
  SessionOptions options_;
  std::unique_ptr<DeviceEventsBridge> events_;
  std::unique_ptr<DeviceRuntime> runtime_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<ChildWindows> childWindows_;
  std::unique_ptr<DemoDevices> demo_;
  std::unique_ptr<TrayController> tray_;
  std::unique_ptr<HostLighting> hostLighting_;
  std::unique_ptr<GameEvents> gameEvents_;
};

}  // namespace zr::app

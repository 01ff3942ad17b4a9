#pragma once
// AppSession: the running program put together — the events bridge, the device runtime, the
// main window, the tray, the demo devices, the lighting hand-over, game events and the child
// windows — wired to each other. main() makes one; the tests and the screenshot tool make
// theirs the same way.
//
// Destruction order matters: the runtime (every core thread) stops before any widget or bridge
// it reports to goes away; the destructor does that first.

#include <QObject>
#include <QString>
#include <memory>

#include "app/device_runtime.h"
#include "app/rule_follower.h"
#include "core/sdk/sdk_server.h"

namespace zr::shell {
class DbusService;
class Language;
class SleepWatcher;
struct SkinChoice;
}  // namespace zr::shell

namespace zr::pages {
class DeviceEventsBridge;
}  // namespace zr::pages

namespace zr::app {

class ChildWindows;
class DemoDevices;
class GameEvents;
class HostLighting;
class LowBatteryNotice;
class MainWindow;
class ScreenSizeFollower;
class SdkSwitch;
class TrayController;
class WindowSizeRecord;

struct SessionOptions {
  RuntimeOptions runtime;
  bool demo = false;  // the tray's "Demo devices" submenu (needs runtime.simulate)
  bool startHidden = false;
  // The D-Bus session service and the logind sleep watcher (off in most tests).
  bool busServices = true;
  // Where the skin choice is recorded; empty: "main.ini" in the user data folder.
  QString skinRecordPath;
  // The program's language (the settings window switches it); null: the session keeps its own
  // on the default files. Must outlive the session.
  shell::Language* language = nullptr;
  // Where the SDK server listens when its switch is on (tests pick a free port).
  sdk::ServerOptions sdk;
  // The rules that make profiles follow the programs the user runs (tests give their own
  // process tree, scan interval and lock folder).
  RuleFollowerOptions rules;
};

class AppSession : public QObject {
  Q_OBJECT
 public:
  explicit AppSession(SessionOptions options, QObject* parent = nullptr);
  ~AppSession() override;

  // Starts the devices (and the SDK server when its switch was left on); the window shows
  // itself after the first scan (unless startHidden).
  void start();
  void stop();

  MainWindow& window() { return *window_; }
  pages::DeviceEventsBridge& events() { return *events_; }
  DeviceRuntime& runtime() { return *runtime_; }
  TrayController& tray() { return *tray_; }
  HostLighting& hostLighting() { return *hostLighting_; }
  GameEvents& gameEvents() { return *gameEvents_; }
  ChildWindows& childWindows() { return *childWindows_; }
  DemoDevices* demo() { return demo_.get(); }
  shell::DbusService& dbus() { return *dbus_; }
  SdkSwitch& sdkSwitch() { return *sdk_; }
  ScreenSizeFollower& screenSize() { return *screenSize_; }
  RuleFollower& rules() { return *rules_; }
  WindowSizeRecord& windowSize() { return *windowSize_; }
  LowBatteryNotice& lowBattery() { return *lowBattery_; }

  shell::Language& language() { return *language_; }

  // Opens the settings window or the about window (each once at a time) and the skin frame
  // under "skinbtn".
  void openSettings();
  void openAbout();
  void openSkin();
  void applySkin(const shell::SkinChoice& choice);

 private:
  SessionOptions options_;
  std::unique_ptr<shell::Language> ownLanguage_;
  shell::Language* language_ = nullptr;
  std::unique_ptr<pages::DeviceEventsBridge> events_;
  std::unique_ptr<DeviceRuntime> runtime_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<ChildWindows> childWindows_;
  std::unique_ptr<DemoDevices> demo_;
  std::unique_ptr<TrayController> tray_;
  std::unique_ptr<HostLighting> hostLighting_;
  std::unique_ptr<GameEvents> gameEvents_;
  std::unique_ptr<shell::DbusService> dbus_;
  std::unique_ptr<SdkSwitch> sdk_;
  std::unique_ptr<ScreenSizeFollower> screenSize_;
  std::unique_ptr<shell::SleepWatcher> sleep_;
  std::unique_ptr<RuleFollower> rules_;
  std::unique_ptr<WindowSizeRecord> windowSize_;
  std::unique_ptr<LowBatteryNotice> lowBattery_;
};

}  // namespace zr::app

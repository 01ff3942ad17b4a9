#pragma once
// The window's D-Bus session service for companion programs: the name
// "org.zrkeyboard.ZrKeyboard", object "/org/zrkeyboard/ZrKeyboard", interface
// "org.zrkeyboard.ZrKeyboard":
//
//   Activate()                      show and raise the window            -> activateRequested()
//   SetLightControl(i state)        0: leave the device lighting to the caller, 1: take it back
//                                                                         -> lightControlRequested
//   DeviceTable() -> ay             the 1024-byte device-table block (device_table_block.h)
//   GameEvent(s name, i phase, i mode)
//                                   name one of "Game_Start", "Game_End", "Game_Kill",
//                                   "Game_Death"; phase 0, 1 or 2; mode a lighting mode
//                                                                         -> gameEventReceived
//   UpdateProgress(i code, i value) update download progress              -> updateProgressReceived
//   signal LightControlNotice(i)    whether this program drives the lighting (announceLightControl)
//
// Bad arguments get an org.freedesktop.DBus.Error.InvalidArgs reply and no Qt signal. Without
// a session bus the window runs on; start() then says once on stderr that the service is off.

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <functional>

namespace zr::shell {

inline constexpr const char* kDbusServiceName = "org.zrkeyboard.ZrKeyboard";
inline constexpr const char* kDbusObjectPath = "/org/zrkeyboard/ZrKeyboard";

class DbusService : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.zrkeyboard.ZrKeyboard")
 public:
  explicit DbusService(QObject* parent = nullptr);
  ~DbusService() override;

  // Registers the object and claims the name on the session bus (or the given connection).
  bool start();
  bool start(const QDBusConnection& connection);
  bool isRunning() const { return running_; }

  // Where DeviceTable() takes its rows from; the built-in table until set.
  void setDeviceTableProvider(std::function<QByteArray()> provider);

  // Sends the LightControlNotice signal (at start-up with 1, then on every change by the user).
  void announceLightControl(int state);

  // D-Bus methods (also callable directly).
  Q_SCRIPTABLE void Activate();
  Q_SCRIPTABLE void SetLightControl(int state);
  Q_SCRIPTABLE QByteArray DeviceTable();
  Q_SCRIPTABLE void GameEvent(const QString& name, int phase, int mode);
  Q_SCRIPTABLE void UpdateProgress(int code, int value);

 signals:
  Q_SCRIPTABLE void LightControlNotice(int state);

  void activateRequested();
  void lightControlRequested(int state);
  void gameEventReceived(const QString& name, int phase, int mode);
  void updateProgressReceived(int code, int value);

 private:
  void refuse(const QString& message);

  std::function<QByteArray()> deviceTable_;
  QDBusConnection connection_{QString()};
  bool running_ = false;
};

}  // namespace zr::shell

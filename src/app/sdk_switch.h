#pragma once
// SdkSwitch: the program's one SDK server (other lighting programs driving our devices), as
// the settings window's switch sees it. Off by default; the choice is remembered under
// "SDK_SERVER" in the window's settings file, beside "LANGUAGE", and the server is started
// again on the next run when it was on.
//
// A start the server refuses (the port is taken, another server owns the devices) turns the
// switch back off and is reported through refused(). Who is in control comes from the server's
// thread and is re-posted to the GUI thread as controlChanged().

#include <QObject>
#include <QString>
#include <memory>

#include "core/sdk/sdk_server.h"

namespace zr::sdk {
class SdkService;
}

namespace zr::app {

class DeviceRuntime;

class SdkSwitch : public QObject {
  Q_OBJECT
 public:
  // settingsFile: the INI file the choice is kept in. The runtime must outlive the switch.
  SdkSwitch(DeviceRuntime& runtime, QString settingsFile, sdk::ServerOptions options,
            QObject* parent = nullptr);
  ~SdkSwitch() override;

  bool remembered() const;
  bool serving() const;
  // The port the server listens on while serving.
  std::uint16_t port() const;

  // Starts the server when the remembered choice is on; false when it was refused.
  bool restore();
  // The user's switch: starts or stops the server and remembers the choice. Returns whether
  // the server runs afterwards.
  bool setOn(bool on);
  // Stops the server without changing the remembered choice (the program ends).
  void shutdown();

 signals:
  void servingChanged(bool serving);
  // The server did not start; detail is the server's own words.
  void refused(const QString& detail);
  // inControl: a client drives the lighting now; client: its name.
  void controlChanged(bool inControl, const QString& client);

 private:
  bool startServer();
  void remember(bool on);

  QString settingsFile_;
  sdk::ServerOptions options_;
  std::unique_ptr<sdk::SdkService> service_;
};

}  // namespace zr::app

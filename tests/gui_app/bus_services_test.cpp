// The program's bus services as AppSession starts them: the D-Bus service on the session bus
// (with the lighting-control announcement at start) and the sleep watcher on the system bus.
// The checks run in a second copy of this program under dbus-run-session, whose private bus
// stands in for both buses, so the user's own buses are never touched.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/app_session.h"
#include "app/host_lighting.h"
#include "app/main_window.h"
#include "common/data_home.h"
#include "shell/dbus_service.h"
#include "shell/rule_notification.h"

namespace zr::app {
namespace {

constexpr char kOnPrivateBus[] = "ZR_APP_TEST_ON_PRIVATE_BUS";

// Receives the service's LightControlNotice signal over the bus.
class NoticeListener : public QObject {
  Q_OBJECT
 public:
  QList<int> states;
 public Q_SLOTS:
  void notice(int state) { states.append(state); }
};

// Stands in for the desktop's notification service.
class NotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  QStringList summaries;
  QStringList bodies;
  QList<uint> replaced;
 public Q_SLOTS:
  uint Notify(const QString& /*app*/, uint replacesId, const QString& /*icon*/,
              const QString& summary, const QString& body, const QStringList& /*actions*/,
              const QVariantMap& /*hints*/, int /*timeout*/) {
    summaries << summary;
    bodies << body;
    replaced << replacesId;
    return 77;
  }
};

TEST(BusServices, RunOnAPrivateBus) {
  if (qEnvironmentVariableIsSet(kOnPrivateBus)) {
    GTEST_SKIP() << "already on the private bus";
  }
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kOnPrivateBus, "1");
  env.remove("DBUS_SESSION_BUS_ADDRESS");
  env.remove("DBUS_SYSTEM_BUS_ADDRESS");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start("dbus-run-session",
              {"--", QCoreApplication::applicationFilePath(), "--gtest_filter=OnPrivateBus.*"});
  if (!child.waitForStarted(10000)) {
    GTEST_SKIP() << "dbus-run-session is not installed (scripts/setup.sh installs dbus)";
  }
  ASSERT_TRUE(child.waitForFinished(60000));
  const QByteArray output = child.readAll();
  EXPECT_EQ(child.exitCode(), 0) << output.constData();
  EXPECT_TRUE(output.contains("[  PASSED  ] 2 tests")) << output.constData();
  EXPECT_FALSE(output.contains("SKIPPED")) << output.constData();
}

TEST(OnPrivateBus, TheServiceAnswersAndSuspendIsFollowed) {
  if (!qEnvironmentVariableIsSet(kOnPrivateBus)) {
    GTEST_SKIP() << "runs under dbus-run-session from BusServices.RunOnAPrivateBus";
  }
  // The private bus is the system bus too: logind's signal comes from there.
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", qgetenv("DBUS_SESSION_BUS_ADDRESS"));
  QDBusConnection client =
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
  ASSERT_TRUE(client.isConnected());
  NoticeListener listener;
  ASSERT_TRUE(client.connect(QString(), shell::kDbusObjectPath, shell::kDbusServiceName,
                             QStringLiteral("LightControlNotice"), &listener, SLOT(notice(int))));

  testing::DataHome home;
  QTemporaryDir locks;
  SessionOptions options;
  std::string problem;
  options.runtime.simulate = sim::parseSimSpec("pad", problem);
  options.demo = true;
  options.sdk.lockFolder = locks.path().toStdString();
  options.skinRecordPath = locks.filePath(QStringLiteral("main.ini"));
  AppSession session(std::move(options));
  session.start();

  // The name is on the bus and the device table answers through it.
  EXPECT_TRUE(client.interface()->isServiceRegistered(shell::kDbusServiceName).value());
  // The service answers on this thread's event loop: the call waits while serving it.
  QDBusPendingCall pending = client.asyncCall(
      QDBusMessage::createMethodCall(shell::kDbusServiceName, shell::kDbusObjectPath,
                                     shell::kDbusServiceName, QStringLiteral("DeviceTable")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 5000));
  const QDBusMessage table = pending.reply();
  ASSERT_EQ(table.type(), QDBusMessage::ReplyMessage) << table.errorMessage().toStdString();
  EXPECT_EQ(table.arguments().value(0).toByteArray().size(), 1024);
  // Announced once at start: this program drives the lighting.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.states.isEmpty(); }, 5000));
  EXPECT_EQ(listener.states, QList<int>{1});

  // logind says the machine goes to sleep, then that it woke up.
  QDBusConnection logind =
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("logind"));
  ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
  const auto prepareForSleep = [&](bool start) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"));
    signal << start;
    return logind.send(signal);
  };
  ASSERT_TRUE(prepareForSleep(true));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !session.hostLighting().handlingEvents(); }, 5000));
  ASSERT_TRUE(prepareForSleep(false));
  EXPECT_TRUE(QTest::qWaitFor([&] { return session.hostLighting().handlingEvents(); }, 5000));
  session.stop();
}

TEST(OnPrivateBus, ARuleNotificationReachesTheServiceAndTheNextReplacesIt) {
  if (!qEnvironmentVariableIsSet(kOnPrivateBus)) {
    GTEST_SKIP() << "runs under dbus-run-session from BusServices.RunOnAPrivateBus";
  }
  QDBusConnection desktop =
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop"));
  ASSERT_TRUE(desktop.isConnected());
  NotificationService service;
  ASSERT_TRUE(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                     QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));

  shell::RuleNotification notification;
  notification.show(QStringLiteral("Profiles switched"), QStringLiteral("Keyboard: Game"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.summaries.size() == 1; }, 5000));
  // The id the service gave comes back with the answer; the next bubble replaces that one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return notification.shownId() == 77; }, 5000));
  notification.show(QStringLiteral("Profiles switched"), QStringLiteral("Keyboard: Work"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.summaries.size() == 2; }, 5000));
  EXPECT_EQ(service.bodies, (QStringList{"Keyboard: Game", "Keyboard: Work"}));
  EXPECT_EQ(service.replaced, (QList<uint>{0, 77}));
}

}  // namespace
}  // namespace zr::app

#include "bus_services_test.moc"

// The D-Bus service and the sleep watcher. The bus tests run in a second copy of this program
// under dbus-run-session, so they own a private session bus and never touch the user's.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>
#include <vector>

#include "core/hid/device_table.h"
#include "core/util/log.h"
#include "shell/dbus_service.h"
#include "shell/device_table_block.h"
#include "shell/sleep_watcher.h"

namespace {

using zr::shell::DbusService;

// Set on the child's environment by MethodsOnAPrivateSessionBus; only where it is set do the
// OnPrivateBus tests run and the launcher test skip itself.
constexpr char kOnPrivateBus[] = "ZR_SHELL_TEST_ON_PRIVATE_BUS";

// Reads the first count little-endian 32-bit words of block; the loop never checks the block's
// size, so the caller must pass at least 4 * count bytes.
std::vector<qint32> words(const QByteArray& block, int count) {
  std::vector<qint32> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(qFromLittleEndian<qint32>(block.constData() + 4 * i));
  }
  return out;
}

TEST(DeviceTableBlock, HeaderPagesAndZeroTail) {
  const QByteArray block = zr::shell::deviceTableBlock(zr::hid::builtInPageRows());
  ASSERT_EQ(block.size(), 1024);
  // Five header words, the fifth being the row count (4 here), then three words per row: 5 + 4 × 3
  // = 17 words, or 68 bytes.
  const std::vector<qint32> expected{2,      3,      0, 2, 4,  // version, rows
                                     0,      0,      2,        // mouse (IDs from file)
                                     0x294B, 0x2004, 1,        // keyboard
                                     0,      0,      3,        // mouse pad
                                     0x0C76, 0x1630, 7};       // headset
  EXPECT_EQ(words(block, 17), expected);
  // Everything after the 68 bytes in use must be zero up to the fixed 1024.
  EXPECT_EQ(block.mid(17 * 4), QByteArray(1024 - 17 * 4, '\0'));

  // More rows than fit: the block stays 1024 bytes and counts only those it holds.
  std::vector<zr::hid::DevicePageEntry> many(100);
  for (std::size_t i = 0; i < many.size(); ++i) {
    many[i].vendorId = static_cast<int>(i);
  }
  const QByteArray full = zr::shell::deviceTableBlock(many);
  ASSERT_EQ(full.size(), 1024);
  // 1024 bytes are 256 words; after the 5 header words, 251 are left, which hold 83 whole rows of
  // three words, so 83 of the 100 rows are counted.
  EXPECT_EQ(words(full, 5)[4], 83);
  // The last row held is index 82, starting at word 5 + 82 × 3 = 251; its first word is the
  // vendorId set from i, so 82.
  EXPECT_EQ(qFromLittleEndian<qint32>(full.constData() + 4 * (5 + 82 * 3)), 82);
}

TEST(DbusService, WithoutASessionBusSaysOnceThatTheServiceIsOff) {
  std::vector<std::string> lines;
  // The sink collects every log line, so the test can see that two failed starts log only one line
  // between them.
  zr::log::setSink([&](zr::log::Level, std::string_view line) { lines.emplace_back(line); });
  // No bus listens at this path, so the connection comes back unconnected; the name lets it be
  // removed again below.
  const QDBusConnection none = QDBusConnection::connectToBus(
      QStringLiteral("unix:path=/nonexistent/zr-test-bus"), QStringLiteral("zr-test-no-bus"));
  DbusService first;
  DbusService second;
  EXPECT_FALSE(first.start(none));
  EXPECT_FALSE(second.start(none));
  EXPECT_FALSE(first.isRunning());
  // The sink captures lines by reference, so it is cleared before lines can go out of scope.
  zr::log::setSink({});
  QDBusConnection::disconnectFromBus(QStringLiteral("zr-test-no-bus"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("org.zrkeyboard.ZrKeyboard is off"), std::string::npos) << lines[0];
  // Called directly, the methods still work without a bus.
  QSignalSpy activate(&first, &DbusService::activateRequested);
  first.Activate();
  EXPECT_EQ(activate.count(), 1);
}

// Runs the bus tests below in a child under its own session bus.
TEST(DbusService, MethodsOnAPrivateSessionBus) {
  // Inside the child the variable is set; skipping there keeps the child from starting yet another
  // child.
  if (qEnvironmentVariableIsSet(kOnPrivateBus)) {
    GTEST_SKIP() << "already on the private bus";
  }
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kOnPrivateBus, "1");
  // Without the user's address, the child can only reach the bus that dbus-run-session starts for
  // it.
  env.remove("DBUS_SESSION_BUS_ADDRESS");
  child.setProcessEnvironment(env);
  // Merged channels put stderr in the same output, so a failure shows everything the child
  // printed.
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start("dbus-run-session",
              {"--", QCoreApplication::applicationFilePath(), "--gtest_filter=OnPrivateBus.*"});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QByteArray output = child.readAll();
  EXPECT_EQ(child.exitCode(), 0) << output.constData();
  // Three is the number of OnPrivateBus tests; finding no SKIPPED shows the fixture saw the
  // variable and none of them skipped.
  EXPECT_TRUE(output.contains("[  PASSED  ] 3 tests")) << output.constData();
  EXPECT_FALSE(output.contains("SKIPPED")) << output.constData();
}

class OnPrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qEnvironmentVariableIsSet(kOnPrivateBus)) {
      GTEST_SKIP() << "runs under dbus-run-session from DbusService.MethodsOnAPrivateSessionBus";
    }
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
  }

  // A second connection, as another program would have.
  QDBusConnection client() {
    // A connection apart from sessionBus(), so calls travel over the bus as from another peer; Qt
    // returns the existing connection when the name "client" is already in use.
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
  }

  // Calls a method of the service and waits (serving the event loop) for the reply.
  QDBusMessage call(const QString& method, const QList<QVariant>& args = {}) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(zr::shell::kDbusServiceName, zr::shell::kDbusObjectPath,
                                       zr::shell::kDbusServiceName, method);
    message.setArguments(args);
    // The service answers from this same process's event loop, so the call is sent asynchronously
    // and qWaitFor keeps the loop serving until the reply comes.
    QDBusPendingCall pending = client().asyncCall(message);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 5000));
    return pending.reply();
  }
};

TEST_F(OnPrivateBus, MethodsReachTheWindowAndBadArgumentsAreRefused) {
  DbusService service;
  ASSERT_TRUE(service.start());
  QSignalSpy activate(&service, &DbusService::activateRequested);
  QSignalSpy light(&service, &DbusService::lightControlRequested);
  QSignalSpy game(&service, &DbusService::gameEventReceived);
  QSignalSpy progress(&service, &DbusService::updateProgressReceived);

  EXPECT_EQ(call("Activate").type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(activate.count(), 1);

  EXPECT_EQ(call("SetLightControl", {0}).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(call("SetLightControl", {1}).type(), QDBusMessage::ReplyMessage);
  // Only 0 and 1 are accepted; 2 gets InvalidArgs and emits nothing, which is why the signal count
  // stays at 2.
  const QDBusMessage refused = call("SetLightControl", {2});
  EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
  EXPECT_EQ(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
  ASSERT_EQ(light.count(), 2);
  EXPECT_EQ(light.at(0).at(0).toInt(), 0);
  EXPECT_EQ(light.at(1).at(0).toInt(), 1);

  EXPECT_EQ(call("GameEvent", {QStringLiteral("Game_Death"), 1, 12}).type(),
            QDBusMessage::ReplyMessage);
  // This event name is refused, so only the Game_Death call is recorded.
  EXPECT_EQ(call("GameEvent", {QStringLiteral("Game_Over"), 1, 12}).type(),
            QDBusMessage::ErrorMessage);
  ASSERT_EQ(game.count(), 1);
  EXPECT_EQ(game.at(0), (QList<QVariant>{QStringLiteral("Game_Death"), 1, 12}));

  EXPECT_EQ(call("UpdateProgress", {2, 40}).type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(progress.count(), 1);
  EXPECT_EQ(progress.at(0), (QList<QVariant>{2, 40}));

  // The provider's block goes back unchanged as a D-Bus byte array, signature "ay".
  service.setDeviceTableProvider([] { return QByteArray(1024, '\x07'); });
  const QDBusMessage table = call("DeviceTable");
  ASSERT_EQ(table.type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(table.signature(), QStringLiteral("ay"));
  EXPECT_EQ(table.arguments().at(0).toByteArray(), QByteArray(1024, '\x07'));

  // Wrong argument types never reach the window.
  EXPECT_EQ(call("SetLightControl", {QStringLiteral("on")}).type(), QDBusMessage::ErrorMessage);
  EXPECT_EQ(light.count(), 2);
}

TEST_F(OnPrivateBus, LightControlNoticeAndTheCommandLineExample) {
  DbusService service;
  ASSERT_TRUE(service.start());
  QDBusConnection other = client();
  // The notice comes back over the bus into a slot that records it.
  ASSERT_TRUE(other.connect(zr::shell::kDbusServiceName, zr::shell::kDbusObjectPath,
                            zr::shell::kDbusServiceName, "LightControlNotice", &service,
                            SIGNAL(lightControlRequested(int))));
  QSignalSpy echoed(&service, &DbusService::lightControlRequested);
  service.announceLightControl(0);
  service.announceLightControl(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return echoed.count() == 2; }, 5000));
  EXPECT_EQ(echoed.at(0).at(0).toInt(), 0);
  EXPECT_EQ(echoed.at(1).at(0).toInt(), 1);

  // The README's example, word for word.
  QSignalSpy activate(&service, &DbusService::activateRequested);
  QProcess gdbus;
  // gdbus runs as a separate program; qWaitFor, rather than a blocking wait, keeps the event loop
  // running so the service can answer it.
  gdbus.start("gdbus",
              {"call", "--session", "--dest", "org.zrkeyboard.ZrKeyboard", "--object-path",
               "/org/zrkeyboard/ZrKeyboard", "--method", "org.zrkeyboard.ZrKeyboard.Activate"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return gdbus.state() == QProcess::NotRunning; }, 10000));
  EXPECT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().constData();
  EXPECT_EQ(activate.count(), 1);
}

TEST_F(OnPrivateBus, SleepWatcherFollowsPrepareForSleep) {
  // Stands in for logind on the private bus.
  QDBusConnection logind =
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("logind"));
  ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
  zr::shell::SleepWatcher watcher;
  ASSERT_TRUE(watcher.start(QDBusConnection::sessionBus()));
  QSignalSpy sleeping(&watcher, &zr::shell::SleepWatcher::aboutToSleep);
  QSignalSpy resumed(&watcher, &zr::shell::SleepWatcher::resumed);
  // true means sleep is about to begin and false means it has ended, so the two signals should
  // give one aboutToSleep and one resumed.
  for (bool start : {true, false}) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"));
    signal << start;
    ASSERT_TRUE(logind.send(signal));
  }
  // Both signals come over the same connection in order, so once the resumed signal has arrived
  // the earlier sleep signal has been handled too.
  EXPECT_TRUE(QTest::qWaitFor([&] { return resumed.count() == 1; }, 5000));
  EXPECT_EQ(sleeping.count(), 1);
}

}  // namespace

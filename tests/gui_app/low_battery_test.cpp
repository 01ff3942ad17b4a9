// A battery running low: the power panel stands out at 20 % and below, and the desktop is told
// once below 15 % and once more below 5 % (through a fake notification service on a private
// bus, started with dbus-run-session); the settings window's switch turns the notices off.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QVariantMap>

#include "app/device_power_ui.h"
#include "app/low_battery_notice.h"
#include "shell/settings_file.h"

namespace zr::app {
namespace {

// Set only in the child process that RunOnAPrivateBus starts under dbus-run-session, so each test
// of that pair runs on its own side and skips on the other.
constexpr char kOnPrivateBus[] = "ZR_APP_TEST_ON_NOTIFICATION_BUS";

// Fills only the level and the charge state; every other PowerDisplay field keeps its default, and
// charging() reuses this and flips the charge.
PowerDisplay onBattery(int level) {
  PowerDisplay d;
  d.level = level;
  d.charge = ChargeState::OnBattery;
  return d;
}

PowerDisplay charging(int level) {
  PowerDisplay d = onBattery(level);
  d.charge = ChargeState::Charging;
  return d;
}

// One call of the notice callback as make() records it: device name, step and level.
struct Notice {
  QString name;
  BatteryStep step;
  int level;
};

// Each test gets a fresh temporary folder, so the settings file starts absent; make() builds a
// LowBatteryNotice on it whose callback appends to notices_ instead of reaching the desktop, and
// it captures this, so a notice must not outlive the fixture.
class LowBatteryTest : public ::testing::Test {
 protected:
  QString settingsFile() const { return folder_.filePath(QStringLiteral("settings.ini")); }
  LowBatteryNotice make() {
    return LowBatteryNotice(settingsFile(),
                            [this](const QString& name, BatteryStep step, int level) {
                              notices_.push_back({name, step, level});
                            });
  }
  QTemporaryDir folder_;
  std::vector<Notice> notices_;
};

TEST_F(LowBatteryTest, OnceBelowFifteenAndOnceMoreBelowFiveForEachDischarge) {
  LowBatteryNotice notice = make();
  int mouse = 0;
  int keyboard = 0;
  struct Report {
    const void* device;
    PowerDisplay display;
    int notices;  // how many notices there are after it
  };
  // Traced: 40 and 15 stay silent (the step starts strictly below 15), 14 sends Low, 12 repeats
  // nothing; the keyboard at 9 gets its own first notice; the mouse at 5 is silent, 4 sends
  // Critical, 1 nothing; charging at 3 and 30 ends the discharge, so 14 on battery sends a fresh
  // Low.
  const Report reports[] = {
      {&mouse, onBattery(40), 0}, {&mouse, onBattery(15), 0},   {&mouse, onBattery(14), 1},
      {&mouse, onBattery(12), 1}, {&keyboard, onBattery(9), 2},  // each device on its own
      {&mouse, onBattery(5), 2},  {&mouse, onBattery(4), 3},    {&mouse, onBattery(1), 3},
      {&mouse, charging(3), 3},   {&mouse, charging(30), 3},    {&mouse, onBattery(14), 4},
  };
  for (const Report& r : reports) {
    // The device key is the address of a local int; both devices carry the name "Mouse", so only
    // that address tells them apart.
    notice.report(r.device, QStringLiteral("Mouse"), r.display);
    ASSERT_EQ(notices_.size(), static_cast<std::size_t>(r.notices)) << r.display.level;
  }
  EXPECT_EQ(notices_[0].step, BatteryStep::Low);
  EXPECT_EQ(notices_[0].level, 14);
  // Index 1 is the keyboard's notice; index 2 is the mouse at 4.
  EXPECT_EQ(notices_[2].step, BatteryStep::Critical);
  EXPECT_EQ(notices_[3].step, BatteryStep::Low);  // after charging, a new discharge
}

TEST_F(LowBatteryTest, TheSwitchTurnsTheNoticesOffAndIsRemembered) {
  {
    // This notice ends with its scope before the file is read and a second one made, so the switch
    // must reach settings.ini rather than stay in memory.
    LowBatteryNotice notice = make();
    EXPECT_TRUE(notice.enabled());  // on unless the user turned it off
    ASSERT_TRUE(notice.setEnabled(false));
  }
  EXPECT_EQ(shell::IniFile(settingsFile()).value(QStringLiteral("LOW_BATTERY_NOTICE")), "0");
  LowBatteryNotice notice = make();
  EXPECT_FALSE(notice.enabled());
  int mouse = 0;
  // Level 3 is below both thresholds, yet with the switch off nothing is sent.
  notice.report(&mouse, QStringLiteral("Mouse"), onBattery(3));
  EXPECT_TRUE(notices_.empty());
  // Turned on again later, a level already told about (silently) is not told again.
  notice.setEnabled(true);
  // Still below both thresholds, so a notice here would show the silent steps were not recorded.
  notice.report(&mouse, QStringLiteral("Mouse"), onBattery(2));
  EXPECT_TRUE(notices_.empty());
}

TEST(PowerPanel, StandsOutAtTwentyPercentAndBelowOnBattery) {
  CMpDevicePowerUI panel(2);
  auto* frame = panel.findChild<QWidget*>(QStringLiteral("device_power_Layout"));
  auto* value = panel.findChild<QWidget*>(QStringLiteral("device_power_value"));
  struct Case {
    QByteArray status;  // level, charge state (0 battery, 1 charging, 2 full)
    bool low;
  };
  // Levels 21 and 20 straddle the threshold; level 3 is low only on battery, not while charging,
  // and a full battery at 100 is not low.
  const Case cases[] = {{QByteArray("\x15\x00", 2), false},
                        {QByteArray("\x14\x00", 2), true},
                        {QByteArray("\x03\x00", 2), true},
                        {QByteArray("\x03\x01", 2), false},
                        {QByteArray("\x64\x02", 2), false}};
  for (const Case& c : cases) {
    panel.setStatus(c.status);
    // Names the level of the failing case in the test output.
    SCOPED_TRACE(static_cast<int>(c.status[0]));
    EXPECT_EQ(frame->property("low").toBool(), c.low);
    EXPECT_EQ(value->property("low").toBool(), c.low);
    // The tooltip is set only while the panel stands out.
    EXPECT_EQ(frame->toolTip().isEmpty(), !c.low);
  }
}

// The desktop notification service under its freedesktop.org name.
class FakeNotifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  // The fields the bus test checks; urgency comes from the standard hint, where 1 is normal and 2
  // critical.
  struct Received {
    QString app;
    QString summary;
    QString body;
    int urgency;
  };
  QList<Received> received;

 public Q_SLOTS:
  // Follows the notification specification's Notify signature: app name, replaced id, icon,
  // summary, body, actions, hints, timeout; the returned count serves as a non-zero id.
  uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
              const QStringList&, const QVariantMap& hints, int) {
    received.append({app, summary, body, hints.value(QStringLiteral("urgency")).toInt()});
    return static_cast<uint>(received.size());
  }
};

// Runs this same binary again under dbus-run-session, filtered to OnNotificationBus, so the fake
// service owns the notification name on a throwaway bus and not on the user's session; the skip
// stops the child from starting yet another child.
TEST(LowBatteryBus, RunOnAPrivateBus) {
  if (qEnvironmentVariableIsSet(kOnPrivateBus)) {
    GTEST_SKIP() << "already on the private bus";
  }
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kOnPrivateBus, "1");
  // Keeps the child from inheriting the user's bus address; dbus-run-session supplies its own.
  env.remove("DBUS_SESSION_BUS_ADDRESS");
  child.setProcessEnvironment(env);
  // Merged channels let a failure print stdout and stderr together.
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start("dbus-run-session", {"--", QCoreApplication::applicationFilePath(),
                                   "--gtest_filter=OnNotificationBus.*"});
  if (!child.waitForStarted(10000)) {
    GTEST_SKIP() << "dbus-run-session is not installed (scripts/setup.sh installs dbus)";
  }
  ASSERT_TRUE(child.waitForFinished(60000));
  const QByteArray output = child.readAll();
  EXPECT_EQ(child.exitCode(), 0) << output.constData();
  // An exit code of 0 alone would also pass if the filter matched no test.
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

TEST(OnNotificationBus, LowAndCriticalNoticesReachTheDesktop) {
  if (!qEnvironmentVariableIsSet(kOnPrivateBus)) {
    GTEST_SKIP() << "runs under dbus-run-session from LowBatteryBus.RunOnAPrivateBus";
  }
  // A named connection of its own carries the fake service.
  QDBusConnection desktop =
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop"));
  ASSERT_TRUE(desktop.isConnected());
  FakeNotifications service;
  ASSERT_TRUE(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                     QDBusConnection::ExportAllSlots));
  // Claiming the well-known name sends calls to org.freedesktop.Notifications into service.
  ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));

  QTranslator english;  // the notice's words, not its text ids
  ASSERT_TRUE(english.load(QStringLiteral(ZR_BUILD_DATA_DIR "/translations/zr_en.qm")));
  QCoreApplication::installTranslator(&english);
  QTemporaryDir folder;
  LowBatteryNotice notice(folder.filePath(QStringLiteral("settings.ini")),
                          &sendDesktopNotification);
  int mouse = 0;
  // 14 sends Low and 4 sends Critical; 13 and 3 stay within steps already told, so exactly two
  // arrive.
  for (int level : {30, 14, 13, 4, 3}) {
    notice.report(&mouse, QStringLiteral("Mouse"), onBattery(level));
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.received.size() >= 2; }, 5000));
  // Gives a stray third notice time to arrive before the count is checked.
  QTest::qWait(100);  // nothing more follows
  ASSERT_EQ(service.received.size(), 2);
  EXPECT_EQ(service.received[0].app, "ZR Keyboard");
  EXPECT_TRUE(service.received[0].summary.contains("Mouse"));
  EXPECT_TRUE(service.received[0].body.contains("14%"));
  EXPECT_EQ(service.received[0].urgency, 1);
  EXPECT_TRUE(service.received[1].body.contains("4%"));
  EXPECT_EQ(service.received[1].urgency, 2);
}

}  // namespace
}  // namespace zr::app

#include "low_battery_test.moc"

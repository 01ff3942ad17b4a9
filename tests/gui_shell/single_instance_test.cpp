// The single-instance guard across real processes: a second start activates the first and
// exits 0, copies started together end with exactly one first copy, and the leftovers of a
// killed first copy do not stop the next start.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <memory>
#include <vector>

#include "gui_shell/child_process.h"
#include "shell/single_instance.h"

namespace {

using zr::shell::SingleInstance;
using zr::testing::kPrimaryExitCode;
using zr::testing::startChild;

QString freshKey() {
  return QStringLiteral("zr-shell-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

// Waits for the child while this process keeps serving its own event loop.
int finish(QProcess& process, int timeoutMs = 15000) {
  EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs));
  return process.exitCode();
}

TEST(SingleInstance, SecondStartActivatesTheFirstAndExitsZero) {
  const QString key = freshKey();
  SingleInstance first(key);
  ASSERT_TRUE(first.tryBecomePrimary());
  EXPECT_TRUE(QFile::exists(first.socketPath()));
  QSignalSpy activations(&first, &SingleInstance::activationRequested);

  std::unique_ptr<QProcess> second(startChild(QStringLiteral("instance:") + key));
  EXPECT_EQ(finish(*second), 0);
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_TRUE(QTest::qWaitFor([&] { return activations.count() == 1; }, 2000));
  EXPECT_FALSE(second->readAllStandardOutput().contains("listening"));

  // The guard asks again on every later start.
  std::unique_ptr<QProcess> third(startChild(QStringLiteral("instance:") + key));
  EXPECT_EQ(finish(*third), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return activations.count() == 2; }, 2000));
}

TEST(SingleInstance, CopiesStartedTogetherEndWithOneFirstCopy) {
  const QString key = freshKey();
  constexpr int kCopies = 4;
  std::vector<std::unique_ptr<QProcess>> copies;
  for (int i = 0; i < kCopies; ++i) {
    copies.emplace_back(startChild(QStringLiteral("instance:") + key, 3000));
  }
  int firsts = 0;
  int laters = 0;
  QByteArray firstOutput;
  for (auto& copy : copies) {
    const int code = finish(*copy);
    EXPECT_EQ(copy->exitStatus(), QProcess::NormalExit);
    if (code == kPrimaryExitCode) {
      ++firsts;
      firstOutput = copy->readAllStandardOutput();
    } else {
      EXPECT_EQ(code, 0);
      ++laters;
    }
  }
  EXPECT_EQ(firsts, 1);
  EXPECT_EQ(laters, kCopies - 1);
  EXPECT_TRUE(firstOutput.contains(QByteArray("activations ") + QByteArray::number(kCopies - 1)))
      << firstOutput.constData();
}

TEST(SingleInstance, KilledFirstCopyLeavesNothingThatBlocksTheNextStart) {
  const QString key = freshKey();
  std::unique_ptr<QProcess> crashed(startChild(QStringLiteral("instance:") + key, 60000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return crashed->readAllStandardOutput().contains("listening"); }, 10000));
  ::kill(static_cast<pid_t>(crashed->processId()), SIGKILL);
  finish(*crashed);

  SingleInstance next(key);
  ASSERT_TRUE(QFile::exists(next.socketPath()));  // the killed copy's socket is still there
  ASSERT_TRUE(next.tryBecomePrimary());
  QSignalSpy activations(&next, &SingleInstance::activationRequested);
  std::unique_ptr<QProcess> later(startChild(QStringLiteral("instance:") + key));
  EXPECT_EQ(finish(*later), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return activations.count() == 1; }, 2000));
}

TEST(SingleInstance, IdleConnectionsAreCappedAndTimedOut) {
  // 20 000 idle connections once used up the window's descriptors: only a few are held now,
  // the oldest dropped first, and none longer than it takes to send the request line.
  const QString key = freshKey();
  SingleInstance first(key);
  first.setConnectionLimits(4, 500);
  ASSERT_TRUE(first.tryBecomePrimary());
  QSignalSpy activations(&first, &SingleInstance::activationRequested);

  std::vector<std::unique_ptr<QLocalSocket>> idle;
  for (int i = 0; i < 20; ++i) {
    idle.push_back(std::make_unique<QLocalSocket>());
    idle.back()->connectToServer(first.socketPath());
    ASSERT_TRUE(idle.back()->waitForConnected(2000));
  }
  const auto dropped = [&] {
    int n = 0;
    for (const auto& socket : idle) {
      n += socket->state() == QLocalSocket::UnconnectedState ? 1 : 0;
    }
    return n;
  };
  // The first sixteen go as the newer ones come; the newest four are held.
  EXPECT_TRUE(QTest::qWaitFor([&] { return dropped() >= 16; }, 5000)) << dropped();
  EXPECT_LE(first.openConnections(), 4);

  // A real second start is still heard while idle connections are around.
  std::unique_ptr<QProcess> second(startChild(QStringLiteral("instance:") + key));
  EXPECT_EQ(finish(*second), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return activations.count() == 1; }, 2000));

  // Connections that never send their line are dropped after the time-out.
  EXPECT_TRUE(QTest::qWaitFor([&] { return dropped() == 20; }, 5000)) << dropped();
  EXPECT_EQ(first.openConnections(), 0);
}

TEST(SingleInstance, TwoGuardsInOneProcess) {
  const QString key = freshKey();
  SingleInstance first(key);
  ASSERT_TRUE(first.tryBecomePrimary());
  SingleInstance second(key);
  second.setConnectTimeout(200);
  // The first guard answers only from the event loop this test is blocking; the second still
  // learns that it is not the first copy.
  EXPECT_FALSE(second.tryBecomePrimary());
  EXPECT_FALSE(second.isPrimary());
  EXPECT_TRUE(SingleInstance::defaultKey().endsWith(QString::number(::getuid())));
}

}  // namespace

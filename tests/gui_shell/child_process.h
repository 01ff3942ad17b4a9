#pragma once
// This test program started again as a second process: ZR_SHELL_TEST_ROLE picks what the
// child does, and its exit code is what the test reads.
//
//   instance:<key>   run a single-instance guard with that key. A later copy exits 0 at once
//                    (having asked the first to show itself). The first copy prints
//                    "listening" on stdout, keeps its event loop running for
//                    ZR_SHELL_TEST_HOLD_MS, prints "activations <n>" and exits 10.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <cstdio>
#include <optional>

#include "shell/single_instance.h"

namespace zr::testing {

inline constexpr int kPrimaryExitCode = 10;

inline std::optional<int> runChildRole() {
  const QString role = qEnvironmentVariable("ZR_SHELL_TEST_ROLE");
  if (!role.startsWith(QStringLiteral("instance:"))) {
    return std::nullopt;
  }
  shell::SingleInstance guard(role.mid(9));
  if (!guard.tryBecomePrimary()) {
    return 0;
  }
  int activations = 0;
  QObject::connect(&guard, &shell::SingleInstance::activationRequested, [&] { ++activations; });
  std::printf("listening\n");
  std::fflush(stdout);
  QTimer::singleShot(qEnvironmentVariableIntValue("ZR_SHELL_TEST_HOLD_MS"),
                     [] { QCoreApplication::exit(kPrimaryExitCode); });
  const int code = QCoreApplication::exec();
  std::printf("activations %d\n", activations);
  std::fflush(stdout);
  return code;
}

// Starts this program in a role; the caller owns the process.
inline QProcess* startChild(const QString& role, int holdMs = 0, QObject* parent = nullptr) {
  auto* process = new QProcess(parent);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ZR_SHELL_TEST_ROLE"), role);
  env.insert(QStringLiteral("ZR_SHELL_TEST_HOLD_MS"), QString::number(holdMs));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process->setProcessEnvironment(env);
  process->setProcessChannelMode(QProcess::SeparateChannels);
  process->start(QCoreApplication::applicationFilePath(), {});
  return process;
}

}  // namespace zr::testing

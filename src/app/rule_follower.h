#pragma once
// RuleFollower: the window's side of the rules that make profiles follow the programs the user
// runs. It runs the core's RuleRunner on the session's device manager (a rule's profile is
// selected in the kind's list and written to the attached device on the model's worker), and
// brings what happens to the GUI thread: which program holds each kind (the device pages show
// "by rule: <program>"), and, when the rules ask for it, a desktop notification per switch.
//
// Only one copy per user acts on the rules: the window or "zrctl rules run" (the core's
// RunnerLock). When the other holds the lock the follower says who (followedElsewhere) and
// tries again every kRetryMs, so it takes over once the other ends.
//
// With no rules (or paused) the runner sleeps until the rule file changes: nothing is scanned.

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>

#include "core/rules/rule_runner.h"
#include "core/rules/runner_lock.h"
#include "core/util/device_kind.h"

namespace zr::devices {
class DeviceManager;
}

namespace zr::rules {
class ProfileListPort;
}

namespace zr::shell {
class RuleNotification;
}

namespace zr::app {

struct RuleFollowerOptions {
  rules::RunnerOptions runner;
  std::filesystem::path lockFolder;  // empty: the user's private run-time folder
  // Desktop notifications on the session bus when the rules ask for them (off: never).
  bool notifications = true;
};

class RuleFollower : public QObject, public rules::RuleObserver {
  Q_OBJECT
 public:
  static constexpr int kRetryMs = 5000;

  RuleFollower(devices::DeviceManager& manager, RuleFollowerOptions options,
               QObject* parent = nullptr);
  ~RuleFollower() override;

  // Takes the lock and starts the runner (or waits for the other copy to end).
  void start();
  // Ends every hold (the profiles before come back) and the runner; releases the lock.
  void stop();
  // The rule file changed here: read it now rather than at the file watch's notice.
  void reload();

  bool following() const { return runner_ != nullptr && runner_->running(); }
  const QString& followedElsewhere() const { return elsewhere_; }
  // The program whose rule holds the kind now (empty: none).
  QString holder(DeviceKind kind) const;
  // A game's event lighting shows on the kind's device: a rule's profile waits until it ends
  // (the event takes precedence), then follows.
  void setEventLighting(DeviceKind kind, bool showing);
  // Selections that waited for a device so far (tests).
  int waits() const { return waits_; }
  // Notifications shown so far (tests).
  int notificationsShown() const;

 signals:
  void holderChanged(int kind, const QString& program);
  void followedElsewhereChanged(const QString& holder);

 private:
  void tryToFollow();
  void onRuleEvent(const rules::RuleEvent& event) override;  // runner thread
  void takeEvent(const rules::RuleEvent& event);             // GUI thread
  void notifySwitches();

  devices::DeviceManager& manager_;
  RuleFollowerOptions options_;
  std::unique_ptr<rules::RunnerLock> lock_;
  std::unique_ptr<rules::ProfileListPort> port_;
  std::unique_ptr<rules::RuleRunner> runner_;
  QTimer retry_;
  QTimer notifyDelay_;
  QString elsewhere_;
  std::map<DeviceKind, QString> holders_;
  QStringList pendingLines_;
  std::array<std::atomic<bool>, 4> eventLighting_{};
  int waits_ = 0;
  shell::RuleNotification* notification_ = nullptr;
  bool started_ = false;
};

}  // namespace zr::app

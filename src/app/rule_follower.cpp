/*
 * Builds the lock, port and runner in tryToFollow only once the lock is held, and drops all three
 * in stop or when the runner fails to start; retry_ keeps trying while another copy holds the lock
 * or the lock folder is unusable. Rule events reach onRuleEvent on the runner thread and are
 * queued to the GUI thread, where takeEvent updates holders_ and gathers lines that notifySwitches
 * joins into one notification. eventLighting_ is atomic, being read from the port's callback as
 * well as on the GUI thread.
 */
#include "app/rule_follower.h"

#include <QPointer>

#include "core/profiles/data_folders.h"
#include "core/profiles/profile_list.h"
#include "core/rules/profile_switch.h"
#include "shell/rule_notification.h"

namespace zr::app {

namespace {

QString fromStd(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString kindText(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Keyboard:
      return qtTrId("games_kind_keyboard_text");
    case DeviceKind::Mouse:
      return qtTrId("games_kind_mouse_text");
    case DeviceKind::MousePad:
      return qtTrId("games_kind_pad_text");
    case DeviceKind::Headset:
      return qtTrId("games_kind_headset_text");
  }
  return {};
}

// Shows the profile's name from the kind's list in the user data folder, or the bare uuid when the
// list has none.
QString profileName(DeviceKind kind, const std::string& uuid) {
  const auto folder = profiles::userDataRoot() / std::string(folderName(kind));
  if (auto name = profiles::profileNameInList(folder, uuid)) {
    return fromStd(*name);
  }
  return fromStd(uuid);
}

}  // namespace

RuleFollower::RuleFollower(devices::DeviceManager& manager, RuleFollowerOptions options,
                           QObject* parent)
    : QObject(parent), manager_(manager), options_(std::move(options)) {
  // Repeating, not single-shot: it runs while the lock stays out of reach and is stopped once the
  // lock is taken or by stop().
  retry_.setInterval(kRetryMs);
  connect(&retry_, &QTimer::timeout, this, &RuleFollower::tryToFollow);
  // Several kinds switched by one start make one notification.
  notifyDelay_.setSingleShot(true);
  notifyDelay_.setInterval(150);
  connect(&notifyDelay_, &QTimer::timeout, this, &RuleFollower::notifySwitches);
}

RuleFollower::~RuleFollower() {
  stop();
}

void RuleFollower::start() {
  started_ = true;
  tryToFollow();
}

void RuleFollower::tryToFollow() {
  if (!started_ || following()) {
    return;
  }
  // A fresh lock per try, kept only when held; an unheld one is released when it goes out of
  // scope.
  auto lock = std::make_unique<rules::RunnerLock>("the window", options_.lockFolder);
  if (!lock->held()) {
    if (!lock->error().empty()) {
      // No usable run-time folder: nobody can hold the lock; said once, tried again later.
      if (retry_.isActive()) {
        return;
      }
      qWarning("rules: %s", lock->error().c_str());
      retry_.start();
      return;
    }
    const QString holder = fromStd(lock->holder());
    if (holder != elsewhere_) {
      elsewhere_ = holder;
      emit followedElsewhereChanged(elsewhere_);
    }
    retry_.start();
    return;
  }
  retry_.stop();
  lock_ = std::move(lock);
  port_ = std::make_unique<rules::ProfileListPort>(
      rules::applyThroughManager(manager_), [this](DeviceKind kind) {
        // Gives the port a non-empty reason for a kind while its event lighting shows, and an
        // empty one otherwise.
        return eventLighting_[static_cast<std::size_t>(kind)].load()
                   ? std::string("a game's event lighting shows; the profile follows when it ends")
                   : std::string();
      });
  runner_ = std::make_unique<rules::RuleRunner>(*port_, this, options_.runner);
  std::string error;
  if (!runner_->start(&error)) {
    qWarning("rules: %s", error.c_str());
    // Reverse of creation, as the runner was built on *port_; retry_ is already stopped, so no
    // retry follows on its own.
    runner_.reset();
    port_.reset();
    lock_.reset();
    return;
  }
  if (!elsewhere_.isEmpty()) {
    elsewhere_.clear();
    emit followedElsewhereChanged(elsewhere_);
  }
}

void RuleFollower::stop() {
  started_ = false;
  retry_.stop();
  if (runner_) {
    runner_->stop();  // every hold ends here; its events are still queued to this object
  }
  // Runner before port before lock, so the lock is held until the runner no longer acts.
  runner_.reset();
  port_.reset();
  lock_.reset();
}

void RuleFollower::reload() {
  if (runner_) {
    runner_->reload();
  }
}

void RuleFollower::setEventLighting(DeviceKind kind, bool showing) {
  const bool was = eventLighting_[static_cast<std::size_t>(kind)].exchange(showing);
  // Only the end of a showing (true to false) asks the runner to reconsider; setting true, or
  // false twice, does nothing.
  if (was && !showing && runner_) {
    runner_->reconsider();
  }
}

QString RuleFollower::holder(DeviceKind kind) const {
  const auto it = holders_.find(kind);
  return it == holders_.end() ? QString() : it->second;
}

int RuleFollower::notificationsShown() const {
  return notification_ != nullptr ? notification_->sent() : 0;
}

void RuleFollower::onRuleEvent(const rules::RuleEvent& event) {
  // The event is captured by value and handled later on this object's thread; the QPointer skips
  // it if the follower is gone by then.
  QPointer<RuleFollower> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, event] {
        if (self) {
          self->takeEvent(event);
        }
      },
      Qt::QueuedConnection);
}

void RuleFollower::takeEvent(const rules::RuleEvent& event) {
  using Type = rules::RuleEvent::Type;
  const QString program = fromStd(event.program);
  switch (event.type) {
    case Type::Switched:
      holders_[event.kind] = program;
      emit holderChanged(static_cast<int>(event.kind), program);
      //% "%1: %2 for %3"
      pendingLines_ << qtTrId("games_switched_line_text")
                           .arg(kindText(event.kind), profileName(event.kind, event.profile),
                                program);
      break;
    case Type::Returned:
    case Type::Kept:
      holders_.erase(event.kind);
      emit holderChanged(static_cast<int>(event.kind), QString());
      if (event.type == Type::Returned) {
        //% "%1: %2 again (%3 ended)"
        pendingLines_ << qtTrId("games_returned_line_text")
                             .arg(kindText(event.kind), profileName(event.kind, event.profile),
                                  program);
      }
      break;
    case Type::Note:
      // A note while the kind's event lighting shows counts as a wait; notes never start
      // notifyDelay_.
      if (eventLighting_[static_cast<std::size_t>(event.kind)].load()) {
        ++waits_;  // waiting for the event lighting is no fault
        return;
      }
      qWarning("rules: %s", event.text.c_str());
      return;
  }
  // Each event restarts the single-shot timer, so events less than 150 ms apart share one
  // notification.
  notifyDelay_.start();
}

void RuleFollower::notifySwitches() {
  // Lines are taken even when nothing will be shown, so they never carry over into a later
  // notification.
  const QStringList lines = std::exchange(pendingLines_, {});
  if (lines.isEmpty() || !options_.notifications || !runner_ || !runner_->rules().notify) {
    return;
  }
  if (notification_ == nullptr) {
    notification_ = new shell::RuleNotification(this);
  }
  //% "Profiles switched by a rule"
  notification_->show(qtTrId("games_notification_title_text"), lines.join(QLatin1Char('\n')));
}

}  // namespace zr::app

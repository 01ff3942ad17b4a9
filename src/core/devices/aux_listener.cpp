/*
 * Runs at most one reader thread per listener. start() launches a jthread whose run() blocks on
 * device reads, turns each unpacked report into a sync code and calls the handler. threadActive_,
 * guarded by mutex_ and signalled on cv_, is the handshake by which run() tells stop() that it has
 * left its loop. stop() keeps cancelling reads until then, and only then joins.
 */
#include "core/devices/aux_listener.h"

#include <array>
#include <chrono>

#include "core/util/log.h"
#include "core/util/thread_name.h"

namespace zr::devices {

std::optional<uint16_t> syncCodeOf(hid::HidDevice& device, std::span<const uint8_t> report) {
  if (!device.unpackInputReport(report)) {
    return std::nullopt;
  }
  const std::vector<hid::HidReportItem>& items = device.inputData();
  if (items.empty()) {
    return std::nullopt;
  }
  const hid::HidReportItem& first = items.front();
  // A button entry gives its first usage down; a value entry gives its value cut to 16 bits.
  if (first.isButton) {
    return first.usages.empty() ? uint16_t{0} : first.usages.front();
  }
  return static_cast<uint16_t>(first.value);
}

AuxListener::AuxListener(hid::HidDevice& device, Handler handler)
    : device_(device), handler_(std::move(handler)) {}

AuxListener::~AuxListener() {
  stop();
}

void AuxListener::start() {
  stop();
  std::lock_guard lock(mutex_);
  // Set before the thread exists, so a stop() right after start() still waits for it.
  threadActive_ = true;
  ++startCount_;
  thread_ = std::jthread([this, name = threadName_](std::stop_token stop) {
    nameThisThread(name);
    run(std::move(stop));
  });
}

void AuxListener::setThreadName(std::string name) {
  std::lock_guard lock(mutex_);
  threadName_ = std::move(name);
}

void AuxListener::stop() {
  if (!thread_.joinable()) {
    return;
  }
  thread_.request_stop();
  // The thread may be about to enter a read when the first release comes; release again until
  // it has left.
  std::unique_lock lock(mutex_);
  while (threadActive_) {
    lock.unlock();
    device_.cancelPending();
    lock.lock();
    cv_.wait_for(lock, std::chrono::milliseconds(20), [&] { return !threadActive_; });
  }
  lock.unlock();
  thread_.join();
}

bool AuxListener::running() const {
  std::lock_guard lock(mutex_);
  return threadActive_;
}

int AuxListener::startCount() const {
  std::lock_guard lock(mutex_);
  return startCount_;
}

void AuxListener::run(std::stop_token stop) {
  std::array<uint8_t, 64> buffer{};
  while (!stop.stop_requested()) {
    std::size_t transferred = 0;
    // A timeout of -1 reads without a time limit; only a result of 1 counts as a report.
    if (device_.read(buffer, transferred, -1) == 1) {
      const std::optional<uint16_t> code =
          syncCodeOf(device_, std::span<const uint8_t>(buffer.data(), transferred));
      // A report that lands after a stop request is dropped, not handed on.
      if (code && !stop.stop_requested()) {
        log::trace("sync code " + std::to_string(*code) + " received");
        handler_(*code);
      }
      continue;
    }
    // A read released by stop() ends the loop here without waiting.
    if (stop.stop_requested()) {
      break;
    }
    const hid::IoStatus status = device_.lastIoStatus();
    std::unique_lock lock(mutex_);
    // Both waits have a never-true predicate, so they end only through the stop token or, on the
    // second branch, the 100 ms timeout.
    if (!device_.isOpen() || status == hid::IoStatus::Disconnected) {
      // The interface is gone; its removal will stop this listener.
      cv_.wait(lock, stop, [] { return false; });
    } else {
      cv_.wait_for(lock, stop, std::chrono::milliseconds(100), [] { return false; });
    }
  }
  {
    std::lock_guard lock(mutex_);
    threadActive_ = false;
  }
  cv_.notify_all();
}

}  // namespace zr::devices

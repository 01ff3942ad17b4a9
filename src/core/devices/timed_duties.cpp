// The timed duties of a device model: its own schedule on its worker, in place of timers on a
// window. Start-up after arrival (with the receiver link retry), power status, receiver link
// check, the read-back after a sync code, and the link queries after a switch to the receiver.

#include <algorithm>

#include "core/devices/usb_device.h"
#include "core/util/log.h"

namespace zr::devices {

void CTarvixUSBDevice::scheduleStartup(std::optional<std::chrono::milliseconds> delay) {
  worker_.arm(kStartupTimer, delay.value_or(dutyTimings().startup), [this] { runStartupDuty(); });
}

void CTarvixUSBDevice::scheduleLinkCheck(std::optional<std::chrono::milliseconds> delay) {
  worker_.arm(kLinkCheckTimer, delay.value_or(dutyTimings().linkCheckFirst),
              [this] { runLinkCheckDuty(); });
}

void CTarvixUSBDevice::scheduleSyncReadBack(std::chrono::milliseconds delay) {
  worker_.arm(kSyncReadBackTimer, delay, [this] { runSyncReadBackDuty(); });
}

void CTarvixUSBDevice::scheduleReceiverSettle() {
  if (!showsPower()) {
    scheduleLinkCheck();
    return;
  }
  worker_.arm(kLinkWaitTimer, std::chrono::milliseconds(0), [this] { runLinkWaitStep(0); });
}

void CTarvixUSBDevice::cancelDuties() {
  for (TimerId id :
       {kStartupTimer, kSyncReadBackTimer, kPowerTimer, kLinkCheckTimer, kLinkWaitTimer}) {
    worker_.cancel(id);
  }
  attached_.store(false, std::memory_order_release);
}

bool CTarvixUSBDevice::run(std::function<void(CTarvixUSBDevice&)> operation) {
  if (!operation) {
    return false;
  }
  return worker_.post([this, op = std::move(operation)] { op(*this); });
}

void CTarvixUSBDevice::requestPowerStatus() {
  run([](CTarvixUSBDevice& model) { model.readPowerStatus(); });
}

void CTarvixUSBDevice::setEntryShown(bool shown) {
  if (entryShown_.exchange(shown, std::memory_order_acq_rel) == shown) {
    return;
  }
  if (DeviceObserver* obs = observer()) {
    obs->onEntryVisibility(*this, shown);
  }
}

void CTarvixUSBDevice::reportLinkState(int32_t state) {
  if (DeviceObserver* obs = observer()) {
    obs->onLinkState(*this, pageIndex(), state);
  }
  setEntryShown(state != 0);
}

void CTarvixUSBDevice::runStartupDuty() {
  const DutyTimings timings = dutyTimings();
  if (commandLink_.receiverMode() && commandLink_.opened()) {
    if (isLinkUp() != 1) {
      const int32_t wrap = std::max(timings.linkFailureWrap, 1);
      linkFailures_.store((linkFailures_.load(std::memory_order_acquire) + 1) % wrap,
                          std::memory_order_release);
      if (entryShown()) {
        reportLinkState(0);
      }
      worker_.arm(kStartupTimer, timings.startupRetry, [this] { runStartupDuty(); });
      return;
    }
    reportLinkState(1);
  }
  onAttached();
  linkFailures_.store(0, std::memory_order_release);
  attached_.store(true, std::memory_order_release);
  if (showsPower() && commandLink_.opened()) {
    worker_.arm(kPowerTimer, timings.powerFirst, [this] { runPowerDuty(); });
  }
  if (commandLink_.receiverMode() && commandLink_.opened()) {
    worker_.arm(kLinkCheckTimer, timings.linkCheckFirst, [this] { runLinkCheckDuty(); });
  }
}

void CTarvixUSBDevice::runPowerDuty() {
  readPowerStatus();
  // Re-armed while the model shows power and its link is open; the next start-up arms it again
  // after the device came back.
  if (showsPower() && commandLink_.opened()) {
    worker_.arm(kPowerTimer, dutyTimings().powerPeriod, [this] { runPowerDuty(); });
  }
}

void CTarvixUSBDevice::runLinkCheckDuty() {
  if (!commandLink_.opened()) {
    return;
  }
  if (!commandLink_.receiverMode()) {
    // A cable link needs no check (the model answers "no link" there, which must not hide
    // the entry of a device that is plugged in).
    log::trace("link check: the link is open but not in receiver mode");
    return;
  }
  if (isLinkUp() == 1) {
    if (!entryShown()) {
      log::trace("link check: the device behind the receiver is back");
      reportLinkState(1);
      if (showsPower()) {
        readPowerStatus();
      }
    }
  } else if (entryShown()) {
    log::trace("link check: the device behind the receiver is lost");
    reportLinkState(0);
  }
  worker_.arm(kLinkCheckTimer, dutyTimings().linkCheckPeriod, [this] { runLinkCheckDuty(); });
}

void CTarvixUSBDevice::runSyncReadBackDuty() {
  onSyncRequest();
}

void CTarvixUSBDevice::runLinkWaitStep(int tried) {
  if (!commandLink_.opened() || !commandLink_.receiverMode()) {
    return;  // switched away or lost meanwhile
  }
  const DutyTimings timings = dutyTimings();
  if (!commandLink_.queryLink()) {
    ++tried;
    if (tried < timings.linkQueryTries) {
      log::trace("link query after the switch to the receiver failed");
      worker_.arm(kLinkWaitTimer, timings.linkQueryPause,
                  [this, tried] { runLinkWaitStep(tried); });
      return;
    }
    log::trace("link query after the switch to the receiver: giving up");
  }
  readPowerStatus();
  worker_.arm(kLinkCheckTimer, timings.linkCheckFirst, [this] { runLinkCheckDuty(); });
}

}  // namespace zr::devices

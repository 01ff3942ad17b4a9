/*
 * Wraps libudev's netlink monitor, filtered to the hidraw subsystem, for waiting on device
 * announcements. openArrivalMonitor returns one only when udevRunning reports a daemon and create
 * succeeds, and logs a trace otherwise. create makes the context, the monitor and an eventfd in
 * that order, releasing what it made when a later step fails; the destructor releases all three.
 * waitForEvent polls the monitor socket and the eventfd together, and interrupt writes the eventfd
 * to end a wait.
 */
#include "platform/linux/udev_arrival_monitor.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/util/log.h"

namespace zr::platform {

std::unique_ptr<hid::ArrivalMonitor> openArrivalMonitor(const std::filesystem::path& root) {
  if (!udevRunning(root)) {
    log::trace("no udev daemon runs: scanning for devices every 100 ms");
    return nullptr;
  }
  std::string why;
  auto monitor = UdevArrivalMonitor::create(&why);
  if (!monitor) {
    log::trace("device announcements unavailable (" + why + "); scanning every 100 ms");
  }
  return monitor;
}

std::unique_ptr<UdevArrivalMonitor> UdevArrivalMonitor::create(std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why != nullptr) {
      *why = reason;
    }
  };
  udev* context = udev_new();
  if (context == nullptr) {
    fail("udev_new failed");
    return nullptr;
  }
  // The subsystem filter is installed before receiving is enabled.
  udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
  if (monitor == nullptr ||
      udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor) < 0) {
    fail("the udev monitor cannot be opened");
    if (monitor != nullptr) {
      udev_monitor_unref(monitor);
    }
    udev_unref(context);
    return nullptr;
  }
  const int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd < 0) {
    fail(std::string("eventfd: ") + std::strerror(errno));
    udev_monitor_unref(monitor);
    udev_unref(context);
    return nullptr;
  }
  // The constructor is private, so make_unique cannot reach it; ownership of the context, monitor
  // and eventfd passes to the object.
  return std::unique_ptr<UdevArrivalMonitor>(new UdevArrivalMonitor(context, monitor, wakeFd));
}

UdevArrivalMonitor::UdevArrivalMonitor(udev* context, udev_monitor* monitor, int wakeFd)
    : context_(context), monitor_(monitor), wakeFd_(wakeFd) {}

UdevArrivalMonitor::~UdevArrivalMonitor() {
  ::close(wakeFd_);
  udev_monitor_unref(monitor_);
  udev_unref(context_);
}

bool UdevArrivalMonitor::waitForEvent(std::chrono::milliseconds timeout) {
  // max() means wait without end (-1); negative counts become 0 and larger ones are clamped to
  // INT32_MAX. Example: 250 ms gives 250, -5 ms gives 0.
  const int timeoutMs =
      timeout == std::chrono::milliseconds::max()
          ? -1
          : static_cast<int>(std::min<std::chrono::milliseconds::rep>(
                std::max<std::chrono::milliseconds::rep>(timeout.count(), 0), INT32_MAX));
  std::array<pollfd, 2> fds{{{udev_monitor_get_fd(monitor_), POLLIN, 0}, {wakeFd_, POLLIN, 0}}};
  for (;;) {
    const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
    if (ready < 0 && errno == EINTR) {
      continue;  // a signal (Ctrl-C is handled elsewhere); the wait goes on
    }
    // Zero means the timeout expired; other poll errors also end the wait with false.
    if (ready <= 0) {
      return false;
    }
    // The eventfd is checked first, so an interrupt beats pending announcements; reading the
    // 8-byte counter resets it so the same interrupt does not wake the next wait.
    if ((fds[1].revents & POLLIN) != 0) {
      std::uint64_t count = 0;
      (void)::read(wakeFd_, &count, sizeof count);
      return false;
    }
    // drain gives false when the readable data held no device.
    if ((fds[0].revents & POLLIN) != 0 && drain()) {
      return true;
    }
    if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      return false;
    }
    // With a wait of -1 the loop polls again instead of returning.
    if (timeoutMs >= 0) {
      return false;  // only foreign announcements; the caller rescans on its own schedule
    }
  }
}

bool UdevArrivalMonitor::drain() {
  bool any = false;
  // The monitor socket is non-blocking: receive returns null once the queue is empty.
  while (udev_device* device = udev_monitor_receive_device(monitor_)) {
    any = true;  // the filter lets only hidraw nodes through
    udev_device_unref(device);
  }
  return any;
}

void UdevArrivalMonitor::interrupt() {
  // Adds 1 to the eventfd counter; several interrupts before a wait wake it once, since one read
  // resets the counter.
  const std::uint64_t one = 1;
  (void)::write(wakeFd_, &one, sizeof one);
}

}  // namespace zr::platform

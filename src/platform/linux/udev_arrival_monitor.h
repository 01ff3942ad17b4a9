#pragma once
// UdevArrivalMonitor: the hidraw announcements of udev's netlink monitor (libudev). The watch
// thread sleeps in poll() on the monitor socket and an eventfd, so an idle process does not
// wake at all.
//
//   if (platform::udevRunning()) monitor = platform::UdevArrivalMonitor::create(&why);

#include <memory>
#include <string>

#include "core/hid/arrival_monitor.h"

struct udev;
struct udev_monitor;

namespace zr::platform {

// True when a udev daemon runs on this machine (its control socket exists). Without one no
// announcement ever comes and the caller keeps polling.
bool udevRunning();

class UdevArrivalMonitor final : public hid::ArrivalMonitor {
 public:
  // Null with *why set when the monitor cannot be set up.
  static std::unique_ptr<UdevArrivalMonitor> create(std::string* why = nullptr);
  ~UdevArrivalMonitor() override;
  UdevArrivalMonitor(const UdevArrivalMonitor&) = delete;
  UdevArrivalMonitor& operator=(const UdevArrivalMonitor&) = delete;

  bool waitForEvent(std::chrono::milliseconds timeout) override;
  void interrupt() override;

 private:
  UdevArrivalMonitor(udev* context, udev_monitor* monitor, int wakeFd);
  // Reads every queued announcement; true when at least one was a hidraw node.
  bool drain();

  udev* context_;
  udev_monitor* monitor_;
  int wakeFd_;
};

}  // namespace zr::platform

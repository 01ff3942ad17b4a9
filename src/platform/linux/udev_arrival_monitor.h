#pragma once
// UdevArrivalMonitor: the hidraw announcements of udev's netlink monitor (libudev). The watch
// thread sleeps in poll() on the monitor socket and an eventfd, so an idle process does not
// wake at all.
//
//   auto monitor = platform::openArrivalMonitor();   // null where no udev runs

#include <filesystem>
#include <memory>
#include <string>

#include "core/hid/arrival_monitor.h"
#include "platform/linux/udev_presence.h"

struct udev;
struct udev_monitor;

namespace zr::platform {

// The announcements for a device manager where a udev daemon runs (udev_presence.h); null
// elsewhere, or when the monitor cannot be set up, with a trace saying why: without a daemon no
// announcement ever comes, so the caller keeps its 100 ms scan. zrctl and the window both take
// their monitor from here. root: where /run/udev and /proc are looked for.
std::unique_ptr<hid::ArrivalMonitor> openArrivalMonitor(const std::filesystem::path& root = "/");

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

#pragma once
// ArrivalMonitor: announcements that HID interfaces may have arrived or gone, so that the
// device manager scans when something happened instead of every 100 ms. On Linux the desktop's
// device manager (udev) announces every hidraw node; where none runs (containers) or for the
// simulator there is no monitor and the manager keeps its fixed-interval scan.
//
// waitForEvent and interrupt may be called from different threads; only one thread waits.

#include <chrono>

namespace zr::hid {

class ArrivalMonitor {
 public:
  virtual ~ArrivalMonitor() = default;

  // Waits until an arrival or removal is announced (true; every announcement that came since
  // the last wait is taken at once), until timeout has passed or until interrupt() (false).
  // A timeout of milliseconds::max() waits without a limit.
  virtual bool waitForEvent(std::chrono::milliseconds timeout) = 0;
  // Ends the current wait at once, or the next one if none is in progress.
  virtual void interrupt() = 0;
};

}  // namespace zr::hid

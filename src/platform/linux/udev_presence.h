#pragma once
// Whether a udev daemon runs, so that waiting for its hidraw announcements can stand in for
// the 100 ms scan. The control socket alone says little: udevd leaves /run/udev/control behind
// when it stops, and a process that waited on announcements then would never see a device.
//
//   udevRunning()      the control socket answers a connection; when the socket refuses us
//                      for lack of rights (it is root's), a udevd process must be running
//   udevProcessRunning(proc)   a process named "systemd-udevd" or "udevd" is listed in proc
//
// root is the file system root to look in ("/"; tests give a scratch tree).

#include <filesystem>

namespace zr::platform {

bool udevRunning(const std::filesystem::path& root = "/");
bool udevProcessRunning(const std::filesystem::path& procFolder);

}  // namespace zr::platform

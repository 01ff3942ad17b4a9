// The window's device runtime waits for udev's announcements where udev runs, instead of
// scanning ten times a second; a control socket left behind by a stopped udevd, or simulated
// devices, keep the scan.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/device_runtime.h"
#include "common/data_home.h"
#include "sim/sim_product_list.h"

namespace zr::app {
namespace {

TEST(DeviceRuntime, WaitsForUdevOnlyWhereItRuns) {
  testing::DataHome home;
  const std::filesystem::path root = home.temp().path() / "root";
  const std::filesystem::path control = root / "run/udev/control";
  std::filesystem::create_directories(control.parent_path());
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, control.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 4), 0);

  RuntimeOptions machine;
  machine.systemRoot = root;
  EXPECT_NE(DeviceRuntime(machine, nullptr).arrivals(), nullptr);

  RuntimeOptions demo = machine;
  std::string problem;
  demo.simulate = sim::parseSimSpec("pad", problem);
  EXPECT_EQ(DeviceRuntime(demo, nullptr).arrivals(), nullptr);

  ::close(fd);  // udevd stopped, its socket file left behind
  EXPECT_EQ(DeviceRuntime(machine, nullptr).arrivals(), nullptr);
}

}  // namespace
}  // namespace zr::app

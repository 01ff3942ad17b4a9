// Whether udev runs, decided on a scratch root: a control socket somebody listens on, one left
// behind by a stopped daemon, none at all, and the process list used when the socket cannot be
// tried.
#include "platform/linux/udev_presence.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/linux/udev_arrival_monitor.h"
#include "profiles/temp_folder.h"

namespace zr::platform {
namespace {

namespace fs = std::filesystem;

// A bound SOCK_SEQPACKET socket at path, listening until close() (the file stays).
class ControlSocket {
 public:
  explicit ControlSocket(const fs::path& path) {
    fs::create_directories(path.parent_path());
    fd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             ::listen(fd_, 4) == 0;
  }
  ~ControlSocket() { close(); }
  ControlSocket(const ControlSocket&) = delete;
  ControlSocket& operator=(const ControlSocket&) = delete;
  bool bound() const { return bound_; }
  void close() {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }

 private:
  int fd_ = -1;
  bool bound_ = false;
};

void writeProcess(const fs::path& proc, const std::string& pid, const std::string& command) {
  fs::create_directories(proc / pid);
  std::ofstream(proc / pid / "comm") << command << "\n";
}

TEST(UdevPresence, OnlyAControlSocketThatAnswersCounts) {
  testing::TempFolder root;
  EXPECT_FALSE(udevRunning(root.path()));  // no /run/udev at all
  EXPECT_EQ(openArrivalMonitor(root.path()), nullptr);

  ControlSocket control(root.path() / "run/udev/control");
  ASSERT_TRUE(control.bound());
  EXPECT_TRUE(udevRunning(root.path()));
  EXPECT_NE(openArrivalMonitor(root.path()), nullptr);

  // udevd stopped: its socket file is left behind, nobody listens on it.
  control.close();
  ASSERT_TRUE(fs::exists(root.path() / "run/udev/control"));
  EXPECT_FALSE(udevRunning(root.path()));
  EXPECT_EQ(openArrivalMonitor(root.path()), nullptr);

  // A plain file in its place is no daemon either.
  fs::remove(root.path() / "run/udev/control");
  std::ofstream(root.path() / "run/udev/control") << "";
  EXPECT_FALSE(udevRunning(root.path()));
}

// A user may not connect to root's control socket; the process list then decides.
TEST(UdevPresence, TheProcessListNamesTheDaemon) {
  testing::TempFolder root;
  const fs::path proc = root.path() / "proc";
  EXPECT_FALSE(udevProcessRunning(proc));  // no such folder
  writeProcess(proc, "1", "systemd");
  writeProcess(proc, "200", "bash");
  writeProcess(proc, "self", "systemd-udevd");  // not a process number
  fs::create_directories(proc / "300");         // gone between listing and reading
  EXPECT_FALSE(udevProcessRunning(proc));
  writeProcess(proc, "412", "systemd-udevd");
  EXPECT_TRUE(udevProcessRunning(proc));
  fs::remove_all(proc / "412");
  writeProcess(proc, "97", "udevd");
  EXPECT_TRUE(udevProcessRunning(proc));
}

}  // namespace
}  // namespace zr::platform

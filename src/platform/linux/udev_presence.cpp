#include "platform/linux/udev_presence.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

namespace zr::platform {
namespace {

enum class SocketAnswer { Answers, Silent, CannotTell };

// Tries a connection to the unix socket at path, as udevadm would; nothing is sent.
SocketAnswer probeSocket(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) {
    return SocketAnswer::Silent;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof address.sun_path) {
    return SocketAnswer::CannotTell;
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    return SocketAnswer::CannotTell;
  }
  const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int error = result == 0 ? 0 : errno;
  ::close(fd);
  switch (error) {
    case 0:
    case EAGAIN:      // a listener whose queue is full
    case EPROTOTYPE:  // a listener of another socket type
      return SocketAnswer::Answers;
    case ECONNREFUSED:  // the file is left, nobody listens on it
    case ENOENT:
      return SocketAnswer::Silent;
    default:  // EACCES and EPERM above all: the socket is root's
      return SocketAnswer::CannotTell;
  }
}

}  // namespace

bool udevProcessRunning(const std::filesystem::path& procFolder) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(procFolder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::ifstream comm(it->path() / "comm");
    std::string command;
    if (std::getline(comm, command) && (command == "systemd-udevd" || command == "udevd")) {
      return true;
    }
  }
  return false;
}

bool udevRunning(const std::filesystem::path& root) {
  switch (probeSocket(root / "run/udev/control")) {
    case SocketAnswer::Answers:
      return true;
    case SocketAnswer::Silent:
      return false;
    case SocketAnswer::CannotTell:
      break;
  }
  return udevProcessRunning(root / "proc");
}

}  // namespace zr::platform

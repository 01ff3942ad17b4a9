/*
 * Reads a whole file into memory under a size cap and sorts each failure into a FileReadStatus
 * with errno and plain words. readRegularFile opens the path with flags that keep the open from
 * blocking, from following a refused link and from taking a terminal. It then checks type and size
 * on the open descriptor and reads in 16 KiB chunks, checking the cap again as bytes arrive. A
 * test hook, kept in a mutex-guarded static, can make the open fail first.
 */
#include "core/util/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace zr::util {

namespace {

std::mutex& hookMutex() {
  static std::mutex mutex;
  return mutex;
}

ReadFaultHook& hookSlot() {
  static ReadFaultHook hook;
  return hook;
}

int injectedErrno(const std::filesystem::path& path) {
  ReadFaultHook hook;
  {
    std::lock_guard lock(hookMutex());
    // The hook is copied under the lock and called after the lock is released, so a hook may
    // itself replace the hook without deadlocking.
    hook = hookSlot();
  }
  return hook ? hook(path) : 0;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  // Closing in the destructor releases the descriptor on every early return below.
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

FileRead failed(FileReadStatus status, int code, std::string error) {
  FileRead result;
  result.status = status;
  result.errorCode = code;
  result.error = std::move(error);
  return result;
}

FileRead ioError(int code) {
  return failed(FileReadStatus::IoError, code, std::strerror(code));
}

std::string tooLargeText(std::uintmax_t maxBytes) {
  return "file larger than " + std::to_string(maxBytes) + " bytes";
}

}  // namespace

void setReadFaultHookForTesting(ReadFaultHook hook) {
  std::lock_guard lock(hookMutex());
  hookSlot() = std::move(hook);
}

FileRead readRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                         Symlinks symlinks) {
  const int noFollow = symlinks == Symlinks::Refuse ? O_NOFOLLOW : 0;
  if (const int code = injectedErrno(path); code != 0) {
    return ioError(code);
  }
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | noFollow);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int code = errno;
    if (code == ENOENT || code == ENOTDIR) {
      return failed(FileReadStatus::Missing, code, std::strerror(code));
    }
    if (code == EISDIR) {
      return failed(FileReadStatus::NotRegular, code, "a folder, not a file");
    }
    // ENXIO: a socket; ELOOP with O_NOFOLLOW: a symbolic link the caller refuses.
    if (code == ENXIO || (code == ELOOP && noFollow != 0)) {
      return failed(FileReadStatus::NotRegular, code, "not a regular file");
    }
    return ioError(code);
  }
  const Descriptor file(fd);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    return ioError(errno);
  }
  if (!S_ISREG(info.st_mode)) {
    return failed(FileReadStatus::NotRegular, 0, "not a regular file");
  }
  // The cap is checked before any byte is read, so an oversized file costs only the fstat; with
  // maxBytes 0, only an empty file is Ok.
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    return failed(FileReadStatus::TooLarge, 0, tooLargeText(maxBytes));
  }
  FileRead result;
  // The reserve uses the stat size, which the cap has just bounded.
  result.bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) {
        continue;  // a regular file does not stay unready; a signal only interrupts
      }
      return ioError(errno);
    }
    if (n == 0) {
      break;
    }
    result.bytes.append(buffer, static_cast<std::size_t>(n));
    if (result.bytes.size() > maxBytes) {  // grew while being read
      return failed(FileReadStatus::TooLarge, 0, tooLargeText(maxBytes));
    }
  }
  result.status = FileReadStatus::Ok;
  return result;
}

}  // namespace zr::util

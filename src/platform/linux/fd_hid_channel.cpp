#include "platform/linux/fd_hid_channel.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>

// Older kernel headers lack the request; the number is fixed by the kernel's interface.
#ifndef HIDIOCSOUTPUT
#define HIDIOCSOUTPUT(len) _IOC(_IOC_WRITE | _IOC_READ, 'H', 0x0B, len)
#endif

namespace zr::platform {
namespace {

using zr::hid::IoResult;
using zr::hid::IoStatus;
using Clock = std::chrono::steady_clock;

// Errors that mean the device (or the simulator's end of the pair) is gone.
bool isDisconnectError(int error) {
  return error == ENODEV || error == EIO || error == EPIPE || error == ECONNRESET ||
         error == ENOTCONN || error == ESHUTDOWN || error == ENXIO;
}

IoResult failure(IoStatus status) {
  return IoResult{status, 0};
}

void drainEventFd(int eventFd) {
  uint64_t count = 0;
  while (::read(eventFd, &count, sizeof count) == static_cast<ssize_t>(sizeof count)) {
  }
}

}  // namespace

FdHidChannel::FdHidChannel(int fd) : fd_(fd) {
  if (fd_ < 0) {
    return;
  }
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0) {
    ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
  }
  struct stat info {};
  isSocket_ = ::fstat(fd_, &info) == 0 && S_ISSOCK(info.st_mode);
  signals_.reserve(2);
}

FdHidChannel::~FdHidChannel() {
  for (const auto& signal : signals_) {
    ::close(signal.eventFd);
  }
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

int FdHidChannel::acquireSignal() {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < signals_.size(); ++i) {
    if (!signals_[i].busy) {
      signals_[i].busy = true;
      return static_cast<int>(i);
    }
  }
  const int eventFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (eventFd < 0) {
    return -1;
  }
  signals_.push_back(CancelSignal{eventFd, true});
  return static_cast<int>(signals_.size() - 1);
}

void FdHidChannel::releaseSignal(int index) {
  std::lock_guard lock(mutex_);
  auto& signal = signals_[static_cast<std::size_t>(index)];
  // A cancel that arrived after the call had finished must not reach the next user.
  drainEventFd(signal.eventFd);
  signal.busy = false;
}

void FdHidChannel::cancel() {
  std::lock_guard lock(mutex_);
  const uint64_t one = 1;
  for (const auto& signal : signals_) {
    if (signal.busy) {
      // An eventfd counter only fails to take a write when it is near overflow, which still
      // leaves it readable: the waiter is released either way.
      [[maybe_unused]] const ssize_t written = ::write(signal.eventFd, &one, sizeof one);
    }
  }
}

IoResult FdHidChannel::read(std::span<uint8_t> buffer, int timeoutMs) {
  return transfer(Direction::In, buffer, {}, timeoutMs);
}

IoResult FdHidChannel::write(std::span<const uint8_t> report, int timeoutMs) {
  return transfer(Direction::Out, {}, report, timeoutMs);
}

IoResult FdHidChannel::transfer(Direction direction, std::span<uint8_t> in,
                                std::span<const uint8_t> out, int timeoutMs) {
  if (fd_ < 0 || (direction == Direction::In ? in.empty() : out.empty())) {
    return failure(IoStatus::Error);
  }
  const int signalIndex = acquireSignal();
  if (signalIndex < 0) {
    return failure(IoStatus::Error);
  }
  int eventFd = -1;
  {
    std::lock_guard lock(mutex_);
    eventFd = signals_[static_cast<std::size_t>(signalIndex)].eventFd;
  }
  const bool limited = timeoutMs >= 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
  const short wanted = direction == Direction::In ? POLLIN : POLLOUT;

  IoResult result = failure(IoStatus::Error);
  for (;;) {
    int pollTimeout = -1;
    if (limited) {
      const auto left = deadline - Clock::now();
      if (left <= Clock::duration::zero()) {
        pollTimeout = 0;
      } else {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        pollTimeout = ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
      }
    }
    std::array<pollfd, 2> fds{pollfd{fd_, wanted, 0}, pollfd{eventFd, POLLIN, 0}};
    const int ready = ::poll(fds.data(), fds.size(), pollTimeout);
    if (ready < 0) {
      if (errno == EINTR) {
        continue;
      }
      result = failure(IoStatus::Error);
      break;
    }
    if (fds[1].revents != 0) {
      result = failure(IoStatus::Cancelled);
      break;
    }
    if (ready == 0) {
      if (pollTimeout == 0) {
        result = failure(IoStatus::Timeout);
        break;
      }
      continue;  // woke early; the next round recomputes the time left
    }
    const short events = fds[0].revents;
    if ((events & POLLNVAL) != 0) {
      result = failure(IoStatus::Error);
      break;
    }
    if ((events & (wanted | POLLERR)) == 0 && (events & POLLHUP) != 0) {
      result = failure(IoStatus::Disconnected);
      break;
    }
    ssize_t n = 0;
    if (direction == Direction::In) {
      n = ::read(fd_, in.data(), in.size());
    } else if (isSocket_) {
      n = ::send(fd_, out.data(), out.size(), MSG_NOSIGNAL);
    } else {
      n = ::write(fd_, out.data(), out.size());
    }
    if (n > 0) {
      result = IoResult{IoStatus::Ok, static_cast<std::size_t>(n)};
      break;
    }
    if (n == 0) {
      // End of file: the peer closed its end.
      result = failure(IoStatus::Disconnected);
      break;
    }
    const int error = errno;
    if (error == EINTR) {
      continue;
    }
    if (error == EAGAIN || error == EWOULDBLOCK) {
      if ((events & POLLHUP) != 0) {
        result = failure(IoStatus::Disconnected);
        break;
      }
      continue;  // another reader took the report; wait for the next one
    }
    result = failure(isDisconnectError(error) ? IoStatus::Disconnected : IoStatus::Error);
    break;
  }
  releaseSignal(signalIndex);
  return result;
}

std::optional<IoResult> FdHidChannel::setOutputReport(std::span<const uint8_t> report) {
  if (fd_ < 0 || report.empty()) {
    return failure(IoStatus::Error);
  }
  if (isSocket_) {
    return std::nullopt;
  }
  for (;;) {
    // The kernel only reads the buffer for this request.
    const int n = ::ioctl(fd_, HIDIOCSOUTPUT(report.size()), const_cast<uint8_t*>(report.data()));
    if (n >= 0) {
      return IoResult{IoStatus::Ok, report.size()};
    }
    const int error = errno;
    if (error == EINTR) {
      continue;
    }
    // Kernels before 5.11 refuse the unknown request with EINVAL (or ENOTTY); a driver without
    // raw requests says ENOSYS or EOPNOTSUPP.
    if (error == EINVAL || error == ENOTTY || error == ENOSYS || error == EOPNOTSUPP) {
      return std::nullopt;
    }
    // A stalled request (EPIPE) is the device refusing the report, not the device gone.
    return failure(error == ENODEV || error == ESHUTDOWN ? IoStatus::Disconnected
                                                         : IoStatus::Error);
  }
}

int FdHidChannel::drainInput() {
  if (fd_ < 0) {
    return 0;
  }
  // A report longer than the buffer is still taken whole from the queue (the rest is dropped).
  std::array<uint8_t, 1024> scratch{};
  // Bounded so that a device flooding reports cannot keep the caller here.
  constexpr int kMaxDrained = 4096;
  int drained = 0;
  while (drained < kMaxDrained) {
    const ssize_t n = ::read(fd_, scratch.data(), scratch.size());
    if (n > 0) {
      ++drained;
      continue;
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    break;  // EAGAIN (queue empty), end of file or an error the next read will report
  }
  return drained;
}

}  // namespace zr::platform

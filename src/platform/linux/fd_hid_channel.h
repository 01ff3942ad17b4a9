#pragma once
// HidChannel over a file descriptor: a /dev/hidraw* node, or one end of a
// socketpair(AF_UNIX, SOCK_SEQPACKET) that carries one report per message.
//
// Each read or write polls the descriptor together with an eventfd of its own (taken from a
// small pool), so cancel() can release exactly the calls pending at that moment: it signals the
// eventfds of the calls in progress, and a call returns its eventfd drained to the pool, so no
// later call ever sees an old cancel.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "core/hid/hid_transport.h"

namespace zr::platform {

class FdHidChannel : public zr::hid::HidChannel {
 public:
  // Takes ownership of fd (closed on destruction) and switches it to non-blocking mode.
  explicit FdHidChannel(int fd);
  ~FdHidChannel() override;
  FdHidChannel(const FdHidChannel&) = delete;
  FdHidChannel& operator=(const FdHidChannel&) = delete;

  zr::hid::IoResult read(std::span<uint8_t> buffer, int timeoutMs) override;
  zr::hid::IoResult write(std::span<const uint8_t> report, int timeoutMs) override;
  // HIDIOCSOUTPUT on a hidraw node (Linux 5.11 and later); nullopt on a socket or where the
  // kernel does not know the request.
  std::optional<zr::hid::IoResult> setOutputReport(std::span<const uint8_t> report) override;
  int drainInput() override;
  void cancel() override;

  int fd() const { return fd_; }

 private:
  enum class Direction { In, Out };
  struct CancelSignal {
    int eventFd = -1;
    bool busy = false;
  };

  // Runs one read or write: poll until ready, cancelled or past the deadline.
  zr::hid::IoResult transfer(Direction direction, std::span<uint8_t> in,
                             std::span<const uint8_t> out, int timeoutMs);
  // Takes a free cancel eventfd (creating one when all are busy); -1 when none can be made.
  int acquireSignal();
  void releaseSignal(int index);

  int fd_ = -1;
  bool isSocket_ = false;
  std::mutex mutex_;  // guards signals_
  std::vector<CancelSignal> signals_;
};

}  // namespace zr::platform

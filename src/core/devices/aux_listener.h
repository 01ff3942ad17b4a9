#pragma once
// AuxListener: the thread that listens on one connection of a device's auxiliary interface
// (the consumer-control collection). It reads input reports without a time limit, takes the
// first usage of the first input entry as the sync code and hands it to its handler.
//
// Stopping never terminates the thread: stop() asks it to end and releases the read it is
// blocked in (HidDevice::cancelPending), repeating the release until the thread has left, so a
// stop that lands between two reads cannot be missed.
//
// After a failed read the thread waits instead of spinning: while the interface is gone
// (disconnected or closed) until it is stopped, after any other failure 100 ms.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <thread>

#include "core/hid/hid_device.h"

namespace zr::devices {

// The sync code an unpacked input report carries: the first usage of its first input entry
// (the value for a value entry, 0 for a button entry with no usage down). nullopt when the
// report does not unpack.
std::optional<uint16_t> syncCodeOf(hid::HidDevice& device, std::span<const uint8_t> report);

class AuxListener {
 public:
  using Handler = std::function<void(uint16_t code)>;

  // device must outlive the listener; the handler runs on the listener thread.
  AuxListener(hid::HidDevice& device, Handler handler);
  ~AuxListener();
  AuxListener(const AuxListener&) = delete;
  AuxListener& operator=(const AuxListener&) = delete;

  // Starts the thread; a running one is stopped first, so there is never more than one.
  void start();
  // The name of the listening thread from the next start() on (cut to 15 bytes).
  void setThreadName(std::string name);
  void stop();
  bool running() const;
  // Number of threads started so far (tests check that a reopen starts no second one).
  int startCount() const;

 private:
  void run(std::stop_token stop);

  hid::HidDevice& device_;
  Handler handler_;
  mutable std::mutex mutex_;
  std::condition_variable_any cv_;
  bool threadActive_ = false;
  int startCount_ = 0;
  std::string threadName_ = "zr-listen";
  std::jthread thread_;
};

}  // namespace zr::devices

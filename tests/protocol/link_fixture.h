#pragma once
// A command link opened on a simulated product through the real HID layer, and helpers to read
// what reached the simulated firmware.

#include <gtest/gtest.h>

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "core/protocol/command_link.h"
#include "core/util/log.h"
#include "sim/sim_paths.h"
#include "sim/sim_transport.h"

namespace zr::protocol::testing {

struct Request {
  uint8_t code;
  uint8_t length;
  uint16_t offset;
  bool operator==(const Request&) const = default;
};

inline void PrintTo(const Request& r, std::ostream* os) {
  *os << "{code " << int(r.code) << ", n " << int(r.length) << ", offset " << r.offset << "}";
}

inline std::vector<Request> requestsOf(const sim::SimDevice& device) {
  std::vector<Request> out;
  for (const auto& record : device.commandRequests()) {
    const auto& b = record.bytes;
    out.push_back({b[3], b[4], static_cast<uint16_t>(b[5] | (b[6] << 8))});
  }
  return out;
}

class LinkFixture : public ::testing::Test {
 protected:
  // Attaches product and opens the link on its command collection in the product's mode.
  void attach(sim::SimProduct product) {
    device_ = &transport_.addDevice(product);
    path_ = sim::commandPath(transport_, *device_);
    ASSERT_FALSE(path_.empty());
    const bool receiver =
        product == sim::SimProduct::KeyboardReceiver || product == sim::SimProduct::MouseReceiver;
    ASSERT_TRUE(link_.openInterface(path_, receiver ? kLinkReceiver : kLinkCable));
  }
  // Time-outs for tests that expect a missing reply.
  void useShortTimeouts(int ms = 40) { link_.setTimeouts({ms, ms, ms, ms}); }

  sim::SimDevice& device() { return *device_; }
  std::vector<Request> requests() const { return requestsOf(*device_); }

  sim::SimTransport transport_;
  CommandLink link_{transport_};
  sim::SimDevice* device_ = nullptr;
  std::string path_;
};

// Collects trace lines while alive.
class TraceCapture {
 public:
  TraceCapture() {
    log::setTraceEnabled(true);
    log::setSink([this](log::Level level, std::string_view line) {
      if (level == log::Level::Trace) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
      }
    });
  }
  ~TraceCapture() {
    log::setSink({});
    log::setTraceEnabled(false);
  }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace zr::protocol::testing

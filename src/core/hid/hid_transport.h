#pragma once
// The HID transport port: what the core needs from the platform to find HID nodes and to move
// reports. The Linux adapter serves /dev/hidraw* through sysfs; the simulator serves its
// firmware models through socket pairs with the same I/O code.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zr::hid {

// One HID node as the platform lists it. A Linux hidraw node is one USB interface and carries
// every top-level collection of that interface.
struct HidNodeInfo {
  std::string nodePath;      // what HidTransport::open takes, e.g. "/dev/hidraw3"
  std::string instanceName;  // HID instance, e.g. "0003:294B:2004.000A"; changes on re-plug
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t version = 0;      // bcdDevice
  int interfaceNumber = -1;  // USB bInterfaceNumber; -1 when the bus has none
  std::vector<uint8_t> reportDescriptor;
};

enum class IoStatus {
  Ok,            // bytes holds the length of the report
  Timeout,       // the deadline passed
  Cancelled,     // cancel() released the call
  Disconnected,  // the node is gone (unplugged)
  Error,         // any other failure
};

struct IoResult {
  IoStatus status = IoStatus::Error;
  std::size_t bytes = 0;
  bool ok() const { return status == IoStatus::Ok; }
};

enum class OpenAccess { None, Read, ReadWrite };

enum class OpenError { None, NotFound, PermissionDenied, Other };

// An open handle on one node. Reads and writes block up to their time-out (-1: no limit).
// Every open handle receives its own copy of every input report, as hidraw does.
class HidChannel {
 public:
  virtual ~HidChannel() = default;

  // Reads one input report (report ID first when the node uses report IDs).
  virtual IoResult read(std::span<uint8_t> buffer, int timeoutMs) = 0;
  // Writes one output report (report ID first). A node whose interface has an interrupt-OUT
  // endpoint receives it there.
  virtual IoResult write(std::span<const uint8_t> report, int timeoutMs) = 0;
  // Sends one output report (report ID first) through the control pipe, as a set-report
  // request, whatever endpoints the interface has. Bounded by the system's control-transfer
  // time limit. nullopt when the channel cannot do that (an older kernel): the caller then
  // writes the report instead.
  virtual std::optional<IoResult> setOutputReport(std::span<const uint8_t> /*report*/) {
    return std::nullopt;
  }
  // Discards input reports already queued; returns how many were dropped. Never blocks.
  virtual int drainInput() = 0;
  // Releases every read or write pending on another thread at the moment of the call; they
  // return Cancelled promptly. Calls made after cancel() returns are not affected.
  // Safe to call from any thread.
  virtual void cancel() = 0;
};

class HidTransport {
 public:
  virtual ~HidTransport() = default;

  // Lists the HID nodes present. False when the listing itself failed.
  virtual bool enumerate(std::vector<HidNodeInfo>& nodes) = 0;
  // Opens a node; on failure returns null and says why in error.
  virtual std::unique_ptr<HidChannel> open(const std::string& nodePath, OpenAccess access,
                                           OpenError& error) = 0;
  // True while the node exists and still belongs to the same HID instance, so a fast re-plug
  // that reuses the node name still counts as a removal.
  virtual bool isPresent(const std::string& nodePath, const std::string& instanceName) = 0;
};

}  // namespace zr::hid

#pragma once
// SimNode: one simulated HID node (one USB interface with its report descriptor) served the way
// hidraw serves a real one. Every open handle is one end of a SOCK_SEQPACKET socket pair; the
// node's thread polls the other ends, hands output reports to the firmware model and sends
// every input report to every open handle (so each handle sees the others' replies, as with
// hidraw). A handle whose queue is full loses new reports, like a full hidraw queue.
//
// Fault knobs shape the replies; every packet in either direction is logged with a time stamp.

#include <sys/types.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/hid/hid_transport.h"
#include "sim/firmware.h"

namespace zr::sim {

// Fault knobs. Counters: 0 off, N > 0 the next N replies (counting down), -1 every reply.
struct FaultKnobs {
  int dropReplies = 0;            // the reply is not sent
  int foreignCommandReplies = 0;  // the reply carries foreignCommandByte as command byte
  uint8_t foreignCommandByte = 0x7E;
  int strayRepliesBefore = 0;      // a reply to another command (foreignCommandByte) comes first
  int foreignReportIdStrays = 0;   // a copy under foreignReportId (data 0xEE) comes first
  int foreignReportIdReplies = 0;  // the reply goes out under foreignReportId
  uint8_t foreignReportId = 5;     // 5: the vendor collection's event report
  int statusOverrideReplies = 0;   // the reply's status byte becomes statusOverride
  uint8_t statusOverride = 0xFF;
  int duplicateReplies = 0;  // the reply is sent twice
  // The reply's copy comes late: just before the reply to the next command packet, after the
  // host has written that packet (the case draining before a request cannot catch).
  int lateDuplicateReplies = 0;
  int writeErrors = 0;  // the host's write fails (counted per write)
  // The next N command packets (and their writes) pass untouched by the per-reply knobs, the
  // write errors and the reply delay; those act from the packet after them, so a fault can be
  // aimed at the middle or the last packet of a transfer. 0: the knobs act at once.
  int cleanPackets = 0;
  std::chrono::milliseconds replyDelay{0};  // every reply waits this long
  // After answering this many more command packets, unplug; 0 unplugs at once (when the knob
  // is set). -1: off.
  int unplugAfterPackets = -1;
  std::optional<hid::OpenError> refuseOpen;  // opening the node fails with this error
  // Replies given instead of the firmware's, one per command packet, sent exactly as given
  // (any length up to 64 bytes, no checksum fixing). An empty entry sends nothing.
  std::deque<std::vector<uint8_t>> scriptedReplies;
};
enum class PacketDirection { HostToDevice, DeviceToHost };
// How an output report reached the device: written (the interrupt-OUT endpoint when the
// interface has one) or sent as a set-report request on the control pipe.
enum class ReportPath { Interrupt, Control };

struct PacketRecord {
  std::chrono::steady_clock::time_point time;
  PacketDirection direction = PacketDirection::HostToDevice;
  std::vector<uint8_t> bytes;
  ReportPath path = ReportPath::Interrupt;
};

struct SimNodeConfig {
  std::string nodePath;  // "sim:hidrawN"
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t version = 0;
  int interfaceNumber = -1;
  std::vector<uint8_t> reportDescriptor;
};

class SimNode {
 public:
  SimNode(SimNodeConfig config, std::unique_ptr<Firmware> firmware);
  ~SimNode();
  SimNode(const SimNode&) = delete;
  SimNode& operator=(const SimNode&) = delete;

  const std::string& nodePath() const { return config_.nodePath; }
  int interfaceNumber() const { return config_.interfaceNumber; }

  // Attach state: plug() with a fresh instance name; unplug() disconnects every open handle.
  void plug(const std::string& instanceName);
  void unplug();
  bool attached() const;
  std::string instanceName() const;
  // The node as enumeration lists it (only meaningful while attached).
  hid::HidNodeInfo info() const;

  // Opens a handle (the HidTransport::open of this node).
  std::unique_ptr<hid::HidChannel> open(hid::OpenAccess access, hid::OpenError& error);
  std::size_t openHandleCount() const;

  // Sends an input report to every open handle. False when detached.
  bool sendInputReport(std::span<const uint8_t> report);
  // Sends the firmware's sync-code report on the consumer-control collection.
  bool emitSyncCode(uint16_t code);

  void setFaults(FaultKnobs faults);
  FaultKnobs faults() const;
  void updateFaults(const std::function<void(FaultKnobs&)>& change);

  // Every packet so far (both directions), oldest first; the log keeps the newest
  // packetLogLimit() records.
  std::vector<PacketRecord> packetLog() const;
  // Command requests only (report ID 4, host to device).
  std::vector<PacketRecord> commandRequests() const;
  void clearPacketLog();
  void setPacketLogLimit(std::size_t limit);

  // Called under the node's lock after the firmware answered a command packet and before the
  // reply goes out (so what the firmware kept is stored before the host sees it done).
  void setAfterCommand(std::function<void(Firmware&)> hook);

  // Runs f on the firmware model under the node's lock.
  template <class F>
  auto withFirmware(F&& f) {
    std::lock_guard lock(mutex_);
    return f(*firmware_);
  }

 private:
  struct Handle {
    int serverFd = -1;
    bool closing = false;
  };
  struct Pending {
    std::chrono::steady_clock::time_point due;
    std::vector<uint8_t> bytes;
  };
  class Channel;
  struct WriteGate;

  void serve(const std::stop_token& stop);
  void wake();
  void handleOutputLocked(std::span<const uint8_t> report, ReportPath path);
  // A set-report request from an open handle: queued (without allocating) for the node's
  // thread, which hands the queued requests to the firmware in their order.
  hid::IoResult controlOutput(std::span<const uint8_t> report);
  void handleControlReportsLocked();
  void queueReplyLocked(std::vector<uint8_t> bytes, bool delayed = true);
  void deliverDueLocked(std::chrono::steady_clock::time_point now);
  void broadcastLocked(std::span<const uint8_t> report);
  void logLocked(PacketDirection direction, std::span<const uint8_t> bytes,
                 ReportPath path = ReportPath::Interrupt);
  void unplugLocked();
  // Carries out knobs that act when set rather than per packet (unplug after 0 packets).
  // True when the node was unplugged (the caller wakes the serving thread).
  bool applyImmediateFaultsLocked();
  void closeHandleLocked(std::size_t index);

  SimNodeConfig config_;
  mutable std::mutex mutex_;
  std::unique_ptr<Firmware> firmware_;
  std::shared_ptr<WriteGate> writeGate_;
  std::vector<Handle> handles_;
  std::deque<Pending> pending_;
  std::optional<std::vector<uint8_t>> lateDuplicate_;
  static constexpr std::size_t kControlReportMax = 64;
  struct ControlReport {
    std::array<uint8_t, kControlReportMax> bytes{};
    std::size_t length = 0;
  };
  std::array<ControlReport, 256> controlQueue_{};
  std::size_t controlFirst_ = 0;
  std::size_t controlCount_ = 0;
  // Set-report requests are numbered from 1 as they are queued; controlDone_ is the last one
  // the firmware took or an unplug lost, the lost ones being those of the last unplug's range.
  std::uint64_t controlQueued_ = 0;
  std::uint64_t controlDone_ = 0;
  std::uint64_t controlDroppedFirst_ = 1;
  std::uint64_t controlDroppedLast_ = 0;
  std::condition_variable controlSpace_;  // signalled when queued requests were taken
  std::deque<PacketRecord> log_;
  std::size_t logLimit_ = 65536;
  FaultKnobs faults_;
  std::function<void(Firmware&)> afterCommand_;
  bool attached_ = false;
  std::string instanceName_;
  int wakeFd_ = -1;
  std::jthread thread_;
};

}  // namespace zr::sim

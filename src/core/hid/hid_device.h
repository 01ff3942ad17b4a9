#pragma once
// HidDevice: one HID top-level collection of an attached interface, found by enumeration,
// opened by path, with reads and writes that end on completion, on a time-out or on a cancel
// from another thread.
//
// Paths have the form  <node>#<instance>#vid_XXXX&pid_XXXX&mi_XX&colXX  e.g.
//   /dev/hidraw3#0003:294B:2004.000A#vid_294b&pid_2004&mi_01&col04
// Only the part before the first '#' is opened; the rest carries the identifiers the device
// table matches. One hidraw node yields one path per application collection of its report
// descriptor (collection 1, 2, ... in descriptor order; no "&col" part when there is only one).

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/hid/hid_transport.h"
#include "core/hid/report_descriptor.h"

namespace zr::hid {

struct HidAttributes {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t version = 0;
};

struct HidCaps {
  uint16_t usagePage = 0;  // of the top-level collection
  uint16_t usage = 0;
  // Longest report of each type in this collection, report-ID byte included (as Windows counts).
  uint16_t inputReportLength = 0;
  uint16_t outputReportLength = 0;
  uint16_t featureReportLength = 0;
};

// One parsed-report entry (button entries first, then one value entry per value usage).
struct HidReportItem {
  bool isButton = false;
  uint16_t usagePage = 0;
  uint32_t status = 0;
  uint32_t reportId = 0;
  bool isSet = false;
  uint32_t usageMin = 0;  // button entries
  uint32_t usageMax = 0;
  uint32_t maxUsages = 0;
  std::vector<uint16_t> usages;  // button entries: usages down, 0-terminated when shorter
  uint16_t usage = 0;            // value entries
  uint32_t value = 0;
  int32_t scaledValue = 0;
};

class HidDevice {
 public:
  explicit HidDevice(HidTransport& transport);
  ~HidDevice();
  HidDevice(const HidDevice&) = delete;
  HidDevice& operator=(const HidDevice&) = delete;

  // Enumeration (independent of the open state).
  bool enumerate();
  std::optional<std::string> nextPath();
  void clearPaths();
  // True while the node of an enumerated path exists and still belongs to the HID instance
  // named in the path (a re-plug that reuses the node name counts as gone). Needs no open.
  bool isPresent(const std::string& path) const;

  // Opens the collection named by path (closing what was open). False on any failure;
  // lastOpenError() then says why. A permission refusal logs, once per process, a hint
  // naming the udev rule to install.
  bool open(const std::string& path, OpenAccess access);
  // Releases a read or write pending on another thread (it returns 0 promptly), then
  // closes. The channel stays valid for that caller until its call has returned; the report
  // buffers and entries stay allocated until the next open or destruction, so a caller that
  // reads into inputReport() never writes into freed memory.
  void close();
  bool isOpen() const;

  // 1 on success, 0 on failure (transferred is then 0). timeoutMs -1 waits without limit.
  // read() returns only input reports whose report ID belongs to this collection; others
  // (other collections of the same node) are skipped within the same deadline.
  int read(std::span<uint8_t> buffer, std::size_t& transferred, int timeoutMs);
  int write(std::span<const uint8_t> buffer, std::size_t& transferred, int timeoutMs);
  // Sends an output report through the control pipe; where the platform cannot, writes it
  // (timeoutMs then applies). 1 on success, 0 on failure.
  int setOutputReport(std::span<const uint8_t> buffer, std::size_t& transferred, int timeoutMs);
  // Abandons a pending read or write without closing.
  void cancelPending();
  // Drops stale queued input; returns how many reports were dropped.
  int drainInput();
  // Status of the last read or write (for plain-words error reports).
  IoStatus lastIoStatus() const;
  OpenError lastOpenError() const { return lastOpenError_; }

  // Parses one input report of this collection into inputData().
  bool unpackInputReport(std::span<const uint8_t> report);

  const HidAttributes& attributes() const { return attributes_; }
  const HidCaps& caps() const { return caps_; }
  uint32_t interfaceNumber() const { return interfaceNumber_; }
  uint32_t collectionNumber() const { return collectionNumber_; }
  const std::string& devicePath() const { return devicePath_; }
  std::span<uint8_t> inputReport() { return inputReport_; }
  const std::vector<HidReportItem>& inputData() const { return inputData_; }
  const std::vector<HidReportItem>& outputData() const { return outputData_; }
  const std::vector<HidReportItem>& featureData() const { return featureData_; }
  // The open collection as parsed from the node's report descriptor (null when closed).
  const ApplicationCollection* collection() const;

  // Lets the next permission refusal give the udev hint again (it is given once per process).
  static void resetPermissionHint();

  // Paths longer than this are refused by open().
  static constexpr std::size_t kMaxPathLength = 259;

 private:
  std::shared_ptr<HidChannel> currentChannel() const;
  // Takes the channel for one read or write and counts the call as active; null when closed.
  std::shared_ptr<HidChannel> beginCall();
  void endCall();
  // Cancels and drops the channel, then waits until no read or write is running any more.
  void closeAndWaitIdle();
  bool acceptsInputReport(uint8_t reportId) const;
  void buildEntries(ReportType type, std::vector<HidReportItem>& entries) const;

  HidTransport& transport_;
  std::vector<std::string> pathList_;
  std::size_t pathCursor_ = 0;

  mutable std::mutex channelMutex_;
  std::condition_variable idle_;  // signalled when activeCalls_ drops to 0
  int activeCalls_ = 0;
  std::shared_ptr<HidChannel> channel_;
  std::atomic<IoStatus> lastIoStatus_{IoStatus::Ok};
  OpenError lastOpenError_ = OpenError::None;

  std::string devicePath_;
  HidAttributes attributes_;
  HidCaps caps_;
  std::vector<uint8_t> inputReport_;
  std::vector<uint8_t> outputReport_;
  std::vector<uint8_t> featureReport_;
  std::vector<HidReportItem> inputData_;
  std::vector<HidReportItem> outputData_;
  std::vector<HidReportItem> featureData_;
  std::vector<uint8_t> inputReportIds_;  // input report IDs of this collection
  bool noReportIds_ = false;  // the node sends reports without an ID byte (read adds a 0)
  ReportDescriptor descriptor_;
  int collectionIndex_ = -1;  // index into descriptor_.collections
  uint32_t interfaceNumber_ = 0;
  uint32_t collectionNumber_ = 0;
};

}  // namespace zr::hid

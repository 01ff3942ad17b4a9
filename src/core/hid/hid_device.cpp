/*
 * Turns the transport's HID nodes into one path per application collection, opens one collection
 * of a node by such a path, and runs reads and writes on the channel that open obtains. enumerate
 * fills pathList_, which nextPath walks with a cursor. open lists the nodes again, checks the
 * path's instance against the live node, parses the report descriptor and opens the channel. Only
 * then does it fill the caps, report buffers and entry tables, publishing channel_ last. Each read
 * or write takes the channel through beginCall and gives it back through endCall under
 * channelMutex_, so closeAndWaitIdle can wait on idle_ until activeCalls_ is zero before open or
 * destruction rebuilds state.
 */
#include "core/hid/hid_device.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>

#include "core/hid/device_table.h"
#include "core/util/log.h"

namespace zr::hid {
namespace {

using Clock = std::chrono::steady_clock;

// Bounds on what one descriptor can make open() allocate.
constexpr std::size_t kMaxEntriesPerType = 16384;
// Together these cap the usages vector of one button entry and the number of entries per report
// type, whatever counts the descriptor declares.
constexpr uint32_t kMaxUsagesPerEntry = 4096;

// Builds "<node>#<instance>#vid_xxxx&pid_xxxx", then "&mi_xx" when the interface number is not
// negative and "&colxx" only when the node has more than one collection. The collection number is
// hex: collection 12 of 14 gives "&col0c".
std::string formatPath(const HidNodeInfo& node, std::size_t collectionNumber,
                       std::size_t collectionCount) {
  // Reused for each suffix; snprintf writes at most sizeof ids bytes, terminator included.
  char ids[64];
  std::snprintf(ids, sizeof ids, "vid_%04x&pid_%04x", node.vendorId, node.productId);
  std::string path = node.nodePath + "#" + node.instanceName + "#" + ids;
  if (node.interfaceNumber >= 0) {
    std::snprintf(ids, sizeof ids, "&mi_%02x", static_cast<unsigned>(node.interfaceNumber));
    path += ids;
  }
  if (collectionCount > 1) {
    std::snprintf(ids, sizeof ids, "&col%02zx", collectionNumber);
    path += ids;
  }
  return path;
}

// Shared by every HidDevice in the process, so the hint is logged at most once until
// resetPermissionHint clears it.
std::atomic<bool> permissionHintGiven{false};

void permissionHintOnce(const std::string& nodePath) {
  // exchange returns the old value, so of several threads refused at once only the first sees
  // false and logs.
  if (permissionHintGiven.exchange(true)) {
    return;
  }
  log::warning("Permission denied opening " + nodePath +
               ". To use the devices as a normal user, install the udev rule "
               "data/udev/70-zr-keyboard.rules into /etc/udev/rules.d/ "
               "(sudo cp data/udev/70-zr-keyboard.rules /etc/udev/rules.d/ && "
               "sudo udevadm control --reload && sudo udevadm trigger), then re-plug the device.");
}

}  // namespace

void HidDevice::resetPermissionHint() {
  permissionHintGiven = false;
}

HidDevice::HidDevice(HidTransport& transport) : transport_(transport) {}

// Waiting for idle here means no read or write still inside the channel outlives the members it
// uses.
HidDevice::~HidDevice() {
  closeAndWaitIdle();
}

// The list and cursor are cleared first, so a failed transport listing leaves nothing to iterate.
bool HidDevice::enumerate() {
  pathList_.clear();
  pathCursor_ = 0;
  std::vector<HidNodeInfo> nodes;
  if (!transport_.enumerate(nodes)) {
    return false;
  }
  for (const auto& node : nodes) {
    const auto descriptor = ReportDescriptor::parse(node.reportDescriptor);
    const std::size_t count = descriptor ? descriptor->collections.size() : 0;
    // A node whose descriptor fails to parse counts as 0 collections and, like a single-collection
    // node, gets one path with no "&col" part. Three collections give &col01, &col02 and &col03.
    if (count <= 1) {
      pathList_.push_back(formatPath(node, 0, count));
      continue;
    }
    for (std::size_t i = 1; i <= count; ++i) {
      pathList_.push_back(formatPath(node, i, count));
    }
  }
  return true;
}

// Hands out each path once, in enumeration order; after the end it keeps returning nullopt until
// enumerate or clearPaths resets the cursor.
std::optional<std::string> HidDevice::nextPath() {
  if (pathCursor_ >= pathList_.size()) {
    return std::nullopt;
  }
  return pathList_[pathCursor_++];
}

void HidDevice::clearPaths() {
  pathList_.clear();
  // Releases the capacity too, not just the strings.
  pathList_.shrink_to_fit();
  pathCursor_ = 0;
}

// Splits at the first '#' for the node and up to the second '#' (or the end) for the instance. An
// empty node or instance answers false without asking the transport.
bool HidDevice::isPresent(const std::string& path) const {
  const std::size_t firstHash = path.find('#');
  if (firstHash == std::string::npos || firstHash == 0) {
    return false;
  }
  const std::size_t secondHash = path.find('#', firstHash + 1);
  const std::string instance =
      path.substr(firstHash + 1,
                  secondHash == std::string::npos ? std::string::npos : secondHash - firstHash - 1);
  return !instance.empty() && transport_.isPresent(path.substr(0, firstHash), instance);
}

std::shared_ptr<HidChannel> HidDevice::currentChannel() const {
  std::lock_guard lock(channelMutex_);
  return channel_;
}

// The count rises under the same mutex close takes. Either close sees this call counted, or this
// call sees a null channel and never starts. Each non-null return must be paired with exactly one
// endCall.
std::shared_ptr<HidChannel> HidDevice::beginCall() {
  std::lock_guard lock(channelMutex_);
  if (!channel_) {
    return nullptr;
  }
  ++activeCalls_;
  return channel_;
}

void HidDevice::endCall() {
  std::lock_guard lock(channelMutex_);
  // Notifies only on the last active call ending, which is what closeAndWaitIdle waits for.
  if (--activeCalls_ == 0) {
    idle_.notify_all();
  }
}

void HidDevice::close() {
  std::shared_ptr<HidChannel> channel;
  {
    std::lock_guard lock(channelMutex_);
    // channel_ is null once the lock drops, so any later beginCall returns null; cancel runs on
    // the local reference after the lock is released.
    channel = std::move(channel_);
    channel_.reset();
  }
  if (channel) {
    // A reader still inside the channel holds its own reference; the descriptor is closed
    // when the last one lets go, never under its feet.
    channel->cancel();
  }
}

void HidDevice::closeAndWaitIdle() {
  close();
  std::unique_lock lock(channelMutex_);
  // Cancelled calls return promptly; only a write the kernel is still completing can take
  // longer, and it is bounded by the kernel's own time-out.
  idle_.wait(lock, [this] { return activeCalls_ == 0; });
}

bool HidDevice::isOpen() const {
  return currentChannel() != nullptr;
}

const ApplicationCollection* HidDevice::collection() const {
  if (!isOpen() || collectionIndex_ < 0 ||
      static_cast<std::size_t>(collectionIndex_) >= descriptor_.collections.size()) {
    return nullptr;
  }
  return &descriptor_.collections[static_cast<std::size_t>(collectionIndex_)];
}

// Every field is reset before any check. A refused open therefore leaves the device closed with
// empty buffers, no entries and an empty devicePath.
bool HidDevice::open(const std::string& path, OpenAccess access) {
  closeAndWaitIdle();
  // No read or write runs now, and none can start before channel_ is set again.
  lastOpenError_ = OpenError::None;
  devicePath_.clear();
  attributes_ = {};
  caps_ = {};
  inputReport_.clear();
  outputReport_.clear();
  featureReport_.clear();
  inputData_.clear();
  outputData_.clear();
  featureData_.clear();
  inputReportIds_.clear();
  noReportIds_ = false;
  descriptor_ = {};
  collectionIndex_ = -1;
  interfaceNumber_ = 0;
  collectionNumber_ = 0;

  auto refuse = [this, &path](OpenError error, const std::string& why) {
    lastOpenError_ = error;
    log::trace("HID open " + path + ": " + why);
    return false;
  };
  if (path.size() > kMaxPathLength) {
    return refuse(OpenError::Other, "path longer than 259 characters");
  }
  // Without a '#', the whole path is the node and the instance stays empty, which skips the
  // instance check below.
  const std::size_t firstHash = path.find('#');
  const std::string nodePath = path.substr(0, firstHash);
  std::string instance;
  if (firstHash != std::string::npos) {
    const std::size_t secondHash = path.find('#', firstHash + 1);
    instance =
        path.substr(firstHash + 1, secondHash == std::string::npos ? std::string::npos
                                                                   : secondHash - firstHash - 1);
  }
  if (nodePath.empty()) {
    return refuse(OpenError::NotFound, "no node in the path");
  }

  // The node list is read afresh rather than taken from pathList_, so the descriptor and instance
  // reflect the device as it is now.
  std::vector<HidNodeInfo> nodes;
  if (!transport_.enumerate(nodes)) {
    return refuse(OpenError::Other, "listing the HID nodes failed");
  }
  const auto node = std::find_if(nodes.begin(), nodes.end(),
                                 [&](const HidNodeInfo& n) { return n.nodePath == nodePath; });
  if (node == nodes.end()) {
    return refuse(OpenError::NotFound, "no such node");
  }
  // A re-plugged device may reuse the node name; an old path must not open the new device.
  if (!instance.empty() && instance != node->instanceName) {
    return refuse(OpenError::NotFound, "the node now belongs to " + node->instanceName);
  }
  std::string problem;
  auto descriptor = ReportDescriptor::parse(node->reportDescriptor, &problem);
  if (!descriptor) {
    return refuse(OpenError::Other, "report descriptor not understood: " + problem);
  }
  const PathIdentifiers ids = parsePathIdentifiers(path);
  const std::size_t count = descriptor->collections.size();
  std::size_t index = 0;
  // Collection number 0 is accepted only when the descriptor has exactly one collection. Number n
  // in 1..count selects index n-1, so &col04 of 5 opens index 3 and &col06 is NotFound.
  if (ids.collectionNumber == 0) {
    if (count != 1) {
      return refuse(OpenError::NotFound,
                    "the path names no collection of " + std::to_string(count));
    }
  } else if (ids.collectionNumber > count) {
    return refuse(OpenError::NotFound, "no collection " + std::to_string(ids.collectionNumber));
  } else {
    index = ids.collectionNumber - 1u;
  }

  OpenError error = OpenError::None;
  std::unique_ptr<HidChannel> channel = transport_.open(nodePath, access, error);
  if (!channel) {
    // A transport that fails without naming a reason is reported as Other, so a failed open never
    // leaves lastOpenError at None.
    if (error == OpenError::None) {
      error = OpenError::Other;
    }
    if (error == OpenError::PermissionDenied) {
      permissionHintOnce(nodePath);
    }
    return refuse(error, "the node could not be opened");
  }

  // Everything read() and unpackInputReport() depend on is set before channel_ is published under
  // the lock. No call can start until then.
  descriptor_ = std::move(*descriptor);
  collectionIndex_ = static_cast<int>(index);
  const ApplicationCollection& c = descriptor_.collections[index];
  attributes_ = HidAttributes{node->vendorId, node->productId, node->version};
  caps_.usagePage = c.usagePage;
  caps_.usage = c.usage;
  caps_.inputReportLength = c.reportLengthOf(ReportType::Input);
  caps_.outputReportLength = c.reportLengthOf(ReportType::Output);
  caps_.featureReportLength = c.reportLengthOf(ReportType::Feature);
  // Each buffer is zero-filled to the longest report of its type, report-ID byte included.
  inputReport_.assign(caps_.inputReportLength, 0);
  outputReport_.assign(caps_.outputReportLength, 0);
  featureReport_.assign(caps_.featureReportLength, 0);
  buildEntries(ReportType::Input, inputData_);
  buildEntries(ReportType::Output, outputData_);
  buildEntries(ReportType::Feature, featureData_);
  inputReportIds_ = c.reportIdsOf(ReportType::Input);
  // Taken from the whole descriptor, not the collection: a node either prefixes every report with
  // an ID or none.
  noReportIds_ = !descriptor_.usesReportIds;
  interfaceNumber_ = ids.interfaceNumber;
  collectionNumber_ = ids.collectionNumber;
  devicePath_ = path;
  {
    std::lock_guard lock(channelMutex_);
    channel_ = std::move(channel);
  }
  return true;
}

// Needs collectionIndex_ already valid; open sets it first. Button caps each give one entry whose
// usages vector is pre-sized to maxUsages. Value caps give one entry per usage, so a ranged cap
// 0x30..0x32 yields three entries and a non-ranged cap only usageMin. Filling stops once the
// vector holds kMaxEntriesPerType entries, button entries included.
void HidDevice::buildEntries(ReportType type, std::vector<HidReportItem>& entries) const {
  const ApplicationCollection& c =
      descriptor_.collections[static_cast<std::size_t>(collectionIndex_)];
  for (const auto& cap : c.buttonCapsOf(type)) {
    if (entries.size() >= kMaxEntriesPerType) {
      return;
    }
    HidReportItem item;
    item.isButton = true;
    item.usagePage = cap.usagePage;
    item.reportId = cap.reportId;
    item.usageMin = cap.usageMin;
    item.usageMax = cap.usageMax;
    item.maxUsages = std::min(c.maxUsageListLength(type, cap.usagePage), kMaxUsagesPerEntry);
    item.usages.assign(item.maxUsages, 0);
    entries.push_back(std::move(item));
  }
  for (const auto& cap : c.valueCapsOf(type)) {
    const uint32_t last = cap.isRange ? cap.usageMax : cap.usageMin;
    for (uint32_t usage = cap.usageMin; usage <= last; ++usage) {
      if (entries.size() >= kMaxEntriesPerType) {
        return;
      }
      HidReportItem item;
      item.isButton = false;
      item.usagePage = cap.usagePage;
      item.reportId = cap.reportId;
      item.usage = static_cast<uint16_t>(usage);
      entries.push_back(std::move(item));
    }
  }
}

bool HidDevice::acceptsInputReport(uint8_t reportId) const {
  // read stores 0 in the ID byte of such reports, so every report passes.
  if (noReportIds_) {
    return true;
  }
  return std::find(inputReportIds_.begin(), inputReportIds_.end(), reportId) !=
         inputReportIds_.end();
}

int HidDevice::read(std::span<uint8_t> buffer, std::size_t& transferred, int timeoutMs) {
  transferred = 0;
  std::shared_ptr<HidChannel> channel = beginCall();
  if (!channel) {
    lastIoStatus_ = IoStatus::Error;
    return 0;
  }
  // Calls endCall on every return path below, including the early buffer-size refusal.
  struct CallGuard {
    HidDevice* device;
    ~CallGuard() { device->endCall(); }
  } guard{this};

  // Reports of a node without report IDs come without the ID byte; callers always get one.
  const std::size_t skip = noReportIds_ ? 1 : 0;
  if (buffer.size() <= skip) {
    lastIoStatus_ = IoStatus::Error;
    return 0;
  }
  const bool limited = timeoutMs >= 0;
  // The deadline is fixed once, and each pass recomputes the remainder, rounded up and clamped to
  // 0..INT_MAX; -1 passes through as no limit. With timeoutMs 100, a foreign report after 30 ms
  // leaves about 70 ms for the next read.
  const auto deadline = Clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
  for (;;) {
    int left = -1;
    if (limited) {
      const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      left = static_cast<int>(std::clamp<int64_t>(remaining.count(), 0, INT_MAX));
    }
    const IoResult result = channel->read(buffer.subspan(skip), left);
    if (!result.ok()) {
      lastIoStatus_ = result.status;
      return 0;
    }
    if (skip != 0) {
      buffer[0] = 0;
    }
    // With report IDs, an empty read is never accepted and the loop reads again. Without IDs, even
    // zero data bytes are accepted with transferred 1.
    if (result.bytes > 0 || skip != 0) {
      if (acceptsInputReport(buffer[0])) {
        transferred = result.bytes + skip;
        lastIoStatus_ = IoStatus::Ok;
        return 1;
      }
    }
    // Another collection's report on the same node: skip it within the same deadline.
  }
}

int HidDevice::write(std::span<const uint8_t> buffer, std::size_t& transferred, int timeoutMs) {
  transferred = 0;
  std::shared_ptr<HidChannel> channel = beginCall();
  if (!channel) {
    lastIoStatus_ = IoStatus::Error;
    return 0;
  }
  // endCall follows the channel call directly. The status is recorded whether the write succeeded
  // or not.
  const IoResult result = channel->write(buffer, timeoutMs);
  endCall();
  lastIoStatus_ = result.status;
  if (!result.ok()) {
    return 0;
  }
  transferred = result.bytes;
  return 1;
}

int HidDevice::setOutputReport(std::span<const uint8_t> buffer, std::size_t& transferred,
                               int timeoutMs) {
  transferred = 0;
  std::shared_ptr<HidChannel> channel = beginCall();
  if (!channel) {
    lastIoStatus_ = IoStatus::Error;
    return 0;
  }
  // nullopt means the platform has no control-pipe path, so the report is written instead and only
  // then does timeoutMs apply.
  std::optional<IoResult> result = channel->setOutputReport(buffer);
  if (!result) {
    result = channel->write(buffer, timeoutMs);
  }
  endCall();
  lastIoStatus_ = result->status;
  if (!result->ok()) {
    return 0;
  }
  transferred = result->bytes;
  return 1;
}

void HidDevice::cancelPending() {
  // Holds its own reference, so a concurrent close cannot free the channel during cancel. The
  // channel stays open.
  if (auto channel = currentChannel()) {
    channel->cancel();
  }
}

int HidDevice::drainInput() {
  auto channel = currentChannel();
  // Closed devices report 0 dropped.
  return channel ? channel->drainInput() : 0;
}

IoStatus HidDevice::lastIoStatus() const {
  return lastIoStatus_.load();
}

// Byte 0 is taken as the report ID; read supplies a 0 there for nodes without IDs. Entries with
// other IDs keep their earlier values and isSet.
bool HidDevice::unpackInputReport(std::span<const uint8_t> report) {
  const ApplicationCollection* c = collection();
  if (c == nullptr || report.empty()) {
    return false;
  }
  const uint8_t reportId = report[0];
  for (auto& item : inputData_) {
    if (item.reportId != reportId) {
      continue;
    }
    if (item.isButton) {
      // Down usages outside usageMin..usageMax are ignored; the rest fill usages up to maxUsages.
      // With maxUsages 6 and 8 in-range keys down, six are kept and the status is
      // kUnpackBufferTooSmall. A shorter list gets a 0 terminator.
      const auto down = usagesDown(*c, ReportType::Input, item.usagePage, report);
      uint32_t kept = 0;
      bool truncated = false;
      for (uint16_t usage : down) {
        if (usage < item.usageMin || usage > item.usageMax) {
          continue;
        }
        if (kept == item.maxUsages) {
          truncated = true;
          break;
        }
        item.usages[kept++] = usage;
      }
      if (kept < item.maxUsages) {
        item.usages[kept] = 0;
      }
      item.status = truncated ? kUnpackBufferTooSmall : kUnpackOk;
    } else {
      const auto raw = rawUsageValue(*c, ReportType::Input, item.usagePage, item.usage, report);
      // Returns at once, so value entries after this one are not updated for this report.
      if (!raw) {
        return false;
      }
      item.value = *raw;
      uint32_t status = kUnpackOk;
      const auto scaled =
          scaledUsageValue(*c, ReportType::Input, item.usagePage, item.usage, report, status);
      // scaledValue is 0 when no scaled value exists; status then carries what scaledUsageValue
      // set.
      item.scaledValue = scaled.value_or(0);
      item.status = status;
    }
    item.isSet = true;
  }
  return true;
}

}  // namespace zr::hid

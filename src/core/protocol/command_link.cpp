#include "core/protocol/command_link.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/util/log.h"

namespace zr::protocol {
namespace {

constexpr const char* kTraceRequest = "命令";
constexpr const char* kTraceReply = "返回";
constexpr const char* kTraceLightingDropped = "放弃灯光数据";
constexpr auto kEndConfigurationDelay = std::chrono::milliseconds(10);
// Offsets are 16 bits: a transfer must fit below 64 KiB from its base.
constexpr std::size_t kOffsetSpace = 0x10000;

// Counts an exchange in progress for as long as it lives.
class BusyScope {
 public:
  explicit BusyScope(std::atomic<int>& counter) : counter_(counter) {
    counter_.fetch_add(1, std::memory_order_acq_rel);
  }
  ~BusyScope() { counter_.fetch_sub(1, std::memory_order_acq_rel); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  std::atomic<int>& counter_;
};

bool fitsOffsets(std::size_t base, std::size_t length) {
  return base + length <= kOffsetSpace;
}

// A device floods no more than its input queue holds; beyond that a read ends as it would
// for a reply to another command.
constexpr int kMaxStaleReplies = 64;

// The time left of one read's time limit (-1: no limit), so that stale input dropped on the
// way does not lengthen the wait for the reply.
class ReadDeadline {
 public:
  explicit ReadDeadline(int timeoutMs)
      : limited_(timeoutMs >= 0),
        end_(std::chrono::steady_clock::now() +
             std::chrono::milliseconds(limited_ ? timeoutMs : 0)) {}
  int remainingMs() const {
    if (!limited_) {
      return -1;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<int64_t>(left.count(), 0));
  }

 private:
  bool limited_;
  std::chrono::steady_clock::time_point end_;
};

}  // namespace

ReplyMatch matchReply(std::span<const uint8_t, kPacketSize> request,
                      std::span<const uint8_t, kPacketSize> reply, bool receiverMode) {
  if (reply[kReportIdByte] != kReportId) {
    return ReplyMatch::Stale;
  }
  // The device echoes the request's length and offset; a reply with the right command but
  // another chunk's fields is a late copy of an earlier reply, never this one's.
  const bool sameFields = reply[kLengthByte] == request[kLengthByte] &&
                          reply[kOffsetLowByte] == request[kOffsetLowByte] &&
                          reply[kOffsetHighByte] == request[kOffsetHighByte];
  if (reply[kCommandByte] == request[kCommandByte]) {
    return sameFields ? ReplyMatch::Answer : ReplyMatch::Stale;
  }
  if (receiverMode && reply[kCommandByte] == kUnreachableCommandByte && sameFields) {
    // A link query has the same length and offset (0, 0) as the commands without data; its
    // reply saying the device answers can only be a late copy of an earlier query's reply,
    // never the receiver's word that the device is out of reach.
    return reply[kDataByte] == kLinkUpByte ? ReplyMatch::Stale : ReplyMatch::Unreachable;
  }
  return ReplyMatch::OtherCommand;
}

int32_t applyStatus(int32_t exchangeResult, std::span<const uint8_t> reply) {
  if (exchangeResult != kResultOk || reply.size() <= kStatusByte) {
    return exchangeResult;
  }
  switch (reply[kStatusByte]) {
    case kStatusError:
      return kResultStatusError;
    case kStatusRejected:
      return kResultStatusRejected;
    default:
      return kResultOk;
  }
}

CommandLink::CommandLink(hid::HidTransport& transport)
    : cableDevice_(transport), receiverDevice_(transport) {}

CommandLink::~CommandLink() {
  closeDevices();
}

void CommandLink::setLinkMode(int type) {
  const bool receiver = type == kLinkReceiver;
  chunkSize_.store(receiver ? kReceiverChunkSize : kCableChunkSize, std::memory_order_release);
  receiverMode_.store(receiver, std::memory_order_release);
}

int CommandLink::setDataLength(int n) {
  if (n < 0 || n > kMaxDataLength) {
    return 0;
  }
  dataLength_.store(static_cast<uint16_t>(n), std::memory_order_release);
  return 1;
}

void CommandLink::setTimeouts(const LinkTimeouts& timeouts) {
  std::lock_guard lock(timeoutMutex_);
  timeouts_ = timeouts;
}

LinkTimeouts CommandLink::timeouts() const {
  std::lock_guard lock(timeoutMutex_);
  return timeouts_;
}

CommandLink::Mode CommandLink::currentMode() {
  const LinkTimeouts limits = timeouts();
  if (receiverMode()) {
    return {true, &receiverDevice_, limits.receiverWriteMs, limits.receiverReadMs};
  }
  return {false, &cableDevice_, limits.cableWriteMs, limits.cableReadMs};
}

bool CommandLink::openInterface(const std::string& path, int linkType) {
  std::lock_guard io(ioLock_);
  setOpened(false);
  hid::HidDevice& device = linkType == kLinkReceiver ? receiverDevice_ : cableDevice_;
  if (!device.open(path, hid::OpenAccess::ReadWrite)) {
    return false;
  }
  setLinkMode(linkType);
  setOpened(true);
  return true;
}

void CommandLink::closeDevices() {
  setOpened(false);
  cancelGeneration_.fetch_add(1, std::memory_order_acq_rel);
  cableDevice_.close();
  receiverDevice_.close();
}

void CommandLink::cancelPending() {
  cancelGeneration_.fetch_add(1, std::memory_order_acq_rel);
  cableDevice_.cancelPending();
  receiverDevice_.cancelPending();
}

int32_t CommandLink::exchange(std::span<const uint8_t> request, std::span<uint8_t> reply) {
  BusyScope busyScope(activeExchanges_);
  if (!opened()) {
    return kResultNoReply;
  }
  const uint32_t generation = cancelGeneration_.load(std::memory_order_acquire);
  Packet out{};
  std::copy_n(request.begin(), std::min(request.size(), kPacketSize), out.begin());
  tracePacket(kTraceRequest, out);

  const Mode mode = currentMode();
  {
    std::lock_guard io(ioLock_);
    // Replies left over from an earlier exchange (or copies meant for another handle of the
    // same node) must not be taken for this one's.
    mode.device->drainInput();
    std::size_t written = 0;
    if (mode.device->write(out, written, mode.writeMs) != 1) {
      lastIoStatus_.store(mode.device->lastIoStatus(), std::memory_order_release);
      return kResultWriteFailed;
    }
  }

  Packet in{};
  int32_t result = kResultNoReply;
  {
    std::lock_guard io(ioLock_);
    // At most two replies are read. Stale input (a late copy of an earlier reply, or a report
    // under another ID) is dropped without counting, within the same read's time limit.
    int reads = 0;
    int staleDropped = 0;
    ReadDeadline deadline(mode.readMs);
    while (reads < 2) {
      in.fill(0);
      std::size_t received = 0;
      if (mode.device->read(in, received, deadline.remainingMs()) != 1) {
        const hid::IoStatus status = mode.device->lastIoStatus();
        lastIoStatus_.store(status, std::memory_order_release);
        result = kResultNoReply;
        // Only a time-out is worth a second read; a cancelled or lost device is not.
        if (status != hid::IoStatus::Timeout ||
            cancelGeneration_.load(std::memory_order_acquire) != generation) {
          break;
        }
        ++reads;
        deadline = ReadDeadline(mode.readMs);
        continue;
      }
      const ReplyMatch match = matchReply(out, in, mode.receiver);
      if (match == ReplyMatch::Answer) {
        result = kResultOk;
        break;
      }
      if (match == ReplyMatch::Unreachable) {
        result = kResultUnreachable;
        break;
      }
      if (match == ReplyMatch::Stale && ++staleDropped <= kMaxStaleReplies) {
        result = kResultNoReply;
        continue;
      }
      // A reply to some other command: after two of them the exchange has failed.
      result = kResultNoReply;
      ++reads;
      deadline = ReadDeadline(mode.readMs);
    }
  }
  std::copy_n(in.begin(), std::min(reply.size(), kPacketSize), reply.begin());
  tracePacket(kTraceReply, in);
  return result;
}

int32_t CommandLink::singleCommand(uint8_t commandCode, uint16_t offset,
                                   std::span<const uint8_t> data, std::span<uint8_t> readInto,
                                   uint8_t readLength) {
  Packet request{};
  if (readLength > 0) {
    buildReadRequest(request, commandCode, readLength, offset);
  } else {
    buildRequest(request, commandCode, offset, data);
  }
  Packet reply{};
  int32_t result;
  {
    std::lock_guard command(commandLock_);
    result = exchange(request, reply);
  }
  result = applyStatus(result, reply);
  if (result == kResultOk && !readInto.empty()) {
    std::copy_n(reply.begin() + kDataByte, std::min<std::size_t>(readInto.size(), readLength),
                readInto.begin());
  }
  return result;
}

int32_t CommandLink::chunkedRead(uint8_t commandCode, std::span<uint8_t> destination, uint16_t base,
                                 uint8_t chunk) {
  if (!fitsOffsets(base, destination.size())) {
    return kResultInvalidArgument;
  }
  Packet request{};
  Packet reply{};
  const std::size_t length = destination.size();
  for (std::size_t position = 0; position < length; position += chunk) {
    const auto n = static_cast<uint8_t>(std::min<std::size_t>(chunk, length - position));
    buildReadRequest(request, commandCode, n, static_cast<uint16_t>(base + position));
    int32_t result;
    {
      std::lock_guard command(commandLock_);
      result = exchange(request, reply);
    }
    result = applyStatus(result, reply);
    if (result != kResultOk) {
      return result;
    }
    std::copy_n(reply.begin() + kDataByte, n, destination.begin() + position);
  }
  return kResultOk;
}

int32_t CommandLink::chunkedWrite(uint8_t commandCode, std::span<const uint8_t> source,
                                  uint16_t base, uint8_t chunk, bool withCommandLock) {
  if (!fitsOffsets(base, source.size())) {
    return kResultInvalidArgument;
  }
  Packet request{};
  Packet reply{};
  const std::size_t length = source.size();
  for (std::size_t position = 0; position < length; position += chunk) {
    const std::size_t n = std::min<std::size_t>(chunk, length - position);
    buildRequest(request, commandCode, static_cast<uint16_t>(base + position),
                 source.subspan(position, n));
    int32_t result;
    if (withCommandLock) {
      std::lock_guard command(commandLock_);
      result = exchange(request, reply);
    } else {
      result = exchange(request, reply);
    }
    result = applyStatus(result, reply);
    if (result != kResultOk) {
      return result;
    }
  }
  return kResultOk;
}

int32_t CommandLink::beginConfiguration() {
  return singleCommand(code(Command::BeginConfiguration), 0, {}, {}, 0);
}

int32_t CommandLink::endConfiguration() {
  std::this_thread::sleep_for(kEndConfigurationDelay);
  return singleCommand(code(Command::EndConfiguration), 0, {}, {}, 0);
}

int32_t CommandLink::readDeviceInfo(std::span<uint8_t> destination) {
  if (destination.size() < kDeviceInfoSize) {
    return kResultInvalidArgument;
  }
  return chunkedRead(code(Command::ReadDeviceInfo), destination.first(kDeviceInfoSize), 0,
                     chunkSize());
}

int32_t CommandLink::readBlock(std::span<uint8_t> destination, uint16_t baseOffset) {
  return chunkedRead(code(Command::ReadBlock), destination, baseOffset, chunkSize());
}

int32_t CommandLink::writeBlock(std::span<const uint8_t> source, uint16_t baseOffset) {
  return chunkedWrite(code(Command::WriteBlock), source, baseOffset, chunkSize(), true);
}

int32_t CommandLink::readKeyTable(std::span<uint8_t> destination) {
  const uint16_t length = dataLength();
  if (destination.size() < length) {
    return kResultInvalidArgument;
  }
  return chunkedRead(code(Command::ReadKeyTable), destination.first(length), 0, chunkSize());
}

int32_t CommandLink::writeKeyTable(std::span<const uint8_t> source, int block) {
  const uint16_t length = dataLength();
  // Only block 0 exists: its offsets are the plain positions (block x 512 + position).
  if (block != 0 || source.size() < length) {
    return kResultInvalidArgument;
  }
  return chunkedWrite(code(Command::WriteKeyTable), source.first(length), 0, chunkSize(), true);
}

int32_t CommandLink::writeIndexedData(std::span<const uint8_t> source, uint16_t index) {
  const std::size_t offset = std::size_t{3} * index;
  if (source.size() > kMaxPacketData || offset >= kOffsetSpace) {
    return kResultInvalidArgument;
  }
  return singleCommand(code(Command::WriteIndexedData), static_cast<uint16_t>(offset), source, {},
                       0);
}

int32_t CommandLink::sendLightingFrame(std::span<const uint8_t> frame) {
  if (!fitsOffsets(0, frame.size())) {
    return kResultInvalidArgument;
  }
  const uint8_t chunk = chunkSize();
  Packet request{};
  Packet reply{};
  for (std::size_t position = 0; position < frame.size(); position += chunk) {
    const std::size_t n = std::min<std::size_t>(chunk, frame.size() - position);
    int32_t result = kResultOk;
    {
      std::lock_guard light(lightLock_);
      // Never wait for a command: a chunk is dropped while one is in progress, and also when
      // ioLock is taken (a command's write or read, or the interface being reopened). Once
      // held, ioLock stays held across the busy test and the whole lighting exchange, so a
      // lighting packet can never fall between a command's write and its read.
      std::unique_lock io(ioLock_, std::defer_lock);
      if (busy() || !io.try_lock() || busy()) {
        log::trace(kTraceLightingDropped);
        continue;
      }
      if (receiverMode()) {
        continue;  // host lighting is not sent through the receiver
      }
      buildRequest(request, code(Command::LightingFrame), static_cast<uint16_t>(position),
                   frame.subspan(position, n));
      result = quietExchange(request, reply);
    }
    result = applyStatus(result, reply);
    if (result != kResultOk) {
      return result;
    }
  }
  return kResultOk;
}

int32_t CommandLink::quietExchange(const Packet& request, Packet& reply) {
  if (!opened()) {
    return kResultNoReply;
  }
  const LinkTimeouts limits = timeouts();
  cableDevice_.drainInput();
  std::size_t written = 0;
  if (cableDevice_.write(request, written, limits.cableWriteMs) != 1) {
    lastIoStatus_.store(cableDevice_.lastIoStatus(), std::memory_order_release);
    return kResultWriteFailed;
  }
  // One reply is read, without matching its command byte; input under another report ID and
  // late copies of other lighting chunks' replies are dropped on the way, as for commands.
  const ReadDeadline deadline(limits.cableReadMs);
  for (int staleDropped = 0; staleDropped <= kMaxStaleReplies; ++staleDropped) {
    reply.fill(0);
    std::size_t received = 0;
    if (cableDevice_.read(reply, received, deadline.remainingMs()) != 1) {
      lastIoStatus_.store(cableDevice_.lastIoStatus(), std::memory_order_release);
      return kResultNoReply;
    }
    if (matchReply(request, reply, false) != ReplyMatch::Stale) {
      return kResultOk;
    }
  }
  return kResultNoReply;
}

int32_t CommandLink::writeMacroImage(std::span<const uint8_t> image) {
  return chunkedWrite(code(Command::WriteMacroImage), image, 0, chunkSize(), true);
}

int32_t CommandLink::writeFireKeyImage(std::span<const uint8_t> image) {
  return chunkedWrite(code(Command::WriteFireKeyImage), image, 0, kMaxPacketData, false);
}

int32_t CommandLink::readStatus(std::span<uint8_t> destination, uint16_t offset) {
  if (destination.size() > kMaxPacketData) {
    return kResultInvalidArgument;
  }
  if (destination.empty()) {
    return singleCommand(code(Command::ReadStatus), offset, {}, {}, 0);
  }
  return singleCommand(code(Command::ReadStatus), offset, {}, destination,
                       static_cast<uint8_t>(destination.size()));
}

int32_t CommandLink::readSecondaryTable(std::span<uint8_t> destination) {
  const std::size_t length = dataLength() / 3u;
  if (destination.size() < length) {
    return kResultInvalidArgument;
  }
  return chunkedRead(code(Command::ReadSecondaryTable), destination.first(length), 0, chunkSize());
}

int32_t CommandLink::hostLightingOn() {
  return singleCommand(code(Command::HostLightingOn), 0, {}, {}, 0);
}

bool CommandLink::queryLink() {
  return linkStatus() == kResultOk;
}

int32_t CommandLink::linkStatus() {
  if (!receiverMode()) {
    return kResultOk;
  }
  Packet request{};
  buildRequest(request, code(Command::QueryLink), 0);
  Packet reply{};
  int32_t result;
  {
    std::lock_guard command(commandLock_);
    result = exchange(request, reply);
  }
  result = applyStatus(result, reply);
  if (result != kResultOk) {
    return result;
  }
  return reply[kDataByte] == kLinkUpByte ? kResultOk : kResultUnreachable;
}

}  // namespace zr::protocol

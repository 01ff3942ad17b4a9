/*
 * Simulates one HID node. Each open hands the host one end of a SOCK_SEQPACKET socket pair. A
 * per-node serve thread polls the other ends and an eventfd that wake() writes to. Reports written
 * by the host, and set-report requests queued by controlOutput, reach the firmware on that thread
 * under mutex_. Replies leave through queueReplyLocked, at once or after a delay kept in pending_,
 * and broadcastLocked copies every input report to each open handle. Fault knobs alter replies,
 * fail writes through the WriteGate shared with handles, or unplug the node after a number of
 * packets; changes the thread must notice are followed by wake().
 */
#include "sim/sim_node.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "core/protocol/packet.h"
#include "core/util/thread_name.h"
#include "platform/linux/fd_hid_channel.h"

namespace zr::sim {
namespace {

using Clock = std::chrono::steady_clock;

// Counts one use of a fault counter: 0 is off, N > 0 counts down, negative means always.
bool take(int& counter) {
  // E.g. a counter of 2 acts twice and then stays 0; -1 acts every time and is never changed.
  if (counter == 0) {
    return false;
  }
  if (counter > 0) {
    --counter;
  }
  return true;
}

}  // namespace

// Shared between the node and its open handles, which may outlive it.
struct SimNode::WriteGate {
  // Guards writeErrors and cleanWrites, which handle writes count down and setFaults and
  // updateFaults reset.
  std::mutex mutex;
  int writeErrors = 0;
  int cleanWrites = 0;  // writes that pass before writeErrors counts (the cleanPackets knob)
  // Counts one write against cleanWrites; true while it is one of the clean ones.
  bool passClean() {
    // While clean writes remain, a write passes and writeErrors is not touched, so with
    // cleanWrites 2 and writeErrors 1 the third write fails.
    if (cleanWrites <= 0) {
      return false;
    }
    --cleanWrites;
    return true;
  }
  // The node while it exists, for set-report requests; guarded by nodeMutex, which is never
  // taken while the node's own lock is held.
  std::mutex nodeMutex;
  SimNode* node = nullptr;
};

// An open handle: the real socket-pair channel, with the write-error knob in front of it.
class SimNode::Channel : public hid::HidChannel {
 public:
  Channel(std::unique_ptr<platform::FdHidChannel> inner, std::shared_ptr<WriteGate> gate)
      : inner_(std::move(inner)), gate_(std::move(gate)) {}

  hid::IoResult read(std::span<uint8_t> buffer, int timeoutMs) override {
    return inner_->read(buffer, timeoutMs);
  }
  hid::IoResult write(std::span<const uint8_t> report, int timeoutMs) override {
    {
      std::lock_guard lock(gate_->mutex);
      // A failed write returns an error before reaching the socket, so the firmware never sees the
      // report.
      if (!gate_->passClean() && take(gate_->writeErrors)) {
        return hid::IoResult{hid::IoStatus::Error, 0};
      }
    }
    return inner_->write(report, timeoutMs);
  }
  std::optional<hid::IoResult> setOutputReport(std::span<const uint8_t> report) override {
    {
      std::lock_guard lock(gate_->mutex);
      if (!gate_->passClean() && take(gate_->writeErrors)) {
        return hid::IoResult{hid::IoStatus::Error, 0};
      }
    }
    // nodeMutex is held across controlOutput, so the destructor, which clears node under the same
    // mutex, waits until a request in flight returns.
    std::lock_guard lock(gate_->nodeMutex);
    if (gate_->node == nullptr) {
      return hid::IoResult{hid::IoStatus::Disconnected, 0};
    }
    return gate_->node->controlOutput(report);
  }
  int drainInput() override { return inner_->drainInput(); }
  void cancel() override { inner_->cancel(); }

 private:
  std::unique_ptr<platform::FdHidChannel> inner_;
  std::shared_ptr<WriteGate> gate_;
};

SimNode::SimNode(SimNodeConfig config, std::unique_ptr<Firmware> firmware)
    : config_(std::move(config)),
      firmware_(std::move(firmware)),
      writeGate_(std::make_shared<WriteGate>()),
      wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  writeGate_->node = this;
  // The thread starts in the body, after every member is initialized, so serve never sees a
  // half-built node.
  thread_ = std::jthread([this](const std::stop_token& stop) { serve(stop); });
}

SimNode::~SimNode() {
  {
    // Clearing the gate's pointer first makes later set-report calls on surviving handles return
    // Disconnected instead of reaching a destroyed node.
    std::lock_guard lock(writeGate_->nodeMutex);
    writeGate_->node = nullptr;
  }
  // The wake is needed because the thread may be blocked in poll with no timeout.
  thread_.request_stop();
  wake();
  if (thread_.joinable()) {
    thread_.join();
  }
  // Server descriptors are closed only after the thread has exited, since it may still be polling
  // them.
  std::lock_guard lock(mutex_);
  for (Handle& handle : handles_) {
    ::close(handle.serverFd);
  }
  handles_.clear();
  if (wakeFd_ >= 0) {
    ::close(wakeFd_);
  }
}

void SimNode::wake() {
  if (wakeFd_ >= 0) {
    const uint64_t one = 1;
    // The write makes the eventfd readable, which ends the serve thread's poll.
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
  }
}

void SimNode::plug(const std::string& instanceName) {
  std::lock_guard lock(mutex_);
  // Plugging only marks the node attached; hosts must open it again, because unplugging shut every
  // handle.
  attached_ = true;
  instanceName_ = instanceName;
}

void SimNode::unplug() {
  {
    std::lock_guard lock(mutex_);
    unplugLocked();
  }
  wake();
}

void SimNode::unplugLocked() {
  attached_ = false;
  // Replies waiting for delivery are discarded with the device.
  pending_.clear();
  lateDuplicate_.reset();
  controlCount_ = 0;
  // With 3 done and 5 queued, requests 4 and 5 are recorded as dropped and counted done, so their
  // waiting callers wake on controlSpace_ and get Disconnected.
  if (controlDone_ < controlQueued_) {  // what was queued is lost with the device
    controlDroppedFirst_ = controlDone_ + 1;
    controlDroppedLast_ = controlQueued_;
    controlDone_ = controlQueued_;
  }
  controlSpace_.notify_all();
  for (Handle& handle : handles_) {
    // Shut down, not closed: the serve thread may be polling the descriptor; it closes it.
    ::shutdown(handle.serverFd, SHUT_RDWR);
    handle.closing = true;
  }
}

bool SimNode::attached() const {
  std::lock_guard lock(mutex_);
  return attached_;
}

std::string SimNode::instanceName() const {
  std::lock_guard lock(mutex_);
  return instanceName_;
}

hid::HidNodeInfo SimNode::info() const {
  std::lock_guard lock(mutex_);
  hid::HidNodeInfo info;
  info.nodePath = config_.nodePath;
  info.instanceName = instanceName_;
  info.vendorId = config_.vendorId;
  info.productId = config_.productId;
  info.version = config_.version;
  info.interfaceNumber = config_.interfaceNumber;
  info.reportDescriptor = config_.reportDescriptor;
  return info;
}

std::unique_ptr<hid::HidChannel> SimNode::open(hid::OpenAccess /*access*/, hid::OpenError& error) {
  std::unique_ptr<hid::HidChannel> channel;
  {
    std::lock_guard lock(mutex_);
    if (!attached_) {
      error = hid::OpenError::NotFound;
      return nullptr;
    }
    if (faults_.refuseOpen) {
      error = *faults_.refuseOpen;
      return nullptr;
    }
    int pair[2] = {-1, -1};
    // SEQPACKET keeps each report a separate message, as hidraw does, so one recv reads exactly
    // one report.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
      error = hid::OpenError::Other;
      return nullptr;
    }
    // Only the server end is made non-blocking; the host end is left as socketpair made it.
    const int flags = ::fcntl(pair[0], F_GETFL);
    ::fcntl(pair[0], F_SETFL, flags | O_NONBLOCK);
    handles_.push_back(Handle{pair[0], false});
    channel =
        std::make_unique<Channel>(std::make_unique<platform::FdHidChannel>(pair[1]), writeGate_);
  }
  error = hid::OpenError::None;
  // Wakes the thread so it adds the new descriptor to its poll set.
  wake();
  return channel;
}

std::size_t SimNode::openHandleCount() const {
  std::lock_guard lock(mutex_);
  // Handles marked closing but not yet closed by the serve thread are not counted.
  return static_cast<std::size_t>(
      std::count_if(handles_.begin(), handles_.end(), [](const Handle& h) { return !h.closing; }));
}

bool SimNode::sendInputReport(std::span<const uint8_t> report) {
  std::lock_guard lock(mutex_);
  if (!attached_) {
    return false;
  }
  broadcastLocked(report);
  return true;
}

bool SimNode::emitSyncCode(uint16_t code) {
  std::lock_guard lock(mutex_);
  if (!attached_) {
    return false;
  }
  // An empty report means the firmware has none for this code, and nothing is sent.
  const std::vector<uint8_t> report = firmware_->syncReport(code);
  if (report.empty()) {
    return false;
  }
  broadcastLocked(report);
  return true;
}

void SimNode::setFaults(FaultKnobs faults) {
  bool unplugged = false;
  {
    std::lock_guard lock(mutex_);
    faults_ = std::move(faults);
    {
      std::lock_guard gate(writeGate_->mutex);
      // The gate's counters are reset to the new values, discarding whatever count was already
      // used.
      writeGate_->writeErrors = faults_.writeErrors;
      writeGate_->cleanWrites = faults_.cleanPackets;
    }
    unplugged = applyImmediateFaultsLocked();
  }
  if (unplugged) {
    wake();
  }
}

FaultKnobs SimNode::faults() const {
  std::lock_guard lock(mutex_);
  FaultKnobs copy = faults_;
  std::lock_guard gate(writeGate_->mutex);
  // writeErrors is read from the gate, where writes count it down, so the copy shows what is left.
  copy.writeErrors = writeGate_->writeErrors;
  return copy;
}

void SimNode::updateFaults(const std::function<void(FaultKnobs&)>& change) {
  bool unplugged = false;
  {
    std::lock_guard lock(mutex_);
    {
      std::lock_guard gate(writeGate_->mutex);
      // The gate's current count is copied in before change runs, so a change that leaves
      // writeErrors alone keeps the remaining count; cleanWrites is reset only when change altered
      // cleanPackets.
      faults_.writeErrors = writeGate_->writeErrors;
      const int cleanBefore = faults_.cleanPackets;
      change(faults_);
      writeGate_->writeErrors = faults_.writeErrors;
      if (faults_.cleanPackets != cleanBefore) {
        writeGate_->cleanWrites = faults_.cleanPackets;
      }
    }
    unplugged = applyImmediateFaultsLocked();
  }
  if (unplugged) {
    wake();
  }
}

bool SimNode::applyImmediateFaultsLocked() {
  // A value of 0 means unplug now; it then becomes -1, which the packet countdown treats as off,
  // and nonzero values are left for handleOutputLocked to count down.
  if (faults_.unplugAfterPackets != 0) {
    return false;
  }
  faults_.unplugAfterPackets = -1;
  // A node already detached only has the knob spent.
  if (!attached_) {
    return false;
  }
  unplugLocked();
  return true;
}

std::vector<PacketRecord> SimNode::packetLog() const {
  std::lock_guard lock(mutex_);
  return {log_.begin(), log_.end()};
}

std::vector<PacketRecord> SimNode::commandRequests() const {
  std::lock_guard lock(mutex_);
  std::vector<PacketRecord> requests;
  for (const PacketRecord& record : log_) {
    // Only host writes starting with the command report ID count as requests; other output reports
    // are left out.
    if (record.direction == PacketDirection::HostToDevice && !record.bytes.empty() &&
        record.bytes[0] == protocol::kReportId) {
      requests.push_back(record);
    }
  }
  return requests;
}

void SimNode::clearPacketLog() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

void SimNode::setPacketLogLimit(std::size_t limit) {
  std::lock_guard lock(mutex_);
  // Lowering the limit drops the oldest records at once.
  logLimit_ = limit;
  while (log_.size() > logLimit_) {
    log_.pop_front();
  }
}

void SimNode::logLocked(PacketDirection direction, std::span<const uint8_t> bytes,
                        ReportPath path) {
  // A limit of 0 turns logging off; otherwise the oldest record is dropped to make room.
  if (logLimit_ == 0) {
    return;
  }
  if (log_.size() >= logLimit_) {
    log_.pop_front();
  }
  log_.push_back(PacketRecord{Clock::now(), direction, {bytes.begin(), bytes.end()}, path});
}

void SimNode::broadcastLocked(std::span<const uint8_t> report) {
  logLocked(PacketDirection::DeviceToHost, report);
  // MSG_NOSIGNAL keeps a handle whose host end has closed from raising SIGPIPE; the send error is
  // ignored, and the serve thread notices the close.
  for (const Handle& handle : handles_) {
    if (handle.closing) {
      continue;
    }
    // A full queue drops the new report, as a full hidraw queue does.
    [[maybe_unused]] const ssize_t sent =
        ::send(handle.serverFd, report.data(), report.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  }
}

void SimNode::queueReplyLocked(std::vector<uint8_t> bytes, bool delayed) {
  const auto now = Clock::now();
  const auto delay = delayed ? faults_.replyDelay : std::chrono::milliseconds(0);
  // A reply goes out at once only when nothing is waiting, so an undelayed reply never overtakes a
  // delayed one; after a reply due in 50 ms, an instant one queues behind it.
  if (delay.count() <= 0 && pending_.empty()) {
    broadcastLocked(bytes);
    return;
  }
  pending_.push_back(Pending{now + delay, std::move(bytes)});
}

void SimNode::deliverDueLocked(Clock::time_point now) {
  // pending_ is released front first, so one entry not yet due holds back everything behind it.
  while (!pending_.empty() && pending_.front().due <= now) {
    const std::vector<uint8_t> bytes = std::move(pending_.front().bytes);
    pending_.pop_front();
    broadcastLocked(bytes);
  }
}

hid::IoResult SimNode::controlOutput(std::span<const uint8_t> report) {
  {
    std::unique_lock lock(mutex_);
    // Each queue slot has a fixed buffer of kControlReportMax bytes, so a longer report fails at
    // once.
    if (report.empty() || report.size() > kControlReportMax) {
      return hid::IoResult{hid::IoStatus::Error, 0};
    }
    // A control transfer waits for the device; here, for room in the queue (bounded like the
    // system's control-transfer time limit).
    wake();
    // The wake comes first so the thread drains the queue while this caller waits for space; no
    // space after 5 seconds gives Timeout.
    if (!controlSpace_.wait_for(lock, std::chrono::seconds(5), [this] {
          return !attached_ || controlCount_ < controlQueue_.size();
        })) {
      return hid::IoResult{hid::IoStatus::Timeout, 0};
    }
    if (!attached_) {
      return hid::IoResult{hid::IoStatus::Disconnected, 0};
    }
    // The firmware takes it on the node's thread, as it does written reports: the host's
    // side of a set-report request allocates nothing, in the simulator as on hidraw.
    ControlReport& slot = controlQueue_[(controlFirst_ + controlCount_) % controlQueue_.size()];
    std::copy(report.begin(), report.end(), slot.bytes.begin());
    slot.length = report.size();
    ++controlCount_;
    // Requests are numbered in order, and the caller waits until controlDone_ reaches its own
    // number, since slots are handled in queue order.
    const std::uint64_t mine = ++controlQueued_;
    wake();
    // Like the system's set-report request, this returns once the device has taken the report,
    // so whatever the report changed is visible to the caller afterwards.
    if (!controlSpace_.wait_for(lock, std::chrono::seconds(5),
                                [this, mine] { return controlDone_ >= mine; })) {
      return hid::IoResult{hid::IoStatus::Timeout, 0};
    }
    // A number in the dropped range means unplugging discarded the report before the firmware took
    // it.
    if (mine >= controlDroppedFirst_ && mine <= controlDroppedLast_) {
      return hid::IoResult{hid::IoStatus::Disconnected, 0};  // lost with the device
    }
  }
  return hid::IoResult{hid::IoStatus::Ok, report.size()};
}

void SimNode::handleControlReportsLocked() {
  if (controlCount_ == 0) {
    return;
  }
  // A slot is counted done even when the node is detached, so its caller stops waiting.
  while (controlCount_ > 0) {
    const ControlReport& slot = controlQueue_[controlFirst_];
    controlFirst_ = (controlFirst_ + 1) % controlQueue_.size();
    --controlCount_;
    if (attached_) {
      handleOutputLocked(std::span<const uint8_t>(slot.bytes.data(), slot.length),
                         ReportPath::Control);
    }
    ++controlDone_;
  }
  // One notify wakes callers waiting for space and callers waiting for their report to be done.
  controlSpace_.notify_all();
}

void SimNode::setAfterCommand(std::function<void(Firmware&)> hook) {
  std::lock_guard lock(mutex_);
  afterCommand_ = std::move(hook);
}

void SimNode::handleOutputLocked(std::span<const uint8_t> report, ReportPath path) {
  logLocked(PacketDirection::HostToDevice, report, path);
  // Reports not starting with the command report ID go to the firmware's output handler and are
  // exempt from every reply knob and from the unplug countdown.
  if (report.empty() || report[0] != protocol::kReportId) {
    firmware_->handleOutputReport(report);
    return;
  }
  protocol::Packet request{};
  // Short reports are zero-padded and long ones cut to the packet size.
  std::copy_n(report.begin(), std::min(report.size(), request.size()), request.begin());
  // A clean packet is answered as if no per-reply knob were set.
  const bool clean = faults_.cleanPackets > 0;
  // A clean packet is spent here whether or not a reply follows.
  if (clean) {
    --faults_.cleanPackets;
  }
  const auto act = [clean](int& counter) { return !clean && take(counter); };
  // A late duplicate saved from the previous command goes out ahead of this command's reply.
  if (lateDuplicate_) {
    queueReplyLocked(std::move(*lateDuplicate_));
    lateDuplicate_.reset();
  }

  // A scripted reply replaces the firmware: the command is not handled, afterCommand_ does not
  // run, and an empty entry means no reply.
  if (!faults_.scriptedReplies.empty()) {
    std::vector<uint8_t> scripted = std::move(faults_.scriptedReplies.front());
    faults_.scriptedReplies.pop_front();
    if (scripted.size() > protocol::kPacketSize) {
      scripted.resize(protocol::kPacketSize);
    }
    if (!scripted.empty()) {
      queueReplyLocked(std::move(scripted));
    }
  } else {
    protocol::Packet reply{};
    bool answered = firmware_->handleCommand(request, reply);
    // The hook runs even when the firmware gives no reply, and before the drop knob is checked.
    if (afterCommand_) {
      afterCommand_(*firmware_);
    }
    if (answered && act(faults_.dropReplies)) {
      answered = false;
    }
    if (answered) {
      // The stray copy has another command byte and is resealed; it is queued before the real
      // reply.
      if (act(faults_.strayRepliesBefore)) {
        protocol::Packet stray = reply;
        stray[protocol::kCommandByte] = faults_.foreignCommandByte;
        protocol::sealPacket(stray);
        queueReplyLocked({stray.begin(), stray.end()}, !clean);
      }
      if (act(faults_.foreignReportIdStrays)) {
        protocol::Packet stray = reply;
        // Data bytes become 0xEE and the packet is sealed before the report ID is swapped.
        std::fill(stray.begin() + protocol::kDataByte, stray.end(), uint8_t{0xEE});
        protocol::sealPacket(stray);
        stray[protocol::kReportIdByte] = faults_.foreignReportId;
        queueReplyLocked({stray.begin(), stray.end()}, !clean);
      }
      if (act(faults_.foreignCommandReplies)) {
        reply[protocol::kCommandByte] = faults_.foreignCommandByte;
        protocol::sealPacket(reply);
      }
      if (act(faults_.statusOverrideReplies)) {
        reply[protocol::kStatusByte] = faults_.statusOverride;
        protocol::sealPacket(reply);
      }
      if (act(faults_.foreignReportIdReplies)) {
        reply[protocol::kReportIdByte] = faults_.foreignReportId;
      }
      // Both knobs are counted before queueing, so each spends one use per answered reply
      // independently.
      const bool twice = act(faults_.duplicateReplies);
      const bool lateTwice = act(faults_.lateDuplicateReplies);
      // replyDelay applies to this reply and its strays unless the packet is clean.
      queueReplyLocked({reply.begin(), reply.end()}, !clean);
      if (twice) {
        queueReplyLocked({reply.begin(), reply.end()}, !clean);
      }
      if (lateTwice) {
        lateDuplicate_.emplace(reply.begin(), reply.end());
      }
    }
  }
  // When the countdown reaches 0, every pending reply, delayed ones included, is delivered before
  // the handles are shut, so the host gets them first.
  if (faults_.unplugAfterPackets > 0 && --faults_.unplugAfterPackets == 0) {
    faults_.unplugAfterPackets = -1;
    deliverDueLocked(Clock::time_point::max());
    unplugLocked();
  }
}

void SimNode::closeHandleLocked(std::size_t index) {
  ::close(handles_[index].serverFd);
  handles_.erase(handles_.begin() + static_cast<std::ptrdiff_t>(index));
}

void SimNode::serve(const std::stop_token& stop) {
  // "sim:hidraw3" serves as "zr-sim-hidraw3".
  const std::string_view node(config_.nodePath);
  // A path without ':' is used whole, since find gives npos and npos + 1 is 0.
  nameThisThread("zr-sim-" + std::string(node.substr(node.find(':') + 1)));
  std::vector<pollfd> fds;
  std::array<uint8_t, 1024> buffer{};
  while (!stop.stop_requested()) {
    int timeoutMs = -1;
    fds.clear();
    fds.push_back(pollfd{wakeFd_, POLLIN, 0});
    {
      std::lock_guard lock(mutex_);
      // Only this thread closes server descriptors, so the ones polled below stay valid.
      for (std::size_t i = handles_.size(); i-- > 0;) {
        if (handles_[i].closing) {
          closeHandleLocked(i);
        }
      }
      for (const Handle& handle : handles_) {
        fds.push_back(pollfd{handle.serverFd, POLLIN, 0});
      }
      if (!pending_.empty()) {
        const auto left = pending_.front().due - Clock::now();
        // Rounding up to whole milliseconds keeps poll from returning just before the reply is due
        // and spinning.
        timeoutMs =
            left <= Clock::duration::zero()
                ? 0
                : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
      }
    }
    // With nothing pending the wait has no timeout; wake() ends it.
    const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
    if (ready < 0 && errno != EINTR) {
      break;
    }
    if ((fds[0].revents & POLLIN) != 0) {
      uint64_t count = 0;
      // The eventfd is non-blocking, so reading stops once its counter is cleared.
      while (::read(wakeFd_, &count, sizeof count) == static_cast<ssize_t>(sizeof count)) {
      }
    }
    // fds[0] is the eventfd; the handles start at index 1.
    for (std::size_t i = 1; ready > 0 && i < fds.size(); ++i) {
      const short events = fds[i].revents;
      if (events == 0) {
        continue;
      }
      const int fd = fds[i].fd;
      bool closed = (events & POLLIN) == 0;  // hang-up or error without data
      while ((events & POLLIN) != 0) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n > 0) {
          std::lock_guard lock(mutex_);
          // The handle is looked up again under the lock, since an unplug during poll may have
          // marked it closing; its reports are then dropped.
          auto handle = std::find_if(handles_.begin(), handles_.end(),
                                     [fd](const Handle& h) { return h.serverFd == fd; });
          if (attached_ && handle != handles_.end() && !handle->closing) {
            handleOutputLocked(std::span<const uint8_t>(buffer.data(), static_cast<std::size_t>(n)),
                               ReportPath::Interrupt);
          }
          continue;
        }
        // n == 0 means the host closed its end; EAGAIN ends the loop with the handle still open.
        if (n == 0) {
          closed = true;  // the host closed its handle
        } else if (errno == EINTR) {
          continue;
        }
        break;
      }
      // Only the mark is set here; the next loop's sweep closes and removes the descriptor.
      if (closed) {
        std::lock_guard lock(mutex_);
        for (Handle& handle : handles_) {
          if (handle.serverFd == fd) {
            handle.closing = true;
          }
        }
      }
    }
    std::lock_guard lock(mutex_);
    // Control reports and due replies are handled after every poll return, whether the eventfd, a
    // timeout or a handle woke it.
    handleControlReportsLocked();
    deliverDueLocked(Clock::now());
  }
}

}  // namespace zr::sim

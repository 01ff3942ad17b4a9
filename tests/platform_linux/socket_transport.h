#pragma once
// A HidTransport for tests: nodes are listed from memory and every open handle is one end of a
// SEQPACKET socket pair whose other end the test holds, so the real FdHidChannel runs.

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/hid/hid_transport.h"
#include "platform/linux/fd_hid_channel.h"

namespace zr::platform::testing {

// Wraps a channel and notes a destruction that happens while a read is still inside it.
class WatchedChannel : public hid::HidChannel {
 public:
  WatchedChannel(std::unique_ptr<hid::HidChannel> inner, std::shared_ptr<std::atomic<int>> faults)
      : inner_(std::move(inner)), faults_(std::move(faults)) {}
  ~WatchedChannel() override {
    if (calls_.load() != 0) {
      faults_->fetch_add(1);
    }
  }
  hid::IoResult read(std::span<uint8_t> buffer, int timeoutMs) override {
    ++calls_;
    const auto r = inner_->read(buffer, timeoutMs);
    --calls_;
    return r;
  }
  hid::IoResult write(std::span<const uint8_t> report, int timeoutMs) override {
    ++calls_;
    const auto r = inner_->write(report, timeoutMs);
    --calls_;
    return r;
  }
  std::optional<hid::IoResult> setOutputReport(std::span<const uint8_t> report) override {
    return inner_->setOutputReport(report);
  }
  int drainInput() override { return inner_->drainInput(); }
  void cancel() override { inner_->cancel(); }

 private:
  std::unique_ptr<hid::HidChannel> inner_;
  std::shared_ptr<std::atomic<int>> faults_;
  std::atomic<int> calls_{0};
};

class SocketTransport : public hid::HidTransport {
 public:
  ~SocketTransport() override {
    for (auto& [node, fds] : deviceEnds_) {
      for (int fd : fds) {
        ::close(fd);
      }
    }
  }

  std::vector<hid::HidNodeInfo> nodes;
  bool failEnumeration = false;
  hid::OpenError refuseWith = hid::OpenError::None;
  // Channels destroyed while a call was still running in them.
  std::shared_ptr<std::atomic<int>> lifetimeFaults = std::make_shared<std::atomic<int>>(0);

  bool enumerate(std::vector<hid::HidNodeInfo>& out) override {
    if (failEnumeration) {
      return false;
    }
    out = nodes;
    return true;
  }

  std::unique_ptr<hid::HidChannel> open(const std::string& nodePath, hid::OpenAccess,
                                        hid::OpenError& error) override {
    if (refuseWith != hid::OpenError::None) {
      error = refuseWith;
      return nullptr;
    }
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
      error = hid::OpenError::Other;
      return nullptr;
    }
    std::lock_guard lock(mutex_);
    deviceEnds_[nodePath].push_back(fds[1]);
    return std::make_unique<WatchedChannel>(std::make_unique<FdHidChannel>(fds[0]), lifetimeFaults);
  }

  bool isPresent(const std::string& nodePath, const std::string& instanceName) override {
    for (const auto& n : nodes) {
      if (n.nodePath == nodePath && n.instanceName == instanceName) {
        return true;
      }
    }
    return false;
  }

  // Sends an input report to every handle of the node, as hidraw copies reports.
  void sendToAll(const std::string& nodePath, const std::vector<uint8_t>& report) {
    std::lock_guard lock(mutex_);
    for (int fd : deviceEnds_[nodePath]) {
      (void)::send(fd, report.data(), report.size(), MSG_NOSIGNAL);
    }
  }
  // The device end of the n-th handle opened on a node.
  int deviceEnd(const std::string& nodePath, std::size_t n) {
    std::lock_guard lock(mutex_);
    return deviceEnds_[nodePath].at(n);
  }
  void unplugAll(const std::string& nodePath) {
    std::lock_guard lock(mutex_);
    for (int& fd : deviceEnds_[nodePath]) {
      ::shutdown(fd, SHUT_RDWR);
    }
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::vector<int>> deviceEnds_;
};

}  // namespace zr::platform::testing

#pragma once
// SdkServer: lets the lighting clients users already run list and drive our devices over the
// local network protocol (sdk_wire.h). One thread runs an epoll loop over the listening socket,
// the connections and an eventfd that stop() signals; there is no thread per client.
//
// Per connection: requests are handled in arrival order; a packet with a bad magic or a size
// over 8 MiB drops the connection; a short or inconsistent payload, an unknown controller,
// zone or LED, or a colour count that does not fit is ignored and the connection kept. Replies
// are queued per connection and written as the socket takes them; a client that stops reading
// while more than kMaxPendingBytes wait is dropped.
//
// What one peer can hold is bounded, so that idle or hostile connections never lock the
// others out:
//   - at most kMaxConnections at once; a new one takes the place of the connection idle the
//     longest, preferring one that never completed a request;
//   - a connection that has not completed a request within the idle time-out of connecting, or
//     of starting a packet, is dropped (a client that finished its requests may stay idle);
//   - unfinished packets over kAlwaysHeld share kUnfinishedBudget across all connections; the
//     connection whose packet would go beyond it is dropped.
//
// Only one server per user runs at a time (a lock file in the runtime folder), so only one
// process drives the devices; start() of a second one fails with a message that says so.
//
// The "device list updated" notice goes to every client of protocol version 1 or later when
// the backend's list generation changes (checked a few times a second and after every request).
//
// Threads: start/stop/running/lastError from one controlling thread; clientName and the
// listener may be used from any thread. The listener runs on the server thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/sdk/sdk_backend.h"

namespace zr::sdk {

inline constexpr std::uint16_t kDefaultPort = 6742;
inline constexpr const char* kDefaultAddress = "127.0.0.1";
inline constexpr std::size_t kMaxConnections = 64;
inline constexpr std::size_t kMaxPendingBytes = 1024U * 1024U;  // ~170 keyboard blocks
inline constexpr std::size_t kUnfinishedBudget = 16U * 1024U * 1024U;
inline constexpr std::chrono::milliseconds kIdleTimeout{10000};

struct ServerOptions {
  std::string address = kDefaultAddress;
  std::uint16_t port = kDefaultPort;  // 0: any free port (see port())
  // The protocol has no authentication: an address other than a loopback one is refused
  // unless this is set.
  bool allowRemote = false;
  // Folder of the single-server lock file; empty: the private run-time folder
  // (util::privateRuntimeFolder).
  std::string lockFolder;
  // How long a connection may take to complete its first request, or a packet it began.
  std::chrono::milliseconds idleTimeout = kIdleTimeout;
};

class SdkServer {
 public:
  // inControl: whether some client drives the lighting now; name: that client's name.
  using ControlListener = std::function<void(bool inControl, const std::string& name)>;

  explicit SdkServer(SdkBackend& backend);
  ~SdkServer();
  SdkServer(const SdkServer&) = delete;
  SdkServer& operator=(const SdkServer&) = delete;

  // Binds, listens and starts the thread. False with lastError() set when the address is bad,
  // not loopback without allowRemote, in use, or another server already runs.
  bool start(const ServerOptions& options);
  // Closes every connection (the backend hears clientGone for each) and ends the thread.
  void stop();
  bool running() const { return thread_.joinable(); }
  const std::string& lastError() const { return error_; }
  // The port actually bound (useful with port 0).
  std::uint16_t port() const { return port_; }

  void setControlListener(ControlListener listener);
  // The name of the client that last drove the lighting, empty when none does.
  std::string clientName() const;
  std::size_t connectionCount() const { return connections_.load(); }
  // Bytes the connections hold for packets not yet complete (the budget's use).
  std::size_t heldBytes() const { return held_.load(); }

 private:
  struct Loop;
  void run();

  SdkBackend& backend_;
  std::string error_;
  std::uint16_t port_ = 0;
  int listenFd_ = -1;
  int wakeFd_ = -1;
  int lockFd_ = -1;
  std::chrono::milliseconds idleTimeout_ = kIdleTimeout;
  std::atomic<std::size_t> connections_{0};
  std::atomic<std::size_t> held_{0};
  mutable std::mutex listenerMutex_;
  ControlListener listener_;
  std::string controllingName_;
  std::jthread thread_;
};

}  // namespace zr::sdk

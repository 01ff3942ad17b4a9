/*
 * Runs the SDK server on a single thread. start() takes a per-user lock file, then opens a
 * non-blocking IPv4 listening socket and an eventfd, and only then starts run(). run() waits in
 * epoll on those two and on every client socket. Each accepted socket becomes a Connection owning
 * an SdkSession, whose send callback queues reply bytes for flushing as the socket allows. After
 * each wake the loop checks the controller list, closes connections marked dead, and reports any
 * change of the controlling client to the listener. stop() writes the eventfd to end the loop,
 * then joins and closes the descriptors.
 */
#include "core/sdk/sdk_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>

#include "core/sdk/sdk_session.h"
#include "core/util/log.h"
#include "core/util/runtime_folder.h"

namespace zr::sdk {
namespace {

// Also the longest epoll_wait, so checkList runs at least this often with no traffic, and deadline
// waits are capped by it.
constexpr int kPollMs = 250;  // how often the device list is compared when nothing happens
// Size of the one receive buffer shared by all connections; each recv reads at most this much.
constexpr std::size_t kReadChunk = 64 * 1024;

std::string errnoText(int error) {
  return std::strerror(error);
}

// Empty when there is no private run-time folder (error says why).
std::filesystem::path lockPath(const std::string& folder, std::string* error) {
  // A folder given in the options is used as is, without going through privateRuntimeFolder.
  if (!folder.empty()) {
    return std::filesystem::path(folder) / "zr-keyboard-sdk.lock";
  }
  const auto runtime = util::privateRuntimeFolder(error);
  return runtime ? *runtime / "zr-keyboard-sdk.lock" : std::filesystem::path();
}

using SteadyClock = std::chrono::steady_clock;

// Owned by Loop::connections under its fd. Handlers only set dead and run() closes afterwards, so
// no Connection is destroyed while code working on it is still on the stack.
struct Connection {
  int fd = -1;
  std::unique_ptr<SdkSession> session;
  SteadyClock::time_point connected;
  SteadyClock::time_point lastRequest;    // when it last completed one (connected when none)
  SteadyClock::time_point packetStarted;  // when its unfinished packet began
  bool served = false;                    // completed at least one request
  // Reply packets in send order; pending is their total minus outOffset.
  std::deque<std::vector<std::uint8_t>> out;
  std::size_t outOffset = 0;  // bytes of out.front() already written
  std::size_t pending = 0;    // bytes queued and not yet written
  // Mirrors whether EPOLLOUT is in the epoll registration, so flush calls epoll_ctl only when that
  // must change.
  bool writeArmed = false;
  bool dead = false;
};

}  // namespace

// Used only by the server thread and lives as long as run(). The cache is shared by reference with
// every session.
struct SdkServer::Loop {
  SdkServer& server;
  int epoll = -1;
  ControllerCache cache;
  std::map<int, std::unique_ptr<Connection>> connections;
  // Ids only grow, so a later-accepted connection has the larger id; makeRoom and checkControl
  // rely on this order.
  ClientId nextId = 1;
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(kReadChunk);
  // The control state last reported to the listener.
  bool inControl = false;
  // A spare descriptor that accept() can give up to take and drop one connection when the process
  // runs out of descriptors.
  int reserveFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

  explicit Loop(SdkServer& s) : server(s) {}
  ~Loop() {
    if (reserveFd >= 0) {
      ::close(reserveFd);
    }
  }
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  // Replaces the whole registration. EPOLLOUT is asked for only while replies wait, because
  // level-triggered writability would otherwise wake the loop constantly. The result of epoll_ctl
  // is ignored.
  void arm(Connection& c, bool write) {
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP | (write ? EPOLLOUT : 0U);
    ev.data.fd = c.fd;
    epoll_ctl(epoll, EPOLL_CTL_MOD, c.fd, &ev);
    c.writeArmed = write;
  }

  // Writes as much of the queue as the socket takes now.
  void flush(Connection& c) {
    // Partial sends advance outOffset. For example, if 600 bytes of a 1000-byte front go out, the
    // next send starts at byte 600 and pending drops by 600.
    while (!c.dead && !c.out.empty()) {
      const auto& front = c.out.front();
      const ssize_t n = ::send(c.fd, front.data() + c.outOffset, front.size() - c.outOffset,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0) {
        // Socket buffer full: wait for EPOLLOUT.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
          break;
        }
        if (errno == EINTR) {
          continue;
        }
        // Any other error condemns the connection; run() closes it.
        c.dead = true;
        return;
      }
      c.outOffset += static_cast<std::size_t>(n);
      c.pending -= static_cast<std::size_t>(n);
      if (c.outOffset == front.size()) {
        c.out.pop_front();
        c.outOffset = 0;
      }
    }
    // Re-arm only when the wish for EPOLLOUT changed.
    const bool want = !c.out.empty();
    if (!c.dead && want != c.writeArmed) {
      arm(c, want);
    }
  }

  // Called through a session's send callback, so it can run in the middle of feed().
  void queue(Connection& c, std::vector<std::uint8_t> bytes) {
    if (c.dead) {
      return;
    }
    c.pending += bytes.size();
    // Checked before the bytes are stored. With 900 KiB waiting, a 200 KiB reply makes 1.1 MiB,
    // over the 1 MiB limit, so the client is dropped and the reply is not queued.
    if (c.pending > kMaxPendingBytes) {
      log::warning("sdk server: dropping a client that does not read its replies");
      c.dead = true;
      return;
    }
    c.out.push_back(std::move(bytes));
    flush(c);
  }

  // Accepts until the backlog is empty, so the level-triggered listening socket stops reporting
  // readable.
  void accept(int listenFd) {
    for (;;) {
      const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) {
          continue;
        }
        if ((errno == EMFILE || errno == ENFILE) && reserveFd >= 0) {
          // Out of descriptors: the waiting connection would keep the listening socket
          // readable for ever. The spare descriptor makes room to take it and close it.
          ::close(reserveFd);
          const int extra = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
          if (extra >= 0) {
            ::close(extra);
          }
          reserveFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
          // Retry only if a waiting connection was actually taken and dropped; otherwise give up
          // until the next wake.
          if (extra >= 0) {
            continue;
          }
        }
        return;  // EAGAIN
      }
      // Closing one first keeps the count at or below kMaxConnections once the new connection is
      // added.
      if (connections.size() >= kMaxConnections) {
        makeRoom();
      }
      const int one = 1;
      // Small reply packets go out at once instead of waiting to coalesce; the result is ignored.
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      auto c = std::make_unique<Connection>();
      c->fd = fd;
      c->connected = c->lastRequest = SteadyClock::now();
      // The callback keeps a raw pointer. This holds because the session is owned by this
      // Connection and destroyed with it.
      Connection* raw = c.get();
      c->session = std::make_unique<SdkSession>(
          nextId++, server.backend_, cache,
          [this, raw](std::vector<std::uint8_t> bytes) { queue(*raw, std::move(bytes)); });
      epoll_event ev{};
      ev.events = EPOLLIN | EPOLLRDHUP;
      ev.data.fd = fd;
      // On failure the Connection is destroyed without ever being listed; its id is used up.
      if (epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev) != 0) {
        ::close(fd);
        continue;
      }
      connections.emplace(fd, std::move(c));
      // Published for connectionCount() on other threads.
      server.connections_.store(connections.size());
    }
  }

  // Closes the connection idle the longest: one already condemned, else the oldest of those
  // that never completed a request, else the one whose last request is the oldest (the
  // earlier accepted on a tie).
  void makeRoom() {
    // Tuples compare member by member, and false sorts before true. So dead ones go first, then
    // never-served ones, then the oldest lastRequest, then the smaller id. An unserved connection
    // one second old is chosen over a served one idle for a minute.
    const auto key = [](const Connection& c) {
      return std::tuple(!c.dead, c.served, c.lastRequest, c.session->id());
    };
    const Connection* victim = nullptr;
    for (const auto& [fd, c] : connections) {
      if (victim == nullptr || key(*c) < key(*victim)) {
        victim = c.get();
      }
    }
    if (victim != nullptr) {
      // Goes through close(), so a controlling victim produces clientGone.
      close(victim->fd);
    }
  }

  // Bytes held for unfinished packets across all sessions. Summed afresh on each call, so the cost
  // grows with the connection count.
  std::size_t holding() const {
    std::size_t total = 0;
    for (const auto& [fd, c] : connections) {
      total += c->session->holding();
    }
    return total;
  }

  // When the connection must have completed a request, nullopt when it may stay idle.
  std::optional<SteadyClock::time_point> deadline(const Connection& c) const {
    // A packet in progress must finish within the time-out of its start, even for a client already
    // served.
    if (c.session->midPacket()) {
      return c.packetStarted + server.idleTimeout_;
    }
    // Never served and between packets: the time-out counts from connecting.
    if (!c.served) {
      return c.connected + server.idleTimeout_;
    }
    // A served client between packets may stay idle indefinitely.
    return std::nullopt;
  }

  // Marks the connections past their deadline dead; the time until the next deadline.
  std::optional<SteadyClock::duration> expire() {
    // Also yields the shortest remaining time among the live deadlines, which run() uses to
    // shorten its wait.
    const auto now = SteadyClock::now();
    std::optional<SteadyClock::duration> next;
    for (auto& [fd, c] : connections) {
      const auto due = deadline(*c);
      if (!due || c->dead) {
        continue;
      }
      // With a 10 s time-out and a packet started at 3 s, at 14 s the due time of 13 s has passed,
      // so the connection is condemned.
      if (*due <= now) {
        c->dead = true;
      } else if (!next || *due - now < *next) {
        next = *due - now;
      }
    }
    return next;
  }

  void read(Connection& c) {
    // At most 16 recvs per event, so one busy client cannot starve the rest; unread data leaves
    // EPOLLIN set for the next wait.
    for (int rounds = 0; rounds < 16 && !c.dead; ++rounds) {
      const ssize_t n = ::recv(c.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
      // Zero bytes: the peer shut down its side.
      if (n == 0) {
        c.dead = true;
        return;
      }
      if (n < 0) {
        if (errno == EINTR) {
          continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
          c.dead = true;
        }
        return;
      }
      // This session may hold what the others leave of the budget. With 16 MiB shared and the
      // others holding 10 MiB it may grow to 6 MiB; if they hold more than 16 MiB it gets 0,
      // leaving only what the session always keeps.
      const std::size_t others = holding() - c.session->holding();
      const std::size_t mayHold = kUnfinishedBudget > others ? kUnfinishedBudget - others : 0;
      // A change in the handled count tells whether this chunk completed a request.
      const std::uint64_t before = c.session->handled();
      const bool wasMidPacket = c.session->midPacket();
      const bool ok =
          c.session->feed(std::span(buffer.data(), static_cast<std::size_t>(n)), mayHold);
      server.held_.store(holding());
      if (!ok) {
        // Separates running out of budget, which is logged, from a bad header.
        if (c.session->overBudget()) {
          log::warning(
              "sdk server: dropping a client whose unfinished request would go beyond "
              "the memory for unfinished requests");
        }
        c.dead = true;
        return;
      }
      const auto now = SteadyClock::now();
      const bool completed = c.session->handled() != before;
      if (completed) {
        c.served = true;
        c.lastRequest = now;
      }
      // The packet clock restarts only when a new unfinished packet begins: after a completed
      // request, or on first entering mid-packet. Bytes trickling into one packet therefore never
      // extend its deadline.
      if (c.session->midPacket() && (completed || !wasMidPacket)) {
        c.packetStarted = now;
      }
    }
  }

  // Leaves epoll before closing the fd. The id and control flag are read first because erase
  // destroys the session.
  void close(int fd) {
    auto it = connections.find(fd);
    if (it == connections.end()) {
      return;
    }
    epoll_ctl(epoll, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    const ClientId id = it->second->session->id();
    const bool wasControlling = it->second->session->controlling();
    connections.erase(it);
    server.connections_.store(connections.size());
    server.held_.store(holding());
    // Only a client that took control is reported gone.
    if (wasControlling) {
      server.backend_.clientGone(id);
    }
  }

  void closeAll() {
    // close() erases the entry, so begin() moves on each time.
    while (!connections.empty()) {
      close(connections.begin()->first);
    }
  }

  // Sends the list-changed notice when the backend's list moved.
  void checkList() {
    // True only when the generation differs from the one stored by the last refresh of this shared
    // cache, whether made here or by a session.
    if (!cache.refresh(server.backend_)) {
      return;
    }
    // Built once; each queue() call gets its own copy.
    static const std::vector<std::uint8_t> notice = packet(0, kDeviceListUpdated, {});
    for (auto& [fd, c] : connections) {
      // Clients still at version 0 never receive the notice.
      if (c->session->version() >= 1) {
        queue(*c, notice);
      }
    }
  }

  // Tells the listener when control starts, passes to another client or ends.
  void checkControl() {
    // When several clients control, the one accepted last is reported.
    const SdkSession* controller = nullptr;
    for (auto& [fd, c] : connections) {
      if (c->session->controlling() &&
          (controller == nullptr || c->session->id() > controller->id())) {
        controller = c->session.get();
      }
    }
    const bool now = controller != nullptr;
    const std::string name = now ? controller->name() : std::string();
    ControlListener listener;
    {
      std::lock_guard lock(server.listenerMutex_);
      // No change: no call. The listener is copied under the mutex and called outside it, so it
      // may call clientName() without deadlocking.
      if (now == inControl && name == server.controllingName_) {
        return;
      }
      server.controllingName_ = name;
      listener = server.listener_;
    }
    inControl = now;
    if (listener) {
      listener(now, name);
    }
  }
};

SdkServer::SdkServer(SdkBackend& backend) : backend_(backend) {}

SdkServer::~SdkServer() {
  stop();
}

bool SdkServer::start(const ServerOptions& options) {
  if (running()) {
    error_ = "the server is already running";
    return false;
  }
  in_addr address{};
  if (inet_pton(AF_INET, options.address.c_str(), &address) != 1) {
    error_ = "\"" + options.address + "\" is not an IPv4 address";
    return false;
  }
  const bool loopback = (ntohl(address.s_addr) >> 24) == 127;
  if (!loopback && !options.allowRemote) {
    error_ = "refusing to listen on " + options.address +
             ": the protocol has no authentication, so any host that reaches the port could "
             "change the lighting; allow it explicitly to listen beyond this machine";
    return false;
  }

  std::string folderError;
  const std::filesystem::path lock = lockPath(options.lockFolder, &folderError);
  if (lock.empty()) {
    error_ = "cannot place the server's lock file: " + folderError;
    return false;
  }
  // O_NOFOLLOW refuses a symbolic link at the lock path.
  lockFd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd_ < 0) {
    error_ = "cannot open the lock file " + lock.string() + ": " + errnoText(errno);
    return false;
  }
  // LOCK_NB fails at once if another process holds the lock, which lasts while lockFd_ stays open.
  if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    error_ =
        "another ZR Keyboard SDK server is already running for this user; only one "
        "process may drive the devices (stop the other one, or switch the server off in "
        "the window's settings)";
    ::close(lockFd_);
    lockFd_ = -1;
    return false;
  }

  // Undoes whatever start() has opened so far, including the lock, leaving every descriptor at -1.
  const auto fail = [this](std::string text) {
    error_ = std::move(text);
    if (listenFd_ >= 0) {
      ::close(listenFd_);
      listenFd_ = -1;
    }
    if (wakeFd_ >= 0) {
      ::close(wakeFd_);
      wakeFd_ = -1;
    }
    ::close(lockFd_);
    lockFd_ = -1;
    return false;
  };
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) {
    return fail("cannot create a socket: " + errnoText(errno));
  }
  const int one = 1;
  // Lets a restarted server bind the port while old connections linger; the result is ignored.
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr = address;
  sa.sin_port = htons(options.port);
  if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
    const int error = errno;
    return fail("cannot listen on " + options.address + ":" + std::to_string(options.port) + ": " +
                (error == EADDRINUSE ? "the port is in use (is another lighting server running?)"
                                     : errnoText(error)));
  }
  if (::listen(listenFd_, 128) != 0) {
    return fail("cannot listen: " + errnoText(errno));
  }
  socklen_t length = sizeof sa;
  // Learns the port the system chose when port 0 was asked for.
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&sa), &length);
  port_ = ntohs(sa.sin_port);
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) {
    return fail("cannot create an eventfd: " + errnoText(errno));
  }
  // Set before the thread starts, which reads it afterwards.
  idleTimeout_ = options.idleTimeout;
  error_.clear();
  // Started last, once every descriptor it uses is valid.
  thread_ = std::jthread([this] { run(); });
  return true;
}

void SdkServer::stop() {
  if (!thread_.joinable()) {
    return;
  }
  const std::uint64_t one = 1;
  // Makes the eventfd readable; run() finishes that round and then shuts down.
  [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
  // Joining before closing means the thread never sees a closed descriptor. run() has already
  // closed the connections, giving clientGone to the controlling ones.
  thread_.join();
  ::close(listenFd_);
  ::close(wakeFd_);
  ::close(lockFd_);
  listenFd_ = wakeFd_ = lockFd_ = -1;
  connections_.store(0);
  held_.store(0);
}

void SdkServer::setControlListener(ControlListener listener) {
  std::lock_guard lock(listenerMutex_);
  listener_ = std::move(listener);
}

std::string SdkServer::clientName() const {
  std::lock_guard lock(listenerMutex_);
  return controllingName_;
}

void SdkServer::run() {
  Loop loop(*this);
  loop.epoll = epoll_create1(EPOLL_CLOEXEC);
  if (loop.epoll < 0) {
    log::error("sdk server: epoll_create1 failed: " + errnoText(errno));
    return;
  }
  // Both are registered for reading only; the results are ignored.
  for (int fd : {listenFd_, wakeFd_}) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(loop.epoll, EPOLL_CTL_ADD, fd, &ev);
  }
  // Gives the first requests a list, and later generations something to be compared against.
  loop.cache.refresh(backend_);
  std::array<epoll_event, 64> events{};
  bool stopping = false;
  std::optional<std::chrono::steady_clock::duration> nextDeadline;
  while (!stopping) {
    int waitMs = kPollMs;
    if (nextDeadline) {
      // Rounded up, so the loop does not wake just before the deadline and spin.
      const auto until = std::chrono::ceil<std::chrono::milliseconds>(*nextDeadline).count();
      // For example, 3.2 ms left waits 4 ms, and 900 ms left waits the 250 ms cap.
      waitMs = static_cast<int>(std::clamp<std::int64_t>(until, 0, kPollMs));
    }
    const int n = epoll_wait(loop.epoll, events.data(), static_cast<int>(events.size()), waitMs);
    // On EINTR n is -1, so no event is handled but the rest of the round still runs.
    if (n < 0 && errno != EINTR) {
      log::error("sdk server: epoll_wait failed: " + errnoText(errno));
      break;
    }
    // Connections that had events this round; their dead flags are acted on after checkList.
    std::vector<int> touched;
    for (int i = 0; i < n; ++i) {
      const int fd = events[static_cast<std::size_t>(i)].data.fd;
      const std::uint32_t what = events[static_cast<std::size_t>(i)].events;
      if (fd == wakeFd_) {
        stopping = true;
        continue;
      }
      if (fd == listenFd_) {
        loop.accept(listenFd_);
        continue;
      }
      auto it = loop.connections.find(fd);
      if (it == loop.connections.end()) {
        continue;
      }
      Connection& c = *it->second;
      // Writes first, so replies already waiting leave before new requests add more.
      if ((what & EPOLLOUT) != 0U) {
        loop.flush(c);
      }
      if ((what & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0U) {
        loop.read(c);
      }
      touched.push_back(fd);
    }
    // A notice queued to a connection already dead is discarded by queue().
    loop.checkList();
    for (int fd : touched) {
      auto it = loop.connections.find(fd);
      if (it != loop.connections.end() && it->second->dead) {
        loop.close(fd);
      }
    }
    nextDeadline = loop.expire();
    // A queue that overflowed marks its connection dead from any handler; expire() those that
    // took too long.
    for (auto it = loop.connections.begin(); it != loop.connections.end();) {
      const int fd = it->first;
      const bool dead = it->second->dead;
      ++it;
      if (dead) {
        loop.close(fd);
      }
    }
    // Runs after the closes, so a controller that left is reported in the same round.
    loop.checkControl();
  }
  // Closing everything gives clientGone to controlling clients; checkControl then reports that
  // control ended.
  loop.closeAll();
  loop.checkControl();
  ::close(loop.epoll);
}

}  // namespace zr::sdk

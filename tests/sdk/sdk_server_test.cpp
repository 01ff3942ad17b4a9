// The server over real sockets with a recording backend: it refuses what it must, keeps serving
// while clients misbehave (one that never reads, a thousand at once), tells clients of a
// changed device list and gives the lighting back when a client leaves.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "common/eventually.h"
#include "core/sdk/sdk_server.h"
#include "profiles/temp_folder.h"
#include "sdk/fake_backend.h"

namespace zr::sdk {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A blocking client socket with a read time-out.
class Client {
 public:
  // receiveBuffer: a small receive buffer, set before connecting so that the window stays small.
  explicit Client(std::uint16_t port, int receiveBuffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) {
      setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  }
  ~Client() { ::close(fd_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool connected() const { return connected_; }
  void send(const Bytes& b) {
    std::size_t at = 0;
    while (at < b.size()) {
      const ssize_t n = ::send(fd_, b.data() + at, b.size() - at, MSG_NOSIGNAL);
      if (n <= 0) {
        return;
      }
      at += static_cast<std::size_t>(n);
    }
  }
  // One whole packet, or nullopt after the time-out or when the server closed.
  std::optional<std::pair<Header, Bytes>> read(int timeoutMs = 2000) {
    Bytes header(kHeaderSize);
    if (!readExactly(header, timeoutMs)) {
      return std::nullopt;
    }
    const auto h = parseHeader(std::span<const std::uint8_t, kHeaderSize>(header.data(), 16));
    Bytes payload(h->size);
    if (!readExactly(payload, timeoutMs)) {
      return std::nullopt;
    }
    return std::make_pair(*h, payload);
  }
  // True when the server closed the connection (end of stream within the time-out).
  bool closedByServer(int timeoutMs = 2000) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) != 1) {
      return false;
    }
    std::uint8_t b = 0;
    return ::recv(fd_, &b, 1, MSG_DONTWAIT) == 0;
  }
  int fd() const { return fd_; }

 private:
  bool readExactly(Bytes& out, int timeoutMs) {
    std::size_t at = 0;
    while (at < out.size()) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, timeoutMs) != 1) {
        return false;
      }
      const ssize_t n = ::recv(fd_, out.data() + at, out.size() - at, 0);
      if (n <= 0) {
        return false;
      }
      at += static_cast<std::size_t>(n);
    }
    return true;
  }
  int fd_ = -1;
  bool connected_ = false;
};

// Like eventually, with room for a loaded machine: the burst below takes the server a while.
bool within10s(const std::function<bool()>& pred) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (pred()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return pred();
}

Bytes u32(std::uint32_t v) {
  ByteWriter w;
  w.u32(v);
  return w.bytes();
}

class Server : public ::testing::Test {
 protected:
  void SetUp() override {
    options.port = 0;
    options.lockFolder = lockDir.path().string();
    ASSERT_TRUE(server.start(options)) << server.lastError();
  }
  std::uint32_t count(Client& c) {
    c.send(packet(0, kRequestControllerCount, {}));
    const auto r = c.read();
    return r ? ByteReader(r->second).u32().value_or(99) : 99;
  }

  zr::testing::TempFolder lockDir;
  testing::FakeBackend backend;
  SdkServer server{backend};
  ServerOptions options;
};

TEST_F(Server, RefusesRemoteAddressesAndASecondServer) {
  testing::FakeBackend other;
  SdkServer second(other);
  ServerOptions o = options;
  o.port = 0;
  EXPECT_FALSE(second.start(o));
  EXPECT_NE(second.lastError().find("already running"), std::string::npos) << second.lastError();

  zr::testing::TempFolder elsewhere;
  o.lockFolder = elsewhere.path().string();
  o.address = "0.0.0.0";
  EXPECT_FALSE(second.start(o));
  EXPECT_NE(second.lastError().find("no authentication"), std::string::npos);
  o.address = "not an address";
  EXPECT_FALSE(second.start(o));
  o.address = kDefaultAddress;
  o.port = server.port();  // taken
  EXPECT_FALSE(second.start(o));
  EXPECT_NE(second.lastError().find("in use"), std::string::npos) << second.lastError();
}

TEST_F(Server, DropsBadMagicAndOversizeButServesTheOthers) {
  Client good(server.port());
  Client magic(server.port());
  Client huge(server.port());
  Bytes bad = packet(0, kRequestControllerCount, {});
  bad[0] = 'X';
  magic.send(bad);
  ByteWriter w;
  for (char c : kMagic) {
    w.u8(static_cast<std::uint8_t>(c));
  }
  w.u32(0);
  w.u32(kUpdateLeds);
  w.u32(kMaxPacketSize + 1);
  huge.send(w.bytes());
  EXPECT_TRUE(magic.closedByServer());
  EXPECT_TRUE(huge.closedByServer());
  EXPECT_EQ(count(good), 2U);
}

TEST_F(Server, AThousandConnectionsAndAClientThatNeverReads) {
  Client first(server.port());
  ASSERT_EQ(count(first), 2U);
  // A client that asks for data and never reads: its replies pile up until it is dropped.
  Client lazy(server.port(), 4096);
  Bytes burst;
  for (int i = 0; i < 100000; ++i) {
    const Bytes r = packet(0, kRequestControllerData, u32(5));
    burst.insert(burst.end(), r.begin(), r.end());
  }
  lazy.send(burst);
  std::vector<std::unique_ptr<Client>> crowd;
  for (int i = 0; i < 1000; ++i) {
    crowd.push_back(std::make_unique<Client>(server.port()));
  }
  EXPECT_EQ(count(first), 2U);
  EXPECT_TRUE(within10s([&] { return server.connectionCount() <= kMaxConnections; }));
  crowd.clear();
  // Only the first client is left: the crowd went, the lazy one was dropped.
  EXPECT_TRUE(within10s([&] { return server.connectionCount() == 1; })) << server.connectionCount();
  EXPECT_EQ(count(first), 2U);
}

TEST_F(Server, ListChangesAreAnnouncedToVersionOneAndLater) {
  Client modern(server.port());
  Client old(server.port());
  modern.send(packet(0, kRequestProtocolVersion, u32(5)));
  ASSERT_TRUE(modern.read());
  ASSERT_EQ(count(old), 2U);  // never negotiated: protocol 0
  backend.dropLast();
  const auto notice = modern.read();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->first.packetId, kDeviceListUpdated);
  EXPECT_EQ(notice->first.size, 0U);
  EXPECT_EQ(count(modern), 1U);
  EXPECT_EQ(count(old), 1U);  // its next answer, with nothing before it
}

TEST_F(Server, ControlFollowsTheClientAndEndsWhenItLeaves) {
  std::vector<std::pair<bool, std::string>> events;
  std::mutex mutex;
  server.setControlListener([&](bool on, const std::string& name) {
    std::lock_guard lock(mutex);
    events.emplace_back(on, name);
  });
  {
    Client c(server.port());
    c.send(packet(0, kSetClientName, Bytes{'v', 'i', 's', 0}));
    c.send(packet(1, kSetCustomMode, {}));
    EXPECT_TRUE(zr::testing::eventually([&] { return server.clientName() == "vis"; }));
  }
  EXPECT_TRUE(zr::testing::eventually([&] {
    const auto calls = backend.calls();
    return !calls.empty() && calls.back().what == "gone";
  }));
  EXPECT_TRUE(zr::testing::eventually([&] { return server.clientName().empty(); }));
  std::lock_guard lock(mutex);
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[0], std::make_pair(true, std::string("vis")));
  EXPECT_FALSE(events[1].first);
}

}  // namespace
}  // namespace zr::sdk

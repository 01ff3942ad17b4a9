// The server over real sockets with a recording backend: it refuses what it must, keeps serving
// while clients misbehave (one that never reads, a thousand at once, idle ones holding every
// place, ones that never finish a packet or send huge ones), tells clients of a changed device
// list and gives the lighting back when a client leaves.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "common/eventually.h"
#include "core/sdk/sdk_server.h"
#include "core/sdk/sdk_session.h"
#include "profiles/temp_folder.h"
#include "sdk/fake_backend.h"
#include "sdk/raw_client.h"

namespace zr::sdk {
namespace {

using testing::Bytes;
using testing::Client;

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

// A header announcing a packet of `size` bytes (the payload follows separately).
Bytes headerOf(std::uint32_t packetId, std::uint32_t size) {
  Bytes h = packet(0, packetId, {});
  ByteWriter w;
  w.u32(size);
  std::copy(w.bytes().begin(), w.bytes().end(), h.begin() + 12);
  return h;
}

TEST_F(Server, IdleConnectionsGiveWayToANewClientOldestFirst) {
  // Every place taken by connections that never asked anything.
  std::vector<std::unique_ptr<Client>> idle;
  for (std::size_t i = 0; i < kMaxConnections; ++i) {
    idle.push_back(std::make_unique<Client>(server.port()));
  }
  ASSERT_TRUE(within10s([&] { return server.connectionCount() == kMaxConnections; }));
  Client late(server.port());
  EXPECT_EQ(count(late), 2U);
  EXPECT_TRUE(idle.front()->closedByServer());
  EXPECT_FALSE(idle[1]->closedByServer(0));
  EXPECT_EQ(server.connectionCount(), kMaxConnections);
}

TEST_F(Server, AmongServedClientsTheOneIdleLongestGivesWay) {
  std::vector<std::unique_ptr<Client>> served;
  for (std::size_t i = 0; i < kMaxConnections; ++i) {
    served.push_back(std::make_unique<Client>(server.port()));
    ASSERT_EQ(count(*served.back()), 2U);
  }
  ASSERT_EQ(count(*served[0]), 2U);  // the first is busy again: the second is idle longest
  Client late(server.port());
  EXPECT_EQ(count(late), 2U);
  EXPECT_TRUE(served[1]->closedByServer());
  EXPECT_EQ(count(*served[0]), 2U);
  EXPECT_EQ(count(*served[2]), 2U);
}

TEST_F(Server, ConnectionsThatCompleteNoRequestTimeOut) {
  server.stop();
  options.idleTimeout = std::chrono::milliseconds(200);
  ASSERT_TRUE(server.start(options)) << server.lastError();
  Client done(server.port());
  ASSERT_EQ(count(done), 2U);
  Client silent(server.port());
  Client halfway(server.port());
  ASSERT_EQ(count(halfway), 2U);
  const Bytes request = packet(0, kRequestControllerCount, {});
  halfway.send(Bytes(request.begin(), request.begin() + 10));  // and never the rest
  EXPECT_TRUE(silent.closedByServer(5000));
  EXPECT_TRUE(halfway.closedByServer(5000));
  // The client that finished its requests stays, however long it is idle.
  EXPECT_EQ(count(done), 2U);
  EXPECT_EQ(server.connectionCount(), 1U);
}

TEST_F(Server, UnfinishedPacketsShareOneMemoryBudget) {
  constexpr std::uint32_t kMiB = 1024U * 1024U;
  const Bytes sevenMiB(7 * kMiB, 0);
  Client first(server.port());
  Client second(server.port());
  Client third(server.port());
  first.send(headerOf(kUpdateLeds, kMaxPacketSize));
  first.send(sevenMiB);
  ASSERT_TRUE(within10s([&] { return server.heldBytes() >= 7 * kMiB; })) << server.heldBytes();
  second.send(headerOf(kUpdateLeds, kMaxPacketSize));
  second.send(sevenMiB);
  ASSERT_TRUE(within10s([&] { return server.heldBytes() >= 14 * kMiB; })) << server.heldBytes();
  // The third would take the server beyond the budget: it is dropped, the others kept.
  third.send(headerOf(kUpdateLeds, kMaxPacketSize));
  third.send(Bytes(2 * kMiB, 0));
  EXPECT_TRUE(third.closedByServer(5000));
  EXPECT_TRUE(within10s([&] { return server.heldBytes() <= kUnfinishedBudget; }))
      << server.heldBytes();
  // Small requests still pass, and the big packets complete (and are ignored as malformed).
  Client small(server.port());
  EXPECT_EQ(count(small), 2U);
  first.send(Bytes(kMaxPacketSize - 7 * kMiB, 0));
  second.send(Bytes(kMaxPacketSize - 7 * kMiB, 0));
  EXPECT_EQ(count(first), 2U);
  EXPECT_EQ(count(second), 2U);
  EXPECT_TRUE(within10s([&] { return server.heldBytes() <= 4 * kAlwaysHeld; }))
      << server.heldBytes();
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

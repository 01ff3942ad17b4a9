// One connection's protocol handling against a recording backend: the answers a client waits
// for, the requests swallowed without one, and bad input ignored or fatal as it should be.

#include <gtest/gtest.h>

#include <vector>

#include "core/sdk/sdk_session.h"
#include "sdk/fake_backend.h"

namespace zr::sdk {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes request(std::uint32_t devId, std::uint32_t id, const Bytes& payload = {}) {
  return packet(devId, id, payload);
}

Bytes u32(std::uint32_t v) {
  ByteWriter w;
  w.u32(v);
  return w.bytes();
}

Bytes ledsPayload(std::size_t n, std::optional<std::uint32_t> zone = std::nullopt) {
  ByteWriter w;
  w.u32(0);
  if (zone) {
    w.u32(*zone);
  }
  w.u16(static_cast<std::uint16_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    w.colour(Rgb{static_cast<std::uint8_t>(i), 0, 0});
  }
  w.patchU32(0, static_cast<std::uint32_t>(w.size()));
  return w.bytes();
}

class Session : public ::testing::Test {
 protected:
  bool feed(const Bytes& b) { return session.feed(b); }
  Header replyHeader(std::size_t i) const {
    return *parseHeader(std::span<const std::uint8_t, kHeaderSize>(sent.at(i).data(), kHeaderSize));
  }
  Bytes replyPayload(std::size_t i) const {
    return Bytes(sent.at(i).begin() + 16, sent.at(i).end());
  }

  testing::FakeBackend backend;
  ControllerCache cache;
  std::vector<Bytes> sent;
  SdkSession session{7, backend, cache, [this](Bytes b) { sent.push_back(std::move(b)); }};
};

TEST_F(Session, AnswersTheConnectSequence) {
  ASSERT_TRUE(feed(request(0, kRequestProtocolVersion, u32(4))));
  ASSERT_TRUE(feed(request(0, kSetClientName, Bytes{'c', 'l', 'i', 0})));
  ASSERT_TRUE(feed(request(0, kRequestControllerCount)));
  ASSERT_TRUE(feed(request(1, kRequestControllerData, u32(4))));
  ASSERT_TRUE(feed(request(0, kRequestProfileList)));
  ASSERT_TRUE(feed(request(0, kRequestPluginList)));
  ASSERT_EQ(sent.size(), 5U);  // no answer to the name
  EXPECT_EQ(replyHeader(0).packetId, kRequestProtocolVersion);
  EXPECT_EQ(replyPayload(0), u32(4));  // the lower of the two versions
  EXPECT_EQ(session.version(), 4U);
  EXPECT_EQ(session.name(), "cli");
  EXPECT_EQ(replyPayload(1), u32(2));
  EXPECT_EQ(replyHeader(2).devId, 1U);  // the data answer carries the controller asked for
  EXPECT_EQ(replyPayload(2), encodeControllerData(backend.controllers()[1], 4));
  EXPECT_EQ(replyPayload(3), encodeEmptyList());
  EXPECT_EQ(replyHeader(4).packetId, kRequestPluginList);
  EXPECT_EQ(replyPayload(4), encodeEmptyList());
  EXPECT_FALSE(session.controlling());

  // A newer client is answered with the version served; the data follows what it asks for.
  ASSERT_TRUE(feed(request(0, kRequestProtocolVersion, u32(6))));
  EXPECT_EQ(replyPayload(5), u32(kProtocolVersion));
}

TEST_F(Session, SwallowsRequestsWithoutAnswerAndKeepsTheStream) {
  for (std::uint32_t id : std::initializer_list<std::uint32_t>{
           kRequestRescanDevices, kSaveProfile, kLoadProfile, kDeleteProfile, kResizeZone,
           kClearSegments, kAddSegment, 10U, 51U, 1103U, 77777U}) {
    ASSERT_TRUE(feed(request(0, id, Bytes{1, 2, 3, 4, 5, 6, 7, 8}))) << id;
  }
  EXPECT_TRUE(sent.empty());
  // Byte by byte, the next request still parses.
  const Bytes count = request(0, kRequestControllerCount);
  for (std::uint8_t b : count) {
    ASSERT_TRUE(feed(Bytes{b}));
  }
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(replyPayload(0), u32(2));
}

TEST_F(Session, CommandsReachTheBackendWithZoneOffsets) {
  ASSERT_TRUE(feed(request(0, kUpdateLeds, ledsPayload(5))));
  ASSERT_TRUE(feed(request(0, kUpdateZoneLeds, ledsPayload(2, 1))));
  ASSERT_TRUE(feed(request(1, kUpdateSingleLed, Bytes{3, 0, 0, 0, 9, 9, 9, 0})));
  ASSERT_TRUE(feed(request(1, kSetCustomMode)));
  const auto calls = backend.calls();
  ASSERT_EQ(calls.size(), 4U);
  EXPECT_EQ(calls[0].colours.size(), 5U);
  EXPECT_EQ(calls[1].first, 3U);  // zone 1 starts after zone 0's three LEDs
  EXPECT_EQ(calls[1].colours.size(), 2U);
  EXPECT_EQ(calls[2].index, 1U);
  EXPECT_EQ(calls[2].first, 3U);
  EXPECT_EQ(calls[2].colours, (std::vector<Rgb>{{9, 9, 9}}));
  EXPECT_EQ(calls[3].what, "custom");
  EXPECT_TRUE(session.controlling());
}

TEST_F(Session, BadIndexesAndCountsAreIgnored) {
  const std::vector<Bytes> ignored{
      request(2, kUpdateLeds, ledsPayload(5)),                      // no controller 2
      request(0, kUpdateLeds, ledsPayload(4)),                      // 4 colours for 5 LEDs
      request(0, kUpdateLeds, ledsPayload(6)),                      // 6 colours for 5 LEDs
      request(0, kUpdateZoneLeds, ledsPayload(1, 2)),               // no zone 2
      request(0, kUpdateZoneLeds, ledsPayload(3, 1)),               // zone 1 has two LEDs
      request(0, kUpdateSingleLed, Bytes{5, 0, 0, 0, 1, 1, 1, 0}),  // LED 5 of 0-4
      request(0, kUpdateSingleLed, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 1, 1, 1, 0}),  // LED -1
      request(0, kUpdateSingleLed, Bytes{1, 0, 0}),                             // short
      request(9, kSetCustomMode),
      request(0, kUpdateLeds, Bytes{200, 0, 0, 0, 5, 0}),  // data size beyond the packet
      request(5, kRequestControllerData, u32(5)),          // no answer for a missing controller
  };
  for (const Bytes& b : ignored) {
    ASSERT_TRUE(feed(b));
  }
  EXPECT_TRUE(backend.calls().empty());
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(session.controlling());
}

TEST_F(Session, BadMagicOrOversizeDropsTheConnection) {
  Bytes bad = request(0, kRequestControllerCount);
  bad[1] = 'X';
  EXPECT_FALSE(feed(bad));

  SdkSession big(8, backend, cache, [](Bytes) {});
  ByteWriter w;
  for (char c : kMagic) {
    w.u8(static_cast<std::uint8_t>(c));
  }
  w.u32(0);
  w.u32(kUpdateLeds);
  w.u32(kMaxPacketSize + 1);
  EXPECT_FALSE(big.feed(w.bytes()));

  // Exactly 8 MiB announced is accepted and costs nothing until the bytes come.
  SdkSession edge(9, backend, cache, [](Bytes) {});
  w.patchU32(12, kMaxPacketSize);
  EXPECT_TRUE(edge.feed(w.bytes()));
}

}  // namespace
}  // namespace zr::sdk

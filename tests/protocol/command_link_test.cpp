/*
 * Runs CommandLink against simulated products opened through LinkFixture, and checks both the
 * result codes and the requests that reached the firmware, decoded by requests() into code, length
 * and offset. A cable link splits long transfers into 56-byte chunks. A receiver link splits most
 * transfers into 24-byte chunks and sends each chunk only after the previous one succeeded.
 * FaultKnobs on the simulated device inject dropped, delayed, duplicated, stray or foreign-ID
 * replies, write errors, refused status and unplugging, and the tests check that the link fails
 * cleanly and then recovers. Threaded tests cover cancellation, closing, and lighting frames sent
 * alongside commands. TraceCapture collects the traced lines.
 */
#include "core/protocol/command_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <numeric>
#include <thread>
#include <vector>

#include "protocol/link_fixture.h"

namespace zr::protocol {
namespace {

using sim::CommandFirmware;
using sim::FaultKnobs;
using sim::SimProduct;
using testing::LinkFixture;
using testing::Request;
using testing::TraceCapture;
using namespace std::chrono_literals;

// Fills size bytes with seed + 7·i, truncated to 8 bits, so seed 3 gives 3, 10, 17, … and the
// values wrap past 255; written data therefore differ from the zeroed defaults, and a chunk placed
// at the wrong offset shows up as a mismatch.
std::vector<uint8_t> pattern(std::size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<uint8_t>(seed + i * 7);
  }
  return bytes;
}

// Waits (bounded) until the device has seen `count` command requests.
void waitForRequests(const sim::SimDevice& device, std::size_t count) {
  // Polls every millisecond for at most 5 s, so a request that never arrives fails the assertion
  // below instead of hanging the test; the assertion only returns from this helper, not from the
  // calling test.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (device.commandRequests().size() < count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_GE(device.commandRequests().size(), count);
}

using CableLink = LinkFixture;
using ReceiverLink = LinkFixture;

TEST_F(CableLink, BeginConfigurationGoesOutByteExactAndStartsConfiguring) {
  attach(SimProduct::Keyboard);
  EXPECT_EQ(link_.beginConfiguration(), kResultOk);
  const auto records = device().commandRequests();
  ASSERT_EQ(records.size(), 1u);
  // The request is always 64 bytes: report ID 0x04 at byte 0, command 0x01 at byte 3, and a
  // checksum of 0x0001 (the sum of bytes 3..63) stored low byte first in bytes 1..2.
  std::vector<uint8_t> expected(64, 0);
  expected[0] = 0x04;
  expected[1] = 0x01;
  expected[3] = 0x01;
  EXPECT_EQ(records[0].bytes, expected);
  // The firmware's configuring flag is set by the begin request and cleared by endConfiguration,
  // which proves both requests were acted on and not only acknowledged.
  EXPECT_TRUE(device().withFirmware([](CommandFirmware& f) { return f.configuring(); }));
  EXPECT_EQ(link_.endConfiguration(), kResultOk);
  EXPECT_FALSE(device().withFirmware([](CommandFirmware& f) { return f.configuring(); }));
}

TEST_F(CableLink, DeviceInformationIsOnePacket) {
  attach(SimProduct::Keyboard);
  std::array<uint8_t, 34> info{};
  ASSERT_EQ(link_.readDeviceInfo(info), kResultOk);
  // On a cable link all 34 bytes fit in one 56-byte chunk, so a single 0x03 read goes out at
  // offset 0.
  EXPECT_EQ(requests(), (std::vector<Request>{{0x03, 34, 0}}));
  const auto expected = device().withFirmware([](CommandFirmware& f) { return f.deviceInfo(); });
  EXPECT_EQ(info, expected);
  EXPECT_EQ(info[5], 126);
}

TEST_F(ReceiverLink, DeviceInformationIsTwoPackets) {
  attach(SimProduct::KeyboardReceiver);
  EXPECT_TRUE(link_.receiverMode());
  // A receiver link carries 24 bytes per packet, so the 34 bytes are read as 24 bytes at offset 0
  // and then 10 bytes at offset 24.
  EXPECT_EQ(link_.chunkSize(), 24);
  std::array<uint8_t, 34> info{};
  ASSERT_EQ(link_.readDeviceInfo(info), kResultOk);
  EXPECT_EQ(requests(), (std::vector<Request>{{0x03, 24, 0}, {0x03, 10, 24}}));
  const auto expected = device().withFirmware([](CommandFirmware& f) { return f.deviceInfo(); });
  EXPECT_EQ(info, expected);
}

TEST_F(CableLink, KeyTableOf378BytesIsSevenPacketsAndReadsBack) {
  attach(SimProduct::Keyboard);
  ASSERT_EQ(link_.setDataLength(378), 1);
  const auto table = pattern(378, 3);
  ASSERT_EQ(link_.writeKeyTable(table, 0), kResultOk);
  std::vector<Request> expected;
  // 378 = 6 × 56 + 42, so the chunks start at offsets 0, 56, …, 336 and the seventh chunk carries
  // the remaining 42 bytes.
  for (uint16_t offset = 0; offset <= 336; offset += 56) {
    expected.push_back({0x09, static_cast<uint8_t>(offset == 336 ? 42 : 56), offset});
  }
  EXPECT_EQ(requests(), expected);
  EXPECT_EQ(device().withFirmware([](CommandFirmware& f) { return f.keyTable(); }), table);

  // Reading answers the factory table (each key's slot), whatever was written.
  const auto factory =
      device().withFirmware([](CommandFirmware& f) { return f.factoryKeyTable(); });
  ASSERT_GE(factory.size(), 378u);
  // The buffer holds 512 bytes, but only dataLength (378) bytes may be filled; byte 378 keeps its
  // zero to show the read stops there.
  std::vector<uint8_t> back(512, 0);
  ASSERT_EQ(link_.readKeyTable(back), kResultOk);
  EXPECT_TRUE(std::equal(back.begin(), back.begin() + 378, factory.begin()));
  EXPECT_EQ(back[378], 0);  // nothing past dataLength is written
}

TEST_F(ReceiverLink, KeyTableGoesIn24ByteChunks) {
  attach(SimProduct::KeyboardReceiver);
  ASSERT_EQ(link_.setDataLength(378), 1);
  ASSERT_EQ(link_.writeKeyTable(pattern(378, 1), 0), kResultOk);
  const auto sent = requests();
  // 378 = 15 × 24 + 18, so the write takes 16 packets, and the last one carries 18 bytes at offset
  // 360.
  ASSERT_EQ(sent.size(), 16u);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].offset, 24 * i);
    EXPECT_EQ(sent[i].length, i == 15 ? 18 : 24);
  }
}

TEST_F(CableLink, DataLengthIsLimitedTo512) {
  attach(SimProduct::Keyboard);
  ASSERT_EQ(link_.setDataLength(378), 1);
  // A rejected length returns 0 and leaves the previous 378 in place; 512 is the largest value
  // accepted and −1 is refused.
  EXPECT_EQ(link_.setDataLength(513), 0);
  EXPECT_EQ(link_.dataLength(), 378);
  EXPECT_EQ(link_.setDataLength(-1), 0);
  EXPECT_EQ(link_.setDataLength(512), 1);
  EXPECT_EQ(link_.dataLength(), 512);
}

TEST_F(CableLink, InvalidArgumentsAreRefusedBeforeSending) {
  attach(SimProduct::Keyboard);
  ASSERT_EQ(link_.setDataLength(378), 1);
  std::vector<uint8_t> big(512, 0);
  std::vector<uint8_t> small(33, 0);
  // Each case breaks a single rule: key-table block 1, a source shorter than dataLength (33 <
  // 378), 57 bytes where one packet holds 56, a 33-byte buffer for 34 bytes of information, 0xFFF0
  // + 32 = 0x10010 running past 16-bit offsets, and indexed data at index 0x5556, which the scale
  // seen below (index 2 sent at offset 6) puts at 0x10002.
  const std::vector<std::pair<const char*, std::function<int32_t()>>> cases = {
      {"key table block 1", [&] { return link_.writeKeyTable(big, 1); }},
      {"key table source too short", [&] { return link_.writeKeyTable(small, 0); }},
      {"indexed data of 57 bytes",
       [&] { return link_.writeIndexedData(std::span(big).first(57), 0); }},
      {"status of 57 bytes", [&] { return link_.readStatus(std::span(big).first(57), 0); }},
      {"device information into 33 bytes", [&] { return link_.readDeviceInfo(small); }},
      {"block past 64 KiB", [&] { return link_.readBlock(std::span(big).first(32), 0xFFF0); }},
      {"indexed data offset past 64 KiB",
       [&] { return link_.writeIndexedData(std::span(big).first(3), 0x5556); }},
  };
  for (const auto& [name, call] : cases) {
    EXPECT_EQ(call(), kResultInvalidArgument) << name;
  }
  // Every refusal happens before any write, so the device saw no request at all.
  EXPECT_TRUE(requests().empty());
}

TEST_F(CableLink, SinglePacketCommandsCarryTheirFields) {
  attach(SimProduct::Keyboard);
  const auto map = pattern(21, 9);
  ASSERT_EQ(link_.writeIndexedData(map, 2), kResultOk);
  std::array<uint8_t, 6> status{};
  ASSERT_EQ(link_.readStatus(status, 0), kResultOk);
  ASSERT_EQ(link_.hostLightingOn(), kResultOk);
  // Index 2 of the indexed data goes out at wire offset 6, the status read carries length 6, and
  // hostLightingOn sends code 0x1C with no length or data.
  EXPECT_EQ(requests(), (std::vector<Request>{{0x0B, 21, 6}, {0x1A, 6, 0}, {0x1C, 0, 0}}));
  device().withFirmware([&](CommandFirmware& f) {
    EXPECT_TRUE(std::equal(map.begin(), map.end(), f.indexedData().begin() + 6));
    EXPECT_TRUE(std::equal(status.begin(), status.end(), f.status().begin()));
    EXPECT_TRUE(f.hostLighting());
  });
  EXPECT_EQ(status[0], 100);  // battery level
}

TEST_F(CableLink, BlocksAreAddressedFromTheirBase) {
  attach(SimProduct::Keyboard);
  const auto block = pattern(26, 40);
  ASSERT_EQ(link_.writeBlock(block, 128), kResultOk);
  std::vector<uint8_t> back(26, 0);
  ASSERT_EQ(link_.readBlock(back, 128), kResultOk);
  EXPECT_EQ(back, block);
  std::array<uint8_t, 1> profile{0xAA};
  ASSERT_EQ(link_.readBlock(profile, 0), kResultOk);
  // The 0xAA already in the buffer is overwritten by the firmware's 0, which proves the 1-byte
  // read at offset 0 filled the buffer.
  EXPECT_EQ(profile[0], 0);
  // Block offsets go onto the wire unchanged: write 0x06 and read 0x05 both use 128 as given.
  EXPECT_EQ(requests(), (std::vector<Request>{{0x06, 26, 128}, {0x05, 26, 128}, {0x05, 1, 0}}));
}

TEST_F(CableLink, SecondaryTableIsAThirdOfTheDataLength) {
  attach(SimProduct::Keyboard);
  ASSERT_EQ(link_.setDataLength(378), 1);
  std::vector<uint8_t> table(126, 0);
  ASSERT_EQ(link_.readSecondaryTable(table), kResultOk);
  // 378 / 3 = 126 = 56 + 56 + 14, so the read goes out as three chunks at offsets 0, 56 and 112.
  EXPECT_EQ(requests(), (std::vector<Request>{{0x1B, 56, 0}, {0x1B, 56, 56}, {0x1B, 14, 112}}));
}

TEST_F(ReceiverLink, FireKeysUse56ByteChunksMacrosTheModeChunk) {
  attach(SimProduct::MouseReceiver);
  // Even through the mouse receiver, fire keys use 56-byte chunks (100 = 56 + 44), while macros
  // use the receiver's 24-byte chunk (30 = 24 + 6).
  ASSERT_EQ(link_.writeFireKeyImage(pattern(100, 2)), kResultOk);
  ASSERT_EQ(link_.writeMacroImage(pattern(30, 5)), kResultOk);
  EXPECT_EQ(requests(),
            (std::vector<Request>{{0x17, 56, 0}, {0x17, 44, 56}, {0x15, 24, 0}, {0x15, 6, 24}}));
}

TEST_F(CableLink, QueryLinkNeedsNoTrafficOnCable) {
  attach(SimProduct::Keyboard);
  // On a cable there is nothing to ask about, so queryLink reports true without sending anything.
  EXPECT_TRUE(link_.queryLink());
  EXPECT_TRUE(requests().empty());
}

TEST_F(ReceiverLink, QueryLinkAndUnreachableDevice) {
  attach(SimProduct::KeyboardReceiver);
  // Through a receiver, each queryLink sends a 0xAA request with zero length and offset, which is
  // why two of them appear in the request list below.
  EXPECT_TRUE(link_.queryLink());
  ASSERT_TRUE(device().setOnline(false));
  EXPECT_FALSE(link_.queryLink());
  std::array<uint8_t, 34> info{};
  EXPECT_EQ(link_.readDeviceInfo(info), kResultUnreachable);
  // The first chunk failed; the second was never sent.
  EXPECT_EQ(requests(), (std::vector<Request>{{0xAA, 0, 0}, {0xAA, 0, 0}, {0x03, 24, 0}}));
  ASSERT_TRUE(device().setOnline(true));
  EXPECT_EQ(link_.readDeviceInfo(info), kResultOk);
}

TEST_F(ReceiverLink, LateCopyOfALinkQueryReplyIsNotTakenForAnUnreachableDevice) {
  attach(SimProduct::MouseReceiver);
  // One late copy of the next reply is injected; the query's reply shares length 0 and offset 0
  // with the begin-configuration request.
  device().updateFaults([](sim::FaultKnobs& f) { f.lateDuplicateReplies = 1; });
  ASSERT_TRUE(link_.queryLink());
  // The query's reply comes again just before the reply to begin configuration, whose length
  // and offset are the query's: the device answers, so it is no word of an unreachable device.
  EXPECT_EQ(link_.beginConfiguration(), kResultOk);
  ASSERT_TRUE(device().setOnline(false));
  EXPECT_EQ(link_.beginConfiguration(), kResultUnreachable);
  // After a real unreachable answer, linkStatus keeps reporting it.
  EXPECT_EQ(link_.linkStatus(), kResultUnreachable);
}

TEST_F(CableLink, ClosedLinkReturnsZeroWithoutTrafficOrTrace) {
  attach(SimProduct::Keyboard);
  // This second link shares the transport but never opens an interface; every call on it must give
  // kResultNoReply.
  CommandLink closed(transport_);
  TraceCapture trace;
  EXPECT_EQ(closed.beginConfiguration(), kResultNoReply);
  std::array<uint8_t, 34> info{};
  EXPECT_EQ(closed.readDeviceInfo(info), kResultNoReply);
  EXPECT_EQ(closed.sendLightingFrame(pattern(30, 0)), kResultNoReply);
  EXPECT_TRUE(trace.lines().empty());
  EXPECT_TRUE(requests().empty());
  EXPECT_FALSE(closed.busy());
}

TEST_F(CableLink, StatusBytesGiveTheirResultCodes) {
  attach(SimProduct::Keyboard);
  // Each status byte is forced into exactly one reply. 0xFF and 0xFE map to their own failure
  // codes, while 0x01 and 0x80 both count as success, so a set high bit alone does not signal
  // failure.
  const std::vector<std::pair<uint8_t, int32_t>> cases = {{0xFF, kResultStatusError},
                                                          {0xFE, kResultStatusRejected},
                                                          {0x01, kResultOk},
                                                          {0x80, kResultOk}};
  for (const auto& [status, expected] : cases) {
    // Copies the loop's status into the lambda, which runs inside updateFaults.
    device().updateFaults([status = status](FaultKnobs& f) {
      f.statusOverrideReplies = 1;
      f.statusOverride = status;
    });
    EXPECT_EQ(link_.beginConfiguration(), expected) << int(status);
  }
}

TEST_F(CableLink, ChunkedTransferStopsAtTheFirstFailure) {
  attach(SimProduct::Keyboard);
  ASSERT_EQ(link_.setDataLength(378), 1);
  // The firmware's table ends after 100 bytes: the second chunk is out of its range.
  device().withFirmware([](CommandFirmware& f) { f.keyTable().resize(100); });
  // With the firmware table cut to 100 bytes, the chunk at offset 56 spans bytes 56..111 and is
  // rejected; the remaining five chunks are never sent.
  EXPECT_EQ(link_.writeKeyTable(pattern(378, 0), 0), kResultStatusRejected);
  EXPECT_EQ(requests(), (std::vector<Request>{{0x09, 56, 0}, {0x09, 56, 56}}));
}

TEST_F(CableLink, FailedWriteIsMinusOne) {
  attach(SimProduct::Keyboard);
  // Only one write fails. Nothing reaches the device, lastIoStatus records Error, and the next
  // call succeeds because the fault is used up.
  device().updateFaults([](FaultKnobs& f) { f.writeErrors = 1; });
  EXPECT_EQ(link_.beginConfiguration(), kResultWriteFailed);
  EXPECT_EQ(link_.lastIoStatus(), hid::IoStatus::Error);
  EXPECT_TRUE(requests().empty());
  EXPECT_EQ(link_.beginConfiguration(), kResultOk);
}

TEST_F(CableLink, MissingReplyTimesOutToZeroAndTheLinkRecovers) {
  attach(SimProduct::Keyboard);
  useShortTimeouts();
  // One reply is dropped; with the 40 ms time-outs the call ends quickly, the link is no longer
  // busy, and the next exchange works.
  device().updateFaults([](FaultKnobs& f) { f.dropReplies = 1; });
  EXPECT_EQ(link_.beginConfiguration(), kResultNoReply);
  EXPECT_EQ(link_.lastIoStatus(), hid::IoStatus::Timeout);
  EXPECT_FALSE(link_.busy());
  EXPECT_EQ(link_.beginConfiguration(), kResultOk);
}

TEST_F(ReceiverLink, ReceiverTimeOutsApplyInReceiverMode) {
  attach(SimProduct::MouseReceiver);
  // The last two values here are the ones a receiver link applies, so one dropped reply costs two
  // 40 ms reads instead of the 5000 ms cable values.
  link_.setTimeouts({5000, 5000, 40, 40});
  device().updateFaults([](FaultKnobs& f) { f.dropReplies = 1; });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(link_.beginConfiguration(), kResultNoReply);
  // Two reads of the short receiver time-out, far below the cable's 5 s.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
}

TEST_F(CableLink, DelayedReplyWithinTheTimeOutIsTaken) {
  attach(SimProduct::Keyboard);
  // A 20 ms delay stays within the default time-out, so the reply is still taken.
  device().updateFaults([](FaultKnobs& f) { f.replyDelay = 20ms; });
  std::array<uint8_t, 34> info{};
  EXPECT_EQ(link_.readDeviceInfo(info), kResultOk);
  EXPECT_EQ(info[5], 126);
}

// A reply counts only under report ID 4, even when its command byte matches.
TEST_F(CableLink, ReplyUnderAnotherReportIdIsNotTaken) {
  attach(SimProduct::Keyboard);
  useShortTimeouts();
  // The only reply comes under another report ID, so it is ignored and the call times out.
  device().updateFaults([](FaultKnobs& f) { f.foreignReportIdReplies = 1; });
  EXPECT_EQ(link_.beginConfiguration(), kResultNoReply);

  // A report-5 copy ahead of the real reply is skipped; the data come from the real one.
  device().updateFaults([](FaultKnobs& f) { f.foreignReportIdStrays = 1; });
  std::array<uint8_t, 34> info{};
  ASSERT_EQ(link_.readDeviceInfo(info), kResultOk);
  EXPECT_EQ(info, device().withFirmware([](CommandFirmware& f) { return f.deviceInfo(); }));
}

TEST_F(CableLink, TwoRepliesToOtherCommandsFail) {
  attach(SimProduct::Keyboard);
  useShortTimeouts();
  // A stray reply followed by a reply to another command makes two wrong replies in a row, which
  // is more than the link accepts before giving up.
  device().updateFaults([](FaultKnobs& f) {
    f.strayRepliesBefore = 1;
    f.foreignCommandReplies = 1;
  });
  EXPECT_EQ(link_.beginConfiguration(), kResultNoReply);
  // One stray reply before the right one is tolerated.
  device().updateFaults([](FaultKnobs& f) { f.strayRepliesBefore = 1; });
  EXPECT_EQ(link_.beginConfiguration(), kResultOk);
}

TEST_F(CableLink, StaleInputIsDrainedBeforeEachRequest) {
  attach(SimProduct::Keyboard);
  useShortTimeouts();
  Packet stale{};
  // Two well-formed report-4 packets carrying command 0x7E sit in the input queue before the
  // request is sent; unless they are drained first, the read would meet them ahead of the real
  // reply.
  buildRequest(stale, 0x7E, 0);
  ASSERT_TRUE(device().commandNode().sendInputReport(stale));
  ASSERT_TRUE(device().commandNode().sendInputReport(stale));
  std::array<uint8_t, 34> info{};
  EXPECT_EQ(link_.readDeviceInfo(info), kResultOk);
}

// A reply copy that arrives after the next request was written (too late for the drain) has
// the right report ID and often the right command, but another chunk's length or offset.
TEST_F(CableLink, ALateCopyOfAnotherChunksReplyIsNeverTakenAsData) {
  attach(SimProduct::Mouse);
  // Set to −1, the fault stays on for the whole test, so every reply is followed by a copy that
  // arrives after the next request was written.
  device().updateFaults([](FaultKnobs& f) { f.lateDuplicateReplies = -1; });
  const auto memory = device().withFirmware([](CommandFirmware& f) { return f.settings(); });
  // The 1-byte active-profile read, then the 56-byte block at 0x80.
  std::array<uint8_t, 1> active{};
  // Both block reads use command 0x05, so a late copy of the 1-byte reply can be told apart from
  // the 56-byte reply only by its length and offset.
  ASSERT_EQ(link_.readBlock(active, 0), kResultOk);
  std::array<uint8_t, 56> block{};
  ASSERT_EQ(link_.readBlock(block, 0x80), kResultOk);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), memory.begin() + 0x80));
  // Chunks of one key-table read differ only in their offsets.
  ASSERT_EQ(link_.setDataLength(48), 1);
  std::vector<uint8_t> table(48, 0);
  ASSERT_EQ(link_.readKeyTable(table), kResultOk);
  device().withFirmware([&](CommandFirmware& f) {
    EXPECT_TRUE(std::equal(table.begin(), table.end(), f.factoryKeyTable().begin()));
  });
}

TEST_F(ReceiverLink, DuplicatedRepliesNeverGiveAnotherChunksData) {
  attach(SimProduct::KeyboardReceiver);
  ASSERT_EQ(link_.setDataLength(378), 1);
  const auto expected =
      device().withFirmware([](CommandFirmware& f) { return f.factoryKeyTable(); });
  // Runs the same five rounds once for immediate duplicates and once for late duplicates,
  // switching each fault off again before the next.
  for (auto knob : {&FaultKnobs::duplicateReplies, &FaultKnobs::lateDuplicateReplies}) {
    device().updateFaults([knob](FaultKnobs& f) { f.*knob = -1; });
    for (int round = 0; round < 5; ++round) {
      std::vector<uint8_t> table(378, 0);
      // Through the receiver, 15 of the 16 chunks share code and length 24, so the offset alone
      // keeps a duplicate from landing in the wrong chunk.
      ASSERT_EQ(link_.readKeyTable(table), kResultOk);
      EXPECT_TRUE(std::equal(table.begin(), table.end(), expected.begin())) << round;
    }
    device().updateFaults([knob](FaultKnobs& f) { f.*knob = 0; });
  }
}

TEST_F(CableLink, UnplugAfterNoPacketsUnplugsAtOnce) {
  attach(SimProduct::Keyboard);
  useShortTimeouts();
  // A count of 0 detaches the device as soon as the knob is set, so the call below fails without
  // any request being recorded.
  device().updateFaults([](FaultKnobs& f) { f.unplugAfterPackets = 0; });
  EXPECT_FALSE(device().attached());
  EXPECT_NE(link_.beginConfiguration(), kResultOk);
  EXPECT_TRUE(requests().empty());
}

TEST_F(CableLink, UnplugPartWayEndsTheTransfer) {
  attach(SimProduct::Keyboard);
  ASSERT_EQ(link_.setDataLength(378), 1);
  // The device detaches after accepting two packets, which ends the key-table read partway
  // through.
  device().updateFaults([](FaultKnobs& f) { f.unplugAfterPackets = 2; });
  std::vector<uint8_t> table(378, 0);
  // The third request either finds the node gone (-1) or is written just before the unplug
  // and never answered (0).
  const int32_t result = link_.readKeyTable(table);
  EXPECT_TRUE(result == kResultWriteFailed || result == kResultNoReply) << result;
  EXPECT_EQ(link_.lastIoStatus(), hid::IoStatus::Disconnected);
  EXPECT_EQ(requests().size(), 2u);
  EXPECT_FALSE(device().attached());
}

TEST_F(CableLink, CancelReleasesAReadWithoutTimeLimit) {
  attach(SimProduct::Keyboard);
  // Timeouts with −1 give the reads no limit, and dropReplies −1 means no reply ever comes, so
  // only a cancel can end the worker's read.
  link_.setTimeouts({1000, -1, 1000, -1});
  device().updateFaults([](FaultKnobs& f) { f.dropReplies = -1; });
  auto pending = std::async(std::launch::async, [&] { return link_.beginConfiguration(); });
  waitForRequests(device(), 1);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  // Calls cancelPending every 5 ms until the worker returns or 5 s pass, so the outcome does not
  // depend on whether the first cancel lands before the read starts.
  while (pending.wait_for(5ms) != std::future_status::ready &&
         std::chrono::steady_clock::now() < deadline) {
    link_.cancelPending();
  }
  ASSERT_EQ(pending.wait_for(0s), std::future_status::ready);
  EXPECT_EQ(pending.get(), kResultNoReply);
  EXPECT_EQ(link_.lastIoStatus(), hid::IoStatus::Cancelled);
  EXPECT_EQ(requests().size(), 1u);
}

TEST_F(CableLink, ClosingReleasesAReadWithoutTimeLimit) {
  attach(SimProduct::Keyboard);
  link_.setTimeouts({1000, -1, 1000, -1});
  device().updateFaults([](FaultKnobs& f) { f.dropReplies = -1; });
  auto pending = std::async(std::launch::async, [&] { return link_.beginConfiguration(); });
  waitForRequests(device(), 1);
  // Closing from this thread must release the worker's unbounded read and leave the link closed,
  // so the next command also gets no reply.
  link_.closeDevices();
  ASSERT_EQ(pending.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(pending.get(), kResultNoReply);
  EXPECT_FALSE(link_.opened());
  EXPECT_EQ(link_.beginConfiguration(), kResultNoReply);
}

TEST_F(CableLink, LightingFrameIsSentQuietlyInChunks) {
  attach(SimProduct::Keyboard);
  const auto frame = pattern(378, 11);
  TraceCapture trace;
  ASSERT_EQ(link_.sendLightingFrame(frame), kResultOk);
  const auto sent = requests();
  // 378 bytes go out as seven 0x12 packets, the last holding 42 bytes at offset 336, and none of
  // them is traced.
  ASSERT_EQ(sent.size(), 7u);
  EXPECT_EQ(sent.back(), (Request{0x12, 42, 336}));
  device().withFirmware([&](CommandFirmware& f) {
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), f.ledFrame().begin()));
  });
  EXPECT_TRUE(trace.lines().empty());
}

TEST_F(CableLink, LightingFrameToleratesInputUnderAnotherReportId) {
  for (SimProduct product : {SimProduct::Keyboard, SimProduct::Mouse}) {
    // Each pass attaches a fresh product and reopens the link on it; one input under another
    // report ID must not make either frame fail.
    attach(product);
    device().updateFaults([](FaultKnobs& f) { f.foreignReportIdStrays = 1; });
    EXPECT_EQ(link_.sendLightingFrame(pattern(30, 3)), kResultOk);
    EXPECT_EQ(link_.sendLightingFrame(pattern(30, 4)), kResultOk);
  }
}

TEST_F(ReceiverLink, LightingFrameIsNotSentThroughTheReceiver) {
  attach(SimProduct::KeyboardReceiver);
  // Through the receiver the frame is accepted with kResultOk but never sent.
  EXPECT_EQ(link_.sendLightingFrame(pattern(100, 0)), kResultOk);
  EXPECT_TRUE(requests().empty());
}

TEST_F(CableLink, LightingFrameIsDroppedWhileACommandIsInProgress) {
  attach(SimProduct::Keyboard);
  // The 300 ms reply delay keeps the command exchange open while the frame is offered.
  device().updateFaults([](FaultKnobs& f) { f.replyDelay = 300ms; });
  auto command = std::async(std::launch::async, [&] { return link_.beginConfiguration(); });
  waitForRequests(device(), 1);
  TraceCapture trace;
  EXPECT_EQ(link_.sendLightingFrame(pattern(100, 0)), kResultOk);
  // Dropped at once: the frame's two chunks never waited for the slow reply.
  EXPECT_EQ(command.wait_for(0s), std::future_status::timeout);
  EXPECT_EQ(command.get(), kResultOk);
  const auto lines = trace.lines();
  // A 100-byte frame is two chunks (56 + 44); the check expects one drop line traced for each, and
  // no 0x12 request ever reaches the device.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "放弃灯光数据"), 2);
  for (const Request& r : requests()) {
    EXPECT_NE(r.code, 0x12);
  }
}

// Commands and lighting frames from two threads: on the wire, no lighting packet ever comes
// between a command request and the reply to it, and every command gets its own reply.
TEST_F(CableLink, LightingNeverFallsBetweenACommandAndItsReply) {
  attach(SimProduct::Keyboard);
  // The lighting thread sends frames in a loop until done is set, while this thread issues status
  // reads.
  std::atomic<bool> done{false};
  std::thread lighting([&] {
    const auto frame = pattern(50, 1);
    while (!done.load()) {
      EXPECT_EQ(link_.sendLightingFrame(frame), kResultOk);
    }
  });
  std::array<uint8_t, 6> status{};
  int ok = 0;
  int commands = 0;
  // At least 200 commands, and on until some lighting packets got through between them.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  auto lightingSent = [&] {
    return device().withFirmware([](CommandFirmware& f) { return f.lightingPackets(); });
  };
  // Runs at least 200 commands, then continues until 20 lighting packets reached the firmware or 5
  // s have passed; the yield every 8 commands gives the lighting thread room.
  while (commands < 200 || (lightingSent() < 20 && std::chrono::steady_clock::now() < deadline)) {
    ok += link_.readStatus(status, 0) == kResultOk ? 1 : 0;
    ++commands;
    if (commands % 8 == 0) {
      std::this_thread::yield();
    }
  }
  done = true;
  lighting.join();
  EXPECT_EQ(ok, commands);

  // Replays the packet log: outstanding holds the code of the request still awaiting a reply, and
  // −1 means no exchange is open. A device-to-host packet with that code closes the exchange, and
  // a 0x12 packet seen while an exchange is open fails the test.
  int outstanding = -1;
  int lightingPackets = 0;
  for (const auto& record : device().packetLog()) {
    // Packets shorter than 4 bytes, or with a report ID other than kReportId, are skipped because
    // byte 3 holds no command code for them.
    if (record.bytes.size() < 4 || record.bytes[0] != kReportId) {
      continue;
    }
    const uint8_t commandCode = record.bytes[3];
    if (record.direction == sim::PacketDirection::HostToDevice) {
      if (commandCode == 0x12) {
        ++lightingPackets;
        EXPECT_EQ(outstanding, -1) << "lighting packet inside an exchange";
      } else {
        outstanding = commandCode;
      }
    } else if (commandCode == outstanding) {
      outstanding = -1;
    }
  }
  EXPECT_EQ(outstanding, -1);
  EXPECT_GT(lightingPackets, 0);
}

TEST_F(CableLink, ExchangeTracesRequestAndReplyInTheirFormat) {
  attach(SimProduct::Keyboard);
  TraceCapture trace;
  ASSERT_EQ(link_.beginConfiguration(), kResultOk);
  const auto lines = trace.lines();
  // Six lines are expected: a request header line, the request's 64 bytes as two lines of 32, a
  // reply header line, and the reply's two lines.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "命令");
  EXPECT_EQ(lines[1],
            "04 01 00 01   00 00 00 00   00 00 00 00   00 00 00 00  00 00 00 00  00 00 00 00  "
            "00 00 00 00  00 00 00 00");
  EXPECT_EQ(lines[2],
            "00 00 00 00   00 00 00 00   00 00 00 00   00 00 00 00  00 00 00 00  00 00 00 00  "
            "00 00 00 00  00 00 00 00");
  EXPECT_EQ(lines[3], "返回");
  // The reply line starts by echoing the request header, 04 01 00 01.
  EXPECT_EQ(lines[4].substr(0, 14), "04 01 00 01   ");
}

TEST_F(CableLink, ShortRequestIsZeroPadded) {
  attach(SimProduct::Keyboard);
  const std::array<uint8_t, 4> request = {0x04, 0x1C, 0x00, 0x1C};
  std::array<uint8_t, 64> reply{};
  // A 4-byte request is padded with zeros to the 64-byte packet before it is written; the reply
  // echoes 0x1C at byte 3.
  EXPECT_EQ(link_.exchange(request, reply), kResultOk);
  EXPECT_EQ(reply[3], 0x1C);
  const auto records = device().commandRequests();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].bytes.size(), 64u);
}

}  // namespace
}  // namespace zr::protocol

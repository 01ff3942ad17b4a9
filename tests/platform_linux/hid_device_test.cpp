/*
 * Tests HidDevice over SocketTransport, a fake transport that lists three hidraw-like nodes with
 * their own descriptors and hands out socket ends, so the test can push reports to a node's open
 * handles and read what a handle wrote. The tests cover enumeration into one path per application
 * collection, and opening by path, including path validation and a permission hint given once.
 * They also cover reads with deadlines, filtering of reports by collection, draining, writes with
 * the set-report fallback, cancel, close and reopen racing a blocked read, unplugging, and
 * unpacking input reports into items. read, write and setOutputReport return 1 on success and 0
 * otherwise, with the reason kept in lastIoStatus.
 */
#include "core/hid/hid_device.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/util/log.h"
#include "hid/descriptors.h"
#include "platform_linux/socket_transport.h"

namespace zr::hid {
namespace {

using platform::testing::SocketTransport;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Deadline for reads that are expected to time out.
constexpr int kShortTimeoutMs = 50;
const std::string kKeyboardNode = "/dev/hidraw3";
// Enumerated paths for this node are this prefix plus &col01 to &col04, one per application
// collection; the prefix on its own names no collection.
const std::string kKeyboardPrefix = "/dev/hidraw3#0003:294B:2004.000A#vid_294b&pid_2004&mi_01";
// The headset path has no &col part, so it names the node's single collection.
const std::string kHeadsetPath = "/dev/hidraw7#0003:0C76:1630.0003#vid_0c76&pid_1630&mi_03";
// The mouse path has no &mi part, matching the -1 interface number this node is given in SetUp.
const std::string kMousePath = "/dev/hidraw9#0005:1234:5678.0004#vid_1234&pid_5678";

// A 64-byte report with ID 4, the report col04 reads, carrying a marker at byte 3 so a test can
// tell which report a read returned.
std::vector<uint8_t> commandReport(uint8_t marker) {
  std::vector<uint8_t> report(64, 0);
  report[0] = 4;
  report[3] = marker;
  return report;
}

class HidDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each node entry gives the device node, the middle part of its paths, vendor id, product id,
    // version, interface number (-1 for none) and the descriptor that is parsed on open.
    transport_.nodes = {
        HidNodeInfo{kKeyboardNode, "0003:294B:2004.000A", 0x294B, 0x2004, 0x0105, 1,
                    testing::keyboardInterface1Descriptor()},
        HidNodeInfo{"/dev/hidraw7", "0003:0C76:1630.0003", 0x0C76, 0x1630, 0x0100, 3,
                    testing::headsetDescriptor()},
        HidNodeInfo{"/dev/hidraw9", "0005:1234:5678.0004", 0x1234, 0x5678, 0, -1,
                    testing::mouseDescriptor()},
    };
  }

  // Reads on another thread and cancels (or closes) until the read has returned.
  template <typename Stop>
  int readReleasedBy(HidDevice& device, Stop stop) {
    auto pending = std::async(std::launch::async, [&] {
      std::array<uint8_t, 64> buffer{};
      // 99 is a sentinel: a read that ends without data must set it back to 0.
      std::size_t transferred = 99;
      const int result = device.read(buffer, transferred, -1);
      EXPECT_EQ(transferred, 0u);
      return result;
    });
    // A stop issued before the read has started waiting might not release it, so the stop repeats
    // every 2 ms until the future is ready.
    while (pending.wait_for(milliseconds(2)) != std::future_status::ready) {
      stop();
    }
    return pending.get();
  }

  SocketTransport transport_;
};

TEST_F(HidDeviceTest, EnumeratesOnePathPerApplicationCollection) {
  HidDevice device(transport_);
  ASSERT_TRUE(device.enumerate());
  std::vector<std::string> paths;
  while (auto path = device.nextPath()) {
    paths.push_back(*path);
  }
  // The keyboard's collections come first, in order, then the headset and the mouse, in the order
  // the transport lists them.
  EXPECT_EQ(paths, (std::vector<std::string>{kKeyboardPrefix + "&col01", kKeyboardPrefix + "&col02",
                                             kKeyboardPrefix + "&col03", kKeyboardPrefix + "&col04",
                                             kHeadsetPath, kMousePath}));
  EXPECT_FALSE(device.nextPath());
  // paths[3] is the &col04 path.
  EXPECT_TRUE(device.isPresent(paths[3]));
  // Differs from a listed path only in the middle part, so it does not match any node.
  EXPECT_FALSE(device.isPresent("/dev/hidraw3#0003:294B:2004.000B#vid_294b&pid_2004&mi_01&col04"));
  // A bare device node with no path parts does not count as present.
  EXPECT_FALSE(device.isPresent("/dev/hidraw3"));

  // A new enumeration starts over; no nodes is an empty list, a failed listing is false.
  transport_.nodes.clear();
  ASSERT_TRUE(device.enumerate());
  EXPECT_FALSE(device.nextPath());
  // The transport's listing now fails, so enumerate returns false and leaves no paths to hand out.
  transport_.failEnumeration = true;
  EXPECT_FALSE(device.enumerate());
  EXPECT_FALSE(device.nextPath());
}

TEST_F(HidDeviceTest, OpenLoadsAttributesCapsAndNumbersFromThePath) {
  HidDevice device(transport_);
  // Opening parses the node's descriptor for the named collection; col04 has 64-byte input and
  // output reports and no feature report.
  ASSERT_TRUE(device.open(kKeyboardPrefix + "&col04", OpenAccess::ReadWrite));
  EXPECT_TRUE(device.isOpen());
  EXPECT_EQ(device.attributes().vendorId, 0x294B);
  EXPECT_EQ(device.attributes().productId, 0x2004);
  EXPECT_EQ(device.attributes().version, 0x0105);
  EXPECT_EQ(device.caps().usagePage, 0xFF1C);
  EXPECT_EQ(device.caps().usage, 0x92);
  EXPECT_EQ(device.caps().inputReportLength, 64);
  EXPECT_EQ(device.caps().outputReportLength, 64);
  EXPECT_EQ(device.caps().featureReportLength, 0);
  EXPECT_EQ(device.inputReport().size(), 64u);
  // Both numbers are taken from the &mi_01 and &col04 parts of the path.
  EXPECT_EQ(device.interfaceNumber(), 1u);
  EXPECT_EQ(device.collectionNumber(), 4u);
  ASSERT_EQ(device.inputData().size(), 1u);  // one value entry: the 63 data bytes
  EXPECT_FALSE(device.inputData()[0].isButton);

  // Opening again replaces the open collection.
  ASSERT_TRUE(device.open(kHeadsetPath, OpenAccess::Read));
  EXPECT_EQ(device.caps().usagePage, 0x0C);
  EXPECT_EQ(device.caps().outputReportLength, 17);
  EXPECT_EQ(device.interfaceNumber(), 3u);
  // A path without &col gives collection number 0.
  EXPECT_EQ(device.collectionNumber(), 0u);
  ASSERT_EQ(device.inputData().size(), 4u);
  EXPECT_EQ(device.inputData()[0].maxUsages, 4u);

  device.close();
  EXPECT_FALSE(device.isOpen());
  std::size_t transferred = 0;
  std::array<uint8_t, 64> buffer{};
  // A closed device reads nothing and returns 0.
  EXPECT_EQ(device.read(buffer, transferred, 0), 0);
}

TEST_F(HidDeviceTest, OpenRefusesPathsThatNameNothingValid) {
  // A no-op sink silences the errors that these refused opens log.
  log::setSink([](log::Level, std::string_view) {});
  struct Case {
    std::string path;
    OpenError error;
  };
  // A missing collection, an unlisted middle part, an unlisted node or no node at all give
  // NotFound; only the over-long path fails as Other.
  const Case cases[] = {
      {kKeyboardPrefix + "&col05", OpenError::NotFound},
      {kKeyboardPrefix, OpenError::NotFound},  // four collections, none named
      {"/dev/hidraw3#0003:294B:2004.000B#vid_294b&pid_2004&mi_01&col04", OpenError::NotFound},
      {"/dev/hidraw4#x#vid_294b&pid_2004&mi_01&col04", OpenError::NotFound},
      {"#vid_294b&pid_2004&mi_01&col04", OpenError::NotFound},
      {kKeyboardPrefix + "&col04#" + std::string(200, 'x'), OpenError::Other},  // > 259 chars
  };
  HidDevice device(transport_);
  for (const auto& c : cases) {
    EXPECT_FALSE(device.open(c.path, OpenAccess::ReadWrite)) << c.path;
    EXPECT_EQ(device.lastOpenError(), c.error) << c.path;
    EXPECT_FALSE(device.isOpen());
  }
  // Exactly 259 characters still opens.
  std::string longest = kKeyboardPrefix + "&col04#";
  // Pads the path to exactly kMaxPathLength; the extra # part after the collection does not stop
  // it from opening.
  longest += std::string(HidDevice::kMaxPathLength - longest.size(), 'y');
  EXPECT_TRUE(device.open(longest, OpenAccess::ReadWrite));
  // Drops the test's sink before the next test runs.
  log::setSink({});
}

TEST_F(HidDeviceTest, PermissionRefusalGivesTheUdevHintOnce) {
  std::vector<std::string> warnings;
  log::setSink([&](log::Level level, std::string_view line) {
    if (level == log::Level::Warning) {
      warnings.emplace_back(line);
    }
  });
  // Every open through the transport now fails with PermissionDenied.
  transport_.refuseWith = OpenError::PermissionDenied;
  // Clears the static once-only flag, so this test sees the hint no matter what earlier tests did.
  HidDevice::resetPermissionHint();
  HidDevice device(transport_);
  EXPECT_FALSE(device.open(kHeadsetPath, OpenAccess::ReadWrite));
  EXPECT_EQ(device.lastOpenError(), OpenError::PermissionDenied);
  // A second refused open, even on another node, must not log the hint again.
  EXPECT_FALSE(device.open(kKeyboardPrefix + "&col04", OpenAccess::ReadWrite));
  log::setSink({});
  ASSERT_EQ(warnings.size(), 1u);
  // The one warning names the rules file under data/udev and the folder it is to be installed in.
  EXPECT_NE(warnings[0].find("data/udev/70-zr-keyboard.rules"), std::string::npos);
  EXPECT_NE(warnings[0].find("/etc/udev/rules.d/"), std::string::npos);
}

TEST_F(HidDeviceTest, ReadTimesOutAndLeavesNothingPending) {
  HidDevice device(transport_);
  ASSERT_TRUE(device.open(kKeyboardPrefix + "&col04", OpenAccess::ReadWrite));
  std::array<uint8_t, 64> buffer{};
  std::size_t transferred = 99;
  const auto start = Clock::now();
  // A timed-out read returns 0, and the reason is left in lastIoStatus.
  EXPECT_EQ(device.read(buffer, transferred, kShortTimeoutMs), 0);
  EXPECT_GE(Clock::now() - start, milliseconds(kShortTimeoutMs));
  EXPECT_EQ(transferred, 0u);
  EXPECT_EQ(device.lastIoStatus(), IoStatus::Timeout);
  // The next report goes to the next read, not to a read left behind.
  transport_.sendToAll(kKeyboardNode, commandReport(0x11));
  EXPECT_EQ(device.read(buffer, transferred, kShortTimeoutMs), 1);
  EXPECT_EQ(transferred, 64u);
  EXPECT_EQ(buffer[3], 0x11);
  EXPECT_EQ(device.lastIoStatus(), IoStatus::Ok);
}

TEST_F(HidDeviceTest, ReadsOnlyItsOwnCollectionsReports) {
  HidDevice command(transport_);
  HidDevice consumer(transport_);
  ASSERT_TRUE(command.open(kKeyboardPrefix + "&col04", OpenAccess::ReadWrite));
  ASSERT_TRUE(consumer.open(kKeyboardPrefix + "&col03", OpenAccess::ReadWrite));
  // Reports 3, 1 and 4 reach both handles in that order; report 1 belongs to neither of the two
  // open collections.
  transport_.sendToAll(kKeyboardNode, {3, 0x01, 0x04});
  transport_.sendToAll(kKeyboardNode, {1, 0, 0});
  transport_.sendToAll(kKeyboardNode, commandReport(0x22));

  std::array<uint8_t, 64> buffer{};
  std::size_t transferred = 0;
  // The col04 handle skips reports 3 and 1 and returns the 64-byte report 4.
  ASSERT_EQ(command.read(buffer, transferred, kShortTimeoutMs), 1);
  EXPECT_EQ(buffer[0], 4);
  EXPECT_EQ(buffer[3], 0x22);
  // Each open handle gets its own copy of every report, so col03 still finds report 3 even though
  // the other handle read past it.
  ASSERT_EQ(consumer.read(buffer, transferred, kShortTimeoutMs), 1);
  EXPECT_EQ(transferred, 3u);
  EXPECT_EQ(buffer[0], 3);
  // Only foreign reports left: the read ends at its deadline.
  EXPECT_EQ(consumer.read(buffer, transferred, kShortTimeoutMs), 0);
  EXPECT_EQ(consumer.lastIoStatus(), IoStatus::Timeout);
  transport_.sendToAll(kKeyboardNode, {2, 1});
  // Report 2 is not col04's either, so this read times out.
  EXPECT_EQ(command.read(buffer, transferred, kShortTimeoutMs), 0);
}

TEST_F(HidDeviceTest, DrainDropsStaleInput) {
  HidDevice device(transport_);
  ASSERT_TRUE(device.open(kKeyboardPrefix + "&col04", OpenAccess::ReadWrite));
  for (uint8_t i = 0; i < 3; ++i) {
    transport_.sendToAll(kKeyboardNode, commandReport(i));
  }
  // All three queued reports are dropped and counted.
  EXPECT_EQ(device.drainInput(), 3);
  std::array<uint8_t, 64> buffer{};
  std::size_t transferred = 0;
  EXPECT_EQ(device.read(buffer, transferred, kShortTimeoutMs), 0);
}

TEST_F(HidDeviceTest, WritesGoOutUnchanged) {
  HidDevice device(transport_);
  ASSERT_TRUE(device.open(kKeyboardPrefix + "&col04", OpenAccess::ReadWrite));
  const auto report = commandReport(0x33);
  std::size_t transferred = 0;
  ASSERT_EQ(device.write(report, transferred, kShortTimeoutMs), 1);
  EXPECT_EQ(transferred, 64u);
  std::vector<uint8_t> got(128);
  // The 128-byte buffer shows that the message is exactly 64 bytes, neither padded nor cut.
  ASSERT_EQ(::recv(transport_.deviceEnd(kKeyboardNode, 0), got.data(), got.size(), 0), 64);
  got.resize(64);
  EXPECT_EQ(got, report);
}

// A channel that cannot send a set-report request (here a socket, on a real node a kernel
// before 5.11) gets the report written instead.
TEST_F(HidDeviceTest, OutputReportFallsBackToAWrite) {
  HidDevice device(transport_);
  ASSERT_TRUE(device.open(kKeyboardPrefix + "&col04", OpenAccess::ReadWrite));
  const auto report = commandReport(0x21);
  std::size_t transferred = 0;
  ASSERT_EQ(device.setOutputReport(report, transferred, kShortTimeoutMs), 1);
  EXPECT_EQ(transferred, 64u);
  std::vector<uint8_t> got(128);
  ASSERT_EQ(::recv(transport_.deviceEnd(kKeyboardNode, 0), got.data(), got.size(), 0), 64);
  got.resize(64);
  EXPECT_EQ(got, report);
  device.close();
  // Once closed, the device returns 0 without writing.
  EXPECT_EQ(device.setOutputReport(report, transferred, kShortTimeoutMs), 0);
}

TEST_F(HidDeviceTest, CancelReleasesAnUnlimitedReadAndLeavesNothingPending) {
  HidDevice device(transport_);
  ASSERT_TRUE(device.open(kKeyboardPrefix + "&col03", OpenAccess::ReadWrite));
  // cancelPending releases the read with status Cancelled and leaves the device open.
  EXPECT_EQ(readReleasedBy(device, [&] { device.cancelPending(); }), 0);
  EXPECT_EQ(device.lastIoStatus(), IoStatus::Cancelled);
  EXPECT_TRUE(device.isOpen());
  std::array<uint8_t, 64> buffer{};
  std::size_t transferred = 0;
  // A later read is not reached by the repeated cancels: it times out, then receives the next
  // report.
  EXPECT_EQ(device.read(buffer, transferred, kShortTimeoutMs), 0);
  EXPECT_EQ(device.lastIoStatus(), IoStatus::Timeout);
  transport_.sendToAll(kKeyboardNode, {3, 0x02, 0x04});
  EXPECT_EQ(device.read(buffer, transferred, kShortTimeoutMs), 1);
  EXPECT_EQ(buffer[1], 0x02);
}

TEST_F(HidDeviceTest, CloseDuringAReadReleasesItAndKeepsTheChannelAliveUntilItReturns) {
  {
    HidDevice device(transport_);
    ASSERT_TRUE(device.open(kKeyboardPrefix + "&col03", OpenAccess::ReadWrite));
    // close from the test thread ends the blocked read with 0.
    EXPECT_EQ(readReleasedBy(device, [&] { device.close(); }), 0);
    EXPECT_FALSE(device.isOpen());

    // Reopening while another thread reads waits for that read to leave.
    ASSERT_TRUE(device.open(kKeyboardPrefix + "&col03", OpenAccess::ReadWrite));
    EXPECT_EQ(
        readReleasedBy(
            device,
            [&] { ASSERT_TRUE(device.open(kKeyboardPrefix + "&col04", OpenAccess::ReadWrite)); }),
        0);
    // The last open wins: the caps are col04's.
    EXPECT_EQ(device.caps().usagePage, 0xFF1C);
  }
  // The transport's lifetimeFaults counter must still be zero after the device is destroyed.
  EXPECT_EQ(transport_.lifetimeFaults->load(), 0);
}

TEST_F(HidDeviceTest, UnpluggedDeviceEndsTheRead) {
  HidDevice device(transport_);
  ASSERT_TRUE(device.open(kKeyboardPrefix + "&col04", OpenAccess::ReadWrite));
  auto pending = std::async(std::launch::async, [&] {
    std::array<uint8_t, 64> buffer{};
    std::size_t transferred = 0;
    return device.read(buffer, transferred, -1);
  });
  // Gives the read time to begin waiting before the node is unplugged.
  std::this_thread::sleep_for(milliseconds(5));
  transport_.unplugAll(kKeyboardNode);
  EXPECT_EQ(pending.get(), 0);
  // Unplugging ends even a read with no deadline, returning 0 with status Disconnected.
  EXPECT_EQ(device.lastIoStatus(), IoStatus::Disconnected);
}

TEST_F(HidDeviceTest, UnpacksConsumerCodesButtonsAndValues) {
  HidDevice consumer(transport_);
  ASSERT_TRUE(consumer.open(kKeyboardPrefix + "&col03", OpenAccess::ReadWrite));
  transport_.sendToAll(kKeyboardNode, {3, 0x01, 0x04});
  std::array<uint8_t, 64> buffer{};
  std::size_t transferred = 0;
  ASSERT_EQ(consumer.read(buffer, transferred, kShortTimeoutMs), 1);
  // Fills inputData from the bytes just read, using the layout parsed for the open collection.
  ASSERT_TRUE(consumer.unpackInputReport(std::span(buffer.data(), transferred)));
  ASSERT_EQ(consumer.inputData().size(), 1u);
  const HidReportItem& sync = consumer.inputData()[0];
  EXPECT_TRUE(sync.isSet);
  EXPECT_EQ(sync.usagePage, 0x0C);
  EXPECT_EQ(sync.maxUsages, 1u);
  EXPECT_EQ(sync.usages, (std::vector<uint16_t>{0x401}));  // the sync code
  EXPECT_EQ(sync.status, kUnpackOk);

  // Mouse without report IDs: read puts a 0 in front, so the layout is the same.
  HidDevice mouse(transport_);
  ASSERT_TRUE(mouse.open(kMousePath, OpenAccess::Read));
  EXPECT_EQ(mouse.caps().inputReportLength, 5);
  // Sent without a report ID: button bits 0b101, X 0xFE, Y 0x05, then 0xFF for the fourth field.
  transport_.sendToAll("/dev/hidraw9", {0b101, 0xFE, 0x05, 0xFF});
  ASSERT_EQ(mouse.read(buffer, transferred, kShortTimeoutMs), 1);
  ASSERT_EQ(transferred, 5u);
  EXPECT_EQ(buffer[0], 0);
  ASSERT_TRUE(mouse.unpackInputReport(std::span(buffer.data(), transferred)));
  const auto& entries = mouse.inputData();
  ASSERT_EQ(entries.size(), 4u);  // buttons, X, Y, the scaled value
  EXPECT_TRUE(entries[0].isButton);
  // Bits 0 and 2 set give button usages 1 and 3.
  EXPECT_EQ(entries[0].usages, (std::vector<uint16_t>{1, 3, 0}));  // 0-terminated
  EXPECT_EQ(entries[1].usage, 0x30);
  EXPECT_EQ(entries[1].value, 0xFEu);
  // Raw 0xFE read as a signed 8-bit value is -2.
  EXPECT_EQ(entries[1].scaledValue, -2);
  EXPECT_EQ(entries[2].scaledValue, 5);
  EXPECT_EQ(entries[3].value, 255u);
  // Raw 255 gives scaledValue 1000 under the descriptor's scaling.
  EXPECT_EQ(entries[3].scaledValue, 1000);
  // A report cut short cannot give its values.
  EXPECT_FALSE(mouse.unpackInputReport(std::vector<uint8_t>{0, 1}));

  // The command channel's 63 bytes are one value array, not one value.
  HidDevice command(transport_);
  ASSERT_TRUE(command.open(kKeyboardPrefix + "&col04", OpenAccess::ReadWrite));
  // With only an array entry to fill, unpackInputReport returns false for col04's report.
  EXPECT_FALSE(command.unpackInputReport(commandReport(1)));
}

}  // namespace
}  // namespace zr::hid

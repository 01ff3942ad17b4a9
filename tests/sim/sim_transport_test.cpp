/*
 * Exercises SimTransport as a HID backend through the same hid::HidDevice class the host code
 * uses. It covers enumeration and collection usages, replies copied to every open handle, sync
 * codes, unplug and replug, shutdown under a blocked read, the packet log and the fault knobs.
 * Devices are added with addDevice, and collection paths come from the sim_paths helpers, so no
 * instance name is hard-coded. The last two tests check parseSimSpec and that extensionText gives
 * hid::DeviceTable a row for each simulated product.
 */
#include "sim/sim_transport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/hid/device_table.h"
#include "core/hid/hid_device.h"
#include "core/protocol/packet.h"
#include "sim/sim_paths.h"
#include "sim/sim_product_list.h"

namespace zr::sim {
namespace {

using namespace std::chrono_literals;
using hid::HidDevice;

// Enumerates once, then drains nextPath until it returns an empty optional. The result therefore
// holds one entry per openable collection, not per interface.
std::vector<std::string> allPaths(SimTransport& transport) {
  HidDevice lister(transport);
  EXPECT_TRUE(lister.enumerate());
  std::vector<std::string> paths;
  while (auto path = lister.nextPath()) {
    paths.push_back(*path);
  }
  return paths;
}

// The reply to this request carries its code 0x01 at byte 3, which RepliesReachEveryOpenHandle
// relies on.
protocol::Packet beginRequest() {
  protocol::Packet packet;
  protocol::buildRequest(packet, 0x01, 0);
  return packet;
}

TEST(SimTransport, EnumerationListsEveryCollectionWithItsUsage) {
  SimTransport transport;
  SimDevice& keyboard = transport.addDevice(SimProduct::Keyboard);
  SimDevice& headset = transport.addDevice(SimProduct::Headset);
  std::vector<hid::HidNodeInfo> nodes;
  ASSERT_TRUE(transport.enumerate(nodes));
  ASSERT_EQ(nodes.size(), 3u);  // keyboard interfaces 0 and 1, headset interface 3
  // nodes[1] is the keyboard's interface 1, which holds the command collection.
  EXPECT_EQ(nodes[1].vendorId, 0x294B);
  EXPECT_EQ(nodes[1].productId, 0x2004);
  EXPECT_EQ(nodes[1].interfaceNumber, 1);
  // Only the prefix is compared because the part after the dot changes with each plug.
  EXPECT_EQ(nodes[1].instanceName.substr(0, 15), "0003:294B:2004.");
  // Three nodes but six paths: one for keyboard interface 0, four collections on interface 1 and
  // one for the headset.
  EXPECT_EQ(allPaths(transport).size(), 1u + 4u + 1u);

  struct Expect {
    std::string path;
    uint16_t usagePage;
    uint16_t usage;
  };
  const std::vector<Expect> expected = {
      {collectionPath(transport, keyboard, 1, 1), 0x0001, 0x0006},
      {collectionPath(transport, keyboard, 1, 3), 0x000C, 0x0001},
      {commandPath(transport, keyboard), 0xFF1C, 0x0092},
      {commandPath(transport, headset), 0x000C, 0x0001},
  };
  for (const Expect& e : expected) {
    ASSERT_FALSE(e.path.empty());
    HidDevice device(transport);
    ASSERT_TRUE(device.open(e.path, hid::OpenAccess::Read)) << e.path;
    EXPECT_EQ(device.caps().usagePage, e.usagePage) << e.path;
    EXPECT_EQ(device.caps().usage, e.usage) << e.path;
  }
  // The keyboard's command collection is the fourth collection of interface 1. The headset's
  // command path carries no collection suffix at all.
  EXPECT_NE(commandPath(transport, keyboard).find("&mi_01&col04"), std::string::npos);
  EXPECT_EQ(commandPath(transport, headset).find("&col"), std::string::npos);
  HidDevice command(transport);
  ASSERT_TRUE(command.open(commandPath(transport, keyboard), hid::OpenAccess::ReadWrite));
  // The command collection uses 64-byte reports in both directions, matching the reply buffers
  // used throughout.
  EXPECT_EQ(command.caps().inputReportLength, 64);
  EXPECT_EQ(command.caps().outputReportLength, 64);
}

TEST(SimTransport, RepliesReachEveryOpenHandle) {
  SimTransport transport;
  SimDevice& keyboard = transport.addDevice(SimProduct::Keyboard);
  const std::string path = commandPath(transport, keyboard);
  HidDevice first(transport);
  HidDevice second(transport);
  ASSERT_TRUE(first.open(path, hid::OpenAccess::ReadWrite));
  ASSERT_TRUE(second.open(path, hid::OpenAccess::ReadWrite));
  std::size_t n = 0;
  const auto request = beginRequest();
  // A single write from one handle; both handles must then see the same reply.
  ASSERT_EQ(first.write(request, n, 1000), 1);
  for (HidDevice* device : {&first, &second}) {
    std::array<uint8_t, 64> reply{};
    ASSERT_EQ(device->read(reply, n, 1000), 1);
    EXPECT_EQ(n, 64u);
    EXPECT_EQ(reply[3], 0x01);
  }
  EXPECT_EQ(keyboard.commandNode().openHandleCount(), 2u);
}

TEST(SimTransport, SyncCodesArriveOnTheConsumerCollectionOnly) {
  SimTransport transport;
  SimDevice& keyboard = transport.addDevice(SimProduct::Keyboard);
  HidDevice auxiliary(transport);
  HidDevice command(transport);
  ASSERT_TRUE(auxiliary.open(auxiliaryPath(transport, keyboard), hid::OpenAccess::Read));
  ASSERT_TRUE(command.open(commandPath(transport, keyboard), hid::OpenAccess::ReadWrite));
  // Returns true while the device is plugged; after unplug the same call returns false.
  ASSERT_TRUE(keyboard.emitSyncCode(0x0401));
  std::array<uint8_t, 64> report{};
  std::size_t n = 0;
  // A three-byte report whose first byte is 3.
  ASSERT_EQ(auxiliary.read(report, n, 1000), 1);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(report[0], 3);
  // Only the n bytes actually read are unpacked, so the tail of the buffer cannot add stray
  // usages.
  ASSERT_TRUE(auxiliary.unpackInputReport(std::span(report).first(n)));
  ASSERT_FALSE(auxiliary.inputData().empty());
  EXPECT_EQ(auxiliary.inputData()[0].usages.at(0), 0x0401);
  // The command collection's handle got the copy too and skips it.
  EXPECT_EQ(command.read(report, n, 30), 0);
  EXPECT_EQ(command.lastIoStatus(), hid::IoStatus::Timeout);
}

TEST(SimTransport, UnplugAndReplugChangeTheInstance) {
  SimTransport transport;
  SimDevice& keyboard = transport.addDevice(SimProduct::Keyboard);
  const std::string oldPath = commandPath(transport, keyboard);
  SimNode& node = keyboard.commandNode();
  const std::string oldInstance = node.instanceName();
  EXPECT_TRUE(transport.isPresent(node.nodePath(), oldInstance));

  HidDevice device(transport);
  ASSERT_TRUE(device.open(oldPath, hid::OpenAccess::ReadWrite));
  // A timeout of -1 waits with no limit, so only the unplug can end this read.
  auto pending = std::async(std::launch::async, [&] {
    std::array<uint8_t, 64> report{};
    std::size_t n = 0;
    return device.read(report, n, -1);
  });
  keyboard.unplug();
  // Five seconds bounds the test if unplug fails to wake the blocked read.
  ASSERT_EQ(pending.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(pending.get(), 0);
  EXPECT_EQ(device.lastIoStatus(), hid::IoStatus::Disconnected);
  EXPECT_FALSE(transport.isPresent(node.nodePath(), oldInstance));
  EXPECT_TRUE(allPaths(transport).empty());
  EXPECT_FALSE(keyboard.emitSyncCode(0x0401));

  keyboard.plug();
  // Replugging gives a new instance name, so paths built before the unplug no longer resolve.
  EXPECT_NE(node.instanceName(), oldInstance);
  EXPECT_FALSE(transport.isPresent(node.nodePath(), oldInstance));
  EXPECT_TRUE(transport.isPresent(node.nodePath(), node.instanceName()));
  HidDevice again(transport);
  EXPECT_FALSE(again.open(oldPath, hid::OpenAccess::ReadWrite));  // the old path is stale
  EXPECT_TRUE(again.open(commandPath(transport, keyboard), hid::OpenAccess::ReadWrite));
}

TEST(SimTransport, StopsCleanlyWithAReadPending) {
  // Kept on the heap so the transport can be destroyed while the other thread is still blocked in
  // read.
  auto transport = std::make_unique<SimTransport>();
  SimDevice& keyboard = transport->addDevice(SimProduct::Keyboard);
  HidDevice device(*transport);
  ASSERT_TRUE(device.open(commandPath(*transport, keyboard), hid::OpenAccess::ReadWrite));
  auto pending = std::async(std::launch::async, [&] {
    std::array<uint8_t, 64> report{};
    std::size_t n = 0;
    return device.read(report, n, -1);
  });
  // Destroying the transport must wake the pending read with 0 instead of leaving it blocked.
  transport.reset();
  ASSERT_EQ(pending.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(pending.get(), 0);
}

TEST(SimTransport, PacketLogKeepsBothDirectionsInOrder) {
  SimTransport transport;
  SimDevice& keyboard = transport.addDevice(SimProduct::Keyboard);
  // One extra copy of each reply, and a 20ms delay before replying.
  keyboard.updateFaults([](FaultKnobs& f) {
    f.duplicateReplies = 1;
    f.replyDelay = 20ms;
  });
  HidDevice device(transport);
  ASSERT_TRUE(device.open(commandPath(transport, keyboard), hid::OpenAccess::ReadWrite));
  std::size_t n = 0;
  ASSERT_EQ(device.write(beginRequest(), n, 1000), 1);
  std::array<uint8_t, 64> reply{};
  ASSERT_EQ(device.read(reply, n, 1000), 1);
  ASSERT_EQ(device.read(reply, n, 1000), 1);  // the duplicate
  const auto log = keyboard.packetLog();
  // Three entries: the request, the reply and its duplicate.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].direction, PacketDirection::HostToDevice);
  EXPECT_EQ(log[1].direction, PacketDirection::DeviceToHost);
  // The 20ms delay shows up between the request and the first reply.
  EXPECT_GE(log[1].time - log[0].time, 20ms);
  EXPECT_LE(log[1].time, log[2].time);

  // Lowering the limit trims entries already logged, not only future ones.
  keyboard.commandNode().setPacketLogLimit(1);
  EXPECT_EQ(keyboard.packetLog().size(), 1u);
}

TEST(SimTransport, RefusedOpenAndWriteErrors) {
  SimTransport transport;
  SimDevice& keyboard = transport.addDevice(SimProduct::Keyboard);
  const std::string path = commandPath(transport, keyboard);
  // While refuseOpen holds an error, open fails with that exact error.
  keyboard.updateFaults([](FaultKnobs& f) { f.refuseOpen = hid::OpenError::PermissionDenied; });
  HidDevice device(transport);
  EXPECT_FALSE(device.open(path, hid::OpenAccess::ReadWrite));
  EXPECT_EQ(device.lastOpenError(), hid::OpenError::PermissionDenied);
  keyboard.updateFaults([](FaultKnobs& f) {
    f.refuseOpen.reset();
    // writeErrors counts down: one failed write, then writes succeed and the knob reads 0.
    f.writeErrors = 1;
  });
  ASSERT_TRUE(device.open(path, hid::OpenAccess::ReadWrite));
  std::size_t n = 0;
  EXPECT_EQ(device.write(beginRequest(), n, 1000), 0);
  EXPECT_EQ(device.write(beginRequest(), n, 1000), 1);
  EXPECT_EQ(keyboard.commandNode().faults().writeErrors, 0);
}

TEST(SimTransport, CleanPacketsHoldTheKnobsBackUntilTheirCountIsUsed) {
  SimTransport transport;
  SimDevice& keyboard = transport.addDevice(SimProduct::Keyboard);
  keyboard.updateFaults([](FaultKnobs& f) {
    // The first two packets go through untouched. The -1 knobs take effect from the third.
    f.cleanPackets = 2;
    f.writeErrors = -1;
    f.dropReplies = -1;
  });
  HidDevice device(transport);
  ASSERT_TRUE(device.open(commandPath(transport, keyboard), hid::OpenAccess::ReadWrite));
  std::size_t n = 0;
  std::array<uint8_t, 64> reply{};
  // Each clean packet is a full write and read; a dropped reply would fail the read.
  for (int clean = 0; clean < 2; ++clean) {
    ASSERT_EQ(device.write(beginRequest(), n, 1000), 1);
    ASSERT_EQ(device.read(reply, n, 1000), 1) << "clean packet " << clean;
  }
  EXPECT_EQ(device.write(beginRequest(), n, 1000), 0);  // the knobs act from the third packet
  // The clean-packet count is used up, one per request.
  EXPECT_EQ(keyboard.commandNode().faults().cleanPackets, 0);
}

TEST(SimSpec, ParsesProductLists) {
  std::string error;
  const auto spec =
      parseSimSpec(" Keyboard ,keyboard@receiver,mouse,mouse@receiver,pad,headset", error);
  ASSERT_TRUE(spec.has_value()) << error;
  EXPECT_EQ(spec->products,
            (std::vector<SimProduct>{SimProduct::Keyboard, SimProduct::KeyboardReceiver,
                                     SimProduct::Mouse, SimProduct::MouseReceiver, SimProduct::Pad,
                                     SimProduct::Headset}));
  // Repeating a product gives two devices, not an error.
  EXPECT_EQ(parseSimSpec("keyboard,keyboard", error)->products.size(), 2u);
  // Rejected: an empty list, a trailing comma, an empty item, an unknown name and an unknown
  // connection suffix. Each one also sets the error text.
  for (const char* bad : {"", "keyboard,", "keyboard,,mouse", "trackball", "mouse@cable"}) {
    EXPECT_FALSE(parseSimSpec(bad, error).has_value()) << bad;
    EXPECT_FALSE(error.empty());
  }
}

TEST(SimSpec, ExtensionGivesTheTableTheSimulatedIds) {
  std::vector<std::string> messages;
  // The extension text must parse without a single message.
  const auto table = hid::DeviceTable::fromExtensionText(extensionText(), messages);
  EXPECT_TRUE(messages.empty());
  struct Row {
    SimProduct product;
    uint16_t type;
    int row;
  };
  for (const Row& r : {Row{SimProduct::Keyboard, 1, 0}, Row{SimProduct::KeyboardReceiver, 9, 2},
                       Row{SimProduct::Mouse, 2, 4}, Row{SimProduct::MouseReceiver, 6, 6},
                       Row{SimProduct::Pad, 3, 8}, Row{SimProduct::Headset, 7, 10}}) {
    const UsbIds ids = productIds(r.product);
    // Each product's ids, looked up with the row's interface type, must land on the expected table
    // row.
    EXPECT_EQ(table.findInterfaceRow(ids.vendorId, ids.productId, r.type, 0), r.row)
        << productName(r.product);
  }
}

}  // namespace
}  // namespace zr::sim

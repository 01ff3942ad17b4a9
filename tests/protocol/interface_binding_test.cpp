/*
 * Tests how enumerated HID paths are bound to DeviceTable slots. bindSlot places a path in the
 * first free slot matching the given identity, and refuses a path that is already held, an empty
 * path, or a request when no slot is free. SimulatedScan builds its table from the simulated
 * extension text, adds products to the simulated transport, and runs matchAndBind on each
 * enumerated path, collecting the outcome for each. A second scan then shows that paths already
 * bound are reported and not bound again.
 */
#include "core/protocol/interface_binding.h"

#include <gtest/gtest.h>

#include <vector>

#include "sim/sim_paths.h"
#include "sim/sim_product_list.h"
#include "sim/sim_transport.h"

namespace zr::protocol {
namespace {

using hid::DeviceSlot;

TEST(SlotBinding, APathIsNeverBoundToASecondSlot) {
  const hid::DeviceTable table;
  // Two slots with the same identity, as an extension file could produce.
  std::vector<DeviceSlot> slots = {table.interfaceRows()[0], table.interfaceRows()[0]};
  const DeviceSlot& identity = table.interfaceRows()[0];
  EXPECT_EQ(bindSlot(slots, identity, "/dev/hidraw3#x"), 0);
  EXPECT_EQ(bindSlot(slots, identity, "/dev/hidraw3#x"), -1);
  EXPECT_TRUE(slots[1].isFree());
  EXPECT_EQ(findSlotByPath(slots, "/dev/hidraw3#x"), 0);
  EXPECT_EQ(bindSlot(slots, identity, "/dev/hidraw4#y"), 1);
  EXPECT_EQ(bindSlot(slots, identity, "/dev/hidraw5#z"), -1);  // none free
  releaseSlot(slots[0]);
  EXPECT_TRUE(slots[0].isFree());
  EXPECT_EQ(bindSlot(slots, identity, ""), -1);
}

class SimulatedScan : public ::testing::Test {
 protected:
  SimulatedScan() {
    std::vector<std::string> messages;
    // The extension text must parse without producing any messages, and each scan works on the
    // slot list made from that table.
    table_ = hid::DeviceTable::fromExtensionText(sim::extensionText(), messages);
    EXPECT_TRUE(messages.empty());
    slots_ = table_.makeSlotList();
  }
  // Runs the two-stage match over every enumerated path; returns the outcomes by path.
  std::vector<std::pair<std::string, MatchResult>> scan() {
    std::vector<std::pair<std::string, MatchResult>> results;
    // Enumeration walks one HidDevice while matchAndBind opens each path on the other.
    hid::HidDevice lister(transport_);
    hid::HidDevice probe(transport_);
    EXPECT_TRUE(lister.enumerate());
    while (auto path = lister.nextPath()) {
      results.emplace_back(*path, matchAndBind(table_, slots_, probe, *path));
    }
    return results;
  }

  sim::SimTransport transport_;
  hid::DeviceTable table_;
  std::vector<DeviceSlot> slots_;
};

TEST_F(SimulatedScan, KeyboardBindsCommandAndAuxiliarySlotsOnce) {
  auto& keyboard = transport_.addDevice(sim::SimProduct::Keyboard);
  const std::string command = sim::commandPath(transport_, keyboard);
  const std::string auxiliary = sim::auxiliaryPath(transport_, keyboard);
  scan();
  EXPECT_EQ(slots_[0].devicePath, command);
  EXPECT_EQ(slots_[1].devicePath, auxiliary);
  int bound = 0;
  for (const auto& slot : slots_) {
    // Exactly two slots are in use: slot 0 holds the command path and slot 1 the auxiliary path.
    bound += slot.inUse;
  }
  EXPECT_EQ(bound, 2);
  // A second scan finds the paths bound already and binds nothing more.
  for (const auto& [path, result] : scan()) {
    if (path == command || path == auxiliary) {
      EXPECT_EQ(result.outcome, MatchOutcome::AlreadyBound);
    } else {
      EXPECT_EQ(result.outcome, MatchOutcome::NotSupported) << path;
    }
  }
}

TEST_F(SimulatedScan, SecondIdenticalKeyboardFindsNoFreeSlot) {
  transport_.addDevice(sim::SimProduct::Keyboard);
  auto& second = transport_.addDevice(sim::SimProduct::Keyboard);
  const std::string secondCommand = sim::commandPath(transport_, second);
  for (const auto& [path, result] : scan()) {
    if (path == secondCommand) {
      // Both keyboards match the same rows, so the second keyboard's command path finds them
      // taken, and slot 0 keeps the first keyboard.
      EXPECT_EQ(result.outcome, MatchOutcome::NoFreeSlot);
    }
  }
  EXPECT_NE(slots_[0].devicePath, secondCommand);
}

TEST_F(SimulatedScan, ExtensionProductsAndHeadsetBindToTheirRows) {
  transport_.addDevice(sim::SimProduct::MouseReceiver);
  transport_.addDevice(sim::SimProduct::Pad);
  transport_.addDevice(sim::SimProduct::Headset);
  transport_.addDevice(sim::SimProduct::KeyboardReceiver);
  scan();
  // Rows 2, 3 and 6–10 must be bound, and rows 0, 1, 4 and 5 must stay free.
  for (std::size_t row : {2u, 3u, 6u, 7u, 8u, 9u, 10u}) {
    EXPECT_EQ(slots_[row].inUse, 1) << row;
  }
  for (std::size_t row : {0u, 1u, 4u, 5u}) {
    EXPECT_TRUE(slots_[row].isFree()) << row;
  }
}

TEST_F(SimulatedScan, RefusedOpenIsReported) {
  auto& keyboard = transport_.addDevice(sim::SimProduct::Keyboard);
  keyboard.updateFaults(
      [](sim::FaultKnobs& f) { f.refuseOpen = hid::OpenError::PermissionDenied; });
  const std::string command = sim::commandPath(transport_, keyboard);
  hid::HidDevice probe(transport_);
  // The open is refused with PermissionDenied; the result is OpenFailed, the probe keeps the
  // error, and slot 0 is not taken.
  const MatchResult result = matchAndBind(table_, slots_, probe, command);
  EXPECT_EQ(result.outcome, MatchOutcome::OpenFailed);
  EXPECT_EQ(probe.lastOpenError(), hid::OpenError::PermissionDenied);
  EXPECT_TRUE(slots_[0].isFree());
}

}  // namespace
}  // namespace zr::protocol

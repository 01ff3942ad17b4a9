// The device manager over the simulator through the real HID layer: hot-plug, the second
// identical product, cable/receiver switching, an unreachable receiver device, sync codes,
// auxiliary reopening and device faults.

#include "core/devices/device_manager.h"

#include <gtest/gtest.h>

#include "devices_core/device_fixture.h"
#include "sim/sim_paths.h"

namespace zr::devices::testing {
namespace {

// Slot (interface row) indices of the built-in table.
constexpr int kKeyboardCommand = 0;
// The same slot number, 1, is used for the keyboard's auxiliary interface in arrival_monitor_test,
// so the two files must agree on the table's row order.
constexpr int kKeyboardAux = 1;
constexpr int kKeyboardReceiverCommand = 2;
constexpr int kKeyboardReceiverAux = 3;
constexpr int kMouseCommand = 4;
constexpr int kMouseAux = 5;
constexpr int kMouseReceiverCommand = 6;
constexpr int kMouseReceiverAux = 7;
constexpr int kPadCommand = 8;

// Slot events carry an empty kind because RecordingObserver records only the slot index and the
// slot's deviceType for them; the tests pass 1 for the cabled keyboard, 2 for the cabled mouse, 6
// for the mouse receiver and 9 for the keyboard receiver.
Event arrived(int slot, int type) {
  return {"arrived", slot, type, ""};
}
// Mirrors arrived(); a pair of these compares equal to what RecordingObserver records on
// onDeviceRemoved.
Event removed(int slot, int type) {
  return {"removed", slot, type, ""};
}

// Command requests (code, length) that reached a simulated product.
std::vector<std::pair<int, int>> requestsOf(const sim::SimDevice& device) {
  // Byte 3 of each logged request is taken as the code and byte 4 as the length, so a 60-byte read
  // over the cable shows as {0x05, 56}, {0x05, 4}.
  std::vector<std::pair<int, int>> out;
  for (const auto& r : device.commandRequests()) {
    out.emplace_back(r.bytes[3], r.bytes[4]);
  }
  return out;
}

// Reads a 60-byte block through the model's link on its worker; the chunking shows which
// connection carries it.
int32_t readSixtyBytes(CTarvixUSBDevice& model) {
  // Submitting to the model's worker runs the read in turn with the model's other worker tasks,
  // and get() blocks the test until the result is back.
  return model.worker()
      .submit([&model] {
        // Sixty bytes is chosen because it splits differently per connection: 56 + 4 on the cable,
        // 24 + 24 + 12 through a receiver.
        std::array<uint8_t, 60> block{};
        return model.commandLink().readBlock(block, 0);
      })
      .get();
}

using ManagerTest = ManagerFixture;

TEST_F(ManagerTest, KeyboardHotPlugReportsCommandThenAuxiliaryAndBothRemovals) {
  startAndWaitFirstScan();
  EXPECT_EQ(observer_.eventsOf("created").size(), 2U);  // mouse and keyboard pages
  ProbeModel& keyboard = model(DeviceKind::Keyboard);

  // No scanOnce here: the manager's own scan loop, every 10 ms in the fixture, finds the new
  // keyboard.
  sim::SimDevice& device = transport_.addDevice(sim::SimProduct::Keyboard);
  // Waiting for the auxiliary arrival, the later of the two, guarantees both arrivals are recorded
  // before the order is checked.
  ASSERT_TRUE(observer_.waitFor(arrived(kKeyboardAux, 1)));
  EXPECT_EQ(arrivalsAndRemovals(),
            (std::vector<Event>{arrived(kKeyboardCommand, 1), arrived(kKeyboardAux, 1)}));
  ASSERT_TRUE(observer_.waitFor({"entry", kKeyboardPage, 1, "keyboard"}));
  // The start-up duty runs on the worker after the short start-up delay, so the attach count is
  // polled rather than checked at once.
  ASSERT_TRUE(eventually([&] { return keyboard.attaches.load() == 1; }));
  EXPECT_TRUE(keyboard.commandLink().opened());
  EXPECT_FALSE(keyboard.commandLink().receiverMode());
  EXPECT_EQ(keyboard.commandLink().chunkSize(), protocol::kCableChunkSize);
  EXPECT_TRUE(keyboard.auxiliaryListening(1));
  EXPECT_EQ(manager_->slots()[kKeyboardCommand].devicePath, sim::commandPath(transport_, device));

  // The arrival is reported before the entry is shown and before the start-up reports.
  const auto all = observer_.events();
  // Iterators into the same recorded vector compare by position, so arrival < entry means the
  // arrival was recorded first.
  const auto arrival = std::find(all.begin(), all.end(), arrived(kKeyboardCommand, 1));
  const auto entry =
      std::find(all.begin(), all.end(), Event{"entry", kKeyboardPage, 1, "keyboard"});
  EXPECT_LT(arrival, entry);

  // Clearing lets the next comparison see only the removal events.
  observer_.clear();
  device.unplug();
  ASSERT_TRUE(observer_.waitFor(removed(kKeyboardAux, 1)));
  EXPECT_EQ(arrivalsAndRemovals(),
            (std::vector<Event>{removed(kKeyboardCommand, 1), removed(kKeyboardAux, 1)}));
  ASSERT_TRUE(observer_.waitFor({"entry", kKeyboardPage, 0, "keyboard"}));
  EXPECT_FALSE(keyboard.commandLink().opened());
  // The auxiliary interface closes asynchronously after the removal, hence the polling.
  ASSERT_TRUE(eventually([&] { return !keyboard.auxiliaryOpen(1); }));
  EXPECT_FALSE(keyboard.auxiliaryListening(1));
  // The freed command slot is what lets a later device of the same kind be bound.
  EXPECT_TRUE(manager_->slots()[kKeyboardCommand].isFree());
}

TEST_F(ManagerTest, ASecondIdenticalKeyboardIsNeverBoundUntilTheFirstLeaves) {
  startAndWaitFirstScan();
  sim::SimDevice& first = transport_.addDevice(sim::SimProduct::Keyboard);
  ASSERT_TRUE(observer_.waitFor(arrived(kKeyboardAux, 1)));
  sim::SimDevice& second = transport_.addDevice(sim::SimProduct::Keyboard);
  manager_->scanOnce();  // a complete scan that saw the second keyboard
  manager_->scanOnce();
  // Still only the first keyboard's two arrivals: the slots are held, so the second keyboard is
  // seen but not bound.
  EXPECT_EQ(arrivalsAndRemovals().size(), 2U);
  EXPECT_EQ(manager_->slots()[kKeyboardCommand].devicePath, sim::commandPath(transport_, first));

  first.unplug();
  // n = 2 waits for the second auxiliary arrival, which here is the second keyboard taking the
  // slots the first one freed.
  ASSERT_TRUE(observer_.waitFor(arrived(kKeyboardAux, 1), 2));
  EXPECT_EQ(manager_->slots()[kKeyboardCommand].devicePath, sim::commandPath(transport_, second));
}

TEST_F(ManagerTest, AFastReplugIsARemovalAndAnArrival) {
  startAndWaitFirstScan();
  sim::SimDevice& device = transport_.addDevice(sim::SimProduct::Keyboard);
  ASSERT_TRUE(observer_.waitFor(arrived(kKeyboardAux, 1)));
  ProbeModel& keyboard = model(DeviceKind::Keyboard);
  ASSERT_TRUE(eventually([&] { return keyboard.attaches.load() == 1; }));
  // A replug must be reported as a full removal followed by a full arrival, not swallowed as no
  // change.
  device.replug();
  ASSERT_TRUE(observer_.waitFor(arrived(kKeyboardAux, 1), 2));
  EXPECT_EQ(arrivalsAndRemovals(),
            (std::vector<Event>{arrived(kKeyboardCommand, 1), arrived(kKeyboardAux, 1),
                                removed(kKeyboardCommand, 1), removed(kKeyboardAux, 1),
                                arrived(kKeyboardCommand, 1), arrived(kKeyboardAux, 1)}));
  // The same model object is reused, so its start-up runs a second time and the count reaches 2.
  ASSERT_TRUE(eventually([&] { return keyboard.attaches.load() == 2; }));
  EXPECT_TRUE(keyboard.auxiliaryListening(1));
}

TEST_F(ManagerTest, MouseSwitchesBetweenReceiverAndCableBothWays) {
  startAndWaitFirstScan();
  ProbeModel& mouse = model(DeviceKind::Mouse);
  sim::SimDevice& receiver = transport_.addDevice(sim::SimProduct::MouseReceiver);
  // Waiting for slot 7 with type 6 means both receiver interfaces have arrived.
  ASSERT_TRUE(observer_.waitFor(arrived(kMouseReceiverAux, 6)));
  // Through the receiver the entry appears once the mouse behind it answers.
  ASSERT_TRUE(observer_.waitFor({"link", kMousePage, 1, "mouse"}));
  ASSERT_TRUE(observer_.waitFor({"entry", kMousePage, 1, "mouse"}));
  ASSERT_TRUE(eventually([&] { return mouse.attaches.load() == 1; }));
  EXPECT_TRUE(mouse.commandLink().receiverMode());
  EXPECT_EQ(mouse.commandLink().chunkSize(), protocol::kReceiverChunkSize);
  EXPECT_TRUE(mouse.auxiliaryListening(6));

  // With the receiver still present, a cabled mouse takes over the command link; a second start-up
  // runs on the cable.
  sim::SimDevice& cable = transport_.addDevice(sim::SimProduct::Mouse);
  ASSERT_TRUE(observer_.waitFor(arrived(kMouseAux, 2)));
  ASSERT_TRUE(eventually([&] { return mouse.attaches.load() == 2; }));
  EXPECT_FALSE(mouse.commandLink().receiverMode());
  EXPECT_EQ(mouse.commandLink().chunkSize(), protocol::kCableChunkSize);
  // At least two link-up events: one from the receiver, one or more after the switch, since the
  // link check may report again.
  EXPECT_GE(observer_.count({"link", kMousePage, 1, "mouse"}), 2U);
  EXPECT_TRUE(mouse.auxiliaryListening(2));
  // The receiver's auxiliary interface keeps listening while commands go over the cable.
  EXPECT_TRUE(mouse.auxiliaryListening(6));

  // Clearing both logs first leaves only the requests of the 60-byte read below.
  cable.clearPacketLog();
  receiver.clearPacketLog();
  ASSERT_EQ(readSixtyBytes(mouse), protocol::kResultOk);
  EXPECT_EQ(requestsOf(cable), (std::vector<std::pair<int, int>>{{0x05, 56}, {0x05, 4}}));
  EXPECT_TRUE(requestsOf(receiver).empty());

  // Unplugging the cable hands the mouse back to the receiver, which is asked whether the
  // mouse answers before its power status is read.
  receiver.clearPacketLog();
  cable.unplug();
  ASSERT_TRUE(observer_.waitFor(removed(kMouseAux, 2)));
  ASSERT_TRUE(eventually([&] { return mouse.commandLink().receiverMode(); }));
  EXPECT_TRUE(mouse.commandLink().opened());
  EXPECT_EQ(mouse.commandLink().chunkSize(), protocol::kReceiverChunkSize);
  ASSERT_TRUE(eventually([&] { return !mouse.auxiliaryListening(2); }));
  // The armed link-check timer shows the receiver-mode duties are set up again after the switch
  // back.
  ASSERT_TRUE(eventually([&] { return mouse.worker().isArmed(kLinkCheckTimer); }));
  const auto afterSwitch = requestsOf(receiver);
  // Only order is checked: some 0x1A request must follow the first 0xAA request.
  const auto query = std::find_if(afterSwitch.begin(), afterSwitch.end(),
                                  [](const auto& r) { return r.first == 0xAA; });
  ASSERT_NE(query, afterSwitch.end());
  EXPECT_NE(std::find_if(query, afterSwitch.end(), [](const auto& r) { return r.first == 0x1A; }),
            afterSwitch.end());
  // Cancelling the link check and waiting idle keeps its requests out of the packet log of the
  // read below.
  mouse.worker().cancel(kLinkCheckTimer);
  ASSERT_TRUE(mouse.worker().waitIdle(kWait));
  receiver.clearPacketLog();
  ASSERT_EQ(readSixtyBytes(mouse), protocol::kResultOk);
  // 24 + 24 + 12 = 60: the receiver's smaller chunks carry the same block.
  EXPECT_EQ(requestsOf(receiver),
            (std::vector<std::pair<int, int>>{{0x05, 24}, {0x05, 24}, {0x05, 12}}));
  EXPECT_TRUE(mouse.entryShown());
}

// Both connections present in the first scan, in either listing order: the mouse ends on the
// cable, and when the receiver is listed first it is switched there from the receiver.
TEST_F(ManagerTest, BothConnectionsAtStartEndOnTheCableInEitherOrder) {
  // Each pass builds its own transport, observer and manager so that the listing order is fixed
  // before the first scan.
  for (const bool receiverFirst : {true, false}) {
    SCOPED_TRACE(receiverFirst ? "receiver listed first" : "cable listed first");
    sim::SimTransport transport;
    if (receiverFirst) {
      transport.addDevice(sim::SimProduct::MouseReceiver);
    }
    transport.addDevice(sim::SimProduct::Mouse);
    if (!receiverFirst) {
      transport.addDevice(sim::SimProduct::MouseReceiver);
    }
    RecordingObserver observer;
    // Default timings: the start-up armed when the receiver opened cannot fire before the
    // cable, handled in the same scan, switches the mouse.
    DeviceManager manager(transport, simTable(), &observer);
    manager.registerModelFactory(DeviceKind::Mouse, [](hid::HidTransport& t, lighting::Clock* c) {
      return std::make_unique<ProbeModel>(t, c);
    });
    manager.start();
    ASSERT_TRUE(manager.waitFirstScan(kWait));
    CTarvixUSBDevice* mouse = manager.modelForKind(DeviceKind::Mouse);
    ASSERT_NE(mouse, nullptr);
    EXPECT_TRUE(mouse->commandLink().opened());
    EXPECT_FALSE(mouse->commandLink().receiverMode());
    // A link-up event appears only when the receiver is handled first, since the mouse then starts
    // on the receiver before the cable takes over.
    EXPECT_EQ(observer.count({"link", kMousePage, 1, "mouse"}), receiverFirst ? 1U : 0U);
    EXPECT_TRUE(mouse->entryShown());
    // Stopping explicitly ends the manager's work at the end of each pass, before the next pass
    // builds a fresh manager.
    manager.stop();
  }
}

TEST_F(ManagerTest, KeyboardStaysOnTheCableWhenTheReceiverArrivesAndSwitchesOnCableLoss) {
  startAndWaitFirstScan();
  ProbeModel& keyboard = model(DeviceKind::Keyboard);
  sim::SimDevice& cable = transport_.addDevice(sim::SimProduct::Keyboard);
  ASSERT_TRUE(eventually([&] { return keyboard.attaches.load() == 1; }));
  sim::SimDevice& receiver = transport_.addDevice(sim::SimProduct::KeyboardReceiver);
  // Slot 3 with type 9 is the receiver's auxiliary interface, so both receiver interfaces have
  // arrived.
  ASSERT_TRUE(observer_.waitFor(arrived(kKeyboardReceiverAux, 9)));
  // One more full scan gives the manager a chance to switch, so the check below shows that it
  // chose not to.
  manager_->scanOnce();
  EXPECT_FALSE(keyboard.commandLink().receiverMode());
  // Even while commands stay on the cable, the receiver's auxiliary interface is opened and
  // listened to.
  EXPECT_TRUE(keyboard.auxiliaryListening(9));

  cable.unplug();
  ASSERT_TRUE(observer_.waitFor(removed(kKeyboardAux, 1)));
  ASSERT_TRUE(eventually([&] { return keyboard.commandLink().receiverMode(); }));
  EXPECT_EQ(keyboard.commandLink().chunkSize(), protocol::kReceiverChunkSize);
  ASSERT_TRUE(eventually([&] { return keyboard.worker().isArmed(kLinkCheckTimer); }));
  receiver.clearPacketLog();
  ASSERT_EQ(readSixtyBytes(keyboard), protocol::kResultOk);
  // Three requests, the receiver chunking 24 + 24 + 12, prove the read went through the receiver.
  EXPECT_EQ(requestsOf(receiver).size(), 3U);

  // Plugging the cable back in switches the keyboard back to the cable and runs its start-up
  // again.
  cable.plug();
  ASSERT_TRUE(observer_.waitFor(arrived(kKeyboardAux, 1), 2));
  ASSERT_TRUE(eventually([&] { return !keyboard.commandLink().receiverMode(); }));
  ASSERT_TRUE(eventually([&] { return keyboard.attaches.load() == 2; }));
  EXPECT_EQ(keyboard.commandLink().chunkSize(), protocol::kCableChunkSize);
  EXPECT_TRUE(keyboard.entryShown());
}

TEST_F(ManagerTest, AReceiverWhoseDeviceIsOfflineShowsNoEntryUntilItAnswers) {
  startAndWaitFirstScan();
  ProbeModel& keyboard = model(DeviceKind::Keyboard);
  sim::SimDevice& receiver = transport_.addDevice(sim::SimProduct::KeyboardReceiver);
  // Set offline before the scan finds it, so the receiver's first link check already fails.
  receiver.setOnline(false);
  ASSERT_TRUE(observer_.waitFor(arrived(kKeyboardReceiverAux, 9)));
  // Two or more failures means the periodic link check ran more than once without any start-up.
  ASSERT_TRUE(eventually([&] { return keyboard.linkFailureCount() >= 2; }));
  EXPECT_EQ(keyboard.attaches.load(), 0);
  EXPECT_FALSE(keyboard.entryShown());
  // No entry event at all, neither shown nor hidden, while the device behind the receiver is
  // silent.
  EXPECT_TRUE(observer_.eventsOf("entry").empty());

  receiver.setOnline(true);
  ASSERT_TRUE(observer_.waitFor({"link", kKeyboardPage, 1, "keyboard"}));
  ASSERT_TRUE(observer_.waitFor({"entry", kKeyboardPage, 1, "keyboard"}));
  ASSERT_TRUE(eventually([&] { return keyboard.attaches.load() == 1; }));
  // A successful link check resets the failure count to zero.
  EXPECT_EQ(keyboard.linkFailureCount(), 0);

  receiver.setOnline(false);  // the link check notices
  ASSERT_TRUE(observer_.waitFor({"link", kKeyboardPage, 0, "keyboard"}));
  ASSERT_TRUE(observer_.waitFor({"entry", kKeyboardPage, 0, "keyboard"}));
  receiver.setOnline(true);
  // n = 2: the entry must be shown a second time after the link recovers.
  ASSERT_TRUE(observer_.waitFor({"entry", kKeyboardPage, 1, "keyboard"}, 2));
}

TEST_F(ManagerTest, KeyboardSyncCodesReachTheModel) {
  startAndWaitFirstScan();
  ProbeModel& keyboard = model(DeviceKind::Keyboard);
  sim::SimDevice& device = transport_.addDevice(sim::SimProduct::Keyboard);
  ASSERT_TRUE(eventually([&] { return keyboard.attaches.load() == 1; }));

  // onSyncRequest increments readBacks and, on success, reports the SettingsReadBack refresh
  // checked next.
  ASSERT_TRUE(device.emitSyncCode(kSyncReadBack));
  ASSERT_TRUE(observer_.waitFor({"sync", kKeyboardPage, kSyncReadBack, "keyboard"}));
  ASSERT_TRUE(observer_.waitFor(
      {"refresh", kKeyboardPage, static_cast<int>(RefreshKind::SettingsReadBack), "keyboard"}));
  EXPECT_EQ(keyboard.readBacks.load(), 1);
  EXPECT_EQ(keyboard.profileReloads.load(), 0);

  // A hardware profile change: the active profile is the low nibble, then a page refresh.
  ASSERT_TRUE(device.emitSyncCode(0x1003));
  ASSERT_TRUE(observer_.waitFor(
      {"refresh", kKeyboardPage, static_cast<int>(RefreshKind::Page), "keyboard"}));
  // 0x1003 has a low nibble of 3, which reaches setActiveHardwareProfile.
  EXPECT_EQ(keyboard.hardwareProfile.load(), 3);

  // "Reload profiles" followed at once by the key release: the request survives the release.
  ASSERT_TRUE(device.emitSyncCode(kSyncReloadProfiles));
  ASSERT_TRUE(device.emitSyncCode(0));
  ASSERT_TRUE(observer_.waitFor({"sync", kKeyboardPage, 0, "keyboard"}));
  // The reload request makes a second read-back run, which consumes it through
  // takeProfileReloadRequest and counts profileReloads.
  ASSERT_TRUE(eventually([&] { return keyboard.readBacks.load() == 2; }));
  EXPECT_EQ(keyboard.profileReloads.load(), 1);
  EXPECT_FALSE(keyboard.profileReloadPending());
  // The last sync code seen is the release code 0, sent after the reload code.
  EXPECT_EQ(lastSyncCode(), 0);
}

TEST_F(ManagerTest, MouseAndPadSyncCodes) {
  startAndWaitFirstScan();
  sim::SimDevice& mouseDevice = transport_.addDevice(sim::SimProduct::Mouse);
  sim::SimDevice& padDevice = transport_.addDevice(sim::SimProduct::Pad);
  // The pad model exists only once the pad arrives, and model() records a failure on null, so the
  // && checks modelForKind first.
  ASSERT_TRUE(eventually([&] {
    return manager_->modelForKind(DeviceKind::MousePad) != nullptr &&
           model(DeviceKind::Mouse).attaches.load() == 1 &&
           model(DeviceKind::MousePad).attaches.load() == 1;
  }));
  ProbeModel& mouse = model(DeviceKind::Mouse);
  ProbeModel& pad = model(DeviceKind::MousePad);
  EXPECT_TRUE(pad.auxiliaryListening(3));

  // The read-back code is sent last, and the test relies on the three codes being handled in the
  // order sent, so waiting for its read-back covers the two before it.
  ASSERT_TRUE(mouseDevice.emitSyncCode(kSyncReactive));
  ASSERT_TRUE(mouseDevice.emitSyncCode(0x0501));
  ASSERT_TRUE(mouseDevice.emitSyncCode(kSyncReadBack));
  ASSERT_TRUE(eventually([&] { return mouse.readBacks.load() == 1; }));
  EXPECT_EQ(mouse.reactiveStarts.load(), 0);  // only the receiver side reports key presses
  EXPECT_EQ(mouse.lastDeviceReport.load(), 0x0501);

  ASSERT_TRUE(padDevice.emitSyncCode(kSyncReadBack));
  ASSERT_TRUE(eventually([&] { return pad.readBacks.load() == 1; }));
  // A code the pad does not handle must cause neither a read-back nor a profile reload; the
  // read-back after it gives the test something to wait for.
  ASSERT_TRUE(padDevice.emitSyncCode(1026));  // not a pad code
  ASSERT_TRUE(padDevice.emitSyncCode(kSyncReadBack));
  ASSERT_TRUE(eventually([&] { return pad.readBacks.load() == 2; }));
  EXPECT_EQ(pad.profileReloads.load(), 0);
}

TEST_F(ManagerTest, ReopeningTheAuxiliaryInterfaceLeavesOneListener) {
  startAndWaitFirstScan();
  ProbeModel& keyboard = model(DeviceKind::Keyboard);
  sim::SimDevice& device = transport_.addDevice(sim::SimProduct::Keyboard);
  ASSERT_TRUE(eventually([&] { return keyboard.attaches.load() == 1; }));
  const std::string auxPath = sim::auxiliaryPath(transport_, device);

  // A failed open starts no listener; reopening afterwards starts exactly one.
  EXPECT_FALSE(keyboard.openAuxiliary("/dev/nothing#x#vid_294b&pid_2004&mi_01&col03", 1));
  EXPECT_FALSE(keyboard.auxiliaryListening(1));
  // Two reopens and then an open on the same interface must still leave a single listener.
  EXPECT_TRUE(keyboard.reopenAuxiliary(auxPath, 1));
  EXPECT_TRUE(keyboard.reopenAuxiliary(auxPath, 1));
  EXPECT_TRUE(keyboard.openAuxiliary(auxPath, 1));
  EXPECT_TRUE(keyboard.auxiliaryListening(1));

  // With two listeners each code would be recorded twice; waiting for the later code 0x0779 gives
  // any duplicate of the earlier codes time to appear before the counts.
  ASSERT_TRUE(device.emitSyncCode(0x0777));
  ASSERT_TRUE(device.emitSyncCode(0x0778));
  ASSERT_TRUE(observer_.waitFor({"sync", kKeyboardPage, 0x0778, "keyboard"}));
  ASSERT_TRUE(device.emitSyncCode(0x0779));
  ASSERT_TRUE(observer_.waitFor({"sync", kKeyboardPage, 0x0779, "keyboard"}));
  EXPECT_EQ(observer_.count({"sync", kKeyboardPage, 0x0777, "keyboard"}), 1U);
  EXPECT_EQ(observer_.count({"sync", kKeyboardPage, 0x0778, "keyboard"}), 1U);

  // Closing stops the listener at once, so the check needs no polling.
  keyboard.closeAuxiliary(1);
  EXPECT_FALSE(keyboard.auxiliaryListening(1));
}

TEST_F(ManagerTest, DroppedRepliesReportAFailureAndLeaveTheManagerResponsive) {
  startAndWaitFirstScan();
  ProbeModel& keyboard = model(DeviceKind::Keyboard);
  sim::SimDevice& device = transport_.addDevice(sim::SimProduct::Keyboard);
  // Set before the start-up runs, so the attach read gets kResultNoReply; onAttached still counts
  // the attach, and the entry is shown anyway.
  device.updateFaults([](sim::FaultKnobs& f) { f.dropReplies = -1; });
  ASSERT_TRUE(observer_.waitFor({"failed", kKeyboardPage, protocol::kResultNoReply, "keyboard"}));
  ASSERT_TRUE(eventually([&] { return keyboard.attaches.load() == 1; }));
  EXPECT_TRUE(keyboard.entryShown());

  // Still watching: a removal is seen at once even while the device does not answer.
  keyboard.requestSyncReadBack();
  device.unplug();
  ASSERT_TRUE(observer_.waitFor(removed(kKeyboardAux, 1)));
  EXPECT_FALSE(keyboard.entryShown());
  // The worker still reaches idle, so the pending read-back ends after the removal.
  EXPECT_TRUE(keyboard.worker().waitIdle(kWait));
}

TEST_F(ManagerTest, UnplugInTheMiddleOfTheStartUpIsARemovalAndTheNextPlugWorks) {
  startAndWaitFirstScan();
  ProbeModel& keyboard = model(DeviceKind::Keyboard);
  sim::SimDevice& device = transport_.addDevice(sim::SimProduct::Keyboard);
  // The knob unplugs the simulated device partway through the start-up reads, so the attach fails
  // but is still counted.
  device.updateFaults([](sim::FaultKnobs& f) { f.unplugAfterPackets = 1; });
  ASSERT_TRUE(observer_.waitFor(removed(kKeyboardAux, 1)));
  ASSERT_TRUE(eventually([&] { return keyboard.attaches.load() == 1; }));
  EXPECT_GE(observer_.eventsOf("failed").size(), 1U);
  EXPECT_FALSE(keyboard.commandLink().opened());

  // Replugging the same simulated device must bind it again and run a fresh start-up on the same
  // model.
  device.plug();
  ASSERT_TRUE(observer_.waitFor(arrived(kKeyboardAux, 1), 2));
  ASSERT_TRUE(eventually([&] { return keyboard.attaches.load() == 2; }));
  EXPECT_TRUE(keyboard.commandLink().opened());
  EXPECT_TRUE(keyboard.entryShown());
}

TEST_F(ManagerTest, AStopEndsEverythingPromptlyWithDevicesAttached) {
  // Devices added before start are found by the first scan itself.
  transport_.addDevice(sim::SimProduct::Keyboard);
  transport_.addDevice(sim::SimProduct::MouseReceiver);
  transport_.addDevice(sim::SimProduct::Headset);
  startAndWaitFirstScan();
  ASSERT_TRUE(eventually([&] { return manager_->modelForKind(DeviceKind::Headset) != nullptr; }));
  // Arrivals present at start are reported before the first-scan notice.
  const auto all = observer_.events();
  const auto firstScan = std::find(all.begin(), all.end(), Event{"first-scan", -1, 0, ""});
  ASSERT_NE(firstScan, all.end());
  // Five arrivals: two each from the keyboard and the mouse receiver, one from the headset.
  EXPECT_EQ(
      std::count_if(all.begin(), firstScan, [](const Event& e) { return e.what == "arrived"; }), 5);
  manager_->stop();
  EXPECT_FALSE(manager_->running());
  // Stop also ends the auxiliary listeners: slot 1 for the keyboard, slot 6 for the mouse
  // receiver.
  EXPECT_FALSE(model(DeviceKind::Keyboard).auxiliaryListening(1));
  EXPECT_FALSE(model(DeviceKind::Mouse).auxiliaryListening(6));
}

}  // namespace
}  // namespace zr::devices::testing

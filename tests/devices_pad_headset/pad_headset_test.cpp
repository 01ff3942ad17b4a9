// The mouse pad and headset models against their simulated products: attach, the 21-byte
// lighting block, read-back, power status, sync codes and the headset's LED output reports.

#include <algorithm>
#include <memory>

#include "core/devices/device_manager.h"
#include "core/devices/headset_device.h"
#include "core/devices/mouse_device.h"
#include "core/devices/mousepad_device.h"
#include "core/devices/peripheral_models.h"
#include "devices_mouse/mouse_fixture.h"

namespace zr::devices::testing {
namespace {

// The block the default profiles of both products give: mode 0 (code 0), brightness 4, speed
// 2 (sent as 4 - 2), direction 0, multicolour, colour 0,180,255.
const LightBlock kDefaultWire = {0, 0, 4, 2, 0, 1, 0, 180, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Keeps a copy of the last power status bytes the model reports. The mutex guards status, which
// the model may fill from its worker while the test reads it under the same lock.
struct PowerObserver : DeviceObserver {
  void onPowerStatus(CTarvixUSBDevice&, std::span<const uint8_t> s) override {
    std::lock_guard lock(mutex);
    status.assign(s.begin(), s.end());
  }
  std::mutex mutex;
  std::vector<uint8_t> status;
};

// One test parameter: the simulated product to add, and a string that INSTANTIATE_TEST_SUITE_P
// uses as the test-name suffix.
struct Product {
  sim::SimProduct product;
  const char* folder;
};

// Builds the pad or headset model behind the shared LightBlockDevice interface. It adds the
// simulated product first, because openInterface needs that device's command path, and opens
// interface 1 with 200 ms link time-outs.
class LightBlockTest : public ::testing::TestWithParam<Product> {
 protected:
  void SetUp() override {
    device_ = &transport_.addDevice(GetParam().product);
    if (GetParam().product == sim::SimProduct::Pad) {
      model_ = std::make_unique<CTarvixMousePadDevice>(transport_);
    } else {
      model_ = std::make_unique<CTarvixRI6533Device>(transport_);
    }
    model_->commandLink().setTimeouts(protocol::LinkTimeouts{200, 200, 200, 200});
    ASSERT_TRUE(model_->commandLink().openInterface(sim::commandPath(transport_, *device_), 1));
  }
  // Returns a copy of the simulated firmware's settings memory, taken inside withFirmware.
  std::vector<uint8_t> memory() {
    return device_->withFirmware([](sim::CommandFirmware& f) { return f.settings(); });
  }

  DataHome home_;
  sim::SimTransport transport_;
  sim::SimDevice* device_ = nullptr;
  // Members are destroyed in reverse order of declaration, so model_, declared last, goes first,
  // before observer_, transport_ and home_.
  PowerObserver observer_;  // outlives the model and its worker
  std::unique_ptr<LightBlockDevice> model_;
};

// The pad reads its device with codes 0x01, 0x03, 0x02 when it attaches. A write of the settings
// block is 0x01, then one 0x06 request carrying the 21-byte block at offset 0, then 0x02.
TEST_P(LightBlockTest, AttachAndTheSettingsBlockFromTheProfile) {
  ASSERT_EQ(model_->onAttached(), 1);
  const std::vector<int> attach = commandCodes(*device_);
  if (GetParam().product == sim::SimProduct::Pad) {
    EXPECT_EQ(attach, (std::vector<int>{0x01, 0x03, 0x02}));
  } else {
    EXPECT_TRUE(attach.empty());  // the headset is not read at attach
  }
  // Clears the log so that commandCodes below sees only the write's requests.
  device_->clearPacketLog();
  // Spoil the device's copy so that the write is seen.
  device_->withFirmware(
      [](sim::CommandFirmware& f) { std::fill_n(f.settings().begin(), 21, 0x5A); });
  ASSERT_EQ(model_->writeSettings(0, 0, 1, 0, 0), 1);
  EXPECT_EQ(commandCodes(*device_), (std::vector<int>{0x01, 0x06, 0x02}));
  const auto block = requestsOf(*device_, 0x06).front();
  EXPECT_EQ(block[4], 21);
  EXPECT_EQ(block[5], 0);  // offset 0
  const auto mem = memory();
  // The 0x5A fill makes a match with kDefaultWire prove that the write reached memory.
  EXPECT_TRUE(std::equal(kDefaultWire.begin(), kDefaultWire.end(), mem.begin()));
  // The model keeps the mode number: a second write sends the same code.
  profiles::LightInfoRecord light = model_->lightInfo();
  // Mode 3 goes out as code 3, and speed 0 is sent as 4 - 0 = 4, the same rule that sends speed 2
  // as 2.
  light.mode = 3;
  light.speed = 0;
  const auto w = light.toWords();
  model_->setLightingRecord(w[0], w[1], w[2], w[3]);
  ASSERT_EQ(model_->writeSettings(0, 0, 1, 0, 0), 1);
  // A second write with no new record must still send mode code 3, so the model keeps the mode
  // number rather than falling back to the default.
  ASSERT_EQ(model_->writeSettings(0, 0, 1, 0, 0), 1);
  EXPECT_EQ(memory()[1], 3);
  EXPECT_EQ(memory()[3], 4);
  EXPECT_EQ(model_->lightBlock()[1], 3);
}

// A mode with no wire code goes out as mode 0's code, 0, and the rest of the block is still built.
TEST_P(LightBlockTest, ACustomModeSendsTheCodeOfModeZero) {
  ASSERT_EQ(model_->onAttached(), 1);
  profiles::LightInfoRecord light = model_->lightInfo();
  light.mode = 12;  // no code for it
  const auto w = light.toWords();
  model_->setLightingRecord(w[0], w[1], w[2], w[3]);
  EXPECT_EQ(model_->wireBlock()[1], 0);
}

// m[0] = 2 makes the read take the block at 2 * 64. Byte 3 = 3 reads back as speed 4 - 3 = 1. Byte
// 6 is the first colour byte, so it becomes lightInfo().red = 9. Byte 20 is copied as it is.
TEST_P(LightBlockTest, ReadBackTranslatesAndRangeChecks) {
  ASSERT_EQ(model_->onAttached(), 1);
  device_->withFirmware([](sim::CommandFirmware& f) {
    auto& m = f.settings();
    m[0] = 2;
    const std::size_t b = 2 * 64;
    m[b + 1] = 4;  // code of mode 4
    m[b + 2] = 1;
    m[b + 3] = 3;  // speed 1
    m[b + 4] = 1;
    m[b + 6] = 9;
    m[b + 20] = 0x42;
  });
  ASSERT_EQ(model_->readSettings(), 1);
  LightBlock block = model_->lightBlock();
  EXPECT_EQ(block[0], 2);
  EXPECT_EQ(block[1], 4);
  EXPECT_EQ(block[2], 1);
  EXPECT_EQ(block[3], 1);
  EXPECT_EQ(block[4], 1);
  EXPECT_EQ(block[20], 0x42);
  EXPECT_EQ(model_->lightInfo().red, 9);
  EXPECT_EQ(model_->settingsReadBack().size(), 26U);

  device_->withFirmware([](sim::CommandFirmware& f) {
    // Brightness 8 and speed byte 200 are outside the accepted ranges. Both fields keep their
    // previous value, 1, instead of taking the read bytes.
    f.settings()[2 * 64 + 2] = 8;  // brightness out of range
    f.settings()[2 * 64 + 3] = 200;
  });
  ASSERT_EQ(model_->readSettings(), 1);
  EXPECT_EQ(model_->lightBlock()[2], 1);
  EXPECT_EQ(model_->lightBlock()[3], 1);

  // Failed and closed reads change nothing.
  const LightBlock before = model_->lightBlock();
  // Block index 7 puts the read at 7 * 64, past the end of the simulated memory, so the read
  // fails.
  device_->withFirmware([](sim::CommandFirmware& f) { f.settings()[0] = 7; });  // beyond memory
  EXPECT_NE(model_->readSettings(), 1);
  // With the link closed, both reads and writes fail, and lightBlock() stays what it was before
  // the failed read.
  model_->commandLink().closeDevices();
  EXPECT_NE(model_->readSettings(), 1);
  EXPECT_EQ(model_->lightBlock(), before);
  EXPECT_NE(model_->writeSettings(0, 0, 1, 0, 0), 1);
}

// The observer is set and syncSlow is cut to 1 ms before attach. The sync code arrives through the
// auxiliary interface, so the auxiliary interface must be open before the code is sent.
TEST_P(LightBlockTest, SyncCodeAsksForTheReadBackAndPowerStatusIsReported) {
  PowerObserver& observer = observer_;
  model_->setObserver(&observer);
  DutyTimings timings;
  timings.syncSlow = 1ms;
  model_->setDutyTimings(timings);
  ASSERT_EQ(model_->onAttached(), 1);
  ASSERT_TRUE(
      model_->openAuxiliary(sim::auxiliaryPath(transport_, *device_), model_->deviceType()));
  device_->withFirmware([](sim::CommandFirmware& f) { f.settings()[6] = 55; });
  // Sync code 1025 makes the model read the settings back on its own. The firmware's byte 6 can
  // only reach lightBlock() that way, so the test polls until it does.
  ASSERT_TRUE(device_->emitSyncCode(1025));
  EXPECT_TRUE(eventually([&] { return model_->lightBlock()[6] == 55; }));
  model_->closeAuxiliary(model_->deviceType());

  // The observer already holds the 6 status bytes when readPowerStatus returns, so no polling is
  // needed. Byte 0 differs by product: 0 for the pad, 80 for the headset.
  ASSERT_EQ(model_->readPowerStatus(), 1);
  std::lock_guard lock(observer.mutex);
  ASSERT_EQ(observer.status.size(), 6U);
  EXPECT_EQ(observer.status[3], 0);
  EXPECT_EQ(observer.status[0], GetParam().product == sim::SimProduct::Pad ? 0 : 80);
}

INSTANTIATE_TEST_SUITE_P(Products, LightBlockTest,
                         ::testing::Values(Product{sim::SimProduct::Pad, "MousePad"},
                                           Product{sim::SimProduct::Headset, "HD"}),
                         [](const auto& param) { return std::string(param.param.folder); });

// The pad takes a lighting frame and returns 1, yet sends no command request at all.
TEST(MousePadTest, NothingIsSentAsALightingFrame) {
  DataHome home;
  sim::SimTransport transport;
  sim::SimDevice& pad = transport.addDevice(sim::SimProduct::Pad);
  CTarvixMousePadDevice model(transport);
  ASSERT_TRUE(model.commandLink().openInterface(sim::commandPath(transport, pad), 1));
  model.setLedColour(0, 0xFF0000FFU);
  EXPECT_EQ(model.renderLighting(), 1);
  EXPECT_TRUE(pad.commandRequests().empty());
}

// The first loadProfile creates the profile file. The block edits that file directly, selecting
// custom equaliser 0 with ten bands, and saves it. The second loadProfile must then report those
// bands, and restoreDefaults must keep the custom equaliser names.
TEST(HeadsetTest, RestoreDefaultsKeepsTheCustomEqualisers) {
  DataHome home;
  sim::SimTransport transport;
  CTarvixRI6533Device model(transport);
  ASSERT_EQ(model.loadProfile(), 1);
  {
    profiles::CRi6533Profiledata data;
    data.SetProfilePath(home.kindFolder("HD") / (model.profileName() + ".Json"));
    ASSERT_TRUE(data.LoadProfile(data.GetProfilePath()));
    data.SetCustomEqNames({"mine"});
    data.SetCustomEq(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    profiles::HeadsetAudioSettings audio = data.GetAudioSettings();
    audio.eqType = profiles::kCustomEqType;
    audio.customEqSelectIndex = 0;
    data.SetAudioSettings(audio);
    ASSERT_TRUE(data.SaveProfile().ok);
  }
  ASSERT_EQ(model.loadProfile(), 1);
  EXPECT_EQ(model.equaliserBands(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  ASSERT_EQ(model.restoreDefaults(), 1);
  EXPECT_EQ(model.customEqualiserNames(), (std::vector<std::string>{"mine"}));
}

// Members start in declaration order: transport_, then headset_ from transport_.addDevice, then
// model_ on transport_. Moving a line would use a member before it exists.
class HeadsetFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(model_.commandLink().openInterface(sim::commandPath(transport_, headset_), 1));
  }
  DataHome home_;
  sim::SimTransport transport_;
  sim::SimDevice& headset_ = transport_.addDevice(sim::SimProduct::Headset);
  CTarvixRI6533Device model_{transport_};
};

// Each colour packs red in bits 0-7, green in 8-15, blue in 16-23 and brightness in 24-31.
// Channels scale as (value * brightness) >> 8. For example, LED 12's red is 240 at brightness 128,
// which gives (240 * 128) >> 8 = 120.
TEST_F(HeadsetFrameTest, TwelveReportsCarryTheScaledChannelsToBothBanks) {
  for (int32_t i = 0; i < 13; ++i) {
    // red = 20 i, green = 255, blue = i, brightness 255 except LED 12 at 128.
    const uint32_t brightness = i == 12 ? 128U : 255U;
    model_.setLedColour(i, static_cast<uint32_t>(20 * i) | 255U << 8 |
                               static_cast<uint32_t>(i) << 16 | brightness << 24);
  }
  ASSERT_EQ(model_.renderLighting(), 1);

  std::vector<std::vector<uint8_t>> reports;
  // The reports arrive after renderLighting returns, so the log is collected again on each poll
  // until all twelve are there.
  ASSERT_TRUE(eventually([&] {
    reports.clear();
    for (const auto& record : headset_.packetLog()) {
      if (record.direction == sim::PacketDirection::HostToDevice && record.bytes[0] == 0xFF) {
        reports.push_back(record.bytes);
        // Output reports on the control pipe, never written to an interrupt endpoint.
        EXPECT_EQ(record.path, sim::ReportPath::Control);
      }
    }
    return reports.size() == 12U;
  }));
  // Bank 0x22 and bank 0x44 alternate in pairs. 0xAA/0xAD carry red, 0xAB/0xAE green and 0xAC/0xAF
  // blue. The first report of each pair carries LEDs 0-6 in bytes 4-10, and the second carries
  // LEDs 7-12 from byte 4.
  const std::array<std::pair<int, int>, 12> order = {{{0x22, 0xAA},
                                                      {0x22, 0xAD},
                                                      {0x44, 0xAA},
                                                      {0x44, 0xAD},
                                                      {0x22, 0xAB},
                                                      {0x22, 0xAE},
                                                      {0x44, 0xAB},
                                                      {0x44, 0xAE},
                                                      {0x22, 0xAC},
                                                      {0x22, 0xAF},
                                                      {0x44, 0xAC},
                                                      {0x44, 0xAF}}};
  for (std::size_t r = 0; r < reports.size(); ++r) {
    ASSERT_EQ(reports[r].size(), 17U);
    EXPECT_EQ(reports[r][1], order[r].first) << r;
    EXPECT_EQ(reports[r][2], order[r].second) << r;
    EXPECT_TRUE(
        std::all_of(reports[r].begin() + 11, reports[r].end(), [](uint8_t b) { return b == 0; }));
  }
  // Green 255 at brightness 255 gives 254, limited to 247; byte 10 of an upper report keeps
  // LED 6's value from the report before it.
  EXPECT_EQ(reports[4][4], 247);
  EXPECT_EQ(reports[5][10], 247);
  // LED 6's red is 120, and (120 * 255) >> 8 = 119. Report 1 repeats that value in its byte 10.
  EXPECT_EQ(reports[1][10], (20 * 6 * 255) >> 8);
  const auto channels = headset_.withFirmware(
      [](sim::CommandFirmware& f) { return dynamic_cast<sim::HeadsetFirmware&>(f).ledChannels(); });
  // Both banks must hold the same scaled values for every LED.
  for (std::size_t bank = 0; bank < 2; ++bank) {
    for (std::size_t i = 0; i < 12; ++i) {
      EXPECT_EQ(channels[bank][0][i], (20 * i * 255) >> 8);
      EXPECT_EQ(channels[bank][2][i], (i * 255) >> 8);
    }
    EXPECT_EQ(channels[bank][1][12], (255 * 128) >> 8);
    EXPECT_EQ(channels[bank][0][12], (240 * 128) >> 8);
  }
}

// Each report carries one colour channel of one LED group to one bank: after a whole first
// frame only the reports whose bytes changed go out, and an unchanged frame (a keep-alive)
// sends all twelve again.
TEST_F(HeadsetFrameTest, OnlyChangedReportsFollowAndAnUnchangedFrameGoesWhole) {
  const auto reportsSent = [&] {
    std::vector<std::vector<uint8_t>> reports;
    for (const auto& record : headset_.packetLog()) {
      if (record.direction == sim::PacketDirection::HostToDevice && record.bytes[0] == 0xFF) {
        reports.push_back(record.bytes);
      }
    }
    return reports;
  };
  // Waits until exactly count output reports have been logged.
  const auto settled = [&](std::size_t count) {
    return eventually([&] { return reportsSent().size() == count; });
  };
  for (int32_t i = 0; i < 13; ++i) {
    model_.setLedColour(i, 0x10U | 0x20U << 8 | 0x30U << 16 | 255U << 24);
  }
  ASSERT_EQ(model_.renderLighting(), 1);
  ASSERT_TRUE(settled(12));
  // After the whole first frame, the log is cleared so the next count holds only what the
  // following frame sends.
  headset_.clearPacketLog();

  // LED 9's red: the red reports of LEDs 7-12 in both banks, nothing else.
  model_.setLedColour(9, 0x90U | 0x20U << 8 | 0x30U << 16 | 255U << 24);
  ASSERT_EQ(model_.renderLighting(), 1);
  ASSERT_TRUE(settled(2));
  const auto changed = reportsSent();
  EXPECT_EQ((std::vector<uint8_t>{changed[0][1], changed[0][2], changed[1][1], changed[1][2]}),
            (std::vector<uint8_t>{0x22, 0xAD, 0x44, 0xAD}));
  EXPECT_EQ(changed[0][4 + 2], (0x90 * 255) >> 8);
  EXPECT_EQ(changed[0][4], (0x10 * 255) >> 8);
  const auto channels = headset_.withFirmware(
      [](sim::CommandFirmware& f) { return dynamic_cast<sim::HeadsetFirmware&>(f).ledChannels(); });
  EXPECT_EQ(channels[1][0][9], (0x90 * 255) >> 8);
  EXPECT_EQ(channels[1][0][8], (0x10 * 255) >> 8);
  headset_.clearPacketLog();

  ASSERT_EQ(model_.renderLighting(), 1);  // nothing changed: a keep-alive
  ASSERT_TRUE(settled(12));
}

// With host lighting off, a render succeeds but sends nothing. On a closed link the render fails.
// Neither case leaves any packet in the log.
TEST_F(HeadsetFrameTest, NoReportsWithoutLightingControlOrOnAClosedLink) {
  model_.setHostLighting(0);
  EXPECT_EQ(model_.renderLighting(), 1);
  model_.setHostLighting(1);
  model_.commandLink().closeDevices();
  EXPECT_NE(model_.renderLighting(), 1);
  EXPECT_TRUE(headset_.packetLog().empty());
}

// The manager scans every 10 ms and builds one model per kind through registerPeripheralModels.
// The test waits for the first scan, looks each model up by kind, then polls until all three have
// attached before checking what attach filled in.
TEST(PeripheralModelsTest, TheManagerCreatesAndAttachesEachModel) {
  DataHome home;
  sim::SimTransport transport;
  for (auto product : {sim::SimProduct::Mouse, sim::SimProduct::Pad, sim::SimProduct::Headset}) {
    transport.addDevice(product);
  }
  std::vector<std::string> messages;
  DeviceManagerOptions options;
  options.scanInterval = 10ms;
  options.duties.startup = 1ms;
  options.linkTimeouts = protocol::LinkTimeouts{200, 200, 200, 200};
  DeviceManager manager(transport,
                        hid::DeviceTable::fromExtensionText(sim::extensionText(), messages),
                        nullptr, options);
  registerPeripheralModels(manager);
  manager.start();
  ASSERT_TRUE(manager.waitFirstScan(2s));
  auto* mouse = dynamic_cast<CTarvixMouseDevice*>(manager.modelForKind(DeviceKind::Mouse));
  auto* pad = dynamic_cast<CTarvixMousePadDevice*>(manager.modelForKind(DeviceKind::MousePad));
  auto* headset = dynamic_cast<CTarvixRI6533Device*>(manager.modelForKind(DeviceKind::Headset));
  ASSERT_NE(mouse, nullptr);
  ASSERT_NE(pad, nullptr);
  ASSERT_NE(headset, nullptr);
  EXPECT_TRUE(
      eventually([&] { return mouse->attached() && pad->attached() && headset->attached(); }));
  EXPECT_EQ(mouse->buttonSlotCount(), 16);
  EXPECT_TRUE(pad->deviceInfo().has_value());
  manager.stop();
}

// Only the receiver is present at first, so the mouse links in receiver mode. writeThroughWorker
// runs writeSettings on the model's worker and blocks on the result. The same 66-byte block goes
// out as 24 + 24 + 18 bytes through the receiver and as 56 + 10 through the cable.
TEST(MouseSwitchTest, TheCableTakesOverFromTheReceiverAndHandsBackWhenUnplugged) {
  DataHome home;
  sim::SimTransport transport;
  sim::SimDevice& receiver = transport.addDevice(sim::SimProduct::MouseReceiver);
  std::vector<std::string> messages;
  DeviceManagerOptions options;
  options.scanInterval = 5ms;
  options.duties.startup = 1ms;
  options.duties.linkQueryPause = 1ms;
  options.linkTimeouts = protocol::LinkTimeouts{200, 200, 200, 200};
  DeviceManager manager(transport,
                        hid::DeviceTable::fromExtensionText(sim::extensionText(), messages),
                        nullptr, options);
  registerPeripheralModels(manager);
  manager.start();
  ASSERT_TRUE(manager.waitFirstScan(2s));
  auto* mouse = dynamic_cast<CTarvixMouseDevice*>(manager.modelForKind(DeviceKind::Mouse));
  ASSERT_NE(mouse, nullptr);
  ASSERT_TRUE(eventually([&] { return mouse->attached(); }));
  ASSERT_TRUE(mouse->commandLink().receiverMode());
  const auto writeThroughWorker = [&] {
    return mouse->worker().submit([&] { return mouse->writeSettings(0, 0, 1, 1920, 1080); }).get();
  };
  receiver.clearPacketLog();
  ASSERT_EQ(writeThroughWorker(), 1);
  auto chunks = requestsOf(receiver, 0x06);
  ASSERT_EQ(chunks.size(), 3U);  // 24 + 24 + 18 bytes
  EXPECT_EQ(chunks[0][4], 24);

  // Plugging in the cable takes the link out of receiver mode, and the mouse must attach again
  // before the next write.
  sim::SimDevice& cable = transport.addDevice(sim::SimProduct::Mouse);
  ASSERT_TRUE(eventually([&] { return !mouse->commandLink().receiverMode(); }));
  ASSERT_TRUE(eventually([&] { return mouse->attached(); }));
  cable.clearPacketLog();
  ASSERT_EQ(writeThroughWorker(), 1);
  EXPECT_EQ(requestsOf(cable, 0x06).size(), 2U);  // 56 + 10 bytes

  // Unplugging the cable puts the link back in receiver mode, and the writes return to three
  // chunks.
  cable.unplug();
  ASSERT_TRUE(eventually([&] { return mouse->commandLink().receiverMode(); }));
  receiver.clearPacketLog();
  ASSERT_EQ(writeThroughWorker(), 1);
  chunks = requestsOf(receiver, 0x06);
  ASSERT_EQ(chunks.size(), 3U);
  EXPECT_EQ(chunks[2][4], 18);
  manager.stop();
}

}  // namespace
}  // namespace zr::devices::testing

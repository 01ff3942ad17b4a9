// Attach, settings block, read-back and page edits of the mouse model against the simulated
// mouse.

#include <algorithm>

#include "devices_mouse/mouse_fixture.h"

namespace zr::devices::testing {
namespace {

// The 66 bytes the default mouse profile gives, with a 1920 x 1080 screen.
const std::array<uint8_t, 66> kDefaultBlock = {
    0, 0,    4,    2,    0,    1, 0,   180, 255,
    0, 0,    3,    1,    0,                       // header: lighting, rate 3, stage 1
    1, 0,    6,    0,    6,    0, 255, 0,   0,    // stage 0
    1, 0,    14,   0,    14,   0, 0,   255, 0,    // stage 1
    1, 0,    30,   0,    30,   0, 0,   0,   255,  // stage 2
    1, 0,    62,   0,    62,   0, 255, 255, 0,    // stage 3
    1, 0,    126,  0,    126,  0, 255, 0,   255,  // stage 4
    1, 0x80, 0x07, 0x38, 0x04,                    // flag, 1920, 1080
    2, 2,                                         // lift-off "Medium"
};

TEST_F(MouseFixture, AttachReadsInformationAndButtonTableAndMapsTheButtons) {
  ASSERT_EQ(model_->onAttached(), 1);
  // The order of commands is checked exactly. Configuration opens with 0x01 and closes with 0x02,
  // and the button table read (0x07) falls between them.
  EXPECT_EQ(commandCodes(*device_), (std::vector<int>{0x01, 0x03, 0x07, 0x02}));
  // The simulated mouse wires buttons 3 and 4 the other way round.
  EXPECT_EQ(model_->buttonSlotMap(), (std::array<int32_t, 11>{0, 1, 2, 4, 3, 5, 6, 7, 8, 9, 10}));
  // The table holds 16 slots of 3 bytes, which is 48 bytes, the size the receiver test reads in
  // two 24-byte chunks.
  EXPECT_EQ(model_->buttonSlotCount(), 16);
  EXPECT_EQ(model_->dpiScale().step, 50);
  EXPECT_EQ(model_->dpiStages().size(), 5U);
}

TEST_F(MouseFixture, AButtonTableOver512BytesStopsTheAttachAndClearsTheMap) {
  ASSERT_EQ(model_->onAttached(), 1);
  // Device-info byte 5 gives the slot count: 200 slots x 3 bytes = 600 bytes, which exceeds 512.
  // Attach therefore stops before any 0x07 read but still sends the closing 0x02.
  ASSERT_TRUE(device_->setDeviceInfoByte(5, 200));  // 600 bytes
  device_->clearPacketLog();
  EXPECT_NE(model_->onAttached(), 1);
  EXPECT_TRUE(requestsOf(*device_, 0x07).empty());
  EXPECT_EQ(commandCodes(*device_).back(), 0x02);  // the begun configuration is ended
  // A refused table leaves no stale mapping. Every button maps to kNoSlot.
  for (int32_t slot : model_->buttonSlotMap()) {
    EXPECT_EQ(slot, kNoSlot);
  }
  // With no table read, a button write changes nothing on the mouse.
  device_->clearPacketLog();
  // With every button unmapped, the button write fails and sends no 0x09 table write.
  EXPECT_NE(model_->writeKeyTableForProfile(0), 1);
  EXPECT_TRUE(requestsOf(*device_, 0x09).empty());
}

TEST_F(MouseFixture, ANoSlotButtonIsNeverConfusedWithARealSlot) {
  // A table of 130 slots whose slot 126 holds button 0's default code: the marker must not
  // collide with slot 126.
  device_->withFirmware([](sim::CommandFirmware& f) {
    // Each slot is 3 bytes, so slot 126 starts at byte 378. Writing 0x10 0x01 there makes it the
    // only slot that matches button 0's default code. 130 slots x 3 = 390 bytes stays within the
    // 512 limit.
    f.factoryKeyTable().assign(3 * 130, 0);
    f.factoryKeyTable()[3 * 126] = 0x10;
    f.factoryKeyTable()[3 * 126 + 1] = 0x01;
  });
  ASSERT_TRUE(device_->setDeviceInfoByte(5, 130));
  ASSERT_EQ(model_->onAttached(), 1);
  const auto map = model_->buttonSlotMap();
  EXPECT_EQ(map[0], 126);
  // The all-zero slots match no button, so the other ten buttons stay unmapped rather than
  // resolving to a real slot.
  EXPECT_TRUE(std::all_of(map.begin() + 1, map.end(), [](int32_t s) { return s == kNoSlot; }));
}

TEST_F(MouseFixture, SettingsBlockFromTheDefaultProfileIsWrittenBytesExact) {
  ASSERT_EQ(model_->onAttached(), 1);
  device_->clearPacketLog();
  ASSERT_EQ(model_->writeSettings(0, 0, 1, 1920, 1080), 1);
  const auto writes = requestsOf(*device_, 0x06);
  EXPECT_EQ(commandCodes(*device_), (std::vector<int>{0x01, 0x06, 0x06, 0x02}));
  ASSERT_EQ(writes.size(), 2U);
  // Byte 4 of each request carries the chunk length. Over the cable the 66-byte block goes out as
  // 56 + 10.
  EXPECT_EQ(writes[0][4], 56);  // cable chunks of 56 bytes
  EXPECT_EQ(writes[1][4], 10);
  const auto memory = settingsMemory();
  // Only the first 66 bytes of the simulated memory are compared against the expected block.
  EXPECT_TRUE(std::equal(kDefaultBlock.begin(), kDefaultBlock.end(), memory.begin()));
}

TEST_F(MouseFixture, CustomModeFewerStagesAndNoLiftOffChoice) {
  ASSERT_EQ(model_->onAttached(), 1);
  // Edit the stored profile: custom light mode 12, two stages, no lift-off entry chosen.
  Json::Value section = storedSection();
  section["LightInfo"]["SelectItem"] = 12;
  section["DPIStages"]["StageDPIs"].resize(2);
  for (auto& entry : section["CorrectInfo"]) {
    entry["CorrectSelect"] = 0;
  }
  profiles::CMouseProfiledata data;
  data.SetProfilePath(folder() / (currentId() + ".Json"));
  // Saves the edited section to the file that loadProfile reads, so the model picks up the changes
  // below.
  ASSERT_TRUE(data.SaveSection(section, data.GetProfilePath()).ok);
  ASSERT_EQ(model_->loadProfile(), 1);

  // Builds the block in memory only, without sending anything to the mouse.
  const MouseSettingsBlock block = model_->settingsBlock(1, 800, 600);
  EXPECT_EQ(block[1], 0);  // the code of mode 0
  // Stages are 9 bytes each from offset 14, so stage 2 starts at 32 and stage 4 ends at 59. With
  // only two stages kept, bytes 32 to 58 are all zero.
  EXPECT_TRUE(
      std::all_of(block.begin() + 14 + 18, block.begin() + 59, [](uint8_t b) { return b == 0; }));
  // Offset 2 within stage 1 still carries 14, the same value as in the default block.
  EXPECT_EQ(block[14 + 9 + 2], 14);
  // With no lift-off entry chosen, both trailing bytes are written as 0 instead of the default 2,
  // 2.
  EXPECT_EQ(block[64], 0);
  EXPECT_EQ(block[65], 0);
}

TEST_F(MouseFixture, ReadBackTakesLightingAndStageAndSavesTheProfile) {
  ASSERT_EQ(model_->onAttached(), 1);
  device_->withFirmware([](sim::CommandFirmware& f) {
    auto& m = f.settings();
    m[0] = 1;  // profile 1 is active
    // Byte 0 names the active profile. Profile 1's fields are read from offset 128, at the same
    // relative positions as profile 0's fields in the other read-back test.
    const std::size_t b = 128;
    m[b + 1] = 4;   // effect code of mode 4
    m[b + 2] = 3;   // brightness
    m[b + 3] = 1;   // 4 - speed
    m[b + 4] = 1;   // direction: not taken over
    m[b + 5] = 0;   // multicolour
    m[b + 6] = 10;  // colour
    m[b + 7] = 20;
    m[b + 8] = 30;
    m[b + 12] = 2;  // active stage
  });
  ASSERT_EQ(model_->readSettings(), 1);
  const profiles::LightInfoRecord light = model_->lightInfo();
  EXPECT_EQ(light.mode, 4);
  EXPECT_EQ(light.brightness, 3);
  // The byte holds 4 - speed, so a stored 1 reads back as speed 3.
  EXPECT_EQ(light.speed, 3);
  EXPECT_EQ(light.direction, 0);
  EXPECT_EQ(light.multiColor, 0);
  EXPECT_EQ(light.blue, 30);
  EXPECT_EQ(model_->activeStage(), 2);
  EXPECT_EQ(model_->activeHardwareProfile(), 1);
  const auto readBack = model_->settingsReadBack();
  // The raw read-back is kept as 71 bytes, and its first byte is the active profile number.
  ASSERT_EQ(readBack.size(), 71U);
  EXPECT_EQ(readBack[0], 1);
  const Json::Value stored = storedSection();
  // A successful read-back also saves the taken-over stage and lighting into the profile file.
  EXPECT_EQ(stored["DPIStages"]["StageActive"].asInt(), 2);
  EXPECT_EQ(stored["LightInfo"]["SelectItem"].asInt(), 4);
  EXPECT_EQ(stored["LightInfo"]["Red"].asInt(), 10);
}

TEST_F(MouseFixture, ReadBackIgnoresOutOfRangeBytesAndKeepsAnUnknownCode) {
  ASSERT_EQ(model_->onAttached(), 1);
  const profiles::LightInfoRecord before = model_->lightInfo();
  device_->withFirmware([](sim::CommandFirmware& f) {
    auto& m = f.settings();
    m[1] = 0x33;  // no mode has this code
    m[2] = 9;     // brightness out of range
    m[3] = 7;     // speed out of range
    m[12] = 9;    // stage out of range
  });
  ASSERT_EQ(model_->readSettings(), 1);
  const profiles::LightInfoRecord light = model_->lightInfo();
  // An unknown effect code is kept as the mode unchanged. Brightness, speed and stage are out of
  // range, so the previous values stay, and the stage remains 1 from the default header.
  EXPECT_EQ(light.mode, 0x33);
  EXPECT_EQ(light.brightness, before.brightness);
  EXPECT_EQ(light.speed, before.speed);
  EXPECT_EQ(model_->activeStage(), 1);
  EXPECT_EQ(storedSection()["DPIStages"]["StageActive"].asInt(), 1);
}

TEST_F(MouseFixture, AFailedOrClosedReadBackChangesAndSavesNothing) {
  ASSERT_EQ(model_->onAttached(), 1);
  const std::filesystem::path file = folder() / (currentId() + ".Json");
  // The file's modification time is compared at the end to prove that no failed read saved the
  // profile.
  const auto stamp = std::filesystem::last_write_time(file);
  const profiles::LightInfoRecord before = model_->lightInfo();
  struct Case {
    const char* what;
    uint8_t activeProfile;
    int dropReplies;
  };
  const Case cases[] = {
      {"active-profile read unanswered", 0, 1},
      {"block read refused (beyond the memory)", 4, 0},
      {"active profile out of range", 20, 0},
  };
  for (const Case& c : cases) {
    device_->withFirmware([&](sim::CommandFirmware& f) {
      // Setting brightness to 1, which differs from the default 4, would become visible if any
      // failing read were taken over anyway.
      f.settings()[0] = c.activeProfile;
      f.settings()[2] = 1;
    });
    // Clears the previous case's knobs first, so each case fails for its own reason only.
    device_->setFaults({});
    device_->updateFaults([&](sim::FaultKnobs& k) { k.dropReplies = c.dropReplies; });
    EXPECT_NE(model_->readSettings(), 1) << c.what;
  }
  device_->setFaults({});
  // With the link closed, the read fails before any exchange takes place.
  model_->commandLink().closeDevices();
  EXPECT_NE(model_->readSettings(), 1);
  // None of the failures changed the lighting, the read-back buffer or the file.
  EXPECT_EQ(model_->lightInfo(), before);
  EXPECT_TRUE(model_->settingsReadBack().empty());
  EXPECT_EQ(std::filesystem::last_write_time(file), stamp);
}

TEST_F(MouseFixture, PacketFailuresAreReportedNotSuccess) {
  ASSERT_EQ(model_->onAttached(), 1);
  struct Case {
    std::function<void(sim::FaultKnobs&)> fault;
    int32_t expected;
  };
  // Result codes tell the failures apart: an unanswered begin gives 0, and a 0xFF status gives
  // -102.
  const Case cases[] = {
      {[](sim::FaultKnobs& k) { k.dropReplies = 1; }, 0},  // begin unanswered
      {[](sim::FaultKnobs& k) {
         k.statusOverrideReplies = 1;  // begin's reply carries 0xFF
         k.statusOverride = 0xFF;
       },
       -102},
  };
  for (const Case& c : cases) {
    device_->setFaults({});
    device_->updateFaults(c.fault);
    EXPECT_EQ(model_->writeSettings(0, 0, 1, 1920, 1080), c.expected);
  }
  device_->setFaults({});
  model_->commandLink().closeDevices();
  // A closed link also returns 0, the same as an unanswered begin.
  EXPECT_EQ(model_->writeSettings(0, 0, 1, 1920, 1080), 0);
}

TEST_F(MouseFixture, StageEditsFollowThePageRules) {
  ASSERT_EQ(model_->onAttached(), 1);
  // Sensor 0x3325, step 50, base 50: 400 DPI is slider 7.
  ASSERT_TRUE(model_->setStageDpi(0, 400).ok());
  EXPECT_EQ(model_->dpiStages()[0].x, 7);
  EXPECT_EQ(storedSection()["DPIStages"]["StageDPIs"][0]["StageDPIX"].asInt(), 7);
  EXPECT_EQ(settingsMemory()[16], 7);

  ASSERT_TRUE(model_->setStageColour(2, 1, 2, 3).ok());
  // Stage 2 starts at 14 + 18. Offset 6 within a stage is the first colour byte, which is red 255
  // for stage 0 in the default block.
  EXPECT_EQ(settingsMemory()[14 + 18 + 6], 1);

  // Stage 1 is active in the default header. After stages 0, 2 and 3 are switched off and 4 is
  // made active, stage 1 can go. Stage 4 is then refused as the active stage. Once stage 0 is made
  // active, stage 4 is refused because it is the last enabled stage.
  EXPECT_EQ(model_->setStageEnabled(1, false).status, MouseEditStatus::ActiveStage);
  for (int s : {0, 2, 3}) {
    ASSERT_TRUE(model_->setStageEnabled(s, false).ok());
  }
  ASSERT_TRUE(model_->setActiveStage(4).ok());
  EXPECT_EQ(settingsMemory()[12], 4);
  ASSERT_TRUE(model_->setStageEnabled(1, false).ok());
  EXPECT_EQ(model_->setStageEnabled(4, false).status, MouseEditStatus::ActiveStage);
  ASSERT_TRUE(model_->setActiveStage(0).ok());
  EXPECT_EQ(model_->setStageEnabled(4, false).status, MouseEditStatus::LastEnabled);

  // Rate 7 is rejected as BadValue. Rate 2 is written to header byte 11 and to ReportStages.
  EXPECT_EQ(model_->setReportRate(7).status, MouseEditStatus::BadValue);
  ASSERT_TRUE(model_->setReportRate(2).ok());
  EXPECT_EQ(settingsMemory()[11], 2);
  EXPECT_EQ(storedSection()["ReportStages"]["StageActive"].asInt(), 2);
  // Stages run from 0 to 4, so stage 5 is rejected before anything is written.
  EXPECT_EQ(model_->setStageDpi(5, 400).status, MouseEditStatus::BadStage);
}

TEST_F(MouseFixture, RestoreDefaultsReloadsTheDefaultProfile) {
  ASSERT_EQ(model_->onAttached(), 1);
  ASSERT_TRUE(model_->setReportRate(0).ok());
  ASSERT_TRUE(model_->setStageDpi(0, 1000).ok());
  // Both edits are undone: stage 0 returns to slider 6, and the upper half of word c returns to 3,
  // the rate in the default header.
  ASSERT_EQ(model_->restoreDefaults(), 1);
  EXPECT_EQ(model_->dpiStages()[0].x, 6);
  EXPECT_EQ(model_->systemWords().c >> 16, 3U);
  EXPECT_EQ(storedSection()["DPIStages"]["StageDPIs"][0]["StageDPIX"].asInt(), 6);
}

TEST_F(MouseFixture, PowerStatusMarksTheConnection) {
  struct Observer : DeviceObserver {
    // Copies the bytes so they can be checked after the callback has returned.
    void onPowerStatus(CTarvixUSBDevice&, std::span<const uint8_t> s) override {
      status.assign(s.begin(), s.end());
    }
    std::vector<uint8_t> status;
  } observer;
  model_->setObserver(&observer);
  ASSERT_EQ(model_->readPowerStatus(), 1);
  ASSERT_EQ(observer.status.size(), 6U);
  EXPECT_EQ(observer.status[0], 85);  // battery level
  EXPECT_EQ(observer.status[3], 0);
  // Detaches the local observer before it goes out of scope.
  model_->setObserver(nullptr);
}

}  // namespace
}  // namespace zr::devices::testing

// Button table, macros, fire keys, receiver connection and sync codes of the mouse model.

#include <algorithm>

#include "core/devices/profile_application.h"
#include "devices_mouse/mouse_fixture.h"

namespace zr::devices::testing {
namespace {

// Assignment code for macro n: 0x70 in the top byte and the number in the middle byte, so
// macroCode(2) = 0x700200. A table slot stores it as 0x70, n, 0.
constexpr uint32_t macroCode(uint8_t number) {
  return 0x700000U | static_cast<uint32_t>(number) << 8;
}

// Returns the 3 bytes of one slot, taken from offset 3 x slot.
std::vector<uint8_t> slotBytes(const std::vector<uint8_t>& table, int slot) {
  return {table.begin() + 3 * slot, table.begin() + 3 * slot + 3};
}

TEST_F(MouseFixture, ButtonTableRenumbersMacrosAndFallsBackForMissingOnes) {
  for (std::size_t events : {2, 3, 4}) {
    addMacro(events);
  }
  ASSERT_EQ(model_->onAttached(), 1);
  profiles::KeyList keys = model_->assignments();
  ASSERT_EQ(keys.size(), 11U);
  keys[0].setCurrentCode(macroCode(2));  // first macro met: becomes 0
  keys[3].setCurrentCode(macroCode(2));  // same macro: same number
  keys[5].setCurrentCode(macroCode(0));  // second: becomes 1
  keys[6].setCurrentCode(macroCode(7));  // no such macro: the default code
  device_->clearPacketLog();
  ASSERT_EQ(model_->writeKeyTable(0, keys), 1);
  // Unlike the attach sequence, 0x03 is sent before the begin (0x01). The table is written with
  // 0x09 between begin and end.
  EXPECT_EQ(commandCodes(*device_), (std::vector<int>{0x03, 0x01, 0x09, 0x02}));
  const auto table = device_->withFirmware([](sim::CommandFirmware& f) { return f.keyTable(); });
  EXPECT_EQ(slotBytes(table, 0), (std::vector<uint8_t>{0x70, 0, 0}));
  // The simulated mouse has buttons 3 and 4 swapped, so button 3's macro lands in slot 4.
  EXPECT_EQ(slotBytes(table, 4), (std::vector<uint8_t>{0x70, 0, 0}));  // button 3 sits at slot 4
  EXPECT_EQ(slotBytes(table, 5), (std::vector<uint8_t>{0x70, 1, 0}));
  EXPECT_EQ(slotBytes(table, 6), (std::vector<uint8_t>{0x13, 0x02, 0}));
  EXPECT_EQ(slotBytes(table, 1), (std::vector<uint8_t>{0x10, 0x02, 0}));  // untouched
  EXPECT_EQ(model_->writeKeyTable(1, keys), protocol::kResultInvalidArgument);
}

TEST_F(MouseFixture, ApplyWritesBlockThenMacrosThenButtonTable) {
  addMacro(2);
  addMacro(5);
  ASSERT_EQ(model_->onAttached(), 1);
  profiles::KeyList keys = model_->assignments();
  keys[4].setCurrentCode(macroCode(1));
  keys[9].setCurrentCode(macroCode(1));
  keys[10].setCurrentCode(macroCode(0));
  // The block below then rewrites the stored key list directly, and loadProfile makes the model
  // pick it up.
  model_->setLightingRecord(0, 0, 0, 0);  // stores the record in the profile
  {
    profiles::CMouseProfiledata data;
    data.SetProfilePath(folder() / (currentId() + ".Json"));
    ASSERT_TRUE(data.LoadProfile(data.GetProfilePath()));
    data.SetKeyList(keys);
    ASSERT_TRUE(data.SaveProfile().ok);
  }
  ASSERT_EQ(model_->loadProfile(), 1);
  // Macros are listed in the order buttons first meet them: button 4 uses "1", then button 10 uses
  // "0".
  EXPECT_EQ(model_->listMacrosUsed(), (std::vector<std::string>{"1", "0"}));
  device_->clearPacketLog();
  const ApplyOutcome outcome = applyProfile(*model_);
  ASSERT_TRUE(outcome.ok()) << describeOutcome(outcome);
  std::vector<int> codes = commandCodes(*device_);
  // Collapsing repeated chunk writes leaves one begin/write/end group each for settings (0x06),
  // macros (0x15) and the button table (0x09), in that order.
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  EXPECT_EQ(codes,
            (std::vector<int>{0x01, 0x06, 0x02, 0x03, 0x01, 0x15, 0x02, 0x03, 0x01, 0x09, 0x02}));
  const auto memory =
      device_->withFirmware([](sim::CommandFirmware& f) { return f.macroMemory(); });
  // AA 55, length 16 + 4 + (4 + 20) + (4 + 8) = 56, two macros: macro 1 (5 events) first.
  EXPECT_EQ((std::vector<uint8_t>(memory.begin(), memory.begin() + 6)),
            (std::vector<uint8_t>{0xAA, 0x55, 56, 0, 2, 0}));
  // Macro 1's block starts after 16 + 4 bytes and gives 5 events. It takes 4 + 20 bytes, so macro
  // 0's block begins at 44 with 2 events.
  EXPECT_EQ(memory[20], 5);
  EXPECT_EQ(memory[44], 2);
}

TEST_F(MouseFixture, ApplyWithoutAnAttachFirstStillSendsTheMacroImage) {
  // A front end that opens the mouse and applies at once (zrctl apply) never ran onAttached.
  addMacro(3);
  {
    profiles::CMouseProfiledata data;
    // Loading first gives the model its profile paths. The file is then edited on disk, and apply
    // alone must load it and send the image.
    ASSERT_EQ(model_->loadProfile(), 1);
    data.SetProfilePath(folder() / (currentId() + ".Json"));
    ASSERT_TRUE(data.LoadProfile(data.GetProfilePath()));
    profiles::KeyList keys = data.GetKeyList();
    keys[4].setCurrentCode(macroCode(0));
    data.SetKeyList(keys);
    ASSERT_TRUE(data.SaveProfile().ok);
  }
  const ApplyOutcome outcome = applyProfile(*model_);
  ASSERT_TRUE(outcome.ok()) << describeOutcome(outcome);
  EXPECT_EQ(outcome.macrosWritten, 1U);
  const auto memory =
      device_->withFirmware([](sim::CommandFirmware& f) { return f.macroMemory(); });
  // AA 55, length 16 + 6 + 3 x 4 = 34: one macro of three events.
  EXPECT_EQ((std::vector<uint8_t>(memory.begin(), memory.begin() + 6)),
            (std::vector<uint8_t>{0xAA, 0x55, 34, 0, 1, 0}));
  const auto table = device_->withFirmware([](sim::CommandFirmware& f) { return f.keyTable(); });
  // The slot is looked up through the map that applyProfile filled in. A kNoSlot here would mean
  // the table was never read.
  const int32_t slot = model_->buttonSlotMap()[4];
  ASSERT_NE(slot, kNoSlot);
  EXPECT_EQ(slotBytes(table, slot), (std::vector<uint8_t>{0x70, 0, 0}));
}

TEST_F(MouseFixture, MacroImageCapacityRule) {
  // The simulated mouse has 16 x 128 = 2048 bytes of macro memory.
  struct Case {
    std::vector<std::size_t> events;
    int32_t expected;
  };
  const Case cases[] = {
      {{253, 252}, 0},  // 16 + 4 + 8 + 4 x 505 = 2048: fits exactly
      {{507}, 1},       // 2050: two bytes too many
      {{508}, 2},       // 2054
  };
  for (const Case& c : cases) {
    // Each case starts from an empty folder, so macros from the previous case do not remain and
    // numbering restarts at 0.
    std::filesystem::remove_all(folder());
    for (std::size_t n : c.events) {
      addMacro(n);
    }
    device_->clearPacketLog();
    std::vector<std::string> list;
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      list.push_back(std::to_string(i));
    }
    EXPECT_EQ(model_->writeMacros(list), c.expected);
    // A nonzero result means the image was refused before any macro write (0x15).
    EXPECT_EQ(requestsOf(*device_, 0x15).empty(), c.expected != 0);
  }
  // An unknown macro name gives -1, while a failed exchange gives -2, so the caller can tell them
  // apart.
  EXPECT_EQ(model_->writeMacros(std::vector<std::string>{"x"}), -1);
  device_->updateFaults([](sim::FaultKnobs& k) { k.dropReplies = -1; });
  EXPECT_EQ(model_->writeMacros(std::vector<std::string>{"0"}), -2);
}

TEST_F(MouseFixture, FireKeysGoToTheFireKeyMemory) {
  ASSERT_EQ(model_->onAttached(), 1);
  // Short sequences keep the expected image small.
  for (int gun = 0; gun < 4; ++gun) {
    Json::Value document(Json::objectValue);
    // Sequence g gets g + 1 events, which is 1 to 4 events and 10 in all. Each block adds 4 bytes,
    // which gives the expected length 16 + 8 + 16 + 40 = 80.
    for (int e = 0; e <= gun; ++e) {
      document["Events"].append(macro::eventToJson(macro::MacroEvent{"down", 1, 1, "10"}));
    }
    profiles::CJsonFile file;
    ASSERT_TRUE(
        file.Write(folder() / ("ShootData_" + std::to_string(gun) + ".Shoot"), document).ok);
  }
  device_->clearPacketLog();
  ASSERT_EQ(model_->writeFireKeys(), 1);
  const auto writes = requestsOf(*device_, 0x17);
  ASSERT_FALSE(writes.empty());
  // The fire-key image is sent in 56-byte cable chunks, as the settings block is.
  EXPECT_EQ(writes[0][4], 56);
  const auto memory =
      device_->withFirmware([](sim::CommandFirmware& f) { return f.fireKeyMemory(); });
  EXPECT_EQ(memory[0], 0xAA);
  EXPECT_EQ(memory[1], 0x55);
  EXPECT_EQ(memory[2], 16 + 8 + 4 * 4 + 4 * 10);  // length: four blocks of 1 to 4 events
  EXPECT_EQ(memory[4], 4);                        // four sequences
}

TEST_F(MouseFixture, ValidateMacroReferencesRestoresDefaultsAndSaves) {
  addMacro(1);
  ASSERT_EQ(model_->onAttached(), 1);
  profiles::KeyList keys = model_->assignments();
  keys[2].setCurrentCode(macroCode(0));
  keys[7].setCurrentCode(macroCode(3));
  model_->setLightingRecord(0, 0, 0, 0);
  {
    profiles::CMouseProfiledata data;
    data.SetProfilePath(folder() / (currentId() + ".Json"));
    ASSERT_TRUE(data.LoadProfile(data.GetProfilePath()));
    data.SetKeyList(keys);
    ASSERT_TRUE(data.SaveProfile().ok);
  }
  ASSERT_EQ(model_->loadProfile(), 1);
  ASSERT_EQ(model_->validateMacroReferences(), 1);
  const profiles::KeyList after = model_->assignments();
  EXPECT_EQ(after[2].currentCode(), macroCode(0));
  // Button 7 referred to macro 3, but only macro 0 exists, so it reverts to its default code and
  // the file is updated. Button 2's reference is valid and stays.
  EXPECT_EQ(after[7].currentCode(), 0x130300U);
  EXPECT_EQ(storedSection()["KeyList"][7]["Assignment"].asUInt(), 0x130300U);
}

class MouseReceiverTest : public MouseFixture {
 protected:
  // Opens the receiver variant instead of the fixture's default product.
  void SetUp() override { open(sim::SimProduct::MouseReceiver); }
};

TEST_F(MouseReceiverTest, ThroughTheReceiverEverySequenceProbesAndUses24ByteChunks) {
  ASSERT_EQ(model_->onAttached(), 1);
  // Over the receiver, each sequence starts with the 0xAA probe.
  EXPECT_EQ(commandCodes(*device_).front(), 0xAA);
  const auto tableReads = requestsOf(*device_, 0x07);
  ASSERT_EQ(tableReads.size(), 2U);  // 48 bytes in 24-byte chunks
  EXPECT_EQ(tableReads[0][4], 24);
  device_->clearPacketLog();
  ASSERT_EQ(model_->writeSettings(0, 0, 1, 1920, 1080), 1);
  const auto writes = requestsOf(*device_, 0x06);
  // The 66-byte block goes out as 24 + 24 + 18 over the receiver.
  ASSERT_EQ(writes.size(), 3U);
  EXPECT_EQ(writes[0][4], 24);
  EXPECT_EQ(writes[2][4], 18);
  EXPECT_EQ(model_->isLinkUp(), 1);
}

TEST_F(MouseReceiverTest, AnOfflineMouseMakesEverySequenceFailBeforeSendingAnything) {
  ASSERT_EQ(model_->onAttached(), 1);
  device_->setOnline(false);
  device_->clearPacketLog();
  // When the mouse is offline, every sequence stops at the probe, so only 0xAA appears in the log.
  EXPECT_EQ(model_->writeSettings(0, 0, 1, 1920, 1080), protocol::kResultUnreachable);
  EXPECT_EQ(model_->writeKeyTableForProfile(0), protocol::kResultUnreachable);
  // The macro write reports -2 here, as it does for unanswered exchanges.
  EXPECT_EQ(model_->writeMacros(std::vector<std::string>{"0"}), -2);
  EXPECT_NE(model_->readSettings(), 1);
  EXPECT_NE(model_->readPowerStatus(), 1);
  EXPECT_EQ(model_->isLinkUp(), 0);
  for (int code : commandCodes(*device_)) {
    EXPECT_EQ(code, 0xAA);
  }
}

TEST_F(MouseFixture, SyncCodesChangeProfileAndStageAndAskForTheReadBack) {
  DutyTimings timings;
  timings.syncFast = 1ms;
  model_->setDutyTimings(timings);
  ASSERT_EQ(model_->onAttached(), 1);
  // Listens on the cable device's auxiliary path under id 2. The same id is used to close it at
  // the end.
  ASSERT_TRUE(model_->openAuxiliary(sim::auxiliaryPath(transport_, *device_), 2));

  std::atomic<int> reactions{0};
  model_->setKeyReactionHandler([&] { ++reactions; });
  ASSERT_TRUE(device_->emitSyncCode(1027));  // light mode 0: no reaction

  // Codes are handled in order: once this one is seen, the one before it was handled too.
  ASSERT_TRUE(device_->emitSyncCode(0x1123));
  ASSERT_TRUE(eventually([&] { return model_->activeHardwareProfile() == 3; }));
  EXPECT_TRUE(eventually([&] { return model_->activeStage() == 2; }));

  ASSERT_TRUE(device_->emitSyncCode(0x1195));  // stage 9 is out of range: ignored
  ASSERT_TRUE(eventually([&] { return model_->activeHardwareProfile() == 5; }));
  EXPECT_EQ(model_->activeStage(), 2);

  ASSERT_TRUE(device_->emitSyncCode(0x1002));  // profile change only
  ASSERT_TRUE(eventually([&] { return model_->activeHardwareProfile() == 2; }));

  device_->withFirmware([](sim::CommandFirmware& f) { f.settings()[6] = 77; });
  // Code 1025 triggers a read-back. Red taking the value 77 from settings byte 6 shows that the
  // read-back ran.
  ASSERT_TRUE(device_->emitSyncCode(1025));
  EXPECT_TRUE(eventually([&] { return model_->lightInfo().red == 77; }));

  EXPECT_EQ(reactions.load(), 0);
  profiles::LightInfoRecord light = model_->lightInfo();
  light.mode = 6;
  const auto words = light.toWords();
  // Switches the light to mode 6 through the four record words. The cable's 1027 still causes no
  // reaction, and only the receiver listener added under id 6 counts it.
  model_->setLightingRecord(words[0], words[1], words[2], words[3]);
  // Key presses count only when the receiver-side listener reports them.
  ASSERT_TRUE(device_->emitSyncCode(1027));
  sim::SimDevice& receiver = transport_.addDevice(sim::SimProduct::MouseReceiver);
  ASSERT_TRUE(model_->openAuxiliary(sim::auxiliaryPath(transport_, receiver), 6));
  ASSERT_TRUE(receiver.emitSyncCode(1027));
  EXPECT_TRUE(eventually([&] { return reactions.load() == 1; }));
  // The cable's code was handled before the readback code that follows it was.
  device_->withFirmware([](sim::CommandFirmware& f) { f.settings()[6] = 78; });
  ASSERT_TRUE(device_->emitSyncCode(1025));
  EXPECT_TRUE(eventually([&] { return model_->lightInfo().red == 78; }));
  EXPECT_EQ(reactions.load(), 1);
  // Closes both listeners and clears the handler before the captured reactions counter goes out of
  // scope.
  model_->closeAuxiliary(2);
  model_->closeAuxiliary(6);
  model_->setKeyReactionHandler({});
}

}  // namespace
}  // namespace zr::devices::testing

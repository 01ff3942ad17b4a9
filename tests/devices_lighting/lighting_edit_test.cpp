// The one lighting edit against a simulated mouse pad: written first, saved only after the
// device took it, everything put back when the write fails, and the change announced.

#include <fstream>
#include <sstream>

#include "core/devices/lighting_edit.h"
#include "core/profiles/profile_data.h"
#include "devices_lighting/lighting_fixture.h"

namespace zr::devices::testing {
namespace {

using sim::SimProduct;

// Keeps the kind of every refresh the pad reports. The mutex guards the vector because the
// notifying thread may write while the test reads.
struct RefreshLog : DeviceObserver {
  void onModelRefreshed(CTarvixUSBDevice& /*model*/, RefreshKind kind) override {
    std::lock_guard lock(mutex);
    kinds.push_back(kind);
  }
  // Counts only lighting refreshes. The tests expect exactly one per edit, and refreshes of other
  // kinds are ignored.
  int lighting() {
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count(kinds.begin(), kinds.end(), RefreshKind::Lighting));
  }
  std::mutex mutex;
  std::vector<RefreshKind> kinds;
};

class LightingEditTest : public LightingWiring {
 protected:
  // The pad becomes device(0). Its profile is saved once (1 means success) so that the file exists
  // before any test reads or compares it.
  void SetUp() override {
    LightingWiring::SetUp();
    pad_ = &open(SimProduct::Pad);
    ASSERT_TRUE(driver_->attach(*pad_));
    pad_->setObserver(&log_);
    ASSERT_EQ(pad_->saveProfile(), 1);
  }
  void TearDown() override {
    // The observer is removed before the base tear-down shuts the models down.
    pad_->setObserver(nullptr);
    LightingWiring::TearDown();
  }

  std::filesystem::path profileFile() const {
    return home_.kindFolder("MousePad") / (pad_->profileName() + ".Json");
  }
  std::string profileText() const {
    // Read in binary so that comparing the text before and after an edit is byte-exact.
    std::ifstream in(profileFile(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  profiles::LightInfoRecord savedLight() const {
    profiles::CBasicProfiledata data;
    data.SetProfilePath(profileFile());
    // A failed load is reported but does not stop the test; the record is still returned.
    EXPECT_TRUE(data.LoadProfile(profileFile()).ok);
    return data.GetLightInfo();
  }
  // The 21-byte lighting block of profile 0 in the pad's memory.
  std::vector<uint8_t> memory() {
    // Copies the block inside withFirmware rather than holding a reference to the firmware's
    // settings.
    return device(0).withFirmware([](sim::CommandFirmware& f) {
      return std::vector<uint8_t>(f.settings().begin(), f.settings().begin() + 21);
    });
  }

  // The record is taken by value, so fields it does not set keep their values.
  static profiles::LightInfoRecord breathing(profiles::LightInfoRecord r) {
    r.mode = 2;
    r.brightness = 1;
    r.speed = 3;
    r.multiColor = 0;
    r.red = 0x12;
    r.green = 0x34;
    r.blue = 0x56;
    return r;
  }

  CTarvixUSBDevice* pad_ = nullptr;
  RefreshLog log_;
};

TEST_F(LightingEditTest, AWriteThatFailsLeavesProfileModelAndDeviceAsTheyWere) {
  const profiles::LightInfoRecord before = pad_->lightInfo();
  const std::string file = profileText();
  const std::vector<uint8_t> shown = memory();
  // Set beforehand so the test can see the failed edit clear it.
  pad_->setSynchronised(true);
  device(0).updateFaults([](sim::FaultKnobs& k) { k.writeErrors = -1; });

  const LightingEditResult outcome = changeLighting(*pad_, driver_.get(), breathing(before));

  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.failed, LightingEditResult::Step::Write);
  EXPECT_NE(outcome.result, 1);
  // On failure the result carries the record from before the edit, not the one that was asked for.
  EXPECT_EQ(outcome.record, before);
  EXPECT_EQ(pad_->lightInfo(), before);  // the model took its record back
  EXPECT_EQ(profileText(), file);        // nothing saved
  device(0).setFaults({});
  EXPECT_EQ(memory(), shown);
  EXPECT_FALSE(pad_->synchronised());  // a change on the page ends synchronised lighting
  EXPECT_EQ(log_.lighting(), 1);       // pages re-read the model they showed the edit on
}

TEST_F(LightingEditTest, ASuccessfulEditIsOnTheDeviceAndThenInTheProfile) {
  const LightingEditResult outcome =
      editLighting(*pad_, driver_.get(), [](profiles::LightInfoRecord& r) { r = breathing(r); });

  ASSERT_TRUE(outcome.ok()) << outcome.result;
  EXPECT_EQ(outcome.record.mode, 2);
  // Mode code 2, brightness 1, speed 4 - 3, multicolour 0, colour.
  const std::vector<uint8_t> block = memory();
  // Byte 4 is compared with itself, so it goes unchecked. Speed 3 is stored as 4 − 3 = 1, and the
  // colours 0x12, 0x34, 0x56 follow multicolour 0.
  EXPECT_EQ(std::vector<uint8_t>(block.begin() + 1, block.begin() + 9),
            (std::vector<uint8_t>{2, 1, 1, block[4], 0, 0x12, 0x34, 0x56}));
  // Holds only if the file has every field that breathing() sets. Other fields are whatever was
  // saved.
  EXPECT_EQ(savedLight(), breathing(savedLight()));
  EXPECT_EQ(pad_->lightInfo().mode, 2);
  EXPECT_EQ(log_.lighting(), 1);
}

TEST_F(LightingEditTest, UpdateWithoutSaveShowsTheRecordButKeepsTheFile) {
  const std::string file = profileText();
  LightingEditOptions options;
  options.save = false;
  const LightingEditResult outcome =
      changeLighting(*pad_, driver_.get(), breathing(pad_->lightInfo()), options);
  ASSERT_TRUE(outcome.ok());
  // Byte 1 holds the mode, so the device took mode 2 even though the file text is unchanged.
  EXPECT_EQ(memory()[1], 2);
  EXPECT_EQ(profileText(), file);
}

TEST_F(LightingEditTest, JoiningSynchronisedLightingIsUndoneByAFailedWrite) {
  LightingEditOptions join;
  join.joinSynchronised = true;
  ASSERT_TRUE(changeLighting(*pad_, driver_.get(), breathing(pad_->lightInfo()), join).ok());
  EXPECT_TRUE(pad_->synchronised());

  // Cleared by hand so that the failed edit's undo can be seen to leave it unjoined.
  pad_->setSynchronised(false);
  device(0).updateFaults([](sim::FaultKnobs& k) { k.writeErrors = -1; });
  EXPECT_FALSE(changeLighting(*pad_, driver_.get(), pad_->lightInfo(), join).ok());
  EXPECT_FALSE(pad_->synchronised());
}

}  // namespace
}  // namespace zr::devices::testing

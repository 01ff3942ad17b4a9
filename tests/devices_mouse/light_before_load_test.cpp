// A light change that comes before the mouse's start-up has loaded its profile (the model has
// only its profile paths, as the device manager gives them at arrival): it builds on the stored
// profile and saves all of it, or, when the profile cannot be loaded, changes nothing.

#include <filesystem>

#include "core/devices/lighting_edit.h"
#include "devices_mouse/mouse_fixture.h"

namespace zr::devices::testing {
namespace {

class LightBeforeLoadTest : public MouseFixture {
 protected:
  void SetUp() override {
    MouseFixture::SetUp();
    // An earlier run stored the profile; this model has not loaded it yet.
    CTarvixMouseDevice earlier(transport_);
    ASSERT_EQ(earlier.loadProfile(), 1);
    ASSERT_EQ(model_->setProfilePaths(), 1);
    profileFile_ = folder() / (currentId() + ".Json");
    ASSERT_TRUE(std::filesystem::is_regular_file(profileFile_));
  }

  static void toMode2(profiles::LightInfoRecord& r) { r.mode = 2; }

  std::filesystem::path profileFile_;
};

TEST_F(LightBeforeLoadTest, TheChangeIsSavedWithTheWholeProfile) {
  Json::Value before = storedSection();
  ASSERT_GT(before["KeyList"].size(), 0U);
  const uint8_t brightness = model_->lightInfo().brightness;
  ASSERT_NE(before["LightInfo"]["Light"].asInt(), brightness);  // the model's is not the file's

  const LightingEditResult outcome = editLighting(*model_, nullptr, toMode2);

  ASSERT_TRUE(outcome.ok()) << describeLightingEdit(outcome);
  Json::Value after = storedSection();
  EXPECT_EQ(after["LightInfo"]["SelectItem"].asInt(), 2);
  // Only the mode changed: the light's other fields are the profile's, and so is the rest.
  before["LightInfo"]["SelectItem"] = 2;
  EXPECT_EQ(after, before);
  EXPECT_EQ(model_->assignments().size(), before["KeyList"].size());
  EXPECT_EQ(model_->dpiStages().size(), before["DPIStages"]["StageDPIs"].size());
  // The settings block on the mouse carries the profile's stages (stage 0 at 6 x 50 DPI).
  EXPECT_EQ(settingsMemory()[14 + 2], 6);
}

TEST_F(LightBeforeLoadTest, AProfileThatCannotBeLoadedChangesNothing) {
  // A folder where the profile file should be: it is neither read nor replaced.
  std::filesystem::remove(profileFile_);
  std::filesystem::create_directory(profileFile_);
  const std::vector<uint8_t> memory = settingsMemory();
  const profiles::LightInfoRecord light = model_->lightInfo();

  const LightingEditResult outcome = editLighting(*model_, nullptr, toMode2);

  EXPECT_EQ(outcome.failed, LightingEditResult::Step::Load);
  EXPECT_NE(outcome.result, 1);
  EXPECT_EQ(outcome.record, light);
  EXPECT_EQ(model_->lightInfo(), light);
  EXPECT_EQ(settingsMemory(), memory);
  EXPECT_TRUE(std::filesystem::is_directory(profileFile_));
}

TEST_F(LightBeforeLoadTest, AProfileNeverLoadedIsNeverSaved) {
  const Json::Value before = storedSection();
  profiles::LightInfoRecord light = model_->lightInfo();
  light.mode = 2;
  model_->setLightingRecord(light);

  EXPECT_NE(model_->saveProfile(), 1);
  EXPECT_EQ(storedSection(), before);
}

}  // namespace
}  // namespace zr::devices::testing

// The stored primary screen size and the mouse settings block that carries it.

#include "core/devices/screen_size.h"

#include <sys/stat.h>

#include <fstream>

#include "common/scoped_env.h"
#include "devices_mouse/mouse_fixture.h"

namespace zr::devices::testing {
namespace {

uint16_t le16(const std::vector<uint8_t>& bytes, std::size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

TEST(ScreenSize, StoredAtomicallyForItsOwnerAndReadBack) {
  zr::testing::TempFolder config;
  const zr::testing::ScopedEnv env("XDG_CONFIG_HOME", config.path().string());
  EXPECT_FALSE(loadStoredScreenSize().has_value());
  ASSERT_TRUE(storeScreenSize({2560, 1440}));
  const std::filesystem::path file = config.path() / "ZR Keyboard" / "screen.json";
  ASSERT_EQ(screenSizePath(), file);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600U);
  const std::optional<ScreenSize> stored = loadStoredScreenSize();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->width, 2560);
  EXPECT_EQ(stored->height, 1440);

  // Sizes the settings block cannot carry are refused and leave the stored one alone.
  EXPECT_FALSE(storeScreenSize({0, 1080}));
  EXPECT_FALSE(storeScreenSize({1920, 70000}));
  EXPECT_EQ(loadStoredScreenSize()->width, 2560);
  for (const char* text : {"{\"width\": 1920}", "{\"width\": -1, \"height\": 5}", "not json",
                           "{\"width\": \"1920\", \"height\": 1080}"}) {
    std::ofstream(file, std::ios::trunc) << text;
    EXPECT_FALSE(loadStoredScreenSize().has_value()) << text;
  }
}

TEST_F(MouseFixture, TheSettingsBlockCarriesTheStoredScreenSize) {
  zr::testing::TempFolder config;
  const zr::testing::ScopedEnv env("XDG_CONFIG_HOME", config.path().string());
  // Nothing stored: 1920 x 1080.
  ASSERT_EQ(model_->writeSettings(0, 0, 0, 0, 0), 1);
  EXPECT_EQ(le16(settingsMemory(), 60), 1920);
  EXPECT_EQ(le16(settingsMemory(), 62), 1080);
  ASSERT_TRUE(storeScreenSize({3440, 1440}));
  open(sim::SimProduct::Mouse);  // a new model, as a new zrctl run makes
  ASSERT_EQ(model_->writeSettings(0, 0, 0, 0, 0), 1);
  EXPECT_EQ(le16(settingsMemory(), 60), 3440);
  EXPECT_EQ(le16(settingsMemory(), 62), 1440);
  // What the window gives wins over the stored size.
  model_->setScreenSize(1280, 1024);
  ASSERT_EQ(model_->writeSettings(0, 0, 0, 0, 0), 1);
  EXPECT_EQ(le16(settingsMemory(), 60), 1280);
}

}  // namespace
}  // namespace zr::devices::testing

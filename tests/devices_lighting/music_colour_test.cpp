// The music colour handed to the capture: the selected group of the user's AudioFile.json, or of
// the default copy when the user has none.

#include "core/devices/music_colour.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/data_home.h"

namespace zr::devices {
namespace {

TEST(MusicColour, TheSelectedGroupOfTheUsersFileOrOfTheDefaultCopy) {
  zr::testing::DataHome home;
  // No user file yet: the default copy's selected group (0, "Fire").
  std::optional<lighting::Rgb> colour = storedMusicColour();
  ASSERT_TRUE(colour.has_value());
  EXPECT_EQ(*colour, (lighting::Rgb{255, 64, 0}));

  const std::filesystem::path file = home.kindFolder("x").parent_path() / "AudioFile.json";
  std::ofstream(file) << R"({"Device": {"AudioLightInfo": {"nAudioStyle": 2,
      "nStyleR2": 10, "nStyleG2": 20, "nStyleB2": 30, "nStyleR0": 1}}})";
  colour = storedMusicColour();
  ASSERT_TRUE(colour.has_value());
  EXPECT_EQ(*colour, (lighting::Rgb{10, 20, 30}));
}

}  // namespace
}  // namespace zr::devices

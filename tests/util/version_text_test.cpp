/*
 * Checks how versions are shown: an application version becomes V and exactly four dot-separated
 * numbers, with missing ones filled in as zero, while anything else passes through unchanged; a
 * firmware release number becomes V and four hex digits.
 */
#include "core/util/version_text.h"

#include <gtest/gtest.h>

namespace zr::util {
namespace {

TEST(VersionText, ApplicationVersionsHaveFourNumbers) {
  const struct {
    const char* given;
    const char* shown;
  } cases[] = {
      {"1.0.0", "V1.0.0.0"},
      {"V1.0.0.0", "V1.0.0.0"},
      {"v2.1", "V2.1.0.0"},
      {"1.2.0.13", "V1.2.0.13"},
      {"3", "V3.0.0.0"},
      // Anything else is shown as the server or table wrote it.
      {"1.0.0.0.1", "1.0.0.0.1"},
      {"1..0", "1..0"},
      {"beta", "beta"},
      {"V", "V"},
      {"", ""},
      {"1.0-rc1", "1.0-rc1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(applicationVersionText(c.given), c.shown) << c.given;
  }
  // The build version is already in its shown form, so passing it through changes nothing.
  EXPECT_EQ(applicationVersionText(buildVersionText()), buildVersionText());
  EXPECT_EQ(buildVersionText().front(), 'V');
}

TEST(VersionText, FirmwareIsTheReleaseNumberInFourHexDigits) {
  EXPECT_EQ(firmwareVersionText(0x0210), "V0210");
  EXPECT_EQ(firmwareVersionText(0x0105), "V0105");
  EXPECT_EQ(firmwareVersionText(0x1a2b), "V1a2b");
  // Zero gives an empty string rather than V0000.
  EXPECT_EQ(firmwareVersionText(0), "");
}

}  // namespace
}  // namespace zr::util

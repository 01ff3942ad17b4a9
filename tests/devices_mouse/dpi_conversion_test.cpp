#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/devices/dpi_conversion.h"

namespace zr::devices {
namespace {

constexpr DpiScale kTwoSlope{0x3325, 100, 100, 200};  // sensor, step, steps, base
constexpr DpiScale kOther{0x1234, 50, 200, 100};

struct SliderCase {
  DpiScale scale;
  int32_t slider;
  int32_t dpi;
};

TEST(DpiConversionTest, SliderToDpi) {
  const SliderCase cases[] = {
      {kTwoSlope, 0, 200},
      {kTwoSlope, 48, 5000},
      {kTwoSlope, 49, 5200},
      {kTwoSlope, 50, 5400},
      {kOther, 10, 600},
      {kOther, 60, 3100},
      {kOther, -3, 100},                         // negative positions count as 0
      {{0x3325, 0, 10, 50}, 60, 50 + 12 * 200},  // step 0: only the upper slope adds
  };
  for (const SliderCase& c : cases) {
    EXPECT_EQ(sliderToDpi(c.scale, c.slider), c.dpi) << "slider " << c.slider;
  }
}

struct TypedCase {
  DpiScale scale;
  std::string text;
  int32_t slider;
};

TEST(DpiConversionTest, TypedValueIsTheExactInverseOfTheShownValue) {
  const TypedCase cases[] = {
      {kTwoSlope, "5000", 48},
      {kTwoSlope, "5200", 49},  // the value slider 49 shows
      {kTwoSlope, "5400", 50},
      {kTwoSlope, "5399", 49},  // between two shown values: truncates
      {kTwoSlope, "5100", 48},
      {kTwoSlope, "4999", 47},
      {kTwoSlope, "100", 0},      // below base
      {kTwoSlope, "", 0},         // empty: "0"
      {kTwoSlope, "99999", 100},  // limited to the slider range
      {kOther, "625", 10},
      {kOther, "600", 10},
      {kOther, "649", 10},
      {kOther, "12abc", 0},  // leading digits only: 12, raised to the base
      {kOther, "abc", 0},
      {{0x1234, 0, 0, 100}, "5000", 0},  // step 0 never divides
      {{0x3325, 0, 10, 50}, "500", 10},  // step 0 on the two-slope sensor: upper slope, limited
  };
  for (const TypedCase& c : cases) {
    EXPECT_EQ(dpiTextToSlider(c.scale, c.text), c.slider) << "\"" << c.text << "\"";
  }
}

TEST(DpiConversionTest, EveryShownValueTypesBackToItsPosition) {
  for (const DpiScale& scale : {kTwoSlope, kOther, DpiScale{0x3325, 50, 239, 50}}) {
    for (int32_t s = 0; s <= scale.steps; ++s) {
      ASSERT_EQ(dpiToSlider(scale, sliderToDpi(scale, s)), s) << "sensor " << scale.sensor;
    }
  }
}

TEST(DpiConversionTest, ScaleFromDeviceInformation) {
  std::array<uint8_t, 34> info{};
  info[9] = 0x25;
  info[10] = 0x33;
  info[11] = 50;
  info[12] = 239;
  info[14] = 50;
  const DpiScale scale = DpiScale::fromDeviceInfo(info);
  EXPECT_TRUE(scale.twoSlope());
  EXPECT_EQ(scale.step, 50);
  EXPECT_EQ(scale.steps, 239);
  EXPECT_EQ(scale.base, 50);
  EXPECT_EQ(scale.maxDpi(), 239 * 50);
  EXPECT_EQ(DpiScale::fromDeviceInfo(std::span<const uint8_t>(info.data(), 10)).step, 0);
}

}  // namespace
}  // namespace zr::devices

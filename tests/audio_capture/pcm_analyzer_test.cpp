#include "platform/pulse/pcm_analyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace zr::audio {
namespace {

std::vector<std::int16_t> sine(double hz, double amplitude, unsigned rate, std::size_t frames,
                               unsigned channels = 2) {
  std::vector<std::int16_t> pcm(frames * channels);
  for (std::size_t i = 0; i < frames; ++i) {
    const double v = amplitude * 32767.0 * std::sin(2 * std::numbers::pi * hz * i / rate);
    for (unsigned c = 0; c < channels; ++c) {
      pcm[i * channels + c] = static_cast<std::int16_t>(std::lround(v));
    }
  }
  return pcm;
}

std::size_t peakIndex(const lighting::AudioFrame& f) {
  return static_cast<std::size_t>(std::max_element(f.spectrum.begin(), f.spectrum.end()) -
                                  f.spectrum.begin());
}

TEST(SpectrumAnalyzer, SineLandsInItsBin) {
  struct Case {
    double hz;
    unsigned rate;
    unsigned channels;
  };
  for (const Case c : {Case{1000, 48000, 2}, Case{440, 44100, 1}, Case{5000, 48000, 2}}) {
    SpectrumAnalyzer a(c.rate, c.channels);
    ASSERT_TRUE(a.push(sine(c.hz, 0.5, c.rate, 2048, c.channels)));
    lighting::AudioFrame f;
    a.analyse(f, lighting::Rgb{255, 0, 0});
    const std::size_t expected =
        static_cast<std::size_t>(std::lround(c.hz * SpectrumAnalyzer::kFftSize / c.rate)) - 1;
    const std::size_t peak = peakIndex(f);
    EXPECT_NEAR(static_cast<double>(peak), static_cast<double>(expected), 1.0) << c.hz;
    EXPECT_NEAR(a.valueFrequency(peak), c.hz, c.rate / 1024.0 * 1.5);
    // The square root of half scale (less a little where the tone falls between two bins).
    EXPECT_NEAR(f.spectrum[peak], SpectrumAnalyzer::kSpectrumGain * std::sqrt(0.5), 600);
    // Far from the tone the spectrum is near the floor.
    EXPECT_LT(f.spectrum[(peak + 200) % 500], 600);
    // Loudness of a half-scale sine: -6 dB on a 60 dB scale.
    EXPECT_NEAR(f.levels[3], 1800, 40);
    EXPECT_EQ(f.levels[0], 255 * f.levels[3] / 2000);
    EXPECT_EQ(f.levels[1], 0);
    EXPECT_NEAR(f.levels[4], 1800, 40);
  }
}

TEST(SpectrumAnalyzer, SilenceGivesZerosAndLevelsReset) {
  SpectrumAnalyzer a(48000);
  a.push(std::vector<std::int16_t>(2048, 0));
  lighting::AudioFrame f;
  a.analyse(f, lighting::Rgb{255, 255, 255});
  EXPECT_TRUE(std::all_of(f.spectrum.begin(), f.spectrum.end(), [](int v) { return v == 0; }));
  EXPECT_EQ(f.levels, (std::array<std::int32_t, 6>{}));
  a.push(sine(1000, 1.0, 48000, 512));
  a.analyse(f, lighting::Rgb{});
  EXPECT_GT(f.levels[3], 1900);
  a.analyse(f, lighting::Rgb{});  // nothing pushed since: levels back to 0
  EXPECT_EQ(f.levels[3], 0);
}

// The keyboard shows how much the spectrum changes: those changes must grow with the level. A
// sine at a quarter of the amplitude (-12 dB) gives half the value, not a fixed step less.
TEST(SpectrumAnalyzer, ValuesGrowWithTheSquareRootOfTheAmplitude) {
  const auto peakValue = [](double amplitude) {
    SpectrumAnalyzer a(48000);
    a.push(sine(1500, amplitude, 48000, 2048));
    lighting::AudioFrame f;
    a.analyse(f, lighting::Rgb{});
    return static_cast<double>(f.spectrum[peakIndex(f)]);
  };
  const double half = peakValue(0.5);
  EXPECT_NEAR(peakValue(0.125) / half, 0.5, 0.02);
  EXPECT_NEAR(peakValue(0.5 / 16) / half, 0.25, 0.02);
}

TEST(SpectrumAnalyzer, RejectsPartialFramesAndKeepsValuesInRange) {
  SpectrumAnalyzer a(48000, 2);
  EXPECT_FALSE(a.push(std::vector<std::int16_t>(3, 1000)));
  std::vector<std::int16_t> square(4096);
  for (std::size_t i = 0; i < square.size(); ++i) {
    square[i] = (i / 8) % 2 == 0 ? 32767 : -32768;
  }
  ASSERT_TRUE(a.push(square));
  lighting::AudioFrame f;
  a.analyse(f, lighting::Rgb{255, 255, 255});
  for (std::int32_t v : f.spectrum) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, SpectrumAnalyzer::kSpectrumMax);
  }
  for (std::int32_t v : f.levels) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 2000);
  }
}

}  // namespace
}  // namespace zr::audio

#pragma once
// Turns captured PCM into what music lighting consumes: a 1024-point spectrum of the latest
// samples (Hann window) as 500 values, and the level values (music colour scaled by loudness,
// loudness, left and right peaks). Independent of any sound server.
//
// The keyboard does not show the spectrum itself but how much it changed since the block
// before (the band reduction sums the changes of neighbouring values; the visualisation maps a
// band value of 2000 to all six rows). On a decibel scale those changes are the same for quiet
// and loud sound (noise moves every bin by some 6 dB whatever its level), so loud music lit no
// more than the bottom row. The values are therefore the square root of each bin's amplitude
// (the ear's loudness grows about so), times kSpectrumGain: the changes grow with the sound's
// level, silence gives none, and music at an ordinary loudness (pink noise at -12 dBFS) lights
// about four of the six rows.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/lighting/audio_capture.h"

namespace zr::audio {

class SpectrumAnalyzer {
 public:
  static constexpr std::size_t kFftSize = 1024;
  // A full-scale sine's bin has the value kSpectrumGain (half scale about 0.71 of it); values
  // stop at kSpectrumMax.
  static constexpr double kSpectrumGain = 12000.0;
  static constexpr std::int32_t kSpectrumMax = 16000;
  // Decibels below full scale that map to 0 for the levels (full scale maps to 2000).
  static constexpr double kLevelFloorDb = 60.0;

  // channels is 1 or 2 (other values count as 2).
  explicit SpectrumAnalyzer(unsigned sampleRate, unsigned channels = 2);
  ~SpectrumAnalyzer();
  SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
  SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

  // Adds interleaved signed 16-bit samples. A block that is not a whole number of frames is
  // rejected (false) and changes nothing.
  bool push(std::span<const std::int16_t> interleaved);
  // Computes the spectrum of the latest kFftSize frames and the levels of everything pushed
  // since the last call, colouring levels 0-2 with `colour`.
  void analyse(zr::lighting::AudioFrame& out, zr::lighting::Rgb colour);

  // Centre frequency of spectrum value i (value i is FFT bin i + 1).
  double valueFrequency(std::size_t index) const;
  unsigned sampleRate() const { return sampleRate_; }
  unsigned channels() const { return channels_; }

 private:
  struct Fft;
  unsigned sampleRate_;
  unsigned channels_;
  std::unique_ptr<Fft> fft_;
  std::vector<float> history_;  // mono, ring buffer of kFftSize
  std::size_t writePos_ = 0;
  std::vector<float> window_;
  std::vector<float> input_;
  double sumSquares_ = 0;
  std::size_t levelSamples_ = 0;
  float peakLeft_ = 0;
  float peakRight_ = 0;
};

}  // namespace zr::audio

#pragma once
// Turns captured PCM into what music lighting consumes: a 1024-point spectrum of the latest
// samples (Hann window) as 500 values 0-2000 on a decibel scale, and the level values (music
// colour scaled by loudness, loudness, left and right peaks). Independent of any sound server.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/lighting/audio_capture.h"

namespace zr::audio {

class SpectrumAnalyzer {
 public:
  static constexpr std::size_t kFftSize = 1024;
  // Decibels below full scale that map to 0 (full scale maps to 2000).
  static constexpr double kSpectrumFloorDb = 80.0;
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

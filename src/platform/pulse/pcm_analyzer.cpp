/*
 * Turns interleaved 16-bit frames into a mono ring buffer while adding up squares and per-channel
 * peaks. analyse() then windows the ring in time order, runs a real FFT through the Fft holder,
 * and fills an AudioFrame's spectrum and levels. The spectrum always covers the last kFftSize
 * frames, with zeros before that many have arrived. The levels cover only what was pushed since
 * the previous analyse(), which resets them.
 */
#include "platform/pulse/pcm_analyzer.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zr::audio {
namespace {

std::int32_t dbScale(double amplitude, double floorDb) {
  if (amplitude <= 0) {
    return 0;
  }
  const double db = 20.0 * std::log10(amplitude);
  const double scaled = (db + floorDb) / floorDb * lighting::AudioFrame::kFullScale;
  return static_cast<std::int32_t>(
      std::clamp(scaled, 0.0, static_cast<double>(lighting::AudioFrame::kFullScale)));
}

}  // namespace

struct SpectrumAnalyzer::Fft {
  kiss_fftr_cfg cfg = nullptr;
  std::vector<kiss_fft_cpx> out;
  Fft()
      : cfg(kiss_fftr_alloc(static_cast<int>(kFftSize), 0, nullptr, nullptr)),
        out(kFftSize / 2 + 1) {}
  ~Fft() { kiss_fftr_free(cfg); }
  Fft(const Fft&) = delete;
  Fft& operator=(const Fft&) = delete;
};

SpectrumAnalyzer::SpectrumAnalyzer(unsigned sampleRate, unsigned channels)
    : sampleRate_(sampleRate == 0 ? 48000 : sampleRate),
      channels_(channels == 1 ? 1 : 2),
      fft_(std::make_unique<Fft>()),
      history_(kFftSize, 0.0F),
      window_(kFftSize),
      input_(kFftSize) {
  // Periodic Hann window (dividing by N, not N−1): window_[0] is 0 and the peak of 1 falls at i =
  // 512.
  for (std::size_t i = 0; i < kFftSize; ++i) {
    window_[i] = static_cast<float>(
        0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / kFftSize));
  }
}

SpectrumAnalyzer::~SpectrumAnalyzer() = default;

bool SpectrumAnalyzer::push(std::span<const std::int16_t> interleaved) {
  // Rejecting before the loop keeps the stereo read of i + 1 inside the span.
  if (interleaved.size() % channels_ != 0) {
    return false;
  }
  for (std::size_t i = 0; i < interleaved.size(); i += channels_) {
    const float left = static_cast<float>(interleaved[i]) / 32768.0F;
    const float right = channels_ == 2 ? static_cast<float>(interleaved[i + 1]) / 32768.0F : left;
    const float mono = (left + right) * 0.5F;
    history_[writePos_] = mono;
    writePos_ = (writePos_ + 1) % kFftSize;
    sumSquares_ += static_cast<double>(mono) * mono;
    ++levelSamples_;
    peakLeft_ = std::max(peakLeft_, std::fabs(left));
    peakRight_ = std::max(peakRight_, std::fabs(right));
  }
  return true;
}

double SpectrumAnalyzer::valueFrequency(std::size_t index) const {
  return static_cast<double>(index + 1) * sampleRate_ / kFftSize;
}

void SpectrumAnalyzer::analyse(lighting::AudioFrame& out, lighting::Rgb colour) {
  for (std::size_t i = 0; i < kFftSize; ++i) {
    // Starting at writePos_ reads the ring oldest first, so the window lines up with time order.
    input_[i] = history_[(writePos_ + i) % kFftSize] * window_[i];
  }
  kiss_fftr(fft_->cfg, input_.data(), fft_->out.data());
  // A full-scale sine gives |X| = N / 4 under the Hann window.
  constexpr double kNorm = 4.0 / kFftSize;
  for (std::size_t i = 0; i < lighting::AudioFrame::kSpectrumValues; ++i) {
    // Bin 0 (DC) is skipped. out holds 513 bins, so kSpectrumValues must stay below 513.
    const kiss_fft_cpx c = fft_->out[i + 1];
    const double magnitude = std::hypot(static_cast<double>(c.r), static_cast<double>(c.i));
    const double compressed = kSpectrumGain * std::sqrt(magnitude * kNorm);
    out.spectrum[i] =
        static_cast<std::int32_t>(std::min(compressed, static_cast<double>(kSpectrumMax)));
  }
  const double rms = levelSamples_ > 0 ? std::sqrt(sumSquares_ / levelSamples_) : 0.0;
  // Scaling the RMS by √2 makes a full-scale sine (RMS 0.707) read as amplitude 1, that is, full
  // scale.
  const std::int32_t loudness = dbScale(rms * std::numbers::sqrt2, kLevelFloorDb);
  const auto tint = [&](std::uint8_t c) {
    // Scales a colour channel by loudness: red 255 at loudness 1000 of 2000 gives 127.
    return static_cast<std::int32_t>(std::int64_t{c} * loudness / lighting::AudioFrame::kFullScale);
  };
  out.levels = {tint(colour.red),
                tint(colour.green),
                tint(colour.blue),
                loudness,
                dbScale(peakLeft_, kLevelFloorDb),
                dbScale(peakRight_, kLevelFloorDb)};
  // With no push before the next call, its levels come out 0.
  sumSquares_ = 0;
  levelSamples_ = 0;
  peakLeft_ = 0;
  peakRight_ = 0;
}

}  // namespace zr::audio

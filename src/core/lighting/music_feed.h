#pragma once
// Carries captured audio to the keyboard's animation: the spectrum goes through the band
// reduction (every third block reaches the keyboard), the level values go straight on.

#include <cstdint>
#include <mutex>
#include <span>

#include "core/lighting/audio_capture.h"
#include "core/lighting/lighting_scheduler.h"
#include "core/lighting/band_reduction.h"

namespace zr::lighting {

class MusicFeed {
 public:
  // `keyboard` is the scheduler's id of a device whose animation is a KeyboardAnimation; 0 when
  // there is no keyboard (blocks are then reduced but handed to nobody).
  MusicFeed(LightingScheduler& scheduler, LightingScheduler::DeviceId keyboard);

  void onFrame(const AudioFrame& frame);
  // False when the block has the wrong size (it is then ignored).
  bool onSpectrum(std::span<const std::int32_t> block);
  bool onLevels(std::span<const std::int32_t> block);

  SpectrumReduction::Bands bands() const;
  std::uint64_t spectraHandedOn() const;

 private:
  LightingScheduler& scheduler_;
  LightingScheduler::DeviceId keyboard_;
  mutable std::mutex mutex_;
  SpectrumReduction reduction_;
  std::uint64_t handedOn_ = 0;
};

}  // namespace zr::lighting

#pragma once
// Carries captured audio to the keyboard's animation: the spectrum goes through the band
// reduction (every third block reaches the keyboard), the level values go straight on. Silence
// that goes on (all values 0, as the block before) is not handed on again, so a quiet capture
// wakes neither the lighting thread nor a preview; the first sound is handed on at once.

#include <cstdint>
#include <mutex>
#include <span>

#include "core/lighting/audio_capture.h"
#include "core/lighting/band_reduction.h"
#include "core/lighting/lighting_scheduler.h"

namespace zr::lighting {

class MusicFeed {
 public:
  // `keyboard` is the scheduler's id of a device whose animation is a KeyboardAnimation; 0 when
  // there is no keyboard (blocks are then reduced but handed to nobody).
  MusicFeed(LightingScheduler& scheduler, LightingScheduler::DeviceId keyboard);

  // True when the frame brought sound (a value other than 0) after silence, or is the first
  // frame: a reader that stopped asking during the silence may start again. Frames come from
  // one thread at a time.
  bool onFrame(const AudioFrame& frame);
  // False when the block has the wrong size (it is then ignored).
  bool onSpectrum(std::span<const std::int32_t> block);
  bool onLevels(std::span<const std::int32_t> block);

  SpectrumReduction::Bands bands() const;
  std::uint64_t spectraHandedOn() const;
  // Whether the last bands and levels handed on were all 0.
  bool silent() const;

 private:
  LightingScheduler& scheduler_;
  LightingScheduler::DeviceId keyboard_;
  mutable std::mutex mutex_;
  SpectrumReduction reduction_;
  std::uint64_t handedOn_ = 0;
  // Not silent at first, so a new feed hands its first silence on (the keyboard may still hold
  // the sound of an earlier capture).
  bool bandsSilent_ = false;
  bool levelsSilent_ = false;
  bool sounding_ = false;  // onFrame's thread only
};

}  // namespace zr::lighting

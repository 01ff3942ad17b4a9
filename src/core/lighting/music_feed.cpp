#include "core/lighting/music_feed.h"

#include "core/lighting/keyboard_animation.h"

namespace zr::lighting {

MusicFeed::MusicFeed(LightingScheduler& scheduler, LightingScheduler::DeviceId keyboard)
    : scheduler_(scheduler), keyboard_(keyboard) {}

void MusicFeed::onFrame(const AudioFrame& frame) {
  onSpectrum(frame.spectrum);
  onLevels(frame.levels);
}

bool MusicFeed::onSpectrum(std::span<const std::int32_t> block) {
  std::optional<SpectrumReduction::Bands> bands;
  {
    std::lock_guard lock(mutex_);
    if (block.size() != SpectrumReduction::kSpectrumValues) {
      return false;
    }
    bands = reduction_.onSpectrum(block);
    if (bands && keyboard_ != 0) {
      ++handedOn_;
    }
  }
  if (bands && keyboard_ != 0) {
    scheduler_.updateAs<KeyboardAnimation>(
        keyboard_, [&](KeyboardAnimation& keyboard) { keyboard.audioSpectrum(*bands); });
  }
  return true;
}

bool MusicFeed::onLevels(std::span<const std::int32_t> block) {
  if (block.size() != AudioFrame::kLevelValues) {
    return false;
  }
  if (keyboard_ != 0) {
    scheduler_.updateAs<KeyboardAnimation>(
        keyboard_, [&](KeyboardAnimation& keyboard) { keyboard.audioLevels(block); });
  }
  return true;
}

SpectrumReduction::Bands MusicFeed::bands() const {
  std::lock_guard lock(mutex_);
  return reduction_.bands();
}

std::uint64_t MusicFeed::spectraHandedOn() const {
  std::lock_guard lock(mutex_);
  return handedOn_;
}

}  // namespace zr::lighting

/*
 * Forwards captured audio frames to the keyboard animation through the scheduler. onFrame feeds
 * the spectrum first and then the levels. Each block is size-checked and then reduced or passed on
 * under the mutex. The frame's joint silence is then compared with the previous frame to report
 * sound that resumes. The two silence flags are kept apart, so a silent spectrum does not hide
 * levels that still sound. Each scheduler update runs after the lock is released.
 */
#include "core/lighting/music_feed.h"

#include <algorithm>

#include "core/lighting/keyboard_animation.h"

namespace zr::lighting {
namespace {

bool allZero(std::span<const std::int32_t> values) {
  return std::all_of(values.begin(), values.end(), [](std::int32_t v) { return v == 0; });
}

}  // namespace

MusicFeed::MusicFeed(LightingScheduler& scheduler, LightingScheduler::DeviceId keyboard)
    : scheduler_(scheduler), keyboard_(keyboard) {}

bool MusicFeed::onFrame(const AudioFrame& frame) {
  onSpectrum(frame.spectrum);
  onLevels(frame.levels);
  // The result is true only on the edge from silence, or from the initial state, to sound.
  // sounding_ follows every frame, so the next silent frame arms it again.
  const bool sounding = !silent();
  const bool resumed = sounding && !sounding_;
  sounding_ = sounding;
  return resumed;
}

bool MusicFeed::silent() const {
  std::lock_guard lock(mutex_);
  return bandsSilent_ && levelsSilent_;
}

bool MusicFeed::onSpectrum(std::span<const std::int32_t> block) {
  std::optional<SpectrumReduction::Bands> bands;
  {
    std::lock_guard lock(mutex_);
    if (block.size() != SpectrumReduction::kSpectrumValues) {
      return false;
    }
    // The reduction yields bands only for some blocks. Without bands, the silence flag keeps its
    // value and nothing is counted or handed on.
    bands = reduction_.onSpectrum(block);
    if (bands) {
      const bool quiet = allZero(*bands);
      // A quiet result after a quiet one returns before counting, so handedOn_ counts only bands
      // that actually reach the keyboard.
      if (quiet && bandsSilent_) {
        return true;  // still silent: the keyboard has these bands already
      }
      bandsSilent_ = quiet;
    }
    // handedOn_ is counted under the lock, but updateAs is called after the lock is released, so
    // the scheduler's work never runs while mutex_ is held.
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
  {
    std::lock_guard lock(mutex_);
    const bool quiet = allZero(block);
    // The silence state is tracked even when keyboard_ is 0; only the hand-over below depends on
    // it.
    if (quiet && levelsSilent_) {
      return true;  // still silent: the keyboard has these levels already
    }
    levelsSilent_ = quiet;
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

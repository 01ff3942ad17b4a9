/*
 * Maps the common sync effects to and from each kind's mode numbers through the light-mode tables.
 * It turns a source record into parameters and then into per-kind records, and runs the host-side
 * effect engine. The engine counts passes and draws a frame when the speed's threshold is reached
 * or a parameter change left a draw pending. Each frame derives one colour from phase, colour and
 * flash state that persist across frames.
 */
#include "core/lighting/sync_lighting.h"

#include <algorithm>

#include "core/lighting/led_animation_tables.h"
#include "core/lighting/light_mode_table.h"
#include "core/lighting/phase_step.h"

namespace zr::lighting {
namespace {

using T = LedAnimationTables;

constexpr std::size_t kEffects = 5;
constexpr std::size_t kSpeedColumns = 15;

// Each effect row copies the shared step intervals for the first kLevelCount speeds. The remaining
// columns stay 0, which pass treats as drawing on every tick.
constexpr std::array<std::array<std::uint8_t, kSpeedColumns>, kEffects> makeSpeedTable() {
  std::array<std::array<std::uint8_t, kSpeedColumns>, kEffects> table{};
  for (auto& row : table) {
    for (std::size_t s = 0; s < T::kLevelCount; ++s) {
      row[s] = T::kStepIntervals[s];
    }
  }
  return table;
}
constexpr auto kSyncSpeeds = makeSpeedTable();

// Any effect value beyond Off uses the last row.
std::size_t effectRow(SyncEffect effect) {
  return std::min<std::size_t>(static_cast<std::size_t>(effect), kEffects - 1);
}

}  // namespace

// Both directions come from the kinds' light-mode tables, where each mode names its common
// effect.
std::optional<std::uint8_t> syncModeFor(DeviceKind kind, SyncEffect effect) {
  if (!isKnownKind(kind)) {
    return std::nullopt;
  }
  // If several modes name the same effect, the first in the table wins.
  for (const LightModeFacts& facts : lightModes(kind)) {
    if (facts.common == effect) {
      return facts.mode;
    }
  }
  return std::nullopt;
}

std::optional<SyncEffect> syncEffectForMode(DeviceKind kind, std::uint8_t mode) {
  if (!isKnownKind(kind)) {
    return std::nullopt;
  }
  return lightModeFacts(kind, mode).common;
}

std::optional<SyncParameters> planSync(DeviceKind sourceKind,
                                       std::span<const std::uint8_t> record) {
  // Eight bytes cover the mode through the three colour bytes. A shorter record yields nullopt, so
  // nothing is changed.
  if (record.size() < 8) {
    return std::nullopt;
  }
  const auto effect = syncEffectForMode(sourceKind, record[0]);
  if (!effect) {
    return std::nullopt;
  }
  return SyncParameters{*effect,   record[1], record[2],
                        record[3], record[4], Rgb{record[5], record[6], record[7]}};
}

std::optional<std::array<std::uint8_t, 14>> syncRecordFor(DeviceKind kind,
                                                          std::span<const std::uint8_t> source,
                                                          SyncEffect effect) {
  const auto mode = syncModeFor(kind, effect);
  if (!mode) {
    return std::nullopt;
  }
  // The copy is zero-padded to 14 bytes and drops source bytes beyond 14. Only the mode byte is
  // replaced.
  std::array<std::uint8_t, 14> copy{};
  std::copy_n(source.begin(), std::min(source.size(), copy.size()), copy.begin());
  copy[0] = *mode;
  return copy;
}

unsigned syncThreshold(SyncEffect effect, std::uint8_t speed) {
  // Speeds above 14 use column 14.
  return kSyncSpeeds[effectRow(effect)][std::min<std::size_t>(speed, kSpeedColumns - 1)];
}

void SyncEffectEngine::setParameters(const SyncParameters& parameters) {
  parameters_ = parameters;
  // A new parameter set draws on the next pass and restarts the count. The phases and flash state
  // are kept.
  drawPending_ = true;
  count_ = 0;
}

bool SyncEffectEngine::pass(std::int64_t nowMs) {
  ++count_;
  // With a threshold of 3, passes 1 and 2 return false and pass 3 draws and resets the count. A
  // threshold of 0 draws every pass.
  if (!drawPending_ && count_ < syncThreshold(parameters_.effect, parameters_.speed)) {
    return false;
  }
  drawPending_ = false;
  count_ = 0;
  frame(nowMs);
  return true;
}

std::uint32_t SyncEffectEngine::passesUntilChange() const {
  if (drawPending_) {
    return 1;
  }
  // Static and Off change only through setParameters, which sets drawPending_, so no pass is due
  // until then.
  if (parameters_.effect == SyncEffect::Static || parameters_.effect == SyncEffect::Off) {
    return kIdle;
  }
  const unsigned t = syncThreshold(parameters_.effect, parameters_.speed);
  // With a threshold of 3 and one pass counted, 2 passes remain. A threshold of 0 gives 1.
  return t > count_ ? t - count_ : 1;
}

void SyncEffectEngine::frame(std::int64_t nowMs) {
  ++frames_;
  const std::uint8_t alpha = T::brightness(parameters_.brightness);
  switch (parameters_.effect) {
    case SyncEffect::Static:
      colour_ = withBrightness(parameters_.colour, alpha);
      break;
    case SyncEffect::Off:
      colour_ = LedColour{};
      break;
    case SyncEffect::Spectrum:
      // Spectrum walks the wheel one step per frame and wraps at its period.
      spectrumPosition_ = phaseStep(true, T::kWheelPeriod, spectrumPosition_, 1);
      colour_ = withBrightness(T::wheel(spectrumPosition_), alpha);
      break;
    case SyncEffect::Breathing: {
      breathingPhase_ =
          phaseStep(parameters_.direction != 0, T::kBreathingPeriod, breathingPhase_, 1);
      Rgb c = parameters_.colour;
      if (parameters_.multicolour != 0) {
        // The colour advances 16 wheel steps on each frame whose phase is 0 or 1.
        if (breathingPhase_ <= 1) {
          breathingColour_ = phaseStep(true, T::kWheelPeriod, breathingColour_, 16);
        }
        c = T::wheel(breathingColour_);
      }
      colour_ = withBrightness(c, scale8(alpha, T::breathing(breathingPhase_)));
      break;
    }
    case SyncEffect::Flash: {
      // Flash runs on time, not passes. The period is Breathing's threshold at this speed times
      // 200, so a threshold of 3 gives 600 ms. The first frame after construction toggles at once.
      const std::int64_t period =
          std::int64_t{syncThreshold(SyncEffect::Breathing, parameters_.speed)} * 200;
      if (!flashToggled_ || nowMs - lastToggleMs_ >= period) {
        flashToggled_ = true;
        flashOn_ = !flashOn_;
        lastToggleMs_ = nowMs;
        // Each toggle, whether on or off, moves the multicolour flash 14 wheel steps, and it
        // restarts at 0 once the wheel period is reached.
        flashColour_ = static_cast<std::uint8_t>(flashColour_ + 14);
        if (flashColour_ >= T::kWheelPeriod) {
          flashColour_ = 0;
        }
      }
      if (!flashOn_) {
        colour_ = LedColour{};
      } else {
        colour_ = withBrightness(
            parameters_.multicolour != 0 ? T::wheel(flashColour_) : parameters_.colour, alpha);
      }
      break;
    }
  }
}

}  // namespace zr::lighting

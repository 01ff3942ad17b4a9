/*
 * KeyboardAnimation draws one frame per step into the 126-entry LED buffer, choosing the routine
 * from the step kind that keyboardMode gives for the current light mode. Grid effects walk the
 * occupied cells with forEachKey and use axisValue to turn each cell into a phase offset.
 * Reactive, twinkle and scanner share keys_: each step fades every level, raises some keys to 255
 * and draws them through showReactive. The music modes hand the buffer to KeyboardMusic and count
 * unchanged silent steps in quietSteps_, which still() reads to stop stepping; new sound or new
 * audio settings reset that count.
 */
#include "core/lighting/keyboard_animation.h"

#include <algorithm>
#include <cstdlib>

#include "core/lighting/led_animation_tables.h"
#include "core/lighting/phase_step.h"
#include "core/lighting/reactive.h"

namespace zr::lighting {
namespace {

using T = LedAnimationTables;
using G = KeyGridTable;

// Gives a cell's distance along the axis, which callers multiply by a stride. CentreRows folds the
// rows about the middle: rows 2 and 3 give 0, rows 1 and 4 give 1, rows 0 and 5 give 2. Radial is
// the larger of the column and row distances from column 10, row 2, so cell (13, 0) gives max(3,
// 2) = 3.
unsigned axisValue(GridAxis axis, int x, int y) {
  switch (axis) {
    case GridAxis::Column:
      return static_cast<unsigned>(x);
    case GridAxis::Row:
      return static_cast<unsigned>(y);
    case GridAxis::Diagonal:
      return static_cast<unsigned>(x + y);
    case GridAxis::AntiDiagonal:
      return static_cast<unsigned>(x + (5 - y));
    case GridAxis::CentreColumns:
      return static_cast<unsigned>(std::abs(x - 11));
    case GridAxis::CentreRows:
      return static_cast<unsigned>(std::abs(2 * y - 5) / 2);
    case GridAxis::Radial:
      return static_cast<unsigned>(std::max(std::abs(x - 10), std::abs(y - 2)));
  }
  return 0;
}

// Columns are the outer loop and rows the inner one, and cells without a key are skipped, so
// callbacks only ever receive real key positions.
template <typename F>
void forEachKey(F&& f) {
  for (int x = 0; x < static_cast<int>(G::kColumns); ++x) {
    for (int y = 0; y < static_cast<int>(G::kRows); ++y) {
      if (const auto k = G::key(x, y)) {
        f(x, y, *k);
      }
    }
  }
}

}  // namespace

KeyboardAnimation::KeyboardAnimation() : LedAnimation(DeviceKind::Keyboard, kLedCount) {}

bool KeyboardAnimation::streamsFrames() const {
  return settings().mode == kMusicMode || settings().mode == kMusicColourMode;
}

void KeyboardAnimation::setAudioLight(const AudioLightSettings& audio) {
  music_.setAudioLight(audio);
  quietSteps_ = 0;  // the background may have changed: draw again
}

bool KeyboardAnimation::audioSpectrum(std::span<const std::int32_t> data) {
  // The flag tells KeyboardMusic that light mode 29 is active. Only data that is accepted and
  // leaves the music non-silent wakes the quiet counter, so a stream of zeros still lets still()
  // settle.
  const bool taken = music_.audioSpectrum(data, settings().mode == kMusicMode);
  if (taken && !music_.silent()) {
    quietSteps_ = 0;
  }
  return taken;
}

bool KeyboardAnimation::audioLevels(std::span<const std::int32_t> data) {
  const bool taken = music_.audioLevels(data);
  if (taken && !music_.silent()) {
    quietSteps_ = 0;
  }
  return taken;
}

void KeyboardAnimation::setCustomColours(std::span<const LedColour> colours) {
  custom_.fill(LedColour{});
  std::copy_n(colours.begin(), std::min(colours.size(), custom_.size()), custom_.begin());
}

bool KeyboardAnimation::pressKey(std::uint8_t position) {
  // The position bound keeps the writes below inside the 126-entry level and phase arrays.
  if (keyboardMode(settings().mode).step != KeyboardStep::Reactive || position >= kLedCount) {
    return false;
  }
  keys_.level[position] = 255;
  keys_.phase[position] = static_cast<std::uint8_t>(random().next() % T::kWheelPeriod);
  return true;
}

unsigned KeyboardAnimation::threshold() const {
  return keyboardThreshold(settings().mode, settings().speed);
}

bool KeyboardAnimation::paced() const {
  return keyboardMode(settings().mode).step == KeyboardStep::Sequence && !sequence().empty();
}

bool KeyboardAnimation::still() const {
  switch (keyboardMode(settings().mode).step) {
    case KeyboardStep::Static:
    case KeyboardStep::Off:
    case KeyboardStep::Gradient:
    case KeyboardStep::PerKey:
    case KeyboardStep::FixedWheel:
    case KeyboardStep::Sequence:  // reached only with an empty sequence
      return true;
    case KeyboardStep::Reactive:
      // Stepping continues until the last pressed key has faded to 0.
      return std::all_of(keys_.level.begin(), keys_.level.end(),
                         [](std::uint8_t l) { return l == 0; });
    case KeyboardStep::Music:
    case KeyboardStep::MusicColour:
      return quietSteps_ >= kQuietSteps;
    default:
      return false;
  }
}

// The new mode starts from a dark buffer and zero levels; key phases are kept.
void KeyboardAnimation::onModeChange() {
  quietSteps_ = 0;
  keys_.level.fill(0);
  fill(LedColour{});
}

void KeyboardAnimation::step(std::int64_t nowMs) {
  const KeyboardModeEntry entry = keyboardMode(settings().mode);
  const StepParams p = params();
  EffectState& s = effect();
  switch (entry.step) {
    case KeyboardStep::Sequence:
      sequence().pass(nowMs, buffer());
      break;
    case KeyboardStep::Static:
      staticStep();
      break;
    case KeyboardStep::Breathing:
      breathingStep(s, p, buffer());
      break;
    case KeyboardStep::Flash:
      flashStep(s, p, buffer(), nowMs);
      break;
    case KeyboardStep::BreathingFour:
      breathingFourStep(s, p, buffer());
      break;
    case KeyboardStep::FlashFour:
      flashFourStep(s, p, buffer(), nowMs);
      break;
    case KeyboardStep::Off:
      offStep(buffer());
      break;
    case KeyboardStep::ColourCycle:
      colourCycleStep(s, p, buffer());
      break;
    case KeyboardStep::Pattern:
      patternStep(entry.pattern);
      break;
    case KeyboardStep::Gradient:
      gradientStep();
      break;
    case KeyboardStep::PerKey:
      perKeyStep();
      break;
    case KeyboardStep::FixedWheel:
      zr::lighting::staticStep(
          StepParams{bright(), 0, true, false, T::wheel(fixedWheelEntry(settings().zzccLedMode))},
          buffer());
      break;
    case KeyboardStep::Reactive:
      fadeAll();
      showReactive();
      break;
    case KeyboardStep::Twinkle:
      twinkleStep();
      break;
    case KeyboardStep::Scanner:
      scannerStep();
      break;
    case KeyboardStep::Music:
      musicStep(false);
      break;
    case KeyboardStep::MusicColour:
      musicStep(true);
      break;
  }
}

void KeyboardAnimation::musicStep(bool colourMode) {
  std::span<LedColour> leds = buffer();
  // The buffer is compared as a whole below, so a buffer whose length is not 126 never compares
  // equal and the count stays at 0.
  std::array<LedColour, kLedCount> before{};
  std::copy_n(leds.begin(), std::min(leds.size(), before.size()), before.begin());
  const auto levelsBefore = keys_.level;
  if (colourMode) {
    music_.musicColour(settings(), leds);
  } else {
    music_.visualise(settings(), keys_, leds, random());
  }
  // A key's colour phase keeps turning in some visualisations while it is dark; it shows only
  // once a sound lights the key, so it does not count as a change.
  const bool same = std::equal(before.begin(), before.end(), leds.begin(), leds.end()) &&
                    levelsBefore == keys_.level;
  // The count grows by one per unchanged silent step and stops at kQuietSteps; any change or any
  // sound sets it back to 0.
  quietSteps_ = same && music_.silent() ? std::min(quietSteps_ + 1, kQuietSteps) : 0;
}

void KeyboardAnimation::patternStep(const KeyboardPattern& pattern) {
  EffectState& s = effect();
  const LightSettings& ls = settings();
  std::span<LedColour> leds = buffer();
  if (ls.multi()) {
    // The phase turns one step per pass, and each key adds stride times its axis distance: phase
    // 10, stride 8, Column axis, x = 3 gives wheel entry (10 + 24) % kWheelPeriod.
    s.phase = phaseStep(ls.forwards(), T::kWheelPeriod, s.phase, 1);
    forEachKey([&](int x, int y, std::uint8_t k) {
      const unsigned c =
          (s.phase + pattern.stride * axisValue(pattern.axis, x, y)) % T::kWheelPeriod;
      leds[k] = withBrightness(T::wheel(c), bright());
    });
    return;
  }
  // In single colour the same travelling offset indexes a brightness curve instead, breathing or
  // wave, each over its own period, and the curve value scales the brightness of the settings
  // colour.
  const unsigned period = pattern.breathingCurve ? T::kBreathingPeriod : T::kWavePeriod;
  s.phase = phaseStep(ls.forwards(), period, s.phase, 1);
  forEachKey([&](int x, int y, std::uint8_t k) {
    const unsigned i = (s.phase + pattern.stride * axisValue(pattern.axis, x, y)) % period;
    const std::uint8_t level = pattern.breathingCurve ? T::breathing(i) : T::wave(i);
    leds[k] = withBrightness(ls.colour, scale8(bright(), level));
  });
}

void KeyboardAnimation::staticStep() {
  const LightSettings& ls = settings();
  if (!ls.multi()) {
    zr::lighting::staticStep(params(), buffer());
    return;
  }
  std::span<LedColour> leds = buffer();
  // The wheel is spread across the columns in steps of 8, so column 0 takes entry 0 and column 22
  // takes entry 176; all rows share their column's colour.
  forEachKey([&](int x, int, std::uint8_t k) {
    leds[k] = withBrightness(T::wheel(static_cast<unsigned>(x) * 8), bright());
  });
}

void KeyboardAnimation::gradientStep() {
  const LightSettings& ls = settings();
  std::span<LedColour> leds = buffer();
  constexpr int columns = static_cast<int>(G::kColumns);
  forEachKey([&](int x, int, std::uint8_t k) {
    // Forwards, column 0 gets 255 × 1 / 23 = 11 and column 22 gets 255; backwards, columns - x
    // reverses this, giving 255 at column 0 and 11 at column 22.
    const int steps = ls.forwards() ? x + 1 : columns - x;
    const auto level = static_cast<std::uint8_t>(255 * steps / columns);
    const Rgb colour = ls.multi() ? T::wheel(static_cast<unsigned>(x) * 8) : ls.colour;
    leds[k] = withBrightness(colour, scale8(bright(), level));
  });
}

void KeyboardAnimation::perKeyStep() {
  std::span<LedColour> leds = buffer();
  // The loop runs over the buffer length and reads custom_ at the same index; only the stored red,
  // green and blue are used, with the global brightness.
  for (std::size_t i = 0; i < leds.size(); ++i) {
    leds[i] = withBrightness(Rgb{custom_[i].red, custom_[i].green, custom_[i].blue}, bright());
  }
}

void KeyboardAnimation::fadeAll() {
  for (std::uint8_t& level : keys_.level) {
    level = fadeLevel(level, FadeStyle::Reaction);
  }
}

void KeyboardAnimation::showReactive() {
  const LightSettings& ls = settings();
  std::span<LedColour> leds = buffer();
  for (std::size_t k = 0; k < leds.size(); ++k) {
    const std::uint8_t level = keys_.level[k];
    if (level == 0) {
      leds[k] = LedColour{};
      continue;
    }
    const Rgb colour = ls.multi() ? T::wheel(keys_.phase[k]) : ls.colour;
    leds[k] = withBrightness(colour, scale8(bright(), level));
  }
}

void KeyboardAnimation::twinkleStep() {
  fadeAll();
  // Each step raises one random position to 255 with a random phase; if that key is already lit,
  // its fade simply restarts.
  const auto k = static_cast<std::size_t>(random().next() % kLedCount);
  keys_.level[k] = 255;
  keys_.phase[k] = static_cast<std::uint8_t>(random().next() % T::kWheelPeriod);
  showReactive();
}

void KeyboardAnimation::scannerStep() {
  // The phase runs from 0 to 43. Phases 0-22 map to columns 0-22 and phases 23-43 to columns 21
  // down to 1, so each end column is visited once per sweep; phase 30, for example, gives column
  // 44 - 30 = 14.
  constexpr unsigned kSweep = 2 * (G::kColumns - 1);  // there and back
  EffectState& s = effect();
  s.phase = phaseStep(settings().forwards(), kSweep, s.phase, 1);
  const int column = s.phase < G::kColumns ? s.phase : static_cast<int>(kSweep - s.phase);
  fadeAll();
  for (int y = 0; y < static_cast<int>(G::kRows); ++y) {
    if (const auto k = G::key(column, y)) {
      keys_.level[*k] = 255;
      keys_.phase[*k] = static_cast<std::uint8_t>((s.phase * 4U) % T::kWheelPeriod);
    }
  }
  showReactive();
}

}  // namespace zr::lighting

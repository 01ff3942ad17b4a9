/*
 * KeyboardMusic turns audio data into key levels and LED colours for the keyboard's music modes.
 * audioSpectrum and audioLevels store the incoming values. visualise builds a Pass for one call
 * and dispatches on the audio mode to one of seven routines, each of which advances the shared
 * phase_ and updates the caller's KeyLevels so that lit keys fade over later passes. The ripple
 * mode instead spreads row bits through four per-column maps, which audioSpectrum seeds once
 * enough loudness has built up.
 */
#include "core/lighting/keyboard_music.h"

#include <algorithm>
#include <optional>

#include "core/lighting/led_animation_tables.h"
#include "core/lighting/phase_step.h"
#include "core/lighting/reactive.h"

namespace zr::lighting {
namespace {

using T = LedAnimationTables;
using G = KeyGridTable;
constexpr int kColumns = static_cast<int>(G::kColumns);
constexpr int kRows = static_cast<int>(G::kRows);

// 600 - v x 600 / 2000, computed in 64 bits so no value can overflow.
std::int64_t heightOf(std::int64_t v) {
  // Larger values give lower heights: 0 gives 600, 1000 gives 300 and 2000 gives 0, while anything
  // above 2000 is negative.
  return 600 - v * 600 / 2000;
}
// The same, counting a negative result as 500.
std::int64_t heightOrFloor(std::int64_t v) {
  const std::int64_t t = heightOf(v);
  // A value of 3000 gives -300, which counts as 500, so any value past 2000 ranks nearly as quiet
  // as 0 instead of louder than 2000.
  return t < 0 ? 500 : t;
}

}  // namespace

AudioLightSettings AudioLightSettings::fromRecord(std::span<const std::uint8_t> record) {
  AudioLightSettings a;
  // Bytes past the end of a short record keep the defaults: audio mode 0, a black background, a
  // white foreground, wheel colours off and the foreground edited.
  auto at = [&](std::size_t i, std::uint8_t fallback) {
    return i < record.size() ? record[i] : fallback;
  };
  a.audioMode = at(0, a.audioMode);
  a.background = Rgb{at(1, 0), at(2, 0), at(3, 0)};
  a.foreground = Rgb{at(4, 255), at(5, 255), at(6, 255)};
  a.wheelColours = at(7, 0) != 0;
  a.editsForeground = at(8, 1) != 0;
  return a;
}

// What one visualisation pass works with.
struct KeyboardMusic::Pass {
  const LightSettings& settings;
  KeyLevels& keys;
  std::span<LedColour> leds;
  std::uint8_t bright;
  const AudioLightSettings& audio;

  bool forwards() const { return settings.forwards(); }
  Rgb lit(unsigned phase) const { return audio.wheelColours ? T::wheel(phase) : audio.foreground; }
  std::uint8_t& level(std::uint8_t k) { return keys.level[k]; }
  // Level of the key at a grid cell; nullopt when the cell holds no key.
  std::optional<std::uint8_t> levelAt(int x, int y) const {
    const auto k = G::key(x, y);
    return k ? std::optional<std::uint8_t>(keys.level[*k]) : std::nullopt;
  }
  bool dimOrMissing(int x, int y, std::uint8_t below) const {
    const auto l = levelAt(x, y);
    return !l || *l < below;
  }
  void show(std::uint8_t k, Rgb colour, std::uint8_t brightness) {
    if (k < leds.size()) {
      leds[k] = withBrightness(colour, brightness);
    }
  }
  void fade(std::uint8_t k) { keys.level[k] = fadeLevel(keys.level[k], FadeStyle::Music); }
  void lightUp(std::uint8_t k, unsigned phase) {
    keys.level[k] = 255;
    show(k, lit(phase), scale8(bright, 255));
  }
  // Keys above level 9 keep the lit colour at their level; the others show the background.
  void colourRule(std::uint8_t k, unsigned phase) {
    if (keys.level[k] > 9) {
      show(k, lit(phase), scale8(bright, keys.level[k]));
    } else {
      show(k, audio.background, bright);
    }
  }
};

bool KeyboardMusic::audioSpectrum(std::span<const std::int32_t> data, bool musicMode) {
  if (data.size() < kBands) {
    return false;
  }
  for (std::size_t i = 0; i < kBands; ++i) {
    spectrum_[i] = std::max<std::int32_t>(0, data[i]);
  }
  if (!musicMode || audio_.audioMode != 2) {
    return true;
  }
  // The values are consumed here, so ripple never reads the spectrum itself. Each call adds 25 -
  // average × 25 / 600: all zeros add 0, all 2000 add 25, and all 1000 add 25 - 12 = 13, which
  // starts a wave on the sixth such call (78 > 70). Values above 2000 floor at 500 and add only 5.
  const auto values = take();
  std::int64_t sum = 0;
  for (std::int32_t v : values) {
    sum += heightOrFloor(v);
  }
  const std::int64_t average = sum / static_cast<std::int64_t>(kBands);
  loudness_ += static_cast<std::int32_t>(25 - average * 25 / 600);
  if (loudness_ > kLoudnessTrigger) {
    loudness_ = 0;
    startWave(kWaveStartKey);
  }
  return true;
}

bool KeyboardMusic::audioLevels(std::span<const std::int32_t> data) {
  if (data.size() < kLevels) {
    return false;
  }
  std::copy_n(data.begin(), kLevels, levels_.begin());
  return true;
}

void KeyboardMusic::startWave(std::uint8_t position) {
  // Every map gets the same row bit in the same column, so all four waves start from one cell and
  // spread apart in ripple.
  const auto cell = G::find(position);
  if (!cell) {
    return;
  }
  for (auto& map : waves_) {
    map[cell->column] = static_cast<std::uint8_t>(map[cell->column] | (1U << cell->row));
  }
}

std::uint8_t KeyboardMusic::waveMap(std::size_t map, std::size_t column) const {
  return map < waves_.size() && column < G::kColumns ? waves_[map][column] : 0;
}

bool KeyboardMusic::silent() const {
  const auto zero = [](const auto& values) {
    return std::all_of(values.begin(), values.end(), [](auto v) { return v == 0; });
  };
  // Waves travel only in the ripple visualisation; another one leaves them where they were.
  const bool wavesGone = audio_.audioMode != 2 || std::all_of(waves_.begin(), waves_.end(), zero);
  return zero(spectrum_) && zero(levels_) && wavesGone;
}

std::array<std::int32_t, KeyboardMusic::kBands> KeyboardMusic::take() {
  // Each spectrum drives at most one pass; a pass with no new data sees every band as 0, that is,
  // as height 600.
  const auto values = spectrum_;
  spectrum_.fill(0);
  return values;
}

void KeyboardMusic::musicColour(const LightSettings& settings, std::span<LedColour> leds) const {
  // Only the low byte of each of the first three level values is used, and levels_ is left as it
  // is, so repeated steps draw the same colour.
  const LedColour c{
      static_cast<std::uint8_t>(levels_[0] & 0xFF), static_cast<std::uint8_t>(levels_[1] & 0xFF),
      static_cast<std::uint8_t>(levels_[2] & 0xFF), T::brightness(settings.brightness)};
  std::fill(leds.begin(), leds.end(), c);
}

void KeyboardMusic::visualise(const LightSettings& settings, KeyLevels& keys,
                              std::span<LedColour> leds, EffectRandom& random) {
  Pass p{settings, keys, leds, T::brightness(settings.brightness), audio_};
  switch (audio_.audioMode) {
    case 0:
      columns(p);
      break;
    case 1:
      splitRows(p);
      break;
    case 2:
      ripple(p, random);
      break;
    case 3:
      rings(p);
      break;
    case 4:
      peaks(p);
      break;
    case 5:
      barsFromLeft(p);
      break;
    case 6:
      alternatingBars(p);
      break;
    default:
      break;
  }
}

void KeyboardMusic::columns(Pass& p) {
  const auto v = take();
  phase_ = phaseStep(p.forwards(), T::kWheelPeriod, phase_, 1);
  if (++passCount_ > 30) {
    passCount_ = 0;
    offset_ = phaseStep(p.forwards(), kBands, offset_, 1);
  }
  unsigned c = phase_;
  for (int x = 0; x < kColumns; ++x) {
    // Only bands 0-22 are read. h is the number of unlit rows from the top: a band value of 0
    // gives 700 × 6 / 600 = 7 (nothing lit), 1000 gives 4 (rows 4-5 lit) and 2000 gives 1 (rows
    // 1-5 lit), so louder bands rise from the bottom row.
    const std::int64_t h = (heightOf(v[static_cast<std::size_t>(x)]) + 100) * 6 / 600;
    c = (c + 10) % T::kWheelPeriod;
    for (int y = 0; y < kRows; ++y) {
      const auto k = G::key(x, y);
      if (!k) {
        continue;
      }
      // A key fades only in the top row or below a dim or missing key, so a bar that is no longer
      // refreshed drains from its top downwards.
      if (y == 0 || p.dimOrMissing(x, y - 1, 10)) {
        p.fade(*k);
      }
      if (y < h) {
        p.colourRule(*k, c);
      } else {
        p.lightUp(*k, c);
      }
    }
  }
}

void KeyboardMusic::splitRows(Pass& p) {
  const auto v = take();
  phase_ = phaseStep(p.forwards(), T::kWheelPeriod, phase_, 1);
  offset_ = phaseStep(p.forwards(), kBands, offset_, 1);
  // Row y's left bar reads band offset_ + 3(y + 1), wrapped at 25, so the left halves rotate
  // through the spectrum; right bars read the fixed bands 1, 3, ..., 11.
  unsigned b = offset_;
  for (int y = 0; y < kRows; ++y) {
    b += 3;
    if (b >= kBands) {
      b -= kBands;
    }
    const std::int64_t left = (heightOrFloor(v[b]) + 100) * 12 / 600;
    const std::int64_t right =
        (heightOrFloor(v[static_cast<std::size_t>(2 * y + 1)]) + 100) * 12 / 600;
    unsigned c = phase_;
    for (int x = 0; x < kColumns; ++x) {
      c += 7;
      if (c >= T::kWheelPeriod) {
        c -= T::kWheelPeriod;
      }
      const auto k = G::key(x, y);
      if (!k) {
        continue;
      }
      bool lit = false;
      // Columns 0-8 are lit from left up to 8: a width of 2 (value 2000) lights 2-8, a width of 14
      // (value 0) lights none. They fade behind a dim left neighbour, so they drain from the outer
      // edge.
      if (x <= 8) {
        if (p.dimOrMissing(x - 1, y, 10)) {
          p.fade(*k);
        }
        lit = x >= left;
      } else {
        if (x > 20 || p.dimOrMissing(x + 1, y, 10)) {
          p.fade(*k);
        }
        // Columns 9 up to 21 - right are lit: right 2 lights 9-19, right 12 lights only 9. Columns
        // 21 and 22 always fade.
        lit = x - 9 <= 12 - right;
      }
      if (lit) {
        p.lightUp(*k, c);
      } else {
        p.colourRule(*k, c);
      }
    }
  }
}

void KeyboardMusic::ripple(Pass& p, EffectRandom& random) {
  // (a) light every key whose row bit is set in any map.
  for (int x = 0; x < kColumns; ++x) {
    const auto xi = static_cast<std::size_t>(x);
    const unsigned bits = waves_[0][xi] | waves_[1][xi] | waves_[2][xi] | waves_[3][xi];
    for (int y = 0; y < kRows; ++y) {
      const auto k = G::key(x, y);
      if (k && (bits >> y & 1U) != 0) {
        p.level(*k) = 255;
        if (p.settings.multi()) {
          p.keys.phase[*k] = static_cast<std::uint8_t>(random.next() % T::kWheelPeriod);
        }
      }
    }
  }
  // (b) spread: W1 up-left, W4 down-left, W2 up-right, W3 down-right; bits shifted out are lost.
  const auto old = waves_;
  constexpr std::size_t last = G::kColumns - 1;
  auto& w1 = waves_[0];
  auto& w2 = waves_[1];
  auto& w3 = waves_[2];
  auto& w4 = waves_[3];
  for (std::size_t i = 0; i < last; ++i) {
    // Each spread moves a map's bits one row and also ORs in the neighbouring column unshifted, so
    // the area grows: from column 10, row 2, W1 next holds column 10 row 1 and column 9 row 2.
    w1[i] = static_cast<std::uint8_t>((old[0][i] >> 1) | old[0][i + 1]);
    w4[i] = static_cast<std::uint8_t>((old[3][i] << 1) | old[3][i + 1]);
  }
  w1[last] = static_cast<std::uint8_t>(old[0][last] >> 1);
  // Left shifts can carry bits into rows 6 and 7, which no cell draws but which keep the map
  // non-zero, and silent() false, until the uint8_t cast drops them.
  w4[last] = static_cast<std::uint8_t>(old[3][last] << 1);
  for (std::size_t i = 1; i <= last; ++i) {
    w2[i] = static_cast<std::uint8_t>((old[1][i] >> 1) | old[1][i - 1]);
    w3[i] = static_cast<std::uint8_t>((old[2][i] << 1) | old[2][i - 1]);
  }
  w2[0] = static_cast<std::uint8_t>(old[1][0] >> 1);
  w3[0] = static_cast<std::uint8_t>(old[2][0] << 1);
  // (c) fade and show every key position.
  for (std::uint8_t k = 0; k < G::kKeyPositions; ++k) {
    p.fade(k);
    // Phases always turn 9 steps forwards, whatever the direction setting, and lit keys show the
    // colour of their own phase.
    p.keys.phase[k] = phaseStep(true, T::kWheelPeriod, p.keys.phase[k], 9);
    p.colourRule(k, p.keys.phase[k]);
  }
}

namespace {

// Rings of key positions around key 51, from the centre outwards.
constexpr std::array<std::array<std::uint8_t, 12>, 12> kRingKeys{{
    {51},
    {30, 50, 71, 72, 52, 31},
    {8, 29, 49, 70, 91, 92, 93, 73, 53, 32},
    {7, 28, 48, 69, 90, 109, 94, 74, 54, 33, 9, 62},
    {6, 27, 47, 68, 89, 110, 95, 75, 55, 34, 10, 11},
    {5, 26, 46, 67, 88, 108, 111, 112, 56, 35, 12, 125},
    {4, 25, 45, 66, 87, 113, 96, 57, 36, 13},
    {3, 24, 44, 65, 86, 114, 115, 58, 37, 15, 14},
    {2, 23, 43, 64, 85, 107, 97, 76, 59, 38},
    {1, 22, 42, 63, 84, 106, 116, 98, 77, 60, 39, 102},
    {0, 21, 105, 117, 99, 78, 61, 40},
    {118, 119, 41},
}};
constexpr std::array<std::uint8_t, 12> kRingSizes{1, 6, 10, 12, 12, 12, 10, 11, 10, 12, 8, 3};

// Positions the rings never light on this keyboard.
constexpr bool ringSkips(std::uint8_t k) {
  return (k >= 16 && k <= 20) || (k >= 79 && k <= 83) || k == 100 || k == 101 || k == 103 ||
         k == 104 || (k >= 120 && k <= 124) || k >= 126;
}

}  // namespace

void KeyboardMusic::rings(Pass& p) {
  const auto v = take();
  std::int64_t sum = 0;
  for (std::int32_t value : v) {
    const std::int64_t q = std::int64_t{value} * 600 / 2000;
    sum += q > 600 ? 500 : 600 - q;
  }
  // loud grows as the music gets quieter: an average height of 600 (silence) gives 20, 300 gives
  // 10 and 0 gives 0, so the phase spins fastest in quiet passages.
  const std::int64_t loud = (sum / static_cast<std::int64_t>(kBands)) * 20 / 600;
  phase_ = phaseStep(p.forwards(), T::kWheelPeriod, phase_, static_cast<unsigned>(loud));
  unsigned c = phase_;
  for (std::size_t g = 0; g < kRingKeys.size(); ++g) {
    c = (c + 9) % T::kWheelPeriod;
    for (std::size_t i = 0; i < kRingSizes[g]; ++i) {
      const std::uint8_t k = kRingKeys[g][i];
      if (ringSkips(k)) {
        continue;
      }
      // Rings below index 20 - loud are relit: loud 10 lights rings 0-9 and loud 0 lights all 12,
      // while in silence (loud 20) every ring fades.
      if (static_cast<std::int64_t>(g) < 20 - loud) {
        p.level(k) = 255;
        p.keys.phase[k] = static_cast<std::uint8_t>(c);
      } else {
        p.keys.level[k] = fadeLevel(p.keys.level[k], FadeStyle::Reaction);
      }
      // Rings always use each key's wheel phase, so a fading ring keeps the colour it was lit
      // with.
      p.show(k, T::wheel(p.keys.phase[k]), scale8(p.bright, p.keys.level[k]));
    }
  }
}

void KeyboardMusic::peaks(Pass& p) {
  const auto v = take();
  phase_ = phaseStep(p.forwards(), T::kWheelPeriod, phase_, 1);
  if (++passCount_ > 10) {
    passCount_ = 0;
    offset_ = phaseStep(p.forwards(), kBands, offset_, 0);
  }
  for (int x = 0; x < kColumns; ++x) {
    const auto xi = static_cast<std::size_t>(x);
    const std::int64_t h = (heightOf(v[(offset_ + xi + 1) % kBands]) + 100) * 6 / 600;
    // peak_ allows only one raised key per column; it clears once the column's bottom-row key is
    // below 10 or missing.
    if (peak_[xi] != 0 && p.dimOrMissing(x, kRows - 1, 10)) {
      peak_[xi] = 0;
    }
    for (int y = 0; y < kRows; ++y) {
      const auto k = G::key(x, y);
      if (!k) {
        continue;
      }
      if (y == 0 || p.dimOrMissing(x, y - 1, 5)) {
        p.fade(*k);
      }
      // Colour and brightness are chosen before the key may be raised below, so a newly raised key
      // shows level 255 only on the next pass.
      Rgb colour = p.audio.background;
      std::uint8_t brightness = p.bright;
      if (p.keys.level[*k] > 9) {
        colour = p.lit(p.keys.phase[*k]);
        brightness = scale8(p.bright, p.keys.level[*k]);
      }
      // Rows are scanned from the top, so the first key at row h or below takes the peak: h = 4
      // raises row 4, and h = 7 raises nothing.
      if (y >= h && peak_[xi] == 0) {
        p.level(*k) = 255;
        peak_[xi] = 1;
      }
      p.show(*k, colour, brightness);
    }
  }
}

void KeyboardMusic::barsFromLeft(Pass& p) {
  const auto v = take();
  // The runs sum bands 0-23 in groups of 2, 3, 3, 4, 5 and 7, each divided by 3 whatever its
  // length, so the wider runs reach the 500 floor sooner.
  constexpr std::array<std::size_t, 6> kRuns{2, 3, 3, 4, 5, 7};
  std::array<std::int64_t, 6> sums{};
  std::size_t next = 0;
  for (std::size_t r = 0; r < kRuns.size(); ++r) {
    for (std::size_t i = 0; i < kRuns[r]; ++i) {
      sums[r] += v[next++];
    }
    sums[r] /= 3;
  }
  phase_ = phaseStep(p.forwards(), T::kWheelPeriod, phase_, 1);
  offset_ = phaseStep(p.forwards(), 8, offset_, 1);
  for (int y = 0; y < kRows; ++y) {
    const std::int64_t t = heightOrFloor(sums[static_cast<std::size_t>(5 - y)]);
    // n is the last lit column: height 0 gives 23 - 2300 / 600 = 20, 300 gives 8, 500 gives 0, and
    // 600 gives -3, which lights nothing.
    const std::int64_t n = 23 - (t * 23 + 2300) / 600;
    unsigned c = phase_;
    for (int x = 0; x < kColumns; ++x) {
      c = (c + 3) % T::kWheelPeriod;
      const auto k = G::key(x, y);
      if (!k) {
        continue;
      }
      if (x > 20 || p.dimOrMissing(x + 1, y, 10)) {
        p.fade(*k);
      }
      if (x <= n) {
        p.lightUp(*k, c);
      } else {
        p.colourRule(*k, c);
      }
    }
  }
}

void KeyboardMusic::alternatingBars(Pass& p) {
  const auto v = take();
  constexpr std::array<std::size_t, 6> kRuns{2, 2, 3, 4, 5, 5};
  std::array<std::int64_t, 6> sums{};
  std::size_t next = 0;
  for (std::size_t r = 0; r < kRuns.size(); ++r) {
    for (std::size_t i = 0; i < kRuns[r]; ++i) {
      sums[r] += v[next++];
    }
    sums[r] /= 3;
  }
  phase_ = phaseStep(p.forwards(), T::kWheelPeriod, phase_, 1);
  offset_ = phaseStep(p.forwards(), kBands, offset_, 1);
  for (int y = 0; y < kRows; ++y) {
    const std::int64_t t = heightOrFloor(sums[static_cast<std::size_t>(y)]);
    const std::int64_t n = t * 23 / 600;
    unsigned c = phase_;
    const bool odd = (y & 1) != 0;
    for (int x = 0; x < kColumns; ++x) {
      const auto k = G::key(x, y);
      if (!k) {
        continue;
      }
      bool lit = false;
      // Odd rows light columns 0 to 23 - n and drain from the right, even rows light n to 22 and
      // drain from the left; in silence (n = 23) odd rows still light column 0.
      if (odd) {
        if (x > 20 || p.dimOrMissing(x + 1, y, 10)) {
          p.fade(*k);
        }
        lit = x <= 23 - n;
      } else {
        if (x < 2 || p.dimOrMissing(x - 1, y, 10)) {
          p.fade(*k);
        }
        lit = x >= n;
      }
      // This is read after the fade and before lightUp, matching colourRule's > 9 test, so it is
      // true exactly when the key is drawn in the lit colour.
      const bool takesLit = lit || p.keys.level[*k] > 9;
      if (lit) {
        p.lightUp(*k, c);
      } else {
        p.colourRule(*k, c);
      }
      if (takesLit && p.audio.wheelColours) {
        c = (c + 2) % T::kWheelPeriod;
      }
    }
  }
}

}  // namespace zr::lighting

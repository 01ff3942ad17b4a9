#pragma once
// Music lighting on the keyboard's keys: the seven visualisations of the music mode (fed by the
// 25 reduced spectrum values), the music colour mode (fed by the level values) and the
// loudness-triggered waves.

#include <array>
#include <cstdint>
#include <span>

#include "core/lighting/key_grid_table.h"
#include "core/lighting/led_animation.h"
#include "core/lighting/led_colour.h"
#include "core/lighting/light_settings.h"

namespace zr::lighting {

// The 9-byte music lighting record: audio mode, background colour, foreground colour, the
// wheel-colours flag and which colour the page edits.
struct AudioLightSettings {
  std::uint8_t audioMode = 0;
  Rgb background{};
  Rgb foreground{255, 255, 255};
  bool wheelColours = false;
  bool editsForeground = true;

  static AudioLightSettings fromRecord(std::span<const std::uint8_t> record);
  friend bool operator==(const AudioLightSettings&, const AudioLightSettings&) = default;
};

// Per key position: its reactive level and its colour phase.
struct KeyLevels {
  std::array<std::uint8_t, KeyGridTable::kKeyPositions> level{};
  std::array<std::uint8_t, KeyGridTable::kKeyPositions> phase{};
};

class KeyboardMusic {
 public:
  static constexpr std::size_t kBands = 25;
  static constexpr std::size_t kLevels = 6;
  static constexpr std::uint8_t kWaveStartKey = 51;  // column 10, row 2
  static constexpr std::int32_t kLoudnessTrigger = 70;

  void setAudioLight(const AudioLightSettings& audio) { audio_ = audio; }
  const AudioLightSettings& audioLight() const { return audio_; }

  // Stores the first 25 values (negative values count as 0). In light mode 29 with audio mode 2
  // the values are consumed at once: their loudness accumulates and starts a wave at key 51 when
  // the sum passes 70. Returns false (storing nothing) when fewer than 25 values arrive.
  bool audioSpectrum(std::span<const std::int32_t> data, bool musicMode);
  // Stores the six level values; false (nothing stored) when fewer arrive.
  bool audioLevels(std::span<const std::int32_t> data);
  // Starts a ripple at a key position (nothing when the position is not on the grid).
  void startWave(std::uint8_t position);

  // One pass of the visualisation chosen by the audio mode (light mode 29).
  void visualise(const LightSettings& settings, KeyLevels& keys, std::span<LedColour> leds,
                 EffectRandom& random);
  // One step of the music colour (light mode 30): every LED takes the colour of the first three
  // level values at the brightness level.
  void musicColour(const LightSettings& settings, std::span<LedColour> leds) const;

  std::span<const std::int32_t, kBands> spectrum() const { return spectrum_; }
  std::span<const std::int32_t, kLevels> levels() const { return levels_; }
  std::int32_t loudness() const { return loudness_; }
  std::uint8_t phase() const { return phase_; }
  std::uint8_t bandOffset() const { return offset_; }
  std::uint8_t waveMap(std::size_t map, std::size_t column) const;
  // No sound is coming in (every spectrum and level value 0) and no wave is travelling: with
  // the keys' levels settled, another pass draws the same frame.
  bool silent() const;

 private:
  struct Pass;
  std::array<std::int32_t, kBands> take();
  void columns(Pass& p);
  void splitRows(Pass& p);
  void ripple(Pass& p, EffectRandom& random);
  void rings(Pass& p);
  void peaks(Pass& p);
  void barsFromLeft(Pass& p);
  void alternatingBars(Pass& p);

  AudioLightSettings audio_;
  std::array<std::int32_t, kBands> spectrum_{};
  std::array<std::int32_t, kLevels> levels_{};
  std::int32_t loudness_ = 0;
  std::uint8_t phase_ = 0;   // P
  std::uint8_t offset_ = 0;  // O
  unsigned passCount_ = 0;
  std::array<std::int32_t, KeyGridTable::kColumns> peak_{};
  std::array<std::array<std::uint8_t, KeyGridTable::kColumns>, 4> waves_{};  // W1-W4
};

}  // namespace zr::lighting

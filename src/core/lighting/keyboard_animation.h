#pragma once
// The keyboard's host-side animation over its 126 key positions: the preview of its own light
// modes, the music modes whose frames the host streams to the keyboard, and key reactions.

#include <array>
#include <span>

#include "core/lighting/keyboard_music.h"
#include "core/lighting/keyboard_preview_table.h"
#include "core/lighting/led_animation.h"

namespace zr::lighting {

class KeyboardAnimation : public LedAnimation {
 public:
  static constexpr std::size_t kLedCount = KeyGridTable::kKeyPositions;
  static constexpr std::uint8_t kMusicMode = 29;
  static constexpr std::uint8_t kMusicColourMode = 30;

  KeyboardAnimation();

  // The music lighting record (audio mode and colours).
  void setAudioLight(const AudioLightSettings& audio);
  // Reduced spectrum (25 values) and the level values (6); false when too few values arrive.
  bool audioSpectrum(std::span<const std::int32_t> data);
  bool audioLevels(std::span<const std::int32_t> data);
  // Custom per-key colours of mode 21 (extra entries are ignored, missing ones stay dark).
  void setCustomColours(std::span<const LedColour> colours);
  // A key press in the reactive modes: the key lights up and fades (false in other modes or for
  // a position outside 0-125).
  bool pressKey(std::uint8_t position);

  const KeyboardMusic& music() const { return music_; }
  KeyboardMusic& music() { return music_; }
  const KeyLevels& keyLevels() const { return keys_; }
  // True in the modes whose frames the host streams to the keyboard.
  bool streamsFrames() const;

 protected:
  unsigned threshold() const override;
  bool paced() const override;
  void step(std::int64_t nowMs) override;
  bool still() const override;
  void onModeChange() override;

 private:
  void patternStep(const KeyboardPattern& pattern);
  void gradientStep();
  void staticStep();
  void perKeyStep();
  void fadeAll();
  void showReactive();
  void twinkleStep();
  void scannerStep();
  // A step of the music modes, counting the steps in a row that changed nothing in silence.
  void musicStep(bool colourMode);

  KeyboardMusic music_;
  KeyLevels keys_;
  std::array<LedColour, kLedCount> custom_{};
  // The music modes stop stepping (still) once this many steps in a row drew the same frame
  // with no sound coming in: silence then costs no passes and no preview reads; the next
  // sound (or any setting) starts them again.
  static constexpr unsigned kQuietSteps = 8;
  unsigned quietSteps_ = 0;
};

}  // namespace zr::lighting

#include "core/lighting/keyboard_preview_table.h"

#include "core/lighting/led_animation_tables.h"

namespace zr::lighting {
namespace {

constexpr std::array<std::uint8_t, 5> kKeyboardThresholds{8, 6, 4, 2, 1};
constexpr std::array<std::uint8_t, 5> kMusicColourThresholds{1, 0, 0, 0, 0};
constexpr unsigned kMusicThreshold = 2;

KeyboardModeEntry pattern(GridAxis axis, std::uint8_t stride, bool breathing = false) {
  return KeyboardModeEntry{KeyboardStep::Pattern, KeyboardPattern{axis, stride, breathing}};
}

KeyboardModeEntry plain(KeyboardStep step) {
  return KeyboardModeEntry{step, {}};
}

}  // namespace

KeyboardModeEntry keyboardMode(std::uint8_t mode) {
  switch (mode) {
    case 1:
      return pattern(GridAxis::Column, 7);
    case 2:
      return pattern(GridAxis::Radial, 16);
    case 3:
      return plain(KeyboardStep::Twinkle);
    case 4:
      return pattern(GridAxis::Diagonal, 7);
    case 5:
      return plain(KeyboardStep::Static);
    case 6:
      return plain(KeyboardStep::Breathing);
    case 7:
      return plain(KeyboardStep::Gradient);
    case 8:
    case 9:
    case 10:
    case 16:
    case 42:
      return plain(KeyboardStep::Reactive);
    case 13:
      return pattern(GridAxis::CentreColumns, 7);
    case 14:
      return plain(KeyboardStep::Scanner);
    case 15:
      return pattern(GridAxis::Row, 16, true);
    case 17:
      return pattern(GridAxis::AntiDiagonal, 7);
    case 18:
      return pattern(GridAxis::CentreRows, 12);
    case 19:
      return pattern(GridAxis::Radial, 8, true);
    case 20:
      return pattern(GridAxis::Column, 10, true);
    case 21:
      return plain(KeyboardStep::PerKey);
    case 22:
      return pattern(GridAxis::Diagonal, 12, true);
    case 23:
      return plain(KeyboardStep::Flash);
    case 26:
      return plain(KeyboardStep::BreathingFour);
    case 27:
      return plain(KeyboardStep::FlashFour);
    case 28:
      return plain(KeyboardStep::Off);
    case 29:
      return plain(KeyboardStep::Music);
    case 30:
      return plain(KeyboardStep::MusicColour);
    case 40:
      return plain(KeyboardStep::ColourCycle);
    case 41:
      return pattern(GridAxis::Row, 7);
    case 43:
      return pattern(GridAxis::Column, 3);
    case 44:
      return pattern(GridAxis::Column, 16);
    case 45:
      return plain(KeyboardStep::FixedWheel);
    case 46:
      return pattern(GridAxis::CentreColumns, 10, true);
    default:
      return plain(KeyboardStep::Sequence);  // 0, 11, 12, 24, 25, 31-39, above 46
  }
}

unsigned keyboardThreshold(std::uint8_t mode, std::uint8_t speed) {
  const std::size_t s = LedAnimationTables::clampLevel(speed);
  if (mode == 29) {
    return kMusicThreshold;
  }
  if (mode == 30) {
    return kMusicColourThresholds[s];
  }
  return kKeyboardThresholds[s];
}

std::uint8_t fixedWheelEntry(std::uint8_t zzccLedMode) {
  switch (zzccLedMode) {
    case 1:
      return 25;
    case 2:
      return 70;
    case 3:
      return 95;
    default:
      return 174;
  }
}

}  // namespace zr::lighting

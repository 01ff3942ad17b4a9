/*
 * Looks up the keyboard preview per mode: the step entry comes from the shared light-mode table,
 * the pass threshold from per-speed arrays, and the mode-45 wheel entry from a fixed switch.
 */
#include "core/lighting/keyboard_preview_table.h"

#include "core/lighting/led_animation_tables.h"
#include "core/lighting/light_mode_table.h"

namespace zr::lighting {
namespace {

constexpr std::array<std::uint8_t, 5> kKeyboardThresholds{8, 6, 4, 2, 1};
constexpr std::array<std::uint8_t, 5> kMusicColourThresholds{1, 0, 0, 0, 0};
constexpr unsigned kMusicThreshold = 2;

}  // namespace

KeyboardModeEntry keyboardMode(std::uint8_t mode) {
  return lightModeFacts(DeviceKind::Keyboard, mode).preview;
}

unsigned keyboardThreshold(std::uint8_t mode, std::uint8_t speed) {
  // Speed above 4 reads index 4, so speed 9 gives threshold 1 for ordinary modes; mode 30 gets 0
  // at every speed past 0.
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

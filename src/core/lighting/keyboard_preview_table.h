#pragma once
// Which step previews each keyboard light mode, and how fast. The keyboard animates most of its
// modes itself; the host draws the same effect on the page from these steps, and computes the
// two music modes (29, 30) for the keyboard.

#include <array>
#include <cstdint>

namespace zr::lighting {

enum class KeyboardStep : std::uint8_t {
  Sequence,  // custom sequence player
  Static,    // fixed colour (wheel colour per column with multicolour)
  Breathing,
  Flash,
  BreathingFour,
  FlashFour,
  Off,
  ColourCycle,
  Pattern,      // a wave over the key grid, see KeyboardPattern
  Gradient,     // fixed colour with a brightness gradient over the columns
  PerKey,       // the custom per-key colours at the brightness level
  FixedWheel,   // one wheel colour chosen by "ZZCCLedMode"
  Reactive,     // keys lit by presses fade out
  Twinkle,      // random keys light up and fade
  Scanner,      // a lit column sweeps back and forth
  Music,        // music visualisation (audio mode)
  MusicColour,  // music colour
};

// Coordinates a grid wave runs along.
enum class GridAxis : std::uint8_t {
  Column,         // x
  Row,            // y
  Diagonal,       // x + y
  AntiDiagonal,   // x + (5 - y)
  CentreColumns,  // distance from the middle column
  CentreRows,     // distance from the middle of the rows
  Radial,         // ring distance from key 51
};

struct KeyboardPattern {
  GridAxis axis = GridAxis::Column;
  std::uint8_t stride = 7;      // wheel or curve index advance per unit of the axis
  bool breathingCurve = false;  // without multicolour: breathing curve instead of the wave curve
};

struct KeyboardModeEntry {
  KeyboardStep step = KeyboardStep::Sequence;
  KeyboardPattern pattern{};
};

// The entry of a mode, from the keyboard's light-mode table (light_mode_table.h).
KeyboardModeEntry keyboardMode(std::uint8_t mode);

// Passes between two steps of a mode at a speed level (0 and 1 both mean every pass); modes
// played by the sequence player pace themselves and have no threshold.
unsigned keyboardThreshold(std::uint8_t mode, std::uint8_t speed);

// The wheel entry of mode 45 for a "ZZCCLedMode" value.
std::uint8_t fixedWheelEntry(std::uint8_t zzccLedMode);

}  // namespace zr::lighting

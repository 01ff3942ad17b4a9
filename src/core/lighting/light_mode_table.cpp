/*
 * Builds, at compile time, one table of facts per device family indexed by mode number: each row
 * records whether the mode is offered, which page controls it enables and shows, its shared sync
 * effect if any, and for the keyboard the preview step. rows<N> evaluates a row function once per
 * index, and a row built from -1 serves every mode outside a table. lightModeFacts and
 * lightModeSelectable read these tables; mouse pad and headset share one.
 */
#include "core/lighting/light_mode_table.h"

#include <array>
#include <initializer_list>

namespace zr::lighting {
namespace {

// Each mode number from 0 to length - 1 has a row; anything else falls to the matching Other row.
constexpr std::size_t kKeyboardModes = 47;
constexpr std::size_t kMouseModes = 10;
constexpr std::size_t kPadModes = 9;  // mouse pad and headset alike

// A linear membership test usable in constant expressions, so the tables can be built at compile
// time.
constexpr bool among(int mode, std::initializer_list<int> modes) {
  for (int m : modes) {
    if (m == mode) {
      return true;
    }
  }
  return false;
}

// Multicolour, colour, palette, brightness, speed, direction: the six columns of the page's
// tables.
constexpr void set(LightModeControls& c, bool m, bool col, bool p, bool b, bool s, bool d) {
  c.multiColour = m;
  c.colour = col;
  c.palette = p;
  c.brightness = b;
  c.speed = s;
  c.direction = d;
}

// --- keyboard -------------------------------------------------------------------------------

constexpr LightModeControls keyboardControls(int mode) {
  // Modes matched by no branch below, such as 0, 28 or 44, keep the struct's default controls
  // except that the direction stays hidden.
  LightModeControls c;
  // The keyboard's page starts with the direction hidden; the modes that run one way or the
  // other show it.
  c.directionShown = false;
  if (among(mode, {1, 2, 4})) {
    set(c, true, true, true, true, true, true);
    c.directionShown = true;
  } else if (mode == 3) {
    set(c, false, false, false, true, true, true);
    c.directionShown = true;
    // Mode 3 takes no colour, so its colour layout is disabled and its direction uses the
    // OutsideInside wording.
    c.colourLayoutEnabled = false;
    c.directionWords = DirectionWords::OutsideInside;
  } else if (among(mode, {5, 7})) {
    set(c, false, true, true, true, false, false);
    c.speedShown = false;
  } else if (among(mode, {6, 23, 8, 9, 10, 14, 15, 16, 17, 18, 20, 22, 13})) {
    set(c, true, true, true, true, true, false);
  } else if (among(mode, {11, 12, 42, 40})) {
    set(c, false, false, false, true, true, false);
    c.colourLayoutEnabled = false;
  } else if (among(mode, {19, 46})) {
    set(c, true, true, true, true, true, true);
    c.directionShown = true;
    c.directionWords = DirectionWords::DownUp;
  } else if (mode == 21) {
    set(c, false, true, true, true, false, false);
    c.speedShown = false;
    c.customShown = true;
  } else if (among(mode, {26, 27})) {
    set(c, false, false, false, true, true, false);
  } else if (mode == 29) {
    // The music visualisation: its colours are the music record's; the direction keeps the
    // page's starting state (enabled, hidden).
    set(c, true, true, true, true, false, true);
    // Speed is neither enabled nor shown here, and keyboardThreshold uses a fixed threshold of 2
    // for this mode.
    c.speedShown = false;
    c.audioShown = true;
    c.colourTab = 1;
  } else if (mode == 30) {
    set(c, false, false, false, true, false, false);
    c.colourLayoutEnabled = false;
  } else if (among(mode, {41, 43})) {
    set(c, true, true, true, true, true, true);
  } else if (mode == 45) {
    set(c, false, false, false, true, true, false);
    // Mode 45 keeps the speed flag set but hides the speed control and shows the ZZCC control; its
    // preview colour is the wheel entry fixedWheelEntry picks.
    c.speedShown = false;
    c.zzccShown = true;
    c.colourLayoutEnabled = false;
  }
  return c;
}

// The stride is the wheel or curve index advance per axis unit, so stride 7 over columns puts
// neighbouring columns 7 entries apart.
constexpr KeyboardModeEntry pattern(GridAxis axis, std::uint8_t stride, bool breathing = false) {
  return KeyboardModeEntry{KeyboardStep::Pattern, KeyboardPattern{axis, stride, breathing}};
}

// Non-grid steps carry the default pattern: column axis, stride 7, wave curve.
constexpr KeyboardModeEntry plain(KeyboardStep step) {
  return KeyboardModeEntry{step, {}};
}

constexpr KeyboardModeEntry keyboardPreview(int mode) {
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

// The same five shared effects sit at other numbers on the other devices, e.g. breathing is
// keyboard 6 but mouse and pad 2.
constexpr std::optional<SyncEffect> keyboardCommon(int mode) {
  switch (mode) {
    case 6:
      return SyncEffect::Breathing;
    case 5:
      return SyncEffect::Static;
    case 23:
      return SyncEffect::Flash;
    case 40:
      return SyncEffect::Spectrum;
    case 28:
      return SyncEffect::Off;
    default:
      return std::nullopt;
  }
}

constexpr LightModeFacts keyboardRow(int mode) {
  LightModeFacts f;
  f.mode = static_cast<std::uint8_t>(mode);
  // 0, 24, 25 and 31-39 are reserved numbers of the keyboard's list.
  f.visible = mode > 0 && mode < static_cast<int>(kKeyboardModes) &&
              !among(mode, {24, 25, 31, 32, 33, 34, 35, 36, 37, 38, 39});
  f.controls = keyboardControls(mode);
  f.common = keyboardCommon(mode);
  // This is what keyboardMode returns for the mode.
  f.preview = keyboardPreview(mode);
  return f;
}

// --- mouse ----------------------------------------------------------------------------------

constexpr LightModeFacts mouseRow(int mode) {
  LightModeFacts f;
  f.mode = static_cast<std::uint8_t>(mode);
  // Every mouse mode in the table is offered, including 9 (off); only the -1 row is hidden.
  f.visible = mode >= 0 && mode < static_cast<int>(kMouseModes);
  LightModeControls& c = f.controls;
  // Mode 9 matches no branch and keeps the default controls.
  if (among(mode, {0, 5})) {
    set(c, true, true, true, true, true, true);
  } else if (among(mode, {1, 7, 8})) {
    set(c, false, false, false, true, true, false);
  } else if (among(mode, {2, 4, 6})) {
    set(c, true, true, true, true, true, false);
  } else if (mode == 3) {
    set(c, false, true, true, true, false, false);
  }
  switch (mode) {
    case 2:
      f.common = SyncEffect::Breathing;
      break;
    case 3:
      f.common = SyncEffect::Static;
      break;
    case 4:
      f.common = SyncEffect::Flash;
      break;
    case 1:
      f.common = SyncEffect::Spectrum;
      break;
    case 9:
      f.common = SyncEffect::Off;
      break;
    default:
      break;
  }
  return f;
}

// --- mouse pad and headset ------------------------------------------------------------------

constexpr LightModeFacts padRow(int mode) {
  LightModeFacts f;
  f.mode = static_cast<std::uint8_t>(mode);
  // 5 (custom), 6 and 7 are in the list but not offered.
  f.visible = among(mode, {0, 1, 2, 3, 4, 8});
  LightModeControls& c = f.controls;
  if (mode == 0) {
    set(c, true, true, true, true, true, true);
  } else if (mode == 1) {
    set(c, false, false, false, true, true, false);
  } else if (among(mode, {2, 4})) {
    set(c, true, true, true, true, true, false);
  } else if (mode == 3) {
    set(c, false, true, true, true, false, false);
  }
  // Off is mode 8 here, against 9 on the mouse and 28 on the keyboard.
  switch (mode) {
    case 2:
      f.common = SyncEffect::Breathing;
      break;
    case 3:
      f.common = SyncEffect::Static;
      break;
    case 4:
      f.common = SyncEffect::Flash;
      break;
    case 1:
      f.common = SyncEffect::Spectrum;
      break;
    case 8:
      f.common = SyncEffect::Off;
      break;
    default:
      break;
  }
  return f;
}

// Runs in a constant expression for the kKeyboard, kMouse and kPad tables, so a row function that
// cannot be evaluated at compile time fails the build.
template <std::size_t N>
constexpr std::array<LightModeFacts, N> rows(LightModeFacts (*row)(int)) {
  std::array<LightModeFacts, N> table{};
  for (std::size_t i = 0; i < N; ++i) {
    table[i] = row(static_cast<int>(i));
  }
  return table;
}

constexpr auto kKeyboard = rows<kKeyboardModes>(keyboardRow);
constexpr auto kMouse = rows<kMouseModes>(mouseRow);
constexpr auto kPad = rows<kPadModes>(padRow);

// The rows of modes outside a list: hidden, taking nothing (the keyboard's page keeps its
// direction hidden there).
constexpr LightModeFacts kKeyboardOther = keyboardRow(-1);
// Mode -1 fails the visibility test and every control branch, so its controls are the struct
// defaults; f.mode stores -1 cast to uint8_t, which is 255.
constexpr LightModeFacts kMouseOther = mouseRow(-1);
constexpr LightModeFacts kPadOther = padRow(-1);

}  // namespace

// Each named kind returns inside the switch; the empty span is reached only by a value outside the
// enum.
std::span<const LightModeFacts> lightModes(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Keyboard:
      return kKeyboard;
    case DeviceKind::Mouse:
      return kMouse;
    case DeviceKind::MousePad:
    case DeviceKind::Headset:
      return kPad;
  }
  return {};
}

// Example: keyboard mode 50 is past the 47 rows and gets kKeyboardOther; negative modes fall
// through the same way, and pad and headset share kPadOther.
const LightModeFacts& lightModeFacts(DeviceKind kind, int mode) {
  const std::span<const LightModeFacts> list = lightModes(kind);
  if (mode >= 0 && static_cast<std::size_t>(mode) < list.size()) {
    return list[static_cast<std::size_t>(mode)];
  }
  switch (kind) {
    case DeviceKind::Keyboard:
      return kKeyboardOther;
    case DeviceKind::Mouse:
      return kMouseOther;
    case DeviceKind::MousePad:
    case DeviceKind::Headset:
      break;
  }
  return kPadOther;
}

// Selectable means the row's visible flag, so reserved keyboard numbers and pad modes 5-7 are
// rejected along with anything outside the tables.
bool lightModeSelectable(DeviceKind kind, int mode) {
  return lightModeFacts(kind, mode).visible;
}

}  // namespace zr::lighting

#include "pages/lighting_control_states.h"

#include <initializer_list>

#include "core/lighting/sync_lighting.h"

namespace zr::pages {
namespace {

bool among(int mode, std::initializer_list<int> modes) {
  for (int m : modes) {
    if (m == mode) {
      return true;
    }
  }
  return false;
}

// M, C, P, B, S, D in the order of the tables.
void set(LightControlStates& s, bool m, bool c, bool p, bool b, bool sp, bool d) {
  s.multiColour = m;
  s.colour = c;
  s.palette = p;
  s.brightness = b;
  s.speed = sp;
  s.direction = d;
}

void keyboard(LightControlStates& s, int mode) {
  // Keyboards start from: custom and ZZCC rows hidden, direction hidden, speed shown, music
  // row hidden, colours enabled on the colour tab.
  s.directionShown = false;
  if (among(mode, {1, 2, 4})) {
    set(s, true, true, true, true, true, true);
    s.directionShown = true;
  } else if (mode == 3) {
    set(s, false, false, false, true, true, true);
    s.directionShown = true;
    s.colourLayoutEnabled = false;
    s.directionTexts = DirectionTexts::OutsideInside;
  } else if (among(mode, {5, 7})) {
    set(s, false, true, true, true, false, false);
    s.speedShown = false;
  } else if (among(mode, {6, 23, 8, 9, 10, 14, 15, 16, 17, 18, 20, 22, 13})) {
    set(s, true, true, true, true, true, false);
  } else if (among(mode, {11, 12, 42, 40})) {
    set(s, false, false, false, true, true, false);
    s.colourLayoutEnabled = false;
  } else if (among(mode, {19, 46})) {
    set(s, true, true, true, true, true, true);
    s.directionShown = true;
    s.directionTexts = DirectionTexts::DownUp;
  } else if (mode == 21) {
    set(s, false, true, true, true, false, false);
    s.speedShown = false;
    s.customShown = true;
  } else if (among(mode, {26, 27})) {
    set(s, false, false, false, true, true, false);
  } else if (mode == 29) {
    // The direction keeps its starting state (enabled, hidden).
    set(s, true, true, true, true, false, true);
    s.speedShown = false;
    s.audioShown = true;
    s.colourTab = 1;
  } else if (mode == 30) {
    set(s, false, false, false, true, false, false);
    s.colourLayoutEnabled = false;
  } else if (among(mode, {41, 43})) {
    set(s, true, true, true, true, true, true);
  } else if (mode == 45) {
    set(s, false, false, false, true, true, false);
    s.speedShown = false;
    s.zzccShown = true;
    s.colourLayoutEnabled = false;
  } else {
    set(s, false, false, false, false, false, false);
  }
}

void mouse(LightControlStates& s, int mode) {
  if (among(mode, {0, 5})) {
    set(s, true, true, true, true, true, true);
  } else if (among(mode, {1, 7, 8})) {
    set(s, false, false, false, true, true, false);
  } else if (among(mode, {2, 4, 6})) {
    set(s, true, true, true, true, true, false);
  } else if (mode == 3) {
    set(s, false, true, true, true, false, false);
  } else {
    set(s, false, false, false, false, false, false);
  }
}

void padOrHeadset(LightControlStates& s, int mode) {
  if (mode == 0) {
    set(s, true, true, true, true, true, true);
  } else if (mode == 1) {
    set(s, false, false, false, true, true, false);
  } else if (among(mode, {2, 4})) {
    set(s, true, true, true, true, true, false);
  } else if (mode == 3) {
    set(s, false, true, true, true, false, false);
  } else {
    set(s, false, false, false, false, false, false);
  }
}

}  // namespace

LightControlStates lightControlStates(DeviceKind kind, int mode, bool applyToAllAllowed) {
  LightControlStates s;
  switch (kind) {
    case DeviceKind::Keyboard:
      keyboard(s, mode);
      break;
    case DeviceKind::Mouse:
      mouse(s, mode);
      break;
    case DeviceKind::MousePad:
    case DeviceKind::Headset:
      padOrHeadset(s, mode);
      break;
  }
  // The button is offered wherever the mode has a common effect to hand on: modes 1-4 and 8 of
  // the mouse pad and headset, and the keyboard's and mouse's modes of the synchronised table.
  s.applyToAllShown =
      applyToAllAllowed && mode >= 0 && mode <= 255 &&
      lighting::syncEffectForMode(kind, static_cast<std::uint8_t>(mode)).has_value();
  return s;
}

}  // namespace zr::pages

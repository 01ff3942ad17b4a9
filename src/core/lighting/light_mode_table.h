#pragma once
// The light modes of each device kind and what each one takes: one table per kind, read by the
// window's lighting page (which controls it enables and shows), zrctl (which modes may be
// chosen), the SDK server (the mode flags it announces), synchronised lighting (the mode's
// common effect) and the keyboard's preview (the step that draws it).
//
// A kind's modes are numbered 0 to count - 1, as in its built-in list ("DefaultLightName" in
// default_light.json, which gives their names and device codes). A mode number outside the list
// reads as the kind's "other" row: hidden, takes nothing, no common effect.

#include <cstdint>
#include <optional>
#include <span>

#include "core/lighting/keyboard_preview_table.h"
#include "core/lighting/sync_lighting.h"
#include "core/util/device_kind.h"

namespace zr::lighting {

// The pair of words the two direction choices carry: direction 1 is the first word's way
// ("right to left", "outside to inside", "down to up"), 0 the other.
enum class DirectionWords : std::uint8_t { RightLeft, OutsideInside, DownUp };

// How the lighting page lays out its controls for a mode. "Enabled" controls may still be
// hidden (speedShown, directionShown); a hidden control is not offered.
struct LightModeControls {
  bool multiColour = false;  // multicolour option
  bool colour = false;       // colour fields and preset colours
  bool palette = false;      // colour picker
  bool brightness = false;
  bool speed = false;
  bool direction = false;
  bool speedShown = true;
  bool directionShown = true;
  DirectionWords directionWords = DirectionWords::RightLeft;
  // Keyboard only.
  bool customShown = false;         // the custom (per-key) colour row
  bool zzccShown = false;           // the wheel colour choice of mode 45
  bool audioShown = false;          // the music style choice of mode 29
  bool colourLayoutEnabled = true;  // the colour row as a whole
  int colourTab = 0;                // 0 the record's colours, 1 the music colours

  bool operator==(const LightModeControls&) const = default;
};

struct LightModeFacts {
  std::uint8_t mode = 0;
  bool visible = false;  // offered to the user; hidden modes are never chosen
  LightModeControls controls;
  std::optional<SyncEffect> common;  // its effect in synchronised lighting
  KeyboardModeEntry preview;         // keyboard only: the step drawing it on the page

  // What the mode takes from a lighting record, as every front end offers it.
  bool takesBrightness() const { return controls.brightness; }
  bool takesSpeed() const { return controls.speed && controls.speedShown; }
  bool takesDirection() const { return controls.direction && controls.directionShown; }
  // The record's fixed colour (the music modes' colours are their own record's).
  bool takesColour() const { return controls.colour && controls.colourTab == 0; }
  bool takesMultiColour() const { return controls.multiColour && controls.colourTab == 0; }
};

// Every mode of the kind, row i for mode i.
std::span<const LightModeFacts> lightModes(DeviceKind kind);
// The row of a mode; the kind's "other" row for a number outside its list.
const LightModeFacts& lightModeFacts(DeviceKind kind, int mode);
// A mode of the list that may be chosen.
bool lightModeSelectable(DeviceKind kind, int mode);

}  // namespace zr::lighting

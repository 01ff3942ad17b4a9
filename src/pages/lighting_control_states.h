#pragma once
// Which lighting controls a light mode uses, per device kind: enabled, shown, and which
// direction texts and colour tab go with it, as the kind's light-mode table
// (core/lighting/light_mode_table.h) gives them.

#include "core/lighting/light_mode_table.h"
#include "core/util/device_kind.h"

namespace zr::pages {

// The pair of words the two direction options carry.
using DirectionTexts = lighting::DirectionWords;

struct LightControlStates {
  bool multiColour = false;  // "deng_7color_check"
  bool colour = false;       // "deng_color_layout"
  bool palette = false;      // "colorpallet_layout"
  bool brightness = false;   // "deng_light_layout"
  bool speed = false;        // "deng_speed_layout"
  bool direction = false;    // "deng_fx_layout"
  bool speedShown = true;
  bool directionShown = true;
  bool customShown = false;         // "lightcustom_layout"
  bool zzccShown = false;           // "light_combo_ZZCCmodeSelectLayout"
  bool audioShown = false;          // "light_combo_AudiomodeSelectLayout"
  bool colourLayoutEnabled = true;  // "light_color_layout"
  int colourTab = 0;                // "light_color_tablayout": 0 colours, 1 music colours
  bool applyToAllShown = false;     // "deng_same_mode"
  DirectionTexts directionTexts = DirectionTexts::RightLeft;
  bool operator==(const LightControlStates&) const = default;
};

// applyToAllAllowed: at least two devices are shown in the selector.
LightControlStates lightControlStates(DeviceKind kind, int mode, bool applyToAllAllowed);

}  // namespace zr::pages

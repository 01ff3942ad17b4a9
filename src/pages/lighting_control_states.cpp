/*
 * Turns the light-mode table's facts for one device kind and mode into the page's control states.
 * Each flag is copied from the table's controls, and only the apply-to-all button adds a condition
 * of its own.
 */
#include "pages/lighting_control_states.h"

#include "core/lighting/light_mode_table.h"

namespace zr::pages {

// Built fresh from the table's entry on each call, and no state is kept between calls.
LightControlStates lightControlStates(DeviceKind kind, int mode, bool applyToAllAllowed) {
  const lighting::LightModeFacts& facts = lighting::lightModeFacts(kind, mode);
  const lighting::LightModeControls& c = facts.controls;
  LightControlStates s;
  s.multiColour = c.multiColour;
  s.colour = c.colour;
  s.palette = c.palette;
  s.brightness = c.brightness;
  s.speed = c.speed;
  s.direction = c.direction;
  s.speedShown = c.speedShown;
  s.directionShown = c.directionShown;
  s.customShown = c.customShown;
  s.zzccShown = c.zzccShown;
  s.audioShown = c.audioShown;
  s.colourLayoutEnabled = c.colourLayoutEnabled;
  s.colourTab = c.colourTab;
  // DirectionTexts is the same type as lighting::DirectionWords, so the value is assigned
  // unchanged.
  s.directionTexts = c.directionWords;
  // The button is offered wherever the mode has a common effect to hand on.
  s.applyToAllShown = applyToAllAllowed && facts.common.has_value();
  return s;
}

}  // namespace zr::pages

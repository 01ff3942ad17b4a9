/*
 * Turns a mode's text id into its English name by scanning a fixed table of id and name pairs, and
 * hands back the id itself when no pair matches.
 */
#include "core/lighting/light_mode_names.h"

#include <utility>

namespace zr::lighting {
namespace {

// Each entry pairs a text id with its English name; the first pair whose id matches wins, so a
// repeated id would hide its later name. The reserved ids carry their number into the name.
constexpr std::pair<std::string_view, std::string_view> kEnglishNames[] = {
    {"light_mode_wave", "Wave"},
    {"light_mode_spectrum", "Spectrum"},
    {"light_mode_breathing", "Breathing"},
    {"light_mode_static", "Static"},
    {"light_mode_flash", "Flash"},
    {"light_mode_marquee", "Marquee"},
    {"light_mode_reactive", "Reactive"},
    {"light_mode_colour_cycle", "Colour cycle"},
    {"light_mode_neon", "Neon"},
    {"light_mode_off", "Off"},
    {"light_mode_reserved_0", "Reserved 0"},
    {"light_mode_ripple", "Ripple"},
    {"light_mode_ring", "Ring"},
    {"light_mode_gradient", "Gradient"},
    {"light_mode_rain", "Rain"},
    {"light_mode_snake", "Snake"},
    {"light_mode_fireworks", "Fireworks"},
    {"light_mode_cross", "Cross"},
    {"light_mode_star", "Star"},
    {"light_mode_trace", "Trace"},
    {"light_mode_ripple_wide", "Wide ripple"},
    {"light_mode_scan", "Scan"},
    {"light_mode_radar", "Radar"},
    {"light_mode_vertical_wave", "Vertical wave"},
    {"light_mode_raindrop", "Raindrop"},
    {"light_mode_custom", "Custom"},
    {"light_mode_sidewind", "Sidewind"},
    {"light_mode_reserved_24", "Reserved 24"},
    {"light_mode_reserved_25", "Reserved 25"},
    {"light_mode_breathing_four", "Breathing, four colours"},
    {"light_mode_flash_four", "Flash, four colours"},
    {"light_mode_music_visual", "Music"},
    {"light_mode_music_colour", "Music colour"},
    {"light_mode_reserved_31", "Reserved 31"},
    {"light_mode_reserved_32", "Reserved 32"},
    {"light_mode_reserved_33", "Reserved 33"},
    {"light_mode_reserved_34", "Reserved 34"},
    {"light_mode_reserved_35", "Reserved 35"},
    {"light_mode_reserved_36", "Reserved 36"},
    {"light_mode_reserved_37", "Reserved 37"},
    {"light_mode_reserved_38", "Reserved 38"},
    {"light_mode_reserved_39", "Reserved 39"},
    {"light_mode_row_wave", "Row wave"},
    {"light_mode_aurora", "Aurora"},
    {"light_mode_wave_pulse", "Wave pulse"},
    {"light_mode_tide", "Tide"},
    {"light_mode_wheel_colour", "Colour wheel"},
    {"light_mode_vertical_pulse", "Vertical pulse"},
    {"light_mode_reserved_6", "Reserved 6"},
    {"light_mode_reserved_7", "Reserved 7"},
};

}  // namespace

std::string lightModeEnglishName(std::string_view nameId) {
  // The scan is linear and compares ids exactly, with no case folding or trimming, so
  // "Light_Mode_Static" is not found.
  for (const auto& [id, english] : kEnglishNames) {
    if (id == nameId) {
      return std::string(english);
    }
  }
  // No match is not an error: the caller gets the id back unchanged, so output still shows
  // something for an id missing from the table.
  return std::string(nameId);
}

}  // namespace zr::lighting

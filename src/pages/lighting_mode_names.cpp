#include "pages/lighting_mode_names.h"

#include <cstring>

namespace zr::pages {
namespace {

struct ModeName {
  const char* id;
  const char* trId;
};

// The names of "DefaultLightName", listed so that the translation tools record them.
constexpr ModeName kModeNames[] = {
    //% "Wave"
    {"light_mode_wave", QT_TRID_NOOP("light_mode_wave")},
    //% "Spectrum"
    {"light_mode_spectrum", QT_TRID_NOOP("light_mode_spectrum")},
    //% "Breathing"
    {"light_mode_breathing", QT_TRID_NOOP("light_mode_breathing")},
    //% "Static"
    {"light_mode_static", QT_TRID_NOOP("light_mode_static")},
    //% "Flash"
    {"light_mode_flash", QT_TRID_NOOP("light_mode_flash")},
    //% "Marquee"
    {"light_mode_marquee", QT_TRID_NOOP("light_mode_marquee")},
    //% "Reactive"
    {"light_mode_reactive", QT_TRID_NOOP("light_mode_reactive")},
    //% "Colour cycle"
    {"light_mode_colour_cycle", QT_TRID_NOOP("light_mode_colour_cycle")},
    //% "Neon"
    {"light_mode_neon", QT_TRID_NOOP("light_mode_neon")},
    //% "Off"
    {"light_mode_off", QT_TRID_NOOP("light_mode_off")},
    //% "Reserved 0"
    {"light_mode_reserved_0", QT_TRID_NOOP("light_mode_reserved_0")},
    //% "Ripple"
    {"light_mode_ripple", QT_TRID_NOOP("light_mode_ripple")},
    //% "Ring"
    {"light_mode_ring", QT_TRID_NOOP("light_mode_ring")},
    //% "Gradient"
    {"light_mode_gradient", QT_TRID_NOOP("light_mode_gradient")},
    //% "Rain"
    {"light_mode_rain", QT_TRID_NOOP("light_mode_rain")},
    //% "Snake"
    {"light_mode_snake", QT_TRID_NOOP("light_mode_snake")},
    //% "Fireworks"
    {"light_mode_fireworks", QT_TRID_NOOP("light_mode_fireworks")},
    //% "Cross"
    {"light_mode_cross", QT_TRID_NOOP("light_mode_cross")},
    //% "Star"
    {"light_mode_star", QT_TRID_NOOP("light_mode_star")},
    //% "Trace"
    {"light_mode_trace", QT_TRID_NOOP("light_mode_trace")},
    //% "Wide ripple"
    {"light_mode_ripple_wide", QT_TRID_NOOP("light_mode_ripple_wide")},
    //% "Scan"
    {"light_mode_scan", QT_TRID_NOOP("light_mode_scan")},
    //% "Radar"
    {"light_mode_radar", QT_TRID_NOOP("light_mode_radar")},
    //% "Vertical wave"
    {"light_mode_vertical_wave", QT_TRID_NOOP("light_mode_vertical_wave")},
    //% "Raindrop"
    {"light_mode_raindrop", QT_TRID_NOOP("light_mode_raindrop")},
    //% "Custom"
    {"light_mode_custom", QT_TRID_NOOP("light_mode_custom")},
    //% "Sidewind"
    {"light_mode_sidewind", QT_TRID_NOOP("light_mode_sidewind")},
    //% "Reserved 24"
    {"light_mode_reserved_24", QT_TRID_NOOP("light_mode_reserved_24")},
    //% "Reserved 25"
    {"light_mode_reserved_25", QT_TRID_NOOP("light_mode_reserved_25")},
    //% "Breathing, four colours"
    {"light_mode_breathing_four", QT_TRID_NOOP("light_mode_breathing_four")},
    //% "Flash, four colours"
    {"light_mode_flash_four", QT_TRID_NOOP("light_mode_flash_four")},
    //% "Music"
    {"light_mode_music_visual", QT_TRID_NOOP("light_mode_music_visual")},
    //% "Music colour"
    {"light_mode_music_colour", QT_TRID_NOOP("light_mode_music_colour")},
    //% "Reserved 31"
    {"light_mode_reserved_31", QT_TRID_NOOP("light_mode_reserved_31")},
    //% "Reserved 32"
    {"light_mode_reserved_32", QT_TRID_NOOP("light_mode_reserved_32")},
    //% "Reserved 33"
    {"light_mode_reserved_33", QT_TRID_NOOP("light_mode_reserved_33")},
    //% "Reserved 34"
    {"light_mode_reserved_34", QT_TRID_NOOP("light_mode_reserved_34")},
    //% "Reserved 35"
    {"light_mode_reserved_35", QT_TRID_NOOP("light_mode_reserved_35")},
    //% "Reserved 36"
    {"light_mode_reserved_36", QT_TRID_NOOP("light_mode_reserved_36")},
    //% "Reserved 37"
    {"light_mode_reserved_37", QT_TRID_NOOP("light_mode_reserved_37")},
    //% "Reserved 38"
    {"light_mode_reserved_38", QT_TRID_NOOP("light_mode_reserved_38")},
    //% "Reserved 39"
    {"light_mode_reserved_39", QT_TRID_NOOP("light_mode_reserved_39")},
    //% "Row wave"
    {"light_mode_row_wave", QT_TRID_NOOP("light_mode_row_wave")},
    //% "Aurora"
    {"light_mode_aurora", QT_TRID_NOOP("light_mode_aurora")},
    //% "Wave pulse"
    {"light_mode_wave_pulse", QT_TRID_NOOP("light_mode_wave_pulse")},
    //% "Tide"
    {"light_mode_tide", QT_TRID_NOOP("light_mode_tide")},
    //% "Colour wheel"
    {"light_mode_wheel_colour", QT_TRID_NOOP("light_mode_wheel_colour")},
    //% "Vertical pulse"
    {"light_mode_vertical_pulse", QT_TRID_NOOP("light_mode_vertical_pulse")},
    //% "Reserved 6"
    {"light_mode_reserved_6", QT_TRID_NOOP("light_mode_reserved_6")},
    //% "Reserved 7"
    {"light_mode_reserved_7", QT_TRID_NOOP("light_mode_reserved_7")},
};

}  // namespace

QString lightModeName(const std::string& nameId) {
  for (const ModeName& m : kModeNames) {
    if (nameId == m.id) {
      return qtTrId(m.trId);
    }
  }
  // A name the program does not know (an edited data file) is shown as it stands.
  return QString::fromStdString(nameId);
}

}  // namespace zr::pages

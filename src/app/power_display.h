#pragma once
// What a power panel shows for the power status bytes a model reports: battery level, charge
// state, the wireless logo (mouse panels) and the phone lying on the pad (mouse pad panels).
// A pure function, so the panel widget only draws the result.

#include <cstdint>
#include <span>

namespace zr::app {

enum class ChargeState { OnBattery, Charging, WirelessCharging, Full, Unknown };
enum class PhoneOnPad { None, IPhone, Samsung, Other };

// At or below this level the power panel stands out.
inline constexpr int kLowBatteryLevel = 20;

struct PowerDisplay {
  int level = 0;           // percent, clamped to 0-100
  bool levelShown = true;  // the battery bar (hidden while charging wirelessly)
  ChargeState charge = ChargeState::Unknown;
  bool wirelessShown = false;  // mouse panel: connected through the receiver
  bool phoneShown = false;     // mouse pad panel
  PhoneOnPad phone = PhoneOnPad::None;
  // Running on its battery (not charging, not full) at kLowBatteryLevel or below.
  bool low() const {
    return levelShown && charge == ChargeState::OnBattery && level <= kLowBatteryLevel;
  }
};

// deviceType is the panel's type (a receiver mouse, 6, counts as 2). Bytes beyond the status
// are ignored, missing ones read as 0.
PowerDisplay powerDisplay(int deviceType, std::span<const uint8_t> status);

}  // namespace zr::app

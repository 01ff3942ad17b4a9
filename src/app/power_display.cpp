/*
 * Maps a model's power status bytes to what its panel shows: byte 0 gives the level, byte 1 the
 * charge state, byte 3 the wireless states, and byte 5 the phone on a type 3 pad.
 */
#include "app/power_display.h"

#include <algorithm>

namespace zr::app {

PowerDisplay powerDisplay(int deviceType, std::span<const uint8_t> status) {
  auto byte = [&](std::size_t i) -> uint8_t { return i < status.size() ? status[i] : 0; };
  const int type = deviceType == 6 ? 2 : deviceType;
  PowerDisplay d;
  d.level = std::clamp<int>(byte(0), 0, 100);
  switch (byte(1)) {
    case 0:
      d.charge = ChargeState::OnBattery;
      break;
    case 1:
      d.charge = byte(3) != 0 ? ChargeState::WirelessCharging : ChargeState::Charging;
      // Only wired charging keeps the bar: byte 1 = 1 with byte 3 = 2 gives WirelessCharging with
      // levelShown false, so low() stays false.
      d.levelShown = byte(3) == 0;
      break;
    case 2:
      d.charge = ChargeState::Full;
      break;
    default:
      d.charge = ChargeState::Unknown;
      break;
  }
  d.wirelessShown = type == 2 && byte(3) != 0;
  if (type == 3) {
    d.phoneShown = true;
    switch (byte(5)) {
      case 1:
        d.phone = PhoneOnPad::IPhone;
        break;
      case 2:
        d.phone = PhoneOnPad::Samsung;
        break;
      case 3:
        d.phone = PhoneOnPad::Other;
        break;
      default:
        d.phone = PhoneOnPad::None;
        break;
    }
  }
  return d;
}

}  // namespace zr::app

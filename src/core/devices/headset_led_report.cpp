/*
 * Turns LED colour words into the headset's twelve LED output reports. buildHeadsetLedFrame first
 * scales each LED's red, green and blue by its brightness into three channel rows. It then walks
 * kOrder, writing bank and sub-command into one reused buffer and copying the lower seven or upper
 * six LEDs of the chosen channel row after them. A copy of the buffer goes into each frame slot.
 */
#include "core/devices/headset_led_report.h"

#include <algorithm>

#include "core/lighting/led_colour.h"

namespace zr::devices {
namespace {

struct ReportKind {
  uint8_t bank;
  uint8_t subCommand;
};

constexpr std::array<ReportKind, kHeadsetLedReportCount> kOrder = {{
    {0x22, 0xAA},
    {0x22, 0xAD},
    {0x44, 0xAA},
    {0x44, 0xAD},
    {0x22, 0xAB},
    {0x22, 0xAE},
    {0x44, 0xAB},
    {0x44, 0xAE},
    {0x22, 0xAC},
    {0x22, 0xAF},
    {0x44, 0xAC},
    {0x44, 0xAF},
}};

constexpr std::size_t kLowerLeds = 7;  // LEDs 0-6 in one report, 7-12 in the other

}  // namespace

uint8_t headsetChannelValue(uint8_t channel, uint8_t brightness) {
  // Example: channel 255 at brightness 255 scales to 254 and is capped to 247.
  return std::min(lighting::scale8(channel, brightness), kHeadsetChannelLimit);
}

void buildHeadsetLedFrame(std::span<const uint32_t> colours, HeadsetLedFrame& frame) {
  // channels[colour][led]
  std::array<std::array<uint8_t, kHeadsetLedCount>, 3> channels{};
  const std::size_t count = std::min(colours.size(), kHeadsetLedCount);
  for (std::size_t i = 0; i < count; ++i) {
    const lighting::LedColour c = lighting::unpackLedColour(colours[i]);
    channels[0][i] = headsetChannelValue(c.red, c.brightness);
    channels[1][i] = headsetChannelValue(c.green, c.brightness);
    channels[2][i] = headsetChannelValue(c.blue, c.brightness);
  }
  // All reports are built in one buffer, so an upper report's byte 10 keeps what the report
  // before it put there.
  HeadsetLedReport buffer{};
  buffer[0] = kHeadsetLedReportId;
  for (std::size_t r = 0; r < kHeadsetLedReportCount; ++r) {
    const ReportKind kind = kOrder[r];
    const bool upper = kind.subCommand >= 0xAD;
    // Sub-commands 0xAA and 0xAD give (0 or 3) % 3 = 0, red; 0xAB and 0xAE give green; 0xAC and
    // 0xAF give blue.
    const std::size_t colour = static_cast<std::size_t>((kind.subCommand - 0xAA) % 3);
    buffer[1] = kind.bank;
    buffer[2] = kind.subCommand;
    buffer[3] = 0;
    if (upper) {
      std::copy_n(channels[colour].begin() + kLowerLeds, kHeadsetLedCount - kLowerLeds,
                  buffer.begin() + 4);
    } else {
      std::copy_n(channels[colour].begin(), kLowerLeds, buffer.begin() + 4);
    }
    frame[r] = buffer;
  }
}

}  // namespace zr::devices

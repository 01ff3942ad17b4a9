/*
 * Collects what a device page shows about a model before its settings exist, and turns those
 * numbers into display text. readDeviceSummary starts from the model's bound slot and the command
 * link's state. When the link is open, it takes the firmware and IDs from the opened HID device
 * instead. It then takes the information record from whichever of the three model types it is
 * given. The text helpers are pure formatters.
 */
#include "app/device_summary.h"

#include "core/devices/keyboard_device.h"
#include "core/devices/mouse_device.h"
#include "core/devices/mousepad_device.h"
#include "core/util/version_text.h"

namespace zr::app {

DeviceSummary readDeviceSummary(devices::CTarvixUSBDevice& model) {
  DeviceSummary s;
  protocol::CommandLink& link = model.commandLink();
  s.opened = link.opened();
  s.receiver = link.receiverMode();
  // The bound slot's IDs stay in the summary when the link is closed, or when the opened device
  // reports vendor ID 0.
  const hid::DeviceSlot slot = model.boundSlot();
  s.vendorId = static_cast<uint16_t>(slot.vendorId);
  s.productId = static_cast<uint16_t>(slot.productId);
  if (s.opened) {
    const hid::HidDevice& device = s.receiver ? link.receiverDevice() : link.cableDevice();
    s.firmware = device.attributes().version;
    if (device.attributes().vendorId != 0) {
      s.vendorId = device.attributes().vendorId;
      s.productId = device.attributes().productId;
    }
  }
  // A keyboard gives its record only while attached, and a mouse or pad gives an optional record.
  // Any other model, or an absent record, leaves info empty.
  if (auto* keyboard = dynamic_cast<devices::CTarvixKeyboardDevice*>(&model)) {
    if (keyboard->attached()) {
      const auto info = keyboard->deviceInfo();
      s.info.assign(info.begin(), info.end());
    }
  } else if (auto* mouse = dynamic_cast<devices::CTarvixMouseDevice*>(&model)) {
    if (const auto info = mouse->deviceInfo()) {
      s.info.assign(info->begin(), info->end());
    }
  } else if (auto* pad = dynamic_cast<devices::CTarvixMousePadDevice*>(&model)) {
    if (const auto info = pad->deviceInfo()) {
      s.info.assign(info->begin(), info->end());
    }
  }
  return s;
}

QString firmwareText(uint16_t bcd) {
  if (bcd == 0) {
    return QStringLiteral("—");
  }
  return QString::fromStdString(util::firmwareVersionText(bcd));
}

// Each ID is padded to four hex digits and upper-cased, so 0x294B and 0x2004 give "294B:2004".
QString usbIdText(uint16_t vendorId, uint16_t productId) {
  return QStringLiteral("%1:%2")
      .arg(vendorId, 4, 16, QLatin1Char('0'))
      .arg(productId, 4, 16, QLatin1Char('0'))
      .toUpper();
}

QString infoHexText(const std::vector<uint8_t>& info, std::size_t bytesPerLine) {
  QString text;
  for (std::size_t i = 0; i < info.size(); ++i) {
    if (i > 0) {
      // A bytesPerLine of 0 keeps every byte on one line. With 17 per line, bytes 17 and 34 each
      // start a new line.
      text += (bytesPerLine > 0 && i % bytesPerLine == 0) ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    text += QStringLiteral("%1").arg(info[i], 2, 16, QLatin1Char('0')).toUpper();
  }
  return text;
}

}  // namespace zr::app

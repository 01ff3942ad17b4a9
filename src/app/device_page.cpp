#include "app/device_page.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/app_look.h"
#include "app/device_operations.h"
#include "app/device_option_ui.h"
#include "controls/device_picture.h"
#include "controls/keyboard_picture.h"

namespace zr::app {
namespace {

QLabel* label(QWidget* parent, const char* role) {
  auto* l = new QLabel(parent);
  l->setProperty("role", QString::fromLatin1(role));
  return l;
}

const char* pageObjectName(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Keyboard:
      return "keyboard_device_page";
    case DeviceKind::Mouse:
      return "mouse_device_page";
    case DeviceKind::MousePad:
      return "mousepad_device_page";
    case DeviceKind::Headset:
      return "headset_device_page";
  }
  return "device_page";
}

}  // namespace

DevicePage::DevicePage(devices::CTarvixUSBDevice* model, DeviceKind kind, QWidget* parent)
    : QWidget(parent), model_(model), kind_(kind) {
  setObjectName(QString::fromLatin1(pageObjectName(kind)));

  title_ = label(this, "page_title");
  subtitle_ = label(this, "page_subtitle");

  if (kind == DeviceKind::Keyboard) {
    auto* keyboard = new controls::KeyboardPicture(this);
    keyboard->setFocusPolicy(Qt::NoFocus);  // nothing to pick on this page yet
    picture_ = keyboard;
  } else {
    auto* device = new controls::DevicePicture(this);
    device->setKind(kind);
    device->setFocusPolicy(Qt::NoFocus);
    picture_ = device;
  }
  picture_->setObjectName(QStringLiteral("device_picture"));

  auto* card = new QFrame(this);
  card->setProperty("role", QStringLiteral("info_card"));
  linkName_ = label(card, "field_name");
  linkValue_ = label(card, "field_value");
  linkValue_->setObjectName(QStringLiteral("device_link_value"));
  idName_ = label(card, "field_name");
  idValue_ = label(card, "field_value");
  idValue_->setObjectName(QStringLiteral("device_usb_id_value"));
  firmwareName_ = label(card, "field_name");
  firmwareValue_ = label(card, "field_value");
  firmwareValue_->setObjectName(QStringLiteral("device_firmware_value"));
  infoName_ = label(card, "field_name");
  infoValue_ = label(card, "field_mono");
  infoValue_->setObjectName(QStringLiteral("device_info_value"));
  infoValue_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  infoValue_->setWordWrap(false);

  auto* grid = new QGridLayout(card);
  grid->setContentsMargins(16, 16, 16, 16);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(8);
  grid->addWidget(linkName_, 0, 0);
  grid->addWidget(linkValue_, 0, 1);
  grid->addWidget(idName_, 1, 0);
  grid->addWidget(idValue_, 1, 1);
  grid->addWidget(firmwareName_, 2, 0);
  grid->addWidget(firmwareValue_, 2, 1);
  grid->addWidget(infoName_, 3, 0, Qt::AlignTop);
  grid->addWidget(infoValue_, 3, 1);
  grid->setColumnStretch(1, 1);

  auto* header = new QVBoxLayout;
  header->setSpacing(8);
  header->addWidget(title_);
  header->addWidget(subtitle_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(16);
  layout->addLayout(header);
  if (kind == DeviceKind::Keyboard) {
    // The keyboard is wide: its drawing spans the page above the information.
    layout->addWidget(picture_, 1);
    layout->addWidget(card);
  } else {
    auto* body = new QHBoxLayout;
    body->setSpacing(24);
    picture_->setFixedWidth(232);
    body->addWidget(picture_);
    body->addWidget(card, 1, Qt::AlignTop);
    layout->addLayout(body, 1);
  }
  retranslate();
}

void DevicePage::refresh() {
  DeviceOperations::query<DeviceSummary>(model_, readDeviceSummary, this,
                                         [this](DeviceSummary s) { showSummary(s); });
}

void DevicePage::showSummary(const DeviceSummary& summary) {
  summary_ = summary;
  hasSummary_ = true;
  retranslate();
  emit summaryShown();
}

void DevicePage::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  QWidget::changeEvent(event);
}

void DevicePage::retranslate() {
  title_->setText(deviceName(kind_, 0));
  //% "Connection"
  linkName_->setText(qtTrId("page_link_name_text"));
  //% "USB ID"
  idName_->setText(qtTrId("page_usb_id_name_text"));
  //% "Firmware"
  firmwareName_->setText(qtTrId("page_firmware_name_text"));
  //% "Device information"
  infoName_->setText(qtTrId("page_device_info_name_text"));

  if (!hasSummary_) {
    //% "Reading the device…"
    subtitle_->setText(qtTrId("page_reading_text"));
    linkValue_->setText(QStringLiteral("—"));
    idValue_->setText(QStringLiteral("—"));
    firmwareValue_->setText(QStringLiteral("—"));
    infoValue_->setText(QStringLiteral("—"));
    return;
  }
  QString link;
  if (!summary_.opened) {
    //% "Not connected"
    link = qtTrId("page_link_none_text");
  } else if (summary_.receiver) {
    //% "2.4 GHz receiver"
    link = qtTrId("page_link_receiver_text");
  } else {
    //% "USB cable"
    link = qtTrId("page_link_cable_text");
  }
  linkValue_->setText(link);
  //% "Lighting, keys and profiles of this device: zrctl sets them today; their pages follow."
  subtitle_->setText(qtTrId("page_placeholder_text"));
  idValue_->setText(usbIdText(summary_.vendorId, summary_.productId));
  firmwareValue_->setText(firmwareText(summary_.firmware));
  //% "Not available"
  // The keyboard's card spans the page under its picture; the others stand beside a picture,
  // narrower but with room below, so their bytes go on shorter lines.
  const std::size_t bytesPerLine = kind_ == DeviceKind::Keyboard ? 17 : 12;
  infoValue_->setText(summary_.info.empty() ? qtTrId("page_device_info_none_text")
                                            : infoHexText(summary_.info, bytesPerLine));
}

}  // namespace zr::app

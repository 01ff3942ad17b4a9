/*
 * Draws a device's battery state and power details. BatteryGauge paints an outline with a terminal
 * nub, filled to a 0–100 level in a colour chosen by thresholds. CMpDevicePowerUI turns each
 * status byte array into a PowerDisplay through powerDisplay, then refresh maps that value onto
 * the gauge, the level text, the charge icon, the wireless logo and the phone row. The frame stays
 * hidden until the first setStatus, and refresh runs again on a language change so the tooltips
 * and texts are translated anew.
 */
#include "app/device_power_ui.h"

#include <QStyle>

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "app/app_look.h"

namespace zr::app {

BatteryGauge::BatteryGauge(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("device_Power_progress"));
  // The size is fixed to the 30×14 hint, and paintEvent's geometry depends on it.
  setFixedSize(sizeHint());
}

void BatteryGauge::setLevel(int level) {
  // Out-of-range levels are pinned, for example 130 becomes 100 and -5 becomes 0.
  level_ = std::clamp(level, 0, 100);
  update();
}

void BatteryGauge::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The 0.75 inset is half the 1.5 pen width, so the stroke stays inside the widget. The width
  // leaves 3 pixels on the right for the nub; at 30×14 the body is 25.5 by 12.5 and the nub spans
  // x 27 to 30.
  const QRectF body(0.75, 0.75, width() - 4.5, height() - 1.5);
  p.setPen(QPen(look::kDimText, 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(body, 3, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(look::kDimText);
  p.drawRoundedRect(QRectF(width() - 3, height() / 2.0 - 3, 3, 6), 1, 1);
  // The thresholds include their upper bounds: 10 draws in the error colour, 15 in the warning
  // colour, and 21 in the success colour.
  const QColor fill = level_ <= 10 ? look::kError : level_ <= 20 ? look::kWarning : look::kSuccess;
  const QRectF inner = body.adjusted(2.25, 2.25, -2.25, -2.25);
  p.setBrush(fill);
  // The inner width is 25.5 − 4.5 = 21, so a level of 50 fills 10.5 pixels.
  p.drawRoundedRect(
      QRectF(inner.left(), inner.top(), inner.width() * level_ / 100.0, inner.height()), 1.5, 1.5);
}

CMpDevicePowerUI::CMpDevicePowerUI(int deviceType, QWidget* parent)
    : QWidget(parent), deviceType_(deviceType == 6 ? 2 : deviceType) {
  setObjectName(QStringLiteral("MpDevicePower"));
  auto* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("device_power_Layout"));
  layoutFrame_ = frame;

  wireless_ = new QLabel(frame);
  wireless_->setObjectName(QStringLiteral("device_wuxian_logo"));
  wireless_->setPixmap(
      look::iconPixmap(QStringLiteral("wireless"), look::kFocus, 18, devicePixelRatioF()));
  gauge_ = new BatteryGauge(frame);
  value_ = new QLabel(frame);
  value_->setObjectName(QStringLiteral("device_power_value"));
  value_->setMinimumWidth(40);
  status_ = new QLabel(frame);
  status_->setObjectName(QStringLiteral("device_power_status"));
  phone_ = new QLabel(frame);
  phone_->setObjectName(QStringLiteral("device_phone_type"));
  phoneText_ = new QLabel(frame);
  phoneText_->setObjectName(QStringLiteral("device_phone_type_text"));

  auto* inner = new QHBoxLayout(frame);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(8);
  inner->addWidget(phone_);
  inner->addWidget(phoneText_);
  inner->addSpacing(8);
  inner->addWidget(wireless_);
  inner->addWidget(status_);
  inner->addWidget(gauge_);
  inner->addWidget(value_);

  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addStretch(1);
  outer->addWidget(frame);
  // hasStatus_ is false here, so this only hides the frame.
  refresh();
}

void CMpDevicePowerUI::setStatus(const QByteArray& status) {
  // The span views the array's bytes without copying them for the duration of the powerDisplay
  // call.
  display_ = powerDisplay(deviceType_, std::span(reinterpret_cast<const uint8_t*>(status.data()),
                                                 static_cast<std::size_t>(status.size())));
  hasStatus_ = true;
  refresh();
}

void CMpDevicePowerUI::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    refresh();
  }
  QWidget::changeEvent(event);
}

void CMpDevicePowerUI::refresh() {
  layoutFrame_->setVisible(hasStatus_);
  if (!hasStatus_) {
    return;
  }
  const qreal ratio = devicePixelRatioF();
  value_->setText(QStringLiteral("%1%").arg(display_.level));
  // A battery running low stands out in the title bar (the window's style sheet keys on it).
  const bool low = display_.low();
  // Qt style sheets do not reapply rules keyed on a dynamic property until the widget is
  // unpolished and polished, so that is done here, and only when the state changes. Before the
  // first repolish the property is unset and reads as false.
  if (layoutFrame_->property("low").toBool() != low) {
    for (QWidget* w : {layoutFrame_, static_cast<QWidget*>(value_)}) {
      w->setProperty("low", low);
      w->style()->unpolish(w);
      w->style()->polish(w);
    }
  }
  //% "The battery is running low: %1%"
  layoutFrame_->setToolTip(low ? qtTrId("device_power_low_tip").arg(display_.level) : QString());
  gauge_->setLevel(display_.level);
  gauge_->setVisible(display_.levelShown);
  wireless_->setVisible(display_.wirelessShown);
  //% "Wireless (2.4 GHz receiver)"
  wireless_->setToolTip(qtTrId("device_wireless_tip"));
  // Both charging states share the bolt icon; the on-battery and unknown states hide the icon.
  switch (display_.charge) {
    case ChargeState::Charging:
    case ChargeState::WirelessCharging:
      status_->setPixmap(look::iconPixmap(QStringLiteral("bolt"), look::kWarning, 16, ratio));
      //% "Charging"
      status_->setToolTip(qtTrId("device_power_charging_tip"));
      status_->setVisible(true);
      break;
    case ChargeState::Full:
      status_->setPixmap(look::iconPixmap(QStringLiteral("plug"), look::kSuccess, 16, ratio));
      //% "Fully charged"
      status_->setToolTip(qtTrId("device_power_full_tip"));
      status_->setVisible(true);
      break;
    case ChargeState::OnBattery:
    case ChargeState::Unknown:
      status_->setVisible(false);
      break;
  }
  phone_->setVisible(display_.phoneShown);
  phoneText_->setVisible(display_.phoneShown);
  if (display_.phoneShown) {
    const bool present = display_.phone != PhoneOnPad::None;
    // The phone icon is drawn in the disabled colour while no phone lies on the pad.
    phone_->setPixmap(look::iconPixmap(QStringLiteral("phone"),
                                       present ? look::kFocus : look::kDisabled, 16, ratio));
    switch (display_.phone) {
      case PhoneOnPad::IPhone:
        //% "iPhone charging"
        phoneText_->setText(qtTrId("Phone_type_iphone"));
        break;
      case PhoneOnPad::Samsung:
        //% "Samsung phone charging"
        phoneText_->setText(qtTrId("Phone_type_samsung"));
        break;
      case PhoneOnPad::Other:
        //% "Phone charging"
        phoneText_->setText(qtTrId("Phone_type_other"));
        break;
      case PhoneOnPad::None:
        //% "No phone on the pad"
        phoneText_->setText(qtTrId("Phone_type_no_device"));
        break;
    }
  }
}

}  // namespace zr::app

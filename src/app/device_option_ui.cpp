/*
 * Provides one entry of the device list: a kind-icon button, the translated device name, and a
 * sync toggle that stays hidden until offered. Selection lives in the "selected" dynamic property,
 * which the style sheet keys on. A click on the button or the entry only emits selectRequested,
 * and the owner commits the choice with setSelected. User toggles of the sync button emit
 * syncMarkToggled, while setSyncMarked changes the mark without emitting it.
 */
#include "app/device_option_ui.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStyle>

#include "app/app_look.h"
#include "shell/text_ids.h"

namespace zr::app {

QString deviceName(DeviceKind kind, int subKind) {
  // The text id comes from the kind's code and subKind, and it is translated at call time, so each
  // call follows the current language.
  return qtTrId(shell::texts::deviceNameTextId(kindCode(kind), subKind));
}

CDeviceOptionUI::CDeviceOptionUI(devices::CTarvixUSBDevice* model, DeviceKind kind, int subKind,
                                 QWidget* parent)
    : QWidget(parent), model_(model), kind_(kind), subKind_(subKind) {
  setObjectName(QStringLiteral("device_option"));
  setAttribute(Qt::WA_StyledBackground);
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(48);
  setMinimumWidth(136);

  select_ = new QToolButton(this);
  select_->setObjectName(QStringLiteral("device_select"));
  select_->setCheckable(true);
  select_->setAutoExclusive(false);  // the window keeps exactly one selected
  select_->setIcon(look::toggleIcon(look::kindIconName(kind), look::kDimText, look::kText, 24));
  select_->setIconSize(QSize(24, 24));
  select_->setFixedSize(32, 32);
  connect(select_, &QToolButton::clicked, this, [this] {
    // The click has already flipped the button's check state; put it back to the property, so the
    // button shows as selected only once the owner calls setSelected.
    select_->setChecked(property("selected").toBool());
    emit selectRequested();
  });

  name_ = new QLabel(this);
  name_->setObjectName(QStringLiteral("device_select_name"));

  sync_ = new QToolButton(this);
  sync_->setObjectName(QStringLiteral("synchro_device_select"));
  sync_->setCheckable(true);
  sync_->setIcon(look::toggleIcon(QStringLiteral("sync"), look::kDisabled, look::kFocus, 14));
  sync_->setIconSize(QSize(14, 14));
  sync_->setFixedSize(22, 22);
  sync_->setVisible(false);
  connect(sync_, &QToolButton::toggled, this, &CDeviceOptionUI::syncMarkToggled);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 0, 8, 0);
  layout->setSpacing(8);
  layout->addWidget(select_);
  layout->addWidget(name_, 1);
  layout->addWidget(sync_);
  setProperty("selected", false);
  retranslate();
}

void CDeviceOptionUI::setSelected(bool selected) {
  // The button is set every time; the property and re-polish happen only on a real change, to
  // avoid needless restyling.
  select_->setChecked(selected);
  if (property("selected").toBool() != selected) {
    setProperty("selected", selected);
    // The style sheet keys on the property: polish the entry and its name again.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(name_)}) {
      style()->unpolish(w);
      style()->polish(w);
    }
  }
}

bool CDeviceOptionUI::isSelected() const {
  return property("selected").toBool();
}

void CDeviceOptionUI::setSyncMarked(bool marked) {
  // Blocks signals so that a state set by the program is not reported back as a user toggle.
  const QSignalBlocker blocker(sync_);
  sync_->setChecked(marked);
}

bool CDeviceOptionUI::syncMarked() const {
  return sync_->isChecked();
}

void CDeviceOptionUI::setSyncOffered(bool offered) {
  sync_->setVisible(offered);
}

QString CDeviceOptionUI::nameText() const {
  return name_->text();
}

void CDeviceOptionUI::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  QWidget::changeEvent(event);
}

void CDeviceOptionUI::mouseReleaseEvent(QMouseEvent* event) {
  // Only a left release inside the entry counts, so pressing and then dragging off the entry
  // cancels the selection.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit selectRequested();
  }
  QWidget::mouseReleaseEvent(event);
}

// Runs from the constructor and on every language change; the button's tooltip and accessible name
// copy the freshly set name.
void CDeviceOptionUI::retranslate() {
  name_->setText(deviceName(kind_, subKind_));
  select_->setToolTip(name_->text());
  select_->setAccessibleName(name_->text());
  //% "Include in synchronised lighting"
  sync_->setToolTip(qtTrId("synchro_device_select_tip"));
}

}  // namespace zr::app

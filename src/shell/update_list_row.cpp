/*
 * One row of the update list: a tick box named after the item's kind, the model name, the current
 * and new versions, and a status line with a transfer bar beneath it. setItem, setActive,
 * setHandoff and retranslate all end in refresh(), which rebuilds every text, colour, bar
 * visibility and tick state from item_, active_ and handoff_; setProgress only moves the bar. The
 * tick box can be ticked only while the item can be updated or its update failed, and only when no
 * handoff is set.
 */
#include "shell/update_list_row.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/shell_palette.h"
#include "shell/text_ids.h"
#include "shell/update_text_ids.h"

namespace zr::shell {

namespace {

using update::UpdateItemState;

// Decoded as UTF-8 using the string's own length, so no terminating null is needed.
QString fromStd(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Compares the fields listed here; when all of them are equal, setItem returns early, so a
// repeated report keeps the row's handoff and its bar progress.
bool sameItem(const update::UpdateItem& a, const update::UpdateItem& b) {
  return a.kind == b.kind && a.name == b.name && a.currentVersionText == b.currentVersionText &&
         a.newVersionText == b.newVersionText && a.state == b.state && a.failure == b.failure &&
         a.detail == b.detail && a.pageUrl == b.pageUrl;
}

// Up to date is success; the pending and transfer states use focus; a check that failed for lack
// of a server or by cancelling is a warning, any other failure an error; Checking and Less fall
// through to dimText.
QColor statusColour(const update::UpdateItem& item) {
  switch (item.state) {
    case UpdateItemState::UpToDate:
      return colours::success;
    case UpdateItemState::NeedUpdate:
    case UpdateItemState::NeedUpdateAlso:
    case UpdateItemState::DownloadWait:
    case UpdateItemState::Downloading:
    case UpdateItemState::Downloaded:
    case UpdateItemState::Updating:
      return colours::focus;
    case UpdateItemState::CheckFailed:
      return item.failure == update::CheckFailure::NoServer ||
                     item.failure == update::CheckFailure::Cancelled
                 ? colours::warning
                 : colours::error;
    case UpdateItemState::UpdateFailed:
      return colours::error;
    case UpdateItemState::Checking:
    case UpdateItemState::Less:
      break;
  }
  return colours::dimText;
}

}  // namespace

// No kind means the application itself. The mouse pad passes no sub-kind, so it always gets the
// hard pad's name; the headset passes 7, which maps to the same text as 4; any kind outside the
// switch falls through to code 0, the unknown device.
QString updateItemKindText(const update::UpdateItem& item) {
  if (!item.kind) {
    //% "Application"
    return qtTrId("update_application_text");
  }
  switch (*item.kind) {
    case DeviceKind::Keyboard:
      return qtTrId(texts::deviceNameTextId(1));
    case DeviceKind::Mouse:
      return qtTrId(texts::deviceNameTextId(2));
    case DeviceKind::MousePad:
      return qtTrId(texts::deviceNameTextId(3));
    case DeviceKind::Headset:
      return qtTrId(texts::deviceNameTextId(7));
  }
  return qtTrId(texts::deviceNameTextId(0));
}

UpdateListRow::UpdateListRow(const update::UpdateItem& item, QWidget* parent)
    : QFrame(parent),
      item_(item),
      tick_(new QCheckBox(this)),
      model_(new QLabel(this)),
      oldRev_(new QLabel(this)),
      newRev_(new QLabel(this)),
      status_(new QLabel(this)),
      progress_(new QProgressBar(this)) {
  setObjectName(QStringLiteral("UpdateInfoListItemUI"));
  tick_->setObjectName(QStringLiteral("check_name_select"));
  model_->setObjectName(QStringLiteral("update_model_name"));
  model_->setProperty("role", QStringLiteral("dim"));
  oldRev_->setObjectName(QStringLiteral("OldRev"));
  newRev_->setObjectName(QStringLiteral("updateRev"));
  status_->setObjectName(QStringLiteral("update_status_text"));
  status_->setWordWrap(true);
  progress_->setObjectName(QStringLiteral("update_status_ing"));
  progress_->setTextVisible(false);
  progress_->setFixedHeight(4);
  // A range of 0 to 0 shows a busy bar that runs back and forth until setProgress learns a known
  // length.
  progress_->setRange(0, 0);
  // A long model name is cut at the column's edge; its tool tip has it whole.
  model_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Plain text, so a name or version containing markup is shown as written and not read as rich
  // text.
  for (QLabel* label : {model_, oldRev_, newRev_, status_}) {
    label->setTextFormat(Qt::PlainText);
  }

  // One line: what the item is, the two versions, the state (with the transfer bar beneath it
  // while the item is asked about).
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(12, 6, 12, 6);
  line->setSpacing(8);
  auto* nameCell = new QWidget(this);
  nameCell->setProperty("role", QStringLiteral("plain"));
  // The name and version cells have fixed widths so the columns line up from row to row.
  nameCell->setFixedWidth(kUpdateNameColumnWidth);
  auto* nameLayout = new QHBoxLayout(nameCell);
  nameLayout->setContentsMargins(0, 0, 0, 0);
  nameLayout->setSpacing(8);
  nameLayout->addWidget(tick_);
  nameLayout->addWidget(model_, 1);
  oldRev_->setFixedWidth(kUpdateVersionColumnWidth);
  newRev_->setFixedWidth(kUpdateVersionColumnWidth);
  auto* statusCell = new QVBoxLayout;
  statusCell->setSpacing(4);
  statusCell->addWidget(status_);
  statusCell->addWidget(progress_);
  line->addWidget(nameCell, 0, Qt::AlignVCenter);
  line->addWidget(oldRev_, 0, Qt::AlignVCenter);
  line->addWidget(newRev_, 0, Qt::AlignVCenter);
  line->addLayout(statusCell, 1);
  setMinimumHeight(40);

  connect(tick_, &QCheckBox::toggled, this, &UpdateListRow::tickChanged);
  refresh();
}

void UpdateListRow::setItem(const update::UpdateItem& item) {
  if (sameItem(item, item_)) {
    return;
  }
  item_ = item;
  // A changed item clears the handoff, so the status line follows the item's state again.
  handoff_ = Handoff::None;
  // Outside Checking the bar is reset to busy, so the next query starts from a busy bar and not
  // from an old fraction.
  if (item_.state != UpdateItemState::Checking) {
    progress_->setRange(0, 0);
  }
  refresh();
}

void UpdateListRow::setProgress(qint64 received, qint64 expected) {
  // A reply of unknown length keeps the bar running back and forth.
  if (expected > 0) {
    progress_->setRange(0, 1000);
    // Progress in thousandths: 3 MB of 12 MB gives 250; received is clamped to expected, so
    // receiving more than expected shows 1000.
    progress_->setValue(static_cast<int>(std::min<qint64>(received, expected) * 1000 / expected));
  }
}

void UpdateListRow::setActive(bool active) {
  if (active != active_) {
    active_ = active;
    refresh();
  }
}

void UpdateListRow::setHandoff(Handoff handoff) {
  handoff_ = handoff;
  refresh();
}

bool UpdateListRow::isTicked() const {
  return tick_->isChecked();
}

void UpdateListRow::setTicked(bool ticked) {
  // A disabled tick box stays unticked even when asked to be ticked.
  tick_->setChecked(ticked && tick_->isEnabled());
}

void UpdateListRow::retranslate() {
  refresh();
}

void UpdateListRow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  QFrame::changeEvent(event);
}

void UpdateListRow::refresh() {
  tick_->setText(updateItemKindText(item_));
  // The application's line needs no model name; a product's shows its own.
  model_->setText(item_.kind ? fromStd(item_.name) : QString());
  model_->setToolTip(model_->text());
  oldRev_->setText(fromStd(item_.currentVersionText));
  // An em dash when there is no new version, otherwise an arrow followed by the new version.
  newRev_->setText(item_.newVersionText.empty()
                       ? QStringLiteral("\u2014")
                       : QStringLiteral("\u2192 ") + fromStd(item_.newVersionText));
  newRev_->setProperty("role", item_.newVersionText.empty() ? QStringLiteral("dim") : QString());
  // The style reads "role" only when polishing, so the label is polished again for the changed
  // property to take effect.
  newRev_->style()->unpolish(newRev_);
  newRev_->style()->polish(newRev_);

  QString status;
  // A handoff overrides the state's own text until setItem brings a changed item.
  switch (handoff_) {
    case Handoff::PageOpened:
      //% "The download page was opened in your browser"
      status = qtTrId("update_page_opened_text");
      break;
    case Handoff::FirmwareService:
      status = updateText("UpdateFirmwareServiceText");
      break;
    case Handoff::None:
      status = updateText(update::itemTextId(item_));
      break;
  }
  status_->setText(status);
  status_->setStyleSheet(QStringLiteral("color: %1;").arg(statusColour(item_).name()));
  // The failure detail is offered as a tool tip only for a failed check that has one.
  status_->setToolTip(item_.state == UpdateItemState::CheckFailed && !item_.detail.empty()
                          ? fromStd(item_.detail)
                          : QString());
  // Lines waiting for their answer keep the bar's room, so the list does not jump as the
  // query moves down it.
  QSizePolicy barPolicy = progress_->sizePolicy();
  barPolicy.setRetainSizeWhenHidden(item_.state == UpdateItemState::Checking);
  progress_->setSizePolicy(barPolicy);
  // Only the active row shows its bar, and only while its item is being checked.
  progress_->setVisible(active_ && item_.state == UpdateItemState::Checking);

  const bool tickable = item_.canUpdate() || item_.state == UpdateItemState::UpdateFailed;
  // The box is unticked before it is disabled, so isTicked() never reports a row that can no
  // longer be ticked.
  if (!tickable || handoff_ != Handoff::None) {
    tick_->setChecked(false);
  }
  tick_->setEnabled(tickable && handoff_ == Handoff::None);
}

}  // namespace zr::shell

/*
 * Implements a selectable row with two labels and a numeric delay field, and turns mouse, key and
 * context events into the row's signals. Selection lives in selected_ and is mirrored in a dynamic
 * "selected" property that the row's style sheet matches on. setSelected is the one place that
 * changes both.
 */
#include "controls/combo_edit_row.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>

namespace zr::controls {

ComboEditRow::ComboEditRow(QWidget* parent)
    : QFrame(parent),
      text1_(new QLabel(this)),
      text2_(new QLabel(this)),
      delay_(new QLineEdit(this)) {
  setObjectName(QStringLiteral("ComboEditElementItem"));
  setProperty("role", QStringLiteral("row"));
  setFocusPolicy(Qt::StrongFocus);
  text1_->setObjectName(QStringLiteral("text1"));
  text2_->setObjectName(QStringLiteral("text2"));
  delay_->setObjectName(QStringLiteral("delay_edit"));
  text2_->setProperty("role", QStringLiteral("dim"));
  // The delay field accepts whole numbers from 0 to 65535; the validator is parented to the line
  // edit.
  delay_->setValidator(new QIntValidator(0, 65535, delay_));
  delay_->setFixedWidth(72);
  delay_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 2, 8, 2);
  row->setSpacing(8);
  row->addWidget(text1_, 2);
  row->addWidget(text2_, 1);
  row->addWidget(delay_);
  setStyleSheet(
      QStringLiteral("zr--controls--ComboEditRow { border-radius: 4px; background: transparent; }"
                     "zr--controls--ComboEditRow[selected=\"true\"] { background: #2e3340; }"
                     "zr--controls--ComboEditRow:hover { background: #232731; }"
                     "zr--controls--ComboEditRow:focus { border: 1px solid #2fb3c4; }"));
}

void ComboEditRow::setSelected(bool selected) {
  // The early return means selectionToggled is emitted only on a real change.
  if (selected_ == selected) {
    return;
  }
  selected_ = selected;
  setProperty("selected", selected);
  // Style sheets do not re-check property selectors on their own, so unpolish and polish make the
  // [selected="true"] rule take effect.
  style()->unpolish(this);
  style()->polish(this);
  emit selectionToggled(selected);
}

void ComboEditRow::mousePressEvent(QMouseEvent* event) {
  if (isEnabled() && event->button() == Qt::LeftButton) {
    // Ctrl+click flips the selection; a plain click always selects and never clears. Other rows
    // are not touched here.
    setSelected(event->modifiers().testFlag(Qt::ControlModifier) ? !selected_ : true);
    setFocus(Qt::MouseFocusReason);
  }
  QFrame::mousePressEvent(event);
}

void ComboEditRow::mouseReleaseEvent(QMouseEvent* event) {
  if (isEnabled() && event->button() == Qt::LeftButton) {
    // itemClicked comes on release of the left button, after the press has already set the
    // selection.
    emit itemClicked();
  }
  QFrame::mouseReleaseEvent(event);
}

void ComboEditRow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (isEnabled()) {
    emit activated();
  }
  QFrame::mouseDoubleClickEvent(event);
}

void ComboEditRow::keyPressEvent(QKeyEvent* event) {
  if (isEnabled() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    setSelected(true);
    emit returnPressed();
    // Return, Enter and Space stop here and are not passed on to QFrame.
    return;
  }
  if (event->key() == Qt::Key_Space) {
    setSelected(!selected_);
    return;
  }
  QFrame::keyPressEvent(event);
}

void ComboEditRow::contextMenuEvent(QContextMenuEvent* event) {
  emit menuRequested(event->globalPos());
}

}  // namespace zr::controls

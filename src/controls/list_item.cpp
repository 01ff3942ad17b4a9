/*
 * A list row with a title, a dimmed detail line and an optional tick box, painted as a rounded
 * panel. The fill uses the border colour when selected. An outline shows while focused, or while
 * hovered and neither selected nor ticked. Pointer enter and leave set the hover state; a
 * double-click or Return/Enter emits activated, and a context-menu request emits menuRequested.
 */
#include "controls/list_item.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "controls/palette.h"

namespace zr::controls {

ListItem::ListItem(bool withTick, QWidget* parent)
    : QFrame(parent), title_(new QLabel(this)), detail_(new QLabel(this)) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  detail_->setProperty("role", QStringLiteral("dim"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 6, 8, 6);
  row->setSpacing(8);
  if (withTick) {
    tick_ = new QCheckBox(this);
    row->addWidget(tick_);
    // Ticking changes showsHotBorder, so the row must repaint when the box toggles.
    connect(tick_, &QCheckBox::toggled, this, qOverload<>(&QWidget::update));
  }
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(title_);
  texts->addWidget(detail_);
  row->addLayout(texts, 1);
}

void ListItem::setSelected(bool selected) {
  selected_ = selected;
  update();
}

bool ListItem::showsHotBorder() const {
  return hot_ && !selected_ && (tick_ == nullptr || !tick_->isChecked());
}

void ListItem::paintEvent(QPaintEvent*) {
  using namespace palette;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts the one-pixel outline on pixel centres, so it stays crisp and is not
  // clipped at the edge.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(Qt::NoPen);
  p.setBrush(color(selected_ ? kBorder : kPanel));
  p.drawRoundedRect(r, kButtonRadius, kButtonRadius);
  if (showsHotBorder() || hasFocus()) {
    p.setBrush(Qt::NoBrush);
    // Focus wins over hover for the outline colour.
    p.setPen(QPen(color(hasFocus() ? kFocus : kDimText), 1));
    p.drawRoundedRect(r, kButtonRadius, kButtonRadius);
  }
}

void ListItem::enterEvent(QEnterEvent* event) {
  hot_ = true;
  update();
  QFrame::enterEvent(event);
}

void ListItem::leaveEvent(QEvent* event) {
  hot_ = false;
  update();
  QFrame::leaveEvent(event);
}

void ListItem::mouseDoubleClickEvent(QMouseEvent* event) {
  emit activated();
  QFrame::mouseDoubleClickEvent(event);
}

void ListItem::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    emit activated();
    // Return is kept here rather than passed to QFrame, which would let it reach the parent.
    return;
  }
  QFrame::keyPressEvent(event);
}

void ListItem::contextMenuEvent(QContextMenuEvent* event) {
  emit menuRequested(event->globalPos());
}

}  // namespace zr::controls

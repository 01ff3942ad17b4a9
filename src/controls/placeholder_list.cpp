/*
 * Draws a hint over an empty list: the list paints itself first, then, only when it has no rows
 * and the hint text is set, the text is drawn over the viewport, dim or disabled-coloured to match
 * the list's state.
 */
#include "controls/placeholder_list.h"

#include <QPainter>

#include "controls/palette.h"

namespace zr::controls {

PlaceholderList::PlaceholderList(QWidget* parent) : QListWidget(parent) {}

void PlaceholderList::setPlaceholderText(const QString& text) {
  if (text == placeholder_) {
    return;
  }
  placeholder_ = text;
  // The hint is painted on the viewport, so it is the viewport that must repaint.
  viewport()->update();
}

void PlaceholderList::paintEvent(QPaintEvent* event) {
  QListWidget::paintEvent(event);
  if (count() > 0 || placeholder_.isEmpty()) {
    return;
  }
  QPainter painter(viewport());
  painter.setPen(palette::color(isEnabled() ? palette::kDimText : palette::kDisabled));
  const int margin = palette::kGrid;
  painter.drawText(viewport()->rect().adjusted(margin, margin, -margin, -margin),
                   Qt::AlignCenter | Qt::TextWordWrap, placeholder_);
}

}  // namespace zr::controls

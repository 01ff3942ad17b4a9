/*
 * Paints a list of named values in one of three views, chosen from view_ at each paint. Every
 * setter stores its value and schedules a repaint. Items keep their insertion order, and an item's
 * index picks its series colour, so its slice, legend row and pillar share one colour. sliceSpans
 * is static and turns values into pie angles. setRange bounds only the curve view.
 */
#include "controls/chart_view.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "controls/palette.h"

namespace zr::controls {

namespace {

// Series colours: the theme's colours, then the same at two lower strengths.
QColor seriesColour(int i) {
  // The six base colours cycle: indices 6 to 11 use darker(135), 12 to 17 use darker(170), and
  // index 18 starts again at full strength.
  static const QRgb base[] = {palette::kAccent,  palette::kFocus,   palette::kSuccess,
                              palette::kWarning, palette::kDimText, palette::kAccentHover};
  QColor c = palette::color(base[i % 6]);
  const int round = (i / 6) % 3;
  if (round > 0) {
    c = c.darker(100 + 35 * round);
  }
  return c;
}

}  // namespace

ChartView::ChartView(QWidget* parent) : QWidget(parent) {}

void ChartView::setView(View view) {
  view_ = view;
  update();
}

void ChartView::addItem(const QString& name, double value) {
  items_.append({name, value});
  update();
}

void ChartView::clear() {
  items_.clear();
  update();
}

void ChartView::setShowText(bool show) {
  showText_ = show;
  update();
}

QList<int> ChartView::sliceSpans(const QList<Item>& items) {
  double total = 0;
  for (const auto& item : items) {
    total += std::max(0.0, item.value);
  }
  QList<int> spans;
  // An all-zero or all-negative list returns no spans, which paintPie draws as a plain disc.
  if (!(total > 0)) {
    return spans;
  }
  // Spans follow the running total, so rounding never leaves a gap or an overlap.
  double running = 0;
  int previous = 0;
  for (const auto& item : items) {
    running += std::max(0.0, item.value);
    // Every item gets an entry, even a zero one, so span i stays aligned with item i. Example:
    // seven equal values give ends at 823, 1646, 2469, 3291, ... 5760, so spans are 823 or 822 and
    // add up to 5760, a full turn.
    const int end = static_cast<int>(std::lround(running / total * 360 * 16));
    spans << end - previous;
    previous = end;
  }
  return spans;
}

void ChartView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The 8-pixel inset is shared by all three views.
  const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
  if (view_ == View::Pie) {
    paintPie(p, area);
  } else if (view_ == View::Curve) {
    paintCurve(p, area);
  } else {
    paintHistogram(p, area);
  }
}

void ChartView::setRange(double minimum, double maximum) {
  // Reversed or equal bounds are ignored, which keeps the divisor in yOf positive.
  if (maximum > minimum) {
    minimum_ = minimum;
    maximum_ = maximum;
    update();
  }
}

void ChartView::paintCurve(QPainter& p, const QRectF& area) {
  using namespace palette;
  p.setPen(Qt::NoPen);
  p.setBrush(color(kPanel));
  p.drawRoundedRect(QRectF(rect()), kPanelRadius, kPanelRadius);
  const auto yOf = [&](double v) {
    // With the default range of -1 to 1, a value of 0 gives t = 0.5 (half way up), and 3 is
    // clamped to 1 and drawn at the top.
    const double t = (std::clamp(v, minimum_, maximum_) - minimum_) / (maximum_ - minimum_);
    return area.bottom() - t * area.height();
  };
  // The zero line, then the curve through the values, one point per band.
  p.setPen(QPen(color(kBorder), 1, Qt::DashLine));
  p.drawLine(QPointF(area.left(), yOf(0)), QPointF(area.right(), yOf(0)));
  if (items_.isEmpty()) {
    return;
  }
  QList<QPointF> points;
  // A single item has no step and sits at the left edge.
  const qreal step = items_.size() > 1 ? area.width() / (items_.size() - 1) : 0;
  for (int i = 0; i < items_.size(); ++i) {
    points.append(QPointF(area.left() + step * i, yOf(items_[i].value)));
  }
  QPainterPath curve(points.first());
  for (int i = 1; i < points.size(); ++i) {
    // Horizontal tangents at each point give a smooth curve that never overshoots a band.
    const QPointF& a = points[i - 1];
    const QPointF& b = points[i];
    const qreal mid = (a.x() + b.x()) / 2;
    curve.cubicTo(QPointF(mid, a.y()), QPointF(mid, b.y()), b);
  }
  QPainterPath fill = curve;
  // The shaded area closes on the zero line rather than on the bottom of the area.
  fill.lineTo(points.last().x(), yOf(0));
  fill.lineTo(points.first().x(), yOf(0));
  fill.closeSubpath();
  QColor shade = color(kFocus);
  shade.setAlpha(50);
  p.fillPath(fill, shade);
  p.setPen(QPen(color(kFocus), 2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(curve);
  p.setBrush(color(kFocus));
  p.setPen(Qt::NoPen);
  for (const QPointF& point : points) {
    p.drawEllipse(point, 3, 3);
  }
}

void ChartView::paintPie(QPainter& p, const QRectF& area) {
  using namespace palette;
  // The legend takes 45% of the width, but at most 160 pixels.
  const qreal legendWidth = showText_ ? std::min(area.width() * 0.45, 160.0) : 0;
  // The pie fills what is left of the width or the height, whichever is smaller, less 10 pixels,
  // and never goes below 0.
  const qreal diameter = std::max(0.0, std::min(area.width() - legendWidth, area.height()) - 10);
  const QRectF pie(area.left() + 5, area.center().y() - diameter / 2, diameter, diameter);
  // A soft shadow under the pie.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 60));
  p.drawEllipse(pie.adjusted(-4, -2, 4, 6));
  const QList<int> spans = sliceSpans(items_);
  if (spans.isEmpty()) {
    p.setBrush(color(kRaised));
    p.drawEllipse(pie);
  }
  // Angles start at the top (90 degrees in sixteenths), and negative spans run clockwise.
  int start = 90 * 16;
  for (int i = 0; i < spans.size(); ++i) {
    p.setBrush(seriesColour(i));
    p.setPen(QPen(color(kWindow), 1.5));
    p.drawPie(pie, start, -spans[i]);
    start -= spans[i];
  }
  // A hole makes it a ring, easier to read on a dark page.
  p.setPen(Qt::NoPen);
  p.setBrush(color(kWindow));
  // Each side is inset by 28% of the diameter, which leaves a hole 44% as wide as the pie.
  p.drawEllipse(pie.adjusted(diameter * 0.28, diameter * 0.28, -diameter * 0.28, -diameter * 0.28));
  if (!showText_) {
    return;
  }
  constexpr qreal kSquare = 12;
  // Rows are 22 pixels apart. The block is centred vertically when it fits, otherwise it starts at
  // the top.
  qreal y = area.top() + std::max(0.0, (area.height() - items_.size() * 22.0) / 2);
  const qreal x = area.right() - legendWidth + 8;
  for (int i = 0; i < items_.size(); ++i) {
    p.setPen(Qt::NoPen);
    p.setBrush(seriesColour(i));
    p.drawRoundedRect(QRectF(x, y + 4, kSquare, kSquare), 3, 3);
    p.setPen(color(kText));
    p.drawText(QRectF(x + kSquare + 8, y, legendWidth - kSquare - 16, 20),
               Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(items_[i].name, Qt::ElideRight,
                                          static_cast<int>(legendWidth - kSquare - 16)));
    y += 22;
  }
}

void ChartView::paintHistogram(QPainter& p, const QRectF& area) {
  using namespace palette;
  const qreal textHeight = showText_ ? 20 : 0;
  const QRectF plot = area.adjusted(0, 0, 0, -textHeight);
  p.setPen(QPen(color(kBorder), 1));
  p.drawLine(plot.bottomLeft(), plot.bottomRight());
  if (items_.isEmpty()) {
    return;
  }
  // Because this starts at 0, an all-negative list gives largest 0, every share 0 and no visible
  // pillar.
  double largest = 0;
  for (const auto& item : items_) {
    largest = std::max(largest, item.value);
  }
  const qreal slot = plot.width() / items_.size();
  // Pillars take 60% of their slot, capped at 36 pixels, and are centred in it.
  const qreal pillar = std::min(slot * 0.6, 36.0);
  for (int i = 0; i < items_.size(); ++i) {
    const double share = largest > 0 ? std::max(0.0, items_[i].value) / largest : 0;
    // The 4 pixels taken off keep the tallest pillar clear of the top edge.
    const qreal h = (plot.height() - 4) * share;
    const QRectF bar(plot.left() + slot * i + (slot - pillar) / 2, plot.bottom() - h, pillar, h);
    p.setPen(Qt::NoPen);
    p.setBrush(seriesColour(i));
    p.drawRoundedRect(bar, 3, 3);
    if (showText_) {
      p.setPen(color(kDimText));
      p.drawText(
          QRectF(plot.left() + slot * i, plot.bottom() + 2, slot, textHeight), Qt::AlignCenter,
          p.fontMetrics().elidedText(items_[i].name, Qt::ElideRight, static_cast<int>(slot)));
    }
  }
}

}  // namespace zr::controls

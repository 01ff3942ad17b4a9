/*
 * Gives Qt icon pixmaps that are rendered on request in a colour chosen by mode and state. Each
 * result is cached by logical size, pixel ratio and colour. pixmap, scaledPixmap and paint each
 * reduce a request to a logical side no larger than the icon's own size and pass it to drawn,
 * which renders through iconPixmap only on a cache miss. clone copies the settings together with
 * the cache.
 */
#include "app/tinted_icon_engine.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/app_look.h"

namespace zr::app::look {

TintedIconEngine::TintedIconEngine(QString name, int size, QColor normal, std::optional<QColor> on,
                                   QColor disabled)
    : name_(std::move(name)), size_(size), normal_(normal), on_(on), disabled_(disabled) {}

QIconEngine* TintedIconEngine::clone() const {
  return new TintedIconEngine(*this);
}

QString TintedIconEngine::key() const {
  return QStringLiteral("zr-tinted");
}

// Disabled wins over any state. Checked uses the on colour only when one was given, otherwise the
// normal one.
QColor TintedIconEngine::colourFor(QIcon::Mode mode, QIcon::State state) const {
  if (mode == QIcon::Disabled) {
    return disabled_;
  }
  return state == QIcon::On && on_ ? *on_ : normal_;
}

QSize TintedIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
  // The result is square, with a side equal to the smallest of width, height and the icon's size.
  // A 48x32 request for a 24-pixel icon gives 24x24.
  const int side = std::min({size.width(), size.height(), size_});
  return {side, side};
}

QList<QSize> TintedIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
  return {QSize(size_, size_)};
}

QPixmap TintedIconEngine::drawn(int logical, qreal ratio, const QColor& colour) {
  // The clamp draws a zero or negative request at 1 pixel and caps a large one at the icon's size.
  logical = std::clamp(logical, 1, size_);
  // operator[] inserts an empty pixmap on first use, and isNull then marks it as not yet drawn.
  QPixmap& pixmap = drawn_[{logical, ratio, colour.rgba()}];
  if (pixmap.isNull()) {
    pixmap = iconPixmap(name_, colour, logical, ratio);
  }
  return pixmap;
}

QPixmap TintedIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
  return drawn(actualSize(size, mode, state).width(), 1.0, colourFor(mode, state));
}

QPixmap TintedIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                                       qreal scale) {
  // size is in device pixels.
  const qreal ratio = scale > 0 ? scale : 1.0;
  // Turns device pixels back into logical ones. A 48x48 request at scale 2 gives 24; fractions are
  // rounded to the nearest whole number.
  const int logical = static_cast<int>(std::lround(std::min(size.width(), size.height()) / ratio));
  return drawn(std::min(logical, size_), ratio, colourFor(mode, state));
}

void TintedIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                             QIcon::State state) {
  // A painter without a device is drawn for ratio 1.
  const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
  const QPixmap shown = scaledPixmap(rect.size() * ratio, mode, state, ratio);
  // The pixmap's logical size is its pixel size divided by its own ratio. It is drawn at that
  // size, centred in rect, so an icon smaller than rect is not stretched.
  const QSize logical = (QSizeF(shown.size()) / shown.devicePixelRatio()).toSize();
  QRect target(QPoint(0, 0), logical);
  target.moveCenter(rect.center());
  painter->drawPixmap(target, shown);
}

}  // namespace zr::app::look

#pragma once
// TintedIconEngine: an icon of the window's set in its colours, drawn the first time a widget
// asks for it — at the size and pixel ratio it is shown at, in the colour of the state it is
// shown in — and kept. Most icons are only ever shown in one or two states at one ratio, so the
// window draws a few pixmaps at start where drawing every state at 1x and 2x beforehand drew up
// to six per icon.
//
// Like an icon made of fixed pixmaps, it is never drawn larger than its own size: a larger
// request gets the icon at its size.

#include <QColor>
#include <QIconEngine>
#include <QPixmap>
#include <QString>
#include <map>
#include <optional>
#include <tuple>

namespace zr::app::look {

class TintedIconEngine : public QIconEngine {
 public:
  // name: ":/zr-app/icons/<name>.svg"; size: its logical size in pixels; normal: its colour;
  // on: its colour when checked (none: the normal one); disabled: its colour when disabled.
  TintedIconEngine(QString name, int size, QColor normal, std::optional<QColor> on,
                   QColor disabled);

  QIconEngine* clone() const override;
  QString key() const override;
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override;
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;

 private:
  QColor colourFor(QIcon::Mode mode, QIcon::State state) const;
  // The icon at logical size `logical` (at most its own) for pixel ratio `ratio`.
  QPixmap drawn(int logical, qreal ratio, const QColor& colour);

  QString name_;
  int size_;
  QColor normal_;
  std::optional<QColor> on_;
  QColor disabled_;
  std::map<std::tuple<int, qreal, QRgb>, QPixmap> drawn_;
};

}  // namespace zr::app::look

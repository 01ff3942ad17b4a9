#include "controls/keyboard_picture.h"

#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "controls/key_name_text.h"
#include "controls/palette.h"

namespace zr::controls {

namespace {

constexpr qreal kBoardPadding = 0.4;  // key units around the keys
constexpr qreal kCapInset = 0.05;
constexpr qreal kCapRadius = 0.12;
// How much of a key's LED colour its sides and its top face show (of 255).
constexpr int kSkirtLight = 230;
constexpr int kFaceLight = 64;
// The least width of a letter key, in pixels: its legend or a function's name still fits.
constexpr qreal kLeastUnit = 26;

bool validPosition(int position) {
  return position >= 0 && position < KeyboardLayout::kPositions;
}

QColor withAlpha(QRgb rgb, int alpha) {
  QColor c = palette::color(rgb);
  c.setAlpha(std::clamp(alpha, 0, 255));
  return c;
}

// The short legends keyboards print where a long name does not fit on a small cap.
QString shortLegend(const QString& text) {
  static const std::array<std::pair<const char*, const char*>, 9> kShort{{
      {"Print Screen", "PrtSc"},
      {"Scroll Lock", "ScrLk"},
      {"Insert", "Ins"},
      {"Delete", "Del"},
      {"Page Up", "PgUp"},
      {"Page Down", "PgDn"},
      {"Num Lock", "NumLk"},
      {"Pause", "Pause"},
      {"Backspace", "Bksp"},
  }};
  for (const auto& [full, brief] : kShort) {
    if (text == QLatin1String(full)) {
      return QString::fromLatin1(brief);
    }
  }
  return {};
}

// The largest pixel size from start down to 6 at which text fits the area (6 when none does).
qreal fittingSize(QFont& font, const QRectF& area, int flags, const QString& text, qreal start) {
  qreal size = start;
  for (;; size -= 0.5) {
    font.setPixelSize(static_cast<int>(size));
    const QRect needed = QFontMetrics(font).boundingRect(area.toRect(), flags, text);
    if ((needed.width() <= area.width() + 1 && needed.height() <= area.height() + 1) ||
        size <= 6.0) {
      return size;
    }
  }
}

// True when a word of text is wider than the area at the font's size: it would be cut at both
// sides, where a line too many only reaches into the cap's edge.
bool wordTooWide(const QFont& font, const QRectF& area, const QString& text) {
  const QFontMetrics metrics(font);
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (metrics.horizontalAdvance(word) > area.width() + 1) {
      return true;
    }
  }
  return false;
}

struct FittedLegend {
  QString shown;
  QRectF area;
  qreal pixelSize = 6;
  bool fits = true;
};

constexpr int kLegendFlags = Qt::AlignCenter | Qt::TextWordWrap;

bool fitsArea(const QFont& font, const QRectF& area, const QString& text) {
  const QRect needed = QFontMetrics(font).boundingRect(area.toRect(), kLegendFlags, text);
  return needed.width() <= area.width() + 1 && needed.height() <= area.height() + 1;
}

// The legend's place on a cap of unit size u: inside the cap's face with a margin, or (roomy)
// the whole face, for a name that needs every pixel of a small cap.
QRectF legendArea(const KeyShape& key, QPointF origin, qreal u, bool roomy) {
  const QRectF cap(origin + key.rect.topLeft() * u, key.rect.size() * u);
  return roomy ? cap.adjusted(0.1 * u, 0.08 * u, -0.1 * u, -0.12 * u)
               : cap.adjusted(0.14 * u, 0.1 * u, -0.14 * u, -0.18 * u);
}

// The text a cap shows, at the largest size that fits; a name with a word too wide for its cap
// even at the smallest size takes the short legend keyboards print there, and a name that still
// does not fit takes the whole face. fits is false when even that cuts it.
FittedLegend fitLegend(const QFont& font, const KeyShape& key, QPointF origin, qreal u,
                       const QString& text) {
  const qreal start = std::max(6.0, 0.25 * u);
  QFont fitting = font;
  FittedLegend legend{text, legendArea(key, origin, u, false)};
  legend.pixelSize = fittingSize(fitting, legend.area, kLegendFlags, legend.shown, start);
  if (wordTooWide(fitting, legend.area, legend.shown) && !shortLegend(text).isEmpty()) {
    legend.shown = shortLegend(text);
    legend.pixelSize = fittingSize(fitting, legend.area, kLegendFlags, legend.shown, start);
  }
  if (!fitsArea(fitting, legend.area, legend.shown)) {
    legend.area = legendArea(key, origin, u, true);
    legend.pixelSize = fittingSize(fitting, legend.area, kLegendFlags, legend.shown, start);
  }
  legend.fits = fitsArea(fitting, legend.area, legend.shown);
  return legend;
}

}  // namespace

// The opaque inside of the plate as a child of its own: it is painted by the picture, takes no
// input (mouse events and tooltips go to the picture), and being opaque it spares the widgets
// behind the picture a repaint whenever the keys' colours change.
class PlateInside : public QWidget {
 public:
  explicit PlateInside(KeyboardPicture* picture) : QWidget(picture), picture_(picture) {
    setObjectName(QStringLiteral("device_key_light_plate"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.translate(-pos());
    picture_->paintContent(painter, event->region().translated(pos()));
  }

 private:
  KeyboardPicture* picture_;
};

KeyboardPicture::KeyboardPicture(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("device_key_light"));
  inside_ = new PlateInside(this);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setLayoutIndex(0);
}

void KeyboardPicture::setLayoutIndex(int index) {
  layoutIndex_ = std::clamp(index, 0, KeyboardLayout::kMaxLayoutIndex);
  const KeyboardLayout* next = KeyboardLayout::forIndex(layoutIndex_);
  if (next == layout_) {
    return;
  }
  layout_ = next;
  textsStale_ = true;
  // Keys that the new layout lacks leave the selection.
  QSet<int> kept;
  for (int p : std::as_const(selection_)) {
    if (layout_ != nullptr && layout_->key(p) != nullptr) {
      kept.insert(p);
    }
  }
  hoverKey_ = pressedKey_ = -1;
  if (layout_ == nullptr || layout_->key(focusKey_) == nullptr) {
    focusKey_ = -1;
  }
  applySelection(kept);
  updateGeometry();
  inside_->setGeometry(plateInside());
  update();
}

void KeyboardPicture::setKeyColour(int position, QColor colour) {
  if (!validPosition(position) || colours_[position] == colour) {
    return;
  }
  colours_[position] = colour;
  update(keyRect(position).toAlignedRect().adjusted(-2, -2, 2, 2));
}

void KeyboardPicture::setAllColours(const QList<QColor>& colours) {
  bool changed = false;
  for (int p = 0; p < KeyboardLayout::kPositions; ++p) {
    const QColor next = p < colours.size() ? colours[p] : QColor();
    changed = changed || next != colours_[p];
    colours_[p] = next;
  }
  if (changed) {
    // Colours show on the caps only: the plate's area is all that needs drawing again, which
    // also spares the page behind the margins a repaint on every frame of an effect.
    if (!inside_->isHidden() && !inside_->geometry().isEmpty()) {
      inside_->update();  // every key lies inside the plate's rim
    } else {
      cache_.boardArea.isEmpty() ? update() : update(cache_.boardArea.toAlignedRect());
    }
  }
}

QColor KeyboardPicture::keyColour(int position) const {
  return validPosition(position) ? colours_[position] : QColor();
}

void KeyboardPicture::setKeyMarked(int position, bool marked) {
  if (!validPosition(position) || marked_.contains(position) == marked) {
    return;
  }
  marked ? (void)marked_.insert(position) : (void)marked_.remove(position);
  update();
}

bool KeyboardPicture::isKeyMarked(int position) const {
  return marked_.contains(position);
}

void KeyboardPicture::setKeyEditing(int position, bool editing) {
  if (!validPosition(position) || editing_.contains(position) == editing) {
    return;
  }
  editing ? (void)editing_.insert(position) : (void)editing_.remove(position);
  update();
}

bool KeyboardPicture::isKeyEditing(int position) const {
  return editing_.contains(position);
}

void KeyboardPicture::setKeyLabel(int position, const QString& label) {
  if (validPosition(position) && labels_[position] != label) {
    labels_[position] = label;
    textsStale_ = true;
    update();
  }
}

QString KeyboardPicture::keyLabel(int position) const {
  if (!validPosition(position)) {
    return {};
  }
  return labels_[position].isEmpty() ? legend(position) : labels_[position];
}

void KeyboardPicture::setKeyToolTip(int position, const QString& tip) {
  if (validPosition(position)) {
    tips_[position] = tip;
  }
}

QList<int> KeyboardPicture::cutLegends() const {
  QList<int> cut;
  if (layout_ == nullptr) {
    return cut;
  }
  const Geometry g = geometry();
  for (const auto& key : layout_->keys) {
    const QString text = keyLabel(key.position);
    if (!text.isEmpty() && !fitLegend(font(), key, g.origin, g.unit, text).fits) {
      cut.push_back(key.position);
    }
  }
  return cut;
}

QString KeyboardPicture::legend(int position) const {
  return keyPositionLabel(position);
}

QList<int> KeyboardPicture::selection() const {
  QList<int> list(selection_.begin(), selection_.end());
  std::sort(list.begin(), list.end());
  return list;
}

void KeyboardPicture::setSelection(const QList<int>& positions) {
  QSet<int> next;
  for (int p : positions) {
    if (layout_ != nullptr && layout_->key(p) != nullptr) {
      next.insert(p);
    }
  }
  applySelection(next);
}

void KeyboardPicture::clearSelection() {
  applySelection({});
}

void KeyboardPicture::applySelection(QSet<int> selection) {
  if (selection == selection_) {
    return;
  }
  selection_ = std::move(selection);
  update();
  emit selectionChanged(this->selection());
}

namespace {

// Every pixel of the image has full alpha (checked, not assumed: the plate's colours and its
// antialiased edge decide it).
bool opaque(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      if (qAlpha(line[x]) != 255) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

void KeyboardPicture::prepareLayers(const Geometry& g, const QFont& font) {
  if (cache_.layout != layout_) {
    cache_ = PaintCache{};
    cache_.layout = layout_;
    for (const auto& key : layout_->keys) {
      cache_.caps.push_back(key.outline(kCapInset, kCapRadius));
      cache_.faces.push_back(key.outline(kCapInset + 0.07, kCapRadius * 0.8).translated(0, -0.03));
    }
  }
  const qreal u = g.unit;
  const qreal dpr = devicePixelRatioF();
  const auto count = static_cast<std::size_t>(layout_->keys.size());
  bool geometryChanged = cache_.unit != u || cache_.origin != g.origin || cache_.dpr != dpr;
  if (geometryChanged) {
    // The outlines flattened once into polygons in this widget's pixels.
    const QTransform toPixels = QTransform::fromTranslate(g.origin.x(), g.origin.y()).scale(u, u);
    cache_.capPolygons.clear();
    cache_.facePolygons.clear();
    for (std::size_t k = 0; k < count; ++k) {
      cache_.capPolygons.push_back(cache_.caps[k].toFillPolygon(toPixels));
      cache_.facePolygons.push_back(cache_.faces[k].toFillPolygon(toPixels));
    }
    // The board: a raised plate with a soft edge.
    const qreal u0 = g.unit;
    const QRectF board(g.origin - QPointF(kBoardPadding * u0, kBoardPadding * u0),
                       (layout_->size + QSizeF(2 * kBoardPadding, 2 * kBoardPadding)) * u0);
    cache_.boardArea = board.toAlignedRect();
    cache_.board = QPixmap((cache_.boardArea.size() * dpr).toSize());
    cache_.board.setDevicePixelRatio(dpr);
    cache_.board.fill(Qt::transparent);
    QPainter platepainter(&cache_.board);
    platepainter.setRenderHint(QPainter::Antialiasing);
    platepainter.translate(-cache_.boardArea.topLeft());
    QLinearGradient plate(board.topLeft(), board.bottomLeft());
    plate.setColorAt(0, palette::color(palette::kRaised));
    plate.setColorAt(1, palette::color(palette::kPanel));
    platepainter.setPen(QPen(palette::color(palette::kBorder), 1));
    platepainter.setBrush(plate);
    platepainter.drawRoundedRect(board.adjusted(0.5, 0.5, -0.5, -0.5), 0.3 * u0, 0.3 * u0);
    // Every cap unlit: its sides, then its top face.
    platepainter.setPen(Qt::NoPen);
    for (std::size_t k = 0; k < count; ++k) {
      platepainter.setBrush(palette::color(palette::kWindow));
      platepainter.drawPolygon(cache_.capPolygons[k]);
      platepainter.setBrush(palette::color(palette::kRaised));
      platepainter.drawPolygon(cache_.facePolygons[k]);
    }
    platepainter.end();
    // The light mask, in the same pixels: a lit cap is its unlit colours with the LED's drawn
    // over them at these shares.
    cache_.lightMask = QImage(cache_.board.size(), QImage::Format_ARGB32_Premultiplied);
    cache_.lightMask.fill(Qt::transparent);
    cache_.light = QImage();
    cache_.keyPixels.assign(count, QRect());
    QPainter maskPainter(&cache_.lightMask);
    maskPainter.setRenderHint(QPainter::Antialiasing);
    maskPainter.setCompositionMode(QPainter::CompositionMode_Source);
    maskPainter.setPen(Qt::NoPen);
    maskPainter.scale(dpr, dpr);
    maskPainter.translate(-cache_.boardArea.topLeft());
    const QRect maskBounds = cache_.lightMask.rect();
    for (std::size_t k = 0; k < count; ++k) {
      maskPainter.setBrush(QColor(0, 0, 0, kSkirtLight));
      maskPainter.drawPolygon(cache_.capPolygons[k]);
      maskPainter.setBrush(QColor(0, 0, 0, kFaceLight));
      maskPainter.drawPolygon(cache_.facePolygons[k]);
      const QRectF bounds =
          cache_.capPolygons[k].boundingRect().translated(-cache_.boardArea.topLeft());
      cache_.keyPixels[k] = QRectF(bounds.topLeft() * dpr, bounds.size() * dpr)
                                .toAlignedRect()
                                .adjusted(-1, -1, 1, 1) &
                            maskBounds;
    }
    maskPainter.end();
    // Inside its rounded, antialiased rim the plate is opaque: that part is kept without an
    // alpha channel, so a repaint copies it instead of blending it.
    const QSize pixels = cache_.board.size();
    cache_.boardRim = std::min(static_cast<int>(std::ceil(0.3 * u0 * dpr)) + 2,
                               std::min(pixels.width(), pixels.height()) / 2);
    const int rim = cache_.boardRim;
    const QRect inner(rim, rim, pixels.width() - 2 * rim, pixels.height() - 2 * rim);
    QImage inside = cache_.board.toImage().copy(inner);
    cache_.boardInside = QImage();
    if (!inside.isNull() && opaque(inside)) {
      cache_.boardInside = inside.convertToFormat(QImage::Format_RGB32);
      cache_.boardInside.setDevicePixelRatio(dpr);
    }
  }
  const bool enabled = isEnabled();
  const bool fontChanged = cache_.font != font;
  bool textChanged = geometryChanged || fontChanged || cache_.enabled != enabled;
  if (geometryChanged || fontChanged) {
    cache_.text.fill(QString());  // every legend is fitted again
  }
  // What each cap shows changes only with a label, the layout or the language: worked out
  // then, not on every repaint of a preview.
  if (textsStale_) {
    texts_.fill(QString());
    for (const auto& key : layout_->keys) {
      const int p = key.position;
      texts_[p] = labels_[p].isEmpty() ? legend(p) : labels_[p];
    }
    textsStale_ = false;
    // Only new texts can differ from the legends drawn last.
    for (const auto& key : layout_->keys) {
      textChanged = textChanged || texts_[key.position] != cache_.text[key.position];
    }
  }
  cache_.unit = u;
  cache_.origin = g.origin;
  cache_.dpr = dpr;
  cache_.font = font;
  cache_.enabled = enabled;
  if (geometryChanged) {
    ++layersVersion_;
  }
  if (!textChanged) {
    return;
  }
  ++layersVersion_;
  const auto& texts = texts_;

  // Legends, laid out in pixels so text is hinted at the device's own resolution, drawn once
  // in each of the two colours a key's legend can take.
  const QSize pixels = (QSizeF(size()) * dpr).toSize();
  QPixmap lit(pixels);
  QPixmap dim(pixels);
  for (QPixmap* layer : {&lit, &dim}) {
    layer->setDevicePixelRatio(dpr);
    layer->fill(Qt::transparent);
  }
  QPainter litPainter(&lit);
  QPainter dimPainter(&dim);
  litPainter.setPen(palette::color(palette::kText));
  dimPainter.setPen(palette::color(enabled ? palette::kDimText : palette::kDisabled));
  cache_.legendAreas.assign(count, QRectF());
  cache_.areas.resize(count);
  cache_.legendBounds = QRectF();
  QFont sized = font;
  const int flags = kLegendFlags;
  for (std::size_t k = 0; k < count; ++k) {
    const auto& key = layout_->keys[static_cast<qsizetype>(k)];
    const int p = key.position;
    const QString& text = texts[p];
    if (text.isEmpty()) {
      cache_.text[p] = text;
      continue;
    }
    if (cache_.text[p] != text || cache_.shown[p].isEmpty()) {
      const FittedLegend fitted = fitLegend(font, key, g.origin, u, text);
      cache_.text[p] = text;
      cache_.shown[p] = fitted.shown;
      cache_.areas[k] = fitted.area;
      cache_.pixelSize[p] = static_cast<int>(fitted.pixelSize);
    }
    const QRectF area = cache_.areas[k];
    sized.setPixelSize(cache_.pixelSize[p]);
    for (QPainter* painter : {&litPainter, &dimPainter}) {
      painter->setFont(sized);
      painter->drawText(area, flags, cache_.shown[p]);
    }
    // Whole pixels around the text, so the copy takes every edge pixel of its glyphs.
    cache_.legendAreas[k] = QRectF(area.toAlignedRect().adjusted(-1, -1, 1, 1));
    cache_.legendBounds |= cache_.legendAreas[k];
  }
  litPainter.end();
  dimPainter.end();
  cache_.litLegends = std::move(lit);
  cache_.dimLegends = std::move(dim);
}

void KeyboardPicture::paintBoard(QPainter& painter) const {
  if (cache_.boardInside.isNull()) {
    painter.drawPixmap(cache_.boardArea.topLeft(), cache_.board);
    return;
  }
  // The rim (a band of boardRim device pixels around the plate) blended, the rest copied.
  const qreal dpr = cache_.board.devicePixelRatio();
  const QSize pixels = cache_.board.size();
  const int rim = cache_.boardRim;
  const QPointF at = cache_.boardArea.topLeft();
  const auto blend = [&](const QRect& source) {
    if (!source.isEmpty()) {
      painter.drawPixmap(QRectF(at + QPointF(source.topLeft()) / dpr, QSizeF(source.size()) / dpr),
                         cache_.board, source);
    }
  };
  blend(QRect(0, 0, pixels.width(), rim));
  blend(QRect(0, pixels.height() - rim, pixels.width(), rim));
  blend(QRect(0, rim, rim, pixels.height() - 2 * rim));
  blend(QRect(pixels.width() - rim, rim, rim, pixels.height() - 2 * rim));
  painter.drawImage(at + QPointF(rim, rim) / dpr, cache_.boardInside);
}

KeyboardPicture::Geometry KeyboardPicture::geometry() const {
  Geometry g;
  if (layout_ == nullptr) {
    return g;
  }
  const QSizeF board = layout_->size + QSizeF(2 * kBoardPadding, 2 * kBoardPadding);
  g.unit = std::min(width() / board.width(), height() / board.height());
  const QSizeF used = board * g.unit;
  g.origin = QPointF((width() - used.width()) / 2 + kBoardPadding * g.unit,
                     (height() - used.height()) / 2 + kBoardPadding * g.unit);
  return g;
}

QRectF KeyboardPicture::keyRect(int position) const {
  const KeyShape* key = layout_ != nullptr ? layout_->key(position) : nullptr;
  if (key == nullptr) {
    return {};
  }
  const Geometry g = geometry();
  const QRectF b = key->bounds();
  return QRectF(g.origin + b.topLeft() * g.unit, b.size() * g.unit);
}

int KeyboardPicture::keyAt(QPointF point) const {
  if (layout_ == nullptr) {
    return -1;
  }
  const Geometry g = geometry();
  if (g.unit <= 0) {
    return -1;
  }
  const QPointF units = (point - g.origin) / g.unit;
  for (const auto& key : layout_->keys) {
    if (key.rect.contains(units) || key.extra.contains(units)) {
      return key.position;
    }
  }
  return -1;
}

QSize KeyboardPicture::sizeHint() const {
  return {720, heightForWidth(720)};
}
QSize KeyboardPicture::minimumSizeHint() const {
  // Small enough to leave a page its controls, large enough for a cap's legend to be read.
  if (layout_ == nullptr) {
    return {360, 90};
  }
  const QSizeF board = layout_->size + QSizeF(2 * kBoardPadding, 2 * kBoardPadding);
  return (board * kLeastUnit).toSize();
}

int KeyboardPicture::heightForWidth(int width) const {
  if (layout_ == nullptr) {
    return width / 4;
  }
  const QSizeF board = layout_->size + QSizeF(2 * kBoardPadding, 2 * kBoardPadding);
  return static_cast<int>(std::ceil(width * board.height() / board.width()));
}

void KeyboardPicture::paintLight(QPainter& painter, const QRect& exposed) {
  const qreal dpr = cache_.board.devicePixelRatio();
  const QPointF at = cache_.boardArea.topLeft();
  const QRectF exposedOnPlate = QRectF(exposed).translated(-at);
  const QRect area =
      QRectF(exposedOnPlate.topLeft() * dpr, exposedOnPlate.size() * dpr).toAlignedRect() &
      cache_.lightMask.rect();
  // Each lit key's rectangle in its colour at its brightness, then cut to the caps' shapes
  // and shares by the mask: one fill per key and two passes over the lit area.
  QRect lit;
  for (qsizetype i = 0; i < layout_->keys.size(); ++i) {
    const QColor& led = colours_[layout_->keys[i].position];
    const QRect r = cache_.keyPixels[static_cast<std::size_t>(i)] & area;
    if (led.isValid() && led.alpha() > 0 && !r.isEmpty()) {
      lit |= r;
    }
  }
  if (lit.isEmpty()) {
    return;
  }
  if (cache_.light.size() != cache_.lightMask.size()) {
    cache_.light = QImage(cache_.lightMask.size(), QImage::Format_ARGB32_Premultiplied);
  }
  QPainter layer(&cache_.light);
  layer.setCompositionMode(QPainter::CompositionMode_Source);
  // Every key's rectangle is filled, unlit ones clear; what lies between them is left as it
  // was, since the mask takes it away.
  for (qsizetype i = 0; i < layout_->keys.size(); ++i) {
    const QColor& led = colours_[layout_->keys[i].position];
    const QRect r = cache_.keyPixels[static_cast<std::size_t>(i)] & lit;
    if (!r.isEmpty()) {
      layer.fillRect(r, led.isValid() && led.alpha() > 0 ? led : QColor(Qt::transparent));
    }
  }
  // In bands of a few lines: the toolkit hands larger areas to helper threads, and waking them
  // costs more than the work at this size.
  constexpr int kBandLines = 48;
  layer.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  for (int y = lit.top(); y <= lit.bottom(); y += kBandLines) {
    const QRect band(lit.left(), y, lit.width(), std::min(kBandLines, lit.bottom() + 1 - y));
    layer.drawImage(band.topLeft(), cache_.lightMask, band);
  }
  layer.end();
  for (int y = lit.top(); y <= lit.bottom(); y += kBandLines) {
    const QRect band(lit.left(), y, lit.width(), std::min(kBandLines, lit.bottom() + 1 - y));
    painter.drawImage(QRectF(at + QPointF(band.topLeft()) / dpr, QSizeF(band.size()) / dpr),
                      cache_.light, band);
  }
}

QRect KeyboardPicture::plateInside() const {
  if (layout_ == nullptr) {
    return {};
  }
  // As the plate is drawn (prepareLayers): its rounded rim, one pixel more for its edge.
  const Geometry g = geometry();
  const QRectF board(g.origin - QPointF(kBoardPadding * g.unit, kBoardPadding * g.unit),
                     (layout_->size + QSizeF(2 * kBoardPadding, 2 * kBoardPadding)) * g.unit);
  const int rim = static_cast<int>(std::ceil(0.3 * g.unit)) + 3;
  const QRect inside = board.toAlignedRect().adjusted(rim, rim, -rim, -rim);
  return inside.isValid() ? inside : QRect();
}

void KeyboardPicture::resizeEvent(QResizeEvent* event) {
  inside_->setGeometry(plateInside());
  QWidget::resizeEvent(event);
}

void KeyboardPicture::paintEvent(QPaintEvent* event) {
  // The child paints the plate's inside itself.
  const QRegion region = event->region().subtracted(QRegion(inside_->geometry()));
  if (region.isEmpty()) {
    return;
  }
  QPainter painter(this);
  painter.setClipRegion(region);
  paintContent(painter, region);
}

void KeyboardPicture::paintContent(QPainter& painter, const QRegion& exposed) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  if (layout_ == nullptr) {
    return;
  }
  const Geometry g = geometry();
  prepareLayers(g, font());
  // Where the keys show their colours and nothing else, the composed plate is copied; keys
  // with a mark, a selection, the pointer or a dimmed colour, and the rim, are painted.
  QRegion rest = exposed;
  const QRect composedArea = preparedLitPlate();
  if (!composedArea.isEmpty()) {
    const QRegion composed = (exposed & composedArea) - paintedKeys();
    if (!composed.isEmpty()) {
      paintComposed(painter, composed);
      rest -= composed;
    }
  }
  if (rest.isEmpty()) {
    return;
  }
  painter.save();
  painter.setClipRegion(rest, Qt::IntersectClip);
  paintGeneral(painter, rest, g);
  painter.restore();
}

QRect KeyboardPicture::preparedLitPlate() {
  if (!composedLight_ || cache_.boardInside.isNull()) {
    litPlate_.clear();
    litVersion_ = 0;
    return {};
  }
  const qreal dpr = cache_.board.devicePixelRatio();
  const QPointF at = cache_.boardArea.topLeft();
  const int rim = cache_.boardRim;
  const QRect inside(rim, rim, cache_.board.width() - 2 * rim, cache_.board.height() - 2 * rim);
  if (litVersion_ != layersVersion_) {
    litVersion_ = layersVersion_;
    std::vector<LitPlate::KeyShape> keys;
    keys.reserve(cache_.capPolygons.size());
    const QTransform toBoard = QTransform::fromScale(dpr, dpr).translate(-at.x(), -at.y());
    for (std::size_t k = 0; k < cache_.capPolygons.size(); ++k) {
      const QRectF legend = k < cache_.legendAreas.size() ? cache_.legendAreas[k] : QRectF();
      keys.push_back(
          LitPlate::KeyShape{toBoard.map(cache_.capPolygons[k]),
                             legend.isEmpty() ? QRect() : toBoard.mapRect(legend).toAlignedRect()});
    }
    const QImage board = cache_.board.toImage();
    const QImage lit = cache_.litLegends.toImage();
    const QImage dim = cache_.dimLegends.toImage();
    LitPlate::Layers layers;
    layers.board = &board;
    layers.mask = &cache_.lightMask;
    layers.litLegends = lit.isNull() ? nullptr : &lit;
    layers.dimLegends = dim.isNull() ? nullptr : &dim;
    layers.legendOffset = (QPointF(at) * dpr).toPoint();
    layers.inside = inside;
    litPlate_.build(layers, keys);
  }
  if (!litPlate_.built()) {
    return {};
  }
  // The whole logical pixels within the composed part.
  const QRectF area(QPointF(at) + QPointF(inside.topLeft()) / dpr, QSizeF(inside.size()) / dpr);
  const QPoint topLeft(static_cast<int>(std::ceil(area.left())),
                       static_cast<int>(std::ceil(area.top())));
  const QPoint end(static_cast<int>(std::floor(area.right())),
                   static_cast<int>(std::floor(area.bottom())));
  return end.x() > topLeft.x() && end.y() > topLeft.y()
             ? QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()))
             : QRect();
}

QRegion KeyboardPicture::paintedKeys() const {
  QRegion keys;
  const bool focused = hasFocus();
  for (const auto& key : layout_->keys) {
    const int p = key.position;
    const bool painted = selection_.contains(p) || bandPreview_.contains(p) ||
                         editing_.contains(p) || marked_.contains(p) || p == hoverKey_ ||
                         p == pressedKey_ || (focused && p == focusKey_) ||
                         !LitPlate::composes(colours_[p]);
    if (painted) {
      // The rings and outlines reach a few pixels beyond the cap.
      keys += keyRect(p).toAlignedRect().adjusted(-4, -4, 4, 4);
    }
  }
  if (band_.dragging()) {
    keys += band_.rect().adjusted(-2, -2, 2, 2);
  }
  return keys;
}

void KeyboardPicture::paintComposed(QPainter& painter, const QRegion& region) {
  composedColours_.resize(static_cast<std::size_t>(layout_->keys.size()));
  for (qsizetype i = 0; i < layout_->keys.size(); ++i) {
    composedColours_[static_cast<std::size_t>(i)] = colours_[layout_->keys[i].position];
  }
  const QImage& frame = litPlate_.frame(composedColours_);
  const qreal dpr = cache_.board.devicePixelRatio();
  const int rim = cache_.boardRim;
  const QPointF origin = QPointF(cache_.boardArea.topLeft()) + QPointF(rim, rim) / dpr;
  for (const QRect& r : region) {
    const QRectF source(QPointF(r.topLeft() - origin) * dpr, QSizeF(r.size()) * dpr);
    painter.drawImage(QRectF(r), frame, source);
  }
}

void KeyboardPicture::paintGeneral(QPainter& painter, const QRegion& exposed, const Geometry& g) {
  const qreal u = g.unit;
  paintBoard(painter);
  const bool focused = hasFocus();
  const qreal dpr = devicePixelRatioF();
  // When every legend takes the same layer (an effect lights all keys, or none is lit), the
  // layer is copied once after the keys instead of once per key.
  int litLegends = 0;
  int dimLegends = 0;
  for (qsizetype i = 0; i < layout_->keys.size(); ++i) {
    if (!cache_.legendAreas[static_cast<std::size_t>(i)].isEmpty()) {
      const QColor& led = colours_[layout_->keys[i].position];
      ++(led.isValid() && led.alpha() > 0 ? litLegends : dimLegends);
    }
  }
  const bool oneLayer = litLegends == 0 || dimLegends == 0;
  // The caps come unlit with the plate; the key under the pointer shows a lighter face, and
  // then every LED's light goes over them.
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette::color(palette::kBorder));
  for (qsizetype i = 0; i < layout_->keys.size(); ++i) {
    const int p = layout_->keys[i].position;
    if (p == hoverKey_ || p == pressedKey_) {
      painter.drawPolygon(cache_.facePolygons[static_cast<std::size_t>(i)]);
    }
  }
  for (const QRect& part : exposed) {
    paintLight(painter, part);
  }

  for (qsizetype i = 0; i < layout_->keys.size(); ++i) {
    const auto& key = layout_->keys[i];
    const auto k = static_cast<std::size_t>(i);
    const int p = key.position;
    const QColor led = colours_[p];
    const int level = led.isValid() ? led.alpha() : 0;

    // Selection, rubber-band preview, edit outlines, focus and marks: few keys at a time.
    const bool selected = selection_.contains(p) || bandPreview_.contains(p);
    const bool editing = editing_.contains(p);
    const bool focusHere = focused && p == focusKey_;
    const bool marked = marked_.contains(p);
    if (selected || editing || focusHere || marked) {
      painter.save();
      painter.translate(g.origin);
      painter.scale(u, u);
      const qreal px = 1.0 / u;  // one logical pixel in key units
      const QPainterPath& face = cache_.faces[k];
      if (selected) {
        // A ring just outside the cap, apart from the LED colour on the cap's edge.
        painter.setBrush(withAlpha(palette::kFocus, 56));
        painter.setPen(Qt::NoPen);
        painter.drawPath(face);
        QPen pen(palette::color(palette::kFocus), 2 * px);
        if (!selection_.contains(p)) {
          pen.setStyle(Qt::DashLine);
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen);
        painter.drawPath(key.outline(kCapInset - 2.5 * px, kCapRadius + 2 * px));
      }
      if (editing) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette::color(palette::kAccent), 2 * px));
        painter.drawPath(key.outline(kCapInset - px, kCapRadius));
      }
      if (focusHere) {
        QPen pen(palette::color(palette::kFocus), 1.5 * px, Qt::DotLine);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen);
        painter.drawPath(key.outline(kCapInset - 3 * px, kCapRadius + 2 * px));
      }
      if (marked) {
        const QRectF r = key.rect;
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::color(palette::kWarning));
        painter.drawEllipse(QPointF(r.right() - 0.2, r.top() + 0.2), 0.065, 0.065);
      }
      painter.restore();
    }

    // Legend: copied from the layer drawn in the colour a lit or an unlit key shows.
    const QRectF& area = cache_.legendAreas[k];
    if (!oneLayer && !area.isEmpty()) {
      const QPixmap& layer = level > 0 ? cache_.litLegends : cache_.dimLegends;
      painter.drawPixmap(area, layer, QRectF(area.topLeft() * dpr, area.size() * dpr));
    }
  }

  if (oneLayer && litLegends + dimLegends > 0) {
    const QRectF& area = cache_.legendBounds;
    painter.drawPixmap(area, litLegends > 0 ? cache_.litLegends : cache_.dimLegends,
                       QRectF(area.topLeft() * dpr, area.size() * dpr));
  }

  if (band_.dragging()) {
    painter.setPen(QPen(palette::color(palette::kFocus), 1));
    painter.setBrush(withAlpha(palette::kFocus, 36));
    painter.drawRect(QRectF(band_.rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

void KeyboardPicture::setPainting(bool painting) {
  if (painting_ == painting) {
    return;
  }
  endStroke();
  painting_ = painting;
}

void KeyboardPicture::paintKey(int position) {
  if (position < 0 || strokeKeys_.contains(position)) {
    return;
  }
  strokeKeys_.insert(position);
  emit keyPainted(position);
}

void KeyboardPicture::strokeTo(QPointF point) {
  const Geometry g = geometry();
  const QPointF from = strokePoint_;
  strokePoint_ = point;
  if (g.unit <= 0) {
    return;
  }
  // Samples a fifth of a key apart: no key is narrower than that.
  const qreal step = std::max<qreal>(1.0, g.unit / 5);
  const qreal length = QLineF(from, point).length();
  const int samples = static_cast<int>(std::ceil(length / step));
  for (int i = 1; i <= samples; ++i) {
    paintKey(keyAt(from + (point - from) * (static_cast<qreal>(i) / samples)));
  }
  paintKey(keyAt(point));
}

void KeyboardPicture::endStroke() {
  const bool painted = !strokeKeys_.isEmpty();
  stroking_ = false;
  strokeKeys_.clear();
  if (painted) {
    emit strokeFinished();
  }
}

void KeyboardPicture::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  if (painting_ && !event->modifiers().testFlag(Qt::ControlModifier)) {
    applySelection({});
    endStroke();
    stroking_ = true;
    strokePoint_ = event->position();
    pressedKey_ = keyAt(event->position());
    if (pressedKey_ >= 0) {
      focusKey_ = pressedKey_;
    }
    paintKey(pressedKey_);
    update();
    return;
  }
  band_.press(event->position().toPoint());
  pressedKey_ = keyAt(event->position());
  update();
}

void KeyboardPicture::mouseMoveEvent(QMouseEvent* event) {
  if (stroking_) {
    strokeTo(event->position());
    const int under = keyAt(event->position());
    if (under != pressedKey_) {
      pressedKey_ = under;
      update();
    }
    return;
  }
  if (band_.move(event->position().toPoint())) {
    QSet<int> preview;
    const QRectF band(band_.rect());
    for (const auto& key : layout_->keys) {
      if (keyRect(key.position).intersects(band)) {
        preview.insert(key.position);
      }
    }
    bandPreview_ = preview;
    pressedKey_ = -1;
    update();
    return;
  }
  const int hover = keyAt(event->position());
  if (hover != hoverKey_) {
    hoverKey_ = hover;
    update();
  }
}

void KeyboardPicture::mouseReleaseEvent(QMouseEvent* event) {
  if (stroking_ && event->button() == Qt::LeftButton) {
    strokeTo(event->position());
    endStroke();
    pressedKey_ = -1;
    update();
    return;
  }
  if (event->button() != Qt::LeftButton || !band_.pressed()) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  const bool additive = event->modifiers().testFlag(Qt::ControlModifier);
  const bool wasDrag = band_.release(event->position().toPoint());
  if (wasDrag) {
    // Every key the band touches is selected; with Ctrl they join the selection.
    QSet<int> next = additive ? selection_ : QSet<int>{};
    const QRectF band(band_.rect());
    for (const auto& key : layout_->keys) {
      if (keyRect(key.position).intersects(band)) {
        next.insert(key.position);
      }
    }
    bandPreview_.clear();
    applySelection(next);
  } else {
    const int key = keyAt(event->position());
    if (key >= 0 && key == pressedKey_) {
      focusKey_ = key;
      QSet<int> next = additive ? selection_ : QSet<int>{};
      if (additive && next.contains(key)) {
        next.remove(key);
      } else {
        next.insert(key);
      }
      applySelection(next);
      emit keyClicked(key);
    } else if (key < 0 && !additive) {
      applySelection({});
    }
  }
  pressedKey_ = -1;
  update();
}

void KeyboardPicture::leaveEvent(QEvent* event) {
  hoverKey_ = -1;
  update();
  QWidget::leaveEvent(event);
}

void KeyboardPicture::moveFocusKey(int dx, int dy) {
  if (layout_ == nullptr || layout_->keys.isEmpty()) {
    return;
  }
  const KeyShape* from = layout_->key(focusKey_);
  if (from == nullptr) {
    focusKey_ = layout_->keys.front().position;
    update();
    return;
  }
  const QPointF origin = from->rect.center();
  int best = -1;
  qreal bestScore = 0;
  for (const auto& key : layout_->keys) {
    const QPointF d = key.rect.center() - origin;
    const qreal along = d.x() * dx + d.y() * dy;
    if (along <= 0.01) {
      continue;  // not in the direction asked
    }
    const qreal across = std::abs(d.x() * dy) + std::abs(d.y() * dx);
    const qreal score = along + 2.5 * across;
    if (best < 0 || score < bestScore) {
      best = key.position;
      bestScore = score;
    }
  }
  if (best >= 0) {
    focusKey_ = best;
    update();
  }
}

void KeyboardPicture::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  switch (event->key()) {
    case Qt::Key_Left:
      moveFocusKey(-1, 0);
      return;
    case Qt::Key_Right:
      moveFocusKey(1, 0);
      return;
    case Qt::Key_Up:
      moveFocusKey(0, -1);
      return;
    case Qt::Key_Down:
      moveFocusKey(0, 1);
      return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (focusKey_ >= 0 && painting_ && !ctrl) {
        applySelection({});
        endStroke();
        paintKey(focusKey_);
        endStroke();
      } else if (focusKey_ >= 0) {
        QSet<int> next = ctrl ? selection_ : QSet<int>{};
        if (ctrl && next.contains(focusKey_)) {
          next.remove(focusKey_);
        } else {
          next.insert(focusKey_);
        }
        applySelection(next);
        emit keyClicked(focusKey_);
      } else {
        moveFocusKey(1, 0);
      }
      return;
    case Qt::Key_Escape:
      if (!selection_.isEmpty()) {
        applySelection({});
        return;
      }
      break;
    case Qt::Key_A:
      if (ctrl && layout_ != nullptr) {
        QSet<int> all;
        for (const auto& key : layout_->keys) {
          all.insert(key.position);
        }
        applySelection(all);
        return;
      }
      break;
    default:
      break;
  }
  QWidget::keyPressEvent(event);
}

bool KeyboardPicture::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int key = keyAt(help->pos());
    if (key >= 0) {
      const QString tip = tips_[key].isEmpty() ? keyLabel(key) : tips_[key];
      QToolTip::showText(help->globalPos(), tip, this, keyRect(key).toAlignedRect());
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    update();
  }
  return QWidget::event(event);
}

void KeyboardPicture::changeEvent(QEvent* event) {
  // Legends are translated texts: repaint when the language changes.
  if (event->type() == QEvent::LanguageChange) {
    textsStale_ = true;
    update();
  }
  QWidget::changeEvent(event);
}

}  // namespace zr::controls
